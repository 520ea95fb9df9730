#pragma once

#include <QString>

#include <QList>

#include <functional>

class Connection;
struct ImportRequest;
struct ImportedPart;

// The company's print selections on a newly imported book, before it is committed: the Print
// marks restored from the company's print settings file (made first from "PRBprint.prp" or the
// default price book when the data folder has none of that name), or taken from the company's
// spreadsheet when the import's XLS flag is set.
struct PrintSelectionsStep {
    std::function<void(const QString&)> status;
    std::function<bool()> aborted;
    // The generation log's lines: which file the selections came from, or why they did not apply.
    std::function<void(const QString&)> log;
};

// True when the selections were applied or the company has none to apply; also when its print
// settings file could not be made ("Unable to save print settings." is shown and the book keeps
// the marks it has). False, with the reason in failure, when the marks could not be set: the
// import must not pass such a book for the company's.
bool ApplyImportPrintSelections(Connection& book, const ImportRequest& request, const PrintSelectionsStep& step,
                                QString& failure);

// The same selections set on the parts before they are written, in one pass instead of an update
// of every changed row, with the same files, log lines and failures as when they are applied to
// the written book: the marks of the company's spreadsheet, or those of its print settings file
// (made first when missing) for a book keyed by Pentrac part names (keyedByPartName).
enum class PartMarking {
    NotApplicable, // a print settings file for a book keyed otherwise: the caller applies it to the written book
    Done,          // the parts carry their marks (or there are none to apply, or the file could not be made)
    Failed,        // the file could not be read: failure says why
};
PartMarking MarkImportedParts(QList<ImportedPart>& parts, const ImportRequest& request, const PrintSelectionsStep& step,
                              bool keyedByPartName, QString& failure);

// The same marks read once before the parts are read, and set on each part as it is read: an
// import of any length never holds its parts. Done or NotApplicable as above; with Done,
// apply() sets the marks of one part.
class ImportedPartMarks {
public:
    PartMarking prepare(const ImportRequest& request, const PrintSelectionsStep& step, bool keyedByPartName,
                        QString& failure);
    void apply(ImportedPart& part) const {
        if (m_apply)
            m_apply(part);
    }

private:
    std::function<void(ImportedPart&)> m_apply;
};
