#pragma once

#include <QStringList>

// repair BOOK: rebuilds a damaged book from every row its readable pages hold, keeps the file as
// it was beside it, and prints what was kept and lost. Exit status 0 only when a book was rebuilt.
int RunRepairCommand(const QStringList& arguments);
