#pragma once

#include "print/PrintMarks.h"
#include "print/SheetMarks.h"

#include <QString>

class Connection;
class DataSet;

// Where a customer company's Print marks come from: its row of the company database.
struct CompanyPrintSource {
    QString company;
    QString prpFile = QStringLiteral("PRBprint.prp"); // PRPfile, a name in the data folder
    bool usePrp = true;                               // UsePRP
    bool useXls = false;                              // UseXLS
    QString xlsFolder;                                // XLSdir
    QString xlsFile;                                  // XLSfile
    QString xlsColumn;                                // XLSPentracColumn
};

// The company of a row of the Company table (missing fields keep their defaults; a company that
// sets neither source uses its PRP file).
CompanyPrintSource CompanyPrintSourceAt(const DataSet& companies, qsizetype row);

// The company's PRP file: data folder + PRPfile (its name only, found without regard to case).
QString CompanyPrpPath(const CompanyPrintSource& company, const QString& dataFolder);
// The company's spreadsheet: XLSdir + XLSfile (its name only).
QString CompanySpreadsheetPath(const CompanyPrintSource& company);

// The operations the import and the generation run call when they build a company's book.
// Each writes its line to the run's log: the file used on success, the reason otherwise.

// Restores the Print marks from the company's PRP file.
MarkOutcome RestoreCompanyPrintSettings(Connection& book, const CompanyPrintSource& company, const QString& dataFolder,
                                        const MarkRun& run = {});

// Marks the parts the company's spreadsheet names in its column. A company without a spreadsheet
// file or without column letters is told with the messages of the menu command.
MarkOutcome MarkFromCompanySpreadsheet(Connection& book, const CompanyPrintSource& company, const MarkRun& run = {});
// The part names the company's spreadsheet holds in its column, with the same messages and log
// line, for parts not yet written.
std::expected<SheetPartNames, MarkFailure> CompanySpreadsheetNames(const CompanyPrintSource& company,
                                                                   const MarkRun& run = {});
