/*
 * Checks that commands make files they did not write prove what they are before reading or writing
 * them. Exec runs SQL on a file it may create, EndlessView swaps a table for a view that never
 * ends, and Scalar reads one value or a marker. Each test builds its files in a fresh environment.
 * It then expects status 1, a message that names the missing or wrong part, and no output or
 * changed data. Unkeyed copies made by ExportUnkeyed must still be accepted once they have the
 * tables required.
 */
#include "CliRunner.h"
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "app/SettingsStore.h"
#include "engine/Connection.h"
#include "engine/SchemaFiles.h"

#include <QFile>
#include <QTest>

namespace {

// A query that never ends: the rows of a view over it go on for ever.
const QString Endless =
    QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n AS ID, 'PIPE' AS "
                   "Desc, 1.5 AS Price, 0 AS Qty, n AS ListNo, 'P' || n AS PentracPartName, 1 AS PBinclude, "
                   "'Z' || n AS Partno, n AS Company, '' AS CatNo, '' AS CatName FROM r ORDER BY n DESC");

// The Create mode lets the same call make the print settings and old book files, which do not
// exist before it.
bool Exec(const QString& path, const QString& password, const QString& sql) {
    Connection connection;
    return connection.open(path, password, Connection::OpenMode::Create) && connection.exec(sql);
}

// Replaces a table of a keyed file by a view that never ends.
bool EndlessView(const QString& path, const QString& table) {
    // The %1 is used twice, for the table dropped and the view made. The view has columns named
    // like those of Parts, System and Company, so one query serves every table. Its ORDER BY n
    // DESC needs every row before it can return the first, so any read of the view never finishes.
    return Exec(path, DatabasePassword(),
                QStringLiteral("DROP TABLE %1; CREATE VIEW %1 AS %2").arg(Connection::quoteIdentifier(table), Endless));
}

// The markers are text, so a failed open or query compares unequal instead of passing as an empty
// value.
QVariant Scalar(const QString& path, const QString& sql) {
    Connection connection;
    if (!connection.open(path, DatabasePassword()))
        return QStringLiteral("not opened");
    return connection.scalar(sql).value_or(QVariant(QStringLiteral("failed")));
}

} // namespace

// Files the program did not write prove what they are before anything is read or written from
// them; a view that never ends in place of a table hangs no command.
class TestCliForeignFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row names the table to replace, the arguments with @book, @out and @prp placeholders,
    // and the end of the message expected.
    void bookWithAnEndlessViewIsRefused_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString parts = QStringLiteral("its Parts is a view, not a table");
        const QString system = QStringLiteral("its System is a view, not a table");
        QTest::newRow("search") << "Parts" << QStringList{"search", "@book"} << parts;
        QTest::newRow("po totals") << "Parts" << QStringList{"po", "@book", "--totals"} << parts;
        QTest::newRow("export") << "Parts" << QStringList{"export", "@book", "--format", "csv", "--out", "@out"}
                                << parts;
        QTest::newRow("print") << "Parts" << QStringList{"print", "@book", "--text", "@out"} << parts;
        QTest::newRow("marks restore") << "Parts" << QStringList{"marks", "@book", "--restore", "@prp"} << parts;
        QTest::newRow("system of search") << "System" << QStringList{"search", "@book"} << system;
        QTest::newRow("system of export")
            << "System" << QStringList{"export", "@book", "--format", "csv", "--out", "@out"} << system;
    }

    void bookWithAnEndlessViewIsRefused() {
        QFETCH(QString, table);
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        TestEnvironment env;
        const QString book = MakeTestBook(env.root() + QStringLiteral("Hostile.prb"));
        // A print settings file of the columns it is read by.
        const QString prp = env.root() + QStringLiteral("Good.prp");
        // An empty password makes a file opened without a key.
        QVERIFY(Exec(prp, QString(),
                     QStringLiteral("CREATE TABLE parts (Listno TEXT, PentracPartName TEXT, PBinclude INTEGER, "
                                    "CatNo TEXT); INSERT INTO parts VALUES ('100', 'P1', 1, '01')")));
        QVERIFY(EndlessView(book, table));
        // Only whole arguments equal to a placeholder are replaced.
        for (QString& argument : arguments) {
            if (argument == QLatin1String("@book"))
                argument = book;
            else if (argument == QLatin1String("@out"))
                argument = env.root() + QStringLiteral("out.txt");
            else if (argument == QLatin1String("@prp"))
                argument = prp;
        }
        const CliRun run = RunCli(arguments);
        // The run returning at all shows the view was refused before it was read. The command must
        // also not create out.txt.
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("not a price book: ") + message), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(env.root() + QStringLiteral("out.txt")));
    }

    // The companies of a company database whose Company never ends; a new book from a book
    // whose Parts never ends.
    void companiesAndNewBookRefuseEndlessViews() {
        TestEnvironment env;
        const QString companies = env.root() + QStringLiteral("PrbComp.mdb");
        QVERIFY(CreateDatabaseFromSchema(companies, QStringLiteral("XPrbComp"), DatabasePassword()));
        // The company's PentracCustomerID 1001 matches the --company given below, so only the
        // endless Parts stands in the way.
        QVERIFY(Exec(companies, DatabasePassword(),
                     QStringLiteral("INSERT INTO Company (Company, PentracCustomerID) VALUES ('Acme', '1001')")));
        const QString book = MakeTestBook(env.root() + QStringLiteral("Hostile.prb"));
        QVERIFY(EndlessView(book, QStringLiteral("Parts")));
        const QString target = env.root() + QStringLiteral("New.prb");
        const CliRun newBook =
            RunCli({QStringLiteral("newbook"), book, QStringLiteral("--company"), QStringLiteral("1001"),
                    QStringLiteral("--companies"), companies, QStringLiteral("--out"), target});
        QCOMPARE(newBook.status, 1);
        QVERIFY2(newBook.err.contains(QStringLiteral("not a price book: its Parts is a view")),
                 qPrintable(newBook.err));
        QVERIFY(!QFileInfo::exists(target));

        // The company table is made endless only after the newbook run, which needed a readable
        // company list.
        QVERIFY(EndlessView(companies, QStringLiteral("Company")));
        const CliRun listed = RunCli({QStringLiteral("companies"), companies});
        QCOMPARE(listed.status, 1);
        QVERIFY2(listed.err.contains(QStringLiteral("not a company database: its Company is a view, not a table")),
                 qPrintable(listed.err));
    }

    // A print settings file without keys and marks would uncheck every part; an old book
    // without prices would set every old price to 0. Both are refused, the book unchanged.
    void filesWithoutTheColumnsReadAreRefused() {
        TestEnvironment env;
        const QString book = MakeTestBook(env.root() + QStringLiteral("Book.prb"));
        // Every mark set to 1 and every old price set to 7 make any change by a refused run
        // visible.
        QVERIFY(Exec(book, DatabasePassword(), QStringLiteral("UPDATE Parts SET PBinclude = 1, PriceOther = 7")));
        const QString marksBefore =
            Scalar(book, QStringLiteral("SELECT group_concat(PBinclude) FROM Parts")).toString();

        const QString prp = env.root() + QStringLiteral("Plain.prp");
        // A parts table of only ID and Desc lacks the key and mark columns that restore needs.
        QVERIFY(Exec(prp, QString(),
                     QStringLiteral("CREATE TABLE parts (ID INTEGER PRIMARY KEY, Desc TEXT); "
                                    "INSERT INTO parts (Desc) VALUES ('PIPE')")));
        const CliRun restored = RunCli({QStringLiteral("marks"), book, QStringLiteral("--restore"), prp});
        QCOMPARE(restored.status, 1);
        QVERIFY2(restored.err.contains(QStringLiteral("is not a print settings file: its parts table has no Listno, "
                                                      "PentracPartName, PBinclude columns")),
                 qPrintable(restored.err));
        // The marks read back exactly as before, so the refused restore changed no part.
        QCOMPARE(Scalar(book, QStringLiteral("SELECT group_concat(PBinclude) FROM Parts")).toString(), marksBefore);

        const QString old = env.root() + QStringLiteral("Old.prb");
        // The old book has parts with keys but no Price column, from which compare would take
        // every old price as 0.
        QVERIFY(Exec(old, QString(),
                     QStringLiteral("CREATE TABLE parts (ID INTEGER PRIMARY KEY, Desc TEXT, ListNo TEXT, Partno TEXT); "
                                    "INSERT INTO parts (Desc, ListNo, Partno) SELECT Desc, ListNo, Partno FROM "
                                    "(SELECT 'PIPE' AS Desc, '100' AS ListNo, 'A' AS Partno)")));
        const CliRun compared = RunCli({QStringLiteral("compare"), book, QStringLiteral("--with"), old});
        QCOMPARE(compared.status, 1);
        QVERIFY2(compared.err.contains(QStringLiteral("is not a price book: its parts table has no Price column")),
                 qPrintable(compared.err));
        // No part's PriceOther moved off 7, so the refused compare wrote nothing.
        QCOMPARE(Scalar(book, QStringLiteral("SELECT count(*) FROM Parts WHERE PriceOther <> 7")).toInt(), 0);
    }

    // The categories and groups commands take plain files as the other commands do, once they
    // prove what they are.
    void categoriesAndGroupsTakePlainFiles() {
        TestEnvironment env;
        const QString book = MakeTestBook(env.root() + QStringLiteral("Book.prb"));
        const QString plainBook = env.root() + QStringLiteral("Plain.prb");
        // The plain copy is later opened with an empty password, so it can be read without the
        // key.
        QVERIFY(ExportUnkeyed(book, plainBook));
        const CliRun keyed = RunCli({QStringLiteral("categories"), book, QStringLiteral("--list")});
        QCOMPARE(keyed.status, 0);
        const CliRun plain = RunCli({QStringLiteral("categories"), plainBook, QStringLiteral("--list")});
        QVERIFY2(plain.status == 0, qPrintable(plain.err));
        // The plain book lists the same categories as the keyed one, and that listing is not
        // empty.
        QCOMPARE(plain.out, keyed.out);
        QVERIFY(!plain.out.isEmpty());

        const QString groups = env.root() + QStringLiteral("Groups.mdb");
        QVERIFY(CreateDatabaseFromSchema(groups, QStringLiteral("GroupsInit"), DatabasePassword()));
        // One group, GV, is added to the keyed database before its plain copy is made, so the
        // copy's listing must show it with markup 1.25 and on-factor 0.9.
        QVERIFY(Exec(groups, DatabasePassword(),
                     QStringLiteral("INSERT INTO GroupTypes (PN, GroupName, ListMarkUp, OnFactorDiscount) "
                                    "VALUES ('GV', 'Grooved valves', 1.25, 0.9)")));
        const QString plainGroups = env.root() + QStringLiteral("PlainGroups.mdb");
        QVERIFY(ExportUnkeyed(groups, plainGroups));
        const CliRun listed =
            RunCli({QStringLiteral("groups"), book, QStringLiteral("--groups"), plainGroups, QStringLiteral("--list")});
        QVERIFY2(listed.status == 0, qPrintable(listed.err));
        QVERIFY2(listed.out.contains(QStringLiteral("GV\tGrooved valves\t1.25\t0.9")), qPrintable(listed.out));

        // The keyed database is made endless only after the plain copy was taken, so the copy
        // stays readable.
        QVERIFY(EndlessView(groups, QStringLiteral("GroupTypes")));
        const CliRun endless =
            RunCli({QStringLiteral("groups"), book, QStringLiteral("--groups"), groups, QStringLiteral("--list")});
        QCOMPARE(endless.status, 1);
        QVERIFY2(endless.err.contains(QStringLiteral("not a groups database: its GroupTypes is a view, not a table")),
                 qPrintable(endless.err));
        // The plain book without its Categories table is refused with a message that names the
        // missing table.
        QVERIFY(Exec(plainBook, QString(), QStringLiteral("DROP TABLE Categories")));
        const CliRun noCategories = RunCli({QStringLiteral("categories"), plainBook, QStringLiteral("--list")});
        QCOMPARE(noCategories.status, 1);
        QVERIFY2(noCategories.err.contains(QStringLiteral("not a price book: it has no Categories table")),
                 qPrintable(noCategories.err));
    }

    // A damaged System or Categories page is damage to every command, never the oldest format.
    void damagedSmallTablesFailExportAndPrint_data() {
        // Each of the two small tables is damaged for each of the two commands, export and print.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("command");
        QTest::newRow("System, export") << "System"
                                        << "export";
        QTest::newRow("System, print") << "System"
                                       << "print";
        QTest::newRow("Categories, export") << "Categories"
                                            << "export";
        QTest::newRow("Categories, print") << "Categories"
                                           << "print";
    }

    void damagedSmallTablesFailExportAndPrint() {
        QFETCH(QString, table);
        QFETCH(QString, command);
        TestEnvironment env;
        const QString book = MakeTestBook(env.root() + QStringLiteral("Book.prb"));
        // Damaging the table's root page, the page where its tree starts, spoils that whole table.
        QVERIFY(DamagePage(book, RootPageOf(book, table)));
        const QString out = env.root() + QStringLiteral("out.txt");
        // Export needs a format and an output file. Print takes only a text output file.
        const QStringList arguments = command == QLatin1String("export")
                                          ? QStringList{command, book, "--format", "csv", "--out", out}
                                          : QStringList{command, book, "--text", out};
        const CliRun run = RunCli(arguments);
        // The run must fail with the corruption message and leave no output file.
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("File may be corrupted and need to be replaced.")),
                 qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestCliForeignFiles)
#include "tst_CliForeignFiles.moc"
