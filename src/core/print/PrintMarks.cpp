/*
 * Helpers for bulk changes of the Print mark (PBinclude): the progress text, a SELECT that
 * tolerates missing columns, setting or clearing the mark on every displayed part inside one
 * transaction, and a prefix search of the grid.
 */
#include "PrintMarks.h"

#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/Transaction.h"
#include "view/PartsTableModel.h"

QString CheckingText(const QString& lead, qsizetype row, qsizetype total) {
    return lead + QStringLiteral("  Checking: ") + QString::number(row) + QStringLiteral(" / ") +
           QString::number(total);
}

QString SelectFieldsSql(const Connection& connection, const QString& table, const QStringList& fields) {
    const QStringList present = connection.columnNames(table);
    QStringList columns;
    // Each missing field becomes "NULL AS field", so for fields ID and Sizes on a table without
    // Sizes the list is ID, NULL AS Sizes, and positions still match the fields list.
    for (const QString& field : fields)
        columns << (present.contains(field, Qt::CaseInsensitive)
                        ? Connection::quoteIdentifier(field)
                        : QStringLiteral("NULL AS ") + Connection::quoteIdentifier(field));
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
           Connection::quoteIdentifier(table);
}

QString NothingChangedText() {
    return QStringLiteral("No Print marks were changed: the price book is as it was before.");
}

MarkOutcome SetPrintForDisplayed(Connection& book, const DataSet& view, bool checked, const MarkRun& run) {
    MarkResult result;
    const int idColumn = view.fieldIndex(QStringLiteral("ID"));
    const int printColumn = view.fieldIndex(QStringLiteral("PBinclude"));
    if (!view.isOpen() || idColumn < 0 || printColumn < 0)
        return std::unexpected(
            MarkFailure{QStringLiteral("The displayed parts have no Print column."), QStringLiteral("Data problem")});
    const QString lead = checked ? QStringLiteral(" Setting Print box:") : QStringLiteral(" Clearing Print box:");
    const qsizetype total = view.recordCount();
    const QVariant target = checked ? 1 : 0;
    try {
        Transaction transaction(book);
        for (qsizetype row = 0; row < total; ++row) {
            // Shown only on rows 0, 100, 200 and so on, numbered from 1, so a run of 250 rows
            // shows 1, 101 and 201 here and then total / total after the loop.
            if (row % MarkProgressEvery == 0)
                run.show(CheckingText(lead, row + 1, total));
            ++result.examined;
            // Any nonzero value counts as marked and a NULL reads as 0, so clearing leaves NULL
            // marks unwritten; rows already matching are counted as examined but not written.
            if ((view.valueAt(row, printColumn).toLongLong() != 0) == checked)
                continue;
            DbCheck(book.exec(QStringLiteral("UPDATE Parts SET PBinclude = ? WHERE ID = ?"),
                              {target, view.valueAt(row, idColumn)}));
            ++result.changed;
        }
        DbCheck(transaction.commit());
    } catch (const DbException& failure) {
        // A failing DbCheck anywhere before the commit lands here, and the counts gathered so far
        // are dropped.
        return std::unexpected(MarkFailure{QStringLiteral("The Print marks could not be saved in the price book:\r\n") +
                                               failure.message() + QStringLiteral("\r\n\r\n") + NothingChangedText(),
                                           QStringLiteral("Data problem")});
    }
    if (total > 0)
        run.show(CheckingText(lead, total, total));
    return result;
}

int FindPentracValue(const PartsTableModel& model, const QString& text) {
    // Blank text gives -1 at once; otherwise rows are scanned from the top and the first prefix
    // match wins.
    if (text.trimmed().isEmpty())
        return -1;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.fieldValue(row, QStringLiteral("PentracPartName")).toString().startsWith(text, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}
