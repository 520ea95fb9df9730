#pragma once

#include "files/SpreadsheetSheet.h"

#include <QString>

#include <expected>

// Reads the first worksheet of an .xlsx workbook (zip + XML): shared and inline strings, numbers, booleans,
// and the stored results of formulas. Each zip entry is read up to kXlsxMaxEntryBytes, so a zip bomb is refused.
std::expected<SpreadsheetSheet, QString> ReadXlsx(const QString& path);

inline constexpr qint64 kXlsxMaxEntryBytes = qint64{256} << 20;

// "B3" as 0-based row 2, column 1; false for anything outside A1:XFD1048576.
bool ParseCellReference(QStringView reference, int* row, int* column);
