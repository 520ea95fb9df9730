#pragma once

#include "admin/Companies.h"
#include "admin/ImportSetup.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The generation run: one customer price book for every marked company of the company database.
// For each company the customer's own price file ("Customer ID#" + ".TXT" in the source folder)
// is imported into a base book (trimmed Customer ID# + "-Base.PRB") with the company's plant,
// labor options and print selections, and its printable items are copied into the customer's
// book, prefix + "-" + yyyymmdd + ".PRB". A creation report in the data folder lists what was done.
//
// Each book is written under a temporary name and renamed when complete, so a failed or aborted
// company never leaves half a book, and a failed company never stops the others. Companies are
// independent: worker threads each take the next company (one connection per book, the material
// tables read once per plant and shared read-only), and the report, the books and the company
// marks come out as a run with one worker makes them, in name order.

struct GenerationRequest {
    QString companiesPath;  // "PrbComp.mdb": its marks and LastPRBgenerated are written
    QString password;       // of the database files
    QString matlPath;       // "Matl.mdb"
    QString sourceFolder;   // the customers' price files
    QString bookFolder;     // where the base and the customer price books are written
    QString dataFolder;     // the print settings files; the creation report is written here
    QString templatePath;   // "PrbInit.mdb"
    QString categoriesPath; // "PRBCats.mdb"
    QString defaultBookPath;
    QString programVersion;
    // The companies to make, by ID or Customer ID#; empty: the marked ones ("Selected").
    QStringList companies;
    int jobs = 1;       // worker threads
    QDateTime now = {}; // when the run starts; invalid: the clock
};

// What the calling thread is told while the run goes on. Every callback is called on the thread
// that called RunGeneration, never on a worker.
struct GenerationEvent {
    enum class Kind {
        CompanyStarted, // a worker took the company: label the checklist
        Step,           // the import reached a step of the checklist (step)
        Status,         // the latest status text of the company's import (text)
        CompanyDone,    // the company's lines are in the report
    };
    Kind kind = Kind::Status;
    int index = 0; // 0-based, in name order
    int count = 0; // companies of the run
    CompanyRecord company;
    QString sourceFile;   // the customer's price file, without folder
    QString baseBook;     // file name of the base book
    QString customerBook; // path of the customer price book
    int step = 0;
    QString text;
};

struct GenerationCallbacks {
    // Price files older than 32 days: "FOLDER+FILE is N days old" each. True continues; not set
    // continues.
    std::function<bool(const QStringList& oldFiles)> continueWithOldFiles;
    std::function<void(const GenerationEvent&)> event;
    // Asked between the events; true stops the run at the next item of the companies in hand.
    std::function<bool()> aborted;
    // Called about 20 times a second while the calling thread waits for the workers.
    std::function<void()> idle;
};

struct GenerationResult {
    enum class Outcome {
        Done,             // every listed company was handled (some may have failed: see failed)
        NoMaterials,      // "Matl.mdb" does not exist: nothing done
        NoCompanyList,    // the company database could not be read or written: nothing done
        NothingSelected,  // no company listed: nothing done, no report
        StoppedOldFiles,  // the question about old price files was answered No: report only
        Aborted,          // aborted; the company in hand and the later ones keep their marks
        ReportNotWritten, // the report file could not be made: nothing done
        FolderInUse,      // another run writes to the book folder (or it cannot be locked): nothing done
    };
    Outcome outcome = Outcome::Done;
    QString reportPath;
    QString failure; // what went wrong for the outcomes that did nothing
    int listed = 0;
    QStringList generated;  // the customer price books made, in name order
    QStringList failed;     // the companies for which no book was made (not counting the aborted)
    QStringList reportText; // every line written to the report
};

GenerationResult RunGeneration(const GenerationRequest& request, const GenerationCallbacks& callbacks = {});

// The company as the import takes it.
ImportCompany ImportCompanyOf(const CompanyRecord& company);
