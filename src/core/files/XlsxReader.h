#pragma once

#include "files/SpreadsheetSheet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>

// Reads the first worksheet of an .xlsx workbook (zip + XML): shared and inline strings, numbers, booleans,
// and the stored results of formulas. What the zip unpacks to is counted as it is read, and the sheet is held to the
// limits of SpreadsheetSheet.h, so a zip bomb or a sheet of millions of empty cells is refused early.
std::expected<SpreadsheetSheet, QString> ReadXlsx(const QString& path);

// The most the worksheet part or the shared strings part may unpack to: several times what a sheet of
// kSheetMaxCells needs. The workbook's list of sheets and its relationships are small parts.
inline constexpr qint64 kXlsxMaxEntryBytes = qint64{128} << 20;
inline constexpr qint64 kXlsxMaxIndexBytes = qint64{4} << 20;

// The parts of the workbook that hold its first worksheet and the shared strings (empty when it
// has none).
struct XlsxSheetParts {
    QString sheet;
    QString sharedStrings;
};
std::expected<XlsxSheetParts, QString> FindXlsxSheetParts(const QString& path);

// "_xHHHH_" escapes as the characters they stand for.
QString DecodeXlsxEscapes(const QString& text);

// The first worksheet row by row as it is unpacked, with only the listed columns kept (see
// ReadSpreadsheetRows): a sheet of any length is read in little memory. The shared strings are
// read in between two passes over the sheet, keeping only those the listed columns use. What each
// part unpacks to is held to kXlsxMaxStreamBytes and to kXlsxMaxStreamRatio times the file's size,
// so a zip bomb is refused as it unpacks.
std::expected<void, QString> ReadXlsxRows(const QString& path, const QList<int>& columns,
                                          const std::function<bool(qint64 row, const QStringList& cells)>& take);
inline constexpr qint64 kXlsxMaxStreamBytes = qint64{8} << 30;
inline constexpr qint64 kXlsxMaxStreamRatio = 100;
inline constexpr qint64 kXlsxStreamFloorBytes = qint64{128} << 20; // allowed whatever the ratio

// "B3" as 0-based row 2, column 1; false for anything outside A1:XFD1048576.
bool ParseCellReference(QStringView reference, int* row, int* column);
