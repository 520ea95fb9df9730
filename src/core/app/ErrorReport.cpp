#include "ErrorReport.h"

#include "app/AppState.h"
#include "app/ExcDialogFilter.h"
#include "app/MarkerFiles.h"
#include "shared/ProgramError.h"
#include "shared/Prompter.h"
#include "shared/SystemServices.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <boost/core/demangle.hpp>
#include <boost/stacktrace.hpp>

#include <cxxabi.h>
#include <dlfcn.h>
#include <exception>
#include <typeinfo>
#include <unistd.h>

namespace {

constexpr std::size_t MaxFrames = 64;
constexpr qint64 MaxLogBytes = 4 * 1024 * 1024;
constexpr qsizetype MaxBodyLength = 1800;

const QString Separator = QString(70, QLatin1Char('-'));

QString moduleOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return QStringLiteral("?");
    return QFileInfo(QFile::decodeName(info.dli_fname)).fileName();
}

QString hexAddress(const void* address) {
    return QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(address), 16);
}

// One line break a message may not bring into the log: the summary reads the log by lines.
QString oneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QStringList readLines(const QString& path, bool* ok) {
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok)
        return {};
    QStringList lines = QString::fromUtf8(file.read(MaxLogBytes)).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

// The log format puts addresses and times behind colons; "[...]" stretches after a colon go.
QString withoutColonStretches(QString line) {
    qsizetype from = 0;
    for (;;) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'), from);
        if (colon < 0)
            break;
        const qsizetype bracket = line.indexOf(QLatin1Char(']'), colon);
        if (bracket < 0)
            break;
        line.remove(colon, bracket - colon + 1);
        from = colon;
    }
    return line;
}

bool containsAny(const QString& line, std::initializer_list<const char*> words) {
    for (const char* word : words) {
        if (line.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

// Unit references of library code tell support nothing.
QString withoutLibraryUnits(QString summary) {
    static const char* const units[] = {" (Classes",  " (Controls",  " (Stdctrls", " (variants.",  " (sysutils.",
                                        " (Forms",    " (Registry",  " (Menus",    " (Graphics",   " (DB.",
                                        " (ADODB.",   " (OleCtrls.", " (Comobj.",  " (Dialogs",    " (FmxUtils",
                                        " (FileCtrl", " (ExtCtrls",  " (System",   " (GETMEM.INC", " (cx",
                                        " (dx",       " (RPShell.",  " (Rpbase.",  " (RPSystem."};
    for (const char* unit : units) {
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = summary.indexOf(QLatin1String(unit), from, Qt::CaseInsensitive);
            if (at < 0)
                break;
            const qsizetype close = summary.indexOf(QLatin1Char(')'), at);
            if (close < 0)
                break;
            summary.remove(at, close - at + 1);
            from = at;
        }
    }
    return summary;
}

} // namespace

ExceptionInfo ExceptionInfoOf(const std::exception& error, const QString& where) {
    ExceptionInfo info;
    info.where = where;
    info.message = QString::fromUtf8(error.what());
    info.kind = QString::fromStdString(boost::core::demangle(typeid(error).name()));
    if (const auto* own = dynamic_cast<const ProgramError*>(&error))
        info.frames = own->frames();
    if (info.frames.empty())
        info.frames = CaptureFrames(1);
    return info;
}

ExceptionInfo CurrentExceptionInfo(const QString& where) {
    ExceptionInfo info;
    info.where = where;
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const ProgramError& e) {
            return ExceptionInfoOf(e, where);
        } catch (const std::exception& e) {
            info.message = QString::fromUtf8(e.what());
            info.kind = QString::fromStdString(boost::core::demangle(typeid(e).name()));
        } catch (...) {
            info.message = QStringLiteral("Unknown exception");
            const std::type_info* type = abi::__cxa_current_exception_type();
            info.kind = type ? QString::fromStdString(boost::core::demangle(type->name())) : QStringLiteral("unknown");
        }
    } else {
        info.message = QStringLiteral("No active exception");
        info.kind = QStringLiteral("none");
    }
    info.frames = CaptureFrames(1);
    return info;
}

std::vector<const void*> CaptureFrames(int skip) {
    const boost::stacktrace::stacktrace trace(static_cast<std::size_t>(std::max(skip, 0)) + 1, MaxFrames);
    std::vector<const void*> frames;
    frames.reserve(trace.size());
    for (const boost::stacktrace::frame& frame : trace)
        frames.push_back(frame.address());
    return frames;
}

QString FormatCallStack(const std::vector<const void*>& frames) {
    QString text;
    for (const void* address : frames) {
        const boost::stacktrace::frame frame(address);
        const QString name = QString::fromStdString(frame.name());
        const QString module = moduleOf(address);
        if (name.isEmpty()) {
            text += QStringLiteral("  Procedure: UNKNOWN at %1 in module %2\n").arg(hexAddress(address), module);
            continue;
        }
        const QString file = QString::fromStdString(frame.source_file());
        text += QStringLiteral("  ") + name;
        if (!file.isEmpty())
            text += QStringLiteral(" at %1, line %2").arg(QFileInfo(file).fileName()).arg(frame.source_line());
        text += QStringLiteral(" in module ") + module + QLatin1Char('\n');
    }
    return text;
}

QString ErrorLogPath() {
    return App().dataFolder.isEmpty() ? QString() : App().dataFolder + QStringLiteral("Error.Log");
}

QString ErrorLogTime(const QDateTime& now) {
    return now.toString(QStringLiteral("MM/dd/yy hh:mm:ss"));
}

QString ErrorLogText(const ExceptionInfo& info, const QDateTime& now) {
    QString text = Separator + QLatin1Char('\n');
    text += QStringLiteral("Date: ") + ErrorLogTime(now) + QLatin1Char('\n');
    text += QStringLiteral("Exception: ") + oneLine(TExcDialogFilter::MessageLine(info)) + QLatin1Char('\n');
    text += QStringLiteral("Call stack:\n");
    text += FormatCallStack(info.frames);
    // On Linux the main thread's id is the process id.
    text += QStringLiteral("Main Thread ID = %1\n").arg(getpid());
    return text;
}

QString CreateDatedErrorLog(const QString& errorLogPath, const QString& dataFolder, const QDateTime& now) {
    bool ok = false;
    const QStringList lines = readLines(errorLogPath, &ok);
    if (!ok)
        return {};
    qsizetype first = 0;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).contains(QLatin1String("----------"))) {
            first = i;
            break;
        }
    }
    const QString path = dataFolder + now.toString(QStringLiteral("MMddhhmm")) + QStringLiteral(".LOG");
    QString text = QStringLiteral("Halvorn PriceBook Version ") + App().programVersion + QStringLiteral("  ") +
                   ErrorLogTime(now) + QLatin1Char('\n');
    text += lines.mid(first).join(QLatin1Char('\n'));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        return {};
    file.close();
    return file.error() == QFileDevice::NoError ? path : QString();
}

QString CallStackSummary(const QString& logPath) {
    bool ok = false;
    const QStringList lines = readLines(logPath, &ok);
    return ok ? CallStackSummaryOfText(lines.join(QLatin1Char('\n'))) : QString();
}

QString CallStackSummaryOfText(const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString summary;
    QString stack;
    bool inStack = false;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QString line = withoutColonStretches(lines.at(index));
        line.remove(QLatin1Char('\r'));
        if (index == 2)
            continue; // the time of the report
        if (!line.trimmed().isEmpty())
            line = KeepPlainCharacters(line);
        if (line.contains(QLatin1String("Recursive call")) || line.contains(QLatin1String("Procedure: UNKNOWN")))
            line.clear();
        if (const qsizetype at = line.indexOf(QLatin1String("in module ")); at >= 0) {
            const QString before = line.left(at);
            line = (before.isEmpty() ? before : before.chopped(1)) + QStringLiteral(": ");
        }
        if (line.contains(QLatin1String("Module: ")))
            line = QStringLiteral(" ");
        if (line.contains(QLatin1String("-----")))
            line.clear();
        if (line.contains(QLatin1String("Main Thread ID =")))
            break;
        if (line.contains(QLatin1String("Call stack:"))) {
            line.clear();
            inStack = true;
        }
        if (inStack)
            stack += line;
        if (containsAny(line, {"WndProc", "Procedure", "Control", "Forms", "System", "Sysutils", "Stdctrls", "Classes",
                               "initialization", "Thread"}))
            line.clear();
        if (!summary.contains(line))
            summary += line;
    }

    if (const qsizetype end = summary.indexOf(QLatin1String("Main Thread ID ="), 0, Qt::CaseInsensitive); end >= 0)
        summary.truncate(end);
    summary = withoutLibraryUnits(summary);

    stack.replace(QLatin1String(", line "), QLatin1String(":"));
    stack.replace(QLatin1String(") ("), QLatin1String(" "));
    stack.remove(QLatin1String(".pas"));
    stack.replace(QLatin1String("  ("), QLatin1String(" ("));
    return summary + QStringLiteral(" *** ") + stack;
}

QString ErrorMailSubject() {
    return QStringLiteral("Error occurred in Halvorn PriceBook Version ") + App().programVersion +
           QStringLiteral(" PRB: ") + App().defaultPrb;
}

QString ErrorMailBody(const QString& message, const QString& summary) {
    const AppState& app = App();
    QString body = QStringLiteral("Ran into an error in Halvorn PriceBook ") + app.programVersion +
                   QStringLiteral(", and am sending you this Email to try to resolve the error. (") + app.osShortName +
                   QLatin1Char(')');
    if (app.admin)
        body += QStringLiteral(" (Admin) ");
    body += QStringLiteral(" PRB: ") + (app.defaultPrb.isEmpty() ? QStringLiteral("NONE") : app.defaultPrb);
    if (!app.lastQueryText.isEmpty())
        body += QStringLiteral("Last SQL:") + app.lastQueryText + QStringLiteral(". ");
    body += KeepPlainCharacters(message);
    body += summary;
    if (body.size() > MaxBodyLength) {
        qsizetype cut = MaxBodyLength;
        if (body.at(cut - 1).isHighSurrogate())
            --cut;
        body.truncate(cut);
    }
    return body;
}

QString ErrorMailUrl(const QString& address, const QString& subject, const QString& body) {
    return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(address, "@")) +
           QStringLiteral("?subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject)) +
           QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
}

QString WriteErrorLogs(const ExceptionInfo& info, const QDateTime& now) {
    const QString path = ErrorLogPath();
    if (path.isEmpty())
        return {};
    if (QFileInfo::exists(path)) {
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(path);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(ErrorLogText(info, now).toUtf8()) < 0)
        return {};
    file.close();
    return CreateDatedErrorLog(path, App().dataFolder, now);
}

QString ReportUnexpectedError(const ExceptionInfo& info, const QDateTime& now) {
    const QString dated = WriteErrorLogs(info, now);
    const QString summary = dated.isEmpty() ? QString() : CallStackSummary(dated);
    const QString body = ErrorMailBody(info.message, summary);
    if (!MarkerExists(Marker::OrvinShow))
        prompter().openDocument(ErrorMailUrl(App().supportEmail, ErrorMailSubject(), body));
    return dated;
}
