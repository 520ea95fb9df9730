#pragma once

#include "PrintChoices.h"

// The parts of a printed price book in print order, and the field whose value the status line
// shows while the document is made.
struct PrintQuery {
    QString sql;
    QVariantList params;
    QString sortField;
};

// "SELECT * FROM parts", the conditions the print window applies from the main window's filters
// inside one WHERE (...), and the order: category or group first when pages break on them, then
// the part-number order of the leftmost of the Zorvan, Pentrac and Abbr columns, then ListNo.
PrintQuery ComposePrintQuery(const PrintChoices& choices, const PrintContext& context);
