#pragma once

#include <QStringList>

// po BOOK --write FILE [--po-number N] [--job-name J] [--other-info TEXTFILE]
// po BOOK --add FILE
// po BOOK --totals [--markup MODE] [--factor F] [--groups GROUPS]
// po BOOK --clear
// The purchase order of a book without the window, through the same code as its menu: the QPO
// file of its quantities, quantities added from a QPO file, the totals line, and clearing.
// The arguments follow the word "po". Returns 0, 1 for a problem with the files, 2 for usage.
int RunPoCommand(const QStringList& arguments);
