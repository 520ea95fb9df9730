/*
 * Holds the fixed description of each export column, indexed by its tag, and turns the boxes'
 * heights into a column order. order() sorts tags by top with a stable sort, so boxes at equal
 * heights keep tag order. arrange(), printed() and putFirst() all work from that order.
 */
#include "ExportColumns.h"

#include <algorithm>
#include <numeric>

namespace {

// One entry per ExportColumn value, in the enum's order, because ExportColumnOf indexes this array
// by the enum value.
constexpr ExportColumnSpec specs[ExportColumnCount] = {
    {"chkOrderZorvan", "Zorvan", "Zorvan", "Zorvan", 6, false, "Zorvan", "Zorvan,", "Zorvan", 12},
    {"chkOrderPentrac", "Pentrac", "Pentrac", "PentracPartName", 18, false, "Pentrac", "Pentrac,", "Pentrac", 20},
    {"chkOrderAbbr", "Abbr", "Abbr", "Abbr", 8, false, "Abbr", "Abbr,", "Abbr", 11},
    {"chkOrderSizes", "Sizes", "Sizes", "Sizes", 21, false, "Size", "Size,", "Size", 18},
    {"chkOrderDesc", "Description", "Desc", "Desc", 40, false, "Description", "Description,", "Description", 40},
    {"chkOrderFinish", "Finish", "Finish", "Finish", 6, false, "Finish", "Finish,", "Finish", 11},
    {"chkOrderPrice", "Price", "Price", "Price", 9, true, "Price ", "Price,", "Price", 10},
    {"chkOrderListno", "ListNo", "Listno", "Listno", 20, false, "Listno", "Listno,", "ListNo", 18},
};

} // namespace

const ExportColumnSpec& ExportColumnOf(ExportColumn column) {
    return specs[size_t(column)];
}

QList<ExportColumn> ExportColumnBoxes::order() const {
    std::array<int, ExportColumnCount> tags{};
    std::iota(tags.begin(), tags.end(), 0);
    // Example: tops {32, 16, 16, 64, 80, ...} give Pentrac and Abbr (both at 16, in tag order),
    // then Zorvan at 32, then Sizes and the rest.
    std::stable_sort(tags.begin(), tags.end(), [this](int a, int b) { return top[size_t(a)] < top[size_t(b)]; });
    QList<ExportColumn> result;
    for (const int tag : tags)
        result << ExportColumn(tag);
    return result;
}

void ExportColumnBoxes::arrange() {
    int next = Step;
    for (const ExportColumn column : order()) {
        top[size_t(column)] = next;
        next += Step;
    }
}

QList<ExportColumn> ExportColumnBoxes::printed() const {
    QList<ExportColumn> result;
    for (const ExportColumn column : order()) {
        if (isChecked(column))
            result << column;
    }
    return result;
}

void ExportColumnBoxes::putFirst(ExportColumn first, ExportColumn second) {
    QList<ExportColumn> columns = order();
    columns.removeAll(first);
    columns.removeAll(second);
    // Second is prepended before first, so first ends at the head. Removing both beforehand keeps
    // either from appearing twice.
    columns.prepend(second);
    columns.prepend(first);
    int next = Step;
    for (const ExportColumn column : columns) {
        top[size_t(column)] = next;
        next += Step;
    }
}
