#include "GenerateCommand.h"

#include "CliStreams.h"
#include "CommandFailure.h"
#include "admin/GenerationRun.h"
#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "shared/ScriptedPrompter.h"
#include "shared/VersionInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <csignal>
#include <expected>
#include <thread>

#include <unistd.h>

namespace {

const QString commandUsage = QStringLiteral("generate --companies PRBCOMP --matl MATL --source FOLDER --out FOLDER "
                                            "[--company NUMBER ...] [--jobs N]");

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void Interrupted(int) {
    g_interrupted = 1;
}

int Report(const Failure& failure) {
    err() << "halvorn-pricing-cli generate: " << failure.message << '\n';
    err().flush();
    return failure.status;
}

std::expected<GenerationRequest, Failure> ParseOptions(const QStringList& arguments) {
    GenerationRequest r;
    r.jobs = int(std::max(1U, std::thread::hardware_concurrency()));
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!argument.startsWith(QLatin1String("--")))
            return std::unexpected(UsageFailure(QStringLiteral("unexpected argument ") + argument, commandUsage));
        if (i + 1 >= arguments.size())
            return std::unexpected(UsageFailure(argument + QStringLiteral(" needs a value"), commandUsage));
        const QString value = arguments.at(++i);
        if (argument == QLatin1String("--companies")) {
            r.companiesPath = value;
        } else if (argument == QLatin1String("--matl")) {
            r.matlPath = value;
        } else if (argument == QLatin1String("--source")) {
            r.sourceFolder = value;
        } else if (argument == QLatin1String("--out")) {
            r.bookFolder = value;
        } else if (argument == QLatin1String("--company")) {
            r.companies << value.trimmed();
        } else if (argument == QLatin1String("--jobs")) {
            bool ok = false;
            r.jobs = value.toInt(&ok);
            if (!ok || r.jobs < 1 || r.jobs > 64)
                return std::unexpected(
                    UsageFailure(QStringLiteral("--jobs takes a number from 1 to 64"), commandUsage));
        } else {
            return std::unexpected(UsageFailure(QStringLiteral("unknown option ") + argument, commandUsage));
        }
    }
    if (r.companiesPath.isEmpty() || r.matlPath.isEmpty() || r.sourceFolder.isEmpty() || r.bookFolder.isEmpty())
        return std::unexpected(
            UsageFailure(QStringLiteral("--companies, --matl, --source and --out are needed"), commandUsage));
    if (!QFileInfo(r.sourceFolder).isDir())
        return std::unexpected(Failure{QStringLiteral("no folder ") + r.sourceFolder});
    if (!QFileInfo(r.bookFolder).isDir())
        return std::unexpected(Failure{QStringLiteral("no folder ") + r.bookFolder});
    if (!QFileInfo(r.companiesPath).isFile())
        return std::unexpected(Failure{QStringLiteral("no company database ") + r.companiesPath});
    return r;
}

// A bar of the companies done, redrawn in place on a terminal; nothing when the output is a file.
class CompanyBar {
public:
    CompanyBar()
        : m_terminal(isatty(STDERR_FILENO) == 1) {}
    void show(int done, int total, const QString& company) {
        if (!m_terminal || total <= 0)
            return;
        const int filled = done * 30 / total;
        StartLineAgain(err());
        err() << "[" << QString(filled, QLatin1Char('#')) << QString(30 - filled, QLatin1Char(' ')) << "] " << done
              << "/" << total << " " << company.left(30).leftJustified(30) << Qt::flush;
        m_shown = true;
    }
    void finish() {
        if (m_shown)
            err() << '\n' << Qt::flush;
    }

private:
    bool m_terminal;
    bool m_shown = false;
};

} // namespace

int RunGenerateCommand(const QStringList& arguments) {
    auto parsed = ParseOptions(arguments);
    if (!parsed)
        return Report(parsed.error());
    GenerationRequest& request = *parsed;
    const QString resources = RunningResourceFolder();
    request.password = DatabasePassword();
    // The companies' print settings files and spreadsheets lie beside the company database.
    request.dataFolder = QFileInfo(request.companiesPath).absolutePath() + QLatin1Char('/');
    request.sourceFolder = QFileInfo(request.sourceFolder).absoluteFilePath() + QLatin1Char('/');
    request.bookFolder = QFileInfo(request.bookFolder).absoluteFilePath() + QLatin1Char('/');
    request.templatePath = resources + QStringLiteral("PrbInit.mdb");
    request.categoriesPath = resources + QStringLiteral("PRBCats.mdb");
    request.programVersion = ReadProgramVersion();

    ScriptedPrompter prompter; // nothing may wait for a person
    PrompterScope prompterScope(prompter);
    CompanyBar bar;
    int done = 0;
    GenerationCallbacks callbacks;
    callbacks.continueWithOldFiles = [](const QStringList& oldFiles) {
        for (const QString& file : oldFiles)
            err() << "halvorn-pricing-cli generate: " << file << '\n';
        err().flush();
        return true;
    };
    callbacks.event = [&bar, &done](const GenerationEvent& event) {
        if (event.kind == GenerationEvent::Kind::CompanyStarted)
            bar.show(done, event.count, event.company.company);
        if (event.kind == GenerationEvent::Kind::CompanyDone)
            bar.show(++done, event.count, event.company.company);
    };
    callbacks.aborted = [] { return g_interrupted != 0; };
    const auto previous = std::signal(SIGINT, Interrupted);
    const GenerationResult result = RunGeneration(request, callbacks);
    std::signal(SIGINT, previous);
    bar.finish();

    switch (result.outcome) {
    case GenerationResult::Outcome::NoMaterials:
        return Report(Failure{QStringLiteral("Unable to find file: ") + request.matlPath});
    case GenerationResult::Outcome::NothingSelected:
        return Report(Failure{QStringLiteral("No customers selected")});
    case GenerationResult::Outcome::NoCompanyList:
    case GenerationResult::Outcome::ReportNotWritten:
    case GenerationResult::Outcome::FolderInUse:
        return Report(Failure{result.failure});
    default:
        break;
    }
    for (const QString& line : result.reportText)
        out() << line << '\n';
    out() << "Report: " << QDir::toNativeSeparators(result.reportPath) << '\n' << Qt::flush;
    if (!result.failure.isEmpty())
        Report(Failure{result.failure});
    const bool complete = result.outcome == GenerationResult::Outcome::Done && result.failed.isEmpty();
    return complete && result.failure.isEmpty() ? 0 : 1;
}
