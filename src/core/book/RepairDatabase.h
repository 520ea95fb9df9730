#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// Rows of one table that a repair could not read.
struct TableLoss {
    QString table;
    qint64 kept = 0;
    qint64 lost = 0;          // rows (by their keys) on damaged pages; an upper bound where keys have gaps
    bool lostUnknown = false; // the damage reached the end of the table, whose size is unknown
};

// What a repair did, for the caller's message.
struct RepairReport {
    bool result = false;         // RepairDatabaseFile's answer
    bool replaced = false;       // the repaired copy is in the file's place
    bool salvaged = false;       // pages were damaged: every row on a readable page was saved
    qint64 unplacedRows = 0;     // rows found on pages of no known table (they stay in the kept original)
    QString keptOriginal;        // where the file as it was before the repair was kept
    QList<TableLoss> losses;     // tables that lost rows
    bool headerRestored = false; // a price book's System row was lost and made again
    int restoredVersion = 0;     // with this format version
};

// Repairs a database file: compacts it into path-without-its-last-three-characters + "FIX"
// (Book.PRB gives Book.FIX) and puts the copy in its place. Where pages are damaged, every row
// on a readable table page is saved instead (whatever happened to the pages above it), so the
// file opens again with the rest of its rows. The file as it was is kept beside it (Book.PRB.damaged-20270104-153000),
// never deleted. The work runs on a worker thread while the Updating window shows its steps. True when the copy
// replaced the file, false when no copy could be made, and true when a step failed on the way (the caller then tries to
// open the file and reports a failure itself).
bool RepairDatabaseFile(const QString& path, const QString& password);
RepairReport RepairDatabaseWithReport(const QString& path, const QString& password,
                                      const QDateTime& now = QDateTime::currentDateTime());

// The message that tells the user what the repair kept and what it lost; empty when nothing
// replaced the file.
QString RepairReportText(const RepairReport& report);

// The path of the repaired copy.
QString RepairCopyPath(const QString& path);
// Where the file as it was is kept: path + ".damaged-yyyyMMdd-hhmmss", made unique.
QString DamagedOriginalPath(const QString& path, const QDateTime& now);
