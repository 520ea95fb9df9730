#pragma once

#include <QStringList>

// export BOOK --format fixed|csv|mep|xlsx --out FILE [--columns LIST] [--titles] [options]
// [WORDS...] [--category CC] [--group GG] [--include-zero] [--spanish]: the export file the
// export window writes for the same choices. The arguments follow the word "export".
// Returns 0, 1 for a problem with the files, 2 for usage.
int RunExportCommand(const QStringList& arguments);

// compare BOOK --with OLDBOOK [--changed-only] [--csv]: loads the old prices into the book, as
// "Select PRB to compare prices" does, and lists its parts with both prices.
int RunCompareCommand(const QStringList& arguments);
