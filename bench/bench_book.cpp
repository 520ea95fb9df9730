// Opening and searching a demo price book of 100,000 parts the way the main window does, each
// against the bare SQLCipher API in the same run:
//   1. a search refresh (two words with synonyms and a category) through RefreshParts into the
//      grid's model, against the same SQL and values stepped through sqlite3, every column read;
//   2. opening the book (DefineDB to the first rows in the model), against a bare read of the
//      whole Parts table (open, key, every row and column);
//   3. the resident memory of the process with the book open.
//
//   bench_book [--parts N] [--runs N] [--words "ELBOW BLACK"] [--category 03]
//
// The book is written by a child process, so that the memory figure holds only what opening it
// costs, not the generator's leftovers.

#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "app/StartUp.h"
#include "book/FilterOnlyHost.h"
#include "book/FormatVersion.h"
#include "book/PartsQuery.h"
#include "book/PriceBookOpener.h"
#include "book/SearchFilters.h"
#include "book/TDBmod.h"
#include "demo/DemoData.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/SchemaFiles.h"
#include "shared/ScriptedPrompter.h"
#include "view/PartsTableModel.h"

#include "BareRows.h"

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int ScreenRows = 40; // the rows a grid shows at once
// PrbComp.mdb, the book for its categories, Groups.mdb and GroupsInit.mdb for their versions,
// Groups.mdb for its groups, the book for its parts.
constexpr int KeyedOpensOfDefineDB = 6;

// The main window's side: the filters it holds, and the model reset after every refresh.
class BenchHost final : public FilterOnlyHost {
public:
    void setModel(PartsTableModel* model) { m_model = model; }

    void bookRefreshed(const BookState& state) override {
        const FormatVersion::Features features = FormatVersion::featuresOf(state.formatVersion);
        if (m_model)
            m_model->reset(features.partNumberField());
    }

private:
    PartsTableModel* m_model = nullptr;
};

// The grid paints its first screen: every shown cell of the first rows.
quint64 PaintFirstRows(const PartsTableModel& model) {
    quint64 checksum = 0;
    const int rows = std::min(ScreenRows, model.rowCount());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            checksum += quint64(model.data(model.index(row, column), Qt::DisplayRole).toString().size());
    return checksum;
}

// The floor: the statement through the C API, its values bound, every column of every row read.
qint64 BareQuery(sqlite3* db, const QString& sql, const QVariantList& params, quint64& checksum) {
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bare prepare: %s\n", sqlite3_errmsg(db));
        return -1;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& value = params.at(i);
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            sqlite3_bind_int64(stmt, i + 1, value.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(stmt, i + 1, value.toDouble());
            break;
        default: {
            const QByteArray bytes = value.toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        }
    }
    return StepAllRows(stmt, checksum);
}

// Opens the file as the program does (key, then a first read), runs the query, closes.
qint64 BareOpenAndRead(const QString& path, const QString& password, const QString& sql, quint64& checksum) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    const QByteArray key = password.toUtf8();
    sqlite3_key(db, key.constData(), int(key.size()));
    const qint64 rows = BareQuery(db, sql, {}, checksum);
    sqlite3_close(db);
    return rows;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Resident and peak memory of this process, in MB.
std::pair<double, double> ResidentMemory() {
    QFile status(QStringLiteral("/proc/self/status"));
    double rss = -1;
    double peak = -1;
    if (!status.open(QIODevice::ReadOnly))
        return {rss, peak};
    for (const QByteArray& line : status.readAll().split('\n')) {
        const auto kb = [&line] { return line.simplified().split(' ').value(1).toDouble() / 1024.0; };
        if (line.startsWith("VmRSS:"))
            rss = kb();
        else if (line.startsWith("VmHWM:"))
            peak = kb();
    }
    return {rss, peak};
}

// The child's work: the book and the material database (for its synonyms).
int WriteDemo(const QString& folder, int parts) {
    DemoOptions options;
    options.parts = parts;
    if (auto done = DemoData::writeBook(folder + QLatin1String(DemoData::BookName), options); !done) {
        std::fprintf(stderr, "%s\n", qPrintable(done.error()));
        return 1;
    }
    if (auto done = DemoData::writeMaterialDatabase(folder + QStringLiteral("Matl.mdb"), options); !done) {
        std::fprintf(stderr, "%s\n", qPrintable(done.error()));
        return 1;
    }
    return 0;
}

struct OpenBook {
    std::unique_ptr<TDBmod> dbmod = std::make_unique<TDBmod>();
    BenchHost host;
    std::unique_ptr<PartsTableModel> model;
    std::unique_ptr<PriceBookOpener> opener;

    OpenBook() {
        model = std::make_unique<PartsTableModel>(dbmod->adsParts);
        host.setModel(model.get());
        opener = std::make_unique<PriceBookOpener>(*dbmod, App(), host);
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int parts = 100000;
    int runs = 7;
    QString words = QStringLiteral("ELBOW BLACK");
    QString category = QStringLiteral("03");
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--write-demo"))
            return WriteDemo(args[i + 1], std::max(1, args.value(i + 3).toInt()));
        if (args[i] == QLatin1String("--parts"))
            parts = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--words"))
            words = args[i + 1];
        if (args[i] == QLatin1String("--category"))
            category = args[i + 1];
    }
    QTemporaryDir root;
    // Settings, program folder and data stay inside the temporary folder (the child that writes
    // the book inherits them).
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("share"))));
    const QString programFolder = root.filePath(QStringLiteral("program")) + QLatin1Char('/');
    qputenv("HALVORN_PROGRAM_DIR", QFile::encodeName(programFolder));
    ScriptedPrompter prompter; // any question is answered No and kept, never waited for
    PrompterScope prompterScope(prompter);

    // The program folder with its templates, the folders of the settings, and the book.
    InitProgramState(App(), programFolder, QStringLiteral("2.2.2"));
    App().dataFolder = root.filePath(QStringLiteral("data")) + QLatin1Char('/');
    App().prbFolder = root.filePath(QStringLiteral("books")) + QLatin1Char('/');
    App().defaultPrb = QLatin1String(DemoData::BookName);
    App().matlPath = App().prbFolder + QStringLiteral("Matl.mdb");
    for (const QString& folder : {programFolder, App().dataFolder, App().prbFolder})
        QDir().mkpath(folder);
    const QString password = DatabasePassword();
    for (const char* name : {"XPrbComp", "GroupsInit", "PRBCats"}) {
        const QString schema = QString::fromUtf8(name);
        if (auto made = CreateDatabaseFromSchema(programFolder + schema + QStringLiteral(".mdb"), schema, password);
            !made) {
            std::fprintf(stderr, "%s: %s\n", name, qPrintable(made.error().message));
            return 1;
        }
    }
    QElapsedTimer timer;
    timer.start();
    const int written =
        QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--write-demo"), App().prbFolder,
                                                                    QStringLiteral("--parts"), QString::number(parts)});
    if (written != 0) {
        std::fprintf(stderr, "writing the demo book failed\n");
        return 1;
    }
    const QString bookPath = App().prbFolder + App().defaultPrb;
    std::printf("demo book of %d parts written in %.0f ms (%.1f MB)\n", parts, double(timer.elapsed()),
                double(QFileInfo(bookPath).size()) / 1e6);
    const auto [baseRss, basePeak] = ResidentMemory();

    // 2. Opening the book. A first opening copies the company and groups templates: it is the
    // warm-up, so every timed run sees the same files.
    std::vector<double> opening;
    std::vector<double> bareOpening;
    std::vector<double> bareOpeningSql;
    qint64 openedRows = 0;
    qint64 tableRows = 0;
    quint64 checksum = 0;
    QString openingSql;
    for (int run = -1; run < runs; ++run) {
        auto book = std::make_unique<OpenBook>();
        timer.restart();
        book->opener->DefineDB();
        checksum += PaintFirstRows(*book->model);
        const double openMs = Ms(timer);
        if (!book->opener->bookOpen() || book->model->rowCount() == 0) {
            std::fprintf(stderr, "the book did not open: %s\n", qPrintable(prompter.last().text));
            return 1;
        }
        openedRows = book->model->rowCount();
        openingSql = book->dbmod->adsParts.sql();
        book.reset();

        timer.restart();
        tableRows = BareOpenAndRead(bookPath, password, QStringLiteral("SELECT * FROM Parts"), checksum);
        const double bareMs = Ms(timer);
        timer.restart();
        const qint64 sameRows = BareOpenAndRead(bookPath, password, openingSql, checksum);
        const double bareSqlMs = Ms(timer);
        if (tableRows <= 0 || sameRows != openedRows) {
            std::fprintf(stderr, "bare read failed or differs: %lld / %lld rows\n", tableRows, sameRows);
            return 1;
        }
        if (run >= 0) {
            opening.push_back(openMs);
            bareOpening.push_back(bareMs);
            bareOpeningSql.push_back(bareSqlMs);
        }
    }
    // Where the opening's time goes: the key derivation of every keyed connection it opens, the
    // first read of the book's pages, and reading the parts query into a new DataSet (fresh
    // memory) or a reopened one (its buffers kept).
    std::vector<double> keyedOpen;
    std::vector<double> bareCold;
    std::vector<double> bareWarm;
    std::vector<double> freshDataSet;
    std::vector<double> reopenedDataSet;
    for (int run = -1; run < runs; ++run) {
        Connection connection;
        timer.restart();
        if (!connection.open(bookPath, password)) {
            std::fprintf(stderr, "the book did not open\n");
            return 1;
        }
        const double keyMs = Ms(timer);
        timer.restart();
        BareQuery(connection.handle(), openingSql, {}, checksum);
        const double coldMs = Ms(timer);
        timer.restart();
        BareQuery(connection.handle(), openingSql, {}, checksum);
        const double warmMs = Ms(timer);
        DataSet query(&connection);
        timer.restart();
        const bool opened = query.open(openingSql).has_value();
        const double freshMs = Ms(timer);
        timer.restart();
        if (!opened || !query.open(openingSql)) {
            std::fprintf(stderr, "the opening query failed\n");
            return 1;
        }
        const double reopenMs = Ms(timer);
        if (run >= 0) {
            keyedOpen.push_back(keyMs);
            bareCold.push_back(coldMs);
            bareWarm.push_back(warmMs);
            freshDataSet.push_back(freshMs);
            reopenedDataSet.push_back(reopenMs);
        }
    }

    const double openRatio = Median(opening) / Median(bareOpening);
    std::printf("\nopening the book, median of %d runs (%lld of %lld rows shown)\n"
                "  DefineDB to the first %d rows in the model  %8.1f ms\n"
                "  bare open + key + read of the whole table  %8.1f ms   ratio %.2f (target <= 2)\n"
                "  bare open + key + the opening's own query  %8.1f ms   (%s)\n",
                runs, openedRows, tableRows, ScreenRows, Median(opening), Median(bareOpening), openRatio,
                Median(bareOpeningSql), qPrintable(openingSql));
    std::printf(
        "  where it goes (medians):\n"
        "    one keyed open of a file (key derivation, schema read)   %7.1f ms, and DefineDB opens %d\n"
        "    the opening's query, bare, first on a new Connection     %7.1f ms (decrypts pages into a cache of\n"
        "      64 MB: PRAGMA cache_size=-65536; compare the bare open above with SQLite's default cache)\n"
        "    the same again, pages in the connection's cache          %7.1f ms\n"
        "    into a new DataSet, pages cached                         %7.1f ms\n"
        "    into the same DataSet again (buffers kept)               %7.1f ms\n",
        Median(keyedOpen), KeyedOpensOfDefineDB, Median(bareCold), Median(bareWarm), Median(freshDataSet),
        Median(reopenedDataSet));

    // 1. The search refresh, on the open book with the synonyms of the material database.
    OpenBook book;
    book.opener->DefineDB();
    book.opener->OpenSynonyms();
    if (!book.dbmod->adsSynonyms.isOpen()) {
        std::fprintf(stderr, "the synonyms did not open: %s\n", qPrintable(prompter.last().text));
        return 1;
    }
    const auto [openRss, openPeak] = ResidentMemory();
    PartsFilters filters;
    const SearchChoices choices{words, false, false, book.opener->book().hasDescSpanish, false};
    filters.description = DescriptionFilter(*book.dbmod, choices);
    filters.category = CategoryFilter(category, book.opener->book().formatVersion);
    book.host.setFilters(filters);
    PartsFilters composed = filters;
    composed.sortOrder = book.opener->book().sortOrder;
    composed.formatVersion = book.opener->book().formatVersion;
    const PartsQuery query = ComposePartsQuery(composed);

    std::vector<double> refresh;
    std::vector<double> bare;
    qint64 rows = 0;
    for (int run = -1; run < runs; ++run) {
        timer.restart();
        rows = BareQuery(book.dbmod->aconParts.handle(), query.sql, query.params, checksum);
        const double bareMs = Ms(timer);
        timer.restart();
        if (!book.opener->RefreshParts()) {
            std::fprintf(stderr, "the refresh failed: %s\n", qPrintable(prompter.last().text));
            return 1;
        }
        checksum += PaintFirstRows(*book.model);
        const double refreshMs = Ms(timer);
        if (rows != book.model->rowCount() || book.dbmod->adsParts.sql() != query.sql) {
            std::fprintf(stderr, "the bare query differs: %lld vs %d rows\n", rows, book.model->rowCount());
            return 1;
        }
        if (run >= 0) {
            bare.push_back(bareMs);
            refresh.push_back(refreshMs);
        }
    }
    const double searchRatio = Median(refresh) / Median(bare);
    std::printf("\nsearch \"%s\" with synonyms in category %s: %lld rows, median of %d runs\n"
                "  RefreshParts into the model              %8.1f ms\n"
                "  bare sqlite3, same SQL and values        %8.1f ms   ratio %.2f (target <= 1.5)\n"
                "  %s\n",
                qPrintable(words), qPrintable(category), rows, runs, Median(refresh), Median(bare), searchRatio,
                qPrintable(query.sql));

    // 3. Memory with the book open.
    const auto [searchRss, searchPeak] = ResidentMemory();
    std::printf("\nresident memory (VmRSS; peak VmHWM)\n"
                "  before opening                 %7.1f MB (%7.1f MB)\n"
                "  book open (%lld rows shown)  %7.1f MB (%7.1f MB)   target < 250 MB\n"
                "  after the searches             %7.1f MB (%7.1f MB)\n",
                baseRss, basePeak, openedRows, openRss, openPeak, searchRss, searchPeak);
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(checksum));
    return 0;
}
