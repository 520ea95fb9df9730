#include "ExcDialogFilter.h"

#include "app/AppState.h"
#include "shared/Prompter.h"
#include "shared/QuietConversion.h"
#include "shared/SystemServices.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcErrors, "halvorn.errors", QtInfoMsg)

const QString IntegerPhrase = QStringLiteral(" is not a valid integer value for field");

FilterDecision message(const QString& text, const QString& caption) {
    return {FilterDecision::Kind::Message, text, caption};
}

FilterDecision errorBox(const QString& text, const QString& caption) {
    return {FilterDecision::Kind::ErrorBox, text, caption};
}

// The number the user typed, as the data layer quotes it: "'12.5' is not a valid integer ...".
// Text without a number at its end ("'abc' is not ...") is named whole: a message that begins
// with " is not" would not tell the user what was refused.
QString typedNumber(const QString& text, qsizetype phraseAt) {
    QString collected;
    for (qsizetype i = phraseAt - 2; i >= 0; --i) {
        const QChar c = text.at(i);
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('-')))
            break;
        collected.prepend(c);
    }
    if (collected.isEmpty() && phraseAt >= 2 && text.at(phraseAt - 1) == QLatin1Char('\'')) {
        const qsizetype open = text.lastIndexOf(QLatin1Char('\''), phraseAt - 2);
        if (open >= 0)
            collected = text.mid(open + 1, phraseAt - 2 - open);
    }
    return collected;
}

// Windows wrote network folders as "\\server\share"; here a network file system counts too.
bool isNetworkFolder(const QString& folder) {
    if (folder.contains(QLatin1String("\\\\")))
        return true;
    return !folder.isEmpty() && IsNetworkPath(folder);
}

void showThroughPrompter(const FilterDecision& decision) {
    const int style = decision.kind == FilterDecision::Kind::ErrorBox ? MessageStyle::IconError : MessageStyle::Ok;
    ShowMessageBox(decision.text, decision.caption, style);
}

ErrorPresenter& presenter() {
    static ErrorPresenter instance = showThroughPrompter;
    return instance;
}

// A message box runs its own event loop; an error raised meanwhile (a timer that keeps failing)
// must not open box after box.
bool presenting = false;

} // namespace

FilterDecision TExcDialogFilter::Decide(const Input& input) {
    const QString& text = input.message;
    if (text.contains(QLatin1String("CMSDB")))
        return {};
    if (input.quiet)
        return {};
    if (input.customMessageMode)
        return message(input.customMessage, QStringLiteral("INVALID"));
    if (text.contains(QLatin1String("File access denied")))
        return message(QStringLiteral("Please check the Security Permissions for this User"),
                       QStringLiteral("File Write access denied"));
    if (text.contains(QLatin1String("Row cannot be located for updating")))
        return {};
    if (text.contains(QLatin1String("Invalid Date")))
        return message(
            QStringLiteral("Please enter a Valid date or use the selection options on the Down arrow of the calendar"),
            QStringLiteral("Not a valid date"));
    if (text.contains(QLatin1String("not a valid floating point value")))
        return message(QStringLiteral("Please enter a Valid number"), QStringLiteral("Not a valid entry"));
    if (text.contains(QLatin1String("EOutOfResources")))
        return errorBox(QStringLiteral("Low Resources or not enough available Windows handles"),
                        QStringLiteral("Please restart your computer and limit opening other applications"));
    if (text.contains(QLatin1String("Invalid Printer -")))
        return errorBox(QStringLiteral("Windows is not recognizing the default printer"),
                        QStringLiteral("Please restart your computer and try again"));
    if (text.contains(QLatin1String("+'") + IntegerPhrase))
        return errorBox(QStringLiteral("You can only include a + symbol at the beginning of a numeric input."),
                        QStringLiteral("Invalid Input"));
    if (const qsizetype at = text.indexOf(IntegerPhrase); at >= 0)
        return errorBox(typedNumber(text, at) + QStringLiteral(" is not a proper numeric input."),
                        QStringLiteral("Invalid Input"));
    if (text.contains(QLatin1String("cannot find the input table or query")) && isNetworkFolder(input.prbFolder))
        return errorBox(QStringLiteral("A problem was encountered working with a file on the Network.  Please close "
                                       "your work and try again."),
                        QStringLiteral("Network Error"));
    return {FilterDecision::Kind::Report, QString(), QString()};
}

FilterDecision TExcDialogFilter::Filter(const QString& message) {
    App().errorFlag = true;
    return Decide({message, IsQuietConversion(), App().customMessageMode, App().customMessage, App().prbFolder});
}

QString TExcDialogFilter::MessageLine(const ExceptionInfo& info) {
    return QStringLiteral("%1 (%2, %3)").arg(info.message, info.kind, info.where);
}

int TExcDialogFilter::Handle(ExceptionInfo info, const QDateTime& now) {
    try {
        if (info.frames.empty())
            info.frames = CaptureFrames(1);
        if (lcErrors().isDebugEnabled())
            qCDebug(lcErrors).noquote() << MessageLine(info) << '\n' << FormatCallStack(info.frames);

        const FilterDecision decision = Filter(info.message);
        switch (decision.kind) {
        case FilterDecision::Kind::Nothing:
            break;
        case FilterDecision::Kind::Message:
        case FilterDecision::Kind::ErrorBox:
            if (presenting) {
                qCWarning(lcErrors).noquote() << "Not shown while another error is on screen:" << info.message;
                break;
            }
            presenting = true;
            try {
                presenter()(decision);
            } catch (...) {
                presenting = false;
                throw;
            }
            presenting = false;
            break;
        case FilterDecision::Kind::Report:
            ReportUnexpectedError(info, now.isValid() ? now : QDateTime::currentDateTime());
            break;
        }
    } catch (...) {
        // The filter raises no error of its own: one thrown here would come straight back.
        qCWarning(lcErrors).noquote() << "Error while handling an error:" << info.message;
    }
    return 0;
}

void TExcDialogFilter::SetPresenter(ErrorPresenter presenter_) {
    presenter() = presenter_ ? std::move(presenter_) : ErrorPresenter(showThroughPrompter);
}
