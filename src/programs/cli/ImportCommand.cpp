#include "ImportCommand.h"

#include "CliStreams.h"
#include "admin/ImportSetup.h"
#include "admin/PriceImport.h"
#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "shared/ScriptedPrompter.h"
#include "shared/VersionInfo.h"

#include <QFileInfo>
#include <QTextStream>

#include <unistd.h>

namespace {

const QString commandUsage =
    QStringLiteral("import PRICEFILE --matl MATL --company NUMBER --companies PrbComp.mdb --out BOOK "
                   "[--kind pentrac|legacy|xlsx|csv] [--plant CODE] [--labor FACTOR | --no-labor] [--replace]");

int usageError(const QString& message) {
    err() << "halvorn-pricing-cli import: " << message << " (usage: " << commandUsage << ")\n";
    err().flush();
    return 2;
}

int failure(const QString& message) {
    err() << "halvorn-pricing-cli import: " << message << '\n';
    err().flush();
    return 1;
}

// A bar redrawn in place on a terminal; nothing when the output goes to a file.
class ProgressBar {
public:
    ProgressBar()
        : m_terminal(isatty(STDERR_FILENO) == 1) {}
    void show(qint64 done, qint64 total) {
        if (!m_terminal || total <= 0)
            return;
        const int percent = int(qBound(qint64{0}, done * 100 / total, qint64{100}));
        if (percent == m_shown)
            return;
        m_shown = percent;
        const int filled = percent * 40 / 100;
        StartLineAgain(err());
        err() << "[" << QString(filled, QLatin1Char('#')) << QString(40 - filled, QLatin1Char(' ')) << "] " << percent
              << "%";
        err().flush();
    }
    void finish() {
        if (m_terminal && m_shown >= 0) {
            err() << '\n';
            err().flush();
        }
    }

private:
    bool m_terminal;
    int m_shown = -1;
};

} // namespace

int RunImportCommand(const QStringList& arguments) {
    QString source, matl, companyKey, companies, outPath, kind, plant, labor;
    bool plantGiven = false, laborGiven = false, noLabor = false, replace = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const auto value = [&](QString& target) {
            if (i + 1 >= arguments.size())
                return false;
            target = arguments.at(++i);
            return true;
        };
        bool ok = true;
        if (argument == QLatin1String("--matl"))
            ok = value(matl);
        else if (argument == QLatin1String("--company"))
            ok = value(companyKey);
        else if (argument == QLatin1String("--companies"))
            ok = value(companies);
        else if (argument == QLatin1String("--out"))
            ok = value(outPath);
        else if (argument == QLatin1String("--kind"))
            ok = value(kind);
        else if (argument == QLatin1String("--plant"))
            ok = plantGiven = value(plant);
        else if (argument == QLatin1String("--labor"))
            ok = laborGiven = value(labor);
        else if (argument == QLatin1String("--no-labor"))
            noLabor = true;
        else if (argument == QLatin1String("--replace"))
            replace = true;
        else if (argument.startsWith(QLatin1String("--")))
            return usageError(QStringLiteral("unknown option ") + argument);
        else if (source.isEmpty())
            source = argument;
        else
            return usageError(QStringLiteral("more than one price file"));
        if (!ok)
            return usageError(argument + QStringLiteral(" needs a value"));
    }
    if (source.isEmpty() || matl.isEmpty() || companyKey.isEmpty() || companies.isEmpty() || outPath.isEmpty())
        return usageError(QStringLiteral("PRICEFILE, --matl, --company, --companies and --out are needed"));
    if (laborGiven && noLabor)
        return usageError(QStringLiteral("--labor and --no-labor exclude each other"));
    if (kind.isEmpty()) {
        const QString suffix = QFileInfo(source).suffix().toLower();
        kind = suffix.startsWith(QLatin1String("xls")) ? QStringLiteral("xlsx") : QStringLiteral("pentrac");
    }
    const QStringList kinds = {QStringLiteral("pentrac"), QStringLiteral("legacy"), QStringLiteral("xlsx"),
                               QStringLiteral("csv")};
    if (!kinds.contains(kind))
        return usageError(QStringLiteral("unknown kind ") + kind);

    ScriptedPrompter prompter; // nothing may wait for a person; the messages become the errors
    PrompterScope prompterScope(prompter);
    const QString password = DatabasePassword();
    auto list = ReadImportCompanies(companies, password);
    if (!list)
        return failure(list.error());
    const ImportCompany* company = nullptr;
    for (const ImportCompany& c : *list) {
        if (QString::number(c.id) == companyKey.trimmed()) {
            company = &c;
            break;
        }
    }
    for (const ImportCompany& c : *list) {
        if (!company && c.pentracCustomerId.compare(companyKey.trimmed(), Qt::CaseInsensitive) == 0)
            company = &c;
    }
    if (!company)
        return failure(QStringLiteral("no company %1 in %2").arg(companyKey, companies));

    const QFileInfo outFile(outPath);
    const QString resources = RunningResourceFolder();
    ImportRequest request;
    request.sourcePath = source;
    request.kind = kind == QLatin1String("xlsx") ? PriceFileKind::Spreadsheet : PriceFileKind::Text;
    request.matlPath = matl;
    request.password = password;
    request.plant = plantGiven ? plant.trimmed() : company->warehouse.trimmed();
    request.includeLabor = noLabor ? false : (laborGiven || company->includeLabor);
    request.laborFactorText = laborGiven ? labor : QString::number(company->laborFactor > 0 ? company->laborFactor : 1);
    request.burdenRate = company->burdenRate;
    request.targetFolder = outFile.absolutePath();
    request.targetName = outFile.fileName();
    request.templatePath = resources + QStringLiteral("PrbInit.mdb");
    request.categoriesPath = resources + QStringLiteral("PRBCats.mdb");
    // The company's print settings file lies beside the company database, in the data folder.
    request.dataFolder = QFileInfo(companies).absolutePath();
    request.programVersion = ReadProgramVersion();
    request.company = *company;
    request.procedureMode = true; // no questions: the report line is printed instead
    request.xlsFlag = company->useXls;

    const QString target =
        QFileInfo(request.targetFolder + QLatin1Char('/') + ImportTargetName(request.targetName)).absoluteFilePath();
    if (QFileInfo::exists(target) && !replace)
        return failure(target + QStringLiteral(" already exists (--replace replaces it)"));

    ProgressBar bar;
    ImportCallbacks callbacks;
    callbacks.progress = [&bar](qint64 done, qint64 total) { bar.show(done, total); };
    QStringList logLines;
    callbacks.log = [&logLines](const QString& line) { logLines.append(line); };
    const ImportResult result = RunPriceImport(request, callbacks);
    bar.finish();
    // The lines whose price was read leniently, also when there were so many that the file was refused.
    for (const QString& line : UnreadableLinesReport(result))
        err() << line << '\n';
    err().flush();
    if (!result.created) {
        // The message the window would have shown, else the status line the run ended on.
        QStringList reasons = prompter.texts();
        if (reasons.isEmpty() && !result.failure.isEmpty())
            reasons << result.failure;
        return failure(reasons.join(QStringLiteral(" ")));
    }
    for (const QString& text : prompter.texts())
        err() << text << '\n';
    err().flush();
    out() << result.reportLine.trimmed() << '\n';
    for (const QString& line : logLines)
        out() << line.trimmed() << '\n';
    out() << "Created: " << result.targetPath << '\n';
    out().flush();
    return 0;
}
