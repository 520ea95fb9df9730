/*
 * Checks the price book PDF end to end. Each test sets up a PrintBench, changes its choices or
 * context, runs it to write a named file, then reads the PDF back. It reads either text split into
 * pages on form feeds, or words with their positions from PdfWords. It then matches headers,
 * indexes, category and group pages, column order and layout against expected strings and regular
 * expressions. Page patterns put ' +' between fields because pdftotext pads columns with a varying
 * number of spaces. Positions are compared in points, with page limits written in inches times Pt.
 */
#include "../document/PdfWords.h"
#include "PrintFixture.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Points per inch: PdfWords coordinates are in points, so every limit given in inches is
// multiplied by this.
constexpr double Pt = 72.0;

// The pages of a PDF as pdftotext lays them out.
QStringList Pages(const QString& path) {
    // pdftotext ends each page with a form feed, so splitting leaves one extra piece after the
    // last page, e.g. "p1\fp2\f" splits into three pieces.
    QStringList pages = PdfText(path).split(QLatin1Char('\f'));
    // The trailing piece is dropped only when it is blank, so a last page with real text is kept;
    // text with no form feed and no content gives an empty list.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A regular-expression search, so patterns can use ' +' for variable spacing; '$' and '.' in
// prices must be escaped.
bool Has(const QString& page, const QString& pattern) {
    return page.contains(QRegularExpression(pattern));
}

} // namespace

// The price book PDF, read back with pdftotext.
class TestPriceBookPdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void categoryIndexThenOnePagePerCategory() {
        PrintBench bench;
        QVERIFY(bench.made);
        // The bench's own choices, with no extra selection, are used for this run.
        const PrintOutcome outcome = bench.run(QStringLiteral("book"));
        QCOMPARE(outcome.result, PrintResult::Written);
        // The name typed as "book" gets the folder prefix and an upper-case PDF extension.
        QCOMPARE(outcome.path, bench.choices.folder + QStringLiteral("book.PDF"));
        // Four items reach the book: 010101, 010102, 070201 and 090301; 070202 has no price and is
        // left out.
        QCOMPARE(outcome.items, 4);
        const QStringList pages = Pages(outcome.path);
        // The four pages are the index plus one page each for the three categories that have
        // items; the count the run reports must match what pdftotext finds.
        QCOMPARE(pages.size(), 4);
        QCOMPARE(outcome.pages, 4);
        // Every page repeats the header and footer, and its page number counts from 1.
        for (int i = 0; i < pages.size(); ++i) {
            const QString& page = pages.at(i);
            QVERIFY2(Has(page, QStringLiteral("Halvorn Fire & Fabrication Price Book +Net Price List +02/03/27")),
                     qPrintable(page));
            QVERIFY(Has(page, QStringLiteral("Effective: 01/04/27 +Acme Sprinkler Co +These prices are subject to "
                                             "change without notice")));
            QVERIFY(Has(page, QStringLiteral("Page %1 +Halvorn Pricing 2.2.2").arg(i + 1)));
        }
        // The index lists every category but the one for all of them, and heads no category.
        const QString& index = pages.at(0);
        QVERIFY(index.contains(QStringLiteral("CATEGORIES")));
        // Category 12 has no page of its own here, yet the index still lists it.
        for (const char* entry : {"01 : Grooved Fittings", "07 : Pipe", "09 : Hangers and Supports for pipe",
                                  "12 : Sprinklerheadsandaccessories"})
            QVERIFY2(index.contains(QString::fromUtf8(entry)), entry);
        QVERIFY(!index.contains(QStringLiteral("00 :")));
        QVERIFY(!index.contains(QStringLiteral("Category:")));

        QVERIFY(pages.at(1).contains(QStringLiteral("Category: Grooved Fittings")));
        QVERIFY(Has(pages.at(1), QStringLiteral("Zorvan +Pentrac +Abbr +Size +Description +Finish +Price")));
        // One row holds its fields in column order and the line ends right after the price, which
        // prints with a dollar sign and two decimals.
        QVERIFY(Has(pages.at(1), QStringLiteral("010101 +GRV90-200 +G90 +2 +GROOVED 90 ELBOW +Blk +\\$12\\.50\\n")));
        // Thousands get a comma: 1234.50 prints as $1,234.50.
        QVERIFY(Has(pages.at(1), QStringLiteral("010102 .* \\$1,234\\.50\\n")));
        // Within a category page, rows come in Zorvan order.
        QVERIFY(pages.at(1).indexOf(QStringLiteral("010101")) < pages.at(1).indexOf(QStringLiteral("010102")));
        QVERIFY(pages.at(2).contains(QStringLiteral("Category: Pipe")));
        QVERIFY(pages.at(2).contains(QStringLiteral("070201")));
        QVERIFY(!pages.at(2).contains(QStringLiteral("070202"))); // no price: left out by the filter box
        QVERIFY(pages.at(3).contains(QStringLiteral("Category: Hangers and Supports for pipe")));
        QVERIFY(pages.at(3).contains(QStringLiteral("090301")));

        // The monitor's second text names the first item written, and its last reports completion.
        QCOMPARE(bench.monitor.texts.value(1), QStringLiteral("  Creating Price Book file  010101"));
        QCOMPARE(bench.monitor.texts.last(), QStringLiteral("  Completed."));
    }

    // A selected category has no index, and its first page carries its heading and rows.
    void selectedCategoryStartsOnTheFirstPage() {
        PrintBench bench;
        QVERIFY(bench.made);
        bench.selectCategory(QStringLiteral("07"));
        // With the filter box off, the unpriced 070202 is let through, so both Pipe rows are
        // printed.
        bench.choices.textFilter = false;
        const QStringList pages = Pages(bench.run(QStringLiteral("pipe")).path);
        // Only the selected category's page is printed, with no index before it.
        QCOMPARE(pages.size(), 1);
        QVERIFY(!pages.first().contains(QStringLiteral("CATEGORIES")));
        QVERIFY(pages.first().contains(QStringLiteral("Category: Pipe")));
        QVERIFY(Has(pages.first(), QStringLiteral("070201[\\s\\S]*070202")));
        QVERIFY(!pages.first().contains(QStringLiteral("010101")));
    }

    void groupIndexThenOnePagePerGroup() {
        PrintBench bench;
        QVERIFY(bench.made);
        // Group breaks in place of category breaks give a GROUPS index and one page per group, in
        // group-number order.
        bench.choices.catBreaks = false;
        bench.choices.groupBreaks = true;
        QStringList pages = Pages(bench.run(QStringLiteral("groups")).path);
        QCOMPARE(pages.size(), 4);
        QVERIFY(!pages.first().contains(QStringLiteral("CATEGORIES")));
        QVERIFY(pages.first().contains(QStringLiteral("GROUPS")));
        QVERIFY(pages.first().contains(QStringLiteral("03 : Grooved Fittings")));
        // Group 20 is listed in the index but has no page among the four.
        QVERIFY(pages.first().contains(QStringLiteral("20 : Labor")));
        QVERIFY(pages.at(1).contains(QStringLiteral("Group: 01 - Black Steel Pipe")));
        QVERIFY(pages.at(1).contains(QStringLiteral("070201")));
        QVERIFY(pages.at(2).contains(QStringLiteral("Group: 03 - Grooved Fittings")));
        QVERIFY(pages.at(3).contains(QStringLiteral("Group: 10 - Hangers")));

        // A selected group has no group index.
        bench.context.filters.group = GroupFilter(QStringLiteral("03 : Grooved Fittings"), true);
        bench.choices.selectedGroup = true;
        pages = Pages(bench.run(QStringLiteral("group03")).path);
        QCOMPARE(pages.size(), 1);
        QVERIFY(!pages.first().contains(QStringLiteral("GROUPS")));
        QVERIFY(pages.first().contains(QStringLiteral("Group: 03 - Grooved Fittings")));
    }

    void columnsInTheOrderOfTheirBoxes() {
        PrintBench bench;
        QVERIFY(bench.made);
        bench.choices.catBreaks = false;
        bench.choices.groupBreaks = false;
        // Only these three columns print, in this order; the others must not appear anywhere on
        // the page.
        bench.columns({PrintColumn::Price, PrintColumn::Desc, PrintColumn::Zorvan});
        // value(1) yields an empty string when there is no second page, so the checks below fail
        // rather than the test crashing.
        const QString page = Pages(bench.run(QStringLiteral("ranked")).path).value(1);
        QVERIFY2(Has(page, QStringLiteral("\\n *Price +Description +Zorvan *\\n")), qPrintable(page));
        QVERIFY(Has(page, QStringLiteral("\\n *\\$12\\.50 +GROOVED 90 ELBOW +010101 *\\n")));
        for (const char* absent : {"Pentrac", "Abbr", "Finish", "GRV90"})
            QVERIFY2(!page.contains(QString::fromUtf8(absent)), absent);
    }

    void spanishCaptionsNamesAndDescriptions() {
        PrintBench bench;
        QVERIFY(bench.made);
        // Spanish changes the header, footer, captions, category names and descriptions; the
        // English fallbacks are checked below.
        bench.context.spanish = true;
        const QStringList pages = Pages(bench.run(QStringLiteral("es")).path);
        QCOMPARE(pages.size(), 4);
        QVERIFY(Has(pages.first(), QStringLiteral("Halvorn Fire & Fabrication Valore el Libro +Lista de Precio neto")));
        QVERIFY(Has(pages.first(), QStringLiteral("Efectivo: 01/04/27 +Acme Sprinkler Co +Estos precios son "
                                                  "susceptibles cambiar sin nota")));
        QVERIFY(pages.first().contains(QStringLiteral("CATEGORIAS")));
        QVERIFY(pages.first().contains(QStringLiteral("01 : Accesorios ranurados")));
        // A category without a Spanish name keeps its English one.
        QVERIFY(pages.first().contains(QStringLiteral("12 : Sprinklerheadsandaccessories")));
        QVERIFY(pages.first().contains(QStringLiteral("Página 1")));
        QVERIFY(pages.at(1).contains(QStringLiteral("Categoría: Accesorios ranurados")));
        QVERIFY(Has(pages.at(1), QStringLiteral("Zorvan +Pentrac +Abre +Tamaño +Descripción +Acabado +Precio")));
        QVERIFY(pages.at(1).contains(QStringLiteral("CODO RANURADO 90")));
        // A part without a Spanish description prints its English one.
        QVERIFY(pages.at(2).contains(QStringLiteral("SCH 40 BLACK STEEL PIPE")));
    }

    void emptySelectionShowsItsColumns() {
        PrintBench bench;
        QVERIFY(bench.made);
        // A search word that matches no part leaves zero items.
        bench.searchWords(QStringLiteral("NOSUCHWORD"));
        const PrintOutcome outcome = bench.run(QStringLiteral("empty"));
        QCOMPARE(outcome.result, PrintResult::Written);
        QCOMPARE(outcome.items, 0);
        const QStringList pages = Pages(outcome.path);
        // Two pages still come out, the index and a page with only the column headings; with no
        // price on it, no '$' appears.
        QCOMPARE(pages.size(), 2);
        QVERIFY(Has(pages.at(1), QStringLiteral("Zorvan +Pentrac +Abbr +Size +Description +Finish +Price")));
        QVERIFY(!Has(pages.at(1), QStringLiteral("\\$")));
    }

    // With every column, Old Price among them, nothing runs off the page; a description longer
    // than its column stays in it, every word of it printed; long part names and abbreviations
    // print smaller within their columns.
    void everythingStaysOnThePage() {
        PrintBench bench;
        QVERIFY(bench.made);
        // With Old Price shown, every column prints, which is the widest layout.
        bench.context.oldPriceShown = true;
        const PrintOutcome outcome = bench.run(QStringLiteral("wide"));
        QVERIFY(PdfText(outcome.path).contains(QStringLiteral("Old Price")));
        const QList<PdfWord> words = PdfWords(outcome.path);
        QVERIFY(!words.isEmpty());
        QStringList description;
        for (const PdfWord& word : words) {
            // Each word must stay between the quarter-inch left margin and 8.25 inches across, and
            // above 10.5 inches, with one point of slack for rounding.
            QVERIFY2(word.xMin >= 0.25 * Pt - 1 && word.xMax <= 8.25 * Pt + 1, qPrintable(word.text));
            QVERIFY2(word.yMax <= 10.5 * Pt + 1, qPrintable(word.text));
            // The description column of the Pipe page, below the page header: with every column
            // the columns are narrowed to the page, this one to 3.55 - 6.23 inches.
            if (word.page == 3 && word.xMin > 3.5 * Pt && word.xMax < 6.24 * Pt && word.yMin > 1.0 * Pt &&
                word.text != QLatin1String("Description"))
                description << word.text;
        }
        // Joined in reading order, the words of the third page's description column must give the
        // whole text, so no word was cut off or pushed outside the column.
        QCOMPARE(description.join(QLatin1Char(' ')),
                 QStringLiteral("SCH 40 BLACK STEEL PIPE THREADED AND COUPLED 21 FT"));
        // On one line, words never overlap.
        for (qsizetype i = 1; i < words.size(); ++i) {
            const PdfWord& a = words.at(i - 1);
            const PdfWord& b = words.at(i);
            // Two neighbours count as on one line when their bottoms differ by under half a point;
            // only a word that starts to the right of the one before is checked, with half a point
            // of slack for touching glyphs.
            if (a.page == b.page && qAbs(a.yMax - b.yMax) < 0.5 && b.xMin > a.xMin)
                QVERIFY2(b.xMin >= a.xMax - 0.5, qPrintable(a.text + QLatin1Char('|') + b.text));
        }
    }

    // An aborted run leaves the earlier document in place and nothing else.
    void abortedRunKeepsTheEarlierDocument() {
        PrintBench bench;
        QVERIFY(bench.made);
        // A file already holds the output's name, so the run has something it could replace.
        const QString earlier = bench.env.writeFile(QStringLiteral("out/book.PDF"), "earlier document");
        // The monitor asks the run to stop, and the result must be Aborted.
        bench.monitor.abortAt = 1;
        QCOMPARE(bench.run(QStringLiteral("book")).result, PrintResult::Aborted);
        QCOMPARE(bench.bytes(earlier), QByteArray("earlier document"));
        // The folder must hold only the earlier file, with no partial or extra file beside it.
        QCOMPARE(QDir(bench.choices.folder).entryList(QDir::Files), QStringList{QStringLiteral("book.PDF")});
    }
};

// QTEST_MAIN builds a main that runs each private slot in turn; the moc include is needed because
// the QObject class is defined in this .cpp.
QTEST_MAIN(TestPriceBookPdf)
#include "tst_PriceBookPdf.moc"
