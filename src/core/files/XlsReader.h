#pragma once

#include "files/SpreadsheetSheet.h"

#include <QString>

#include <expected>

// Reads the first worksheet of a legacy .xls workbook through FreeXL. FreeXL does not read formula cells;
// those cells come back empty and the sheet's warnings name them.
std::expected<SpreadsheetSheet, QString> ReadXls(const QString& path);
