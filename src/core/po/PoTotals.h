#pragma once

#include <QString>

#include <optional>

class TDBmod;

// The PO mark-up settings of the PO print (section PrintPO): the mode ("MarkTxt", "MarkList",
// "MarkListOnfactor" ...) and the fixed factor's text.
struct PoMarkup {
    QString mode = QStringLiteral("MarkTxt");
    QString factor = QStringLiteral("1.0");
};

// The running totals of the ordered rows (a Qty other than zero, negative ones included).
struct PoTotals {
    int items = 0;
    qint64 quantity = 0;
    float total = 0; // as the PO print adds it up: single precision
};

// Reads the ordered rows of the open book. The total is price (to the cent) x
// mark-up x Qty x PipeMaxLength x multiplier (above 1.01, else 1); the mark-up is the fixed factor
// in "MarkTxt" mode and each row's group list mark-up in the two list modes when the book has
// groups. Nothing when no book is open or the rows cannot be read.
std::optional<PoTotals> ComputePoTotals(TDBmod& db, const PoMarkup& markup, bool bookHasGroups);

// "PO Items: 3  Tot.Qty: 7  Tot.Price: $123.45".
QString PoTotalsText(const PoTotals& totals);
