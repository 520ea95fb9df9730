#pragma once

#include "files/SpreadsheetSheet.h"

#include <QString>

#include <expected>

// The cells of the first worksheet of an .xlsx or .xls workbook as text. The kind is taken from the file's
// first bytes (zip or compound file), not from its name.
std::expected<SpreadsheetSheet, QString> ReadSpreadsheet(const QString& path);
