#include "files/SpreadsheetWriter.h"

#include "files/SpreadsheetSheet.h"

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

namespace {

QString Failure(const QString& path, const QString& reason) {
    return QStringLiteral("The spreadsheet \"%1\" cannot be written: %2.").arg(QDir::toNativeSeparators(path), reason);
}

bool IsNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

std::expected<void, QString> WriteXlsx(const QString& path, const QList<QVariantList>& rows,
                                       const QList<double>& columnWidths) {
    if (rows.size() > kSpreadsheetMaxRows)
        return std::unexpected(Failure(path, QStringLiteral("it has more rows than a worksheet can hold")));
    if (columnWidths.size() > kSpreadsheetMaxColumns)
        return std::unexpected(Failure(path, QStringLiteral("it has more columns than a worksheet can hold")));
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new(fileName.constData());
    if (!workbook)
        return std::unexpected(Failure(path, QStringLiteral("out of memory")));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);

    // On any error the workbook is still closed, which frees it (and writes a partial file that is removed).
    auto abandon = [&](const QString& reason) {
        workbook_close(workbook);
        QFile::remove(path);
        return std::unexpected(Failure(path, reason));
    };
    if (!sheet)
        return abandon(QStringLiteral("out of memory"));

    for (qsizetype c = 0; c < columnWidths.size(); ++c)
        if (columnWidths[c] > 0)
            worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), columnWidths[c], nullptr);

    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QVariantList& row = rows[r];
        if (row.size() > kSpreadsheetMaxColumns)
            return abandon(QStringLiteral("it has more columns than a worksheet can hold"));
        for (qsizetype c = 0; c < row.size(); ++c) {
            const QVariant& value = row[c];
            const auto rowIndex = static_cast<lxw_row_t>(r);
            const auto columnIndex = static_cast<lxw_col_t>(c);
            lxw_error status = LXW_NO_ERROR;
            if (value.isNull()) {
                continue;
            } else if (value.typeId() == QMetaType::Bool) {
                status = worksheet_write_boolean(sheet, rowIndex, columnIndex, value.toBool() ? 1 : 0, nullptr);
            } else if (IsNumber(value)) {
                status = worksheet_write_number(sheet, rowIndex, columnIndex, value.toDouble(), nullptr);
            } else {
                const QByteArray text = value.toString().toUtf8();
                if (text.isEmpty())
                    continue;
                status = worksheet_write_string(sheet, rowIndex, columnIndex, text.constData(), nullptr);
            }
            if (status != LXW_NO_ERROR)
                return abandon(QStringLiteral("cell %1 of row %2: %3")
                                   .arg(c + 1)
                                   .arg(r + 1)
                                   .arg(QString::fromUtf8(lxw_strerror(status))));
        }
    }

    const lxw_error status = workbook_close(workbook);
    if (status != LXW_NO_ERROR) {
        QFile::remove(path);
        return std::unexpected(Failure(path, QString::fromUtf8(lxw_strerror(status))));
    }
    return {};
}
