#pragma once

#include "print/PrintMarks.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class DataSet;
class TDBmod;

// Print marks by what one branch of the distributor stocks, from the material database.

// Opens the material database on the data module's material connection (closed first).
std::expected<void, QString> OpenMaterialDatabase(TDBmod& db, const QString& matlPath);

// The branch list of "Set Print by Location": "CODE : Name" with the code padded to 4, satellites
// left out, in SortOrder; the entry of `plant` is selected, else the first. A material database
// whose branches lack the code fields gives the "Out of date" message and an empty list.
struct BranchList {
    QStringList entries;
    int selected = -1;
    QString problem;        // the message to show, empty when none
    QString problemCaption; // its caption
};
BranchList ReadBranches(TDBmod& db, const QString& plant);

// The code of a branch list entry: its first 4 characters, trimmed.
QString BranchCodeOfEntry(const QString& entry);

// Sets PBinclude of every row of the view (the listed parts) to whether the branch stocks it: the
// part's ListNo, or the list number its PentracPartName has in AltPentrac for the branch's
// warehouse, names a material item of the branch. A part found through AltPentrac that has no
// Abbr gets its descriptive fields from the material item. One transaction on the view's book; the
// material data sets and connection are closed afterwards. MarkResult::changed counts the parts
// written. A branch that the material database does not hold changes nothing.
MarkOutcome SetPrintByBranchStock(TDBmod& db, const DataSet& view, const QString& code, const MarkRun& run = {});

// The description and multiplier of a per-foot item: a description ending "PER FT" of an item whose
// second size is above 0.1 ends "$/FT, QTY=Length" instead (cut to 50 characters) and gets the
// multiplier size / 12. Other descriptions come back as they are, with no multiplier.
struct PerFootDescription {
    QString desc;
    std::optional<double> multiplier;
};
PerFootDescription PerFootDescriptionOf(const QString& desc, const QVariant& size2);
