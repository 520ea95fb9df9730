/*
 * Tests how PartsFilters become one SELECT over parts and how the helpers DescriptionFilter,
 * CategoryFilter and GroupFilter turn user choices into SqlCondition values. ComposePartsQuery
 * joins the non-empty conditions with AND inside one set of parentheses and collects their params
 * in the same order. Every query ends with ORDER BY Listno, PentracPartName. The quantity
 * condition is a separate group that depends on the book's format version.
 */
#include "book/PartsQuery.h"
#include "book/SearchFilters.h"

#include <QTest>

class TestPartsQuery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void searchWithZeroPricesExcludedForAnAdministrator() {
        TDBmod dbmod;
        PartsFilters filters;
        // WordFilter on two words yields two LIKE conditions with one param each. The price text
        // is appended by hand with no param, so params stays at 2.
        filters.description = dbmod.WordFilter(QStringLiteral("Desc"), QStringLiteral("PIPE GAL"));
        filters.description.text += QStringLiteral(" AND price>0.005");
        filters.viewAsCustomer = false;
        // With viewAsCustomer and includeNoZorvan both false, the non-empty Zorvan condition is
        // added last.
        filters.includeNoZorvan = false;
        const PartsQuery query = ComposePartsQuery(filters);
        QCOMPARE(query.sql, QStringLiteral("SELECT * FROM parts WHERE ( Desc LIKE ? ESCAPE '\\' AND Desc LIKE ? "
                                           "ESCAPE '\\' AND price>0.005 AND LEN(TRIM(Zorvan)) > 0) ORDER BY Listno, "
                                           "PentracPartName"));
        QCOMPARE(query.params.size(), 2);
    }

    void noFilterMeansNoWhereClause() {
        PartsFilters filters;
        filters.description = {};
        filters.viewAsCustomer = false;
        filters.includeNoZorvan = false;
        // With includeNoZorvan false, onlyNoZorvan adds nothing, so an empty description leaves no
        // condition at all.
        filters.onlyNoZorvan = true;
        QCOMPARE(ComposePartsQuery(filters).sql,
                 QStringLiteral("SELECT * FROM parts ORDER BY Listno, PentracPartName"));
    }

    void filtersJoinInTheirOrder() {
        PartsFilters filters;
        filters.description = {};
        // Params follow the join order: category "07", then group "10"; the old-price condition
        // has none.
        filters.category = {QStringLiteral("CatNo = ?"), {QStringLiteral("07")}};
        filters.group = {QStringLiteral("PNGroupName = ?"), {QStringLiteral("10")}};
        filters.oldPrice = {QStringLiteral("Price <> PriceOther"), {}};
        filters.viewAsCustomer = false;
        // includeNoZorvan keeps its default here, and onlyNoZorvan adds the empty-or-null Zorvan
        // condition after the others.
        filters.onlyNoZorvan = true;
        const PartsQuery query = ComposePartsQuery(filters);
        QCOMPARE(query.sql, QStringLiteral("SELECT * FROM parts WHERE (CatNo = ? AND PNGroupName = ? AND Price <> "
                                           "PriceOther AND (LEN(TRIM(Zorvan)) = 0 OR Zorvan IS NULL)) ORDER BY "
                                           "Listno, PentracPartName"));
        QCOMPARE(query.params, (QVariantList{QStringLiteral("07"), QStringLiteral("10")}));
    }

    void onlyItemsWithQuantities() {
        PartsFilters filters;
        filters.onlyWithQty = true;
        // The quantity group needs the purchase order visible and a format version of 11300. It
        // follows the default description's price condition as its own parenthesized group.
        filters.purchaseOrderVisible = true;
        filters.formatVersion = 11300;
        QCOMPARE(ComposePartsQuery(filters).sql,
                 QStringLiteral("SELECT * FROM parts WHERE (price>0.005) AND (Qty IS NOT NULL AND Qty <> 0) ORDER BY "
                                "Listno, PentracPartName"));
        // Clearing the description drops the price group and leaves only the quantity group.
        filters.description = {};
        QCOMPARE(ComposePartsQuery(filters).sql, QStringLiteral("SELECT * FROM parts WHERE (Qty IS NOT NULL AND "
                                                                "Qty <> 0) ORDER BY Listno, PentracPartName"));
        // At format 10400 the query flags quantities as unsupported and leaves the Qty condition
        // out instead of failing.
        filters.formatVersion = 10400;
        const PartsQuery old = ComposePartsQuery(filters);
        QVERIFY(old.quantitiesUnsupported);
        QVERIFY(!old.sql.contains(QLatin1String("Qty")));
    }

    void searchChoices() {
        TDBmod dbmod;
        SearchChoices choices;
        // Default choices, with no words and zero prices excluded, leave only the price condition.
        QCOMPARE(DescriptionFilter(dbmod, choices).text, QStringLiteral("price>0.005"));
        choices.includeZeroPriced = true;
        // Allowing zero prices with no words gives an empty condition.
        QVERIFY(DescriptionFilter(dbmod, choices).isEmpty());
        choices.words = QStringLiteral("TEE");
        // One word gives one LIKE on the quoted Desc column, with a leading space in the text.
        QCOMPARE(DescriptionFilter(dbmod, choices).text, QStringLiteral(" \"Desc\" LIKE ? ESCAPE '\\'"));
        choices.spanish = true; // only when the book has Spanish descriptions
        // Asking for Spanish has no effect until the book is marked as having Spanish
        // descriptions.
        QVERIFY(DescriptionFilter(dbmod, choices).text.contains(QLatin1String("\"Desc\"")));
        choices.bookHasSpanish = true;
        QVERIFY(DescriptionFilter(dbmod, choices).text.contains(QLatin1String("Desc_Spanish")));
        // The imported choice switches the column to ImportedDesc. Excluding zero prices again
        // appends the price test to the word condition with AND.
        choices.imported = true;
        choices.includeZeroPriced = false;
        QCOMPARE(DescriptionFilter(dbmod, choices).text,
                 QStringLiteral(" ImportedDesc LIKE ? ESCAPE '\\' AND price>0.005"));
    }

    void categoryAndGroupEntries_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("category");
        // Code 00 and a blank entry both mean no category condition and no param.
        QTest::newRow("all categories") << "00 : All Categories" << 11300 << "";
        QTest::newRow("blank") << "  " << 11300 << "";
        // The same entry filters on a different column by format: CatNo at 11300, the first two
        // characters of Zorvan at 10400 and of PartNo at 10300.
        QTest::newRow("by CatNo") << "07 : Pipe" << 11300 << "CatNo = ?";
        QTest::newRow("by Zorvan") << "07 : Pipe" << 10400 << "MID(Zorvan, 1, 2) = ?";
        QTest::newRow("by part number") << "07 : Pipe" << 10300 << "MID(PartNo, 1, 2) = ?";
    }
    void categoryAndGroupEntries() {
        QFETCH(QString, entry);
        QFETCH(int, version);
        QFETCH(QString, category);
        const SqlCondition filter = CategoryFilter(entry, version);
        QCOMPARE(filter.text, category);
        QCOMPARE(filter.params.size(), category.isEmpty() ? 0 : 1);
        // GroupFilter gives no condition for All, or when its flag is false even for a real group.
        // Otherwise its one param is the code before " : ".
        QCOMPARE(GroupFilter(QStringLiteral("All"), true).text, QString());
        QCOMPARE(GroupFilter(QStringLiteral("10 : Grooved"), false).text, QString());
        QCOMPARE(GroupFilter(QStringLiteral("10 : Grooved"), true).params, QVariantList{QStringLiteral("10")});
    }
};

QTEST_GUILESS_MAIN(TestPartsQuery)
#include "tst_PartsQuery.moc"
