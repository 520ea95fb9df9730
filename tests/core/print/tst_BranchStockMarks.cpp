/*
 * Tests two things. The first is how SetPrintByBranchStock sets each part's PBinclude flag in a
 * price book from what one warehouse's branch stocks in a demo material database. The second is
 * how PerFootDescriptionOf rewrites per-foot descriptions. Each marking test writes the material
 * database from a seeded catalog, builds a book of parts and opens a DataSet view over Parts. It
 * passes that view and the opened material database to the marker. The view and book are closed
 * before PartsOf reads the stored flags back through its own connection. Expected marks come
 * straight from the catalog, not from the code under test.
 */
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "app/SettingsStore.h"
#include "book/TDBmod.h"
#include "demo/DemoData.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "print/BranchStockMarks.h"

#include <QSet>
#include <QTest>

namespace {

// A fixed seed keeps the generated catalog the same on every run, so the alternate and stock split
// the test picks are repeatable.
DemoOptions SmallOptions() {
    DemoOptions options;
    options.parts = 300;
    options.companies = 1;
    options.seed = 11;
    return options;
}

// The list numbers the branch of the warehouse stocks, straight from the catalog the demo
// material database is written from.
QSet<QString> StockedListNos(const DemoCatalog& catalog, const QString& warehouse) {
    QSet<QString> stocked;
    const DemoBranch* branch = catalog.branchByWarehouse(warehouse);
    // Bit fabId of a row's branches mask says whether that branch stocks it; an unknown warehouse
    // gives a null branch and so an empty set.
    for (const DemoMatlRow& row : catalog.matl)
        if (branch != nullptr && (row.branches >> branch->fabId & 1) != 0)
            stocked.insert(row.listNo);
    return stocked;
}

// One Parts row as stored, with PBinclude read as the print mark.
struct Row {
    QString pentrac;
    QString listNo;
    QString abbr;
    QString finish;
    QString catNo;
    QString sizes;
    int print = 0;
};

QList<Row> PartsOf(const QString& path) {
    Connection book;
    DataSet parts(&book);
    QList<Row> rows;
    // An unopenable book or query yields an empty list, which the callers' size checks then catch.
    if (!book.open(path, DatabasePassword()) || !parts.open(QStringLiteral("SELECT * FROM Parts ORDER BY ID")))
        return rows;
    for (parts.first(); !parts.eof(); parts.next())
        rows << Row{parts.text(QStringLiteral("PentracPartName")),
                    parts.text(QStringLiteral("ListNo")),
                    parts.text(QStringLiteral("Abbr")),
                    parts.text(QStringLiteral("Finish")),
                    parts.text(QStringLiteral("CatNo")),
                    parts.text(QStringLiteral("Sizes")),
                    int(parts.integer(QStringLiteral("PBinclude")))};
    return rows;
}

} // namespace

class TestBranchStockMarks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // On the demo material database: every listed part is marked by whether the branch stocks
    // its list number (or the one its Pentrac name has in AltPentrac for the branch's warehouse);
    // a part found through AltPentrac without an Abbr is filled from the material item, one
    // with an Abbr keeps its fields, "Brass" is kept; parts not listed keep their marks.
    void marksByWhatTheBranchStocks() {
        TestEnvironment env;
        const DemoOptions options = SmallOptions();
        const DemoCatalog catalog = DemoData::catalog(options);
        const QString matlPath = env.root() + QStringLiteral("Matl.mdb");
        QVERIFY(DemoData::writeMaterialDatabase(matlPath, options));

        // An alternate whose material item the branch of its warehouse stocks.
        const DemoAltPentrac* alternate = nullptr;
        // The first alternate in catalog order is kept; the test cannot run without one.
        for (const DemoAltPentrac& alt : catalog.altPentrac)
            if (alternate == nullptr && StockedListNos(catalog, alt.warehouse).contains(alt.listNo))
                alternate = &alt;
        QVERIFY(alternate != nullptr);
        const QString warehouse = alternate->warehouse;
        const QSet<QString> stocked = StockedListNos(catalog, warehouse);
        const DemoMatlRow* item = nullptr;
        for (const DemoMatlRow& row : catalog.matl)
            if (item == nullptr && row.listNo == alternate->listNo)
                item = &row;
        QVERIFY(item != nullptr);

        // Material items as parts (half stocked, half not, as the catalog has them), then the
        // alternate three times: without Abbr, without Abbr in brass, with an Abbr.
        QList<TestPart> parts;
        QList<int> expected;
        // Up to 40 items, each under a Pentrac name with "-BOOK" appended so it differs from the
        // catalog's and the mark rests on the list number.
        for (qsizetype i = 0; i < 40 && i < catalog.matl.size(); ++i) {
            const DemoMatlRow& row = catalog.matl.at(i);
            TestPart part;
            part.pentrac = row.pentracPartName + QStringLiteral("-BOOK");
            part.listno = row.listNo;
            part.abbr = row.abbr;
            part.price = 1;
            parts << part;
            expected << (stocked.contains(row.listNo) ? 1 : 0);
        }
        // With both outcomes present, a marker that set every flag alike would fail.
        QVERIFY(expected.contains(0) && expected.contains(1));
        TestPart alt;
        alt.pentrac = alternate->pentrac;
        // A list number no item has, so only the AltPentrac lookup by Pentrac name can find these
        // three parts.
        alt.listno = QStringLiteral("NOT-A-LISTNO");
        alt.finish = QStringLiteral("Plain");
        alt.catNo = QStringLiteral("00");
        alt.price = 1;
        parts << alt;
        alt.finish = QStringLiteral("Brass");
        parts << alt;
        alt.abbr = QStringLiteral("KEEP");
        alt.finish = QStringLiteral("Plain");
        parts << alt;
        expected << 1 << 1 << 1;
        // Not listed: keeps its mark although no branch stocks it.
        TestPart unlisted;
        unlisted.pentrac = QStringLiteral("UNLISTED");
        unlisted.listno = QStringLiteral("NOT-A-LISTNO");
        unlisted.price = 1;
        parts << unlisted;
        const QString bookPath = MakeBookWithParts(env.root() + QStringLiteral("book.prb"), parts);
        QVERIFY(!bookPath.isEmpty());

        Connection book;
        QVERIFY(book.open(bookPath, DatabasePassword()));
        // Odd IDs start at 0 and even IDs at 1, so the marker must both set and clear flags for
        // the expected list to hold.
        QVERIFY(book.exec(QStringLiteral("UPDATE Parts SET PBinclude = 1 - (ID % 2)")));
        DataSet view(&book);
        QVERIFY(view.open(QStringLiteral("SELECT * FROM Parts WHERE PentracPartName <> 'UNLISTED' ORDER BY ID")));
        TDBmod db;
        QVERIFY(OpenMaterialDatabase(db, matlPath));
        const BranchList branches = ReadBranches(db, warehouse);
        QVERIFY(branches.problem.isEmpty());
        QVERIFY(branches.selected >= 0);
        // The branch chosen must be the one for the warehouse under test, or the expected marks
        // would not apply.
        QCOMPARE(BranchCodeOfEntry(branches.entries.at(branches.selected)), warehouse);

        const MarkOutcome outcome = SetPrintByBranchStock(db, view, warehouse);
        QVERIFY2(outcome.has_value(), outcome ? "" : qPrintable(outcome.error().text));
        // Only the rows in the view are examined, so the unlisted part is not counted.
        QCOMPARE(outcome->examined, expected.size());
        // The marker leaves the material database closed when it is done.
        QVERIFY(!db.aconMatl.isOpen());
        view.close();
        book.close();

        const QList<Row> rows = PartsOf(bookPath);
        // One more row than expected: the unlisted part.
        QCOMPARE(rows.size(), expected.size() + 1);
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(rows.at(i).print, expected.at(i));
        // Index of the first alternate, the one with no Abbr and a Plain finish; its fields must
        // come from the material item, with the finish code turned into its label.
        const qsizetype filled = expected.size() - 3;
        QCOMPARE(rows.at(filled).abbr, item->abbr);
        QCOMPARE(rows.at(filled).listNo, item->listNo);
        QCOMPARE(rows.at(filled).catNo, item->catNo);
        QCOMPARE(rows.at(filled).finish, catalog.finishLabel(item->finish));
        QVERIFY(!rows.at(filled).sizes.isEmpty());
        // The brass copy keeps "Brass" while still taking the item's Abbr.
        QCOMPARE(rows.at(filled + 1).finish, QStringLiteral("Brass"));
        QCOMPARE(rows.at(filled + 1).abbr, item->abbr);
        // A part that already has an Abbr keeps its own list and catalog numbers.
        QCOMPARE(rows.at(filled + 2).abbr, QStringLiteral("KEEP"));
        QCOMPARE(rows.at(filled + 2).listNo, QStringLiteral("NOT-A-LISTNO"));
        QCOMPARE(rows.at(filled + 2).catNo, QStringLiteral("00"));
        // The unlisted part keeps its starting mark 1 - (ID % 2). With 43 expected rows its ID is
        // 44, which gives 1, matching 43 being odd.
        QCOMPARE(rows.last().print, int(expected.size() % 2 == 1 ? 1 : 0)); // ID = size + 1
    }

    // A branch the material database does not hold is an error that changes nothing (rather than
    // unchecking every listed part).
    void unknownBranchChangesNothing() {
        TestEnvironment env;
        const QString matlPath = env.root() + QStringLiteral("Matl.mdb");
        QVERIFY(DemoData::writeMaterialDatabase(matlPath, SmallOptions()));
        TestPart part;
        part.pentrac = QStringLiteral("P-1");
        part.price = 1;
        const QString bookPath = MakeBookWithParts(env.root() + QStringLiteral("book.prb"), {part, part});
        Connection book;
        QVERIFY(book.open(bookPath, DatabasePassword()));
        // Every part starts marked, so a marker that cleared them all would show here.
        QVERIFY(book.exec(QStringLiteral("UPDATE Parts SET PBinclude = 1")));
        DataSet view(&book);
        QVERIFY(view.open(QStringLiteral("SELECT * FROM Parts ORDER BY ID")));
        TDBmod db;
        QVERIFY(OpenMaterialDatabase(db, matlPath));
        const MarkOutcome outcome = SetPrintByBranchStock(db, view, QStringLiteral("NONE"));
        QVERIFY(!outcome);
        // The error says that nothing was changed, which the flags read back below confirm.
        QVERIFY(outcome.error().text.contains(NothingChangedText()));
        QVERIFY(!db.aconMatl.isOpen());
        view.close();
        book.close();
        for (const Row& row : PartsOf(bookPath))
            QCOMPARE(row.print, 1);
    }

    void perFootDescription_data() {
        QTest::addColumn<QString>("desc");
        QTest::addColumn<QVariant>("size2");
        QTest::addColumn<QString>("result");
        // In these rows the multiplier is size2 / 12: 24 gives 2.0, 18 gives 1.5 and 12 gives 1.0.
        // A length of 0.1 leaves the description alone and gives none.
        QTest::addColumn<double>("multiplier"); // 0: none
        QTest::newRow("per foot") << QStringLiteral("BLACK PIPE SCH10 PER FT") << QVariant(24)
                                  << QStringLiteral("BLACK PIPE SCH10 $/FT, QTY=Length") << 2.0;
        QTest::newRow("size as text") << QStringLiteral("PIPE PER FT") << QVariant(QStringLiteral("18"))
                                      << QStringLiteral("PIPE $/FT, QTY=Length") << 1.5;
        // The rewritten text is cut to 50 characters, ending at "QTY=" and dropping "Length".
        QTest::newRow("cut to 50") << QStringLiteral("A VERY LONG DESCRIPTION OF GROOVED PIPE PER FT") << QVariant(12)
                                   << QStringLiteral("A VERY LONG DESCRIPTION OF GROOVED PIPE $/FT, QTY=") << 1.0;
        QTest::newRow("short length") << QStringLiteral("PIPE PER FT") << QVariant(0.1) << QStringLiteral("PIPE PER FT")
                                      << 0.0;
        QTest::newRow("not per foot") << QStringLiteral("TEE") << QVariant(24) << QStringLiteral("TEE") << 0.0;
    }
    void perFootDescription() {
        QFETCH(QString, desc);
        QFETCH(QVariant, size2);
        QFETCH(QString, result);
        QFETCH(double, multiplier);
        const PerFootDescription made = PerFootDescriptionOf(desc, size2);
        QCOMPARE(made.desc, result);
        // value_or(0) lets the 0.0 in the data stand for no multiplier.
        QCOMPARE(made.multiplier.value_or(0), multiplier);
    }
};

// The tests need no GUI, so the headless test main is used.
QTEST_GUILESS_MAIN(TestBranchStockMarks)
#include "tst_BranchStockMarks.moc"
