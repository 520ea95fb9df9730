#pragma once

#include <QStringList>

// marks BOOK --save FILE.PRP | --restore FILE.PRP | --from-sheet FILE --column LETTERS |
// --location BRANCH --matl MATL | --all | --none [WORDS...] [--category CC] [--group GG]
// [--include-zero] [--customer] [--no-zorvan-only | --include-no-zorvan] [--spanish] [--imported]:
// the Admin Options commands that set Print marks in bulk. Saving, checking and the branch's stock
// work on the parts the filters list (as an administrator sees them, unless --customer); restoring
// and the spreadsheet work on the whole book. The arguments follow the word "marks". Returns 0,
// 1 for a problem with the files, 2 for usage.
int RunMarksCommand(const QStringList& arguments);
