#pragma once

#include "admin/Companies.h"
#include "book/TDBmod.h"

#include <QString>

#include <atomic>
#include <expected>
#include <functional>

class Connection;
struct AppState;

// A new price book holding only the printable parts (Print mark PBinclude) of a book, stamped
// with a company: what "Save book as New with only Printable items" and the generation run make.
struct PrintableBookRequest {
    Connection* source = nullptr; // the book the parts come from (the open book, or a base book)
    CompanyRecord company;        // its Company goes into the new book's header
    QString targetPath;
    QString templatePath;                         // "PrbInit.mdb"; when missing the empty book is made from the schema
    QString password;                             // of the new book (the database password)
    SqlCondition extraCondition;                  // appended to "WHERE PBinclude" (starts with " AND ")
    std::function<void(const QString&)> progress; // " Copying data:  Checking: n / total" ...
    const std::atomic<bool>* abort = nullptr;     // tested for every part and abbreviation
    // The source's connection has just written it (its pages are still in its memory): the new
    // book is attached to that connection and written through it. Not for a book open in a
    // window, whose file would stay locked while the new book is written.
    bool writeThroughSource = false;
};

struct PrintableBookResult {
    qsizetype parts = 0;         // parts copied (the item count of the generation report)
    qsizetype abbreviations = 0; // rows of the Abbr table copied
};

enum class PrintableBookError {
    OldBase,     // the source has no Desc_Spanish: an earlier book that lacks data
    BlankBook,   // the empty book could not be made
    WriteFailed, // reading the source or writing the new book failed
    Aborted,     // the abort flag was set; no file is left behind
};

// The printable parts of the source with the condition, in the source's order.
qsizetype CountPrintableParts(Connection& source, const SqlCondition& extraCondition);

// Writes the new book under a temporary name beside the target and renames it into place when
// complete (replacing an existing target); on any failure or abort the target is untouched.
// Asks nothing and shows nothing: the generation run calls it for every company.
std::expected<PrintableBookResult, PrintableBookError> WritePrintableBook(const PrintableBookRequest& request);

// What the main window gives "Save book as New with only Printable items".
struct SaveAsNewOptions {
    bool includeNoZorvan = false;                 // "Include items with no Zorvan part number" is checked
    bool onlyNoZorvan = false;                    // "Include only items with no Zorvan part number" is checked
    std::function<void()> chooseCompany;          // shows the company chooser (the current row is taken)
    std::function<void(const QString&)> progress; // the status line
};

// The menu command with its questions and messages, on the data module's open book (aconParts)
// and company list (adsCompany). Returns the new book's file name (in the price book folder),
// which became the current file name; empty when it stopped or failed.
QString SaveBookAsNew(TDBmod& db, AppState& app, const SaveAsNewOptions& options);
