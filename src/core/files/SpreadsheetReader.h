#pragma once

#include "files/SpreadsheetSheet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>

// The cells of the first worksheet of an .xlsx or .xls workbook as text. The kind is taken from the file's
// first bytes (zip or compound file), not from its name.
std::expected<SpreadsheetSheet, QString> ReadSpreadsheet(const QString& path);

// The rows of the first worksheet one at a time from row 1 (index 0), a row the sheet leaves out
// given as an empty one, with only the listed 0-based columns kept: the list of each row is as long
// as the largest listed column + 1, the other columns empty. A sheet of any length is read without
// being held whole (.xlsx; an .xls workbook is small by its format). The callback returns false to
// stop the reading.
using SpreadsheetRowCallback = std::function<bool(qint64 row, const QStringList& cells)>;
std::expected<void, QString> ReadSpreadsheetRows(const QString& path, const QList<int>& columns,
                                                 const SpreadsheetRowCallback& row);
