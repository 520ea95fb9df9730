#include "PoCommand.h"

#include "BookFiles.h"
#include "CliStreams.h"
#include "CommandFailure.h"

#include "app/AppState.h"
#include "app/MainSettings.h"
#include "app/SettingsStore.h"
#include "app/StartUp.h"
#include "book/FilterOnlyHost.h"
#include "book/FormatVersion.h"
#include "book/PriceBookOpener.h"
#include "book/TDBmod.h"
#include "files/OpenDatabase.h"
#include "po/OrderLines.h"
#include "po/PoCommands.h"
#include "po/PoCsv.h"
#include "po/PoEmail.h"
#include "po/PoPrintSettings.h"
#include "po/PoTotals.h"
#include "po/QpoReader.h"
#include "po/QpoWriter.h"
#include "po/SmtpPasswords.h"
#include "print/PoDocument.h"
#include "shared/DateText.h"
#include "shared/NumberText.h"
#include "shared/ScriptedPrompter.h"
#include "shared/SystemServices.h"
#include "shared/VersionInfo.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <expected>

namespace {

const QString commandUsage =
    QStringLiteral("po BOOK --write FILE [--po-number N] [--job-name J] [--other-info TEXTFILE] | "
                   "po BOOK --pdf FILE [--order COL,COL,...] [--no-prices] [--markup MODE] [--factor F] "
                   "[--po-number N] [--job-name J] [--other-info TEXTFILE] | po BOOK --add FILE | "
                   "po BOOK --totals [--markup MODE] [--factor F] [--groups GROUPS] | po BOOK --clear | "
                   "po BOOK --csv FILE | po BOOK --send QPOFILE --smtp HOST:PORT [--tls implicit|starttls|none] "
                   "[--user U] [--from ADDR] [--to ADDR,...] [--name N] [--accept-self-signed] [--timeout S]");

enum class Action { None, Write, Add, Totals, Clear, Csv, Send, Pdf };

struct PoOptions {
    QString book;
    Action action = Action::None;
    QString file; // to write, or to add
    QString poNumber;
    QString jobName;
    QString otherInfo;
    QString markup;
    QString factor;
    QString groups;
    // The PO document.
    QString order;
    bool noPrices = false;
    // Sending by e-mail.
    QString smtp;
    QString tls;
    QString user;
    QString from;
    QString to;
    QString name;
    QString timeout;
    bool acceptSelfSigned = false;
};

Failure usageError(const QString& message) {
    return UsageFailure(message, commandUsage);
}

std::expected<PoOptions, Failure> parseArguments(const QStringList& arguments) {
    PoOptions options;
    QStringList positional;
    const auto setAction = [&options](Action action) {
        const bool first = options.action == Action::None;
        options.action = action;
        return first;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!argument.startsWith(QLatin1String("--"))) {
            positional << argument;
            continue;
        }
        const auto value = [&](QString& target) {
            if (i + 1 >= arguments.size())
                return false;
            target = arguments.at(++i);
            return true;
        };
        bool valueGiven = true;
        bool single = true;
        if (argument == QLatin1String("--write")) {
            single = setAction(Action::Write);
            valueGiven = value(options.file);
        } else if (argument == QLatin1String("--pdf")) {
            single = setAction(Action::Pdf);
            valueGiven = value(options.file);
        } else if (argument == QLatin1String("--order")) {
            valueGiven = value(options.order);
        } else if (argument == QLatin1String("--no-prices")) {
            options.noPrices = true;
        } else if (argument == QLatin1String("--add")) {
            single = setAction(Action::Add);
            valueGiven = value(options.file);
        } else if (argument == QLatin1String("--totals")) {
            single = setAction(Action::Totals);
        } else if (argument == QLatin1String("--clear")) {
            single = setAction(Action::Clear);
        } else if (argument == QLatin1String("--po-number")) {
            valueGiven = value(options.poNumber);
        } else if (argument == QLatin1String("--job-name")) {
            valueGiven = value(options.jobName);
        } else if (argument == QLatin1String("--other-info")) {
            valueGiven = value(options.otherInfo);
        } else if (argument == QLatin1String("--markup")) {
            valueGiven = value(options.markup);
        } else if (argument == QLatin1String("--factor")) {
            valueGiven = value(options.factor);
        } else if (argument == QLatin1String("--groups")) {
            valueGiven = value(options.groups);
        } else if (argument == QLatin1String("--csv")) {
            single = setAction(Action::Csv);
            valueGiven = value(options.file);
        } else if (argument == QLatin1String("--send")) {
            single = setAction(Action::Send);
            valueGiven = value(options.file);
        } else if (argument == QLatin1String("--smtp")) {
            valueGiven = value(options.smtp);
        } else if (argument == QLatin1String("--tls")) {
            valueGiven = value(options.tls);
        } else if (argument == QLatin1String("--user")) {
            valueGiven = value(options.user);
        } else if (argument == QLatin1String("--from")) {
            valueGiven = value(options.from);
        } else if (argument == QLatin1String("--to")) {
            valueGiven = value(options.to);
        } else if (argument == QLatin1String("--name")) {
            valueGiven = value(options.name);
        } else if (argument == QLatin1String("--timeout")) {
            valueGiven = value(options.timeout);
        } else if (argument == QLatin1String("--accept-self-signed")) {
            options.acceptSelfSigned = true;
        } else {
            return std::unexpected(usageError(QStringLiteral("unknown option %1").arg(argument)));
        }
        if (!valueGiven)
            return std::unexpected(usageError(QStringLiteral("%1 needs a value").arg(argument)));
        if (!single)
            return std::unexpected(usageError(
                QStringLiteral("one of --write, --pdf, --add, --totals, --clear, --csv and --send at a time")));
    }
    if (positional.size() != 1 || positional.first().isEmpty())
        return std::unexpected(usageError(QStringLiteral("give one price book")));
    options.book = positional.first();
    if (options.action == Action::None)
        return std::unexpected(
            usageError(QStringLiteral("say what to do: --write, --pdf, --add, --totals, --clear, --csv or --send")));
    const bool orderOptions = !options.poNumber.isNull() || !options.jobName.isNull() || !options.otherInfo.isNull();
    const bool document = options.action == Action::Pdf;
    if (orderOptions && options.action != Action::Write && !document)
        return std::unexpected(
            usageError(QStringLiteral("--po-number, --job-name and --other-info go with --write or --pdf")));
    const bool totalOptions = !options.markup.isNull() || !options.factor.isNull() || !options.groups.isNull();
    if (totalOptions && options.action != Action::Totals && !document)
        return std::unexpected(usageError(QStringLiteral("--markup, --factor and --groups go with --totals or --pdf")));
    if ((!options.order.isNull() || options.noPrices) && !document)
        return std::unexpected(usageError(QStringLiteral("--order and --no-prices go with --pdf")));
    const bool sendOptions = !options.smtp.isNull() || !options.tls.isNull() || !options.user.isNull() ||
                             !options.from.isNull() || !options.to.isNull() || !options.name.isNull() ||
                             !options.timeout.isNull() || options.acceptSelfSigned;
    if (sendOptions && options.action != Action::Send)
        return std::unexpected(usageError(QStringLiteral(
            "--smtp, --tls, --user, --from, --to, --name, --timeout and --accept-self-signed go with --send")));
    if (options.action == Action::Send && options.smtp.isEmpty())
        return std::unexpected(usageError(QStringLiteral("--send needs --smtp HOST:PORT")));
    if (!options.tls.isNull() && options.tls != QLatin1String("implicit") && options.tls != QLatin1String("starttls") &&
        options.tls != QLatin1String("none"))
        return std::unexpected(usageError(QStringLiteral("--tls is implicit, starttls or none")));
    return options;
}

// The book opened as the main window opens it: its System row read, its parts query run.
struct OpenedBook {
    TDBmod dbmod;
    FilterOnlyHost host;
    PriceBookOpener opener{dbmod, App(), host};
};

std::expected<void, Failure> openBook(OpenedBook& opened, const QString& path) {
    if (auto done = OpenPriceBook(opened.dbmod.aconParts, path); !done)
        return std::unexpected(done.error());
    AppState& app = App();
    app.prbFolder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    app.defaultPrb = QFileInfo(path).fileName();
    if (!opened.opener.RefreshParts())
        return std::unexpected(Failure{path + QStringLiteral(": the parts cannot be read")});
    const int version = opened.opener.book().formatVersion;
    if (!FormatVersion::hasQty(version))
        return std::unexpected(
            Failure{path + QStringLiteral(": a book of format version %1 holds no PO quantities").arg(version)});
    return {};
}

std::expected<void, Failure> writeOrder(OpenedBook& opened, const PoOptions& options) {
    OtherInformation info;
    info.jobName = options.jobName.left(JobNameLength).trimmed();
    info.poNumber = options.poNumber.left(PoNumberLength).trimmed();
    if (!options.otherInfo.isNull()) {
        const auto lines = ReadSavedOtherInfo(options.otherInfo);
        if (!lines)
            return std::unexpected(
                Failure{QStringLiteral("cannot read the other information %1").arg(options.otherInfo)});
        info.lines = *lines;
    }
    const auto lines = ReadOrderLines(opened.dbmod.aconParts, OrderSelection::PositiveQty);
    if (!lines)
        return std::unexpected(Failure{lines.error().message});
    if (lines->isEmpty())
        return std::unexpected(Failure{QStringLiteral("No quantities were found to create a PO.")});

    const PoHeader header = PoHeaderOf(opened.opener.book(), App(), QDateTime::currentDateTime());
    QSaveFile file(options.file);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(Failure{QStringLiteral("cannot write %1: %2").arg(options.file, file.errorString())});
    const QpoWritten written = WriteQpo(file, header, info, *lines);
    if (!written.tooWide.isEmpty()) {
        file.cancelWriting();
        return std::unexpected(
            Failure{QStringLiteral("the price or amount of an item is too large for the PO file: ") + written.tooWide});
    }
    if (!written.ok || !file.commit())
        return std::unexpected(Failure{QStringLiteral("cannot write %1: %2").arg(options.file, file.errorString())});
    if (written.total.isZero())
        err() << "Total price for this PO is Zero.\n";
    out() << "Wrote " << written.items << " items, total " << written.total.text() << ", to " << options.file << '\n';
    return {};
}

std::expected<void, Failure> addOrder(OpenedBook& opened, const PoOptions& options) {
    const QpoAddResult result =
        QFileInfo(options.file).isFile() ? AddQuantitiesFromQpo(opened.dbmod.aconParts, options.file) : QpoAddResult{};
    switch (result.status) {
    case QpoAddResult::Status::Missing:
        return std::unexpected(Failure{QStringLiteral("Could not open file ") + options.file});
    case QpoAddResult::Status::NotAnOrder:
        return std::unexpected(Failure{QStringLiteral("Not a valid PO file: ") + options.file});
    case QpoAddResult::Status::NoHeading:
        return std::unexpected(Failure{options.file + QStringLiteral(": no column heading line, nothing added")});
    case QpoAddResult::Status::NotSaved:
        return std::unexpected(Failure{QStringLiteral("the quantities could not be added: ") + result.error});
    case QpoAddResult::Status::Read:
        break;
    }
    for (const QString& item : result.unknownItems)
        out() << "Could not find item: " << item << '\n';
    if (result.unknownNotListed > 0)
        out() << result.unknownNotListed << " more items could not be found\n";
    for (const QString& item : result.notAddedItems)
        out() << "Could not add the quantity of item: " << item << '\n';
    if (result.notAddedNotListed > 0)
        out() << result.notAddedNotListed << " more items could not be added\n";
    out() << "Added the quantities of " << result.added << " lines";
    if (result.notAdded() > 0)
        out() << "; " << result.notAdded() << " lines not added";
    out() << '\n';
    return {};
}

// The groups database of the group mark-ups: GROUPS, or Groups.mdb beside the book when there is one.
std::expected<void, Failure> openGroups(OpenedBook& opened, const PoOptions& options) {
    const QString groups = options.groups.isNull()
                               ? QFileInfo(options.book).absolutePath() + QStringLiteral("/Groups.mdb")
                               : options.groups;
    if (!options.groups.isNull() || QFileInfo::exists(groups)) {
        if (auto done = OpenDatabaseFile(opened.dbmod.aconGroups, groups, DatabasePassword()); !done)
            return std::unexpected(Failure{groups + QStringLiteral(": ") + done.error().message});
        if (!opened.dbmod.adsGroups.open(QStringLiteral("SELECT * FROM GroupTypes ORDER BY GroupName")))
            return std::unexpected(Failure{groups + QStringLiteral(": no group list (GroupTypes)")});
    }
    return {};
}

std::expected<void, Failure> printTotals(OpenedBook& opened, const PoOptions& options) {
    // The window's mark-up is the PO print's; options given here replace it.
    const SettingsStore& store = Settings();
    PoMarkup markup;
    markup.mode = options.markup.isNull() ? store.text(Section::PrintPO, QStringLiteral("rdoMarkup")) : options.markup;
    markup.factor = options.factor.isNull() ? store.text(Section::PrintPO, QStringLiteral("POMarkup")) : options.factor;
    if (auto done = openGroups(opened, options); !done)
        return done;
    const std::optional<PoTotals> totals = ComputePoTotals(opened.dbmod, markup, opened.opener.book().hasPNGroupName);
    if (!totals)
        return std::unexpected(Failure{QStringLiteral("the ordered parts cannot be read")});
    // The window hides the line when nothing is ordered.
    if (totals->items > 0)
        out() << PoTotalsText(*totals) << '\n';
    return {};
}

std::expected<void, Failure> clearOrder(OpenedBook& opened) {
    // The remembered other information goes too, from the PO folder the window uses.
    const SettingsStore& store = Settings();
    const QString poFolder = store.contains(Section::Settings, QStringLiteral("POFolder"))
                                 ? store.text(Section::Settings, QStringLiteral("POFolder"))
                                 : QString();
    const bool cleared = poFolder.isEmpty()
                             ? opened.dbmod.aconParts.exec(QStringLiteral("UPDATE Parts SET Qty = 0")).has_value()
                             : ClearQuantities(opened.dbmod.aconParts, WithTrailingBackslash(poFolder));
    if (!cleared)
        return std::unexpected(Failure{QStringLiteral("the quantities could not be cleared")});
    out() << "Quantities cleared\n";
    return {};
}

std::expected<void, Failure> writeCsv(OpenedBook& opened, const PoOptions& options) {
    const PoCsvExport result = ExportPoCsv(opened.dbmod.aconParts, options.file);
    if (!result.error.isEmpty())
        return std::unexpected(Failure{QString(result.error).replace(QStringLiteral("\r\n"), QStringLiteral(" "))});
    out() << "Wrote " << result.lines << " lines to " << options.file << '\n';
    return {};
}

std::expected<void, Failure> sendOrder(OpenedBook& opened, const PoOptions& options, const ScriptedPrompter& asked) {
    // The command runs the window's send with what the options and the settings give; nothing
    // is asked, so whatever the window would ask for must be there.
    class Host : public EmailSendHost {
    public:
        bool editParameters(EmailParameters&) override { return true; }
        std::optional<QString> smtpPassword(const QString& account) override {
            if (qEnvironmentVariableIsSet(SmtpPasswordVariable))
                return qEnvironmentVariable(SmtpPasswordVariable);
            if (auto kept = SmtpPasswordVault().read(account))
                return kept;
            missingPassword = true;
            return std::nullopt;
        }
        void startSending(const QString&) override {}
        bool keepSending() override { return true; }
        void endSending() override {}
        bool missingPassword = false;
    };

    SmtpHostPort server;
    if (auto parsed = ParseSmtpHostPort(options.smtp))
        server = *parsed;
    else
        return std::unexpected(Failure{QStringLiteral("--smtp wants HOST:PORT, not ") + options.smtp, 2});
    const SettingsStore& store = Settings();
    QMap<QString, QString> values;
    for (const QString& key : EmailKeys())
        values.insert(key, store.text(Section::Settings, key));
    EmailParameters parameters = EmailParameters::fromSettings(values);
    // The book's branch addresses stand in for recipients the settings leave empty, as in the window.
    const BookState& book = opened.opener.book();
    if (parameters.recipients[0].address.trimmed().isEmpty())
        parameters.recipients[0].address = book.email;
    if (parameters.recipients[1].address.trimmed().isEmpty())
        parameters.recipients[1].address = book.emailCC;
    if (!options.to.isNull()) {
        const QStringList to = options.to.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (to.isEmpty() || to.size() > 3)
            return std::unexpected(Failure{QStringLiteral("--to takes one to three addresses"), 2});
        for (int i = 0; i < 3; ++i)
            parameters.recipients[size_t(i)] = {to.value(i).trimmed(), i < to.size()};
    }
    if (!options.from.isNull())
        parameters.address = options.from;
    if (!options.name.isNull())
        parameters.name = options.name;
    parameters.useCustom = true;
    parameters.host = server.host;
    parameters.port = QString::number(server.port);
    parameters.auth = !options.user.isNull();
    parameters.account = options.user;
    parameters.acceptSelfSigned = options.acceptSelfSigned;

    if (parameters.address.trimmed().isEmpty())
        return std::unexpected(Failure{QStringLiteral("no sender address: give --from or set EmailAddress")});
    if (parameters.name.trimmed().isEmpty())
        return std::unexpected(Failure{QStringLiteral("no sender name: give --name or set EmailName")});
    if (!QFileInfo(options.file).isFile())
        return std::unexpected(Failure{QStringLiteral("cannot find the PO file ") + options.file});

    EmailContext context;
    context.companyCaption = book.companyCaption;
    context.admin = App().admin;
    context.domain = DistributorEmailDomain(store);
    context.defaultHost = DefaultSmtpHost(store);
    // The conversation of a failed send goes where the window writes it.
    context.errorLogPath = store.folders().defaultFolder + QStringLiteral("EmailErrorLog.txt");
    if (!options.tls.isNull())
        context.security = options.tls == QLatin1String("implicit")   ? SmtpSecurity::Implicit
                           : options.tls == QLatin1String("starttls") ? SmtpSecurity::StartTls
                                                                      : SmtpSecurity::None;
    else
        parameters.ssl = store.truth(Section::Settings, QStringLiteral("EmailSMTPSSL"));
    if (!options.timeout.isNull()) {
        bool ok = false;
        const int seconds = options.timeout.toInt(&ok);
        if (!ok || seconds < 1)
            return std::unexpected(Failure{QStringLiteral("--timeout wants a number of seconds"), 2});
        context.connectTimeoutSeconds = seconds;
        context.responseTimeoutSeconds = seconds;
    }
    Host host;
    if (SendFileByEmail(host, parameters, context, PoEmailSubject, options.file)) {
        out() << "Email was successful.\n";
        return {};
    }
    if (host.missingPassword)
        return std::unexpected(
            Failure{QStringLiteral("no SMTP password for ") + options.user + QStringLiteral(": set ") +
                    QString::fromLatin1(SmtpPasswordVariable) +
                    QStringLiteral(" or keep it in the keyring through the Email Parameters window")});
    const QString said = asked.last().text;
    return std::unexpected(Failure{said.isEmpty()
                                       ? QStringLiteral("the email was not sent")
                                       : QString(said).replace(QStringLiteral("\r\n"), QStringLiteral(" "))});
}

// --order: the named columns checked in this order, every other box unchecked below them.
std::expected<void, Failure> rankColumns(const QString& list, PoPrintChoices& choices) {
    QList<PoColumn> order;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed().toLower();
        std::optional<PoColumn> found;
        for (int tag = 0; tag < PoColumnCount; ++tag) {
            const PoColumnSpec& spec = PoColumnOf(PoColumn(tag));
            if (name == QString::fromUtf8(spec.settingName).toLower() ||
                name == QString::fromUtf8(spec.boxCaption).toLower())
                found = PoColumn(tag);
        }
        if (!found || order.contains(*found))
            return std::unexpected(usageError(
                QStringLiteral("--order takes zorvan, pentrac, abbr, sizes, desc, finish and price once each, not ") +
                part));
        order << *found;
    }
    int top = PoBoxSpacing;
    choices.checked.fill(false);
    for (const PoColumn column : order) {
        choices.checked.at(size_t(TagOf(column))) = true;
        choices.tops.at(size_t(TagOf(column))) = top;
        top += PoBoxSpacing;
    }
    for (int tag = 0; tag < PoColumnCount; ++tag) {
        if (!order.contains(PoColumn(tag))) {
            choices.tops.at(size_t(tag)) = top;
            top += PoBoxSpacing;
        }
    }
    return {};
}

std::expected<void, Failure> writeDocument(OpenedBook& opened, const PoOptions& options) {
    // The window's choices as the settings hold them; options given here replace them.
    const bool groups = opened.opener.book().hasPNGroupName;
    PoPrintChoices choices;
    ReadPoPrintSettings(Settings(), groups, choices);
    if (!options.order.isNull()) {
        if (auto ranked = rankColumns(options.order, choices); !ranked)
            return ranked;
    }
    if (options.noPrices)
        choices.includePrices = false;
    if (!options.markup.isNull()) {
        const QStringList modes{QStringLiteral("MarkTxt"), QStringLiteral("MarkList"),
                                QStringLiteral("MarkListOnfactor"), QStringLiteral("NoMarkup")};
        if (!modes.contains(options.markup))
            return std::unexpected(
                usageError(QStringLiteral("--markup is MarkTxt, MarkList, MarkListOnfactor or NoMarkup")));
        choices.markupMode = PoMarkupModeOf(options.markup, groups);
    }
    if (!options.factor.isNull())
        choices.markupFactor = options.factor;
    choices.jobName = options.jobName.left(JobNameLength).trimmed();
    choices.poNumber = options.poNumber.left(PoNumberLength).trimmed();
    PoDocumentContext context;
    if (!options.otherInfo.isNull()) {
        if (!ReadSavedOtherInfo(options.otherInfo))
            return std::unexpected(
                Failure{QStringLiteral("cannot read the other information %1").arg(options.otherInfo)});
        choices.extraInfo = true;
        context.otherInfoPath = options.otherInfo;
    }
    if (auto done = openGroups(opened, options); !done)
        return done;

    context.bookHasGroups = groups;
    context.programVersion = App().programVersion;
    context.shortDateFormat = ShortDateFormat();
    context.today = QDate::currentDate();
    class Quiet : public PrintMonitor {
        void status(const QString&) override {}
        bool aborted() override { return false; }
    } monitor;
    const PoDocumentOutcome outcome = PrintPoDocument(opened.dbmod, choices, context, options.file, monitor);
    if (outcome.result != PrintResult::Written)
        return std::unexpected(Failure{QString(outcome.message).replace(QStringLiteral("\r\n"), QStringLiteral(" "))});
    out() << "Wrote " << outcome.items << " items on " << outcome.pages << " pages";
    if (choices.includePrices)
        out() << ", total " << PoTotalText(outcome.total);
    out() << ", to " << options.file << '\n';
    return {};
}

std::expected<void, Failure> run(const PoOptions& options) {
    ScriptedPrompter prompter; // nothing may wait for a person
    PrompterScope prompterScope(prompter);
    AppState& app = App();
    // Marker files and version as the program has them: the company caption follows CleanTitle.xxx.
    InitProgramState(app, DetectProgramFolder(), ReadProgramVersion());
    OpenedBook opened;
    if (auto done = openBook(opened, options.book); !done)
        return done;
    switch (options.action) {
    case Action::Write:
        return writeOrder(opened, options);
    case Action::Add:
        return addOrder(opened, options);
    case Action::Totals:
        return printTotals(opened, options);
    case Action::Clear:
        return clearOrder(opened);
    case Action::Csv:
        return writeCsv(opened, options);
    case Action::Send:
        return sendOrder(opened, options, prompter);
    case Action::Pdf:
        return writeDocument(opened, options);
    case Action::None:
        break;
    }
    return {};
}

} // namespace

int RunPoCommand(const QStringList& arguments) {
    const auto failed = [](const Failure& failure) {
        err() << "halvorn-pricing-cli po: " << failure.message << '\n';
        err().flush();
        return failure.status;
    };
    const auto options = parseArguments(arguments);
    if (!options)
        return failed(options.error());
    const auto done = run(*options);
    out().flush();
    err().flush();
    if (!done)
        return failed(done.error());
    return 0;
}
