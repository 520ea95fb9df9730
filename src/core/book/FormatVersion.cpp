/*
 * Decides what a price book's format version switches on and finds that version. The version is
 * read from the System.Version value or, for a book without one, derived from its Parts columns.
 * featuresOf asks has for each feature, and has scans the span table. The Features methods then
 * turn those flags into field names, the sort order and the category condition used by queries.
 */
#include "book/FormatVersion.h"

#include "engine/Connection.h"
#include "engine/SchemaFiles.h"

#include <algorithm>
#include <climits>

namespace {

using Feature = FormatVersion::Feature;

// Which versions have which feature: a feature is on for a version inside any of its spans.
struct Span {
    Feature feature;
    int first;
    int last;
};

// For example, 10400 gets Zorvan part numbers and category by Zorvan, but no CatNo and no page
// breaks, since the two page-break spans leave exactly 10400 out. 10500 adds purchase orders and
// category by CatNo.
constexpr Span Spans[] = {
    {Feature::ZorvanPartNumbers, 10301, INT_MAX},
    {Feature::CategoryByZorvan, 10301, 10400},
    {Feature::CategoryByCatNo, 10401, INT_MAX},
    {Feature::PurchaseOrders, 10500, INT_MAX},
    {Feature::TechSpecLinks, 10600, INT_MAX},
    {Feature::ItemSelection, 11200, INT_MAX},
    {Feature::PricesTo3Decimals, 11300, INT_MAX},
    // Books of 10400 had no category numbers to break pages on.
    {Feature::CategoryPageBreaks, INT_MIN, 10399},
    {Feature::CategoryPageBreaks, 10401, INT_MAX},
};

} // namespace

// " 10500 " trims to 10500. Empty text or "abc" gives Legacy. Any whole number is accepted, even
// one outside every span, which then has no features.
int FormatVersion::fromSystemField(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return Legacy;
    }
    bool ok = false;
    const int version = value.toString().trimmed().toInt(&ok);
    return ok ? version : Legacy;
}

int FormatVersion::fromColumns(const QStringList& partsColumns, bool hasAbbrTable) {
    // The empty book's Parts columns are read once, from the PrbInit schema run in a memory
    // database. If that fails the list stays empty, and Current is never returned.
    static const QStringList currentColumns = [] {
        Connection empty;
        if (!empty.openMemory() || !empty.exec(SchemaText(QStringLiteral("PrbInit"))))
            return QStringList();
        return empty.columnNames(QStringLiteral("Parts"));
    }();
    const auto has = [&partsColumns](const QString& column) {
        return partsColumns.contains(column, Qt::CaseInsensitive);
    };
    // Columns match case-insensitively, so "QTY" counts as Qty.
    const bool everyColumn =
        !currentColumns.isEmpty() && std::all_of(currentColumns.cbegin(), currentColumns.cend(), has);
    // The checks run from newest to oldest and the first match wins. A book with an Abbr table and
    // GroupName, but not every column of the empty book, gives 11200.
    if (everyColumn && hasAbbrTable)
        return Current;
    if (hasAbbrTable && has(QStringLiteral("GroupName")))
        return 11200;
    if (hasAbbrTable)
        return 10600;
    if (has(QStringLiteral("Qty")))
        return 10500;
    if (has(QStringLiteral("CatNo")))
        return 10401;
    if (has(QStringLiteral("Zorvan")))
        return 10301;
    return Legacy;
}

// True when the version lies inside any span of that feature, both ends included.
bool FormatVersion::has(int version, Feature feature) {
    for (const Span& span : Spans) {
        if (span.feature == feature && version >= span.first && version <= span.last) {
            return true;
        }
    }
    return false;
}

FormatVersion::Features FormatVersion::featuresOf(int version) {
    Features features;
    features.version = version;
    features.zorvanPartNumbers = has(version, Feature::ZorvanPartNumbers);
    features.categoryByZorvan = has(version, Feature::CategoryByZorvan);
    features.categoryByCatNo = has(version, Feature::CategoryByCatNo);
    features.purchaseOrders = has(version, Feature::PurchaseOrders);
    features.techSpecLinks = has(version, Feature::TechSpecLinks);
    features.itemSelection = has(version, Feature::ItemSelection);
    features.pricesTo3Decimals = has(version, Feature::PricesTo3Decimals);
    features.categoryPageBreaks = has(version, Feature::CategoryPageBreaks);
    return features;
}

QString FormatVersion::Features::partNumberField() const {
    return zorvanPartNumbers ? QStringLiteral("Zorvan") : QStringLiteral("Partno");
}

QString FormatVersion::Features::sortOrder() const {
    return zorvanPartNumbers ? QStringLiteral("Listno, PentracPartName") : QStringLiteral("Partno");
}

QString FormatVersion::Features::categoryField() const {
    if (categoryByCatNo) {
        return QStringLiteral("CatNo");
    }
    return categoryByZorvan ? QStringLiteral("Zorvan") : QStringLiteral("PartNo");
}

QString FormatVersion::Features::categoryCondition() const {
    if (categoryByCatNo) {
        return QStringLiteral("CatNo = ?");
    }
    // Category by Zorvan gives "MID(Zorvan, 1, 2) = ?"; without either category feature it gives
    // "MID(PartNo, 1, 2) = ?".
    return QStringLiteral("MID(%1, 1, 2) = ?").arg(categoryField());
}
