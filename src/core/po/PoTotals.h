#pragma once

#include "shared/Money.h"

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
    Money total; // the sum of the PO document's extended amounts
};

// Reads the ordered rows of the open book. The total is the PO document's with prices: each row's
// marked-up price to the cent x Qty x PipeMaxLength x multiplier (above 1.01, else 1), rounded
// once; the mark-up is the fixed factor in "MarkTxt" mode, each row's group list mark-up in
// "MarkList" and that times the group's on factor in "MarkListOnfactor" when the book has groups.
// Nothing when no book is open or the rows cannot be read.
std::optional<PoTotals> ComputePoTotals(TDBmod& db, const PoMarkup& markup, bool bookHasGroups);

// "PO Items: 3  Tot.Qty: 7  Tot.Price: $123.45".
QString PoTotalsText(const PoTotals& totals);
