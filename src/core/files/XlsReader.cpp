#include "files/XlsReader.h"

#include "files/XlsFormulaCells.h"

#include <QDir>
#include <QFile>

#include <freexl.h>

namespace {

QString Failure(const QString& path, const QString& reason) {
    return QStringLiteral("The spreadsheet \"%1\" cannot be read: %2.").arg(QDir::toNativeSeparators(path), reason);
}

class FreeXlHandle {
public:
    FreeXlHandle() = default;
    ~FreeXlHandle() { freexl_close(m_handle); } // also after a failed open, as FreeXL asks
    FreeXlHandle(const FreeXlHandle&) = delete;
    FreeXlHandle& operator=(const FreeXlHandle&) = delete;
    const void** out() { return &m_handle; }
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

QString CellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return SpreadsheetNumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default:
        return QString();
    }
}

QString CellName(int row, int column) {
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(row + 1);
}

} // namespace

std::expected<SpreadsheetSheet, QString> ReadXls(const QString& path) {
    if (!QFile::exists(path))
        return std::unexpected(Failure(path, QStringLiteral("the file does not exist")));
    FreeXlHandle handle;
    if (freexl_open(QFile::encodeName(path).constData(), handle.out()) != FREEXL_OK)
        return std::unexpected(Failure(path, QStringLiteral("it is not a valid .xls file")));

    unsigned int info = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return std::unexpected(Failure(path, QStringLiteral("it is protected with a password")));
    unsigned int sheetCount = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0 ||
        freexl_select_active_worksheet(handle.get(), 0) != FREEXL_OK)
        return std::unexpected(QStringLiteral("A worksheet could not be found in the spreadsheet."));

    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(handle.get(), &rowCount, &columnCount) != FREEXL_OK)
        return std::unexpected(Failure(path, QStringLiteral("its worksheet is damaged")));
    if (rowCount > static_cast<unsigned>(kSpreadsheetMaxRows) || qint64{rowCount} * columnCount > kSpreadsheetMaxCells)
        return std::unexpected(Failure(path, QStringLiteral("its worksheet is too large")));

    SpreadsheetGridBuilder grid;
    for (unsigned int row = 0; row < rowCount; ++row) {
        for (unsigned short column = 0; column < columnCount; ++column) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle.get(), row, column, &cell) != FREEXL_OK)
                return std::unexpected(Failure(path, QStringLiteral("its worksheet is damaged")));
            grid.set(static_cast<int>(row), column, CellText(cell));
        }
    }

    SpreadsheetSheet sheet;
    sheet.rows = grid.take();
    // FreeXL leaves formula cells empty without saying so; find them in the file itself.
    const QList<XlsCell> formulas = FindXlsFormulaCells(path);
    if (!formulas.isEmpty()) {
        QStringList names;
        for (qsizetype i = 0; i < formulas.size() && i < 10; ++i)
            names << CellName(formulas[i].row, formulas[i].column);
        if (formulas.size() > 10)
            names << QStringLiteral("...");
        sheet.warnings << QStringLiteral("%1 cells of the worksheet hold formulas, which cannot be read from an .xls "
                                         "file; they were taken as empty (%2). Save the workbook as .xlsx to read "
                                         "them.")
                              .arg(formulas.size())
                              .arg(names.join(QStringLiteral(", ")));
    }
    return sheet;
}
