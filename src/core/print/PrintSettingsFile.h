#pragma once

#include "print/PrintMarks.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <expected>

class Connection;
class DataSet;

// The print settings file (PRP): a database made from the template "PrpInit.mdb" whose table
// `parts` holds one row per printable part (Listno, PentracPartName, PBinclude, CatNo, PartNo).
// It carries the Print marks of one book over to a newly imported one.

inline const QString DefaultPrpFile = QStringLiteral("PRBprint.prp");

// The name the picker's "Select" makes of its text: blank gives "PRBprint.prp"; text with a "."
// keeps everything up to and including its first "." and gets "PRP"; other text gets ".PRP".
// Folder separators and wildcards are dropped first, so the name never leaves the data folder.
QString PrpNameFromPicker(const QString& text);

// The name "PRP File Name" makes of its text: the characters before the first "." without "/",
// "\", "*" and "?", with ".PRP" appended. Empty when that leaves nothing.
QString PrpNameFromInput(const QString& text);

// folder + name, or folder + the name of the file there that differs from it only in case (names
// are written "NAME.PRP" and kept as "name.prp" in settings and company rows).
QString PrpPath(const QString& folder, const QString& name);

// What the picker lists: the names (without their extension) of the "*.prp" files of the data
// folder, or of the program folder when the data folder cannot be listed.
struct PrpPickerList {
    QString folder;
    QStringList names;
    int designatedIndex = -1; // the designated file among them (compared upper-cased), or -1
    QString designatedText;   // the designated name without its extension
};
PrpPickerList ListPrpFiles(const QString& dataFolder, const QString& programFolder, const QString& designated);

enum class PrpPickMode { Save, Restore };

// "Select" is enabled for a non-blank text; restoring also needs the text to name a listed file.
bool PrpSelectEnabled(PrpPickMode mode, const QString& text, const QStringList& names);

// Writes a new PRP file at prpPath from the template: one row for every displayed part whose
// Print mark is set. The file is made under a temporary name and put in place when complete, so
// an existing file is replaced only by a whole new one. MarkResult::changed is the number of rows
// written. Progress " Saving Print setting:".
MarkOutcome SavePrintSettings(const DataSet& view, const QString& prpPath, const QString& templatePath,
                              const MarkRun& run = {});

// Restores the Print marks of every part of the book from the PRP file, which is opened read-only.
// Books keyed by Pentrac part names (System.Pentrac) match each part by PentracPartName, else by
// Listno; a matched part takes the row's mark (and its CatNo when the part's has the leading
// integer 0), every other part loses its mark. Other books mark the parts whose Partno a row names.
// One transaction: an error or an abort leaves the book as it was.
MarkOutcome RestorePrintSettings(Connection& book, const QString& prpPath, const MarkRun& run = {});

// The marks a PRP file gives the parts of a book keyed by Pentrac part names, read once and asked
// part by part: what RestorePrintSettings writes into such a book, for a caller that still holds
// its parts in memory (the import sets them before it writes the book).
class PrpPartMarks {
public:
    struct Mark {
        bool print = false;
        bool takesCategory = false; // the part's category (leading integer 0) becomes the file's
        QVariant catNo;
    };

    // The file's rows; the failure is RestorePrintSettings's for a missing, unreadable or empty file.
    static std::expected<PrpPartMarks, MarkFailure> read(const QString& prpPath);
    static PrpPartMarks fromRows(const DataSet& prp);

    // A part is found by its part name, else by its list number (the first row of each counts).
    Mark markFor(const QVariant& pentracPartName, const QVariant& listNo, const QVariant& catNo) const;

private:
    struct Row {
        bool print = false;
        QVariant catNo;
    };
    QHash<QString, Row> m_byPentrac;
    QHash<QString, Row> m_byListno;
};
