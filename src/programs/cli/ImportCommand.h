#pragma once

#include <QStringList>

// import PRICEFILE --matl MATL --company NUMBER --companies PrbComp.mdb --out BOOK
// [--kind pentrac|legacy|xlsx|csv] [--plant CODE] [--labor FACTOR | --no-labor] [--replace]:
// the import window's run of one company's price file into a new base price book, with a
// progress bar on a terminal. The arguments follow the word "import". Returns 0 when the book
// was made, 1 for a failed import, 2 for usage.
int RunImportCommand(const QStringList& arguments);
