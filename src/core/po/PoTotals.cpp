/*
 * Computes the totals shown for the ordered rows of the open book. Each row is priced the way the
 * PO document prices it: a PoPrintChoices is built from the stored mark-up settings and each row
 * goes through PoRowFactor and PoRowCellsOf. Any exception while reading or pricing gives nothing
 * instead of partial totals.
 */
#include "PoTotals.h"

#include "OrderLines.h"
#include "PoPrintChoices.h"
#include "book/TDBmod.h"
#include "shared/NumberText.h"

std::optional<PoTotals> ComputePoTotals(TDBmod& db, const PoMarkup& markup, bool bookHasGroups) {
    if (!db.aconParts.isOpen())
        return std::nullopt;
    try {
        const auto lines = ReadOrderLines(db.aconParts, OrderSelection::NonZeroQty);
        if (!lines)
            return std::nullopt;
        // The amounts of the PO document's rows, so that the line and the document agree.
        // The fixed factor counts in "MarkTxt" mode alone; the list modes give 1 without groups.
        PoPrintChoices choices;
        // Groups are assumed here so that a list mode is kept. PoRowFactor then applies the real
        // bookHasGroups to each row.
        choices.markupMode =
            markup.mode == QLatin1String("MarkTxt") ? PoMarkupMode::MarkTxt : PoMarkupModeOf(markup.mode, true);
        choices.markupFactor = markup.factor;
        const GroupFactor listMarkUp = [&db](const QString& group) { return db.GroupListMarkUp(group); };
        const GroupFactor onFactor = [&db](const QString& group) { return db.GroupOnFactor(group); };
        PoTotals totals;
        for (const OrderLine& line : *lines) {
            ++totals.items;
            totals.quantity += line.quantity();
            const double factor = PoRowFactor(choices, bookHasGroups, line, listMarkUp, onFactor);
            // The amount is always taken in cents, even when the document is printed to three
            // decimals.
            totals.total += PoRowCellsOf(line, factor, false).amount;
        }
        return totals;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString PoTotalsText(const PoTotals& totals) {
    return QStringLiteral("PO Items: ") + QString::number(totals.items) + QStringLiteral("  Tot.Qty: ") +
           QString::number(totals.quantity) + QStringLiteral("  Tot.Price: $") + totals.total.text();
}
