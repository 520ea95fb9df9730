#pragma once

#include <QStringList>

// print BOOK --pdf FILE | --text FILE [--columns COL,COL,...] [--category CC] [--group GG]
// [--words WORDS] [--spanish] [--listno-sort] [--settings FILE.PFC] [--matl MATL]:
// the printable price book of the book, as the print window makes it for the same choices.
// The arguments follow the word "print". Returns 0, 1 for a problem with the files, 2 for usage.
int RunPrintCommand(const QStringList& arguments);
