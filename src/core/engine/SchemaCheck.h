#pragma once

#include "engine/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>

// A table that a reader of a file needs, with the columns it reads from it.
struct TableNeed {
    QString table;
    QStringList columns;
    // A table the reader does without; when the file has it, it must still be a real table.
    bool optional = false;
};

// Whether a file can serve a reader before anything is read or written from it. A file the
// program did not write may name a view or a virtual table where a table belongs (a view can
// run for ever), or lack a column the reader reads (a missing price would be read as 0).
// The answer is empty when every needed table is a real table of the file with every needed
// column (names match without regard to case); otherwise it says what is wrong, to follow
// "is not a price book: " and the like: "it has no Parts table", "its Parts is a view, not a
// table", "its Parts table has no Price column".
QString SchemaProblem(const Connection& connection, const QList<TableNeed>& needs);

// True when the file has a real table of that name (not a view, not a virtual table). Readers
// of optional tables take a view by that name as a missing table.
bool IsRealTable(const Connection& connection, const QString& table);
