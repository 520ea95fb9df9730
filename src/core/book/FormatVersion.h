#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Format versions of a price book: the Version field of its System row, and what each version
// switches on. Books of every version stay in use at customers, so every place that behaves
// differently by version asks here instead of comparing numbers itself.
class FormatVersion {
public:
    // Books without a Version field, and the oldest layout of all.
    static constexpr int Legacy = 10300;
    // The newest format; the empty book template carries it.
    static constexpr int Current = 11300;

    enum class Feature {
        // Part numbers from Zorvan, sort by list number, Sizes and Finish columns, part-number
        // options, PDF price book with ordering priority and column positions. Without it the
        // book is in the legacy layout: part numbers from Partno, 96-wide text print.
        ZorvanPartNumbers,
        CategoryByZorvan,   // category = first two characters of Zorvan
        CategoryByCatNo,    // category = CatNo (without either: first two characters of PartNo)
        PurchaseOrders,     // the Purchase Order menu, and the Qty column
        TechSpecLinks,      // the Abbr table of data-sheet links
        ItemSelection,      // "Add via Select mode", when the book also has the GroupName column
        PricesTo3Decimals,  // "Prices to 3 decimals" may be chosen
        CategoryPageBreaks, // "Page Breaks between Categories" in the printable price book
    };

    // Everything a book's version decides, read once when the book is opened.
    struct Features {
        int version = Legacy;
        bool zorvanPartNumbers = false;
        bool categoryByZorvan = false;
        bool categoryByCatNo = false;
        bool purchaseOrders = false;
        bool techSpecLinks = false;
        bool itemSelection = false;
        bool pricesTo3Decimals = false;
        bool categoryPageBreaks = false;

        bool legacyLayout() const { return !zorvanPartNumbers; }
        bool hasQty() const { return purchaseOrders; }
        // Field bound to the part-number column: "Partno" or "Zorvan".
        QString partNumberField() const;
        // The grid's ORDER BY text.
        QString sortOrder() const;
        // Field whose text holds the category: "PartNo", "Zorvan" or "CatNo".
        QString categoryField() const;
        // Category condition with one bound parameter (the two-character code), e.g.
        // "MID(Zorvan, 1, 2) = ?" or "CatNo = ?".
        QString categoryCondition() const;
        // The category list is hidden only in legacy books built from Pentrac data.
        bool showCategoryList(bool pentrac) const { return zorvanPartNumbers || !pentrac; }
        // Item selection also needs the book's optional GroupName column.
        bool itemSelectionPossible(bool hasGroupNameColumn) const { return itemSelection && hasGroupNameColumn; }
    };

    // The version of a book from its System.Version value: a missing field (invalid variant),
    // null or a value that is not a whole number counts as Legacy.
    static int fromSystemField(const QVariant& value);
    // The version a book's columns show, for a book that lost its System row: the lowest version
    // whose columns the Parts table has (Current when it has every column of the empty book).
    static int fromColumns(const QStringList& partsColumns, bool hasAbbrTable);

    static bool has(int version, Feature feature);
    static Features featuresOf(int version);

    static bool hasQty(int version) { return has(version, Feature::PurchaseOrders); }
    static bool categoriesByCatNo(int version) { return has(version, Feature::CategoryByCatNo); }
};
