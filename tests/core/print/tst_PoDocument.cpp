#include "../document/PdfWords.h"
#include "../po/OrderBook.h"
#include "PrintFixture.h"

#include "book/TDBmod.h"
#include "po/PoPrintSettings.h"
#include "print/PoDocument.h"
#include "shared/NumberText.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTest>

namespace {

// Columns in this order, checked; the other boxes unchecked below them.
void rank(PoPrintChoices& choices, const QList<PoColumn>& order) {
    int top = PoBoxSpacing;
    choices.checked.fill(false);
    for (const PoColumn column : order) {
        choices.checked.at(size_t(TagOf(column))) = true;
        choices.tops.at(size_t(TagOf(column))) = top;
        top += PoBoxSpacing;
    }
    for (int tag = 0; tag < PoColumnCount; ++tag) {
        if (!order.contains(PoColumn(tag))) {
            choices.tops.at(size_t(tag)) = top;
            top += PoBoxSpacing;
        }
    }
}

QStringList Pages(const QString& path) {
    QStringList pages = PdfText(path).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

bool Has(const QString& text, const QString& pattern) {
    return text.contains(QRegularExpression(pattern));
}

double WordHeight(const QString& path, const QString& word) {
    for (const PdfWord& w : PdfWords(path)) {
        if (w.text == word)
            return w.yMax - w.yMin;
    }
    return 0;
}

// The PO document of the order book (see OrderBook.h) with the window's choices a test sets.
struct PoBench {
    OrderBook order;
    TDBmod db;
    PoPrintChoices choices;
    PoDocumentContext context;
    RecordingMonitor monitor;

    PoBench() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        if (!db.aconParts.open(order.path, QStringLiteral("qzj")))
            qFatal("the order book does not open");
        choices.folder = order.env.root() + QStringLiteral("pdf/");
        context.programVersion = QStringLiteral("2.2.2");
        context.today = QDate(2027, 2, 3);
    }

    PoDocumentOutcome run(const QString& name = QStringLiteral("order")) {
        choices.fileName = name;
        const std::optional<QString> path = PoPdfOutputPath(choices);
        if (!path)
            return {};
        return PrintPoDocument(db, choices, context, *path, monitor);
    }
};

} // namespace

// The PO document, read back with pdftotext.
class TestPoDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The columns shrink until they fit: six columns step down twice, to 8 points at 0.81.
    void columnsShrinkUntilTheyFit_data() {
        QTest::addColumn<QList<PoColumn>>("columns");
        QTest::addColumn<qreal>("points");
        QTest::addColumn<qreal>("scale");
        using C = PoColumn;
        QTest::newRow("six") << QList<C>{C::Zorvan, C::Pentrac, C::Abbr, C::Sizes, C::Desc, C::Finish} << 8.0 << 0.81;
        // 0.6 + 0.95 + 1.3 + 2.85 = 5.7, + 2.15 = 7.85: kept.
        QTest::newRow("four") << QList<C>{C::Zorvan, C::Pentrac, C::Sizes, C::Desc} << 10.0 << 1.0;
        // 5.7 + 0.45 + 2.15 = 8.3: one step, 7.47 at 0.9.
        QTest::newRow("five") << QList<C>{C::Zorvan, C::Pentrac, C::Sizes, C::Desc, C::Finish} << 9.0 << 0.9;
        QTest::newRow("none") << QList<C>{} << 10.0 << 1.0;
    }
    void columnsShrinkUntilTheyFit() {
        QFETCH(QList<PoColumn>, columns);
        QFETCH(qreal, points);
        QFETCH(qreal, scale);
        PoPrintChoices choices;
        rank(choices, columns);
        const PoColumnLayout layout = PoLayoutColumns(choices, 0.25);
        QCOMPARE(layout.points, points);
        QVERIFY(qAbs(layout.scale - scale) < 1e-9);
        // The blank first cell, the columns, Qty, Feet, Price and Extended.
        QCOMPARE(layout.tabs.size(), 1 + columns.size() + 4);
        // The widths are kept as they are; the shrinking rule leaves them inside the page, at most
        // a little into the right margin.
        QVERIFY2(layout.tabs.right() <= 8.45, qPrintable(QString::number(layout.tabs.right())));
    }

    void sixColumnsPrintAtEightPoints() {
        PoBench six;
        rank(six.choices,
             {PoColumn::Zorvan, PoColumn::Pentrac, PoColumn::Abbr, PoColumn::Sizes, PoColumn::Desc, PoColumn::Finish});
        const PoDocumentOutcome small = six.run();
        QCOMPARE(small.result, PrintResult::Written);
        QCOMPARE(small.bodyPoints, 8.0);
        PoBench four;
        rank(four.choices, {PoColumn::Zorvan, PoColumn::Pentrac, PoColumn::Sizes, PoColumn::Desc});
        const PoDocumentOutcome large = four.run();
        QCOMPARE(large.bodyPoints, 10.0);
        const double ratio =
            WordHeight(small.path, QStringLiteral("Threaded")) / WordHeight(large.path, QStringLiteral("Threaded"));
        QVERIFY2(qAbs(ratio - 0.8) < 0.03, qPrintable(QString::number(ratio)));
        // Every column of the six is there, in its rank's order.
        const QString page = Pages(small.path).value(0);
        QVERIFY2(Has(page, QStringLiteral("Zorvan +Pentrac +Abbr +Size +Description +Finish +Qty +Feet +Price +"
                                          "Extended")),
                 qPrintable(page));
    }

    // A fixed factor of 1 is a net list; 1.5 makes a price list and raises every price by half.
    void markupTitlesAndRaisesPrices_data() {
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("pipe"); // price and extended of 3 lengths of 21 ft at 2.50
        QTest::newRow("1.0") << QStringLiteral("1.0") << QStringLiteral("Net Price List")
                             << QStringLiteral("\\$2\\.50 +\\$157\\.50");
        QTest::newRow("1.5") << QStringLiteral("1.5") << QStringLiteral("Price List")
                             << QStringLiteral("\\$3\\.75 +\\$236\\.25");
    }
    void markupTitlesAndRaisesPrices() {
        QFETCH(QString, factor);
        QFETCH(QString, kind);
        QFETCH(QString, pipe);
        PoBench bench;
        bench.choices.markupFactor = factor;
        const QString page = Pages(bench.run().path).value(0);
        QVERIFY2(
            Has(page, QStringLiteral("Halvorn Fire & Fabrication Price Book +") + kind + QStringLiteral(" +02/03/27")),
            qPrintable(page));
        QVERIFY(kind == QLatin1String("Price List") || !page.contains(QStringLiteral("Book    Price List")));
        QVERIFY2(Has(page, QStringLiteral("Sch 10 black pipe +Black +3x21 +63 +") + pipe), qPrintable(page));
    }

    // Quantity cells: lengths of pipe, multipliers, plain quantities, and the row whose length
    // cannot be read (no mark-up, no length).
    void quantityFeetAndFallbackCells() {
        PoBench bench;
        bench.order.exec("UPDATE Parts SET PipeMaxLength = 1, Multiplier = 1, Price = 4, Finish = 'Brs', "
                         "\"Desc\" = 'Returned gauge' WHERE ID = 8");
        bench.choices.markupFactor = QStringLiteral("2");
        const PoDocumentOutcome outcome = bench.run();
        const QString page = Pages(outcome.path).value(0);
        QVERIFY2(Has(page, QStringLiteral("Sch 10 black pipe +Black +3x21 +63 +\\$5\\.00 +\\$315\\.00")),
                 qPrintable(page));
        QVERIFY(Has(page, QStringLiteral("Strut channel +Glv +10x1\\.02 +10\\.2 +\\$6\\.00 +\\$61\\.20")));
        QVERIFY(Has(page, QStringLiteral("Threaded rod +Glv +4 +\\$2\\.50 +\\$10\\.00")));
        QVERIFY(Has(page, QStringLiteral("Adjustable ring hanger +2 +\\$7\\.50 +\\$15\\.00")));
        // The negative quantity of part 8 is part of the printed order.
        QVERIFY2(Has(page, QStringLiteral("Returned gauge +Brs +-2 +\\$8\\.00 +(-\\$16\\.00|\\(\\$16\\.00\\))")),
                 qPrintable(page));
        QVERIFY(
            Has(page, QStringLiteral("Effective: 01/04/27 +Acme Sprinkler Co +These prices are subject to change")));
        QVERIFY(Has(page, QStringLiteral("Page 1 +Halvorn Pricing 2.2.2")));
        QCOMPARE(bench.monitor.texts.last(), QStringLiteral("  Completed."));
    }

    // Without prices: the description is 1.5 inches wider, and there is no notice, no Price or
    // Extended column and no total.
    void withoutPrices() {
        PoBench bench;
        bench.choices.includePrices = false;
        bench.choices.jobName = QStringLiteral("Riverside Clinic");
        bench.choices.poNumber = QStringLiteral("PO-4471");
        const QString page = Pages(bench.run().path).value(0);
        QVERIFY2(Has(page, QStringLiteral("Job Name: Riverside Clinic +PO Number: PO-4471")), qPrintable(page));
        QVERIFY(Has(page, QStringLiteral("Description +Finish +Qty +Feet\\n")));
        for (const char* gone : {"Price  ", "Extended", "These prices", "=========="})
            QVERIFY2(!page.contains(QString::fromUtf8(gone)), qPrintable(page));
        QVERIFY2(!Has(page, QStringLiteral("\\$\\d")), qPrintable(page));
        QVERIFY(Has(page, QStringLiteral("Sch 10 black pipe +Black +3x21 +63\\n")));

        PoPrintChoices priced = bench.choices;
        priced.includePrices = true;
        const auto descWidth = [](const PoPrintChoices& choices) {
            return PoLayoutColumns(choices, 0.25).tabs.at(1 + PoPrintedColumns(choices).indexOf(PoColumn::Desc)).width;
        };
        QVERIFY(qAbs(descWidth(bench.choices) - descWidth(priced) - 1.5) < 1e-9);
    }

    // A box dragged below the hidden Price box has rank 7: no column.
    void rankSevenIsNotPrinted() {
        PoBench bench;
        rank(bench.choices, {PoColumn::Zorvan, PoColumn::Pentrac, PoColumn::Abbr, PoColumn::Sizes, PoColumn::Desc,
                             PoColumn::Price, PoColumn::Finish});
        QCOMPARE(PoPrintedColumns(bench.choices).size(), 5);
        const QString page = Pages(bench.run().path).value(0);
        QVERIFY2(Has(page, QStringLiteral("Description +Qty +Feet")), qPrintable(page));
        QVERIFY(!page.contains(QStringLiteral("Finish")));
        QVERIFY(!page.contains(QStringLiteral("Galvanized")));
    }

    // The document's total is the QPO file's total for the same order, also when the document
    // lists the rows in another order (a sum in single precision depends on it).
    void totalEqualsTheQpoTotal() {
        PoBench bench;
        bench.order.exec("UPDATE Parts SET Qty = 0 WHERE Qty < 0");
        for (int i = 0; i < 5; ++i)
            bench.order.exec("INSERT INTO Parts (Partno, ListNo, \"Desc\", Sizes, Price, Qty, PipeMaxLength, Zorvan) "
                             "SELECT Partno || 'c', ListNo || 'c', \"Desc\", Sizes, Price * 1.37 + 0.01, Qty + 1, "
                             "PipeMaxLength, Zorvan FROM Parts WHERE Qty > 0");
        bench.order.exec("UPDATE Parts SET Zorvan = printf('%06d', 999999 - ID), Price = 1000 + ID * 7.31 "
                         "WHERE Qty > 0");
        const PoDocumentOutcome outcome = bench.run();
        QCOMPARE(outcome.result, PrintResult::Written);

        const auto lines = ReadOrderLines(bench.order.book, OrderSelection::PositiveQty);
        QVERIFY(lines.has_value());
        QBuffer qpo;
        qpo.open(QIODevice::WriteOnly);
        const QpoWritten written = WriteQpo(qpo, OrderBook::header(), {}, *lines);
        QVERIFY(written.ok);
        QCOMPARE(outcome.total, written.total);

        const QString page = Pages(outcome.path).last();
        const QString total = written.total.currencyText();
        QVERIFY2(
            Has(page, QStringLiteral("==========\\n\\s+") + QRegularExpression::escape(total) + QStringLiteral("\\n")),
            qPrintable(page));
    }

    // A long order breaks onto pages that each repeat the header and the column headings; the
    // "Extra Information" text follows the total.
    void pagesRepeatHeadingsAndEndWithExtraInformation() {
        PoBench bench;
        bench.order.exec("UPDATE Parts SET Qty = 1 WHERE Qty = 0");
        for (int i = 0; i < 6; ++i)
            bench.order.exec("INSERT INTO Parts (Partno, ListNo, \"Desc\", Sizes, Price, Qty, PipeMaxLength, Zorvan) "
                             "SELECT Partno || 'c', ListNo || 'c', \"Desc\", Sizes, Price, 1, 1, Zorvan || 'c' "
                             "FROM Parts");
        const QString info = bench.order.env.writeFile(QStringLiteral("po/SavedOtherInfo.txt"),
                                                       "Two fire dept. connections\r\nHose 50 ft\r\n");
        bench.context.otherInfoPath = info;
        const PoDocumentOutcome outcome = bench.run();
        QCOMPARE(outcome.result, PrintResult::Written);
        const QStringList pages = Pages(outcome.path);
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        QCOMPARE(outcome.pages, pages.size());
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY(Has(pages.at(i), QStringLiteral("Halvorn Fire & Fabrication Price Book +Net Price List")));
            QVERIFY(Has(pages.at(i), QStringLiteral("Zorvan +Pentrac +Abbr +Size +Description +Finish +Qty")));
            QVERIFY(Has(pages.at(i), QStringLiteral("Page %1 +Halvorn Pricing").arg(i + 1)));
        }
        const QString& last = pages.last();
        QVERIFY(last.indexOf(QStringLiteral("==========")) < last.indexOf(QStringLiteral("Extra Information")));
        QVERIFY(Has(last, QStringLiteral("Extra Information\\n-{100,}\\n+Two fire dept. connections\\n+Hose 50 ft")));

        bench.choices.extraInfo = false;
        QVERIFY(!PdfText(bench.run(QStringLiteral("plain")).path).contains(QStringLiteral("Extra Information")));
    }

    // A typed name stays in the folder; an empty one takes the job name or "HalvPO".
    void fileNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "May order"
                               << ""
                               << "May order.PDF";
        QTest::newRow("extension") << "May.order.txt"
                                   << ""
                                   << "May.PDF";
        QTest::newRow("empty") << ""
                               << ""
                               << "HalvPO.PDF";
        QTest::newRow("job") << ""
                             << " Riverside Clinic "
                             << "Riverside Clinic.PDF";
        // What is left of a name that only climbs out of the folder has no name before its ".".
        QTest::newRow("escape") << "../../etc/passwd"
                                << ""
                                << "HalvPO.PDF";
        QTest::newRow("escape after a name") << "May/../../etc/passwd"
                                             << ""
                                             << "May.PDF";
        QTest::newRow("job escape") << ""
                                    << "../x/y"
                                    << "HalvPO.PDF";
        QTest::newRow("dots only") << ".."
                                   << ""
                                   << "HalvPO.PDF";
    }
    void fileNames() {
        QFETCH(QString, typed);
        QFETCH(QString, job);
        QFETCH(QString, name);
        QCOMPARE(PoPdfFileName(typed, job), name);
        PoBench bench;
        bench.choices.jobName = job;
        const PoDocumentOutcome outcome = bench.run(typed);
        QCOMPARE(outcome.path, bench.choices.folder + name);
        QVERIFY(QFileInfo::exists(outcome.path));
    }

    // A PDF that cannot be replaced stops the run with the user told, and the old file stays.
    void lockedTargetIsReported() {
        PoBench bench;
        QDir().mkpath(bench.choices.folder + QStringLiteral("busy.PDF"));
        QCOMPARE(bench.run(QStringLiteral("busy")).result, PrintResult::Failed);
        QCOMPARE(bench.order.env.prompter().last().caption, QStringLiteral("File in use"));
        QVERIFY(bench.order.env.prompter().last().text.startsWith(QStringLiteral("Please close application using: ")));
    }
};

QTEST_MAIN(TestPoDocument)
#include "tst_PoDocument.moc"
