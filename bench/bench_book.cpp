// What users wait for with the demo price book of 100,000 parts, each against the bare engine
// measured in the same run:
//   1. opening the book in a fresh process, as the program starts: each run is a child process
//      that runs DefineDB and the grid's model, against a child that opens the book through the
//      sqlite3 API (deriving its key as the program must) and reads the same query:
//        first rows on screen   <= 1.2 x the bare open and its first 100 rows;
//        the whole list ready   <= 1.5 x the bare open and every row;
//   2. the resident memory of the program's child with the book open (< 250 MB);
//   3. halvorn-pricing-cli search ... --csv as a whole process, against a bare C program
//      (bench_bare_search) that runs the same query and prints the same bytes; the two outputs
//      are compared before anything is timed (<= 1.3 x).
//
//   bench_book [--parts N] [--runs N]

#include "book/EngineSetup.h"
#include "book/FilterOnlyHost.h"
#include "book/FormatVersion.h"
#include "book/PartsQuery.h"
#include "book/PriceBookOpener.h"
#include "book/SearchFilters.h"
#include "book/TDBmod.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "shared/ScriptedPrompter.h"
#include "view/PartsTableModel.h"

#include "BenchDemo.h"

#include <QEventLoop>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int ScreenRows = 40;     // the rows a grid shows at once
constexpr int BareFirstRows = 100; // the first rows of the bare side
constexpr double FirstRowsTarget = 1.2;
constexpr double FullListTarget = 1.5;
constexpr double MemoryTargetMb = 250;
constexpr double CommandTarget = 1.3;

// The grid paints its first screen: every cell of the first rows, as text.
quint64 PaintFirstRows(const PartsTableModel& model) {
    quint64 checksum = 0;
    const int rows = std::min(ScreenRows, model.rowCount());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            checksum += quint64(model.data(model.index(row, column), Qt::DisplayRole).toString().size());
    return checksum;
}

// The main window's side: the model reset after every refresh, the first rows painted when the
// opening shows them.
class OpeningHost final : public FilterOnlyHost {
public:
    OpeningHost(PartsTableModel& model, QElapsedTimer& clock)
        : m_model(model)
        , m_clock(clock) {}
    void bookRefreshed(const BookState& state) override {
        m_model.reset(FormatVersion::featuresOf(state.formatVersion).partNumberField());
    }
    void showFirstRows() override {
        checksum += PaintFirstRows(m_model);
        firstRowsMs = bench::Ms(m_clock);
        firstRowsCpuMs = bench::CpuMs();
    }
    double firstRowsMs = -1;
    double firstRowsCpuMs = -1;
    quint64 checksum = 0;

private:
    PartsTableModel& m_model;
    QElapsedTimer& m_clock;
};

// The program's child: DefineDB until the first rows are painted and until every row is in the
// grid, then the memory with the book open. Prints "first full rows rss firstCpu fullCpu" and the
// opening's SQL (processor times from the start of the opening).
int ChildOpen(const bench::Folders& folders) {
    // The program sets the engine up first thing (main), long before its window opens a book (the
    // splash alone stays a second and a half): the opening starts with it ready.
    ConnectEngineToProgram(WindowCacheKiB);
    sqlite3_initialize();
    bench::UseFolders(folders);
    ScriptedPrompter prompter;
    PrompterScope prompterScope(prompter);
    QElapsedTimer clock;
    TDBmod dbmod;
    PartsTableModel model(dbmod.adsParts);
    OpeningHost host(model, clock);
    PriceBookOpener opener(dbmod, App(), host);
    const double cpuBefore = bench::CpuMs();
    clock.start();
    opener.DefineDB();
    if (model.readingRows()) {
        QEventLoop loop;
        QObject::connect(&model, &PartsTableModel::allRowsRead, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const double fullMs = bench::Ms(clock);
    const double fullCpuMs = bench::CpuMs() - cpuBefore;
    if (!opener.bookOpen() || host.firstRowsMs < 0) {
        std::fprintf(stderr, "the book did not open: %s\n", qPrintable(prompter.last().text));
        return 1;
    }
    std::printf("%.3f %.3f %d %.1f %.3f %.3f %llu\n%s\n", host.firstRowsMs, fullMs, model.rowCount(),
                bench::ResidentMemory().first, host.firstRowsCpuMs - cpuBefore, fullCpuMs,
                static_cast<unsigned long long>(host.checksum), qPrintable(dbmod.adsParts.sql()));
    return 0;
}

// The bare child: open, key, the first rows of the same query, then the rest, every column read.
int ChildBare(const bench::Folders& folders, const QString& sql) {
    bench::UseFolders(folders);
    const QString password = DatabasePassword();
    const double cpuBefore = bench::CpuMs();
    QElapsedTimer clock;
    clock.start();
    sqlite3* db = bench::BareOpen(folders.book(), password);
    sqlite3_stmt* stmt = db != nullptr ? bench::BarePrepare(db, sql, {}) : nullptr;
    if (stmt == nullptr)
        return 1;
    const int columns = sqlite3_column_count(stmt);
    quint64 checksum = 0;
    qint64 rows = 0;
    double firstMs = -1;
    double firstCpuMs = -1;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            const unsigned char* text = sqlite3_column_text(stmt, c);
            checksum += text != nullptr ? text[0] : 0;
        }
        if (++rows == BareFirstRows) {
            firstMs = bench::Ms(clock);
            firstCpuMs = bench::CpuMs() - cpuBefore;
        }
    }
    sqlite3_finalize(stmt);
    const double fullMs = bench::Ms(clock);
    const double fullCpuMs = bench::CpuMs() - cpuBefore;
    sqlite3_close(db);
    std::printf("%.3f %.3f %lld %.1f %.3f %.3f %llu\n", firstMs < 0 ? fullMs : firstMs, fullMs, rows,
                bench::ResidentMemory().first, firstCpuMs < 0 ? fullCpuMs : firstCpuMs, fullCpuMs,
                static_cast<unsigned long long>(checksum));
    return 0;
}

struct ChildFigures {
    double firstMs = -1;
    double fullMs = -1;
    qint64 rows = -1;
    double rssMb = -1;
    double firstCpuMs = -1;
    double fullCpuMs = -1;
    QString sql;
};

std::optional<ChildFigures> RunChild(const QStringList& arguments, bool hugePages = true) {
    QProcess child;
    if (!hugePages) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HALVORN_NO_HUGE_PAGES"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
    }
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed: %s\n", qPrintable(arguments.join(u' ')),
                     child.readAllStandardError().constData());
        return std::nullopt;
    }
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    const QList<QByteArray> figures = lines.value(0).split(' ');
    if (figures.size() < 6)
        return std::nullopt;
    return ChildFigures{
        figures[0].toDouble(), figures[1].toDouble(), figures[2].toLongLong(),          figures[3].toDouble(),
        figures[4].toDouble(), figures[5].toDouble(), QString::fromUtf8(lines.value(1))};
}

// One run of a whole process, its output to a file: the time on the clock and its processor time
// (ms); a negative time when it failed.
std::pair<double, double> TimedProcess(const QString& program, const QStringList& arguments, const QString& output,
                                       const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(output);
    const double cpuBefore = bench::CpuMs(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return {-1, -1};
    }
    return {bench::Ms(timer), bench::CpuMs(RUSAGE_CHILDREN) - cpuBefore};
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct CommandCase {
    QStringList words;
    QString category;
};

// The query the command line runs for the words and category, composed as it composes it.
PartsQuery CommandQuery(const bench::Folders& folders, const CommandCase& search, QStringList& columns) {
    Connection book;
    (void)book.open(folders.book(), DatabasePassword());
    DataSet system(&book);
    int formatVersion = FormatVersion::Legacy;
    if (system.open(QStringLiteral("SELECT * FROM System")) && !system.isEmpty())
        formatVersion = FormatVersion::fromSystemField(system.field(QStringLiteral("Version")));
    const FormatVersion::Features features = FormatVersion::featuresOf(formatVersion);
    TDBmod dbmod;
    PartsFilters filters;
    filters.description = DescriptionFilter(dbmod, {search.words.join(u' '), false, false, false, false});
    filters.category = CategoryFilter(search.category, formatVersion);
    filters.sortOrder = features.sortOrder();
    filters.formatVersion = formatVersion;
    filters.purchaseOrderVisible = FormatVersion::hasQty(formatVersion);
    columns = QStringList{QStringLiteral("ID"), features.partNumberField(), QStringLiteral("PentracPartName")};
    if (!features.legacyLayout())
        columns << QStringLiteral("Sizes");
    columns << QStringLiteral("Desc");
    if (!features.legacyLayout())
        columns << QStringLiteral("Finish");
    columns << QStringLiteral("Price");
    return ComposePartsQuery(filters);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--write-demo"))
        return bench::WriteDemo(bench::FoldersIn(args.value(2)), std::max(1, args.value(3).toInt()));
    if (args.value(1) == QLatin1String("--child-open"))
        return ChildOpen(bench::FoldersIn(args.value(2)));
    if (args.value(1) == QLatin1String("--child-bare"))
        return ChildBare(bench::FoldersIn(args.value(2)), args.value(3));
    int parts = 100000;
    int runs = 7;
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--parts"))
            parts = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    QTemporaryDir root;
    const bench::Folders folders = bench::FoldersIn(root.path());
    if (!bench::PrepareDemo(folders, parts))
        return 1;
    int status = 0;

    // 1 and 2. Opening. The first run copies the company and groups templates into the data folder:
    // it is the warm-up, so that every timed run opens the same files (from the file cache).
    const QStringList openArguments{QStringLiteral("--child-open"), root.path()};
    auto warmUp = RunChild(openArguments);
    if (!warmUp || !RunChild({QStringLiteral("--child-bare"), root.path(), warmUp->sql}))
        return 1;
    std::vector<double> first, full, bareFirst, bareFull, memory;
    std::vector<double> firstCpu, fullCpu, bareFirstCpu, bareFullCpu, smallPagesFull, smallPagesFullCpu;
    for (int run = 0; run < runs; ++run) {
        const auto program = RunChild(openArguments);
        const auto bare = RunChild({QStringLiteral("--child-bare"), root.path(), warmUp->sql});
        const auto smallPages = RunChild(openArguments, false);
        if (!program || !bare || !smallPages)
            return 1;
        if (program->rows != bare->rows || smallPages->rows != bare->rows) {
            std::fprintf(stderr, "the grid shows %lld rows, the bare query reads %lld\n", program->rows, bare->rows);
            return 1;
        }
        first.push_back(program->firstMs);
        full.push_back(program->fullMs);
        memory.push_back(program->rssMb);
        firstCpu.push_back(program->firstCpuMs);
        fullCpu.push_back(program->fullCpuMs);
        bareFirst.push_back(bare->firstMs);
        bareFull.push_back(bare->fullMs);
        bareFirstCpu.push_back(bare->firstCpuMs);
        bareFullCpu.push_back(bare->fullCpuMs);
        smallPagesFull.push_back(smallPages->fullMs);
        smallPagesFullCpu.push_back(smallPages->fullCpuMs);
    }
    const double firstRatio = bench::Median(first) / bench::Median(bareFirst);
    const double fullRatio = bench::Median(full) / bench::Median(bareFull);
    using bench::Median;
    using bench::Runs;
    std::printf("\nopening the book in a fresh process, median of %d runs, each a child process (ms; processor\n"
                "time of all threads in brackets, steadier than the clock on a busy machine)\n"
                "  query: %s (%lld rows)\n"
                "  DefineDB until the first %d rows are painted   %8.1f [%6.1f]   (%s)\n"
                "  bare open, key and the first %d rows          %8.1f [%6.1f]   (%s)\n"
                "    ratio %.2f [%.2f]   target <= %.1f   %s\n",
                runs, qPrintable(warmUp->sql), warmUp->rows, ScreenRows, Median(first), Median(firstCpu),
                Runs(first).constData(), BareFirstRows, Median(bareFirst), Median(bareFirstCpu),
                Runs(bareFirst).constData(), firstRatio, Median(firstCpu) / Median(bareFirstCpu), FirstRowsTarget,
                bench::Verdict(firstRatio, FirstRowsTarget));
    std::printf("  DefineDB until every row is in the grid        %8.1f [%6.1f]   (%s)\n"
                "  bare open, key and every row                   %8.1f [%6.1f]   (%s)\n"
                "    ratio %.2f [%.2f]   target <= %.1f   %s\n"
                "  the same opening without huge pages            %8.1f [%6.1f]   (%s)\n"
                "    ratio to the opening with them %.2f [%.2f] (above 1: they pay)\n",
                Median(full), Median(fullCpu), Runs(full).constData(), Median(bareFull), Median(bareFullCpu),
                Runs(bareFull).constData(), fullRatio, Median(fullCpu) / Median(bareFullCpu), FullListTarget,
                bench::Verdict(fullRatio, FullListTarget), Median(smallPagesFull), Median(smallPagesFullCpu),
                Runs(smallPagesFull).constData(), Median(smallPagesFull) / Median(full),
                Median(smallPagesFullCpu) / Median(fullCpu));
    const double memoryMb = Median(memory);
    std::printf("\nresident memory of the program's child with the book open (VmRSS)\n"
                "  %.1f MB   target < %.0f MB   %s\n",
                memoryMb, MemoryTargetMb, memoryMb < MemoryTargetMb ? "PASS" : "FAIL");
    if (firstRatio > FirstRowsTarget || fullRatio > FullListTarget || memoryMb >= MemoryTargetMb)
        status = 2;

    // 3. The command line as a whole process against the bare C program, same bytes first.
    const QString binFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString cli = binFolder + QStringLiteral("halvorn-pricing-cli");
    const QString bareProgram = binFolder + QStringLiteral("bench_bare_search");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Prices in dollars, whatever this machine's locale: the bare program prints them so.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    QProcessEnvironment bareEnvironment = environment;
    bareEnvironment.insert(QStringLiteral("HALVORN_BENCH_KEY"), DatabasePassword());
    const QString cliOutput = root.filePath(QStringLiteral("cli.csv"));
    const QString bareOutput = root.filePath(QStringLiteral("bare.csv"));
    std::printf("\nhalvorn-pricing-cli search as a whole process, against a bare C program printing the same "
                "bytes, median of %d runs (ms)\n",
                runs);
    for (const CommandCase& search :
         {CommandCase{{}, {}}, CommandCase{{QStringLiteral("ELBOW"), QStringLiteral("BLACK")}, QStringLiteral("03")}}) {
        QStringList columns;
        const PartsQuery query = CommandQuery(folders, search, columns);
        QStringList cliArguments{QStringLiteral("search"), folders.book()};
        cliArguments << search.words;
        if (!search.category.isEmpty())
            cliArguments << QStringLiteral("--category") << search.category;
        cliArguments << QStringLiteral("--csv");
        QStringList bareArguments{folders.book(), columns.join(u','), query.sql};
        for (const QVariant& value : query.params)
            bareArguments << value.toString();
        if (TimedProcess(cli, cliArguments, cliOutput, environment).first < 0 ||
            TimedProcess(bareProgram, bareArguments, bareOutput, bareEnvironment).first < 0)
            return 1;
        const QByteArray cliBytes = FileBytes(cliOutput);
        const QByteArray bareBytes = FileBytes(bareOutput);
        if (cliBytes != bareBytes || cliBytes.isEmpty()) {
            const QList<QByteArray> a = cliBytes.split('\n');
            const QList<QByteArray> b = bareBytes.split('\n');
            qsizetype line = 0;
            while (line < a.size() && line < b.size() && a[line] == b[line])
                ++line;
            std::fprintf(stderr, "the outputs differ at line %lld:\n  cli:  %s\n  bare: %s\n",
                         static_cast<long long>(line + 1), a.value(line).constData(), b.value(line).constData());
            return 1;
        }
        std::vector<double> program, floor, programCpu, floorCpu;
        for (int run = 0; run < runs; ++run) {
            const auto [bareMs, bareCpuMs] = TimedProcess(bareProgram, bareArguments, bareOutput, bareEnvironment);
            const auto [cliMs, cliCpuMs] = TimedProcess(cli, cliArguments, cliOutput, environment);
            if (bareMs < 0 || cliMs < 0)
                return 1;
            floor.push_back(bareMs);
            program.push_back(cliMs);
            floorCpu.push_back(bareCpuMs);
            programCpu.push_back(cliCpuMs);
        }
        const double ratio = bench::Median(program) / bench::Median(floor);
        std::printf("  search %s (%lld lines, %.1f MB)\n"
                    "    halvorn-pricing-cli   %8.1f [%6.1f]   (%s)\n"
                    "    bare C program        %8.1f [%6.1f]   (%s)\n"
                    "    ratio %.2f [%.2f]   target <= %.1f   %s\n",
                    qPrintable(cliArguments.mid(2).join(u' ')), static_cast<long long>(cliBytes.count('\n')),
                    double(cliBytes.size()) / 1e6, bench::Median(program), bench::Median(programCpu),
                    bench::Runs(program).constData(), bench::Median(floor), bench::Median(floorCpu),
                    bench::Runs(floor).constData(), ratio, bench::Median(programCpu) / bench::Median(floorCpu),
                    CommandTarget, bench::Verdict(ratio, CommandTarget));
        if (ratio > CommandTarget)
            status = 2;
    }
    return status;
}
