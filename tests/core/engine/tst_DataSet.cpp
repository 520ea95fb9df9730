/*
 * Tests DataSet, a cursor over a query's rows on a Connection. It covers moving through the rows,
 * typed getters, errors for missing fields and bad SQL, bound parameters, editing, appending,
 * posting and removing, locate, rollback inside a Transaction, and reading the rows a part at a
 * time. Before each slot, init creates a new file holding the same seeded Parts and AltPentrac
 * rows, and cleanup closes it again. The query observer set once in initTestCase copies every SQL
 * text into m_lastQuery, so a slot can check what was actually run.
 */
#include "TestEnvironment.h"

#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/EngineOptions.h"
#include "engine/Transaction.h"

#include <QTest>

namespace {

// The same password creates the file in init and lets the second Connections in later slots reopen
// it.
const QString Password = QStringLiteral("qzj");
// The exact message that post and remove are expected to report when their row is no longer in the
// file.
const QString RowNotLocated =
    QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read.");

} // namespace

class TestDataSet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The lambda captures this, so cleanupTestCase clears the observer and it cannot outlive
        // the test object.
        EngineOptions::setQueryObserver([this](const QString& sql) { m_lastQuery = sql; });
    }
    void cleanupTestCase() { EngineOptions::setQueryObserver({}); }

    void init() {
        m_env = std::make_unique<TestEnvironment>();
        // The file name is appended straight onto root(), with no separator added here.
        m_path = m_env->root() + QStringLiteral("book.prb");
        m_db = std::make_unique<Connection>();
        QVERIFY(m_db->open(m_path, Password, Connection::OpenMode::Create).has_value());
        // AUTOINCREMENT gives the seeds IDs 1 to 4 in insert order. ID1 EL90-GRV-2 has ListNo 30,
        // Price 12.5, Qty NULL and the only PriceDate. ID2 TEE-THD-1 has ListNo 10, Qty 3 and
        // PBinclude 0. ID3 el90-grv-4 has ListNo 20, Price 31 and Qty 0. ID4 CPL-GRV-2 has ListNo
        // 40 and Qty -2. ORDER BY ListNo therefore yields IDs 2, 3, 1, 4. AltPentrac gets ID1
        // A1/DAL, ID2 A1/HOU and ID3 B2/HOU.
        auto made = m_db->exec(QStringLiteral(
            "CREATE TABLE Parts (ID INTEGER PRIMARY KEY AUTOINCREMENT, PentracPartName TEXT, ListNo INTEGER, "
            "Desc TEXT, Price REAL, Qty INTEGER, PriceDate DATE, PBinclude YESNO DEFAULT 1);"
            "CREATE TABLE AltPentrac (ID INTEGER PRIMARY KEY AUTOINCREMENT, Pentrac TEXT, Warehouse TEXT);"
            "INSERT INTO Parts (PentracPartName, ListNo, Desc, Price, Qty, PriceDate, PBinclude) VALUES "
            "('EL90-GRV-2', 30, 'Elbow 90 grooved 2\"', 12.5, NULL, '2024-03-01', 1),"
            "('TEE-THD-1', 10, 'Tee threaded 1\"', 4.25, 3, NULL, 0),"
            "('el90-grv-4', 20, 'Elbow 90 grooved 4\"', 31, 0, NULL, 1),"
            "('CPL-GRV-2', 40, 'Coupling grooved 2\"', 7.75, -2, NULL, 0);"
            "INSERT INTO AltPentrac (Pentrac, Warehouse) VALUES ('A1', 'DAL'), ('A1', 'HOU'), ('B2', 'HOU');"));
        // The engine's message is formatted only when made holds an error, so a failed setup shows
        // its cause.
        QVERIFY2(made.has_value(), made ? "" : qPrintable(made.error().message));
    }
    void cleanup() {
        // The connection is released before the environment that holds its file.
        m_db.reset();
        m_env.reset();
    }

    void openReadsEveryRowAndMoves() {
        DataSet ds(m_db.get());
        QVERIFY(ds.open(QStringLiteral("SELECT * FROM parts ORDER BY ListNo")).has_value());
        // The observer saw the SQL exactly as given, lower-case table name included.
        QCOMPARE(m_lastQuery, QStringLiteral("SELECT * FROM parts ORDER BY ListNo"));
        QCOMPARE(ds.recordCount(), 4);
        // tableName reports the table's declared spelling, Parts, although the query wrote parts.
        QCOMPARE(ds.tableName(), QStringLiteral("Parts"));
        QCOMPARE(ds.fieldCount(), 8);
        QCOMPARE(ds.fieldType(ds.fieldIndex(QStringLiteral("PriceDate"))), QStringLiteral("DATE"));
        // bof is already true on the first row, not only before it.
        QVERIFY(ds.bof());
        QCOMPARE(ds.recNo(), 0);

        QList<qint64> listNos;
        while (!ds.eof()) {
            listNos << ds.integer(QStringLiteral("ListNo"));
            ds.next();
        }
        QCOMPARE(listNos, (QList<qint64>{10, 20, 30, 40}));
        // next on the last row sets eof but does not move past it, so recNo stays at 3.
        QCOMPARE(ds.recNo(), 3); // stays on the last row

        ds.prior();
        // Field names match regardless of case.
        QCOMPARE(ds.integer(QStringLiteral("listno")), 30);
        QVERIFY(!ds.eof() && !ds.bof());
        ds.first();
        // prior on row 0 stays on row 0 and sets bof.
        ds.prior();
        QVERIFY(ds.bof());
        QCOMPARE(ds.recNo(), 0);
        ds.last();
        // last sets eof even though no next was called.
        QVERIFY(ds.eof());
        QCOMPARE(ds.text(QStringLiteral("PentracPartName")), QStringLiteral("CPL-GRV-2"));
        QVERIFY(ds.moveTo(1));
        // The valid rows are 0 to 3, so moveTo(4) returns false and leaves the cursor on row 1.
        QVERIFY(!ds.moveTo(4));
        QCOMPARE(ds.recNo(), 1);
    }

    void emptyResult() {
        DataSet ds(m_db.get());
        QVERIFY(ds.open(QStringLiteral("SELECT * FROM Parts WHERE Qty > 100")).has_value());
        QCOMPARE(ds.recordCount(), 0);
        QVERIFY(ds.eof() && ds.bof());
        // With no rows there is no current row, so recNo is -1.
        QCOMPARE(ds.recNo(), -1);
        // A known field on an empty result reads as null instead of throwing.
        QVERIFY(ds.field(QStringLiteral("ID")).isNull());
        ds.next();
        QVERIFY(ds.eof());
        // Edit needs a current row, so on an empty result it throws rather than returning an
        // error.
        QVERIFY_THROWS_EXCEPTION(DbException, ds.edit());
    }

    void typedFields() {
        DataSet ds(m_db.get());
        // The list binds the positional ? in order.
        QVERIFY(ds.open(QStringLiteral("SELECT * FROM Parts WHERE ID = ?"), {1}).has_value());
        QCOMPARE(ds.field(QStringLiteral("Price")), QVariant(12.5));
        // INTEGER columns come back as qint64, not int.
        QCOMPARE(ds.field(QStringLiteral("ListNo")), QVariant(qint64(30)));
        QCOMPARE(ds.text(QStringLiteral("Desc")), QStringLiteral("Elbow 90 grooved 2\""));
        QCOMPARE(ds.text(QStringLiteral("Price")), QStringLiteral("12.5"));
        // integer() of 12.5 gives 13, so it rounds rather than truncates.
        QCOMPARE(ds.integer(QStringLiteral("Price")), 13); // rounded, not cut
        QCOMPARE(ds.date(QStringLiteral("PriceDate")), QDate(2024, 3, 1));
        QVERIFY(ds.truth(QStringLiteral("PBinclude")));
        QVERIFY(ds.isNull(QStringLiteral("Qty")));
        // A NULL reads as a null QString through text() and as 0 through integer().
        QCOMPARE(ds.text(QStringLiteral("Qty")), QString());
        QCOMPARE(ds.integer(QStringLiteral("Qty")), 0);

        // Opening again on the same DataSet replaces the previous result.
        QVERIFY(ds.open(QStringLiteral("SELECT * FROM Parts WHERE ID = 2")).has_value());
        QVERIFY(!ds.truth(QStringLiteral("PBinclude")));
        // A NULL date gives an invalid QDate.
        QVERIFY(!ds.date(QStringLiteral("PriceDate")).isValid());
    }

    void missingFieldIsDistinctError() {
        DataSet ds(m_db.get());
        QVERIFY(ds.open(QStringLiteral("SELECT ID, Desc FROM Parts")).has_value());
        // hasField ignores case.
        QVERIFY(ds.hasField(QStringLiteral("desc")));
        QVERIFY(!ds.hasField(QStringLiteral("CatName_Spanish")));
        QCOMPARE(ds.fieldIndex(QStringLiteral("CatName_Spanish")), -1);
        // field() throws for an unknown name, where fieldIndex only returns -1.
        try {
            (void)ds.field(QStringLiteral("CatName_Spanish"));
            QFAIL("no error for a missing field");
        } catch (const DbException& e) {
            QCOMPARE(e.kind(), DbErrorKind::FieldNotFound);
            QCOMPARE(e.message(), QStringLiteral("Field 'CatName_Spanish' not found"));
        }
        // Qty exists in the table but not in this SELECT, so reading and writing it throw like any
        // other missing field.
        QVERIFY_THROWS_EXCEPTION(DbException, ds.text(QStringLiteral("Qty")));
        QVERIFY_THROWS_EXCEPTION(DbException, ds.setField(QStringLiteral("Qty"), 1));
    }

    void queryErrorKeepsLastQueryText() {
        DataSet ds(m_db.get());
        const QString sql = QStringLiteral("SELECT * FROM Synonyms ORDER BY SortOrder");
        // A failed open is returned as an error value, not thrown.
        auto opened = ds.open(sql);
        QVERIFY(!opened);
        QCOMPARE(opened.error().message, QStringLiteral("no such table: Synonyms"));
        // The observer saw the SQL even though the engine rejected it.
        QCOMPARE(m_lastQuery, sql);
        QVERIFY(!ds.isOpen());
        DataSet unbound;
        // A DataSet with no connection fails to open without throwing.
        QVERIFY(!unbound.open(QStringLiteral("SELECT 1")));
    }

    void parameters() {
        DataSet ds(m_db.get());
        // Named and positional placeholders are mixed: setParam fills :min and setParams fills the
        // ? list.
        ds.setSql(QStringLiteral("SELECT * FROM Parts WHERE Price > :min AND PentracPartName LIKE ? ORDER BY ID"));
        ds.setParam(QStringLiteral(":min"), 5);
        ds.setParams({QStringLiteral("%GRV%")});
        QVERIFY(ds.open().has_value());
        // Price > 5 drops TEE-THD-1 (4.25). LIKE '%GRV%' then keeps IDs 1, 3 and 4, the lower-case
        // el90-grv-4 included.
        QCOMPARE(ds.recordCount(), 3); // LIKE ignores case: el90-grv-4 too
        // A value with quotes is data, not SQL.
        QVERIFY(ds.open(QStringLiteral("SELECT * FROM Parts WHERE Desc = ?"), {QStringLiteral("Tee threaded 1\"")})
                    .has_value());
        QCOMPARE(ds.recordCount(), 1);
        // A value written to look like SQL is bound as data, so it matches no Desc.
        QVERIFY(ds.open(QStringLiteral("SELECT * FROM Parts WHERE Desc = ?"), {QStringLiteral("x\" OR 1=1 OR \"")})
                    .has_value());
        QCOMPARE(ds.recordCount(), 0);
        // A bound QDate matches the stored text '2024-03-01' of ID1.
        QVERIFY(ds.open(QStringLiteral("SELECT * FROM Parts WHERE PriceDate = ?"), {QDate(2024, 3, 1)}).has_value());
        QCOMPARE(ds.recordCount(), 1);
    }

    // A post is written at once: a query reopened on a second connection to the same file sees it.
    void postIsVisibleToOtherConnection() {
        Connection other;
        // No open mode is given here, unlike the Create in init.
        QVERIFY(other.open(m_path, Password).has_value());
        DataSet theirs(&other);
        QVERIFY(theirs.open(QStringLiteral("SELECT * FROM Parts WHERE ID = 2")).has_value());
        QCOMPARE(theirs.integer(QStringLiteral("Qty")), 3);

        DataSet ours(m_db.get());
        QVERIFY(ours.open(QStringLiteral("SELECT * FROM Parts ORDER BY ListNo")).has_value());
        // ID2 comes first in ListNo order, and it is the same row theirs has open.
        QCOMPARE(ours.integer(QStringLiteral("ID")), 2);
        ours.edit();
        QCOMPARE(ours.state(), DataSet::State::Edit);
        ours.setField(QStringLiteral("Qty"), 12);
        ours.setField(QStringLiteral("PBinclude"), true);
        // Before post, reads return the edit buffer rather than the stored value.
        QCOMPARE(ours.integer(QStringLiteral("Qty")), 12); // the edit buffer
        QVERIFY(ours.post().has_value());
        QCOMPARE(ours.state(), DataSet::State::Browse);
        // After post, the row is read back, so true comes back as the integer 1.
        QCOMPARE(ours.field(QStringLiteral("PBinclude")), QVariant(qint64(1)));

        // theirs keeps the rows it read until it is opened again.
        QCOMPARE(theirs.integer(QStringLiteral("Qty")), 3); // not reread yet
        // open() with no arguments reruns the SQL of the last open.
        QVERIFY(theirs.open().has_value());
        QCOMPARE(theirs.integer(QStringLiteral("Qty")), 12);
        QVERIFY(theirs.truth(QStringLiteral("PBinclude")));
        // Only the changed fields were written.
        QCOMPARE(theirs.text(QStringLiteral("Desc")), QStringLiteral("Tee threaded 1\""));
    }

    void appendGetsAutoNumberAndDefaults() {
        DataSet ds(m_db.get());
        QVERIFY(ds.open(QStringLiteral("SELECT * FROM Parts ORDER BY ListNo")).has_value());
        ds.append();
        QCOMPARE(ds.state(), DataSet::State::Insert);
        // ID has no value until the post assigns it.
        QVERIFY(ds.field(QStringLiteral("ID")).isNull());
        ds.setField(QStringLiteral("PentracPartName"), QStringLiteral("NEW-1"));
        ds.setField(QStringLiteral("PriceDate"), QDate(2025, 1, 31));
        QVERIFY(ds.post().has_value());
        QCOMPARE(ds.recordCount(), 5);
        // The posted row stays at the end, position 4, rather than being placed by ORDER BY
        // ListNo.
        QCOMPARE(ds.recNo(), 4);
        // Four seeded IDs came before, so the new row gets 5.
        QCOMPARE(ds.integer(QStringLiteral("ID")), 5);
        QCOMPARE(ds.integer(QStringLiteral("ID")), m_db->lastInsertId());
        // PBinclude was never set, yet it reads true: after the insert, the row is read back with
        // the column's DEFAULT 1.
        QVERIFY(ds.truth(QStringLiteral("PBinclude"))); // the table's default, read back
        // The date was stored as ISO text and reads back as a QString, not a QDate.
        QCOMPARE(ds.field(QStringLiteral("PriceDate")), QVariant(QStringLiteral("2025-01-31")));

        // Auto-numbers are not reused after a delete.
        QVERIFY(ds.remove().has_value());
        ds.append();
        ds.setField(QStringLiteral("PentracPartName"), QStringLiteral("NEW-2"));
        QVERIFY(ds.post().has_value());
        // ID5 was deleted and is not reused, so the next row gets 6.
        QCOMPARE(ds.integer(QStringLiteral("ID")), 6);
        // The four seeds plus ID6 make 5 rows.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Parts"))->toInt(), 5);

        // A cancelled append writes nothing.
        ds.append();
        ds.setField(QStringLiteral("PentracPartName"), QStringLiteral("NEVER"));
        // cancel drops the pending insert without writing it.
        ds.cancel();
        QCOMPARE(ds.recordCount(), 5);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Parts"))->toInt(), 5);
    }

    void moveAfterEditPostsIt() {
        DataSet ds(m_db.get());
        QVERIFY(ds.open(QStringLiteral("SELECT * FROM Parts ORDER BY ID")).has_value());
        // The bulk pattern: edit every row while walking.
        while (!ds.eof()) {
            // setField in Browse state starts an edit by itself.
            ds.setField(QStringLiteral("Qty"), 0); // starts an edit
            // next posts the pending edit. On the last row it posts without moving, which is why
            // all four rows are updated and the loop ends.
            ds.next();
        }
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Parts WHERE Qty = 0"))->toInt(), 4);
        // close() discards a pending edit.
        ds.first();
        ds.setField(QStringLiteral("Qty"), 99);
        // close drops the edit still pending on the first row without posting it.
        ds.close();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM Parts WHERE Qty = 99"))->toInt(), 0);
    }

    void deleteMovesToNextRow() {
        DataSet ds(m_db.get());
        QVERIFY(ds.open(QStringLiteral("SELECT * FROM Parts ORDER BY ListNo")).has_value());
        // In ListNo order, row 1 is ListNo 20 (ID3).
        QVERIFY(ds.moveTo(1));
        QVERIFY(ds.remove().has_value());
        QCOMPARE(ds.recordCount(), 3);
        // After a remove, the row that followed the removed one takes its place, here ListNo 30.
        QCOMPARE(ds.integer(QStringLiteral("ListNo")), 30);
        QVERIFY(!ds.eof());
        ds.last();
        QVERIFY(ds.remove().has_value());
        // Removing the last row moves to the new last row, ListNo 30, and sets eof.
        QVERIFY(ds.eof());
        QCOMPARE(ds.integer(QStringLiteral("ListNo")), 30);
        QCOMPARE(
            m_db->scalar(QStringLiteral("SELECT group_concat(ListNo) FROM (SELECT ListNo FROM Parts ORDER BY ListNo)"))
                ->toString(),
            QStringLiteral("10,30"));

        // Delete while walking: every row goes, and the loop ends.
        ds.first();
        int removed = 0;
        // The cap of 10 stops the loop if eof were never reached. Only two rows remain.
        while (!ds.eof() && removed < 10) {
            QVERIFY(ds.remove().has_value());
            ++removed;
        }
        QCOMPARE(removed, 2);
        QVERIFY(ds.isEmpty());
        // remove with no current row returns an error.
        QVERIFY(!ds.remove());
    }

    void rowGoneFromFile() {
        Connection other;
        QVERIFY(other.open(m_path, Password).has_value());
        DataSet ds(m_db.get());
        QVERIFY(ds.open(QStringLiteral("SELECT * FROM Parts ORDER BY ID")).has_value());
        // The other connection deletes the rows ds is on (ID1) and would move to next (ID2).
        QVERIFY(other.exec(QStringLiteral("DELETE FROM Parts WHERE ID IN (1, 2)")).has_value());

        ds.edit();
        ds.setField(QStringLiteral("Qty"), 5);
        auto posted = ds.post();
        // The update matched no row in the file, so post reports RowNotLocated instead of
        // succeeding silently.
        QVERIFY(!posted);
        QCOMPARE(posted.error().kind, DbErrorKind::RowNotLocated);
        QCOMPARE(posted.error().message, RowNotLocated);
        QCOMPARE(ds.state(), DataSet::State::Edit); // the edit stays for the caller to cancel
        // next would post the pending edit, which fails again, so it throws.
        QVERIFY_THROWS_EXCEPTION(DbException, ds.next());
        ds.cancel();
        // After the cancel, next reaches ID2, which is also gone from the file, so removing it
        // fails the same way.
        ds.next();
        auto removed = ds.remove();
        QVERIFY(!removed);
        QCOMPARE(removed.error().kind, DbErrorKind::RowNotLocated);
    }

    void notUpdatable() {
        DataSet ds(m_db.get());
        QVERIFY(ds.open(QStringLiteral("SELECT p.ID, p.Desc, a.Warehouse FROM Parts p JOIN AltPentrac a ON a.ID = "
                                       "p.ID"))
                    .has_value());
        // A joined query gets no table name, so it is not editable.
        QCOMPARE(ds.tableName(), QString());
        QVERIFY_THROWS_EXCEPTION(DbException, ds.edit());
        // Given the table, its own columns can be written, the joined one cannot.
        ds.setTableName(QStringLiteral("Parts"));
        ds.setField(QStringLiteral("Desc"), QStringLiteral("changed"));
        QVERIFY_THROWS_EXCEPTION(DbException, ds.setField(QStringLiteral("Warehouse"), QStringLiteral("X")));
        // The first joined row is p.ID 1, so Desc is written for ID 1.
        QVERIFY(ds.post().has_value());
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Desc FROM Parts WHERE ID = 1"))->toString(),
                 QStringLiteral("changed"));

        QVERIFY(ds.open(QStringLiteral("SELECT Desc, Price * 2 AS Twice FROM Parts")).has_value());
        // A single-table query with a computed column still finds its table.
        QCOMPARE(ds.tableName(), QStringLiteral("Parts"));
        // Twice is computed and belongs to no table column, so it cannot be set.
        QVERIFY_THROWS_EXCEPTION(DbException, ds.setField(QStringLiteral("Twice"), 1));
        ds.setField(QStringLiteral("Desc"), QStringLiteral("x"));
        auto posted = ds.post();
        // No ID was selected, so post has no key to find the row by and fails with a Usage error
        // rather than an engine error.
        QVERIFY(!posted); // no ID to write by
        QCOMPARE(posted.error().kind, DbErrorKind::Usage);
    }

    void locate_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        // The options travel as an int and are turned back into LocateOptions in locate().
        QTest::addColumn<int>("options");
        QTest::addColumn<qint64>("expectedId"); // 0: not found
        const int exact = 0;
        const int nocase = DataSet::CaseInsensitive;
        const int prefix = DataSet::CaseInsensitive | DataSet::PartialKey;
        const auto text = [](const char* s) { return QVariant(QString::fromUtf8(s)); };
        QTest::newRow("exact") << "PentracPartName" << text("el90-grv-4") << exact << qint64(3);
        QTest::newRow("exact is case-sensitive") << "PentracPartName" << text("EL90-GRV-4") << exact << qint64(0);
        // Both EL90-GRV-2 and el90-grv-4 fold to el90-grv-*, but only ID1 matches -2. The ID it
        // finds, below the starting row 3, shows that the search runs from the top.
        QTest::newRow("case-insensitive finds first") << "PentracPartName" << text("EL90-grv-2") << nocase << qint64(1);
        // Without PartialKey the whole text must match, so el90 alone finds nothing.
        QTest::newRow("case-insensitive whole text only") << "PentracPartName" << text("el90") << nocase << qint64(0);
        QTest::newRow("prefix") << "PentracPartName" << text("el90-GRV") << prefix << qint64(1);
        QTest::newRow("prefix not inside") << "PentracPartName" << text("GRV") << prefix << qint64(0);
        QTest::newRow("prefix longer than text") << "PentracPartName" << text("CPL-GRV-2-X") << prefix << qint64(0);
        // With PartialKey but no CaseInsensitive, el9 matches only the lower-case el90-grv-4
        // (ID3).
        QTest::newRow("case-sensitive prefix")
            << "PentracPartName" << text("el9") << int(DataSet::PartialKey) << qint64(3);
        QTest::newRow("number") << "ListNo" << QVariant(40) << exact << qint64(4);
        // Text 20 matches the integer ListNo 20.
        QTest::newRow("number as text") << "ListNo" << text("20") << exact << qint64(3);
        // The integer 31 equals the REAL 31.0 of ID3.
        QTest::newRow("real equals integer") << "Price" << QVariant(31) << exact << qint64(3);
        QTest::newRow("real") << "Price" << QVariant(4.25) << exact << qint64(2);
        // A null QVariant matches a NULL Qty, and only ID1 has one.
        QTest::newRow("null") << "Qty" << QVariant() << exact << qint64(1);
        QTest::newRow("negative") << "Qty" << QVariant(-2) << exact << qint64(4);
        QTest::newRow("date") << "PriceDate" << QVariant(QDate(2024, 3, 1)) << exact << qint64(1);
        QTest::newRow("no such value") << "ListNo" << QVariant(99) << exact << qint64(0);
        // Empty text matches neither the NULL Qty of ID1 nor the 0 of ID3.
        QTest::newRow("empty text is not null") << "Qty" << text("") << nocase << qint64(0);
    }
    void locate() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(int, options);
        QFETCH(qint64, expectedId);
        DataSet ds(m_db.get());
        QVERIFY(ds.open(QStringLiteral("SELECT * FROM Parts ORDER BY ID")).has_value());
        // Starting on row 2 (ID3) means a miss can be seen to leave the cursor where it was.
        QVERIFY(ds.moveTo(2));
        const bool found = ds.locate(field, value, DataSet::LocateOptions(options));
        QCOMPARE(found, expectedId != 0);
        // Not found: the current row stays where it was.
        QCOMPARE(ds.integer(QStringLiteral("ID")), found ? expectedId : 3);
    }

    void locateTwoFields() {
        DataSet ds(m_db.get());
        QVERIFY(ds.open(QStringLiteral("SELECT * FROM AltPentrac ORDER BY ID")).has_value());
        // Both fields must match on the same row. Ignoring case, a1/hou is ID2.
        QVERIFY(ds.locate(QStringLiteral("Pentrac"), QStringLiteral("a1"), QStringLiteral("Warehouse"),
                          QStringLiteral("hou"), DataSet::CaseInsensitive));
        QCOMPARE(ds.integer(QStringLiteral("ID")), 2);
        // Case-sensitive, the lower-case values match nothing and the cursor stays on ID2.
        QVERIFY(!ds.locate(QStringLiteral("Pentrac"), QStringLiteral("a1"), QStringLiteral("Warehouse"),
                           QStringLiteral("hou")));
        QCOMPARE(ds.integer(QStringLiteral("ID")), 2);
        // B2 and DAL exist, but never on the same row.
        QVERIFY(!ds.locate(QStringLiteral("Pentrac"), QStringLiteral("B2"), QStringLiteral("Warehouse"),
                           QStringLiteral("DAL")));
        // An unknown field throws instead of returning false.
        QVERIFY_THROWS_EXCEPTION(DbException, ds.locate(QStringLiteral("Pentrac"), QStringLiteral("B2"),
                                                        QStringLiteral("Branch"), QStringLiteral("DAL")));
    }

    void rollbackUndoesDataSetPosts() {
        DataSet ds(m_db.get());
        QVERIFY(ds.open(QStringLiteral("SELECT * FROM Parts ORDER BY ID")).has_value());
        try {
            // tx covers the three posts. The test expects it to undo them when the exception
            // leaves this scope without a commit.
            Transaction tx(*m_db);
            for (int i = 0; i < 3; ++i) {
                ds.append();
                ds.setField(QStringLiteral("PentracPartName"), QStringLiteral("BULK-%1").arg(i));
                // DbCheck turns a failed result into a thrown DbException.
                DbCheck(ds.post());
            }
            ds.append();
            // ID 1 already exists, so the engine refuses the insert and the error kind is Engine.
            ds.setField(QStringLiteral("ID"), 1); // taken: the post fails
            DbCheck(ds.post());
            QFAIL("duplicate ID posted");
        } catch (const DbException& e) {
            QCOMPARE(e.kind(), DbErrorKind::Engine);
        }
        // The failed insert is still pending and is dropped before reopening.
        ds.cancel();
        QVERIFY(ds.open().has_value());
        // Only the four seeds remain, and no BULK-name prefix is found.
        QCOMPARE(ds.recordCount(), 4);
        QVERIFY(!ds.locate(QStringLiteral("PentracPartName"), QStringLiteral("BULK"), DataSet::PartialKey));
    }

    void largeResult() {
        // This adds rows P1 to P20000 with ListNo i % 97 (0 to 96) and Desc 'Pipe i ft'.
        QVERIFY(m_db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                          "20000) INSERT INTO Parts (PentracPartName, ListNo, Desc, Price) SELECT "
                                          "'P' || i, i % 97, 'Pipe ' || i || ' ft', i / 4.0 FROM n"))
                    .has_value());
        DataSet ds(m_db.get());
        // LIKE ignores case, so '%pipe 1%' matches only the generated rows, never the seeds.
        QVERIFY(ds.open(QStringLiteral("SELECT * FROM Parts WHERE Desc LIKE ? ORDER BY ListNo, PentracPartName"),
                        {QStringLiteral("%pipe 1%")})
                    .has_value());
        const qint64 expected =
            m_db->scalar(QStringLiteral("SELECT count(*) FROM Parts WHERE Desc LIKE '%pipe 1%'"))->toLongLong();
        QCOMPARE(ds.recordCount(), expected);
        // Pipe 19999 ft contains pipe 1, so P19999 is in the result.
        QVERIFY(ds.locate(QStringLiteral("PentracPartName"), QStringLiteral("P19999")));
        ds.last();
        // valueAt reads any row without moving. Sorted by ListNo, the first row has 0 and the last
        // has 96.
        QCOMPARE(ds.valueAt(0, ds.fieldIndex(QStringLiteral("ListNo"))), QVariant(qint64(0)));
        QCOMPARE(ds.integer(QStringLiteral("ListNo")), 96);
    }

    // A data set that read only its first rows answers every question as if it had read them all:
    // each reads what it needs.
    void firstRowsReadTheRestOnDemand_data() {
        // Each question is a different call that must read the rows still pending.
        QTest::addColumn<int>("question");
        QTest::newRow("record count") << 0;
        QTest::newRow("value of a later row") << 1;
        QTest::newRow("move to a later row") << 2;
        QTest::newRow("locate a later row") << 3;
        QTest::newRow("walk with next") << 4;
        QTest::newRow("last") << 5;
    }
    void firstRowsReadTheRestOnDemand() {
        QFETCH(int, question);
        const QString sql = QStringLiteral("SELECT * FROM Parts ORDER BY ListNo");
        DataSet all(m_db.get());
        QVERIFY(all.open(sql).has_value());
        DataSet ds(m_db.get());
        ds.setSql(sql);
        // openFirstRows reads only the given number of rows and leaves the rest pending.
        QVERIFY(ds.openFirstRows(1).has_value());
        QVERIFY(ds.openFirstRows(1).has_value()); // a reopen while reading starts over
        QCOMPARE(ds.fetchedCount(), 1);
        QVERIFY(ds.fetchPending());
        QVERIFY(!ds.isEmpty());
        QCOMPARE(ds.integer(QStringLiteral("ListNo")), 10);
        const int name = ds.fieldIndex(QStringLiteral("PentracPartName"));
        switch (question) {
        case 0:
            QCOMPARE(ds.recordCount(), 4);
            break;
        case 1:
            QCOMPARE(ds.valueAt(2, name), QVariant(QStringLiteral("EL90-GRV-2")));
            // valueAt reads only up to the row asked for: row 2 makes three rows read.
            QCOMPARE(ds.fetchedCount(), 3);
            break;
        case 2:
            QVERIFY(ds.moveTo(3));
            QCOMPARE(ds.text(QStringLiteral("PentracPartName")), QStringLiteral("CPL-GRV-2"));
            break;
        case 3:
            QVERIFY(ds.locate(QStringLiteral("PentracPartName"), QStringLiteral("CPL-GRV-2")));
            QCOMPARE(ds.recNo(), 3);
            // A miss reads every row yet leaves the cursor on the row found before.
            QVERIFY(!ds.locate(QStringLiteral("PentracPartName"), QStringLiteral("nothing")));
            QCOMPARE(ds.recNo(), 3);
            break;
        case 4: {
            int rows = 0;
            for (ds.first(); !ds.eof(); ds.next())
                ++rows;
            QCOMPARE(rows, 4);
            break;
        }
        case 5:
            ds.last();
            QCOMPARE(ds.recNo(), 3);
            break;
        }
        // Whatever was asked, the rows are the full result's.
        QCOMPARE(ds.recordCount(), all.recordCount());
        QVERIFY(!ds.fetchPending());
        for (int row = 0; row < 4; ++row)
            QCOMPARE(ds.valueAt(row, name), all.valueAt(row, name));
    }

    // A result still being read holds the file: a write of ours on any connection reads the rest
    // first instead of waiting for that lock and failing, and the rows read are those of before.
    void writeOnTheFileReadsTheRestFirst() {
        DataSet ds(m_db.get());
        ds.setSql(QStringLiteral("SELECT * FROM Parts ORDER BY ListNo"));
        // One row has been read and the rest are still pending.
        QVERIFY(ds.openFirstRows(1).has_value());
        Connection other;
        QVERIFY(other.open(m_path, Password).has_value());
        // Writing through another connection is expected to make ds read its remaining rows first,
        // so the update succeeds on all 4 rows.
        auto written = other.exec(QStringLiteral("UPDATE Parts SET Desc = 'changed'"));
        QVERIFY2(written.has_value(), written ? "" : qPrintable(written.error().message));
        QCOMPARE(*written, 4);
        QVERIFY(!ds.fetchPending());
        QCOMPARE(ds.fetchedCount(), 4);
        // Row 3 (ListNo 40) keeps the Desc it had before the update.
        QCOMPARE(ds.valueAt(3, ds.fieldIndex(QStringLiteral("Desc"))),
                 QVariant(QStringLiteral("Coupling grooved 2\"")));

        // An edit of the data set itself while it reads: the rest is read, then the row written.
        QVERIFY(ds.openFirstRows(1).has_value());
        // This starts an edit on the ListNo 10 row (ID2) while three rows are still pending.
        ds.setField(QStringLiteral("Qty"), 9);
        QVERIFY(ds.post().has_value());
        QCOMPARE(ds.recordCount(), 4);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT Qty FROM Parts WHERE ListNo = 10"))->toInt(), 9);
    }

    // The engine failing on a later row: the rows before stay, the failure is told, not swallowed.
    void failureWhileReadingLaterRows() {
        DataSet ds(m_db.get());
        // MID fails for a start below 1: the fourth row (ListNo 40) makes it 0. In ID order the
        // engine computes each row as it is read.
        ds.setSql(QStringLiteral("SELECT ID, MID(Desc, 4 - ListNo / 10) AS Part FROM Parts ORDER BY ID"));
        QVERIFY(ds.openFirstRows(2).has_value());
        // ID3 is read, then ID4 fails, so the two rows from openFirstRows plus one make three.
        const auto more = ds.fetchMore(10);
        QVERIFY(!more.has_value());
        QVERIFY(more.error().message.contains(QLatin1String("Invalid procedure call")));
        QCOMPARE(ds.fetchedCount(), 3);
        QVERIFY(!ds.fetchPending());
        // The failure is kept in fetchError, and reading stops rather than staying pending.
        QVERIFY(ds.fetchError().has_value());
        // recordCount does not retry and reports the three rows read.
        QCOMPARE(ds.recordCount(), 3);
        // Rerunning the SQL reaches the same failing row.
        QVERIFY(ds.open().error().message.contains(QLatin1String("Invalid procedure call")));
    }

private:
    // The temporary folder that holds the test file for one slot.
    std::unique_ptr<TestEnvironment> m_env;
    // The connection that created and seeded the file. Each slot's DataSets use it.
    std::unique_ptr<Connection> m_db;
    QString m_path;
    // Written by the query observer with the latest SQL given to the engine.
    QString m_lastQuery;
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_DataSet.moc"
