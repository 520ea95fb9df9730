#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The cells of one worksheet as text, row by row from A1 to the last cell that holds a value; every row is
// padded to the last used column, so rows[r][c] is the cell at row r + 1, column c + 1.
struct SpreadsheetSheet {
    QList<QStringList> rows;
    QStringList warnings; // what the reader could not carry over (for example formula cells of .xls files)
    // Widths the file sets, in characters: columnWidths[c] for column c + 1, 0 where it sets none (.xlsx only).
    QList<double> columnWidths;
};

// What a worksheet can have at most (A1:XFD1048576).
inline constexpr int kSpreadsheetMaxRows = 1048576;
inline constexpr int kSpreadsheetMaxColumns = 16384;

// What a worksheet read by the program may hold: price lists and customers' part lists, whose columns the settings
// name with one or two letters. Beyond these a file is refused before it takes the machine's memory (a few hundred
// bytes of zip can describe millions of cells).
inline constexpr int kSheetMaxColumns = 702;        // A to ZZ
inline constexpr qint64 kSheetMaxCells = 2'000'000; // from A1 to the last used cell, empty ones included
inline constexpr qint64 kSheetMaxSharedStrings = kSheetMaxCells;

// Why a sheet whose last used cell is at row `rows` and column `columns` (counting from 1) is refused, naming the
// limit; empty when it is within them.
QString SheetSizeProblem(qint64 rows, qint64 columns);

// Collects cells in any order and makes the padded grid.
class SpreadsheetGridBuilder {
public:
    // row and column count from 0; cells with empty text do not extend the grid
    void set(int row, int column, const QString& text);
    qint64 cellCount() const { return qint64{m_lastRow + 1} * (m_lastColumn + 1); }
    // SheetSizeProblem of the cells set so far.
    QString sizeProblem() const { return SheetSizeProblem(m_lastRow + 1, m_lastColumn + 1); }
    QList<QStringList> take();

private:
    struct Cell {
        int row;
        int column;
        QString text;
    };
    QList<Cell> m_cells;
    int m_lastRow = -1;
    int m_lastColumn = -1;
};

// A number cell as text: whole numbers without a decimal point, others with up to 15 significant digits, as a
// spreadsheet shows them in a general format ("0.1+0.2" gives "0.3").
QString SpreadsheetNumberText(double value);
