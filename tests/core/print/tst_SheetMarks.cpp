/*
 * Tests the marking of parts whose names appear in one spreadsheet column, the conversion of
 * column letters to a number, and the company variant that takes the file and column from company
 * settings. The same set of cells is written as an xlsx by WriteSheetXlsx, or taken from a
 * committed xls fixture by WriteSheetXls, so both workbook kinds go through the same scan.
 * MakeBook builds ten parts with only P-KEEP marked, and MarkedParts lists the marked names in ID
 * order. Each test compares that list after a run, which also shows that a failed or aborted run
 * left the book as it was.
 */
#include "CommittedFixtures.h"
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "app/SettingsStore.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "files/SpreadsheetWriter.h"
#include "print/CompanyPrintMarks.h"
#include "print/SheetMarks.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// The cells of the customer's spreadsheet (tests/fixtures/print/make_marks_xls.py writes the same
// into marks.xls): row, column, value.
struct Cell {
    // Row and column are 1-based, so column 28 is AB.
    int row;
    int column;
    QVariant value;
};
// Traced against the book: HEADER names no part; "  P-TRIM  " matches once trimmed; the number
// 12345 matches part "12345"; "p-case" misses P-CASE because case counts; P-DUP marks both parts
// of that name. Rows 22 to 71 are 50 empty cells past row 20, so the scan reaches P-AFTER-50 at
// row 72. Rows 73 to 123 are 51 empty cells, so it stops before row 124. P-COLUMN-A sits in column
// A and is never read.
const QList<Cell> sheetCells{
    {1, 28, QStringLiteral("HEADER")},      {3, 28, QStringLiteral("P-ONE")},
    {5, 28, QStringLiteral("  P-TRIM  ")},  {9, 28, 12345},
    {12, 28, QStringLiteral("p-case")},     {21, 28, QStringLiteral("P-DUP")},
    {72, 28, QStringLiteral("P-AFTER-50")}, {124, 28, QStringLiteral("P-AFTER-51")},
    {5, 1, QStringLiteral("P-COLUMN-A")},
};

QString WriteSheetXlsx(const QString& path) {
    // 124 rows of 28 columns: just enough for row 124 and column AB.
    QList<QVariantList> rows(124, QVariantList(28));
    for (const Cell& cell : sheetCells)
        rows[cell.row - 1][cell.column - 1] = cell.value;
    // Returns an empty path if WriteXlsx fails.
    return WriteXlsx(path, rows) ? path : QString();
}

QString WriteSheetXls(const QString& path) {
    QFile file(path);
    const QByteArray bytes = CommittedFixture(QStringLiteral("print/marks.xls"));
    // Returns an empty path if the fixture is empty or missing, or if not all of its bytes are
    // written.
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
}

// Part names of the book, and which of them start marked.
const QStringList partNames{QStringLiteral("P-ONE"),      QStringLiteral("P-TRIM"),     QStringLiteral("12345"),
                            QStringLiteral("P-CASE"),     QStringLiteral("P-DUP"),      QStringLiteral("P-DUP"),
                            QStringLiteral("P-AFTER-50"), QStringLiteral("P-AFTER-51"), QStringLiteral("P-COLUMN-A"),
                            QStringLiteral("P-KEEP")};

QString MakeBook(const QString& path) {
    QList<TestPart> parts;
    for (const QString& name : partNames) {
        TestPart part;
        part.pentrac = name;
        part.price = 10;
        parts << part;
    }
    if (MakeBookWithParts(path, parts).isEmpty())
        return {};
    Connection book;
    if (!book.open(path, DatabasePassword()) ||
        !book.exec(QStringLiteral("UPDATE Parts SET PBinclude = (PentracPartName = 'P-KEEP')")))
        return {};
    return path;
}

QStringList MarkedParts(Connection& book) {
    DataSet parts(&book);
    QStringList marked;
    // PBinclude used alone as the condition selects every part whose mark is not zero.
    if (!parts.open(QStringLiteral("SELECT PentracPartName FROM Parts WHERE PBinclude ORDER BY ID")))
        return {QStringLiteral("unreadable")};
    for (parts.first(); !parts.eof(); parts.next())
        marked << parts.text(QStringLiteral("PentracPartName"));
    return marked;
}

} // namespace

class TestSheetMarks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void columnLetters_data() {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<int>("column");
        QTest::newRow("A") << QStringLiteral("A") << 1;
        QTest::newRow("Z") << QStringLiteral("Z") << 26;
        // Two letters give first × 26 + second, e.g. AB = 1 × 26 + 2 = 28 and ZZ = 26 × 26 + 26 =
        // 702.
        QTest::newRow("AA") << QStringLiteral("AA") << 27;
        QTest::newRow("AB") << QStringLiteral("AB") << 28;
        QTest::newRow("ZZ") << QStringLiteral("ZZ") << 702;
        // Blank text gives column 1. Case and surrounding blanks do not matter, and a digit or a
        // third letter gives 0.
        QTest::newRow("blank") << QString() << 1;
        QTest::newRow("lower case") << QStringLiteral(" ab ") << 28;
        QTest::newRow("digit") << QStringLiteral("A1") << 0;
        QTest::newRow("three letters") << QStringLiteral("ABC") << 0;
    }
    void columnLetters() {
        QFETCH(QString, letters);
        QFETCH(int, column);
        QCOMPARE(ColumnFromLetters(letters), column);
    }

    // The rule of the scan on both kinds of workbook: names in column AB, trimmed, matched exactly
    // (case counts), every part of a name marked; empty cells in the first 20 rows never count,
    // 50 empty cells past row 20 go on, the 51st stops; unnamed parts keep their marks.
    void marksThePartsTheColumnNames_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("xlsx") << QStringLiteral("xlsx");
        QTest::newRow("xls") << QStringLiteral("xls");
    }
    void marksThePartsTheColumnNames() {
        QFETCH(QString, kind);
        TestEnvironment env;
        const QString sheet = kind == QLatin1String("xls") ? WriteSheetXls(env.root() + QStringLiteral("marks.xls"))
                                                           : WriteSheetXlsx(env.root() + QStringLiteral("marks.xlsx"));
        QVERIFY(!sheet.isEmpty());
        Connection book;
        QVERIFY(book.open(MakeBook(env.root() + QStringLiteral("book.prb")), DatabasePassword()));
        QStringList shown;
        MarkRun run;
        // Collects each status text, so the first, last and row-1 messages can be checked.
        run.status = [&shown](const QString& text) { shown << text; };
        const MarkOutcome outcome = MarkFromSpreadsheet(book, sheet, ColumnFromLetters(QStringLiteral("AB")), run);
        QVERIFY2(outcome.has_value(), outcome ? "" : qPrintable(outcome.error().text));
        QCOMPARE(MarkedParts(book),
                 (QStringList{QStringLiteral("P-ONE"), QStringLiteral("P-TRIM"), QStringLiteral("12345"),
                              QStringLiteral("P-DUP"), QStringLiteral("P-DUP"), QStringLiteral("P-AFTER-50"),
                              QStringLiteral("P-KEEP")}));
        // Six new marks: P-ONE, P-TRIM, 12345, both P-DUP parts and P-AFTER-50. P-KEEP was already
        // marked and is not counted.
        QCOMPARE(outcome->changed, 6);
        // 72 rows up to P-AFTER-50, plus the 51 empty rows that end the scan.
        QCOMPARE(outcome->examined, 72 + 51);
        QCOMPARE(shown.first(), QStringLiteral("Opening spreadsheet"));
        QVERIFY(shown.contains(QStringLiteral(" Restoring Print settings:  Checking: 1   Pentrac: HEADER")));
        QCOMPARE(shown.last(), QStringLiteral(" Restore Completed.  Opening file . . ."));

        // Marking again changes nothing more.
        const MarkOutcome again = MarkFromSpreadsheet(book, sheet, 28);
        QVERIFY(again);
        QCOMPARE(again->changed, 0);
    }

    void failuresChangeNothing() {
        TestEnvironment env;
        Connection book;
        QVERIFY(book.open(MakeBook(env.root() + QStringLiteral("book.prb")), DatabasePassword()));
        const QString missing = env.root() + QStringLiteral("none.xlsx");
        auto outcome = MarkFromSpreadsheet(book, missing, 28);
        QVERIFY(!outcome);
        QCOMPARE(outcome.error().text, QStringLiteral("Could not find file: ") + missing);
        QCOMPARE(outcome.error().caption, QStringLiteral("Could not set print settings"));

        // 2000 bytes of filler with an xls extension, so the workbook cannot be opened.
        const QString junk = env.writeFile(QStringLiteral("junk.xls"), QByteArray(2000, 'j'));
        outcome = MarkFromSpreadsheet(book, junk, 28);
        QVERIFY(!outcome);
        QVERIFY2(outcome.error().text.startsWith(QStringLiteral("The spreadsheet ") + junk +
                                                 QStringLiteral(" could not be opened.")),
                 qPrintable(outcome.error().text));
        QCOMPARE(outcome.error().caption, QStringLiteral("NOTHING DONE"));

        // Aborted part-way through the names: the marks already made are taken back.
        const QString sheet = WriteSheetXlsx(env.root() + QStringLiteral("marks.xlsx"));
        int polls = 0;
        MarkRun run;
        // The abort check answers true from the 31st poll on, which the test expects to come while
        // names are still being read.
        run.aborted = [&polls] { return ++polls > 30; };
        outcome = MarkFromSpreadsheet(book, sheet, 28, run);
        QVERIFY(!outcome);
        QVERIFY(outcome.error().aborted);
        // Only the mark set by MakeBook survives.
        QCOMPARE(MarkedParts(book), QStringList{QStringLiteral("P-KEEP")});
    }

    // The company's settings decide the file and the column; the generation log says which file.
    void companySpreadsheet_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        // Each row gives the file name and column letters from the company settings, then the
        // expected error text and caption. Empty text marks the success row.
        QTest::newRow("no file") << QString() << QStringLiteral("AB")
                                 << QStringLiteral("XLS file not defined for selected company.")
                                 << QStringLiteral("Not set");
        QTest::newRow("no column") << QStringLiteral("marks.xlsx") << QString()
                                   << QStringLiteral("Column not defined as to location of Pentrac value in XLS")
                                   << QStringLiteral("Could not complete operation");
        // A hyphen makes the column invalid. The message quotes the text as stored.
        QTest::newRow("bad column") << QStringLiteral("marks.xlsx") << QStringLiteral("A-B")
                                    << QStringLiteral(
                                           "The column \"A-B\" of the Pentrac value in XLS is not one or two "
                                           "letters (A to ZZ).")
                                    << QStringLiteral("Could not complete operation");
        // Lower-case letters are accepted, as in ColumnFromLetters.
        QTest::newRow("marked") << QStringLiteral("marks.xlsx") << QStringLiteral("ab") << QString() << QString();
    }
    void companySpreadsheet() {
        QFETCH(QString, file);
        QFETCH(QString, column);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        TestEnvironment env;
        QVERIFY(QDir().mkpath(env.root() + QStringLiteral("customers")));
        QVERIFY(!WriteSheetXlsx(env.root() + QStringLiteral("customers/marks.xlsx")).isEmpty());
        Connection book;
        QVERIFY(book.open(MakeBook(env.root() + QStringLiteral("book.prb")), DatabasePassword()));
        CompanyPrintSource company;
        // The company's spreadsheet folder is the one that holds marks.xlsx.
        company.xlsFolder = env.root() + QStringLiteral("customers");
        company.xlsFile = file;
        company.xlsColumn = column;
        QStringList log;
        MarkRun run;
        run.generating = true;
        run.log = [&log](const QString& line) { log << line; };
        const MarkOutcome outcome = MarkFromCompanySpreadsheet(book, company, run);
        if (message.isEmpty()) {
            QVERIFY(outcome);
            QCOMPARE(outcome->changed, 6);
            QCOMPARE(log, QStringList{QStringLiteral("  XLS print settings used from file marks.xlsx")});
        } else {
            QVERIFY(!outcome);
            QCOMPARE(outcome.error().text, message);
            QCOMPARE(outcome.error().caption, caption);
            // A failure is logged with its text and leaves only P-KEEP marked.
            QCOMPARE(log, QStringList{QStringLiteral("  Print settings not set: ") + message});
            QCOMPARE(MarkedParts(book), QStringList{QStringLiteral("P-KEEP")});
        }
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestSheetMarks)
#include "tst_SheetMarks.moc"
