#pragma once

#include <QStringList>

// companies PrbComp.mdb [--csv]: the company list.
int RunCompaniesCommand(const QStringList& arguments);
// saveas BOOK --out FILE [--replace]: a byte-for-byte copy of a price book.
int RunSaveAsCommand(const QStringList& arguments);
// newbook BOOK --company NUMBER --companies PrbComp.mdb --out FILE: the printable items of BOOK in a
// new price book stamped with the company.
int RunNewBookCommand(const QStringList& arguments);
