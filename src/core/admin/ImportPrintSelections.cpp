/*
 * Sets a company's print selections on an imported price book, either on the written book
 * (ApplyImportPrintSelections) or on the parts before they are written (ImportedPartMarks,
 * MarkImportedParts). Both paths build a CompanyPrintSource from the request. They use the
 * company's print settings file when usePrp is set, and otherwise the company spreadsheet when the
 * XLS flag is set and the file exists. A missing settings file is first copied from a fallback;
 * when that fails the step is reported and still counts as done. ImportedPartMarks::prepare reads
 * the marks once into a shared object captured by m_apply, which apply() then runs on each part.
 */
#include "admin/ImportPrintSelections.h"

#include "admin/ImportedPart.h"
#include "admin/PriceImport.h"
#include "print/CompanyPrintMarks.h"
#include "print/PrintSettingsFile.h"
#include "shared/Prompter.h"
#include "shared/SystemServices.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

const QString settingValues = QStringLiteral("Setting Print values . .");

// Copies source to target under a temporary name, renamed when complete: a failed copy never
// leaves a half file under the company's name.
bool CopyWhole(const QString& source, const QString& target) {
    // The temporary name sits in the target's own folder with a leading dot, so the final rename
    // never crosses folders.
    const QFileInfo info(target);
    const QString temporary = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".copying");
    // A leftover temporary from an earlier failed copy is removed first, because QFile::copy does
    // not overwrite an existing file.
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary))
        return false;
    // The copy keeps the source's permissions; the owner write bit is added so the new settings
    // file can be written later.
    QFile::setPermissions(temporary, QFile::permissions(temporary) | QFileDevice::WriteOwner);
    // When the rename fails the temporary is removed, so neither a stray copy nor a partial target
    // is left.
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

CompanyPrintSource SourceOf(const ImportRequest& request) {
    const ImportCompany& company = request.company;
    CompanyPrintSource source;
    source.company = company.name;
    // An empty prpFile falls back to DefaultPrpFile.
    source.prpFile = company.prpFile.isEmpty() ? DefaultPrpFile : company.prpFile;
    source.usePrp = company.usePrp;
    source.useXls = company.useXls;
    // A company without a spreadsheet folder keeps its spreadsheet in the data folder.
    source.xlsFolder = company.xlsDir.trimmed().isEmpty() ? request.dataFolder : company.xlsDir;
    source.xlsFile = company.xlsFile;
    source.xlsColumn = company.xlsColumn;
    return source;
}

// A company's print settings file the data folder lacks is made from "PRBprint.prp" there, or
// else from the default price book (a book holds the same parts table).
bool MakeMissingPrpFile(const ImportRequest& request, const QString& prpPath) {
    const QString fallback = PrpPath(WithTrailingBackslash(request.dataFolder), DefaultPrpFile);
    if (QFileInfo(fallback).isFile())
        return CopyWhole(fallback, prpPath);
    if (!request.defaultBookPath.isEmpty() && QFileInfo(request.defaultBookPath).isFile())
        return CopyWhole(request.defaultBookPath, prpPath);
    return false;
}

MarkRun RunOf(const ImportRequest& request, const PrintSelectionsStep& step) {
    MarkRun run;
    run.status = step.status;
    run.aborted = step.aborted;
    run.log = step.log;
    run.generating = request.procedureMode;
    return run;
}

// The company's print settings file, made when the data folder lacks it; empty when it could not
// be made (said and logged: the book keeps the marks it has).
QString ResolvePrpFile(const ImportRequest& request, const CompanyPrintSource& company, const MarkRun& run) {
    const QString prpPath = CompanyPrpPath(company, request.dataFolder);
    // An existing file is used as it is; only a missing one is made.
    if (QFileInfo(prpPath).isFile() || MakeMissingPrpFile(request, prpPath))
        return prpPath;
    const QString text = QStringLiteral("Unable to save print settings.");
    run.show(text);
    run.writeLog(QStringLiteral("  ") + text + QStringLiteral(" ") + prpPath);
    // The message box appears only in interactive runs. Procedure-mode and quiet runs get only the
    // status line and the log line.
    if (!request.procedureMode && !request.quiet)
        prompter().message(text, QStringLiteral("Save Unsuccessful"), Prompter::Icon::Warning);
    return {};
}

} // namespace

PartMarking ImportedPartMarks::prepare(const ImportRequest& request, const PrintSelectionsStep& step,
                                       bool keyedByPartName, QString& failure) {
    // Clears any earlier function first, so every early return leaves apply() doing nothing.
    m_apply = nullptr;
    // With no data folder there are no company files to look for; this counts as Done with no
    // marks.
    if (request.dataFolder.isEmpty())
        return PartMarking::Done;
    const CompanyPrintSource company = SourceOf(request);
    const MarkRun run = RunOf(request, step);
    if (!company.usePrp) {
        if (!request.xlsFlag || !QFileInfo(CompanySpreadsheetPath(company)).isFile())
            return PartMarking::Done; // no selections to apply
        run.show(settingValues);
        auto names = CompanySpreadsheetNames(company, run);
        if (!names) {
            failure = names.error().text;
            return PartMarking::Failed;
        }
        // The names are moved into a shared const object. Copies of m_apply then share one list,
        // which stays valid after prepare returns.
        auto shared = std::make_shared<const SheetPartNames>(std::move(*names));
        m_apply = [shared](ImportedPart& part) {
            // Spreadsheet marks only ever set pbInclude to true; parts not named in the sheet keep
            // the pbInclude they already had.
            if (shared->names.contains(part.pentracPartName))
                part.pbInclude = true;
        };
        run.show(run.generating ? QStringLiteral("Restore Completed.")
                                : QStringLiteral(" Restore Completed.  Opening file . . ."));
        return PartMarking::Done;
    }
    // A settings file is applied part by part only for a book keyed by part name; otherwise the
    // caller applies it to the written book.
    if (!keyedByPartName)
        return PartMarking::NotApplicable;
    const QString prpPath = ResolvePrpFile(request, company, run);
    // A settings file that could not be made counts as Done with no marks, as
    // ApplyImportPrintSelections returns true in the same case.
    if (prpPath.isEmpty())
        return PartMarking::Done;
    run.show(settingValues);
    auto marks = PrpPartMarks::read(prpPath);
    if (!marks) {
        run.writeLog(QStringLiteral("  Print settings not set: ") + marks.error().text.simplified());
        failure = marks.error().text;
        return PartMarking::Failed;
    }
    auto shared = std::make_shared<const PrpPartMarks>(std::move(*marks));
    m_apply = [shared](ImportedPart& part) {
        // Settings-file marks overwrite pbInclude on every part, and replace catNo only when the
        // mark takes a category.
        const PrpPartMarks::Mark mark = shared->markFor(part.pentracPartName, part.listNo, part.catNo);
        part.pbInclude = mark.print;
        if (mark.takesCategory)
            part.catNo = mark.catNo.toString();
    };
    run.show(run.generating ? QStringLiteral("Restore Completed.")
                            : QStringLiteral(" Restore Completed.  Opening file . . ."));
    run.writeLog(QStringLiteral("  PRP print settings used from file ") + company.prpFile);
    return PartMarking::Done;
}

PartMarking MarkImportedParts(QList<ImportedPart>& parts, const ImportRequest& request, const PrintSelectionsStep& step,
                              bool keyedByPartName, QString& failure) {
    ImportedPartMarks marks;
    const PartMarking marking = marks.prepare(request, step, keyedByPartName, failure);
    // Only Done applies marks. With NotApplicable or Failed the parts are left exactly as read.
    if (marking == PartMarking::Done) {
        for (ImportedPart& part : parts)
            marks.apply(part);
    }
    return marking;
}

bool ApplyImportPrintSelections(Connection& book, const ImportRequest& request, const PrintSelectionsStep& step,
                                QString& failure) {
    if (request.dataFolder.isEmpty())
        return true;
    const CompanyPrintSource company = SourceOf(request);
    const MarkRun run = RunOf(request, step);

    MarkOutcome outcome;
    // The settings file takes precedence: with usePrp set, the XLS flag and spreadsheet are not
    // consulted.
    if (company.usePrp) {
        const QString prpPath = ResolvePrpFile(request, company, run);
        if (prpPath.isEmpty())
            return true;
        run.show(settingValues);
        outcome = RestoreCompanyPrintSettings(book, company, request.dataFolder, run);
    } else if (request.xlsFlag && QFileInfo(CompanySpreadsheetPath(company)).isFile()) {
        run.show(settingValues);
        outcome = MarkFromCompanySpreadsheet(book, company, run);
    } else {
        return true;
    }
    // An outcome that tests false carries the error whose text becomes failure.
    if (outcome)
        return true;
    failure = outcome.error().text;
    return false;
}
