// Word search over a generated book of 100,000 parts: our DataSet (every row read into memory)
// against the same SQL stepped through the bare SQLCipher API, reading every column of every row.
//
//   bench_search [--parts N] [--runs N] [--pattern LIKE-PATTERN]

#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/Transaction.h"

#include "BareRows.h"

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Realistic part descriptions of a fire-protection distributor.
const char* const Kinds[] = {
    "Elbow 90", "Elbow 45", "Tee",          "Reducing Tee", "Coupling",       "Reducing Coupling", "Cap",
    "Cross",    "Nipple",   "Union",        "Pipe",         "Flange Adapter", "Butterfly Valve",   "Check Valve",
    "Outlet",   "Hanger",   "Threaded Rod", "Strut Clamp"};
const char* const Joints[] = {"Grooved", "Threaded", "Welded", "Flanged", "Plain End"};
const char* const Finishes[] = {"Black", "Galvanized", "Painted Red", "Sch 10", "Sch 40"};
const char* const Sizes[] = {"1/2\"",   "3/4\"", "1\"", "1-1/4\"", "1-1/2\"", "2\"",
                             "2-1/2\"", "3\"",   "4\"", "5\"",     "6\"",     "8\""};

template <typename T, size_t N> const T& Pick(const T (&items)[N], std::mt19937& random) {
    return items[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

bool MakeBook(Connection& db, int parts) {
    auto made = db.exec(QStringLiteral("CREATE TABLE Parts (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "PentracPartName TEXT, ListNo INTEGER, Desc TEXT, Price REAL, CatNo TEXT)"));
    if (!made) {
        std::fprintf(stderr, "%s\n", qPrintable(made.error().message));
        return false;
    }
    std::mt19937 random(20240301);
    Transaction tx(db);
    const QString insert =
        QStringLiteral("INSERT INTO Parts (PentracPartName, ListNo, Desc, Price, CatNo) VALUES (?, ?, ?, ?, ?)");
    for (int i = 0; i < parts; ++i) {
        const QString desc = QStringLiteral("%1 %2 %3 %4")
                                 .arg(QLatin1String(Pick(Kinds, random)), QLatin1String(Pick(Joints, random)),
                                      QLatin1String(Pick(Finishes, random)), QLatin1String(Pick(Sizes, random)));
        const QString name = QStringLiteral("%1-%2")
                                 .arg(desc.left(4).toUpper().remove(QLatin1Char(' ')))
                                 .arg(i, 6, 10, QLatin1Char('0'));
        const int listNo = std::uniform_int_distribution<int>(1, 5000)(random);
        const double price = std::uniform_int_distribution<int>(50, 250000)(random) / 100.0;
        const QString catNo =
            QStringLiteral("%1").arg(std::uniform_int_distribution<int>(1, 40)(random), 2, 10, QLatin1Char('0'));
        auto row = db.exec(insert, {name, listNo, desc, price, catNo});
        if (!row) {
            std::fprintf(stderr, "%s\n", qPrintable(row.error().message));
            return false;
        }
    }
    return tx.commit().has_value();
}

// The floor: the same statement through the C API, every column of every row read.
qint64 BareQuery(sqlite3* db, const QByteArray& sql, const QByteArray& pattern, quint64& checksum) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_bind_text(stmt, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
    return StepAllRows(stmt, checksum);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int parts = 100000;
    int runs = 9;
    QStringList patterns = {QStringLiteral("%grooved%"), QStringLiteral("%elbow%galv%"), QStringLiteral("%")};
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--pattern"))
            patterns = QStringList{args[i + 1]};
        if (args[i] == QLatin1String("--parts"))
            parts = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.prb"));
    Connection db;
    // A key of the benchmark's own: the file is encrypted like a book, without the program's password.
    if (auto opened = db.open(path, QStringLiteral("bench-key"), Connection::OpenMode::Create); !opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error().message));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    if (!MakeBook(db, parts))
        return 1;
    std::printf("generated %d parts in %.0f ms (encrypted file)\n", parts, double(timer.elapsed()));

    const QString sql = QStringLiteral("SELECT * FROM Parts WHERE Desc LIKE ? ORDER BY ListNo, PentracPartName");
    int status = 0;
    // The program reopens the same data set for every search (the parts grid): that is the case
    // the target is for. A data set made new for each query is shown too: it also pays for
    // mapping fresh memory.
    for (const QString& pattern : patterns) {
        std::vector<double> reopened;
        std::vector<double> fresh;
        std::vector<double> bare;
        qint64 rows = 0;
        quint64 checksum = 0;
        DataSet grid(&db);
        auto timedOpen = [&](DataSet& ds) {
            timer.restart();
            if (auto opened = ds.open(sql, {pattern}); !opened) {
                std::fprintf(stderr, "%s\n", qPrintable(opened.error().message));
                return -1.0;
            }
            return double(timer.nsecsElapsed()) / 1e6;
        };
        // One warm-up of each, then alternate so all see the same cache state.
        for (int run = -1; run < runs; ++run) {
            timer.restart();
            rows = BareQuery(db.handle(), sql.toUtf8(), pattern.toUtf8(), checksum);
            const double bareMs = double(timer.nsecsElapsed()) / 1e6;
            const double reopenedMs = timedOpen(grid);
            DataSet single(&db);
            const double freshMs = timedOpen(single);
            if (reopenedMs < 0 || freshMs < 0)
                return 1;
            if (rows != grid.recordCount() || rows != single.recordCount()) {
                std::fprintf(stderr, "row counts differ: %lld vs %lld\n", rows, qint64(grid.recordCount()));
                return 1;
            }
            if (run >= 0) {
                bare.push_back(bareMs);
                reopened.push_back(reopenedMs);
                fresh.push_back(freshMs);
            }
        }
        const double ratio = Median(reopened) / Median(bare);
        std::printf("LIKE '%s': %lld of %d rows, median of %d runs\n"
                    "  bare sqlite3 %.1f ms; DataSet reopened %.1f ms, ratio %.2f (target <= 1.5); "
                    "new DataSet %.1f ms, ratio %.2f\n",
                    qPrintable(pattern), rows, parts, runs, Median(bare), Median(reopened), ratio, Median(fresh),
                    Median(fresh) / Median(bare));
        if (ratio > 1.5)
            status = 2;
    }
    return status;
}
