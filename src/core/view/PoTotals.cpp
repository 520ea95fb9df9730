/*
 * Totals a purchase order from the rows of the open parts table whose quantity is set and not
 * zero. It counts those rows, adds up their quantities, and sums each row's price times markup
 * factor times quantity times pipe length times multiplier. The factor is one fixed number from
 * the markup settings, or, for the list modes in a book with groups, a factor looked up per row by
 * group name. There are no totals when the parts table is closed, the query fails or a
 * std::exception escapes. PoTotalsText turns the result into one line of text.
 */
#include "PoTotals.h"

#include "book/TDBmod.h"
#include "shared/NumberText.h"

namespace {

double fixedFactor(const PoMarkup& markup) {
    // Only the "MarkTxt" mode reads the typed factor. Any other mode, and a result that is not
    // above zero, gives 1.0, so a blank or zero factor never wipes out the total.
    const double factor = markup.mode == QLatin1String("MarkTxt") ? TextToNumber(markup.factor) : 1.0;
    return factor > 0 ? factor : 1.0;
}

} // namespace

std::optional<PoTotals> ComputePoTotals(TDBmod& db, const PoMarkup& markup, bool bookHasGroups) {
    if (!db.aconParts.isOpen())
        return std::nullopt;
    try {
        DataSet rows(&db.aconParts);
        if (!rows.open(QStringLiteral("SELECT * FROM Parts WHERE (Qty IS NOT NULL AND Qty <> 0)")))
            return std::nullopt;
        const double fixed = fixedFactor(markup);
        // Both conditions are needed for per-group factors; otherwise every row gets the same
        // fixed factor.
        const bool byGroup = bookHasGroups && (markup.mode == QLatin1String("MarkList") ||
                                               markup.mode == QLatin1String("MarkListOnfactor"));
        PoTotals totals;
        for (rows.first(); !rows.eof(); rows.next()) {
            ++totals.items;
            const qint64 quantity = rows.integer(QStringLiteral("Qty"));
            totals.quantity += quantity;
            const double multiplier = rows.number(QStringLiteral("Multiplier"));
            const double factor = byGroup ? db.GroupListMarkUp(rows.text(QStringLiteral("PNGroupName"))) : fixed;
            // The price is rounded to cents and narrowed to float before it is multiplied, so
            // 1.234 counts as 1.23.
            const auto price = float(RoundTo(rows.number(QStringLiteral("Price")), 2));
            // A multiplier of 1.01 or less counts as 1. For example, price 2.50, factor 1.2,
            // quantity 4, length 1 and multiplier 10 add 120.
            totals.total += float(price * factor * double(quantity) * rows.number(QStringLiteral("PipeMaxLength")) *
                                  (multiplier > 1.01 ? multiplier : 1.0));
        }
        return totals;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString PoTotalsText(const PoTotals& totals) {
    return QStringLiteral("PO Items: ") + QString::number(totals.items) + QStringLiteral("  Tot.Qty: ") +
           QString::number(totals.quantity) + QStringLiteral("  Tot.Price: $") + TwoDecimalText(totals.total);
}
