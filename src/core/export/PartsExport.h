#pragma once

#include "ExportSettings.h"

#include "book/PartsQuery.h"

#include <QString>

#include <functional>
#include <optional>

class Connection;

// What the export needs to know of the open book.
struct ExportBook {
    int formatVersion = 11300;
    bool keyedByPartNames = false;    // System.Pentrac: part numbers are ordering-system part names
    bool spanishDescriptions = false; // the book has Desc_Spanish and "Show Spanish Descriptions" is on
};

struct ExportResult {
    QString path;
    qsizetype rows = 0; // parts written
};

// Progress texts for the window's status bar.
using ExportStatus = std::function<void(const QString&)>;

// The parts query of the export: the main window's description, category and group filters as the
// boxes choose them, always in PentracPartName order; only the fields the export writes.
PartsQuery ExportPartsQuery(const ExportChoices& choices, const PartsFilters& filters, const QStringList& fields);

// "Effective: 01/04/27    Acme Sprinkler Co", or "Effective date not assigned    " and the company.
QString ExportHeadingLine(const QVariant& priceDate, const QVariant& company);

// Writes the export file of the open book to the chosen folder and name. Failures are told through
// the prompter in the window's words and give no result; a written text file is handed to the
// desktop to open, a spreadsheet is announced and then opened.
std::optional<ExportResult> RunExport(Connection& book, const ExportChoices& choices, const ExportControls& controls,
                                      const ExportBook& facts, const PartsFilters& filters,
                                      const ExportStatus& status = {});
