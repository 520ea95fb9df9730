#include "files/SpreadsheetReader.h"

#include "files/XlsReader.h"
#include "files/XlsxReader.h"

#include <QDir>
#include <QFile>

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
