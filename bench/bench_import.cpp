// The import of a generated Pentrac price file into a new base price book (read, completed from the
// material database, labor added, written from the template in one transaction) against the bare
// floor: the same final rows inserted into a copy of the template through the sqlite3 API with one
// prepared statement in one transaction. Each side runs cold, in a process of its own; the bare
// side has its rows in memory before its clock starts. Both books are checked to hold the same
// rows. Targets: time at most 3x the bare insert; peak memory of the import at most 300 MB plus
// twice the book written.
//
//   bench_import [--lines N] [--runs N] [--big]     (--big adds a run of 2,000,000 lines)

#include "BareBookInsert.h"
#include "admin/PriceImport.h"
#include "app/SettingsStore.h"
#include "demo/DemoData.h"
#include "engine/SchemaFiles.h"
#include "shared/ScriptedPrompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* columns = "Partno, Zorvan, PentracPartName, ListNo, Abbr, \"Desc\", Desc_Spanish, ImportedDesc, Sizes, "
                      "Finish, Price, PBinclude, CatNo, PNGroupName, GroupName, Kind, Type, PipeAbbr, PipeMaxLength, "
                      "Multiplier, TechSpecURLavail, AltPentrac";
constexpr int demoParts = 20000;

qint64 PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The files of one size: the material database and template of the demo, and a price file of
// `lines` item lines, the demo's lines over and over.
bool WriteFiles(const QString& folder, qint64 lines) {
    DemoOptions options;
    options.parts = demoParts;
    options.companies = 1;
    const QString demoList = folder + QStringLiteral("DEMO.TXT");
    if (!DemoData::writeMaterialDatabase(folder + QStringLiteral("Matl.mdb"), options) ||
        !DemoData::writePentracPriceFile(demoList, options) ||
        !CreateDatabaseFromSchema(folder + QStringLiteral("PrbInit.mdb"), QStringLiteral("PrbInit"),
                                  DatabasePassword()) ||
        !CreateDatabaseFromSchema(folder + QStringLiteral("PRBCats.mdb"), QStringLiteral("PRBCats"),
                                  DatabasePassword()))
        return false;
    QFile demo(demoList);
    if (!demo.open(QIODevice::ReadOnly))
        return false;
    QByteArray heading;
    std::vector<QByteArray> items;
    for (const QByteArray& line : demo.readAll().split('\n')) {
        const QByteArray text = line.trimmed().isEmpty() ? QByteArray() : QByteArray(line).replace("\r", "");
        if (text.startsWith("HVR Code"))
            heading = text;
        else if (!text.isEmpty() && !text.startsWith("M="))
            items.push_back(text);
    }
    QFile out(folder + QStringLiteral("PRICES.TXT"));
    if (heading.isEmpty() || items.empty() || !out.open(QIODevice::WriteOnly))
        return false;
    out.write(heading + "\r\n");
    for (qint64 i = 0; i < lines; ++i)
        out.write(items[size_t(i) % items.size()] + "\r\n");
    return out.flush();
}

ImportRequest Request(const QString& folder) {
    DemoOptions options;
    options.parts = demoParts;
    options.companies = 1;
    const QList<DemoCompany> companies = DemoData::companies(options, DemoData::catalog(options));
    ImportRequest request;
    request.sourcePath = folder + QStringLiteral("PRICES.TXT");
    request.matlPath = folder + QStringLiteral("Matl.mdb");
    request.password = DatabasePassword();
    request.plant = companies.first().warehouse;
    request.includeLabor = true;
    request.targetFolder = folder;
    request.targetName = QStringLiteral("Import-Base.prb");
    request.templatePath = folder + QStringLiteral("PrbInit.mdb");
    request.categoriesPath = folder + QStringLiteral("PRBCats.mdb");
    request.programVersion = QStringLiteral("2.2.2");
    request.company.name = companies.first().company;
    request.procedureMode = true;
    return request;
}

// Child: the import, cold. Prints "milliseconds peak-KB".
int ChildImport(const QString& folder) {
    ScriptedPrompter prompter;
    PrompterScope scope(prompter);
    QElapsedTimer timer;
    timer.start();
    const ImportResult result = RunPriceImport(Request(folder));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!result.created) {
        std::fprintf(stderr, "the import failed: %s\n", qPrintable(result.failure));
        return 1;
    }
    std::printf("%.1f %lld\n", ms, static_cast<long long>(PeakKb()));
    return 0;
}

// Child: the bare insert, cold, of the import book's rows (read before the clock starts).
int ChildBare(const QString& folder) {
    const QString password = DatabasePassword();
    const std::vector<QVariantList> rows = BookRows(folder + QStringLiteral("Import-Base.prb"), password, columns);
    QElapsedTimer timer;
    timer.start();
    if (!BareInsert(folder + QStringLiteral("PrbInit.mdb"), folder + QStringLiteral("Bare.prb"), password, rows,
                    columns))
        return 1;
    std::printf("%.1f\n", double(timer.nsecsElapsed()) / 1e6);
    return 0;
}

// Both books hold the same rows: compared row by row for the usual size, by their count and sums
// for the largest (the bare side copies the import's rows, and the comparison would hold both).
bool SameRows(const QString& bare, const QString& book, qint64 lines) {
    if (lines <= 200000)
        return BookLines(bare, DatabasePassword(), columns) == BookLines(book, DatabasePassword(), columns);
    const QString sql = QStringLiteral("SELECT count(*) || '|' || total(Price) || '|' || total(length(Partno)) || "
                                       "'|' || total(length(\"Desc\")) || '|' || total(PBinclude) FROM Parts");
    Connection a, b;
    if (!a.open(bare, DatabasePassword()) || !b.open(book, DatabasePassword()))
        return false;
    const auto left = a.scalar(sql);
    const auto right = b.scalar(sql);
    return left && right && left->toString() == right->toString();
}

std::optional<QList<double>> RunChild(const QString& mode, const QString& folder) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, folder});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    QList<double> values;
    for (const QByteArray& word : child.readAllStandardOutput().simplified().split(' '))
        values << word.toDouble();
    return values;
}

// One size: the import and the bare insert `runs` times each, alternating. False on a failure.
bool Measure(qint64 lines, int runs) {
    QTemporaryDir root;
    const QString folder = root.path() + QLatin1Char('/');
    if (!WriteFiles(folder, lines)) {
        std::fprintf(stderr, "the files could not be written\n");
        return false;
    }
    std::vector<double> import, bare;
    double peakMb = 0;
    for (int run = 0; run < runs; ++run) {
        const auto imported = RunChild(QStringLiteral("import"), folder);
        if (!imported || imported->size() != 2)
            return false;
        import.push_back(imported->at(0));
        peakMb = std::max(peakMb, imported->at(1) / 1024.0);
        const auto inserted = RunChild(QStringLiteral("bare"), folder);
        if (!inserted || inserted->isEmpty())
            return false;
        bare.push_back(inserted->at(0));
    }
    const QString book = folder + QStringLiteral("Import-Base.prb");
    if (!SameRows(folder + QStringLiteral("Bare.prb"), book, lines)) {
        std::fprintf(stderr, "the bare insert does not give the import's rows\n");
        return false;
    }
    const double bookMb = double(QFileInfo(book).size()) / (1024.0 * 1024.0);
    const double ratio = Median(import) / Median(bare);
    const double memoryTarget = 300.0 + 2.0 * bookMb;
    std::printf("price file of %lld lines (%.1f MB), book of %.1f MB\n", static_cast<long long>(lines),
                double(QFileInfo(folder + QStringLiteral("PRICES.TXT")).size()) / (1024.0 * 1024.0), bookMb);
    std::printf("  import %.1f ms, bare insert %.1f ms: %.2fx (target at most 3x) %s\n", Median(import), Median(bare),
                ratio, ratio <= 3.0 ? "PASS" : "FAIL");
    std::printf("  peak memory of the import %.1f MB (target at most %.1f MB) %s\n", peakMb, memoryTarget,
                peakMb <= memoryTarget ? "PASS" : "FAIL");
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--child"))
        return args[2] == QLatin1String("import") ? ChildImport(args[3]) : ChildBare(args[3]);

    qint64 lines = 20000;
    int runs = 3;
    bool big = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--lines") && i + 1 < args.size())
            lines = std::max<qint64>(1, args[++i].toLongLong());
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--big"))
            big = true;
    }
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.filePath(QStringLiteral("config"))));
    if (!Measure(lines, runs))
        return 1;
    if (big && !Measure(2'000'000, 1))
        return 1;
    return 0;
}
