// The generation run for 20 demo companies of about 5,000 items each (each price file imported
// into a base book with the company's plant, labor and print selections, its printable items
// copied into the customer's book) against the bare floor: the same final rows of every customer
// book inserted into a copy of the template through the sqlite3 API, one prepared statement and
// one transaction per book. Both sides' books are checked to hold the same rows before anything
// is timed, and both start every run with no derived key. Targets: one worker at most 3x the
// floor; two workers at most 0.65x of one worker.
//
//   bench_generate [--companies N] [--parts N] [--runs N]

#include "BareBookInsert.h"
#include "admin/GenerationRun.h"
#include "app/SettingsStore.h"
#include "demo/DemoData.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/EngineOptions.h"
#include "engine/KeyDerivation.h"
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

// The fields the import writes into a base book.
const char* baseColumns = "Partno, Zorvan, PentracPartName, ListNo, Abbr, \"Desc\", Desc_Spanish, ImportedDesc, Sizes, "
                          "Finish, Price, PBinclude, CatNo, PNGroupName, GroupName, Kind, Type, PipeAbbr, "
                          "PipeMaxLength, Multiplier, TechSpecURLavail, AltPentrac";

// The fields a customer book takes from its base book.
const char* columns = "Partno, \"Desc\", Desc_Spanish, Price, PBinclude, CatNo, Zorvan, PentracPartName, ListNo, "
                      "Abbr, Sizes, Finish, ImportedDesc, PipeMaxLength, PipeAbbr, TechSpecURLavail, PNGroupName, "
                      "GroupName, Kind, Type, Multiplier";

bool EmptyFolder(const QString& path) {
    QDir(path).removeRecursively();
    return QDir().mkpath(path);
}

bool Restore(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int companyCount = 20;
    int parts = 5000;
    int runs = 3;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--companies"))
            companyCount = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--parts"))
            parts = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    // As the programs do before their first connection.
    (void)EngineOptions::dropMemoryStatistics();
    QTemporaryDir root;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    ScriptedPrompter prompter;
    PrompterScope prompterScope(prompter);
    const QString folder = root.path() + QLatin1Char('/');
    const QString data = folder + QStringLiteral("data/");
    const QString books = folder + QStringLiteral("books/");
    const QString bare = folder + QStringLiteral("bare/");
    const QString password = DatabasePassword();

    DemoOptions options;
    options.parts = parts;
    options.companies = companyCount;
    const QString templatePath = folder + QStringLiteral("PrbInit.mdb");
    if (!DemoData::writeAll(data, options) ||
        !CreateDatabaseFromSchema(templatePath, QStringLiteral("PrbInit"), password)) {
        std::fprintf(stderr, "the demo files could not be written\n");
        return 1;
    }
    const QString companies = data + QStringLiteral("PrbComp.mdb");
    const QString marked = folder + QStringLiteral("PrbComp-marked.mdb");
    {
        Connection db;
        if (!db.open(companies, password) || !db.exec(QStringLiteral("UPDATE Company SET Selected = 1"))) {
            std::fprintf(stderr, "the companies could not be marked\n");
            return 1;
        }
    }
    if (!QFile::copy(companies, marked))
        return 1;

    GenerationRequest request;
    request.companiesPath = companies;
    request.password = password;
    request.matlPath = data + QStringLiteral("Matl.mdb");
    request.sourceFolder = data;
    request.bookFolder = books;
    request.dataFolder = data;
    request.templatePath = templatePath;
    request.categoriesPath = data + QStringLiteral("PRBCats.mdb");
    request.programVersion = QStringLiteral("2.2.2");

    // One run to check: every company gets its book, and the floor writes the same rows.
    if (!EmptyFolder(books) || !EmptyFolder(bare))
        return 1;
    const GenerationResult checked = RunGeneration(request);
    if (checked.generated.size() != companyCount) {
        std::fprintf(stderr, "the generation made %lld of %d books: %s\n",
                     static_cast<long long>(checked.generated.size()), companyCount,
                     qPrintable(checked.reportText.join(QLatin1Char('\n'))));
        return 1;
    }
    std::vector<std::vector<QVariantList>> finalRows;
    qsizetype totalRows = 0;
    for (const QString& book : checked.generated) {
        finalRows.push_back(BookRows(book, password, columns));
        totalRows += qsizetype(finalRows.back().size());
        const QString barePath = bare + QFileInfo(book).fileName();
        if (!BareInsert(templatePath, barePath, password, finalRows.back(), columns) ||
            BookLines(barePath, password, columns) != BookLines(book, password, columns)) {
            std::fprintf(stderr, "the bare insert does not give the rows of %s\n", qPrintable(book));
            return 1;
        }
    }
    // For information: the floor of every row the run writes, the base books' rows included.
    std::vector<std::vector<QVariantList>> baseRows;
    for (const QString& file : QDir(books).entryList({QStringLiteral("*-Base.PRB")}, QDir::Files, QDir::Name))
        baseRows.push_back(BookRows(books + file, password, baseColumns));
    std::printf("%d companies, price files of %d parts, %lld rows in the customer books\n", companyCount, parts,
                static_cast<long long>(totalRows));

    const auto generate = [&](int jobs) {
        if (!EmptyFolder(books) || !Restore(marked, companies))
            return -1.0;
        QFile::remove(checked.reportPath);
        const QDir dataDir(data);
        for (const QString& report : dataDir.entryList({QStringLiteral("PRB Creation Report*")}))
            QFile::remove(data + report);
        KeyDerivation::clear();
        request.jobs = jobs;
        QElapsedTimer timer;
        timer.start();
        const GenerationResult result = RunGeneration(request);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        return result.generated.size() == companyCount ? ms : -1.0;
    };
    std::vector<double> one, two, floor, baseFloor;
    for (int run = 0; run < runs; ++run) {
        one.push_back(generate(1));
        two.push_back(generate(2));
        if (!EmptyFolder(bare))
            return 1;
        KeyDerivation::clear();
        QElapsedTimer timer;
        timer.start();
        for (size_t i = 0; i < finalRows.size(); ++i) {
            if (!BareInsert(templatePath, bare + QFileInfo(checked.generated.at(qsizetype(i))).fileName(), password,
                            finalRows[i], columns))
                return 1;
        }
        floor.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        for (size_t i = 0; i < baseRows.size(); ++i) {
            if (!BareInsert(templatePath, bare + QStringLiteral("base-%1.prb").arg(i), password, baseRows[i],
                            baseColumns))
                return 1;
        }
        baseFloor.push_back(floor.back() + double(timer.nsecsElapsed()) / 1e6);
        if (one.back() < 0 || two.back() < 0) {
            std::fprintf(stderr, "a timed run did not make every book\n");
            return 1;
        }
    }
    const double sequential = Median(one) / Median(floor);
    const double parallel = Median(two) / Median(one);
    std::printf("one worker %.1f ms, bare insert %.1f ms: %.2fx (target at most 3x) %s\n", Median(one), Median(floor),
                sequential, sequential <= 3.0 ? "PASS" : "FAIL");
    std::printf("for information: a bare insert of every row the run writes (base books too) %.1f ms: one "
                "worker %.2fx of it\n",
                Median(baseFloor), Median(one) / Median(baseFloor));
    std::printf("two workers %.1f ms: %.2fx of one worker (target at most 0.65x) %s\n", Median(two), parallel,
                parallel <= 0.65 ? "PASS" : "FAIL");
    return 0;
}
