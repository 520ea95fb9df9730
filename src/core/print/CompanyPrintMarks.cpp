/*
 * Reads a customer company's print-mark source from its row of the company table and applies it to
 * a book, either by restoring a PRP settings file from the data folder or by marking the parts
 * named in one column of a spreadsheet. Each public operation passes its outcome through Logged.
 * On success the run's log gets a line naming the file used, followed by indented warnings. On
 * failure it gets a "Print settings not set" line with the reason. SpreadsheetColumn checks the
 * file name and the column letters before any spreadsheet is read.
 */
#include "CompanyPrintMarks.h"

#include "engine/DataSet.h"
#include "print/PrintSettingsFile.h"
#include "print/SheetMarks.h"
#include "shared/FieldValues.h"
#include "shared/SystemServices.h"

#include <QFileInfo>

namespace {

// Keeps each log entry on one line: CRLF and lone LF become spaces, and simplified then collapses
// runs of whitespace and trims the ends, so "a\r\n  b" becomes "a b".
QString OneLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

// Only writes the log; the outcome is returned unchanged so callers can still act on it. Each
// warning follows the done line, indented by two spaces.
MarkOutcome Logged(const MarkOutcome& outcome, const MarkRun& run, const QString& doneLine) {
    if (outcome) {
        run.writeLog(doneLine);
        for (const QString& warning : outcome->warnings)
            run.writeLog(QStringLiteral("  ") + OneLine(warning));
    } else {
        run.writeLog(QStringLiteral("  Print settings not set: ") + OneLine(outcome.error().text));
    }
    return outcome;
}

QString SpreadsheetUsedLine(const CompanyPrintSource& company) {
    return QStringLiteral("  XLS print settings used from file ") + company.xlsFile;
}

// The column of the company's part names, or why it has none.
std::expected<int, MarkFailure> SpreadsheetColumn(const CompanyPrintSource& company) {
    // The letters are converted up front, but the checks run in a fixed order: a missing file name
    // is reported first, then empty letters, and only then a result of 0, which is taken as
    // letters outside A to ZZ.
    const int column = ColumnFromLetters(company.xlsColumn);
    if (company.xlsFile.isEmpty())
        return std::unexpected(
            MarkFailure{QStringLiteral("XLS file not defined for selected company."), QStringLiteral("Not set")});
    if (company.xlsColumn.isEmpty())
        return std::unexpected(MarkFailure{QStringLiteral("Column not defined as to location of Pentrac value in XLS"),
                                           QStringLiteral("Could not complete operation")});
    if (column == 0)
        return std::unexpected(MarkFailure{QStringLiteral("The column \"") + company.xlsColumn +
                                               QStringLiteral("\" of the Pentrac value in XLS is not one or two "
                                                              "letters (A to ZZ)."),
                                           QStringLiteral("Could not complete operation")});
    return column;
}

} // namespace

CompanyPrintSource CompanyPrintSourceAt(const DataSet& companies, qsizetype row) {
    CompanyPrintSource company;
    // A column the table lacks yields a null QVariant instead of a failed read, so the field keeps
    // whatever the Field helpers make of null.
    const auto value = [&](const char* name) {
        const int column = companies.fieldIndex(QString::fromUtf8(name));
        return column >= 0 ? companies.valueAt(row, column) : QVariant();
    };
    company.company = FieldText(value("Company"));
    // An empty PRPfile keeps the default name instead of clearing it.
    if (const QString prp = FieldText(value("PRPfile")); !prp.isEmpty())
        company.prpFile = prp;
    company.usePrp = FieldBool(value("UsePRP"));
    company.useXls = FieldBool(value("UseXLS"));
    // With neither flag set, whether from false values or missing fields, the PRP file is used, so
    // at least one source is set on return.
    if (!company.usePrp && !company.useXls)
        company.usePrp = true;
    company.xlsFolder = FieldText(value("XLSdir"));
    company.xlsFile = FieldText(value("XLSfile"));
    company.xlsColumn = FieldText(value("XLSPentracColumn"));
    return company;
}

QString CompanyPrpPath(const CompanyPrintSource& company, const QString& dataFolder) {
    // Only the file-name part of PRPfile is kept, so any folder stored with it is ignored in
    // favour of the data folder.
    return PrpPath(WithTrailingBackslash(dataFolder), QFileInfo(company.prpFile).fileName());
}

QString CompanySpreadsheetPath(const CompanyPrintSource& company) {
    return WithTrailingBackslash(company.xlsFolder) + QFileInfo(company.xlsFile).fileName();
}

MarkOutcome RestoreCompanyPrintSettings(Connection& book, const CompanyPrintSource& company, const QString& dataFolder,
                                        const MarkRun& run) {
    const MarkOutcome outcome = RestorePrintSettings(book, CompanyPrpPath(company, dataFolder), run);
    return Logged(outcome, run, QStringLiteral("  PRP print settings used from file ") + company.prpFile);
}

MarkOutcome MarkFromCompanySpreadsheet(Connection& book, const CompanyPrintSource& company, const MarkRun& run) {
    MarkOutcome outcome;
    if (const auto column = SpreadsheetColumn(company); !column)
        outcome = std::unexpected(column.error());
    else
        outcome = MarkFromSpreadsheet(book, CompanySpreadsheetPath(company), *column, run);
    return Logged(outcome, run, SpreadsheetUsedLine(company));
}

std::expected<SheetPartNames, MarkFailure> CompanySpreadsheetNames(const CompanyPrintSource& company,
                                                                   const MarkRun& run) {
    std::expected<SheetPartNames, MarkFailure> names;
    if (const auto column = SpreadsheetColumn(company); !column)
        names = std::unexpected(column.error());
    else
        names = ReadSheetPartNames(CompanySpreadsheetPath(company), *column, run);
    // The names are not a MarkOutcome, so an empty MarkResult carrying the name warnings is built
    // only to reuse Logged's lines; its result is discarded and the names are returned as read.
    MarkOutcome logged;
    if (names) {
        logged = MarkResult{};
        logged->warnings = names->warnings;
    } else {
        logged = std::unexpected(names.error());
    }
    (void)Logged(logged, run, SpreadsheetUsedLine(company));
    return names;
}
