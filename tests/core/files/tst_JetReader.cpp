/*
 * Tests loading Jet .mdb files into SQLite with LoadJetIntoSqlite, reading their table lists with
 * ReadJetTableNames, and turning Jet dates into ISO text with JetDateToIso. initTestCase finds the
 * shared fixtures and skips every test when they are missing. Each test opens a fresh in-memory
 * database with OpenMemory and loads a fixture, or a cut, patched or randomised copy written
 * through a TestEnvironment. It reads the result back with Query, whose QVariant types follow
 * SQLite's storage classes so stored types are compared too. Failed loads must give an error
 * naming the file and leave TableCount at zero.
 */
#include "TestEnvironment.h"

#include "files/JetReader.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <sqlcipher/sqlite3.h>

#include <memory>

namespace {

// unique_ptr calls this when the pointer goes away, so each test's database is closed even when a
// QCOMPARE returns early.
struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using SqlitePtr = std::unique_ptr<sqlite3, SqliteCloser>;

// Every call gives a new, empty database that lives only in memory, so no two loads share tables.
SqlitePtr OpenMemory() {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    return SqlitePtr(db);
}

// Every row of a query, each value as a QVariant of the SQLite storage class (null, qint64, double, text, blob).
QList<QVariantList> Query(sqlite3* db, const QString& sql) {
    QList<QVariantList> rows;
    sqlite3_stmt* statement = nullptr;
    // A statement that fails to prepare is logged and yields no rows, which the calling test then
    // sees as a mismatch.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        qWarning() << sqlite3_errmsg(db);
        return rows;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                row << QVariant(qint64{sqlite3_column_int64(statement, i)});
                break;
            case SQLITE_FLOAT:
                row << QVariant(sqlite3_column_double(statement, i));
                break;
            case SQLITE_TEXT:
                // Text and blobs are copied with their byte counts, so embedded zero bytes are
                // kept.
                row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                                                  sqlite3_column_bytes(statement, i)));
                break;
            case SQLITE_BLOB:
                row << QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, i)),
                                           sqlite3_column_bytes(statement, i)));
                break;
            // SQLITE_NULL arrives here and becomes an invalid QVariant.
            default:
                row << QVariant();
            }
        }
        rows << row;
    }
    sqlite3_finalize(statement);
    return rows;
}

// The error of a result for a failure message; empty when there is none.
template <typename T> QByteArray Why(const std::expected<T, QString>& result) {
    return result ? QByteArray() : result.error().toLocal8Bit();
}

// sqlite_master also lists indexes, views and triggers, so zero means the load created nothing at
// all.
qint64 TableCount(sqlite3* db) {
    return Query(db, QStringLiteral("SELECT count(*) FROM sqlite_master")).value(0).value(0).toLongLong();
}

} // namespace

class TestJetReader : public QObject {
    Q_OBJECT

    QString m_shared;
    // The jet/ folder under the shared root, where fixture() looks.
    QString m_jet;

    QString fixture(const QString& name) const { return m_jet + name; }
    // Gives an empty array when the file cannot be read, so a missing fixture turns up later as a
    // failed load.
    QByteArray readFixture(const QString& name) const {
        QFile file(fixture(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // Skipping in initTestCase skips every test of the class. V2000_test.mdb stands in the check
    // for the whole fixture set.
    void initTestCase() {
        const QString shared = TestEnvironment::sharedFixtures();
        if (shared.isEmpty() || !QFile::exists(shared + QStringLiteral("jet/V2000_test.mdb")))
            QSKIP("The shared Jet fixtures are missing (HALVORN_SHARED_DIR/fixtures/jet).");
        m_shared = shared;
        m_jet = shared + QStringLiteral("jet/");
    }

    // Each row gives a fixture, its expected Jet version, the table names in the order the summary
    // lists them, and each table's row count.
    void tablesAndRowCounts_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<FileKind>("kind");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QList<qint64>>("rows");
        const QStringList four{"Table1", "Table2", "Table3", "Table4"};
        QTest::newRow("Jet 3") << "V1997_test.mdb" << FileKind::Jet3 << four << QList<qint64>{2, 0, 0, 0};
        QTest::newRow("Jet 4, 2000") << "V2000_test.mdb" << FileKind::Jet4 << four << QList<qint64>{2, 0, 0, 0};
        QTest::newRow("Jet 4, 2003") << "V2003_test.mdb" << FileKind::Jet4 << four << QList<qint64>{2, 0, 0, 0};
        QTest::newRow("indexes") << "indexTestV2000.mdb" << FileKind::Jet4 << QStringList{"Table1", "Table2", "Table3"}
                                 << QList<qint64>{4, 3, 4};
        QTest::newRow("password 2000") << "password_V2000_with-password.mdb" << FileKind::Jet4 << QStringList{"Table1"}
                                       << QList<qint64>{3};
        QTest::newRow("password 2003") << "password_V2003_with-password.mdb" << FileKind::Jet4 << QStringList{"Table1"}
                                       << QList<qint64>{3};
        QTest::newRow("unicode") << "testUnicodeCompV2003.mdb" << FileKind::Jet4 << QStringList{"Table"}
                                 << QList<qint64>{8};
        QTest::newRow("memo and OLE") << "test2V2000.mdb" << FileKind::Jet4 << QStringList{"MSP_PROJECTS"}
                                      << QList<qint64>{1};
    }
    void tablesAndRowCounts() {
        QFETCH(QString, file);
        QFETCH(FileKind, kind);
        QFETCH(QStringList, tables);
        QFETCH(QList<qint64>, rows);
        SqlitePtr db = OpenMemory();
        const auto summary = LoadJetIntoSqlite(fixture(file), db.get());
        QVERIFY2(summary.has_value(), Why(summary).constData());
        QCOMPARE(summary->kind, kind);
        // A sound fixture must load without warnings. The warnings, joined, become the failure
        // message.
        QVERIFY2(summary->warnings.isEmpty(), qPrintable(summary->warnings.join(QLatin1Char('\n'))));
        QStringList names;
        QList<qint64> counts;
        for (const JetTableLoad& table : summary->tables) {
            names << table.name;
            counts << table.rows;
            // The summary counts what is really in the target.
            QCOMPARE(Query(db.get(), QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table.name)).value(0).value(0),
                     QVariant(table.rows));
        }
        QCOMPARE(names, tables);
        QCOMPARE(counts, rows);
        // sqlite_master counts indexes as well, so this also shows that none were created, even
        // for the indexes fixture.
        QCOMPARE(TableCount(db.get()), qint64(tables.size())); // no system table came along
        // The list of tables alone gives the same names.
        QCOMPARE(ReadJetTableNames(fixture(file)).value_or(QStringList{QStringLiteral("(unreadable)")}), tables);
    }

    // text, text, byte, integer, long, double, date, currency, yes/no, with their SQLite types
    void typedValues_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("Jet 3") << "V1997_test.mdb";
        QTest::newRow("Jet 4, 2000") << "V2000_test.mdb";
        QTest::newRow("Jet 4, 2003") << "V2003_test.mdb";
    }
    void typedValues() {
        QFETCH(QString, file);
        SqlitePtr db = OpenMemory();
        const auto summary = LoadJetIntoSqlite(fixture(file), db.get());
        QVERIFY2(summary.has_value(), Why(summary).constData());
        // ORDER BY A DESC puts "abcdefg" before "a", so rows[0] is the filled row and rows[1] the
        // row of zeros.
        const auto rows =
            Query(db.get(), QStringLiteral("SELECT A, B, C, D, E, F, G, H, I FROM Table1 ORDER BY A DESC"));
        QCOMPARE(rows.size(), 2);
        // The date comes back as ISO text, currency as the double 3.5, and yes/no as the integer
        // 1. Each value is compared together with its QVariant type.
        const QVariantList full{QStringLiteral("abcdefg"),
                                QStringLiteral("hijklmnop"),
                                qint64{2},
                                qint64{222},
                                qint64{333333333},
                                444.555,
                                QStringLiteral("1974-09-21 00:00:00"),
                                3.5,
                                qint64{1}};
        const QVariantList empty{QStringLiteral("a"),
                                 QStringLiteral("b"),
                                 qint64{0},
                                 qint64{0},
                                 qint64{0},
                                 0.0,
                                 QStringLiteral("1981-12-12 00:00:00"),
                                 0.0,
                                 qint64{0}};
        QCOMPARE(rows[0], full);
        QCOMPARE(rows[1], empty);
        // The declared types give SQLite's affinities, so comparisons in queries behave as in Jet.
        const auto columns = Query(db.get(), QStringLiteral("PRAGMA table_info(Table1)"));
        QStringList types;
        for (const QVariantList& column : columns)
            types << column.value(2).toString();
        QCOMPARE(types,
                 (QStringList{"TEXT", "TEXT", "INTEGER", "INTEGER", "INTEGER", "REAL", "TEXT", "REAL", "INTEGER"}));
        // Queries of the program run unchanged: a yes/no column as condition, a date compared as text.
        QCOMPARE(Query(db.get(), QStringLiteral("SELECT A FROM Table1 WHERE I AND G < '1980-01-01'")).size(), 1);
    }

    void passwordProtectedFilesAreReadable_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("2000") << "password_V2000_with-password.mdb";
        QTest::newRow("2003") << "password_V2003_with-password.mdb";
    }
    // No password is passed, so the loader must read the protected file on its own.
    void passwordProtectedFilesAreReadable() {
        QFETCH(QString, file);
        SqlitePtr db = OpenMemory();
        const auto summary = LoadJetIntoSqlite(fixture(file), db.get());
        QVERIFY2(summary.has_value(), Why(summary).constData());
        const QList<QVariantList> expected{{qint64{1}, QStringLiteral("One")},
                                           {qint64{2}, QStringLiteral("Two")},
                                           {qint64{3}, QStringLiteral("Three")}};
        QCOMPARE(Query(db.get(), QStringLiteral("SELECT ID, Data FROM Table1 ORDER BY ID")), expected);
    }

    void compressedUnicodeTexts() {
        SqlitePtr db = OpenMemory();
        const auto summary = LoadJetIntoSqlite(fixture(QStringLiteral("testUnicodeCompV2003.mdb")), db.get());
        QVERIFY2(summary.has_value(), Why(summary).constData());
        QStringList texts;
        for (const QVariantList& row : Query(db.get(), QStringLiteral("SELECT Unicode FROM \"Table\" ORDER BY ID")))
            texts << row.value(0).toString();
        // Rows are read in ID order. Rows 3 and 5 are checked only for holding a Greek letter and
        // a control character.
        QCOMPARE(texts.size(), 8);
        QCOMPARE(texts[0], QStringLiteral("only ascii chars"));
        QCOMPARE(texts[1], QStringLiteral("ääkkösiä"));
        QCOMPARE(texts[2], QStringLiteral("Мир"));
        QVERIFY2(
            std::any_of(texts[3].cbegin(), texts[3].cend(), [](QChar c) { return c.script() == QChar::Script_Greek; }),
            qPrintable(texts[3]));
        QCOMPARE(texts[4], QStringLiteral("漢字仮名交じり文"));
        QVERIFY2(std::any_of(texts[5].cbegin(), texts[5].cend(), [](QChar c) { return c.unicode() < 0x20; }),
                 qPrintable(texts[5]));
        QCOMPARE(texts[6], QStringLiteral("ümlaut"));
        QString every;
        // Builds every code from 1 to 255 in order, which the last row must hold exactly.
        for (char16_t c = 1; c <= 0xFF; ++c)
            every += QChar(c);
        QCOMPARE(texts[7], every);
    }

    void memoAndOleComeThroughWhole() {
        SqlitePtr db = OpenMemory();
        const auto summary = LoadJetIntoSqlite(fixture(QStringLiteral("test2V2000.mdb")), db.get());
        QVERIFY2(summary.has_value(), Why(summary).constData());
        const auto rows =
            Query(db.get(), QStringLiteral("SELECT PROJ_PROP_AUTHOR, RESERVED_BINARY_DATA FROM MSP_PROJECTS"));
        QCOMPARE(rows.size(), 1);
        const QString memo = rows[0].value(0).toString();
        QVERIFY2(memo.startsWith(QStringLiteral("Jon Iles this is a a vawesrasoih")), qPrintable(memo));
        // Only the memo's start and a length above 300 characters are checked.
        QVERIFY2(memo.size() > 300, qPrintable(QString::number(memo.size())));
        QFile blob(fixture(QStringLiteral("test2BinData.dat")));
        QVERIFY(blob.open(QIODevice::ReadOnly));
        const QByteArray expected = blob.readAll();
        // The reference file's size is checked first, so a wrong reference fails here rather than
        // in the byte comparison.
        QCOMPARE(expected.size(), 22970);
        QCOMPARE(rows[0].value(1).toByteArray(), expected);
    }

    void dates_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("iso");
        // Jet dates count days from 1899-12-30, with the fraction as the time of day. For example,
        // 1.5 is one day on plus half a day, which gives 1899-12-31 12:00.
        QTest::newRow("day zero") << 0.0 << "1899-12-30 00:00:00";
        QTest::newRow("noon next day") << 1.5 << "1899-12-31 12:00:00";
        // The whole days go backward but the fraction goes forward, so -1.25 is 1899-12-29 plus
        // six hours, not 1899-12-28 18:00.
        QTest::newRow("before day zero, time counts forward") << -1.25 << "1899-12-29 06:00:00";
        QTest::newRow("a date") << 27293.0 << "1974-09-21 00:00:00";
        QTest::newRow("with seconds") << 38751.923611111 << "2006-02-03 22:10:00";
        // 0.9999999999 of a day is less than a millisecond short of midnight, and it is rounded up
        // to the next day.
        QTest::newRow("rounds up to midnight") << 0.9999999999 << "1899-12-31 00:00:00";
        QTest::newRow("last day") << 2958465.5 << "9999-12-31 12:00:00";
        // Values past 9999-12-31 or before the year 100, and NaN, give an empty string.
        QTest::newRow("beyond 9999") << 2958466.0 << "";
        QTest::newRow("before 100") << -657435.0 << "";
        QTest::newRow("not a number") << std::nan("") << "";
    }
    void dates() {
        QFETCH(double, value);
        QFETCH(QString, iso);
        QCOMPARE(JetDateToIso(value), iso);
    }

    // A table name already taken in the target is reported and left out; the rest still loads.
    void tableThatCannotBeCreatedIsAWarning() {
        SqlitePtr db = OpenMemory();
        // Table2 exists before the load, so the loader gets exactly one warning naming it in
        // quotes. The other three tables still load.
        QCOMPARE(sqlite3_exec(db.get(), "CREATE TABLE Table2 (x)", nullptr, nullptr, nullptr), SQLITE_OK);
        const auto summary = LoadJetIntoSqlite(fixture(QStringLiteral("V2000_test.mdb")), db.get());
        QVERIFY2(summary.has_value(), Why(summary).constData());
        QCOMPARE(summary->warnings.size(), 1);
        QVERIFY2(summary->warnings[0].contains(QLatin1String("\"Table2\"")), qPrintable(summary->warnings[0]));
        QCOMPARE(summary->tables.size(), 3);
    }

    void damagedFilesAreErrors_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<qint64>("keep");    // bytes kept from the source; -1 for all
        QTest::addColumn<int>("randomFrom"); // bytes from here on replaced by random ones; -1 for none
        QTest::newRow("cut mid-page") << "V2000_test.mdb" << qint64{100000} << -1;
        // Cuts are counted in 4096-byte pages for Jet 4 files. The V1997 rows use 2048, the Jet 3
        // page size that cutShortFilesAreDamaged also uses.
        QTest::newRow("cut at a page, catalog kept") << "V2000_test.mdb" << qint64{16 * 4096} << -1;
        QTest::newRow("cut after the catalog page") << "test2V2000.mdb" << qint64{3 * 4096} << -1;
        QTest::newRow("header only") << "V1997_test.mdb" << qint64{2048} << -1;
        QTest::newRow("Jet header, random pages") << "V2000_test.mdb" << qint64{40 * 4096} << 4096;
        // The whole file is kept, but everything from the third 2048-byte page on is randomised.
        QTest::newRow("random catalog page") << "V1997_test.mdb" << qint64{-1} << 2 * 2048;
        QTest::newRow("random bytes") << "V2003_test.mdb" << qint64{64 * 1024} << 0;
        QTest::newRow("empty") << "V2003_test.mdb" << qint64{0} << -1;
    }
    void damagedFilesAreErrors() {
        QFETCH(QString, source);
        QFETCH(qint64, keep);
        QFETCH(int, randomFrom);
        TestEnvironment env;
        QFile original(fixture(source));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QByteArray bytes = original.readAll();
        if (keep >= 0)
            bytes.truncate(keep);
        if (randomFrom >= 0) {
            // The fixed seed 42 writes the same bytes on every run, so a failure can be repeated.
            QRandomGenerator random(42);
            for (qsizetype i = randomFrom; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(random.bounded(256));
        }
        const QString path = env.writeFile(QStringLiteral("damaged.mdb"), bytes);
        SqlitePtr db = OpenMemory();
        const auto summary = LoadJetIntoSqlite(path, db.get());
        QVERIFY2(!summary.has_value(), "a damaged file loaded without an error");
        // The error must name the damaged copy, and nothing it created may remain in the target.
        QVERIFY2(summary.error().contains(QLatin1String("damaged.mdb")), qPrintable(summary.error()));
        QCOMPARE(TableCount(db.get()), qint64{0}); // nothing half-loaded is left behind
        // Its list of tables alone may still be readable; when it is not, the reason names the file.
        const auto names = ReadJetTableNames(path);
        QVERIFY2(names || names.error().contains(QLatin1String("damaged.mdb")), names ? "" : qPrintable(names.error()));
    }

    // Copies of real files with a few bytes past the last whole page exist; the pages are read and the tail is not.
    void shortTailIsLeftUnread_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("tail");
        QTest::newRow("Jet 3, one byte") << "V1997_test.mdb" << 1;
        QTest::newRow("Jet 4, one byte") << "V2000_test.mdb" << 1;
        QTest::newRow("memo and OLE, all but a page") << "test2V2000.mdb" << 4095;
    }
    void shortTailIsLeftUnread() {
        QFETCH(QString, file);
        QFETCH(int, tail);
        TestEnvironment env;
        // The tail is filled with 0x5a bytes. A 4095-byte tail is one byte short of a Jet 4 page,
        // so it never forms a whole page.
        const QString path = env.writeFile(QStringLiteral("tail.mdb"), readFixture(file) + QByteArray(tail, '\x5a'));
        SqlitePtr whole = OpenMemory();
        SqlitePtr tailed = OpenMemory();
        // The untouched fixture is loaded too, and every table of the padded copy must match it
        // row for row.
        const auto expected = LoadJetIntoSqlite(fixture(file), whole.get());
        const auto summary = LoadJetIntoSqlite(path, tailed.get());
        QVERIFY2(summary.has_value(), Why(summary).constData());
        QVERIFY(summary->warnings.isEmpty());
        QCOMPARE(summary->tables.size(), expected->tables.size());
        for (const JetTableLoad& table : expected->tables) {
            const QString all = QStringLiteral("SELECT * FROM \"%1\"").arg(table.name);
            QCOMPARE(Query(tailed.get(), all), Query(whole.get(), all));
        }
    }

    // A file cut at a page boundary still holds a plausible header and catalog; what it lost is found by the pages
    // its tables name beyond its end. Some of these used to load as an empty or half-empty database.
    void cutShortFilesAreDamaged_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("tail");
        QTest::newRow("list of tables") << "V2000_test.mdb" << 8 << 0;
        QTest::newRow("table definition, was loaded without the table") << "test2V2000.mdb" << 16 << 0;
        QTest::newRow("rest of a definition, was loaded as an empty table") << "V2000_test.mdb" << 35 << 0;
        QTest::newRow("data pages") << "test2V2000.mdb" << 20 << 0;
        QTest::newRow("a tail is not a page") << "test2V2000.mdb" << 16 << 1;
        QTest::newRow("Jet 3") << "V1997_test.mdb" << 10 << 0;
    }
    void cutShortFilesAreDamaged() {
        QFETCH(QString, source);
        QFETCH(int, pages);
        QFETCH(int, tail);
        TestEnvironment env;
        // With 2048-byte Jet 3 pages and 4096-byte Jet 4 pages, the "Jet 3" row keeps 10 × 2048 =
        // 20480 bytes and "data pages" keeps 20 × 4096 = 81920.
        const int pageSize = source.startsWith(QLatin1String("V1997")) ? 2048 : 4096;
        const QString path =
            env.writeFile(QStringLiteral("cut.mdb"), readFixture(source).left(qsizetype{pages} * pageSize + tail));
        SqlitePtr db = OpenMemory();
        const auto summary = LoadJetIntoSqlite(path, db.get());
        QVERIFY2(!summary.has_value(), "a cut file loaded without an error");
        QVERIFY2(summary.error().contains(QLatin1String("is damaged: it was cut short")), qPrintable(summary.error()));
        QCOMPARE(TableCount(db.get()), qint64{0});
    }

    // Long values whose chain of pages loops, runs past its stated length or leaves the file: the file is damaged,
    // and that is found at once, not after reading up to a size limit for every value (the looping file took
    // seconds, and minutes when padded to a larger size).
    void brokenLongValueChainsAreDamage_data() {
        QTest::addColumn<QString>("source");    // in the shared fixtures
        QTest::addColumn<qint64>("padTo");      // file size after padding with empty pages; 0 for none
        QTest::addColumn<QByteArray>("find");   // bytes replaced in the copy ...
        QTest::addColumn<QByteArray>("change"); // ... by these
        QTest::addColumn<QString>("error");
        // The OLE value of test2V2000.mdb: 22970 bytes, chained from page 0x35, row 0.
        const QByteArray reference("\xba\x59\x00\x00\x00\x35\x00\x00", 8);
        QTest::newRow("chain that loops")
            << "hostile/jet-lval-loop-256k.mdb" << qint64{0} << QByteArray() << QByteArray() << "form a loop";
        QTest::newRow("chain that loops, 16 MB")
            << "hostile/jet-lval-loop-256k.mdb" << (qint64{16} << 20) << QByteArray() << QByteArray() << "form a loop";
        // The expected messages tell the two patched cases apart: a chain longer than a stated
        // 4096 bytes, and a chain pointing past the end of the file.
        QTest::newRow("longer than stated")
            << "jet/test2V2000.mdb" << qint64{0} << reference << QByteArray("\x00\x10\x00\x00\x00\x35\x00\x00", 8)
            << "runs past its stated length of 4096 bytes";
        QTest::newRow("chain beyond the end")
            << "jet/test2V2000.mdb" << qint64{0} << reference << QByteArray("\xba\x59\x00\x00\x00\x00\x7f\x00", 8)
            << "it was cut short, the data of a memo or OLE value";
    }
    void brokenLongValueChainsAreDamage() {
        QFETCH(QString, source);
        QFETCH(qint64, padTo);
        QFETCH(QByteArray, find);
        QFETCH(QByteArray, change);
        QFETCH(QString, error);
        TestEnvironment env;
        QFile original(m_shared + source);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QByteArray bytes = original.readAll();
        if (!find.isEmpty()) {
            // find must occur exactly once, so the replacement changes only that one reference.
            QCOMPARE(bytes.count(find), 1);
            bytes.replace(find, change);
        }
        // Padding only grows a file, so a padTo of 0 or any value below the size leaves it as it
        // is.
        if (padTo > bytes.size())
            bytes.append(QByteArray(padTo - bytes.size(), '\0'));
        const QString path = env.writeFile(QStringLiteral("long.mdb"), bytes);
        SqlitePtr db = OpenMemory();
        const auto summary = LoadJetIntoSqlite(path, db.get());
        QVERIFY2(!summary.has_value(), "a broken chain loaded without an error");
        // The error must name the table whose value is broken and contain the expected phrase.
        QVERIFY2(summary.error().contains(QLatin1String("\"MSP_PROJECTS\"")) && summary.error().contains(error),
                 qPrintable(summary.error()));
        QCOMPARE(TableCount(db.get()), qint64{0});
    }

    void otherFilesAreErrors() {
        TestEnvironment env;
        SqlitePtr db = OpenMemory();
        const auto missing = LoadJetIntoSqlite(env.root() + QStringLiteral("nothing.mdb"), db.get());
        QVERIFY(!missing.has_value());
        // A path that does not exist is refused with its own message, not reported as damage.
        QVERIFY2(missing.error().contains(QLatin1String("does not exist")), qPrintable(missing.error()));

        const QString sqlite = env.root() + QStringLiteral("plain.db");
        {
            sqlite3* file = nullptr;
            QCOMPARE(sqlite3_open(sqlite.toUtf8().constData(), &file), SQLITE_OK);
            sqlite3_exec(file, "CREATE TABLE t (x)", nullptr, nullptr, nullptr);
            sqlite3_close(file);
        }
        const auto notJet = LoadJetIntoSqlite(sqlite, db.get());
        QVERIFY(!notJet.has_value());
        QVERIFY2(notJet.error().contains(QLatin1String("not a Jet")), qPrintable(notJet.error()));
    }

    // Random damage anywhere in real files: every outcome is a load or an error message, never a crash (run
    // this under the sanitizers to see reads out of bounds).
    void randomDamageNeverCrashes() {
        // With seed 7, three fixtures and 60 rounds each, 180 copies are made. Each has 1 to 64
        // bytes overwritten at random positions, since bounded(64) yields 0 to 63.
        TestEnvironment env;
        QRandomGenerator random(7);
        int errors = 0;
        for (const QString& source : {QStringLiteral("V1997_test.mdb"), QStringLiteral("test2V2000.mdb"),
                                      QStringLiteral("testUnicodeCompV2003.mdb")}) {
            QFile original(fixture(source));
            QVERIFY(original.open(QIODevice::ReadOnly));
            const QByteArray pristine = original.readAll();
            for (int round = 0; round < 60; ++round) {
                QByteArray bytes = pristine;
                const int flips = 1 + random.bounded(64);
                for (int i = 0; i < flips; ++i)
                    bytes[random.bounded(bytes.size())] = static_cast<char>(random.bounded(256));
                const QString path = env.writeFile(QStringLiteral("fuzz.mdb"), bytes);
                SqlitePtr db = OpenMemory();
                const auto summary = LoadJetIntoSqlite(path, db.get());
                // A successful load is accepted as it is. A refused one must carry a message and
                // leave no table.
                if (!summary) {
                    ++errors;
                    QVERIFY(!summary.error().isEmpty());
                    QCOMPARE(TableCount(db.get()), qint64{0});
                }
            }
        }
        // The number of refusals is only reported, not checked.
        qInfo("%d of 180 damaged copies were refused", errors);
    }
};

QTEST_GUILESS_MAIN(TestJetReader)
#include "tst_JetReader.moc"
