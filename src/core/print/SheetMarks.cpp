/*
 * Reads the part names from one column of a spreadsheet's first worksheet and marks the matching
 * parts of the book for printing. ReadSheetPartNames only reads: it checks that the file exists,
 * opens it through ReadSpreadsheet, then walks down from row 1 and collects each distinct trimmed
 * cell once, until a run of empty cells ends the scan. MarkFromSpreadsheet takes those names and
 * sets PBinclude for each of them inside one transaction. ColumnFromLetters gives both of them the
 * column number from a company's letters. Both check the run's abort request and report failures
 * as MarkFailure values.
 */
#include "SheetMarks.h"

#include "engine/Connection.h"
#include "engine/Transaction.h"
#include "files/SpreadsheetReader.h"

#include <QFileInfo>

namespace {

// The reader's error text is compared with this to tell a workbook without a worksheet from one
// that cannot be opened; this case gets its own progress line and shorter message.
const QString noWorksheet = QStringLiteral("A worksheet could not be found in the spreadsheet.");

MarkFailure Failure(const QString& text, const QString& caption) {
    return MarkFailure{text, caption};
}

// Row and column are 1-based. A row past the end of the sheet, or a column outside a row's cells,
// gives empty text, and the scan counts that as an empty cell, so reading past the sheet still
// ends the loop.
QString CellText(const SpreadsheetSheet& sheet, int row, int column) {
    if (row < 1 || row > sheet.rows.size())
        return {};
    return sheet.rows.at(row - 1).value(column - 1).trimmed();
}

// Setting aborted lets callers tell a user abort apart from a database or file error, since both
// come back with the same caption.
MarkFailure AbortedFailure() {
    MarkFailure aborted =
        Failure(QStringLiteral("Setting the Print marks from the spreadsheet was aborted.\r\n") + NothingChangedText(),
                QStringLiteral("Could not complete operation"));
    aborted.aborted = true;
    return aborted;
}

} // namespace

int ColumnFromLetters(const QString& letters) {
    const QString text = letters.trimmed().toUpper();
    if (text.isEmpty())
        return 1;
    const auto letter = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    if (text.size() > 2 || !letter(text.at(0)) || (text.size() == 2 && !letter(text.at(1))))
        return 0;
    if (text.size() == 1)
        return text.at(0).unicode() - 64;
    return (text.at(0).unicode() - 64) * 26 + (text.at(1).unicode() - 64);
}

std::expected<SheetPartNames, MarkFailure> ReadSheetPartNames(const QString& path, int column, const MarkRun& run) {
    run.show(QStringLiteral("Opening spreadsheet"));
    if (!QFileInfo(path).isFile())
        return std::unexpected(
            Failure(QStringLiteral("Could not find file: ") + path, QStringLiteral("Could not set print settings")));
    const auto sheet = ReadSpreadsheet(path);
    if (!sheet) {
        if (sheet.error() == noWorksheet) {
            run.show(QStringLiteral("Could not find worksheet"));
            return std::unexpected(Failure(noWorksheet, QStringLiteral("NOTHING DONE")));
        }
        return std::unexpected(Failure(QStringLiteral("The spreadsheet ") + path +
                                           QStringLiteral(" could not be opened.\r\n\r\n") + sheet.error(),
                                       QStringLiteral("NOTHING DONE")));
    }
    run.show(QStringLiteral("Opening first Worksheet"));

    SheetPartNames names;
    names.warnings = sheet->warnings;
    int empty = 0;
    // Blank cells in rows 1–20 never count toward the limit, so a header area of any blankness is
    // passed. Example: the last name is in row 100; rows 101–151 are blank, empty reaches 51 and
    // the loop stops with examined = 151.
    for (int row = 1; empty <= SheetEmptyCellsAllowed; ++row) {
        if (run.abortRequested())
            return std::unexpected(AbortedFailure());
        const QString value = CellText(*sheet, row, column);
        if (row % MarkProgressEvery == 1)
            run.show(QStringLiteral(" Restoring Print settings:  Checking: ") + QString::number(row) +
                     QStringLiteral("   Pentrac: ") + value);
        ++names.examined;
        if (value.isEmpty()) {
            if (row > SheetHeaderRows)
                ++empty;
            continue;
        }
        empty = 0;
        // The set drops repeats, while inOrder keeps each name's first appearance so the updates
        // run in sheet order.
        if (!names.names.contains(value)) {
            names.names.insert(value);
            names.inOrder.append(value);
        }
    }
    return names;
}

MarkOutcome MarkFromSpreadsheet(Connection& book, const QString& path, int column, const MarkRun& run) {
    const auto names = ReadSheetPartNames(path, column, run);
    if (!names)
        return std::unexpected(names.error());

    MarkResult result;
    result.examined = names->examined;
    result.warnings = names->warnings;
    try {
        // Returning on abort or leaving on an exception skips commit(), which keeps the updates
        // from taking effect.
        Transaction transaction(book);
        for (const QString& name : names->inOrder) {
            if (run.abortRequested())
                return std::unexpected(AbortedFailure());
            // Parts that are already marked are excluded, so changed counts only marks that
            // actually change. A name shared by several parts adds each of them.
            result.changed += DbCheck(book.exec(QStringLiteral("UPDATE Parts SET PBinclude = 1 WHERE PentracPartName = "
                                                               "? AND (PBinclude IS NULL OR PBinclude = 0)"),
                                                {name}));
        }
        DbCheck(transaction.commit());
    } catch (const DbException& failure) {
        return std::unexpected(Failure(QStringLiteral("Ran into a problem during setting\r\n") + failure.message() +
                                           QStringLiteral("\r\n\r\n") + NothingChangedText(),
                                       QStringLiteral("Could not complete operation")));
    }
    // A generating run gets the shorter text without the note about opening a file.
    run.show(run.generating ? QStringLiteral("Restore Completed.")
                            : QStringLiteral(" Restore Completed.  Opening file . . ."));
    return result;
}
