// The main window's search on the demo price book of 100,000 parts, against the bare engine in the
// same run. The program's side is the path the window takes: RefreshParts with the filter box's
// words (with the synonyms of the material database) and category, until every row of the result
// is in the grid's model (the first screen shows long before). The bare side runs the same SQL and
// values on a sqlite3 connection of its own (the same page cache, the engine's own LIKE) and reads
// every column of every row. Both must find the same parts in the same order before they are timed.
//
//   bench_search [--parts N] [--runs N] [--search "WORDS" CATEGORY]...
//
// Target: the search at most 1.2 times the bare engine.

#include "book/EngineSetup.h"
#include "book/FilterOnlyHost.h"
#include "book/FormatVersion.h"
#include "book/PartsQuery.h"
#include "book/PriceBookOpener.h"
#include "book/SearchFilters.h"
#include "book/TDBmod.h"
#include "engine/EngineOptions.h"
#include "shared/ScriptedPrompter.h"
#include "view/PartsTableModel.h"

#include "BenchDemo.h"

#include <QEventLoop>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr double Target = 1.2;

// The main window's side: the filters it holds, and the grid's model reset after every refresh.
class BenchHost final : public FilterOnlyHost {
public:
    explicit BenchHost(PartsTableModel& model)
        : m_model(model) {}
    void bookRefreshed(const BookState& state) override {
        m_model.reset(FormatVersion::featuresOf(state.formatVersion).partNumberField());
    }

private:
    PartsTableModel& m_model;
};

// The window's event loop until every row of the query is in the model.
void WaitForAllRows(PartsTableModel& model) {
    if (!model.readingRows())
        return;
    QEventLoop loop;
    QObject::connect(&model, &PartsTableModel::allRowsRead, &loop, &QEventLoop::quit);
    loop.exec();
}

// The IDs of the bare result, in order; every column of every row read.
std::vector<qint64> BareIds(sqlite3* db, const PartsQuery& query, quint64& checksum) {
    std::vector<qint64> ids;
    sqlite3_stmt* stmt = bench::BarePrepare(db, query.sql, query.params);
    if (stmt == nullptr)
        return ids;
    int idColumn = -1;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        if (qstricmp(sqlite3_column_name(stmt, c), "ID") == 0)
            idColumn = c;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(stmt, idColumn));
    sqlite3_finalize(stmt);
    checksum += ids.size();
    return ids;
}

struct Search {
    QString words;
    QString category;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--write-demo"))
        return bench::WriteDemo(bench::FoldersIn(args.value(2)), std::max(1, args.value(3).toInt()));
    int parts = 100000;
    int runs = 7;
    std::vector<Search> searches;
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--parts"))
            parts = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--search"))
            searches.push_back({args[i + 1], args.value(i + 2)});
    }
    if (searches.empty())
        searches = {{QStringLiteral("ELBOW BLACK"), QStringLiteral("03")},
                    {QStringLiteral("PIPE"), QString()},
                    {QStringLiteral("válvula"), QString()},
                    {QString(), QString()}};

    // The window's cache size, its pages from the heap: memory reserved for the page cache is one
    // pool for the whole process, which the program's connection to the book would fill, leaving
    // the bare connection to recycle its pages on every run (a floor three times too slow). Once
    // the book is cached the program's search allocates no pages, so its time is the same either
    // way; the reserved pool pays on the first open, which bench_book measures.
    EngineOptions::setCacheKiB(WindowCacheKiB);
    QTemporaryDir root;
    const bench::Folders folders = bench::FoldersIn(root.path());
    ScriptedPrompter prompter; // any question is answered No and kept, never waited for
    PrompterScope prompterScope(prompter);
    if (!bench::PrepareDemo(folders, parts))
        return 1;

    TDBmod dbmod;
    PartsTableModel model(dbmod.adsParts);
    BenchHost host(model);
    PriceBookOpener opener(dbmod, App(), host);
    opener.DefineDB();
    opener.OpenSynonyms();
    WaitForAllRows(model);
    if (!opener.bookOpen() || !dbmod.adsSynonyms.isOpen()) {
        std::fprintf(stderr, "the book or its synonyms did not open: %s\n", qPrintable(prompter.last().text));
        return 1;
    }
    sqlite3* bare = bench::BareOpen(folders.book(), DatabasePassword(), WindowCacheKiB);
    if (bare == nullptr)
        return 1;

    int status = 0;
    quint64 checksum = 0;
    std::printf("\nsearch refresh into the grid against the bare engine, median of %d runs (ms)\n", runs);
    for (const Search& search : searches) {
        PartsFilters filters;
        const SearchChoices choices{search.words, false, false, opener.book().hasDescSpanish, false};
        filters.description = DescriptionFilter(dbmod, choices);
        filters.category = CategoryFilter(search.category, opener.book().formatVersion);
        host.setFilters(filters);
        PartsFilters composed = filters;
        composed.sortOrder = opener.book().sortOrder;
        composed.formatVersion = opener.book().formatVersion;
        const PartsQuery query = ComposePartsQuery(composed);

        // The same parts in the same order, first.
        if (!opener.RefreshParts()) {
            std::fprintf(stderr, "the refresh failed: %s\n", qPrintable(prompter.last().text));
            return 1;
        }
        WaitForAllRows(model);
        const std::vector<qint64> expected = BareIds(bare, query, checksum);
        std::vector<qint64> shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown.push_back(model.idAt(row));
        if (shown != expected || dbmod.adsParts.sql() != query.sql) {
            std::fprintf(stderr, "\"%s\": the grid shows %zu parts, the bare engine finds %zu (or other ones)\n",
                         qPrintable(search.words), shown.size(), expected.size());
            return 1;
        }

        std::vector<double> program;
        std::vector<double> floor;
        QElapsedTimer timer;
        for (int run = -1; run < runs; ++run) {
            timer.restart();
            sqlite3_stmt* stmt = bench::BarePrepare(bare, query.sql, query.params);
            const qint64 rows = stmt != nullptr ? StepAllRows(stmt, checksum) : -1;
            const double bareMs = bench::Ms(timer);
            timer.restart();
            const bool refreshed = opener.RefreshParts();
            WaitForAllRows(model);
            const double programMs = bench::Ms(timer);
            if (!refreshed || rows != qint64(expected.size()) || model.rowCount() != rows) {
                std::fprintf(stderr, "a timed run found other rows\n");
                return 1;
            }
            if (run >= 0) {
                floor.push_back(bareMs);
                program.push_back(programMs);
            }
        }
        const double ratio = bench::Median(program) / bench::Median(floor);
        std::printf("  \"%s\"%s%s: %zu rows\n"
                    "    RefreshParts until every row is in the grid  %8.1f   (%s)\n"
                    "    bare engine, same SQL and values             %8.1f   (%s)\n"
                    "    ratio %.2f   target <= %.1f   %s\n",
                    qPrintable(search.words), search.category.isEmpty() ? "" : " in category ",
                    qPrintable(search.category), expected.size(), bench::Median(program),
                    bench::Runs(program).constData(), bench::Median(floor), bench::Runs(floor).constData(), ratio,
                    Target, bench::Verdict(ratio, Target));
        if (ratio > Target)
            status = 2;
    }
    sqlite3_close(bare);
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(checksum));
    return status;
}
