/*
 * Tests the parts price export by making a temporary price book from test parts, exporting it as
 * fixed-width text, CSV, MEP CSV or a spreadsheet, and comparing what was written line by line or
 * cell by cell. Book holds the test environment, the opened connection and the out/ folder. Its
 * choices() aims an export at that folder, and run() builds the controls from an ExportContext,
 * applies them to the choices and calls RunExport. Lines reads a text export back, and Columns
 * turns an ordered list of columns into checkbox state. initTestCase must run first so that prices
 * read in US dollars with two decimals.
 */
#include "TestBooks.h"
#include "TestEnvironment.h"
#include "app/SettingsStore.h"

#include "engine/Connection.h"
#include "export/PartsExport.h"
#include "files/XlsxReader.h"
#include "shared/NumberText.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

namespace {

// Pads on the right with spaces to width. Because the third argument is true, longer text is cut
// to width. For example, L("PIPE", 9) is "PIPE" followed by five spaces.
QString L(const QString& text, int width) {
    return text.leftJustified(width, QLatin1Char(' '), true);
}

// Pads on the left the same way, so R("$3.00", 9) is four spaces and then "$3.00".
QString R(const QString& text, int width) {
    return text.rightJustified(width, QLatin1Char(' '), true);
}

// These are the two lines every text export is expected to start with. In a spreadsheet the title
// lands in the first cell of row one and the heading in the second cell of row two.
const QString title = QStringLiteral("Halvorn Fire & Fabrication Price Book    Net Price List");
const QString heading = QStringLiteral("Effective: 01/04/27    Acme Sprinkler Co");

// Two parts that sort the other way round by PentracPartName, one part without a price and one
// without a list number.
QList<TestPart> Parts() {
    // Fields go in the order part number, Zorvan, Pentrac, list number, price, description, Abbr,
    // Size, Finish and category, as the expected rows below read them back. P300 (price 0.0) is
    // the part the default filter drops, and P400 gives empty list number cells.
    return {
        {QStringLiteral("P100"),
         QStringLiteral("071234"),
         QStringLiteral("GRV-ELB-90-200"),
         QStringLiteral("LN100"),
         12.5,
         QStringLiteral("ELBOW 90 GRV ½\" Ω"),
         QStringLiteral("G90"),
         QStringLiteral("2"),
         QStringLiteral("PNT"),
         QStringLiteral("07"),
         {}},
        {QStringLiteral("P200"),
         QStringLiteral("070001"),
         QStringLiteral("AAA-PIPE"),
         QStringLiteral("LN200"),
         1234.5,
         QStringLiteral("PIPE SCH 40 BLK"),
         QStringLiteral("PIPE"),
         QStringLiteral("1 1/2"),
         QStringLiteral("BLK"),
         QStringLiteral("01"),
         {}},
        {QStringLiteral("P300"),
         QStringLiteral("070002"),
         QStringLiteral("ZZ-FREE"),
         QStringLiteral("LN300"),
         0.0,
         QStringLiteral("SAMPLE"),
         {},
         {},
         {},
         QStringLiteral("01"),
         {}},
        {QStringLiteral("P400"),
         QStringLiteral("070003"),
         QStringLiteral("MM-NOLIST"),
         {},
         3.0,
         QStringLiteral("HANGER"),
         {},
         {},
         {},
         QStringLiteral("07"),
         {}},
    };
}

// Gathers what one export needs: a temporary environment, a book made from the given parts and
// opened through connection, and the folder exports write to. Members are built in declaration
// order, so env exists before the constructor body asks for its root.
struct Book {
    TestEnvironment env;
    Connection connection;
    QString folder;

    // Version 11300 gives the current layout and 10300 the old one, and partNames is passed on to
    // MakeBookWithParts. When that call returns an empty path, the connection is left unopened.
    explicit Book(const QList<TestPart>& parts, int version = 11300, bool partNames = false) {
        folder = env.root() + QStringLiteral("out/");
        QDir().mkpath(folder);
        const QString path = MakeBookWithParts(env.root() + QStringLiteral("book.prb"), parts, version,
                                               QStringLiteral("2027-01-04"), partNames);
        if (!path.isEmpty())
            (void)connection.open(path, DatabasePassword());
    }

    // Both folder and mepFolder point at out/, so whichever mode runs, the file lands where the
    // tests look for it.
    ExportChoices choices(ExportMode mode, const QString& name) const {
        ExportChoices choices;
        choices.mode = mode;
        choices.fileName = name;
        choices.folder = choices.mepFolder = folder;
        return choices;
    }

    // Works like the export window: controls come from a context that has a description filter,
    // they are applied to the choices, and the export runs with default filters. The ExportBook it
    // passes carries the version and keyedByPartNames.
    std::optional<ExportResult> run(ExportChoices choices, int version = 11300) {
        ExportContext context;
        context.mode = choices.mode;
        context.formatVersion = version;
        context.hasDescriptionFilter = true;
        const ExportControls controls = ExportControlsFor(context);
        ApplyExportControls(controls, context, choices);
        PartsFilters filters; // the window's start: zero-priced parts left out
        ExportBook book;
        book.formatVersion = version;
        book.keyedByPartNames = keyedByPartNames;
        return RunExport(connection, choices, controls, book, filters);
    }

    // Only oldBookFixedLayout sets this, and it also builds its book with partNames true.
    bool keyedByPartNames = false;
};

// Reads an export back as Latin-1 split at CR LF and drops the empty string left after the final
// CR LF. A file that cannot be opened gives an empty list.
QStringList Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Each listed column is checked and given its position as top. Every unchecked column gets 100
// plus its tag, which places it after all chosen ones. For {Price, Pentrac}, Price gets top 0,
// Pentrac top 1, and every other column 100 + tag, before arrange() is called.
ExportColumnBoxes Columns(const QList<ExportColumn>& columns) {
    ExportColumnBoxes boxes;
    boxes.checked.fill(false);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        boxes.checkedOf(columns[i]) = true;
        boxes.topOf(columns[i]) = int(i);
    }
    for (int tag = 0; tag < ExportColumnCount; ++tag) {
        if (!boxes.checked[size_t(tag)])
            boxes.top[size_t(tag)] = 100 + tag;
    }
    boxes.arrange();
    return boxes;
}

} // namespace

class TestPartsExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Prices are written in the user's currency format; these tests read them in dollars.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Two decimals, so 12.5 is expected as "$12.50" and 1234.5 as "$1,234.50".
        SetPricesToThreeDecimals(false);
    }

    void fixedWidthFileHoldsHeadingCaptionsAndPaddedCells() {
        Book book(Parts());
        const auto result = book.run(book.choices(ExportMode::FixedWidth, QStringLiteral("HalvExport.TXT")));
        QVERIFY(result);
        // Three rows from four parts, because P300's zero price is left out by the default filter.
        QCOMPARE(result->rows, 3);
        // The last prompt offers to open the written file under its full path.
        QCOMPARE(book.env.prompter().last().kind, QStringLiteral("open"));
        QCOMPARE(book.env.prompter().last().text, book.folder + QStringLiteral("HalvExport.TXT"));

        QFile file(result->path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Windows-1252 with CR LF: the half is one byte, a character the code page lacks is "?".
        QVERIFY(bytes.contains("GRV \xbd\" ?"));
        // The two counts match only when every LF is part of a CR LF pair.
        QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));

        const QStringList lines = Lines(result->path);
        // The Price caption is right-aligned in 10 characters, while each price cell is
        // right-aligned in 9 followed by one space, so both span the same 10 characters.
        const QString captions = L("Zorvan", 7) + L("Pentrac", 19) + L("Abbr", 9) + L("Size", 22) +
                                 L("Description", 41) + L("Finish", 7) + R("Price ", 10) + L("Listno", 21);
        const QString first = L("070001", 7) + L("AAA-PIPE", 19) + L("PIPE", 9) + L("1 1/2", 22) +
                              L("PIPE SCH 40 BLK", 41) + L("BLK", 7) + R("$1,234.50", 9) + ' ' + L("LN200", 21);
        // P400's empty Abbr, Size, Finish and list number cells are still written as blanks of
        // full width, so the line keeps every column.
        const QString last = L("070003", 7) + L("MM-NOLIST", 19) + L("", 9) + L("", 22) + L("HANGER", 41) + L("", 7) +
                             R("$3.00", 9) + ' ' + L("", 21);
        // Rows follow PentracPartName (AAA-PIPE, GRV-ELB-90-200, MM-NOLIST), which is the reverse
        // of part-number order for the first two parts. The rule line is 135 dashes, one fewer
        // than the 136 characters of the captions.
        QCOMPARE(lines.mid(0, 5), (QStringList{title, heading, captions, QString(135, '-'), first}));
        // Only the start of this line is compared, because its description was already checked
        // above as Windows-1252 bytes.
        QVERIFY(lines.at(5).startsWith(QStringLiteral("071234 GRV-ELB-90-200     G90      2  ")));
        QCOMPARE(lines.at(6), last);
        QCOMPARE(lines.size(), 7);
    }

    void chosenColumnsInTheirOrder() {
        Book book(Parts());
        ExportChoices choices = book.choices(ExportMode::FixedWidth, QStringLiteral("Cols.TXT"));
        choices.boxes = Columns({ExportColumn::Price, ExportColumn::Pentrac});
        const auto result = book.run(choices);
        QVERIFY(result);
        const QStringList lines = Lines(result->path);
        // Price was listed first, so it comes first in the captions and in every row.
        QCOMPARE(lines.at(2), R("Price ", 10) + L("Pentrac", 19));
        // 28 dashes, one fewer than the 29 characters of the caption line.
        QCOMPARE(lines.at(3), QString(28, '-'));
        QCOMPARE(lines.at(4), R("$1,234.50", 9) + ' ' + L("AAA-PIPE", 19));
    }

    void csvRows_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("quotes");
        QTest::addColumn<bool>("removeSpaces");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("row");

        // The rows use the columns Desc, Price and Listno, with "|" as the replacement. Quoting
        // keeps commas and doubles the inner quote, leaving quotes off turns commas into "|", and
        // keeping spaces leaves the price right-aligned in 9. Books of version 10300 write part
        // number, price and description instead, padding the part number to 6 and the description
        // to 40 when spaces stay.
        QTest::newRow("quoted description keeps its commas")
            << 11300 << true << true << 12.5 << QStringLiteral("\"ELBOW, 2\"\" GRV\",$12.50,LN100");
        QTest::newRow("commas become the replacement")
            << 11300 << false << true << 12.5 << QStringLiteral("ELBOW| 2\" GRV,$12.50,LN100");
        QTest::newRow("untrimmed price keeps its padding")
            << 11300 << false << false << 12.5 << QStringLiteral("ELBOW| 2\" GRV,   $12.50,LN100");
        // With quotes on, a price holding a thousands separator is quoted too.
        QTest::newRow("thousands separator quoted")
            << 11300 << true << true << 1234.5 << QStringLiteral("\"ELBOW, 2\"\" GRV\",\"$1,234.50\",LN100");
        QTest::newRow("old book, replacement")
            << 10300 << false << true << 12.5 << QStringLiteral("P100,$12.50,ELBOW| 2\" GRV");
        QTest::newRow("old book, quoted")
            << 10300 << true << true << 12.5 << QStringLiteral("P100,$12.50,\"ELBOW, 2\"\" GRV\"");
        QTest::newRow("old book, untrimmed")
            << 10300 << false << false << 12.5 << QStringLiteral("P100  ,   $12.50,") + L("ELBOW| 2\" GRV", 40);
    }

    void csvRows() {
        QFETCH(int, version);
        QFETCH(bool, quotes);
        QFETCH(bool, removeSpaces);
        QFETCH(double, price);
        QFETCH(QString, row);
        // A single part whose description holds both a comma and a double quote, so every quoting
        // choice shows in its row.
        Book book({{QStringLiteral("P100"), QStringLiteral("071234"), QStringLiteral("GRV-1"), QStringLiteral("LN100"),
                    price, QStringLiteral("ELBOW, 2\" GRV")}},
                  version);
        ExportChoices choices = book.choices(ExportMode::Csv, QStringLiteral("HalvCSV.TXT"));
        choices.quotes = quotes;
        choices.removeSpaces = removeSpaces;
        choices.replaceChar = QStringLiteral("|");
        choices.boxes = Columns({ExportColumn::Desc, ExportColumn::Price, ExportColumn::Listno});
        const auto result = book.run(choices, version);
        QVERIFY(result);
        const QStringList lines = Lines(result->path);
        // A plain CSV file starts with the heading and caption lines of the fixed-width file.
        QCOMPARE(lines.mid(0, 2), (QStringList{title, heading}));
        // Four leading lines come before the one part's row, which is the fifth line.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(4), row);
    }

    // A price longer than its column widens that line's cell instead of losing digits or its
    // sign; a text cell a spreadsheet would run as a formula gets an apostrophe in front.
    void pricesWholeAndFormulasAsText_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("quotes");
        QTest::addColumn<QString>("desc");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("row");
        const int fixed = int(ExportMode::FixedWidth);
        const int csv = int(ExportMode::Csv);
        // "$100,000.00 " takes 12 characters where the price cell and its space take 10, so the
        // line grows by two instead of dropping digits.
        QTest::newRow("fixed width, 100,000.00") << fixed << 11300 << false << "PIPE" << 100000.0
                                                 << L("PIPE", 41) + QStringLiteral("$100,000.00 ") + L("LN100", 21);
        QTest::newRow("fixed width, millions") << fixed << 11300 << false << "PIPE" << 1234567.89
                                               << L("PIPE", 41) + QStringLiteral("$1,234,567.89 ") + L("LN100", 21);
        // The old layout with price2nd off puts the part number in 6, then three spaces, the
        // description in 40, three spaces, and the 13-character price with no padding.
        QTest::newRow("old book, fixed width")
            << fixed << 10300 << false << "PIPE" << 1234567.89
            << L("P100", 6) + QStringLiteral("   ") + L("PIPE", 40) + QStringLiteral("   $1,234,567.89");
        // A leading =, +, - or @ gets an apostrophe, while "A=B" is left alone because its sign is
        // not first.
        QTest::newRow("csv, formula") << csv << 11300 << false << "=HYPERLINK(\"x\")" << 1.0
                                      << "'=HYPERLINK(\"x\"),$1.00,LN100";
        // With quotes on, the apostrophe goes inside the quotes.
        QTest::newRow("csv, quoted formula") << csv << 11300 << true << "=1+1" << 1.0 << "\"'=1+1\",$1.00,LN100";
        QTest::newRow("csv, plus") << csv << 11300 << false << "+CMD" << 1.0 << "'+CMD,$1.00,LN100";
        QTest::newRow("csv, minus") << csv << 11300 << false << "-40 DEG" << 1.0 << "'-40 DEG,$1.00,LN100";
        QTest::newRow("csv, at") << csv << 11300 << false << "@SUM(A1)" << 1.0 << "'@SUM(A1),$1.00,LN100";
        QTest::newRow("csv, plain text untouched") << csv << 11300 << false << "A=B" << 1.0 << "A=B,$1.00,LN100";
        // price2nd is off here, so the old layout puts the price after the description, unlike
        // csvRows where it comes second.
        QTest::newRow("old book csv, formula") << csv << 10300 << false << "=1+1" << 1.0 << "P100,'=1+1,$1.00";
    }
    void pricesWholeAndFormulasAsText() {
        QFETCH(int, mode);
        QFETCH(int, version);
        QFETCH(bool, quotes);
        QFETCH(QString, desc);
        QFETCH(double, price);
        QFETCH(QString, row);
        Book book({{QStringLiteral("P100"), QStringLiteral("071234"), QStringLiteral("GRV-1"), QStringLiteral("LN100"),
                    price, desc}},
                  version);
        ExportChoices choices = book.choices(ExportMode(mode), QStringLiteral("HalvCSV.TXT"));
        choices.quotes = quotes;
        choices.removeSpaces = true;
        choices.price2nd = false;
        choices.boxes = Columns({ExportColumn::Desc, ExportColumn::Price, ExportColumn::Listno});
        const auto result = book.run(choices, version);
        QVERIFY(result);
        const QStringList lines = Lines(result->path);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(4), row);
    }

    void mepListHoldsListNumbersAndPrices() {
        Book book(Parts());
        ExportChoices choices = book.choices(ExportMode::Mep, QStringLiteral("HalvMEPCSV.CSV"));
        choices.boxes = Columns({ExportColumn::Desc}); // the window's columns do not apply
        const auto result = book.run(choices);
        QVERIFY(result);
        // Rows follow Pentrac order. P300 appears despite its zero price, P400 without a list
        // number does not, and the price holding a comma is quoted.
        QCOMPARE(Lines(result->path),
                 (QStringList{QStringLiteral("Listno,Price"), QStringLiteral("LN200,\"$1,234.50\""),
                              QStringLiteral("LN100,$12.50"), QStringLiteral("LN300,$0.00")}));

        // One list number is only spaces and the other is empty. Neither part is written, so only
        // the header line remains.
        Book unlisted({{QStringLiteral("P1"), {}, QStringLiteral("A"), QStringLiteral("  "), 5.0},
                       {QStringLiteral("P2"), {}, QStringLiteral("B"), {}, 6.0}});
        const auto empty = unlisted.run(unlisted.choices(ExportMode::Mep, QStringLiteral("HalvMEPCSV.CSV")));
        QVERIFY(empty);
        QCOMPARE(empty->rows, 0);
        QCOMPARE(Lines(empty->path), QStringList{QStringLiteral("Listno,Price")});
    }

    void spreadsheetHoldsChosenColumnsWithTheirWidths() {
        Book book(Parts());
        ExportChoices choices = book.choices(ExportMode::Xls, QStringLiteral("Prices.XLS"));
        choices.boxes = Columns({ExportColumn::Listno, ExportColumn::Price});
        const auto result = book.run(choices);
        QVERIFY(result);
        // The first prompt reports success and names the full path.
        QCOMPARE(book.env.prompter().captions().value(0), QStringLiteral("SUCCESS"));
        QCOMPARE(book.env.prompter().texts().value(0),
                 QStringLiteral("File ") + book.folder + QStringLiteral("Prices.XLS has been created."));

        // The user's name is kept; the file is a workbook whatever it is called.
        const auto sheet = ReadXlsx(book.folder + QStringLiteral("Prices.XLS"));
        QVERIFY2(sheet, sheet ? "" : qPrintable(sheet.error()));
        QCOMPARE(sheet->rows.at(0).at(0), title);
        QCOMPARE(sheet->rows.at(1).at(1), heading);
        // The captions are at row index 3, after the title and heading rows.
        QCOMPARE(sheet->rows.at(3), (QStringList{QStringLiteral("ListNo"), QStringLiteral("Price")}));
        // Prices are numbers, not texts.
        QCOMPARE(sheet->rows.at(4), (QStringList{QStringLiteral("LN200"), QStringLiteral("1234.5")}));
        QCOMPARE(sheet->rows.at(5), (QStringList{QStringLiteral("LN100"), QStringLiteral("12.5")}));
        // P400 has no list number, so its first cell is empty while its price is still written.
        QCOMPARE(sheet->rows.at(6), (QStringList{QString(), QStringLiteral("3")}));
        QCOMPARE(sheet->rows.size(), 7);
        QVERIFY(sheet->columnWidths.size() >= 2);
        QCOMPARE(int(sheet->columnWidths.at(0)), 18);
        QCOMPARE(int(sheet->columnWidths.at(1)), 10);
        // Hidden files are listed too, so no temporary or lock file may remain beside the
        // workbook.
        QVERIFY(QDir(book.folder).entryList(QDir::Files | QDir::Hidden) == QStringList{QStringLiteral("Prices.XLS")});
    }

    void spreadsheetOfAnOldBookHoldsTheHeadingOnly() {
        Book book(Parts(), 10300);
        const auto result = book.run(book.choices(ExportMode::Xls, QStringLiteral("HalvExport.XLSX")), 10300);
        QVERIFY(result);
        const auto sheet = ReadXlsx(result->path);
        QVERIFY(sheet);
        // The old layout puts only the title and the heading into the sheet, in columns A and B of
        // their own rows.
        QCOMPARE(sheet->rows, (QList<QStringList>{{title, QString()}, {QString(), heading}}));
    }

    void oldBookFixedLayout() {
        // The book is made with part names and the export is told it is keyed by them. With
        // price2nd off, the price comes last.
        Book book(Parts(), 10300, true);
        book.keyedByPartNames = true;
        ExportChoices choices = book.choices(ExportMode::FixedWidth, QStringLiteral("Old.TXT"));
        choices.price2nd = false;
        const auto result = book.run(choices, 10300);
        QVERIFY(result);
        const QStringList lines = Lines(result->path);
        QCOMPARE(lines.at(2),
                 L("PartNo", 18) + QStringLiteral("   Description                                    Price"));
        QCOMPARE(lines.at(3), QString(18 + 55, '-'));
        // P200 comes first because AAA-PIPE sorts first by Pentrac name.
        QCOMPARE(lines.at(4), L("P200", 18) + QStringLiteral("   ") + L("PIPE SCH 40 BLK", 40) + QStringLiteral("   ") +
                                  R("$1,234.50", 9));
    }

    // With selectedGroup false, the group filter stays out of the query even though one is set.
    // The description filter's default (price>0.005) and the category condition are joined with
    // AND, and only the category's parameter is passed.
    void filtersOfTheMainWindowAsTheBoxesChoose() {
        ExportChoices choices;
        PartsFilters filters;
        filters.category = {QStringLiteral("CatNo = ?"), {QStringLiteral("07")}};
        filters.group = {QStringLiteral("PNGroupName = ?"), {QStringLiteral("10")}};
        choices.selectedGroup = false;
        const PartsQuery query = ExportPartsQuery(choices, filters, {QStringLiteral("Partno"), QStringLiteral("Desc")});
        QCOMPARE(query.sql, QStringLiteral("SELECT \"Partno\", \"Desc\" FROM parts WHERE (price>0.005 AND CatNo = ?) "
                                           "ORDER BY PentracPartName"));
        QCOMPARE(query.params, QVariantList{QStringLiteral("07")});

        // Here the context has a category filter and the description filter is emptied, so only
        // CatNo 07 applies. That leaves P100 (LN100) and P400, whose missing list number gives the
        // empty last line.
        Book book(Parts());
        ExportContext context;
        context.mode = ExportMode::Csv;
        context.hasCategoryFilter = true;
        const ExportControls controls = ExportControlsFor(context);
        ExportChoices csv = book.choices(ExportMode::Csv, QStringLiteral("Cat.TXT"));
        ApplyExportControls(controls, context, csv);
        csv.boxes = Columns({ExportColumn::Listno});
        filters.description = {};
        const auto result = RunExport(book.connection, csv, controls, ExportBook{}, filters);
        QVERIFY(result);
        // Without the description filter the part without a price is written too; category 07 only.
        QCOMPARE(Lines(result->path).mid(4), (QStringList{QStringLiteral("LN100"), QString()}));
    }

    void failuresAreToldAndWriteNothing() {
        Book book(Parts());
        // ".XLS" has nothing before its extension, so no file is written and the user is told why.
        QVERIFY(!book.run(book.choices(ExportMode::Xls, QStringLiteral(".XLS"))));
        QCOMPARE(book.env.prompter().last().caption, QStringLiteral("FILE NOT CREATED"));
        QCOMPARE(book.env.prompter().last().text, QStringLiteral("Export file name not specified."));

        ExportChoices missing = book.choices(ExportMode::Csv, QStringLiteral("HalvCSV.TXT"));
        // When the folder does not exist, the message starts with the full path that could not be
        // created.
        missing.folder = book.env.root() + QStringLiteral("no/such/folder/");
        QVERIFY(!book.run(missing));
        QCOMPARE(book.env.prompter().last().caption, QStringLiteral("FILE NOT CREATED"));
        QVERIFY(book.env.prompter().last().text.startsWith(QStringLiteral("There was a problem trying to create ") +
                                                           missing.folder + QStringLiteral("HalvCSV.TXT")));

        // A name from a settings file cannot reach another folder.
        ExportChoices escaping = book.choices(ExportMode::FixedWidth, QStringLiteral("../escaped.TXT"));
        const auto written = book.run(escaping);
        QVERIFY(written);
        // The slash is dropped from the name, so the file stays in the output folder as
        // "..escaped.TXT".
        QCOMPARE(written->path, book.folder + QStringLiteral("..escaped.TXT"));
        QVERIFY(!QFile::exists(book.env.root() + QStringLiteral("escaped.TXT")));
    }
};

QTEST_GUILESS_MAIN(TestPartsExport)
#include "tst_PartsExport.moc"
