/*
 * Writes rows of QVariant values to a single-sheet .xlsx workbook through libxlsxwriter. The
 * width-only overload turns its widths into XlsxColumn entries without number formats and forwards
 * to the full one. The full one checks the sheet limits, sets column widths and per-column number
 * formats, writes each cell by its type and then closes the workbook. On any failure after the
 * workbook is created, the partial file is deleted and a message naming the path is returned.
 */
#include "files/SpreadsheetWriter.h"

#include "files/SpreadsheetSheet.h"

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

namespace {

QString Failure(const QString& path, const QString& reason) {
    return QStringLiteral("The spreadsheet \"%1\" cannot be written: %2.").arg(QDir::toNativeSeparators(path), reason);
}

// Bool is left out here because WriteXlsx tests it first and writes it as a boolean; any other
// type, strings included, is written as text.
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
    // Each width becomes a column with the general format; an empty list gives no column settings.
    QList<XlsxColumn> columns;
    for (const double width : columnWidths)
        columns.append(XlsxColumn{width, {}});
    return WriteXlsx(path, rows, columns);
}

std::expected<void, QString> WriteXlsx(const QString& path, const QList<QVariantList>& rows,
                                       const QList<XlsxColumn>& columns) {
    // Both limits are checked before the workbook exists, so a refused call leaves no file behind.
    if (rows.size() > kSpreadsheetMaxRows)
        return std::unexpected(Failure(path, QStringLiteral("it has more rows than a worksheet can hold")));
    if (columns.size() > kSpreadsheetMaxColumns)
        return std::unexpected(Failure(path, QStringLiteral("it has more columns than a worksheet can hold")));
    // encodeName gives the path in the local file system's encoding, as the C library takes it.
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

    // Number formats belong to the workbook; a column's format applies to its number cells only, so that
    // the text cells of the same column (titles) keep theirs.
    QList<lxw_format*> numberFormats(columns.size(), nullptr);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const auto column = static_cast<lxw_col_t>(c);
        if (columns[c].width > 0)
            worksheet_set_column(sheet, column, column, columns[c].width, nullptr);
        if (!columns[c].numberFormat.isEmpty()) {
            numberFormats[c] = workbook_add_format(workbook);
            if (!numberFormats[c])
                return abandon(QStringLiteral("out of memory"));
            format_set_num_format(numberFormats[c], columns[c].numberFormat.toUtf8().constData());
        }
    }

    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QVariantList& row = rows[r];
        // Rows may be wider than the column list, so each row's length is checked on its own.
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
                // Cells beyond the column list get no format and are written in the general
                // format.
                status = worksheet_write_number(sheet, rowIndex, columnIndex, value.toDouble(),
                                                c < numberFormats.size() ? numberFormats[c] : nullptr);
            } else {
                const QByteArray text = value.toString().toUtf8();
                // Text that converts to nothing leaves the cell empty rather than writing an empty
                // string.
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

    // Closing is what writes the file to disk, so errors of the file itself surface here rather
    // than in the cell writes.
    const lxw_error status = workbook_close(workbook);
    if (status != LXW_NO_ERROR) {
        QFile::remove(path);
        return std::unexpected(Failure(path, QString::fromUtf8(lxw_strerror(status))));
    }
    return {};
}
