/*
 * Checks FormatVersion, which turns a book's stored version into a number and that number into
 * feature switches and query pieces. fromSystemField reads the stored field with 10300 as the
 * fallback, fromColumns infers a version from column names when that field is gone, and featuresOf
 * maps a version to its switches. The feature rows sit on both sides of each threshold, so a moved
 * boundary fails at least one row.
 */
#include "book/FormatVersion.h"

#include <QTest>

class TestFormatVersion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void systemField_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");
        // Anything that is not a whole number reads as 10300: a missing field, a null, empty text
        // or a decimal string such as 1.3.
        QTest::newRow("field missing") << QVariant() << 10300;
        QTest::newRow("null") << QVariant(QMetaType::fromType<int>()) << 10300;
        QTest::newRow("null pointer") << QVariant::fromValue(nullptr) << 10300;
        QTest::newRow("integer") << QVariant(10500) << 10500;
        // A whole double converts, and text is trimmed before it is parsed.
        QTest::newRow("whole double") << QVariant(11300.0) << 11300;
        QTest::newRow("text with blanks") << QVariant(QStringLiteral(" 11200 ")) << 11200;
        QTest::newRow("empty text") << QVariant(QString()) << 10300;
        QTest::newRow("not a number") << QVariant(QStringLiteral("1.3")) << 10300;
        // A version above every threshold is kept exactly as stored.
        QTest::newRow("program version 2.2.2") << QVariant(20202) << 20202;
    }
    void systemField() {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        QCOMPARE(FormatVersion::fromSystemField(value), expected);
    }

    // Each row lists the switches of one version; the rows sit on both sides of every threshold.
    void features_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("partNumberField");
        QTest::addColumn<QString>("sortOrder");
        QTest::addColumn<QString>("categoryCondition");
        QTest::addColumn<bool>("purchaseOrders");
        QTest::addColumn<bool>("techSpecLinks");
        QTest::addColumn<bool>("itemSelection");
        QTest::addColumn<bool>("pricesTo3Decimals");
        QTest::addColumn<bool>("categoryPageBreaks");

        const QString legacySort = QStringLiteral("Partno");
        const QString listSort = QStringLiteral("Listno, PentracPartName");
        const QString byPartNo = QStringLiteral("MID(PartNo, 1, 2) = ?");
        const QString byZorvan = QStringLiteral("MID(Zorvan, 1, 2) = ?");
        const QString byCatNo = QStringLiteral("CatNo = ?");
        const QString partno = QStringLiteral("Partno");
        const QString zorvan = QStringLiteral("Zorvan");

        // clang-format off
        QTest::newRow("book without version") << FormatVersion::fromSystemField(QVariant())
                                              << partno << legacySort << byPartNo << false << false << false << false << true;
        // Up to 10300 books use the Partno field and sort, and select categories by the first two
        // characters of PartNo.
        QTest::newRow("10000") << 10000 << partno << legacySort << byPartNo << false << false << false << false << true;
        QTest::newRow("10300") << 10300 << partno << legacySort << byPartNo << false << false << false << false << true;
        // 10301 is the first version using Zorvan for part numbers and the list sort.
        QTest::newRow("10301") << 10301 << zorvan << listSort << byZorvan << false << false << false << false << true;
        // 10400 is the one version in the table with category page breaks off.
        QTest::newRow("10400") << 10400 << zorvan << listSort << byZorvan << false << false << false << false << false;
        // From 10401 categories are selected by CatNo.
        QTest::newRow("10401") << 10401 << zorvan << listSort << byCatNo << false << false << false << false << true;
        QTest::newRow("10499") << 10499 << zorvan << listSort << byCatNo << false << false << false << false << true;
        // Purchase orders, and with them the Qty column, start at 10500; tech-spec links start at
        // 10600, item selection at 11200 and three-decimal prices at 11300.
        QTest::newRow("10500") << 10500 << zorvan << listSort << byCatNo << true << false << false << false << true;
        QTest::newRow("10600") << 10600 << zorvan << listSort << byCatNo << true << true << false << false << true;
        QTest::newRow("11199") << 11199 << zorvan << listSort << byCatNo << true << true << false << false << true;
        QTest::newRow("11200") << 11200 << zorvan << listSort << byCatNo << true << true << true << false << true;
        QTest::newRow("11299") << 11299 << zorvan << listSort << byCatNo << true << true << true << false << true;
        QTest::newRow("11300") << 11300 << zorvan << listSort << byCatNo << true << true << true << true << true;
        QTest::newRow("newer program") << 20202 << zorvan << listSort << byCatNo << true << true << true << true << true;
        // clang-format on
    }
    void features() {
        QFETCH(int, version);
        QFETCH(QString, partNumberField);
        QFETCH(QString, sortOrder);
        QFETCH(QString, categoryCondition);
        QFETCH(bool, purchaseOrders);
        QFETCH(bool, techSpecLinks);
        QFETCH(bool, itemSelection);
        QFETCH(bool, pricesTo3Decimals);
        QFETCH(bool, categoryPageBreaks);

        const FormatVersion::Features f = FormatVersion::featuresOf(version);
        // featuresOf keeps the version it was given.
        QCOMPARE(f.version, version);
        QCOMPARE(f.partNumberField(), partNumberField);
        // The legacy layout is exactly the case where the part-number field is Partno.
        QCOMPARE(f.legacyLayout(), partNumberField == QStringLiteral("Partno"));
        QCOMPARE(f.sortOrder(), sortOrder);
        QCOMPARE(f.categoryCondition(), categoryCondition);
        QCOMPARE(f.purchaseOrders, purchaseOrders);
        // hasQty follows the purchase-order switch, both on the features and as a static check of
        // the bare number.
        QCOMPARE(f.hasQty(), purchaseOrders);
        QCOMPARE(FormatVersion::hasQty(version), purchaseOrders);
        QCOMPARE(f.techSpecLinks, techSpecLinks);
        QCOMPARE(f.itemSelection, itemSelection);
        QCOMPARE(f.pricesTo3Decimals, pricesTo3Decimals);
        QCOMPARE(f.categoryPageBreaks, categoryPageBreaks);
        QCOMPARE(FormatVersion::categoriesByCatNo(version), categoryCondition == QStringLiteral("CatNo = ?"));
    }

    void itemSelectionNeedsGroupNameColumn() {
        const auto current = FormatVersion::featuresOf(FormatVersion::Current);
        // Item selection needs a version of at least 11200 and a true argument; 11199 refuses even
        // with true.
        QVERIFY(current.itemSelectionPossible(true));
        QVERIFY(!current.itemSelectionPossible(false));
        QVERIFY(!FormatVersion::featuresOf(11199).itemSelectionPossible(true));
    }

    // A book that lost its System row: the lowest version its columns prove.
    void versionFromColumns_data() {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<bool>("abbrTable");
        QTest::addColumn<int>("expected");
        const QStringList legacy{"ID", "Partno", "Desc", "Price", "PBinclude"};
        const QStringList current{
            "ID",         "Partno",       "Zorvan",       "PentracPartName", "ListNo",      "Abbr",
            "Desc",       "Desc_Spanish", "ImportedDesc", "Sizes",           "Finish",      "Price",
            "PriceOther", "Qty",          "PBinclude",    "CatNo",           "PNGroupName", "GroupName",
            "Kind",       "Type",         "PipeAbbr",     "PipeMaxLength",   "Multiplier",  "TechSpecURLavail",
            "AltPentrac"};
        // The lowest version fromColumns returns is 10300, for a table with none of the later
        // columns.
        QTest::newRow("oldest layout") << legacy << false << 10300;
        QTest::newRow("Zorvan numbers") << (legacy + QStringList{"Zorvan"}) << false << 10301;
        QTest::newRow("category numbers") << (legacy + QStringList{"Zorvan", "CatNo"}) << false << 10401;
        // Column names match without regard to case: qty counts as Qty.
        QTest::newRow("quantities") << (legacy + QStringList{"Zorvan", "CatNo", "qty"}) << false << 10500;
        // 10600 needs the Abbr table besides Qty, and GroupName on top of that gives 11200.
        QTest::newRow("data-sheet links") << (legacy + QStringList{"Zorvan", "CatNo", "Qty"}) << true << 10600;
        QTest::newRow("item selection") << (legacy + QStringList{"Zorvan", "CatNo", "Qty", "GroupName"}) << true
                                        << 11200;
        QTest::newRow("every column of the empty book") << current << true << 11300;
        // Without the Abbr table even the full column set stops at 10500, the highest version here
        // reached without that table.
        QTest::newRow("every column but no Abbr table") << current << false << 10500;
    }
    void versionFromColumns() {
        QFETCH(QStringList, columns);
        QFETCH(bool, abbrTable);
        QFETCH(int, expected);
        QCOMPARE(FormatVersion::fromColumns(columns, abbrTable), expected);
    }

    void categoryListHiddenOnlyForLegacyPentracBooks() {
        const auto legacy = FormatVersion::featuresOf(FormatVersion::Legacy);
        // The category list is hidden only when the version is legacy and the argument is true;
        // 10301 shows it with true.
        QVERIFY(!legacy.showCategoryList(true));
        QVERIFY(legacy.showCategoryList(false));
        QVERIFY(FormatVersion::featuresOf(10301).showCategoryList(true));
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating any application object, and these checks call
// only FormatVersion.
QTEST_APPLESS_MAIN(TestFormatVersion)
#include "tst_FormatVersion.moc"
