#pragma once

#include "files/SpreadsheetSheet.h"

#include <QByteArray>
#include <QString>

#include <expected>

// Reads the first worksheet of a legacy .xls workbook through FreeXL. FreeXL does not read formula cells; those
// cells come back empty and the sheet's warnings name them.
//
// The reading runs in a helper process, the program kXlsReaderProgram beside this one: FreeXL can be made to read
// past a buffer by a crafted file, and in a process of its own such a fault ends as a message instead of taking the
// program (and the user's unsaved work) with it.
std::expected<SpreadsheetSheet, QString> ReadXls(const QString& path);

inline constexpr char kXlsReaderProgram[] = "halvorn-xls-reader";
// Where the helper is: beside the program, else (an installed copy) in ../libexec/halvorn-pricing/.
QString XlsReaderPath();
// The same with the given reader program, which is run with the file's path.
std::expected<SpreadsheetSheet, QString> ReadXlsWith(const QString& reader, const QString& path);
// Far more than FreeXL takes for the largest sheet within the limits; a reader that has not finished by then is
// stopped.
inline constexpr int kXlsReaderTimeoutMs = 5 * 60 * 1000;

// The reading itself, in the calling process: what the helper runs.
std::expected<SpreadsheetSheet, QString> ReadXlsInThisProcess(const QString& path);

// How the helper hands its result over on its standard output, and how that is read back. The reading trusts
// nothing in it: a helper that stopped halfway or wrote anything else gives an error, never a partial sheet.
QByteArray EncodeXlsResult(const std::expected<SpreadsheetSheet, QString>& result);
std::expected<SpreadsheetSheet, QString> DecodeXlsResult(const QString& path, const QByteArray& bytes);
