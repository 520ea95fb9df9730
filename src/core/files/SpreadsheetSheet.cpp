/*
 * Turns scattered cell values into a padded text grid, checks a sheet's extent against the
 * program's limits and formats numbers as text.
 */
#include "files/SpreadsheetSheet.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

void SpreadsheetGridBuilder::set(int row, int column, const QString& text) {
    // Empty text is dropped so it never stretches the grid. A later set of the same cell wins,
    // because take() applies the cells in order.
    if (text.isEmpty() || row < 0 || column < 0)
        return;
    m_cells.append({row, column, text});
    m_lastRow = std::max(m_lastRow, row);
    m_lastColumn = std::max(m_lastColumn, column);
}

QList<QStringList> SpreadsheetGridBuilder::take() {
    QList<QStringList> rows;
    if (m_lastRow >= 0) {
        rows.resize(m_lastRow + 1);
        for (QStringList& row : rows)
            row.resize(m_lastColumn + 1);
        for (Cell& cell : m_cells)
            rows[cell.row][cell.column] = std::move(cell.text);
    }
    // Resets the builder so it starts empty for another sheet.
    m_cells.clear();
    m_lastRow = m_lastColumn = -1;
    return rows;
}

QString SheetSizeProblem(qint64 rows, qint64 columns) {
    if (columns > kSheetMaxColumns)
        return QStringLiteral("its worksheet is too large: it has cells beyond column ZZ, and a sheet the program "
                              "reads may use columns A to ZZ");
    // Example: 5000 rows by 500 columns span 2,500,000 cells and are refused. The column test runs
    // first, so a sheet past ZZ gets that message whatever its size.
    if (rows * columns > kSheetMaxCells)
        return QStringLiteral("its worksheet is too large: from A1 to its last used cell it spans %1 cells, and a "
                              "sheet the program reads may span at most %2")
            .arg(QLocale(QLocale::English).toString(rows * columns),
                 QLocale(QLocale::English).toString(kSheetMaxCells));
    return QString();
}

QString SpreadsheetNumberText(double value) {
    if (!std::isfinite(value))
        return QString();
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}
