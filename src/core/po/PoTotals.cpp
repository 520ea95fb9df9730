#include "PoTotals.h"

#include "OrderLines.h"
#include "book/TDBmod.h"
#include "shared/FieldValues.h"
#include "shared/NumberText.h"

namespace {

double fixedFactor(const PoMarkup& markup) {
    const double factor = markup.mode == QLatin1String("MarkTxt") ? TextToNumber(markup.factor) : 1.0;
    return factor > 0 ? factor : 1.0;
}

} // namespace

std::optional<PoTotals> ComputePoTotals(TDBmod& db, const PoMarkup& markup, bool bookHasGroups) {
    if (!db.aconParts.isOpen())
        return std::nullopt;
    try {
        const auto lines = ReadOrderLines(db.aconParts, OrderSelection::NonZeroQty);
        if (!lines)
            return std::nullopt;
        const double fixed = fixedFactor(markup);
        const bool byGroup = bookHasGroups && (markup.mode == QLatin1String("MarkList") ||
                                               markup.mode == QLatin1String("MarkListOnfactor"));
        PoTotals totals;
        for (const OrderLine& line : *lines) {
            ++totals.items;
            const qint64 quantity = line.quantity();
            totals.quantity += quantity;
            // Unlike the QPO file, the length is always multiplied in and the mark-up applies.
            const double factor = byGroup ? db.GroupListMarkUp(line.groupCode) : fixed;
            totals.total += float(double(line.unitPrice()) * factor * double(quantity) *
                                  FieldFloat(line.pipeMaxLength) * line.multiplier());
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
