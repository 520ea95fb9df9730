#pragma once

#include "PrintChoices.h"

// The parts of a printed price book in print order, and the field whose value the status line
// shows while the document is made.
struct PrintQuery {
    QString sql;
    QVariantList params;
    QString sortField;
};

class Connection;

// "SELECT * FROM parts", the conditions the print window applies from the main window's filters
// inside one WHERE (...), and the order: category or group first when pages break on them, then
// the part-number order of the leftmost of the Zorvan, Pentrac and Abbr columns, then ListNo.
// With columns given, only those are selected in place of "*".
PrintQuery ComposePrintQuery(const PrintChoices& choices, const PrintContext& context, const QStringList& columns = {});

// The query of a print run on the open book: the composed query, reading only the fields the
// document or the list prints and orders by (those the book has).
PrintQuery PreparePrintQuery(const Connection& book, const PrintChoices& choices, const PrintContext& context);
