/*
 * Reads the first worksheet of a workbook, choosing the .xlsx or .xls reader from the file's
 * leading bytes. Row-by-row reading streams .xlsx files; for anything else it reads the whole
 * sheet through ReadSpreadsheet and hands it out row by row.
 */
#include "files/SpreadsheetReader.h"

#include "files/XlsReader.h"
#include "files/XlsxReader.h"

#include <QDir>
#include <QFile>

#include <algorithm>

std::expected<SpreadsheetSheet, QString> ReadSpreadsheet(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("The spreadsheet \"%1\" cannot be read: the file does not exist or "
                                              "cannot be opened.")
                                   .arg(QDir::toNativeSeparators(path)));
    const QByteArray head = file.read(8);
    if (head.startsWith("PK\x03\x04"))
        return ReadXlsx(path);
    if (head == QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return ReadXls(path);
    return std::unexpected(
        QStringLiteral("The spreadsheet \"%1\" cannot be read: it is neither an .xlsx nor an .xls workbook.")
            .arg(QDir::toNativeSeparators(path)));
}

std::expected<void, QString> ReadSpreadsheetRows(const QString& path, const QList<int>& columns,
                                                 const SpreadsheetRowCallback& take) {
    QFile file(path);
    // A file that cannot be opened, or does not start like a zip, falls through to
    // ReadSpreadsheet, which reports either the open failure or the unknown kind.
    if (file.open(QIODevice::ReadOnly) && file.read(4).startsWith("PK\x03\x04")) {
        file.close();
        return ReadXlsxRows(path, columns, take);
    }
    auto sheet = ReadSpreadsheet(path);
    if (!sheet)
        return std::unexpected(sheet.error());
    int width = 0;
    // Each row list must reach the largest listed column: columns {0, 3} give width 4, and
    // negative columns add nothing.
    for (const int column : columns)
        width = std::max(width, column + 1);
    for (qsizetype r = 0; r < sheet->rows.size(); ++r) {
        QStringList cells(width);
        for (const int column : columns)
            if (column >= 0 && column < sheet->rows[r].size())
                cells[column] = sheet->rows[r][column];
        if (!take(r, cells))
            break;
    }
    return {};
}
