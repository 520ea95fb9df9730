/*
 * Checks the companies, saveas and newbook commands through the command-line program. Rows turns a
 * whole database into text so that two files can be compared. SpilledWriter keeps a sqlcipher
 * shell in another process inside an open write transaction, so the book has uncommitted pages in
 * its file and the originals in its journal. makeCompanies builds a company database of two rows,
 * one whose name holds a comma and quotes. The consistency test takes one copy while that writer
 * holds the book. It takes another from a snapshot of the file and journal, which is the state a
 * crashed writer leaves.
 */
#include "CliRunner.h"
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "app/SettingsStore.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/SchemaFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// Every row of every table, as text: what a copy must hold.
QString Rows(const QString& path) {
    // On failure Rows returns a short marker instead of a dump, so a QCOMPARE of two results shows
    // which side could not be read.
    Connection book;
    if (!book.open(path, DatabasePassword()))
        return QStringLiteral("cannot open");
    // integrity_check answers the single value "ok" for a sound database. Anything else, or no
    // answer, counts as damage, so a corrupt copy that still opens cannot compare equal.
    const auto check = book.scalar(QStringLiteral("PRAGMA integrity_check"));
    if (!check || check->toString() != QLatin1String("ok"))
        return QStringLiteral("damaged");
    QString text;
    for (const QString& table : book.tableNames()) {
        DataSet rows(&book);
        // Ordering by rowid fixes the row order, so the dumps of a source and its copy can be
        // compared as plain strings.
        if (!rows.open(QStringLiteral("SELECT * FROM ") + Connection::quoteIdentifier(table) +
                       QStringLiteral(" ORDER BY rowid")))
            return QStringLiteral("unreadable ") + table;
        // Each row becomes the table name followed by each column value after a '|'. A Parts row
        // holding 1 and PIPE becomes "Parts|1|PIPE".
        for (rows.first(); !rows.eof(); rows.next()) {
            text += table;
            for (int column = 0; column < rows.fieldCount(); ++column)
                text += QLatin1Char('|') + rows.value(column).toString();
            text += QLatin1Char('\n');
        }
    }
    return text;
}

// Another program in the middle of a transaction too large for its cache: its pages are already
// in the book's file and the old ones in its journal. (Another process: a lock of this one would
// be dropped as soon as any of its files on the book is closed.)
class SpilledWriter {
public:
    // The journal path is the book path plus "-journal", the name SQLite gives the rollback
    // journal.
    explicit SpilledWriter(const QString& path)
        : m_journal(path + QStringLiteral("-journal")) {
        m_process.start(QStringLiteral("sqlcipher"), {path});
        // If the shell cannot start, nothing is written and no journal appears, so ok() reports
        // the failure.
        if (!m_process.waitForStarted())
            return;
        // A cache of eight pages cannot hold an update of every Parts row, so SQLite writes
        // changed pages into the file before any commit and keeps the originals in the journal.
        // BEGIN has no COMMIT, so the transaction stays open. The shell only prints the selected
        // text after the update has run, and that output is what waitForReadyRead waits for, for
        // up to 30 seconds.
        m_process.write("PRAGMA key = '" + DatabasePassword().toUtf8() +
                        "';\n"
                        "PRAGMA cache_size = 8;\n"
                        "BEGIN;\n"
                        "UPDATE Parts SET \"Desc\" = 'CHANGED ' || \"Desc\";\n"
                        "SELECT 'spilled';\n");
        m_process.waitForReadyRead(30000);
    }
    ~SpilledWriter() {
        // Killing the shell ends it without a commit. After rollBack it has already exited.
        m_process.kill();
        m_process.waitForFinished();
    }
    // The journal exists only once the transaction has written to the book, which is the state the
    // test needs.
    bool ok() const { return QFile::exists(m_journal); }
    void rollBack() {
        // Closing standard input after ROLLBACK lets the shell exit, which releases its lock on
        // the book.
        m_process.write("ROLLBACK;\n");
        m_process.closeWriteChannel();
        m_process.waitForFinished(30000);
    }

private:
    QString m_journal;
    QProcess m_process;
};

} // namespace

// The company commands run the company window's and the copies' core code.
class TestCliCompanies : public QObject {
    Q_OBJECT

private:
    // Returns an empty string on any failure. The first test checks for that before using the
    // path.
    QString makeCompanies(TestEnvironment& env) {
        const QString path = env.root() + QStringLiteral("PrbComp.mdb");
        if (!CreateDatabaseFromSchema(path, QStringLiteral("XPrbComp"), DatabasePassword()))
            return {};
        Connection db;
        // The first name holds a comma and double quotes to test CSV quoting. The second has an
        // empty FilePrefix, and neither row sets PRPfile or the columns after it.
        if (!db.open(path, DatabasePassword()) ||
            !db.exec(QStringLiteral("INSERT INTO Company (Company, PentracCustomerID, FilePrefix, Warehouse) VALUES "
                                    "('Zeta, \"North\" Fire', '2001', 'ZNF', 'W1'), ('Acme Sprinkler', '1001', '', "
                                    "'W2')")))
            return {};
        return path;
    }

private Q_SLOTS:
    void companiesAreListed() {
        TestEnvironment env;
        const QString companies = makeCompanies(env);
        QVERIFY(!companies.isEmpty());
        const CliRun plain = RunCli({QStringLiteral("companies"), companies});
        QCOMPARE(plain.status, 0);
        const QStringList lines = plain.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A header line and one line for each of the two companies.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).startsWith(QStringLiteral("ID\tCompany\tPentracCustomerID\tFilePrefix\tPRPfile")));
        // Acme is listed first even though its ID is larger, so the listing is not in ID order.
        // The columns the insert left out show the values the schema supplies.
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("2\tAcme Sprinkler\t1001\t\tPRBprint.prp\t1\t0")),
                 qPrintable(lines.at(1)));
        const CliRun csv = RunCli({QStringLiteral("companies"), companies, QStringLiteral("--csv")});
        QCOMPARE(csv.status, 0);
        // In CSV the field with a comma is quoted and its inner quotes are doubled: Zeta, "North"
        // Fire becomes "Zeta, ""North"" Fire".
        QVERIFY2(csv.out.contains(QStringLiteral("1,\"Zeta, \"\"North\"\" Fire\",2001,ZNF,")), qPrintable(csv.out));

        const CliRun notThere = RunCli({QStringLiteral("companies"), env.root() + QStringLiteral("none.mdb")});
        QCOMPARE(notThere.status, 1);
        QVERIFY(notThere.err.contains(QStringLiteral("cannot find the company database")));
    }

    void saveAsCopiesButNeverOverTheBook() {
        TestEnvironment env;
        const QString book = MakeTestBook(env.root() + QStringLiteral("book.prb"));
        QVERIFY(!book.isEmpty());
        // "./book.prb" names the book itself through a different path, so the command must compare
        // resolved files, not strings.
        const CliRun same = RunCli(
            {QStringLiteral("saveas"), book, QStringLiteral("--out"), env.root() + QStringLiteral("./book.prb")});
        QCOMPARE(same.status, 1);
        QVERIFY(same.err.contains(QStringLiteral("is the book itself")));

        const QString copy = env.root() + QStringLiteral("copy.prb");
        // A copy killed before its end left its temporary file: the next one clears it away.
        const QString leftover = env.writeFile(QStringLiteral(".copy.prb.Ab12Cd"), "half a copy");
        QCOMPARE(RunCli({QStringLiteral("saveas"), book, QStringLiteral("--out"), copy}).status, 0);
        QCOMPARE(Rows(copy), Rows(book));
        QVERIFY(!QFile::exists(leftover));
        // An existing file is replaced only when asked.
        QCOMPARE(RunCli({QStringLiteral("saveas"), book, QStringLiteral("--out"), copy}).status, 1);
        QCOMPARE(
            RunCli({QStringLiteral("saveas"), book, QStringLiteral("--out"), copy, QStringLiteral("--replace")}).status,
            0);
    }

    // A copy taken while another program writes the book waits for it and holds the book as it
    // was committed; a journal left by a crashed writer is rolled back before the copy is taken.
    void saveAsCopiesAConsistentBook() {
        TestEnvironment env;
        // Parts gets 1500 parts so that it outgrows the writer's eight-page cache.
        const QString book = MakeLargeTestBook(env.root() + QStringLiteral("book.prb"), 1500);
        QVERIFY(!book.isEmpty());
        // The dump before any change is what every copy in this test must equal.
        const QString committed = Rows(book);
        QVERIFY(committed.contains(QStringLiteral("Parts|")));
        const QString crashed = env.root() + QStringLiteral("crashed.prb");
        {
            SpilledWriter writer(book);
            QVERIFY(writer.ok());
            // The state a writer that died now leaves behind: its half-written file and its journal.
            QVERIFY(QFile::copy(book, crashed));
            QVERIFY(QFile::copy(book + QStringLiteral("-journal"), crashed + QStringLiteral("-journal")));

            // The copy runs as its own process so that it can start while the writer still holds
            // the book.
            QProcess copying;
            copying.start(
                QCoreApplication::applicationDirPath() + QStringLiteral("/halvorn-pricing-cli"),
                {QStringLiteral("saveas"), book, QStringLiteral("--out"), env.root() + QStringLiteral("during.prb")});
            QVERIFY(copying.waitForStarted());
            // The wait lets the copy reach the locked book before the rollback releases it. The
            // copy must then finish with status 0 and hold the committed rows, not the CHANGED
            // descriptions.
            QTest::qWait(1000);
            writer.rollBack();
            QVERIFY(copying.waitForFinished(60000));
            QCOMPARE(copying.exitCode(), 0);
        }
        QCOMPARE(Rows(env.root() + QStringLiteral("during.prb")), committed);

        const QString fromCrashed = env.root() + QStringLiteral("from-crashed.prb");
        // The snapshot carries a hot journal. Opening it rolls the journal back, which SQLite
        // does, so the copy must again equal the committed dump.
        const CliRun run = RunCli({QStringLiteral("saveas"), crashed, QStringLiteral("--out"), fromCrashed});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.startsWith(QStringLiteral("Copied ")));
        QCOMPARE(Rows(fromCrashed), committed);
    }

    void newBookHoldsThePrintableItemsOfTheCompany() {
        TestEnvironment env;
        const QString companies = makeCompanies(env);
        const QString book = MakeTestBook(env.root() + QStringLiteral("book.prb"));
        Connection source;
        QVERIFY(source.open(book, DatabasePassword()));
        // Marks every part whose ID is a multiple of three as printable, and counts those parts as
        // the number the new book must hold.
        QVERIFY(source.exec(QStringLiteral("UPDATE Parts SET PBinclude = (ID % 3 = 0)")));
        const int printable =
            source.scalar(QStringLiteral("SELECT count(*) FROM Parts WHERE PBinclude")).value_or(0).toInt();
        QVERIFY(printable > 0);
        source.close();

        const QString target = env.root() + QStringLiteral("ZNF-new.prb");
        // 2001 is the PentracCustomerID of the Zeta company, so the message names that company.
        const CliRun run = RunCli({QStringLiteral("newbook"), book, QStringLiteral("--company"), QStringLiteral("2001"),
                                   QStringLiteral("--companies"), companies, QStringLiteral("--out"), target});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, target + QStringLiteral(" : New PRB file created with ") + QString::number(printable) +
                              QStringLiteral(" items for Zeta, \"North\" Fire\n"));
        Connection made;
        QVERIFY(made.open(target, DatabasePassword()));
        // The new book holds only the printable parts, and its System row names the chosen
        // company.
        QCOMPARE(made.scalar(QStringLiteral("SELECT count(*) FROM Parts")).value_or(-1).toInt(), printable);
        QCOMPARE(made.scalar(QStringLiteral("SELECT Company FROM System")).value_or(QVariant()).toString(),
                 QStringLiteral("Zeta, \"North\" Fire"));

        const CliRun unknown = RunCli({QStringLiteral("newbook"), book, QStringLiteral("--company"),
                                       QStringLiteral("999"), QStringLiteral("--companies"), companies,
                                       QStringLiteral("--out"), env.root() + QStringLiteral("x.prb")});
        // A customer ID that matches no company fails and leaves no file.
        QCOMPARE(unknown.status, 1);
        QVERIFY(!QFile::exists(env.root() + QStringLiteral("x.prb")));

        // An existing book is replaced only when asked.
        const QString before = Rows(target);
        QVERIFY(source.open(book, DatabasePassword()));
        // Marking every part printable ensures that a replaced book would differ from the one
        // before.
        QVERIFY(source.exec(QStringLiteral("UPDATE Parts SET PBinclude = 1")));
        source.close();
        const QStringList again{
            QStringLiteral("newbook"),     book,      QStringLiteral("--company"), QStringLiteral("2001"),
            QStringLiteral("--companies"), companies, QStringLiteral("--out"),     target};
        const CliRun refused = RunCli(again);
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("give --replace")), qPrintable(refused.err));
        QCOMPARE(Rows(target), before);
        // The copy keeps `again` unchanged, and --replace is added only to this run.
        QCOMPARE(RunCli(QStringList(again) << QStringLiteral("--replace")).status, 0);
        QVERIFY(Rows(target) != before);
    }

    // As the window: a book with no part marked for printing makes no new book.
    void newBookWithoutPrintablePartsStops() {
        TestEnvironment env;
        const QString companies = makeCompanies(env);
        const QString book = MakeTestBook(env.root() + QStringLiteral("book.prb"));
        Connection source;
        QVERIFY(source.open(book, DatabasePassword()));
        QVERIFY(source.exec(QStringLiteral("UPDATE Parts SET PBinclude = 0")));
        source.close();
        const QString target = env.root() + QStringLiteral("none.prb");
        const CliRun run = RunCli({QStringLiteral("newbook"), book, QStringLiteral("--company"), QStringLiteral("2001"),
                                   QStringLiteral("--companies"), companies, QStringLiteral("--out"), target});
        // With no printable part the run fails before writing, leaving neither the target nor a
        // temporary file matching ".none.prb*".
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("File contains no records with \"Print\" checked.")),
                 qPrintable(run.err));
        QVERIFY(!QFile::exists(target));
        QCOMPARE(QDir(env.root()).entryList({QStringLiteral(".none.prb*")}, QDir::Files | QDir::Hidden).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCliCompanies)
#include "tst_CliCompanies.moc"
