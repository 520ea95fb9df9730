#pragma once

#include <QString>
#include <QStringList>

#include <expected>
#include <functional>

class Connection;
class DataSet;
class PartsTableModel;

// How a bulk change of Print marks reports and stops. The window paints the texts in the company
// label; a generation run shows them in the import window, polls its Abort button and writes the
// log lines to the creation report. Every member may be left empty.
struct MarkRun {
    std::function<void(const QString&)> status;
    std::function<bool()> aborted;
    std::function<void(const QString&)> log;
    // The run is a step of customer price book generation (its texts differ a little).
    bool generating = false;

    void show(const QString& text) const {
        if (status)
            status(text);
    }
    bool abortRequested() const { return aborted && aborted(); }
    void writeLog(const QString& line) const {
        if (log)
            log(line);
    }
};

// A bulk change that did not happen: the message for the user (or the creation report) and its
// caption. Bulk changes run in one transaction, so the book is as it was before.
struct MarkFailure {
    QString text;
    QString caption;
    bool aborted = false;
};

// What a bulk change did.
struct MarkResult {
    qsizetype examined = 0; // parts (or rows of the outside file) looked at
    qsizetype changed = 0;  // parts whose Print mark or fields were written
    QStringList warnings;   // what an outside file could not give (formula cells of an .xls file)
};

using MarkOutcome = std::expected<MarkResult, MarkFailure>;

// The progress text of the long operations: lead + "  Checking: " + row + " / " + total.
QString CheckingText(const QString& lead, qsizetype row, qsizetype total);

// Rows between two progress texts: painting the label for every row would cost more than the work.
inline constexpr qsizetype MarkProgressEvery = 100;

// The sentence every "could not complete" message ends with.
QString NothingChangedText();

// Sets PBinclude of every row of the view (the displayed parts) to checked, in one transaction;
// rows that already have the mark are not written. Progress " Setting Print box:" or
// " Clearing Print box:".
MarkOutcome SetPrintForDisplayed(Connection& book, const DataSet& view, bool checked, const MarkRun& run = {});

// "Find Pentrac value": the first grid row whose PentracPartName begins with the text, ignoring case;
// -1 when none does or the text is blank.
int FindPentracValue(const PartsTableModel& model, const QString& text);

// "SELECT a, b FROM table" with NULL in place of the columns the table lacks, so that files of
// every age read alike (field i of the result is fields[i]).
QString SelectFieldsSql(const Connection& connection, const QString& table, const QStringList& fields);
