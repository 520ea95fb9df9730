/*
 * Tests SchemaProblem and IsRealTable against small in-memory schemas, and the time bound that
 * OpenDatabaseFile puts on reads of a file from outside. Each data row gives schema text, the
 * expected problem message and whether Parts is a real table. boundedReadsEnd builds a file whose
 * view never ends and opens it under a shortened bound. It then checks that reads stop with a
 * message, that later statements get a fresh deadline, and that reopening through Connection::open
 * removes the bound.
 */
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/ReadLimit.h"
#include "engine/SchemaCheck.h"
#include "files/OpenDatabase.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A recursive CTE with no stop condition: any query built on it runs until something interrupts
// it.
const QString Endless = QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) ");

} // namespace

// The schema check of files from outside, and the time bound of every read of them.
class TestSchemaCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void schemaProblems_data() {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("partsReal");
        const QString parts = QStringLiteral("CREATE TABLE parts (ID INTEGER, Price REAL, Listno TEXT);");
        // Table names match without regard to case, so a lowercase parts table satisfies the Parts
        // need.
        QTest::newRow("all there, other case") << parts << "" << true;
        QTest::newRow("no table") << "CREATE TABLE other (x);"
                                  << "it has no Parts table" << false;
        QTest::newRow("one column missing") << "CREATE TABLE Parts (ID INTEGER, Listno TEXT);"
                                            << "its Parts table has no Price column" << true;
        // Missing columns are listed, separated by commas, in the order the need gives them.
        QTest::newRow("two columns missing") << "CREATE TABLE Parts (ID INTEGER);"
                                             << "its Parts table has no Price, Listno columns" << true;
        // The view is built on Endless, so a check that read rows from it would never return.
        QTest::newRow("a view") << "CREATE VIEW Parts AS " + Endless +
                                       "SELECT n AS ID, 1 AS Price, '' AS Listno FROM r;"
                                << "its Parts is a view, not a table" << false;
        // Same schema as the first row: System is optional, so its absence raises no problem.
        QTest::newRow("optional table missing") << parts << "" << true;
        // An optional table that exists only as a view is still reported.
        QTest::newRow("optional table a view") << parts + "CREATE VIEW System AS " + Endless + "SELECT n FROM r;"
                                               << "its System is a view, not a table" << true;
    }

    void schemaProblems() {
        QFETCH(QString, schema);
        QFETCH(QString, problem);
        QFETCH(bool, partsReal);
        Connection db;
        QVERIFY(db.openMemory());
        QVERIFY(db.exec(schema));
        // The third field marks System as optional, and System needs no columns.
        const QList<TableNeed> needs{
            {QStringLiteral("Parts"), {QStringLiteral("ID"), QStringLiteral("Price"), QStringLiteral("Listno")}},
            {QStringLiteral("System"), {}, true}};
        QCOMPARE(SchemaProblem(db, needs), problem);
        // The name is given in upper case to show that IsRealTable also ignores case.
        QCOMPARE(IsRealTable(db, QStringLiteral("PARTS")), partsReal);
    }

    // A read that would never end stops at the bound with a message that says so, and the next
    // statement of the connection has its own time again.
    void boundedReadsEnd() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outside.db"));
        {
            Connection maker;
            QVERIFY(maker.open(path, QString(), Connection::OpenMode::Create));
            QVERIFY(maker.exec(QStringLiteral("CREATE TABLE t (x); INSERT INTO t VALUES (1); CREATE VIEW v AS ") +
                               Endless + QStringLiteral("SELECT n FROM r ORDER BY n DESC")));
        }
        // Saves the process-wide bound, shortens it to 300 ms only around the open, and restores
        // it at once. The connection still reads with 300 ms afterwards, so the bound is taken
        // when the file is opened.
        const auto limit = ReadLimit::outsideLimit();
        ReadLimit::setOutsideLimit(std::chrono::milliseconds(300));
        Connection db;
        const auto opened = OpenDatabaseFile(db, path, QStringLiteral("qzj"));
        ReadLimit::setOutsideLimit(limit);
        QVERIFY(opened);

        DataSet rows(&db);
        QElapsedTimer clock;
        clock.start();
        const auto read = rows.open(QStringLiteral("SELECT * FROM v"));
        // The read of the endless view fails, and its message states the bound as 0.3 seconds.
        QVERIFY(!read);
        QVERIFY2(read.error().message.contains(QStringLiteral("took longer than 0.3 seconds")),
                 qPrintable(read.error().message));
        // Thirty seconds is a loose ceiling: the point is that the read ended at all, not its
        // exact time.
        QVERIFY(clock.elapsed() < 30000);
        // A direct scalar over the endless CTE is bounded too, not only DataSet reads.
        const auto counted = db.scalar(Endless + QStringLiteral("SELECT count(*) FROM r"));
        QVERIFY(!counted);
        QTest::qWait(400); // longer than the bound: a new statement is not cut short by an old deadline
        // After the wait, both a scalar and a DataSet read succeed again on the same connection.
        QCOMPARE(db.scalar(QStringLiteral("SELECT x FROM t")).value_or(QVariant()).toInt(), 1);
        QVERIFY(rows.open(QStringLiteral("SELECT * FROM t")));

        // Closed and opened again without a bound, the same handle runs unbounded.
        db.close();
        // Connection::open sets no bound, so a recursive count to three million then succeeds; no
        // bound from the earlier open remains on the handle.
        QVERIFY(db.open(path, QString()));
        QVERIFY(db.scalar(QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < "
                                         "3000000) SELECT count(*) FROM r")));
    }
};

QTEST_GUILESS_MAIN(TestSchemaCheck)
#include "tst_SchemaCheck.moc"
