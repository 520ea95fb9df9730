#pragma once

#include "admin/ImportSetup.h"
#include "admin/PriceFileReader.h"

#include <QString>

#include <functional>
#include <memory>

class Connection;
class MaterialRules;

// The import of one price file into a new base price book: the items are read, completed from
// the material database, and written with the book header, the master category list and the
// company's print selections. The book is built under a temporary name in the price book
// folder, in one transaction, and renamed into place only when everything succeeded: an abort,
// an error or a crash never leaves a half book under the target name, and an existing book of
// that name stays untouched until the end.

enum class PriceFileKind { Text, Spreadsheet };

struct ImportRequest {
    QString sourcePath;                       // the price file
    PriceFileKind kind = PriceFileKind::Text; // text price lists: Pentrac or Zorvan layout
    SpreadsheetColumns columns;               // spreadsheet price lists only
    QString matlPath;
    QString password; // of the database files
    QString plant;    // warehouse code (or branch code); empty for none
    bool includeLabor = true;
    QString laborFactorText = QStringLiteral("1"); // as typed; 0 or less counts as 1
    bool burdenRate = false;                       // only words the report line
    QString targetFolder;                          // price book folder
    QString targetName;                            // see ImportTargetName
    QString templatePath;                          // "PrbInit.mdb"
    QString categoriesPath;                        // master categories "PRBCats.mdb"
    QString dataFolder;      // holds the company's print settings file; empty: no print selections
    QString defaultBookPath; // the default price book, the last source of a missing print settings file
    QString programVersion;  // "2.2.2"
    ImportCompany company;
    bool procedureMode = false; // driven by the generation run: no questions
    // No messages either: a problem only ends up as the result's failure (the generation run's
    // imports run on worker threads, and its report gives the reason).
    bool quiet = false;
    // The material rules of the plant, read by the caller (the generation run reads them once for
    // every company of the plant); empty: the import reads them from matlPath itself.
    std::shared_ptr<const MaterialRules> materialRules;
    bool xlsFlag = false; // print selections come from the company's spreadsheet
};

struct ImportCallbacks {
    std::function<void(const QString&)> status;
    // Called about every 100 lines: the bytes read of the file's size (the window keeps itself
    // responsive here, the command line draws its bar).
    std::function<void(qint64 done, qint64 total)> progress;
    std::function<bool()> aborted;
    std::function<void(int)> generationStep;
    // The generation log: where the print selections came from, or why they did not apply.
    std::function<void(const QString&)> log;
    // Called once the new book is in place, with its connection still open: a caller that reads
    // the book next reads it while its pages are still in memory (the generation run copies the
    // customer's book from it). reportLine: the creation report's line of the book (procedure mode).
    std::function<void(Connection& book, const QString& reportLine)> written;
};

// A line of the price file (a row of a spreadsheet) whose price was no plain number and was read
// leniently.
struct UnreadableLine {
    qint64 number = 0; // 1-based line or row number
    QString text;      // the line, or the row's part name and price cell
};

struct ImportResult {
    bool created = false; // the book is in place
    bool aborted = false;
    qsizetype itemCount = 0;
    QString targetPath;
    QString reportLine;               // the creation report's line (procedure mode)
    QString failure;                  // the last status of a failed run
    qint64 unreadableCount = 0;       // lines whose price was no plain number
    QList<UnreadableLine> unreadable; // the first kMaxListedUnreadable of them
    bool unreadableRows = false;      // they are rows of a spreadsheet
};

inline constexpr int kMaxListedUnreadable = 20;

// What the window, the creation report and the command line say of the lines whose price was no
// plain number: a heading line and one line per listed line; empty when there were none.
QStringList UnreadableLinesReport(const ImportResult& result);

ImportResult RunPriceImport(const ImportRequest& request, const ImportCallbacks& callbacks = {});

// The labor factor of the window's box: 0 or less (or no number) counts as 1.
double LaborFactorOf(const QString& text);
