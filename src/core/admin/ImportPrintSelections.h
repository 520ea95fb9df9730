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

// A company that uses a print settings file, and a book keyed by Pentrac part names: the marks are
// set on the parts before they are written, as the restore would set them in the written book
// (the same file, made first when missing, the same log line and failure), in one pass instead of
// an update of every changed row.
enum class PartMarking {
    NotApplicable, // other selections: the caller applies them to the written book
    Done,          // the parts carry their marks (or the file could not be made: they keep theirs)
    Failed,        // the file could not be read: failure says why
};
PartMarking MarkImportedParts(QList<ImportedPart>& parts, const ImportRequest& request, const PrintSelectionsStep& step,
                              QString& failure);
