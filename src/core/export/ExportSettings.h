#pragma once

#include "ExportColumns.h"

#include <QString>

class SettingsStore;

// Everything the export window's controls hold.
struct ExportChoices {
    ExportMode mode = ExportMode::FixedWidth;
    bool textFilter = true;       // "Utilize Description Filter && Zero priced option"
    bool selectedCategory = true; // "Selected Category"
    bool selectedGroup = true;    // "Selected Group"
    bool title = true;            // "Include Column Titles"
    bool quotes = true;           // "Wrap description in double quotes"
    bool removeSpaces = true;     // "Remove preceding and  trailing spaces"
    QString replaceChar = QStringLiteral(";");
    bool price2nd = true; // "Place Price as second field"
    ExportColumnBoxes boxes;
    QString fileName;
    QString folder;    // ExportDir, with a trailing separator
    QString mepFolder; // MEPExportDir, with a trailing separator

    // The folder the file goes to in this mode.
    QString outputFolder() const { return mode == ExportMode::Mep ? mepFolder : folder; }
};

// What the main window holds when the export window opens: the book's format version and which
// of its filters are in force.
struct ExportContext {
    ExportMode mode = ExportMode::FixedWidth;
    int formatVersion = 11300;
    bool hasDescriptionFilter = false;
    bool hasCategoryFilter = false;
    bool hasGroupFilter = false;
};

// Which controls the window shows and lets the user change, by mode and book.
struct ExportControls {
    QString windowTitle;
    bool textFilterVisible = true, textFilterEnabled = true;
    bool categoryVisible = true, categoryEnabled = true;
    bool groupVisible = true, groupEnabled = true;
    bool titleVisible = false, titleEnabled = true;
    bool quotesVisible = false, quotesEnabled = true;
    bool removeSpacesVisible = false, removeSpacesEnabled = true;
    bool replaceVisible = false;
    bool price2ndVisible = false;
    bool orderingVisible = true, orderingEnabled = true;

    // The replacement character is not used while the description is quoted.
    bool replaceEnabled(const ExportChoices& choices) const { return !(quotesVisible && choices.quotes); }
};

ExportControls ExportControlsFor(const ExportContext& context);

// Puts the choices that the mode and the main window decide: what MEP files always hold, and
// filters the main window does not have unchecked.
void ApplyExportControls(const ExportControls& controls, const ExportContext& context, ExportChoices& choices);

// Books of this format version and older have no column positions: part number, price and
// description in a fixed layout.
bool ExportHasFixedLayout(int formatVersion);

// File names. The defaults by mode, and the settings key that keeps the name of each mode.
QString DefaultExportFileName(ExportMode mode);
QString ExportFileNameKey(ExportMode mode);
// A name read from the settings or a settings file: text files end in "TXT", MEP files in "CSV",
// and a name of four characters ("List") gets "HalvExport" in front.
QString LoadedExportFileName(ExportMode mode, const QString& name);
// A name as the file name field leaves it: spreadsheet names without an extension get ".XLSX"
// (a comma and what follows it are dropped first), four characters get "HalvExport" in front,
// and an empty name becomes the mode's default.
QString LeftExportFileName(ExportMode mode, const QString& name);
// Characters the file name field does not take.
bool IsIgnoredFileNameCharacter(QChar c);
// The name the file gets in the folder: no folder separators, never "." or "..". Empty when
// nothing usable is left.
QString SafeExportFileName(const QString& name);
// The replacement character can never be a comma: a comma or an empty entry becomes ";".
QString NormalizedReplaceChar(const QString& text);

// The window's settings, section "Export" of the program's settings; folders that do not exist
// become the data folder.
ExportChoices LoadExportChoices(const SettingsStore& store, ExportMode mode, const QString& dataFolder);
// MEP mode keeps only its folder and file name; the other modes keep every key but the MEP
// folder. Title and Quotes are kept only while their boxes are shown.
void SaveExportChoices(SettingsStore& store, const ExportChoices& choices, const ExportControls& controls);

// "Save settings": asks for an EFC file in the data folder and writes the choices to it (with
// the category, group and price-second boxes). False when nothing was written.
bool SaveExportSettingsFile(const ExportChoices& choices, const ExportControls& controls, const QString& dataFolder);
// Writes the choices to the EFC file at path.
bool WriteExportSettingsFile(const QString& path, const ExportChoices& choices, const ExportControls& controls);
// "Restore settings": asks for an existing EFC file and reads what the shown and enabled
// controls allow. False when nothing was read.
bool RestoreExportSettingsFile(ExportChoices& choices, const ExportControls& controls, const QString& dataFolder);
// Reads the EFC file at path into the choices; a value that cannot be read keeps the choice.
void ReadExportSettingsFile(const QString& path, ExportChoices& choices, const ExportControls& controls,
                            const QString& dataFolder);
