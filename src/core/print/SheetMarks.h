#pragma once

#include "print/PrintMarks.h"

#include <QSet>
#include <QString>
#include <QStringList>

class Connection;

// The column number of a company's column letters: "A" is 1, "Z" 26, "AA" 27, "AB" 28 (two letters
// give (first - 64) * 26 + (second - 64)); blank text gives 1. Letters are taken without regard to
// case; 0 for text that is not one or two letters.
int ColumnFromLetters(const QString& letters);

// Past this row, this many empty cells in a row end the scan of a customer's spreadsheet.
inline constexpr int SheetHeaderRows = 20;
inline constexpr int SheetEmptyCellsAllowed = 50;

// Sets the Print mark of every part whose PentracPartName equals (exactly) the trimmed text of a
// cell of the column in the first worksheet of the workbook (.xls or .xlsx), read from row 1 down
// until more than 50 empty cells in a row past row 20. Parts not named keep their marks. One
// transaction: an error or an abort leaves the book as it was. MarkResult::examined is the number
// of rows read, warnings what the reader could not read.
MarkOutcome MarkFromSpreadsheet(Connection& book, const QString& path, int column, const MarkRun& run = {});

// The part names a spreadsheet column holds, read by the same rule (the book is not touched).
struct SheetPartNames {
    QSet<QString> names;
    QStringList inOrder;    // each name once, in the order of the sheet
    qsizetype examined = 0; // rows read
    QStringList warnings;   // what the reader could not read
};
std::expected<SheetPartNames, MarkFailure> ReadSheetPartNames(const QString& path, int column, const MarkRun& run = {});
