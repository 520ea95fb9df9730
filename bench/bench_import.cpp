// The import of a demo Pentrac price file of about 20,000 lines into a new base price book (read,
// completed from the material database, labor added, written from the template in one
// transaction) against the bare floor: the same final rows inserted into a copy of the template
// through the sqlite3 API with one prepared statement in one transaction. Both books' Parts rows
// are checked equal before anything is timed. Target: at most 3x.
//
//   bench_import [--parts N] [--runs N]

#include "BareBookInsert.h"
#include "admin/PriceImport.h"
#include "app/SettingsStore.h"
#include "demo/DemoData.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/SchemaFiles.h"
#include "shared/ScriptedPrompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* columns = "Partno, Zorvan, PentracPartName, ListNo, Abbr, \"Desc\", Desc_Spanish, ImportedDesc, Sizes, "
                      "Finish, Price, PBinclude, CatNo, PNGroupName, GroupName, Kind, Type, PipeAbbr, PipeMaxLength, "
                      "Multiplier, TechSpecURLavail, AltPentrac";

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int parts = 20000;
    int runs = 5;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--parts"))
            parts = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    QTemporaryDir root;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    ScriptedPrompter prompter;
    PrompterScope prompterScope(prompter);
    const QString folder = root.path() + QLatin1Char('/');
    const QString password = DatabasePassword();

    DemoOptions options;
    options.parts = parts;
    options.companies = 1;
    const QString matl = folder + QStringLiteral("Matl.mdb");
    const QString source = folder + QStringLiteral("PRICES.TXT");
    const QString templatePath = folder + QStringLiteral("PrbInit.mdb");
    if (!DemoData::writeMaterialDatabase(matl, options) || !DemoData::writePentracPriceFile(source, options) ||
        !CreateDatabaseFromSchema(templatePath, QStringLiteral("PrbInit"), password) ||
        !CreateDatabaseFromSchema(folder + QStringLiteral("PRBCats.mdb"), QStringLiteral("PRBCats"), password)) {
        std::fprintf(stderr, "the demo files could not be written\n");
        return 1;
    }
    QFile priceFile(source);
    qint64 lines = 0;
    if (priceFile.open(QIODevice::ReadOnly))
        lines = priceFile.readAll().count('\n');
    const QList<DemoCompany> companies = DemoData::companies(options, DemoData::catalog(options));

    ImportRequest request;
    request.sourcePath = source;
    request.matlPath = matl;
    request.password = password;
    request.plant = companies.first().warehouse;
    request.includeLabor = true;
    request.targetFolder = folder;
    request.targetName = QStringLiteral("Import-Base.prb");
    request.templatePath = templatePath;
    request.categoriesPath = folder + QStringLiteral("PRBCats.mdb");
    request.programVersion = QStringLiteral("2.2.2");
    request.company.name = companies.first().company;
    request.procedureMode = true;

    const ImportResult first = RunPriceImport(request);
    if (!first.created) {
        std::fprintf(stderr, "the import failed: %s\n", qPrintable(first.failure));
        return 1;
    }
    const QString barePath = folder + QStringLiteral("Bare.prb");
    const std::vector<QVariantList> rows = BookRows(first.targetPath, password, columns);
    if (!BareInsert(templatePath, barePath, password, rows, columns) ||
        BookLines(barePath, password, columns) != BookLines(first.targetPath, password, columns)) {
        std::fprintf(stderr, "the bare insert does not give the import's rows\n");
        return 1;
    }
    std::printf("price file of %lld lines, book of %zu rows\n", static_cast<long long>(lines), rows.size());

    std::vector<double> import, bare;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!RunPriceImport(request).created)
            return 1;
        import.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        if (!BareInsert(templatePath, barePath, password, rows, columns))
            return 1;
        bare.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double ratio = Median(import) / Median(bare);
    std::printf("import %.1f ms, bare insert %.1f ms: %.2fx (target at most 3x) %s\n", Median(import), Median(bare),
                ratio, ratio <= 3.0 ? "PASS" : "FAIL");
    return 0;
}
