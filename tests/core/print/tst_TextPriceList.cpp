/*
 * Tests the fixed-width text price list, comparing every byte that the PrintBench fixture writes.
 * Each test adjusts bench.choices, or bench.context for Spanish, picks the columns and runs the
 * bench under an output name. It then compares the file against expected lines joined with CRLF,
 * where a line holding only a form feed separates pages. The expected text is built from the
 * shared five header lines: a category index page, then per category the header, two caption lines
 * and the item lines. Further tests cover page length, the oldest book kind, wrapping of category
 * names, an empty selection, an aborted run and output that cannot be written.
 */
#include "PrintFixture.h"

#include <QTest>

namespace {

// Each line is written as UTF-8 followed by CR LF, the last line included. A form-feed entry
// therefore becomes "\f\r\n", and the next page starts after that line ending.
QByteArray crlf(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// The five lines that open the index page and each list page, blank lines included.
const QStringList headerLines{
    QStringLiteral("  Halvorn Fire & Fabrication Price Book    Net Price List"),
    QString(),
    QStringLiteral("  Effective: 01/04/27    Acme Sprinkler Co"),
    QStringLiteral("  These prices are subject to change without notice"),
    QString(),
};

const QString formFeed = QStringLiteral("\f");

} // namespace

// The fixed-width text list, byte for byte.
class TestTextPriceList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void categoryPagesWithTheChosenColumns() {
        PrintBench bench;
        QVERIFY(bench.made);
        bench.choices.pdf = false;
        // With margin "2" every list line starts with two blanks.
        bench.choices.margin = QStringLiteral("2");
        bench.columns({PrintColumn::Zorvan, PrintColumn::Desc, PrintColumn::Price});
        const PrintOutcome outcome = bench.run(QStringLiteral("list"));
        QCOMPARE(outcome.result, PrintResult::Written);
        // The output name "list" gets the .TXT extension and is written into the chosen folder.
        QCOMPARE(outcome.path, bench.choices.folder + QStringLiteral("list.TXT"));
        QCOMPARE(outcome.items, 4);

        const QStringList captions{
            QStringLiteral("  Zorvan Description                                  Price "),
            QStringLiteral("  ---------------------------------------------------------"),
        };
        QStringList expected = headerLines;
        expected << QStringLiteral("                      CATEGORIES") << QString()
                 << QStringLiteral("  01 : Grooved Fittings") << QStringLiteral("  07 : Pipe")
                 << QStringLiteral("  09 : Hangers and Supports for pipe")
                 << QStringLiteral("  12 : Sprinklerheadsandaccessories") << formFeed;
        // Prices carry a dollar sign and thousands separators, e.g. $1,234.50.
        expected << headerLines << captions
                 << QStringLiteral("  010101 GROOVED 90 ELBOW                            $12.50 ")
                 << QStringLiteral("  010102 GROOVED 90 ELBOW                         $1,234.50 ");
        // A new category starts a new page; the description is cut at its column.
        expected << formFeed << headerLines << captions
                 << QStringLiteral("  070201 SCH 40 BLACK STEEL PIPE THREADED AND COU     $3.25 ");
        expected << formFeed << headerLines << captions
                 << QStringLiteral("  090301 CLEVIS HANGER                                $0.87 ");
        QCOMPARE(bench.bytes(outcome.path), crlf(expected));
        // The index page plus one page each for categories 01, 07 and 09.
        QCOMPARE(outcome.pages, 4);
    }

    // The first page holds the header and captions (7 lines) and lines-per-page minus 6 items.
    void pagesHoldTheirLineCount() {
        PrintBench bench;
        QVERIFY(bench.made);
        bench.choices.pdf = false;
        // Category and group breaks are off, so only the line count starts new pages.
        bench.choices.linesPerPage = QStringLiteral("10");
        bench.choices.catBreaks = false;
        bench.choices.groupBreaks = false;
        bench.choices.textFilter = false;
        const PrintOutcome outcome = bench.run(QStringLiteral("list.txt"));
        QCOMPARE(outcome.items, 5);
        // Splitting on form feeds gives three pieces. The test checks only the last two, which
        // hold all five items, 4 + 1.
        const QList<QByteArray> pages = bench.bytes(outcome.path).split('\f');
        QCOMPARE(pages.size(), 3);
        const auto lineCount = [](const QByteArray& page) { return page.count("\r\n"); };
        QCOMPARE(lineCount(pages.at(1)), 1 + 7 + 4); // the rest of the form feed's line first
        QCOMPARE(lineCount(pages.at(2)), 1 + 7 + 1);
    }

    // Without page breaks the only form feed follows the category list; a new category repeats
    // the header. The oldest books list part number, description and price, 96 wide, by partno.
    void oldestBookWithoutPageBreaks() {
        PrintBench bench(10300);
        QVERIFY(bench.made);
        // The bench still writes a .TXT file for this kind of book even with PDF chosen.
        bench.choices.pdf = true; // no PDF for these books
        bench.choices.margin = QStringLiteral("2");
        bench.choices.pageBreaks = false;
        // Only Price is chosen, yet the captions below show PartNo, Description and Price.
        bench.columns({PrintColumn::Price});
        const PrintOutcome outcome = bench.run(QStringLiteral("old.pdf"));
        QCOMPARE(outcome.result, PrintResult::Written);
        QCOMPARE(outcome.path, bench.choices.folder + QStringLiteral("old.TXT"));

        const QStringList captions{
            QStringLiteral("  PartNo   Description                                    Price"),
            QStringLiteral("  -------------------------------------------------------------"),
        };
        QStringList expected = headerLines;
        expected << QStringLiteral("                      CATEGORIES") << QString()
                 << QStringLiteral("  01 : Grooved Fittings") << QStringLiteral("  07 : Pipe")
                 << QStringLiteral("  09 : Hangers and Supports for pipe")
                 << QStringLiteral("  12 : Sprinklerheadsandaccessories") << formFeed;
        expected << headerLines << captions
                 << QStringLiteral("  01-100   GROOVED 90 ELBOW                               12.50")
                 << QStringLiteral("  01-101   GROOVED 90 ELBOW                             1234.50");
        // No form feed comes before this block; the header and captions are simply written again
        // for the new category.
        expected << headerLines << captions
                 << QStringLiteral("  07-200   SCH 40 BLACK STEEL PIPE THREADED AND COU        3.25");
        expected << headerLines << captions
                 << QStringLiteral("  09-300   CLEVIS HANGER                                   0.87");
        QCOMPARE(bench.bytes(outcome.path), crlf(expected));
    }

    void spanishCaptionsAndNames() {
        PrintBench bench;
        QVERIFY(bench.made);
        bench.context.spanish = true;
        bench.choices.pdf = false;
        bench.choices.margin = QStringLiteral("2");
        // With category and group breaks off, all four items follow one set of captions.
        bench.choices.catBreaks = false;
        bench.choices.groupBreaks = false;
        bench.columns({PrintColumn::Zorvan, PrintColumn::Desc, PrintColumn::Price});
        const PrintOutcome outcome = bench.run(QStringLiteral("es"));
        // The list's own heading texts stay English; captions, names and descriptions are
        // Spanish where the book has them.
        QStringList header = headerLines;
        // Only the "Effective" label in the header changes to Spanish.
        header[2] = QStringLiteral("  Efectivo: 01/04/27    Acme Sprinkler Co");
        QStringList expected = header;
        expected << QStringLiteral("                      CATEGORIES") << QString()
                 << QStringLiteral("  01 : Accesorios ranurados") << QStringLiteral("  07 : Tubería")
                 << QStringLiteral("  09 : Colgadores") << QStringLiteral("  12 : Sprinklerheadsandaccessories")
                 << formFeed;
        expected << header << QStringLiteral("  Zorvan Descripción                                 Precio ")
                 << QStringLiteral("  ---------------------------------------------------------")
                 << QStringLiteral("  010101 CODO RANURADO 90                            $12.50 ")
                 << QStringLiteral("  010102 CODO RANURADO 90                         $1,234.50 ")
                 << QStringLiteral("  070201 SCH 40 BLACK STEEL PIPE THREADED AND COU     $3.25 ")
                 << QStringLiteral("  090301 COLGADOR DE HORQUILLA                        $0.87 ");
        QCOMPARE(bench.bytes(outcome.path), crlf(expected));
    }

    // A narrow list wraps long category names at a blank, or cuts one that has none.
    void longCategoryNamesWrap() {
        PrintBench bench;
        QVERIFY(bench.made);
        bench.choices.pdf = false;
        bench.choices.margin = QStringLiteral("2");
        // With only the Price column the list is narrow, so long names in the index must wrap.
        bench.columns({PrintColumn::Price});
        const PrintOutcome outcome = bench.run(QStringLiteral("narrow"));
        // The index is the piece before the first form feed.
        const QByteArray index = bench.bytes(outcome.path).split('\f').first();
        QVERIFY2(
            index.endsWith(crlf({QStringLiteral("  01 : Grooved Fittings"), QStringLiteral("  07 : Pipe"),
                                 QStringLiteral("  09 : Hangers and"), QStringLiteral("       Supports for pipe"),
                                 QStringLiteral("  12 : Sprinklerheadsandacc"), QStringLiteral("       essories")})),
            index.constData());
    }

    void emptySelectionGetsItsHeading() {
        PrintBench bench;
        QVERIFY(bench.made);
        bench.choices.pdf = false;
        bench.choices.margin = QStringLiteral("2");
        // Selects category 12, which has no items in the book's price lists above.
        bench.selectCategory(QStringLiteral("12"));
        bench.columns({PrintColumn::Zorvan, PrintColumn::Desc, PrintColumn::Price});
        const PrintOutcome outcome = bench.run(QStringLiteral("empty"));
        QCOMPARE(outcome.result, PrintResult::Written);
        QCOMPARE(outcome.items, 0);
        QStringList expected = headerLines;
        expected << QStringLiteral("  Zorvan Description                                  Price ")
                 << QStringLiteral("  ---------------------------------------------------------");
        // The heading and captions are written with no category index and no form feed.
        QCOMPARE(bench.bytes(outcome.path), crlf(expected));
    }

    // An aborted run, or one that cannot write, leaves the earlier list in place.
    void abortedRunKeepsTheEarlierFile() {
        PrintBench bench;
        QVERIFY(bench.made);
        bench.choices.pdf = false;
        // An earlier list already exists at the path the run would write.
        const QString earlier = bench.env.writeFile(QStringLiteral("out/list.TXT"), "earlier list");
        bench.monitor.abortAt = 1;
        const PrintOutcome outcome = bench.run(QStringLiteral("list"));
        QCOMPARE(outcome.result, PrintResult::Aborted);
        QCOMPARE(bench.bytes(earlier), QByteArray("earlier list"));
        // The earlier file is the only file left in the folder, so the aborted run left no other
        // file there.
        QCOMPARE(QDir(bench.choices.folder).entryList(QDir::Files), QStringList{QStringLiteral("list.TXT")});
    }

    void outputThatCannotBeWritten() {
        PrintBench bench;
        QVERIFY(bench.made);
        bench.choices.pdf = false;
        // A file where the folder should be.
        bench.choices.folder = bench.env.writeFile(QStringLiteral("notafolder"), "x");
        QCOMPARE(bench.run(QStringLiteral("list")).result, PrintResult::Failed);
        // The bench's prompter records the prompts shown, and the last one gives the caption of
        // the failure.
        QCOMPARE(bench.env.prompter().last().caption, QStringLiteral("Folder Unavailable"));
        // A folder where the file should be.
        bench.choices.folder = bench.env.root() + QStringLiteral("out/");
        // Creates a folder with the output file's name, so the file itself cannot be created.
        QDir().mkpath(bench.choices.folder + QStringLiteral("list.TXT"));
        QCOMPARE(bench.run(QStringLiteral("list")).result, PrintResult::Failed);
        QCOMPARE(bench.env.prompter().last().caption, QStringLiteral("Can Not create file"));
    }
};

// Unlike the other two test files, this one starts a full application object.
QTEST_MAIN(TestTextPriceList)
#include "tst_TextPriceList.moc"
