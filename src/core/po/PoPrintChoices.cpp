/*
 * Turns a PO's print choices into what the printed list needs: which columns in what order, the
 * row sort, the price factor per row, each row's cell texts and the PDF file name. Column order
 * comes from the vertical positions (tops) of the column boxes. ArrangePoBoxes spaces them evenly
 * in PoBoxSpacing steps, and PoColumnRanks divides a checked box's top by that step to get its
 * place. PoPrintedColumns and PoRowOrderOf then read those ranks. Mark-up mode names map to and
 * from stored text, list mark-ups becoming MarkTxt when the book has no groups, and PoRowCellsOf
 * applies the chosen factor to one row.
 */
#include "PoPrintChoices.h"

#include "shared/FieldValues.h"
#include "shared/NumberText.h"
#include "shared/SizeText.h"
#include "shared/SystemServices.h"

#include <algorithm>
#include <numeric>

namespace {

// PoColumnOf indexes this table by TagOf(column), so the entries must stay in tag order, one per
// column.
const std::array<PoColumnSpec, PoColumnCount> specs{{
    {PoColumn::Zorvan, "Zorvan", "Zorvan", "Zorvan"},
    {PoColumn::Pentrac, "Pentrac", "Pentrac", "Pentrac"},
    {PoColumn::Abbr, "Abbr", "Abbr", "Abbr"},
    {PoColumn::Sizes, "Sizes", "Sizes", "Size"},
    {PoColumn::Desc, "Desc", "Description", "Description"},
    {PoColumn::Finish, "Finish", "Finish", "Finish"},
    {PoColumn::Price, "Price", "Price", "Price"},
}};

// This is above every rank PoPrintedColumns reads (1 to 6), so unchecked columns are never printed
// and lose every comparison against a checked one in PoRowOrderOf.
constexpr int Unranked = 99;

// A stored number that can be computed with; null and text that is no number cannot.
std::optional<double> readable(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

QString amountText(const Money& value) {
    return value.currencyText();
}

} // namespace

const PoColumnSpec& PoColumnOf(PoColumn column) {
    // at() throws std::out_of_range for a tag beyond the table rather than reading past it.
    return specs.at(size_t(TagOf(column)));
}

QString PoMarkupModeName(PoMarkupMode mode) {
    switch (mode) {
    case PoMarkupMode::MarkTxt:
        return QStringLiteral("MarkTxt");
    case PoMarkupMode::MarkList:
        return QStringLiteral("MarkList");
    case PoMarkupMode::MarkListOnfactor:
        return QStringLiteral("MarkListOnfactor");
    case PoMarkupMode::NoMarkup:
        break;
    }
    return QStringLiteral("NoMarkup");
}

PoMarkupMode PoMarkupModeOf(const QString& name, bool bookHasGroups) {
    // Matching is exact and case-sensitive. Example: "MarkListOnfactor" for a book without groups
    // gives MarkTxt, and an unknown or empty name gives NoMarkup.
    if (name == QLatin1String("MarkTxt") || (!bookHasGroups && name.startsWith(QLatin1String("MarkList"))))
        return PoMarkupMode::MarkTxt;
    if (name == QLatin1String("MarkList"))
        return PoMarkupMode::MarkList;
    if (name == QLatin1String("MarkListOnfactor"))
        return PoMarkupMode::MarkListOnfactor;
    return PoMarkupMode::NoMarkup;
}

std::array<int, PoColumnCount> ArrangePoBoxes(const std::array<int, PoColumnCount>& tops) {
    std::array<int, PoColumnCount> order{};
    std::iota(order.begin(), order.end(), 0);
    // Boxes are sorted by top, with ties kept in tag order, then placed at 1, 2, 3 and onward
    // times PoBoxSpacing. Example: tops 30, 10, 10, 40, 50, 60, 70 sort to tags 1, 2, 0, 3 and so
    // on, so tag 1 gets 1 x spacing, tag 2 gets 2 x and tag 0 gets 3 x.
    std::stable_sort(order.begin(), order.end(),
                     [&tops](int a, int b) { return tops.at(size_t(a)) < tops.at(size_t(b)); });
    std::array<int, PoColumnCount> arranged{};
    for (size_t place = 0; place < order.size(); ++place)
        arranged.at(size_t(order.at(place))) = int(place + 1) * PoBoxSpacing;
    return arranged;
}

std::array<int, PoColumnCount> PoColumnRanks(const PoPrintChoices& choices) {
    std::array<int, PoColumnCount> ranks{};
    for (size_t tag = 0; tag < ranks.size(); ++tag)
        ranks.at(tag) = choices.checked.at(tag) ? choices.tops.at(tag) / PoBoxSpacing : Unranked;
    return ranks;
}

QList<PoColumn> PoPrintedColumns(const PoPrintChoices& choices) {
    const std::array<int, PoColumnCount> ranks = PoColumnRanks(choices);
    QList<PoColumn> columns;
    // Columns are collected by rank from 1 to 6, and Price is left out even when checked.
    for (int rank = 1; rank <= 6; ++rank) {
        for (int tag = 0; tag < PoColumnCount; ++tag) {
            if (ranks.at(size_t(tag)) == rank && PoColumn(tag) != PoColumn::Price)
                columns << PoColumn(tag);
        }
    }
    return columns;
}

PoRowOrder PoRowOrderOf(const PoPrintChoices& choices) {
    if (choices.listNo)
        return {QStringLiteral("ListNo"), QStringLiteral("ListNo")};
    const std::array<int, PoColumnCount> ranks = PoColumnRanks(choices);
    const int z = ranks.at(size_t(TagOf(PoColumn::Zorvan)));
    const int p = ranks.at(size_t(TagOf(PoColumn::Pentrac)));
    const int a = ranks.at(size_t(TagOf(PoColumn::Abbr)));
    // Whichever of Zorvan, Pentrac and Abbr ranks first leads the sort. Example: Pentrac rank 1,
    // Zorvan 3 and Abbr unchecked (99) give "PentracPartName, Zorvan, ListNo" with
    // "PentracPartName" second.
    if (z < p && z < a)
        return {QStringLiteral("Zorvan") +
                    (p < a ? QStringLiteral(", PentracPartName, ListNo") : QStringLiteral(", ListNo")),
                QStringLiteral("Zorvan")};
    if (p < z && p < a)
        return {QStringLiteral("PentracPartName") +
                    (z < a ? QStringLiteral(", Zorvan, ListNo") : QStringLiteral(", ListNo")),
                QStringLiteral("PentracPartName")};
    if (a < z && a < p)
        return {QStringLiteral("Abbr, ListNo"), QStringLiteral("ListNo")};
    // Reached when the lowest rank is shared, as when all three are unchecked and each ranks 99.
    return {QStringLiteral("ListNo"), QStringLiteral("ListNo")};
}

double PoFixedFactor(const PoPrintChoices& choices) {
    if (choices.markupMode != PoMarkupMode::MarkTxt)
        return 1.0;
    const double factor = TextToNumber(choices.markupFactor);
    // A typed factor not above zero counts as 1; the other modes never use the typed factor here.
    return factor > 0 ? factor : 1.0;
}

QString PoListKind(const PoPrintChoices& choices) {
    // Example: MarkTxt with factor "1" is a Net Price List and "1.25" a Price List; NoMarkup is
    // always net, whatever the factor.
    if (choices.markupMode == PoMarkupMode::NoMarkup || TextToNumber(choices.markupFactor) == 1.0)
        return QStringLiteral("Net Price List");
    return QStringLiteral("Price List");
}

double PoRowFactor(const PoPrintChoices& choices, bool bookHasGroups, const OrderLine& line,
                   const GroupFactor& listMarkUp, const GroupFactor& onFactor) {
    const auto positive = [](double value) { return value > 0 ? value : 1.0; };
    switch (choices.markupMode) {
    case PoMarkupMode::MarkTxt:
        return PoFixedFactor(choices);
    case PoMarkupMode::MarkList:
    case PoMarkupMode::MarkListOnfactor: {
        if (!bookHasGroups)
            return 1.0;
        // Example: MarkListOnfactor with a list mark-up of 1.2 and an on-factor of 0.5 gives 0.6.
        // An on-factor of 0 counts as 1, giving 1.2, and a missing listMarkUp function gives 1.
        double factor = listMarkUp ? positive(listMarkUp(line.groupCode)) : 1.0;
        if (choices.markupMode == PoMarkupMode::MarkListOnfactor && onFactor)
            factor *= positive(onFactor(line.groupCode));
        return factor;
    }
    case PoMarkupMode::NoMarkup:
        break;
    }
    return 1.0;
}

PoRowCells PoRowCellsOf(const OrderLine& line, double factor, bool threeDecimals) {
    PoRowCells cells;
    const int places = threeDecimals ? 3 : Money::Cents;
    const int quantity = line.quantity();
    const double k = line.multiplier();
    const std::optional<double> length = readable(line.pipeMaxLength);
    const std::optional<double> price = readable(line.price);
    if (!length || !price) {
        // The amounts cannot be worked out as usual: the plain price, no mark-up, no length.
        cells.fallback = true;
        cells.qty = QString::number(quantity) + QStringLiteral("  ");
        cells.price = PriceText(line.price);
        // The fallback amount still multiplies by quantity and multiplier, but ignores the factor
        // and length.
        cells.amount = line.unitPrice(places).times({double(quantity), k});
        cells.extended = amountText(cells.amount) + QStringLiteral("  ");
        return cells;
    }
    // A length of 2 or more shows as quantity x length; otherwise a multiplier other than 1 shows
    // as quantity x multiplier, and a plain part shows the quantity alone.
    if (*length >= 2)
        cells.qty =
            QString::number(quantity) + QLatin1Char('x') + SizeText(FieldNumberText(*length)) + QLatin1Char(' ');
    else if (k == 1.0)
        cells.qty = QString::number(quantity) + QLatin1Char(' ');
    else
        cells.qty = QString::number(quantity) + QLatin1Char('x') + ShortestNumberText(k) + QLatin1Char(' ');
    // Total feet appear for multiplied parts and for lengths above 1.01: quantity 3 with length 20
    // gives the size text of 60.
    if (k != 1.0 || *length > 1.01)
        cells.feet = SizeText(FieldNumberText(double(quantity) * *length * k));

    // A length of 0 leaves the amount unmultiplied, as in the QPO file, rather than zeroing it.
    const double pieces = *length != 0 ? *length : 1.0;
    // The factor marks up the unit price before quantities apply, so the price cell shows the
    // marked-up unit. Example: price 2.00, factor 1.5, quantity 3, length 20 and multiplier 1 give
    // unit 3.00 and amount 3.00 x 3 x 20 = 180.00.
    const Money unit = Money::ofPrice(*price, places).times({factor});
    cells.amount = unit.times({double(quantity), pieces, k});
    cells.price = amountText(unit) + QStringLiteral("  ");
    cells.extended = amountText(cells.amount) + QStringLiteral("  ");
    return cells;
}

QString PoTotalText(const Money& total) {
    // Uses the same currency text as the row cells, so the total matches their format.
    return amountText(total);
}

QString PoPdfFileName(const QString& typed, const QString& jobName) {
    QString name = CleanFileName(typed).trimmed();
    // A name that cleans down to nothing or starts with "." is replaced by the job name, and
    // failing that by "HalvPO".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) {
        // The job name becomes a file name too: it is cleaned the same way.
        name = CleanFileName(jobName.trimmed()).trimmed();
        if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
            name = QStringLiteral("HalvPO");
    }
    const qsizetype point = name.indexOf(QLatin1Char('.'));
    // Everything after the first "." gives way to PDF: a cleaned name "May.v2" becomes "May.PDF",
    // and "May" becomes "May.PDF" too.
    return point >= 0 ? name.left(point + 1) + QStringLiteral("PDF") : name + QStringLiteral(".PDF");
}
