#pragma once

#include "files/SpreadsheetSheet.h"

#include <QString>

#include <expected>

// Reads the first worksheet of an .xlsx workbook (zip + XML): shared and inline strings, numbers, booleans,
// and the stored results of formulas. What the zip unpacks to is counted as it is read, and the sheet is held to the
// limits of SpreadsheetSheet.h, so a zip bomb or a sheet of millions of empty cells is refused early.
std::expected<SpreadsheetSheet, QString> ReadXlsx(const QString& path);

// The most the worksheet part or the shared strings part may unpack to: several times what a sheet of
// kSheetMaxCells needs. The workbook's list of sheets and its relationships are small parts.
inline constexpr qint64 kXlsxMaxEntryBytes = qint64{128} << 20;
inline constexpr qint64 kXlsxMaxIndexBytes = qint64{4} << 20;

// "B3" as 0-based row 2, column 1; false for anything outside A1:XFD1048576.
bool ParseCellReference(QStringView reference, int* row, int* column);
