#pragma once

#include "PartsColumns.h"
#include "engine/DbError.h"

#include <QAbstractTableModel>
#include <QTimer>

#include <exception>
#include <expected>
#include <vector>

class DataSet;

// The parts of the open book for the grid, one column per PartsColumn, read from the parts
// query's rows in memory: scrolling and repainting never touch the database. Cell colours come
// as the names of display styles (StyleRole) for the window to paint.
//
// A query opened with its first rows only (DataSet::openFirstRows) is shown at once; the rest is
// read in short steps from the event loop, and at once as far as the grid scrolls or a look-up
// needs, the rows appearing as they are read.
class PartsTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // EditTextRole: the text an editor of a number cell opens with, the value as the cell shows
    // it (a price of 2.710001 in the file opens as "2.71").
    enum Role { StyleRole = Qt::UserRole + 1, ColumnRole, EditTextRole };

    explicit PartsTableModel(DataSet& parts, QObject* parent = nullptr);

    // The query was reopened: rows and columns start over. The part-number column shows
    // Partno in the oldest books.
    void reset(const QString& partNumberField = QStringLiteral("Zorvan"));

    // Display state that changes texts or colours without a new query.
    void setFocusedRow(int row);
    int focusedRow() const { return m_focusedRow; }
    void setAlternateRows(bool alternate);
    void setPricesToThreeDecimals(bool threeDecimals);
    void setViewAsCustomer(bool viewAsCustomer);
    void setAdmin(bool admin);
    // Editable cells: Qty always; the part number, size, description, finish, price, old price,
    // length and multiplier columns outside the customer's view; ListNo, Cat and Grp for
    // administrators (ListNo always keeps its value).
    bool isEditable(PartsColumn column) const;
    void setOldPriceCaption(const QString& caption);
    // "Imported Zorvan Description" or "Imported Pentrac Description", by the book's part numbers.
    void setImportedDescCaption(const QString& caption);
    // True when the book's query has the column's field.
    bool hasField(PartsColumn column) const { return m_fieldIndex[size_t(column)] >= 0; }

    // True while rows of the query are still to be read or shown.
    bool readingRows() const;
    // Reads every row still to be read now.
    void readAllRows();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Edits and the Print check box are written to the book at once. Typed text that the field
    // cannot hold, and a write the book refuses, are shown (through the error filter where its
    // rules name the case), nothing is stored and editRefused is sent.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The grid's rows are the query's rows ordered by ListNo: the query's own order when it begins
    // with ListNo, otherwise sorted here (stable, so the query's order decides among equals).
    int sourceRow(int row) const { return m_order.empty() ? row : m_order[size_t(row)]; }
    // Any field of the query's row behind a grid row (null when missing).
    QVariant fieldValue(int row, const QString& field) const;
    qint64 idAt(int row) const;
    // The grid row of the part, -1 when the query does not hold it (rows not shown yet are read
    // as far as the part).
    int rowOfId(qint64 id);
    // The ID of the row after the row (or before it when it is the last), 0 when there is none:
    // where the cursor goes when the row leaves the list.
    qint64 neighbourId(int row) const;
    // Sets the Print mark of the rows in one transaction; nothing is written when one fails, and
    // the failure is shown through the error filter.
    bool setPrintMarks(const QList<int>& rows, bool checked);

    // The texts of a cell as the grid shows it.
    QString displayText(int row, PartsColumn column) const;
    // The display style of a cell (empty: the grid's own row style).
    QString cellStyle(int row, PartsColumn column) const;

Q_SIGNALS:
    // A quantity was stored in the row (after its warnings were shown).
    void quantityConfirmed(int row, const QString& quantity);
    // Every row of the query is in the grid.
    void allRowsRead();
    // The engine failed while reading the rest of the query: the rows read before stay.
    void rowsReadFailed(const QString& message);
    // What was typed into the part's cell was not stored, and the user has been told why: the
    // window gives the text back to the user in the cell.
    void editRefused(qint64 partId, int column, const QString& typed);

private:
    // Reads up to `rows` more rows (all for a negative count) and shows them.
    void readRows(qsizetype rows);
    // Shows the rows the data set has read meanwhile, and tells when it is complete.
    void showReadRows();
    void readStep();
    bool rowsPending() const;
    QVariant value(int row, PartsColumn column) const;
    // Writes the field of the part in the row (found again by its ID when the rows have changed
    // meanwhile, as a message box lets other work run).
    std::expected<void, DbError> writeField(int row, qint64 partId, PartsColumn column, const QVariant& value);
    bool storeQuantity(int row, const QString& typed);
    // Shows the error through the error filter.
    void showError(const std::exception& error, PartsColumn column) const;
    void showWriteError(const DbError& error, PartsColumn column) const;
    // Shows why the typed text was not stored and sends editRefused.
    void refuse(qint64 partId, PartsColumn column, const QString& typed, const std::exception& error);
    void sortByListNo();

    DataSet& m_parts;
    std::array<int, PartsColumnCount> m_fieldIndex{};
    int m_rows = 0;
    QTimer m_readTimer;
    bool m_reportedComplete = true;
    std::vector<int> m_order; // grid row to query row; empty when they are the same
    int m_focusedRow = -1;
    bool m_alternateRows = false;
    bool m_threeDecimals = false;
    bool m_viewAsCustomer = true;
    bool m_admin = false;
    QString m_oldPriceCaption = QStringLiteral("Old Price");
    QString m_importedDescCaption = QStringLiteral("Imported Desc");
};

// The hint of a blue description: a right click opens the item's data sheet.
QString TechSpecHint();

// "12.50", or "12.500" with three decimals; empty for an empty cell.
QString PriceDisplayText(const QVariant& value, bool threeDecimals);
// At most four decimals without trailing zeros; 0 shows as an empty cell.
QString MultiplierDisplayText(const QVariant& value);
