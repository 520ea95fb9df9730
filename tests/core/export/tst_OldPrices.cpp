/*
 * Tests comparing the open price book with an older one. CompareWithOldBook opens the other book
 * on a second connection, looks up each open part's old price and writes it into PriceOther. It
 * also records the old book's name and date in System. Books builds both books in a
 * TestEnvironment. The tests read the results back through DataSet, PartsTableModel cell styles
 * and the menu, column and caption rules of OldPriceViewOf, and check that a book that can't be
 * used leaves the open book as it was.
 */
#include "TestBooks.h"
#include "TestEnvironment.h"
#include "app/SettingsStore.h"

#include "book/DisplayStyles.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "export/OldPriceComparison.h"
#include "view/PartsTableModel.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// The keys are QVariant so a row can give null as well as text for any of them.
TestPart Part(const QVariant& partno, const QVariant& listno, const QVariant& pentrac, double price) {
    TestPart part;
    part.partno = partno;
    part.listno = listno;
    part.pentrac = pentrac;
    part.price = price;
    return part;
}

// The open book: each part tells one rule of the look-up.
QList<TestPart> OpenParts() {
    return {
        Part(QStringLiteral("P1"), QStringLiteral("LN1"), QStringLiteral("PX-1"), 10),        // ListNo and part number
        Part(QStringLiteral("P2"), {}, QStringLiteral("px-2"), 20),                           // then PentracPartName
        Part(QStringLiteral("P3"), QStringLiteral("LN-NONE"), QStringLiteral("PX-NONE"), 30), // then Partno
        Part(QStringLiteral(""), QStringLiteral("  "), {}, 5),                                // no key at all
        Part(QStringLiteral("P5"), QStringLiteral("LN5"), {}, 0),                             // price dropped to 0
        Part(QStringLiteral("P6"), QStringLiteral("LN6"), {}, 15),                            // duplicates: first
        Part(QStringLiteral("P7"), QStringLiteral("LN7"), {}, 8),                             // not in the old book
    };
}

QList<TestPart> OldParts() {
    return {
        Part(QStringLiteral("Q1"), QStringLiteral("LN1"), QStringLiteral("OTHER"), 9),
        Part(QStringLiteral("Q2"), {}, QStringLiteral("PX-1"), 7),
        Part({}, QStringLiteral(""), QStringLiteral("PX-2"), 18),
        Part(QStringLiteral("P3"), {}, {}, 30),
        Part(QStringLiteral(""), QStringLiteral("  "), QStringLiteral(""), 99),
        Part(QStringLiteral("Q5"), QStringLiteral("LN5"), {}, 12),
        Part(QStringLiteral("Q6"), QStringLiteral("LN6"), {}, 11),
        Part(QStringLiteral("Q7"), QStringLiteral("LN6"), {}, 13),
    };
}

// Maps each Partno to its PriceOther. Returns an empty map when the query fails; a later duplicate
// Partno would overwrite an earlier one.
QMap<QString, double> OldPricesByPartno(Connection& book) {
    QMap<QString, double> prices;
    DataSet parts(&book);
    if (!parts.open(QStringLiteral("SELECT Partno, PriceOther FROM Parts")))
        return prices;
    for (parts.first(); !parts.eof(); parts.next())
        prices.insert(parts.text(QStringLiteral("Partno")), parts.number(QStringLiteral("PriceOther")));
    return prices;
}

// env must stay the first member: the path members are initialized from env.root() in declaration
// order. The constructor opens open on the current book, while other stays closed for
// CompareWithOldBook to use.
struct Books {
    TestEnvironment env;
    QString openPath = env.root() + QStringLiteral("books/current.prb");
    QString oldPath = env.root() + QStringLiteral("books/old.prb");
    Connection open;
    Connection other;

    Books(const QList<TestPart>& openParts, const QList<TestPart>& oldParts) {
        QDir().mkpath(env.root() + QStringLiteral("books"));
        MakeBookWithParts(openPath, openParts);
        // Only the old book is given a date, which the comparison records as OldPRBdate.
        MakeBookWithParts(oldPath, oldParts, 11300, QStringLiteral("2026-07-04"));
        (void)open.open(openPath, DatabasePassword());
    }
};

} // namespace

class TestOldPrices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pricesFoundByListNoThenPartNameThenPartNumber() {
        Books books(OpenParts(), OldParts());
        QStringList progress;
        const auto result = CompareWithOldBook(books.open, books.other, books.oldPath,
                                               [&progress](const QString& text) { progress << text; });
        QVERIFY(result);
        QCOMPARE(result->oldPrb, QStringLiteral("old.prb"));
        QCOMPARE(result->oldPrbDate, QStringLiteral("2026-07-04"));
        QCOMPARE(result->parts, 7);
        // found counts P1, P2, P3, P5 and P6. changed is 3, the same parts the old-price filter
        // lists in the next test, so P5, whose open price is 0, is not counted.
        QCOMPARE(result->found, 5);
        QCOMPARE(result->changed, 3);
        QCOMPARE(progress,
                 (QStringList{QStringLiteral(" Loading prices:  Checking: 1 / 7"), QStringLiteral(" Completed.")}));
        // The comparison leaves the second connection closed when it is done.
        QVERIFY(!books.other.isOpen());

        // P1 takes 7 from Q2, which shares its PentracPartName, not 9 from Q1, which shares its
        // ListNo. P2's px-2 finds PX-2 without regard to case. P6 takes 11 from the first of two
        // LN6 rows. The part with only blank keys and P7 get 0.
        const QMap<QString, double> expected{
            {QStringLiteral("P1"), 7},  {QStringLiteral("P2"), 18}, {QStringLiteral("P3"), 30}, {QString(), 0},
            {QStringLiteral("P5"), 12}, {QStringLiteral("P6"), 11}, {QStringLiteral("P7"), 0}};
        QCOMPARE(OldPricesByPartno(books.open), expected);

        // The comparison is the book's own: another connection, as a reopened book, sees all of it.
        Connection reopened;
        QVERIFY(reopened.open(books.openPath, DatabasePassword()));
        QCOMPARE(OldPricesByPartno(reopened), expected);
        DataSet system(&reopened);
        QVERIFY(system.open(QStringLiteral("SELECT OldPrb, OldPRBdate FROM System")));
        QCOMPARE(system.text(QStringLiteral("OldPrb")), QStringLiteral("old.prb"));
        // OldPriceCaption turns the stored date into the caption that the column shows.
        QCOMPARE(OldPriceCaption(system.text(QStringLiteral("OldPRBdate"))), QStringLiteral("07/04/26 Price"));
    }

    void changedPricesAreColouredAndFiltered() {
        Books books(OpenParts(), OldParts());
        QVERIFY(CompareWithOldBook(books.open, books.other, books.oldPath));

        // The filter wants both prices above half a cent: a price that dropped to 0 is not listed.
        DataSet filtered(&books.open);
        QVERIFY(filtered.open(QStringLiteral("SELECT Partno FROM parts WHERE ") + OldPriceFilterText +
                              QStringLiteral(" ORDER BY Partno")));
        QStringList listed;
        for (filtered.first(); !filtered.eof(); filtered.next())
            listed << filtered.text(QStringLiteral("Partno"));
        QCOMPARE(listed, (QStringList{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P6")}));

        // ...but its Old Price cell is coloured; equal prices and no old price are not.
        DataSet parts(&books.open);
        QVERIFY(parts.open(QStringLiteral("SELECT * FROM parts")));
        PartsTableModel model(parts);
        model.reset();
        model.setFocusedRow(-1);
        // Finds a part's row by Partno and returns the style of its PriceOther cell, or "missing"
        // when no row has that Partno, which fails any comparison below.
        const auto style = [&](const char* partno) {
            for (int row = 0; row < model.rowCount(); ++row) {
                if (model.fieldValue(row, QStringLiteral("Partno")).toString() == QLatin1String(partno))
                    return model.cellStyle(row, PartsColumn::PriceOther);
            }
            return QStringLiteral("missing");
        };
        const QString red = QString::fromUtf8(Style::LightRedBlack);
        QCOMPARE(style("P1"), red);
        QCOMPARE(style("P5"), red);
        // P3 kept the same price, and P7 and the part without keys found no old price.
        QCOMPARE(style("P3"), QString());
        QCOMPARE(style("P7"), QString());
        QCOMPARE(style(""), QString());
    }

    void anotherBookThatCannotServeChangesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("ending");
        // ending is what the prompter's text must end with; an empty ending accepts any text.
        QTest::newRow("empty book") << QStringLiteral("empty") << QStringLiteral("File Empty")
                                    << QStringLiteral(" contains no data.");
        QTest::newRow("no database") << QStringLiteral("garbage") << QStringLiteral("Can Not open price book")
                                     << QString();
        QTest::newRow("Jet file of another program")
            << QStringLiteral("jet") << QStringLiteral("Can Not open price book")
            << QStringLiteral(" is not a price book: it has no Parts table.");
    }

    void anotherBookThatCannotServeChangesNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(QString, ending);
        TestPart compared = Part(QStringLiteral("P1"), QStringLiteral("LN1"), {}, 10);
        // A price from an earlier comparison, which a failed comparison must leave in place.
        compared.priceOther = 4.5;
        Books books({compared}, {});
        QString other = books.oldPath;
        if (kind == QLatin1String("garbage")) {
            // 4096 bytes of a single repeated value, which is not a database, so the open fails.
            other = books.env.writeFile(QStringLiteral("books/garbage.prb"), QByteArray(4096, '\x5a'));
        } else if (kind == QLatin1String("jet")) {
            const QString fixtures = TestEnvironment::sharedFixtures();
            // Without the shared fixtures the Jet case is skipped rather than failed.
            if (fixtures.isEmpty())
                QSKIP("The Jet fixtures are not here.");
            other = fixtures + QStringLiteral("/jet/V2000_test.mdb");
        }
        QVERIFY(!CompareWithOldBook(books.open, books.other, other));
        QCOMPARE(books.env.prompter().last().caption, caption);
        QVERIFY2(books.env.prompter().last().text.endsWith(ending), qPrintable(books.env.prompter().last().text));
        // The earlier PriceOther and the still empty OldPrb show that nothing was written.
        QCOMPARE(OldPricesByPartno(books.open).value(QStringLiteral("P1")), 4.5);
        DataSet system(&books.open);
        QVERIFY(system.open(QStringLiteral("SELECT OldPrb FROM System")));
        QCOMPARE(system.text(QStringLiteral("OldPrb")), QString());
    }

    void menuAndColumnFollowTheBook_data() {
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("oldPrb");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("expected"); // menu, show, filter, column, label; caption
        // A book without PriceOther hides everything even when checked, and with no date the
        // caption stays Old Price.
        QTest::newRow("book without PriceOther")
            << false << QStringLiteral("old.prb") << QString() << true << QStringLiteral("00000 Old Price");
        // Never compared: only the menu is offered, since there is nothing to show or filter.
        QTest::newRow("never compared") << true << QString() << QString() << false << QStringLiteral("10000 Old Price");
        QTest::newRow("compared, not shown") << true << QStringLiteral("old.prb") << QStringLiteral("2026-07-04")
                                             << false << QStringLiteral("11000 07/04/26 Price");
        QTest::newRow("shown") << true << QStringLiteral("old.prb") << QStringLiteral("2026-07-04") << true
                               << QStringLiteral("11111 07/04/26 Price");
        QTest::newRow("old book without a date")
            << true << QStringLiteral("old.prb") << QString() << true << QStringLiteral("11111 Old Price");
    }

    void menuAndColumnFollowTheBook() {
        QFETCH(bool, available);
        QFETCH(QString, oldPrb);
        QFETCH(QString, date);
        QFETCH(bool, checked);
        QFETCH(QString, expected);
        // Packs the five flags as 0/1 digits in the order of the data column's comment, then
        // appends the caption.
        const OldPriceView view = OldPriceViewOf(available, oldPrb, date, checked);
        QString flags;
        for (const bool on :
             {view.menuVisible, view.showEnabled, view.filterEnabled, view.columnVisible, view.labelVisible})
            flags += on ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(flags + QLatin1Char(' ') + view.caption, expected);
        // In every row the label text is "Old PRB: " plus the name, even when the name is empty or
        // the label hidden.
        QCOMPARE(view.labelText, QStringLiteral("Old PRB: ") + oldPrb);
    }
};

QTEST_GUILESS_MAIN(TestOldPrices)
#include "tst_OldPrices.moc"
