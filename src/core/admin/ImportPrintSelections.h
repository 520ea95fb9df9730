#pragma once

#include <QString>

#include <functional>

class Connection;
struct ImportRequest;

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
