/*
 * Exercises Connection: opening keyed and plain files, the engine options set on open, and error
 * kinds and messages for bad files and bad statements. It also covers value binding, the scalar
 * helper functions registered for older query text, transactions and savepoints, data sets tied to
 * a connection, and the batched RowInserter. Each test function gets a fresh TestEnvironment from
 * init. Most tests build a three-row Parts book with MakeBook or work on an in-memory database.
 * Helpers in the anonymous namespace create books, count rows and run external command-line tools.
 */
#include "TestEnvironment.h"

#include "app/SettingsStore.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/RowInserter.h"
#include "engine/SqlFunctions.h"
#include "engine/Transaction.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

namespace {

// The key for every book these tests create, unless a test passes another.
const QString Password = QStringLiteral("qzj");

// A keyed file with a small Parts table; returns its path.
QString MakeBook(const QString& path, const QString& password = Password) {
    // Opens in Create mode with the given password. An empty return marks any failure, which
    // callers check with isEmpty.
    Connection db;
    if (!db.open(path, password, Connection::OpenMode::Create))
        return QString();
    auto made = db.exec(QStringLiteral("CREATE TABLE Parts (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "PentracPartName TEXT, ListNo INTEGER, Price REAL);"
                                       "INSERT INTO Parts (PentracPartName, ListNo, Price) VALUES ('P1', 10, 1.5);"
                                       "INSERT INTO Parts (PentracPartName, ListNo, Price) VALUES ('P2', 20, 2.5);"
                                       "INSERT INTO Parts (PentracPartName, ListNo, Price) VALUES ('P3', 30, 3.5);"));
    // AUTOINCREMENT gives the three rows IDs 1 to 3, so rows added later start at ID 4.
    return made ? path : QString();
}

qint64 PartsCount(Connection& db) {
    auto count = db.scalar(QStringLiteral("SELECT count(*) FROM Parts"));
    // Returning -1 on a failed query keeps a broken count from equalling any expected value.
    return count ? count->toLongLong() : -1;
}

struct ToolRun {
    // Stays -1 when the process never started.
    int exitCode = -1;
    QString output;
};

ToolRun RunTool(const QString& program, const QStringList& args, const QByteArray& input) {
    QProcess process;
    // Merged channels put the tool's error text into output, where the tests look for it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return {};
    process.write(input);
    // Closing stdin lets the interactive tool reach end of input and exit after running the
    // script.
    process.closeWriteChannel();
    process.waitForFinished(30000);
    // readAll runs after the wait, so output holds everything written. After a timeout it still
    // returns whatever arrived.
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

} // namespace

class TestConnection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt runs init and cleanup around each test function and each data row, so every run starts in
    // an empty root with its own settings.
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void openSetsEngineOptions() {
        const QString path = MakeBook(m_env->root() + QStringLiteral("book.prb"));
        QVERIFY(!path.isEmpty());
        Connection db;
        QVERIFY(db.open(path, Password).has_value());
        QCOMPARE(db.path(), path);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA journal_mode"))->toString(), QStringLiteral("delete"));
        // A negative cache_size is in KiB, so -65536 means a 64 MiB page cache.
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA cache_size"))->toLongLong(), -65536);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA foreign_keys"))->toLongLong(), 0);
        QVERIFY(db.scalar(QStringLiteral("PRAGMA busy_timeout"))->toLongLong() >= 1000);
        QCOMPARE(PartsCount(db), 3);
        QCOMPARE(db.tableNames(), QStringList{QStringLiteral("Parts")});
        // The lowercase name shows that columnNames finds the table regardless of case. Columns
        // come back in declaration order.
        QCOMPARE(db.columnNames(QStringLiteral("parts")), (QStringList{"ID", "PentracPartName", "ListNo", "Price"}));
        db.close();
        QVERIFY(!db.isOpen());
    }

    void settingsPasswordKeysTheFile() {
        QCOMPARE(DatabasePassword(), QStringLiteral("qzj"));
        const QString path = m_env->root() + QStringLiteral("comp.mdb");
        {
            Connection db;
            QVERIFY(db.open(path, DatabasePassword(), Connection::OpenMode::Create).has_value());
            QVERIFY(db.exec(QStringLiteral("CREATE TABLE Company (ID INTEGER PRIMARY KEY, Company TEXT)")).has_value());
        }
        Connection db;
        QVERIFY(db.open(path, QStringLiteral("qzj")).has_value());
        db.close();
        // DatabasePassword reads the setting on each call, so the changed value becomes the key
        // and the file no longer opens.
        m_env->settings().setText(Section::Settings, QStringLiteral("DatabasePassword"), QStringLiteral("other"));
        auto opened = db.open(path, DatabasePassword());
        QVERIFY(!opened);
        QCOMPARE(opened.error().kind, DbErrorKind::NotADatabase);
    }

    void openErrors_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("messageStart");
        const int notDb = int(DbErrorKind::NotADatabase);
        // Each message is this prefix followed directly by the file path, as openErrors checks.
        const QString wrong = QStringLiteral("Wrong database password or not a price book file: ");
        QTest::newRow("wrong password") << "password" << notDb << wrong;
        QTest::newRow("no password on keyed file") << "nopassword" << notDb << wrong;
        QTest::newRow("random bytes") << "random" << notDb << wrong;
        QTest::newRow("text file") << "text" << notDb << wrong;
        QTest::newRow("truncated to half") << "half" << notDb << QStringLiteral("Damaged database file: ");
        QTest::newRow("first page only") << "onepage" << notDb << QStringLiteral("Damaged database file: ");
        QTest::newRow("empty file") << "empty" << notDb << QStringLiteral("Not a price book file (empty file): ");
        // No file is written for this row, and the fresh environment guarantees the path does not
        // exist.
        QTest::newRow("missing file") << "missing" << int(DbErrorKind::FileNotFound)
                                      << QStringLiteral("Database file not found: ");
    }
    void openErrors() {
        QFETCH(QString, damage);
        QFETCH(int, kind);
        QFETCH(QString, messageStart);
        const QString path = m_env->root() + QStringLiteral("damaged.prb");
        QString password = Password;
        // These four damages start from a real keyed book, so the failure comes from the key or
        // the truncation rather than from a missing table.
        if (damage == QLatin1String("password") || damage == QLatin1String("nopassword") ||
            damage == QLatin1String("half") || damage == QLatin1String("onepage")) {
            // A book large enough to span many pages.
            QVERIFY(!MakeBook(path).isEmpty());
            Connection db;
            QVERIFY(db.open(path, Password).has_value());
            // Adds 3000 rows of 80 hex characters each, so halving the file cuts through data
            // pages.
            QVERIFY(db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i "
                                           "< 3000) INSERT INTO Parts (PentracPartName) SELECT hex(randomblob(40)) "
                                           "FROM n"))
                        .has_value());
            db.close();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            if (damage == QLatin1String("half"))
                QVERIFY(file.resize(file.size() / 2));
            if (damage == QLatin1String("onepage"))
                QVERIFY(file.resize(1024));
            if (damage == QLatin1String("password"))
                password = QStringLiteral("qzk");
            if (damage == QLatin1String("nopassword"))
                password.clear();
        } else if (damage == QLatin1String("random")) {
            // Fills 8192 bytes with values from 0 to 255 drawn from the global generator.
            QByteArray bytes(8192, Qt::Uninitialized);
            for (char& b : bytes)
                b = char(QRandomGenerator::global()->bounded(256));
            m_env->writeFile(path, bytes);
        } else if (damage == QLatin1String("text")) {
            // 200 copies of a 15-byte CSV text make 3000 readable bytes that are no database.
            m_env->writeFile(path, QByteArray("Part,Price\n1,2\n").repeated(200));
        } else if (damage == QLatin1String("empty")) {
            m_env->writeFile(path, QByteArray());
        }

        Connection db;
        auto opened = db.open(path, password);
        QVERIFY(!opened);
        QCOMPARE(int(opened.error().kind), kind);
        // The actual message is printed on failure, so a wrong prefix shows what came instead.
        QVERIFY2(opened.error().message.startsWith(messageStart + path), qPrintable(opened.error().message));
        QVERIFY(!db.isOpen());
        // A failed open leaves the connection closed, so statements fail rather than run.
        QVERIFY(!db.exec(QStringLiteral("SELECT 1")).has_value());
    }

    // The file on disk is encrypted: a plain SQLite reader sees no database, the cipher tool with
    // the key sees the tables.
    void fileIsUnreadableWithoutPassword() {
        const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        const QString sqlcipher = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
        // Skips rather than fails when either tool is not on the PATH.
        if (sqlite.isEmpty() || sqlcipher.isEmpty())
            QSKIP("sqlite3 or sqlcipher command-line tool not installed");
        const QString path = MakeBook(m_env->root() + QStringLiteral("book.prb"));
        QVERIFY(!path.isEmpty());

        const ToolRun plain = RunTool(sqlite, {path}, "SELECT count(*) FROM Parts;\n");
        // The plain reader rejects the whole file and prints no row data.
        QVERIFY2(plain.output.contains(QStringLiteral("file is not a database")), qPrintable(plain.output));
        QVERIFY(!plain.output.contains(QStringLiteral("P1")));

        // With the test password as key, the cipher tool reads the three names in ID order.
        const ToolRun keyed = RunTool(sqlcipher, {path}, "PRAGMA key='qzj';\nSELECT PentracPartName FROM Parts;\n");
        QCOMPARE(keyed.exitCode, 0);
        QCOMPARE(keyed.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}));
        const QByteArray raw = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // The schema is encrypted with everything else, so not even a column name appears in the
        // raw bytes.
        QVERIFY(!raw.contains("PentracPartName"));
    }

    // Files of other programs are plain SQLite: an empty password opens and makes them unkeyed.
    void plainSqliteFile() {
        const QString path = m_env->root() + QStringLiteral("plain.db");
        {
            Connection db;
            // An empty password in Create mode writes an unencrypted file.
            QVERIFY(db.open(path, QString(), Connection::OpenMode::Create).has_value());
            QVERIFY(db.exec(QStringLiteral("CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('x')")).has_value());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An unencrypted file begins with the standard SQLite header text.
        QVERIFY(file.read(16).startsWith("SQLite format 3"));
        Connection db;
        QVERIFY(db.open(path, QString(), Connection::OpenMode::ReadOnly).has_value());
        QCOMPARE(db.scalar(QStringLiteral("SELECT a FROM t"))->toString(), QStringLiteral("x"));
        // ReadOnly lets reads through, but the engine refuses writes and the failure is reported
        // as Engine.
        auto write = db.exec(QStringLiteral("INSERT INTO t VALUES ('y')"));
        QVERIFY(!write);
        QCOMPARE(write.error().kind, DbErrorKind::Engine);
        db.close();
        // Giving a key to an unkeyed file fails as NotADatabase, the same kind as a wrong
        // password.
        auto keyed = db.open(path, Password);
        QVERIFY(!keyed);
        QCOMPARE(keyed.error().kind, DbErrorKind::NotADatabase);
    }

    void memoryDatabase() {
        Connection db;
        QVERIFY(db.openMemory().has_value());
        QVERIFY(db.handle() != nullptr);
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE t (a)")).has_value());
        // exec returns the number of changed rows, here 2 for the two-row insert.
        QCOMPARE(*db.exec(QStringLiteral("INSERT INTO t VALUES (1), (2)")), 2);
        // VAL reads the leading 7 of '7x'; adding the count of 2 gives the integer 9.
        QCOMPARE(*db.scalar(QStringLiteral("SELECT VAL('7x') + count(*) FROM t")), QVariant(qint64(9)));
    }

    void execBindsValues() {
        Connection db;
        QVERIFY(db.openMemory().has_value());
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY, s TEXT, i INTEGER, r REAL, d TEXT, "
                                       "b BLOB, f INTEGER, n TEXT)"))
                    .has_value());
        // The length argument keeps the embedded zero bytes; without it the array would end at the
        // first one.
        const QByteArray blob("\0\1\2", 3);
        // Binds one value of each kind: text with both quote characters, a 41-bit integer, a real,
        // a leap-day date, a blob, a bool and a null.
        auto inserted = db.exec(
            QStringLiteral("INSERT INTO t (s, i, r, d, b, f, n) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("Ünï \"q\" 'x'"), qint64(1) << 40, 2.25, QDate(2024, 2, 29), blob, true, QVariant()});
        QVERIFY2(inserted.has_value(), inserted ? "" : qPrintable(inserted.error().message));
        QCOMPARE(*inserted, 1);
        // The first row of an INTEGER PRIMARY KEY table gets ID 1.
        QCOMPARE(db.lastInsertId(), 1);
        // lastSql keeps the text with its placeholders, not the bound values.
        QCOMPARE(db.lastSql(), QStringLiteral("INSERT INTO t (s, i, r, d, b, f, n) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        DataSet ds(&db);
        QVERIFY(ds.open(QStringLiteral("SELECT * FROM t")).has_value());
        QCOMPARE(ds.text(QStringLiteral("s")), QStringLiteral("Ünï \"q\" 'x'"));
        QCOMPARE(ds.integer(QStringLiteral("i")), qint64(1) << 40);
        QCOMPARE(ds.number(QStringLiteral("r")), 2.25);
        // The date is stored as ISO text, so field returns the string while date parses it back.
        QCOMPARE(ds.field(QStringLiteral("d")), QVariant(QStringLiteral("2024-02-29")));
        QCOMPARE(ds.date(QStringLiteral("d")), QDate(2024, 2, 29));
        QCOMPARE(ds.field(QStringLiteral("b")).toByteArray(), blob);
        // true is stored as the integer 1.
        QCOMPARE(ds.field(QStringLiteral("f")), QVariant(qint64(1)));
        QVERIFY(ds.isNull(QStringLiteral("n")));

        // Named parameters, with or without the prefix in the map.
        auto updated = db.exec(QStringLiteral("UPDATE t SET i = :value WHERE s LIKE @pattern"), {},
                               {{QStringLiteral(":value"), 5}, {QStringLiteral("pattern"), QStringLiteral("ün%")}});
        QVERIFY(updated.has_value());
        QCOMPARE(*updated, 1); // LIKE ignores the case of every letter, not only ASCII ones
        updated = db.exec(QStringLiteral("UPDATE t SET i = :value WHERE s LIKE :pattern"), {},
                          {{QStringLiteral("value"), 5}, {QStringLiteral("pattern"), QStringLiteral("%Q%")}});
        QCOMPARE(*updated, 1);
    }

    void execErrors_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const int engine = int(DbErrorKind::Engine);
        const int usage = int(DbErrorKind::Usage);
        // Engine errors pass SQLite's own message through. Usage errors come from the wrapper's
        // checks on parameters and on statement count.
        QTest::newRow("syntax") << "SELEC 1" << QVariantList{} << engine << "near \"SELEC\": syntax error";
        QTest::newRow("no table") << "DELETE FROM Nope" << QVariantList{} << engine << "no such table: Nope";
        QTest::newRow("constraint") << "INSERT INTO t (ID) VALUES (1)" << QVariantList{} << engine
                                    << "UNIQUE constraint failed: t.ID";
        // With one value for two placeholders, the message names the first placeholder left
        // without a value.
        QTest::newRow("missing value") << "UPDATE t SET a = ? WHERE ID = ?" << QVariantList{1} << usage
                                       << "No value for parameter 2";
        QTest::newRow("extra value") << "UPDATE t SET a = ?" << QVariantList{1, 2} << usage
                                     << "More parameter values (2) than parameters (1)";
        // Bound values are accepted only for a single statement, so a script with parameters is
        // refused.
        QTest::newRow("parameters for a script")
            << "UPDATE t SET a = ?; DELETE FROM t" << QVariantList{1} << usage << "Only one SQL statement expected";
        QTest::newRow("function argument")
            << "SELECT MID('abc', 0)" << QVariantList{} << engine << "Invalid procedure call or argument";
        QTest::newRow("Jet ISNULL is not SQLite")
            << "SELECT * FROM t WHERE ISNULL(a)" << QVariantList{} << engine << "near \"ISNULL\": syntax error";
    }
    void execErrors() {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(int, kind);
        QFETCH(QString, message);
        Connection db;
        QVERIFY(db.openMemory().has_value());
        // Each data row gets a fresh table whose single row has ID 1, which the constraint row
        // collides with.
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY, a); INSERT INTO t VALUES (1, 'x')"))
                    .has_value());
        auto result = db.exec(sql, params);
        QVERIFY(!result);
        QCOMPARE(int(result.error().kind), kind);
        QCOMPARE(result.error().message, message);
        // The error carries the text of the failing SQL.
        QCOMPARE(result.error().sql, sql);
        if (kind == int(DbErrorKind::Engine))
            QVERIFY(result.error().code != 0);
        QCOMPARE(PartsOrRows(db), 1); // nothing half-done
        // The same text again (from the statement cache) behaves the same.
        QCOMPARE(db.exec(sql, params).error().message, message);
    }

    void compatibilityFunctions_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("expected");
        const QVariant null;
        auto text = [](const char* s) { return QVariant(QString::fromUtf8(s)); };
        auto whole = [](qint64 v) { return QVariant(v); };
        // MID starts at position 2, counted from 1, and takes 3 characters.
        QTest::newRow("MID with length") << "MID('Hello', 2, 3)" << text("ell");
        QTest::newRow("MID to end") << "MID('Hello', 2)" << text("ello");
        // Starting past the end gives empty text, not null and not an error.
        QTest::newRow("MID past end") << "MID('Hello', 9, 2)" << text("");
        QTest::newRow("MID length beyond") << "MID('Hello', 4, 99)" << text("lo");
        QTest::newRow("MID zero length") << "MID('Hello', 1, 0)" << text("");
        // Positions count characters, so each two-byte umlaut counts as one.
        QTest::newRow("MID characters not bytes") << "MID('ÄÖÜ-ß', 2, 3)" << text("ÖÜ-");
        QTest::newRow("MID category code") << "MID('0123-456', 1, 2)" << text("01");
        // A number is read as its text, '12345'.
        QTest::newRow("MID of number") << "MID(12345, 2, 2)" << text("23");
        QTest::newRow("MID null") << "MID(NULL, 1, 2)" << null;
        // The trailing space counts, giving 4.
        QTest::newRow("LEN") << "LEN('abc ')" << whole(4);
        QTest::newRow("LEN empty") << "LEN('')" << whole(0);
        QTest::newRow("LEN characters") << "LEN('Ünï')" << whole(3);
        QTest::newRow("LEN null") << "LEN(NULL)" << null;
        QTest::newRow("LEN TRIM blank") << "LEN(TRIM('   '))" << whole(0);
        QTest::newRow("TRIM spaces only") << "TRIM('  a b  ')" << text("a b");
        // TRIM removes only spaces, so the tab and the 'a' remain, giving length 2.
        QTest::newRow("TRIM keeps tabs") << "LEN(TRIM(char(9) || 'a '))" << whole(2);
        QTest::newRow("TRIM null") << "TRIM(NULL)" << null;
        QTest::newRow("VAL integer") << "VAL('12abc')" << whole(12);
        // Spaces and tabs inside the number are skipped, giving 123 before the x stops reading.
        QTest::newRow("VAL skips blanks") << "VAL(' 1 2' || char(9) || '3 x')" << whole(123);
        // A decimal point makes the result a real; digits alone stay an integer.
        QTest::newRow("VAL decimal") << "VAL('3.25 in')" << QVariant(3.25);
        QTest::newRow("VAL negative exponent") << "VAL('-3.5e2x')" << QVariant(-350.0);
        // D serves as the exponent marker like E, giving 2×10³.
        QTest::newRow("VAL D exponent") << "VAL('2D3')" << QVariant(2000.0);
        // An exponent with no digits is ignored, so the result stays the integer 7.
        QTest::newRow("VAL dangling exponent") << "VAL('7e')" << whole(7);
        // Reading stops at the second point, giving 1.5.
        QTest::newRow("VAL second point") << "VAL('1.5.6')" << QVariant(1.5);
        QTest::newRow("VAL leading point") << "VAL('.5')" << QVariant(0.5);
        QTest::newRow("VAL no number") << "VAL('abc')" << whole(0);
        QTest::newRow("VAL sign only") << "VAL('-')" << whole(0);
        QTest::newRow("VAL empty") << "VAL('')" << whole(0);
        QTest::newRow("VAL hex") << "VAL('&HFF')" << whole(255);
        // &H values are 16-bit signed, so FFFF wraps to -1 while FF stays 255.
        QTest::newRow("VAL hex 16-bit") << "VAL('&HFFFF')" << whole(-1);
        // &O reads octal: 1×8+7 = 15.
        QTest::newRow("VAL octal") << "VAL('&O17')" << whole(15);
        // Digits beyond the integer range give a large real rather than wrapping.
        QTest::newRow("VAL huge") << "VAL('99999999999999999999') > 1e19" << whole(1);
        QTest::newRow("VAL exponent overflow") << "VAL('1e999') > 1e300" << whole(1);
        QTest::newRow("VAL number") << "VAL(4.5)" << QVariant(4.5);
        QTest::newRow("VAL null") << "VAL(NULL)" << null;
        // VAL returns numbers, so 10 > 9, unlike text order where '10' sorts before '9'.
        QTest::newRow("VAL orders numerically") << "VAL('10') > VAL('9')" << whole(1);
        QTest::newRow("LIKE ignores ASCII case") << "'Elbow 90 GRV' LIKE '%grv%'" << whole(1);
        // A double-quoted name that matches no column is read as a text literal.
        QTest::newRow("double-quoted literal") << "MID(\"abc\", 2)" << text("bc");
        // A nonzero integer works as a true condition in WHERE.
        QTest::newRow("yes/no test") << "(SELECT count(*) FROM (SELECT 1 AS Selected) WHERE Selected)" << whole(1);
        QTest::newRow("x IS NULL") << "(NULL IS NULL) AND NOT (1 IS NULL)" << whole(1);
    }
    void compatibilityFunctions() {
        QFETCH(QString, expression);
        QFETCH(QVariant, expected);
        Connection db;
        QVERIFY(db.openMemory().has_value());
        auto result = db.scalar(QStringLiteral("SELECT ") + expression);
        QVERIFY2(result.has_value(), result ? "" : qPrintable(result.error().message));
        // QVariant comparison also checks type, so the integer 12 differs from the real 12.0.
        QCOMPARE(*result, expected);
    }

    void basicValInCode() {
        // Leading spaces are skipped, and reading stops at the space before the word.
        QCOMPARE(BasicVal(QStringLiteral("  42 Main")), QVariant(qint64(42)));
        QCOMPARE(BasicVal(QStringLiteral("1.75")), QVariant(1.75));
        // A letter first means there is no number, so the result is the integer 0.
        QCOMPARE(BasicVal(QStringLiteral("x1")), QVariant(qint64(0)));
    }

    void twoConnectionsOnOneFile() {
        const QString path = MakeBook(m_env->root() + QStringLiteral("book.prb"));
        Connection first;
        Connection second;
        QVERIFY(first.open(path, Password).has_value());
        QVERIFY(second.open(path, Password).has_value());
        // Without a transaction, the second connection's update is committed at once and the first
        // connection sees it.
        QCOMPARE(*second.exec(QStringLiteral("UPDATE Parts SET Price = ? WHERE ListNo = ?"), {9.75, 20}), 1);
        QCOMPARE(first.scalar(QStringLiteral("SELECT Price FROM Parts WHERE ListNo = 20"))->toDouble(), 9.75);
        // A reader is not blocked by a writer's open transaction and does not see its rows.
        {
            Transaction tx(second);
            QVERIFY(second.exec(QStringLiteral("DELETE FROM Parts")).has_value());
            // While the transaction is open, the first connection still counts the 3 committed
            // rows.
            QCOMPARE(PartsCount(first), 3);
            QVERIFY(tx.commit().has_value());
        }
        QCOMPARE(PartsCount(first), 0);
    }

    void transactionCommitsAndRollsBack() {
        const QString path = MakeBook(m_env->root() + QStringLiteral("book.prb"));
        Connection db;
        QVERIFY(db.open(path, Password).has_value());
        const QString insert = QStringLiteral("INSERT INTO Parts (PentracPartName) VALUES (?)");

        // An error in the middle of a bulk loop leaves the file as before the loop.
        try {
            Transaction tx(db);
            for (int i = 0; i < 10; ++i) {
                QVERIFY(db.exec(insert, {QStringLiteral("N%1").arg(i)}).has_value());
                if (i == 5)
                    DbCheck(db.exec(QStringLiteral("INSERT INTO Parts (ID) VALUES (1)")));
            }
            QFAIL("the duplicate ID was accepted");
        } catch (const DbException& e) {
            QCOMPARE(e.kind(), DbErrorKind::Engine);
            QVERIFY(e.message().contains(QStringLiteral("UNIQUE")));
        }
        QVERIFY(!db.inTransaction());
        QCOMPARE(PartsCount(db), 3);

        {
            Transaction tx(db);
            QVERIFY(db.exec(insert, {QStringLiteral("kept")}).has_value());
            {
                Transaction inner(db); // a savepoint inside the outer transaction
                QVERIFY(db.exec(insert, {QStringLiteral("dropped")}).has_value());
            }
            QVERIFY(db.inTransaction());
            QVERIFY(tx.commit().has_value());
            QVERIFY(!tx.isActive());
        }
        Connection other;
        QVERIFY(other.open(path, Password).has_value());
        // Another connection sees only committed data: the 3 original rows plus "kept".
        QCOMPARE(PartsCount(other), 4);
        QCOMPARE(other.scalar(QStringLiteral("SELECT count(*) FROM Parts WHERE PentracPartName = 'kept'"))->toInt(), 1);
    }

    void scriptRunsEveryStatement() {
        Connection db;
        QVERIFY(db.openMemory().has_value());
        auto ran = db.exec(QStringLiteral("CREATE TABLE a (x); -- the first\nINSERT INTO a VALUES (1);\n"
                                          "INSERT INTO a VALUES (2);;\n"));
        QVERIFY(ran.has_value());
        // The two inserts give 2. The comment and the empty statement between the doubled
        // semicolons are accepted.
        QCOMPARE(*ran, 2);
        auto failed = db.exec(QStringLiteral("INSERT INTO a VALUES (3); INSERT INTO nope VALUES (4)"));
        QVERIFY(!failed);
        // The error reports the statement that failed, not the first statement of the script.
        QCOMPARE(failed.error().message, QStringLiteral("no such table: nope"));
    }

    void closingConnectionClosesDataSets() {
        const QString path = MakeBook(m_env->root() + QStringLiteral("book.prb"));
        auto db = std::make_unique<Connection>();
        QVERIFY(db->open(path, Password).has_value());
        // The data set is tied to this connection: closing the connection closes it, and
        // destroying the connection clears its pointer.
        DataSet ds(db.get());
        QVERIFY(ds.open(QStringLiteral("SELECT * FROM Parts")).has_value());
        QCOMPARE(ds.recordCount(), 3);
        db->close();
        QVERIFY(!ds.isOpen());
        QCOMPARE(ds.recordCount(), 0);
        QVERIFY(db->open(path, Password).has_value());
        // open with no arguments runs the last command text again.
        QVERIFY(ds.open().has_value()); // same command text, reopened
        QCOMPARE(ds.recordCount(), 3);
        db.reset();
        QCOMPARE(ds.connection(), nullptr);
        // With no connection left, open fails.
        QVERIFY(!ds.open());
    }

    // A bulk load: rows in the order given (whole runs of the statement and a shorter last one),
    // texts as given (accents, empty and null), numbers by kind; a row of the wrong length and a
    // row the table refuses are errors with their reasons, and a row never ended is not written.
    void rowInserterWritesRowsInOrder() {
        const QString path = MakeBook(m_env->root() + QStringLiteral("book.prb"));
        QVERIFY(!path.isEmpty());
        Connection db;
        QVERIFY(db.open(path, Password).has_value());
        // This makes two full runs of the statement plus a shorter last run of 6 rows.
        const int rows = RowInserter::RowsPerStatement * 2 + 6;
        {
            Transaction transaction(db);
            RowInserter inserter(db, QStringLiteral("INSERT INTO Parts (PentracPartName, ListNo, Price)"), 3);
            for (int i = 0; i < rows; ++i) {
                // Rows with i%10 == 1 bind a null and rows with i%10 == 2 bind empty text. The
                // checks below expect the empty text to stay text and not become null.
                inserter.text(i % 10 == 1   ? QString()
                              : i % 10 == 2 ? QStringLiteral("")
                                            : QStringLiteral("Válvula ñ %1").arg(i));
                inserter.integer(i);
                inserter.real(i + 0.25);
                QVERIFY(inserter.endRow().has_value());
            }
            QVERIFY(inserter.finish().has_value());
            // Values added after finish without endRow are dropped, so the count below stays rows
            // + 3.
            inserter.integer(1); // never ended: not written
            QVERIFY(transaction.commit().has_value());
        }
        QCOMPARE(PartsCount(db), rows + 3);
        DataSet ds(&db);
        QVERIFY(
            ds.open(QStringLiteral("SELECT ID, PentracPartName, ListNo, Price, typeof(PentracPartName) AS kind FROM "
                                   "Parts WHERE ID > 3 ORDER BY ID")));
        QCOMPARE(ds.recordCount(), rows);
        for (int i = 0; i < rows; ++i) {
            // New IDs continue after MakeBook's three rows, so row i gets ID i+4.
            QCOMPARE(ds.valueAt(i, 0).toLongLong(), qint64(i) + 4);
            const QString kind = ds.valueAt(i, 4).toString();
            QCOMPARE(kind, i % 10 == 1 ? QStringLiteral("null") : QStringLiteral("text"));
            if (i % 10 != 1)
                QCOMPARE(ds.valueAt(i, 1).toString(), i % 10 == 2 ? QString() : QStringLiteral("Válvula ñ %1").arg(i));
            QCOMPARE(ds.valueAt(i, 2).toLongLong(), qint64(i));
            QCOMPARE(ds.valueAt(i, 3).toDouble(), i + 0.25);
        }
        ds.close();

        // Rows so wide that fewer go in with each run of the statement.
        QStringList wide;
        for (int c = 0; c < 100; ++c)
            wide << QStringLiteral("c%1").arg(c);
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE Wide (%1)").arg(wide.join(u','))).has_value());
        RowInserter wideRows(db, QStringLiteral("INSERT INTO Wide (%1)").arg(wide.join(u',')), 100);
        // Each run binds rows times columns values, so 100 columns leave room for fewer rows per
        // run.
        QVERIFY(wideRows.rowsPerRun() < RowInserter::RowsPerStatement);
        for (int row = 0; row < 25; ++row) {
            for (int c = 0; c < 100; ++c)
                wideRows.integer(row * 100 + c);
            QVERIFY(wideRows.endRow().has_value());
        }
        QVERIFY(wideRows.finish().has_value());
        // c99 of row r is r×100+99, so over 25 rows the sum is 100×(0+…+24) + 25×99 = 30000 + 2475
        // = 32475.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) || '/' || sum(c99) FROM Wide"))->toString(),
                 QStringLiteral("25/%1").arg(25 * 99 + 100 * (24 * 25 / 2)));

        RowInserter shortRow(db, QStringLiteral("INSERT INTO Parts (PentracPartName, ListNo)"), 2);
        shortRow.text(QStringLiteral("only one"));
        // endRow fails at once when fewer values than columns were given.
        QVERIFY(!shortRow.endRow().has_value());

        QVERIFY(db.exec(QStringLiteral("CREATE TABLE Strict (Name TEXT NOT NULL)")).has_value());
        RowInserter refused(db, QStringLiteral("INSERT INTO Strict (Name)"), 1);
        refused.text(QString());
        // endRow only buffers the row. The NOT NULL refusal appears at finish, when the batch is
        // written.
        QVERIFY(refused.endRow().has_value());
        const auto written = refused.finish();
        QVERIFY(!written.has_value());
        QVERIFY2(written.error().message.contains(QLatin1String("NOT NULL")), qPrintable(written.error().message));
        // The refused batch leaves no row in the table.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Strict"))->toInt(), 0);
    }

private:
    // Counts the rows of table t, which execErrors creates with a single row.
    static qint64 PartsOrRows(Connection& db) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM t"))->toLongLong();
    }

    // Recreated before each test function by init and destroyed after it by cleanup.
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_Connection.moc"
