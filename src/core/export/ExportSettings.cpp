/*
 * Moves the export window's choices to and from two key/value stores: section Export of the
 * program's settings, and EFC files the user saves and restores. ExportControlsFor decides which
 * controls show and take input, from the mode, the book and the main window's filters.
 * ApplyExportControls then forces the choices those controls cannot change. Saving to the settings
 * and writing an EFC file share writeModeKeys. Reading an EFC file touches only choices whose
 * controls are shown and enabled, so the controls must be computed first.
 */
#include "ExportSettings.h"

#include "app/SettingsStore.h"
#include "app/SettingsTable.h"
#include "book/FormatVersion.h"
#include "shared/Prompter.h"
#include "shared/QuietConversion.h"
#include "shared/SystemServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString exportSection = Section::Export;

// Example: Zorvan with "Top" gives ZorvanTop, the key that readBoxes and writeBoxes share.
QString key(ExportColumn column, const char* suffix) {
    return QString::fromUtf8(ExportColumnOf(column).settingName) + QString::fromUtf8(suffix);
}

// Reads a truth value the way the settings store does; other texts keep the current value.
bool readTruth(const SettingsStore& store, const QString& name, bool current) {
    if (!store.contains(exportSection, name))
        return current;
    // Blanks around the value are ignored and true/false match in any case, so " TRUE " reads as
    // true. Texts such as "yes" or "2" keep the current value.
    const QString value = store.text(exportSection, name).trimmed();
    if (value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value == QLatin1String("0") || value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return current;
}

int readInteger(const SettingsStore& store, const QString& name, int current) {
    if (!store.contains(exportSection, name))
        return current;
    bool ok = false;
    // toInt fails on text such as "12.5" or "abc", which leaves ok false and keeps the current
    // height.
    const int value = store.text(exportSection, name).trimmed().toInt(&ok);
    // A box far outside the group could never be dragged back.
    return ok && value >= 0 && value <= 100000 ? value : current;
}

void readBoxes(const SettingsStore& store, ExportColumnBoxes& boxes) {
    for (int tag = 0; tag < ExportColumnCount; ++tag) {
        const auto column = ExportColumn(tag);
        // A missing or unreadable key keeps the height and check already in boxes, so defaults or
        // the window's values survive.
        boxes.topOf(column) = readInteger(store, key(column, "Top"), boxes.topOf(column));
        boxes.checkedOf(column) = readTruth(store, key(column, "Checked"), boxes.isChecked(column));
    }
}

void writeBoxes(SettingsStore& store, const ExportColumnBoxes& boxes) {
    for (int tag = 0; tag < ExportColumnCount; ++tag) {
        const auto column = ExportColumn(tag);
        store.setInteger(exportSection, key(column, "Top"), boxes.top[size_t(tag)]);
        store.setTruth(exportSection, key(column, "Checked"), boxes.isChecked(column));
    }
}

// A folder that exists, with a trailing separator; the fallback otherwise.
QString shownFolder(const QString& folder, const QString& fallback) {
    // A blank name, a missing folder or a path naming a file all take the fallback. The fallback
    // itself is not checked.
    if (!folder.trimmed().isEmpty() && QFileInfo(folder).isDir())
        return WithTrailingBackslash(folder);
    return WithTrailingBackslash(fallback);
}

// The keys both the settings and an EFC file keep, by mode.
void writeModeKeys(SettingsStore& store, const ExportChoices& choices, const ExportControls& controls) {
    store.setText(exportSection, ExportFileNameKey(choices.mode), choices.fileName);
    // MEP writes only its name and folder and returns. Its forced boxes, all unchecked but two,
    // therefore never overwrite the other modes' keys.
    if (choices.mode == ExportMode::Mep) {
        store.setText(exportSection, QStringLiteral("MEPExportDir"), choices.mepFolder);
        return;
    }
    store.setTruth(exportSection, QStringLiteral("TextFilter"), choices.textFilter);
    if (controls.titleVisible)
        store.setTruth(exportSection, QStringLiteral("Title"), choices.title);
    // Hidden boxes are not written. Fixed-width and XLS hide Quotes, so they keep the value the
    // CSV window stored.
    if (controls.quotesVisible)
        store.setTruth(exportSection, QStringLiteral("Quotes"), choices.quotes);
    store.setTruth(exportSection, QStringLiteral("RemoveSpaces"), choices.removeSpaces);
    store.setText(exportSection, QStringLiteral("ReplaceChar"), choices.replaceChar);
    store.setText(exportSection, QStringLiteral("ExportDir"), choices.folder);
    writeBoxes(store, choices.boxes);
}

QString withExtension(const QString& name, const QString& extension) {
    // Cuts at the first dot, not the last: "a.b.efc" with ".EFC" gives "a.EFC".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)) + extension;
}

} // namespace

bool ExportHasFixedLayout(int formatVersion) {
    return formatVersion <= FormatVersion::Legacy;
}

ExportControls ExportControlsFor(const ExportContext& context) {
    ExportControls controls;
    // Starts from the struct's defaults: filters shown and enabled; title, quotes, spaces,
    // replacement and price-second hidden; ordering shown. Each mode changes only what differs.
    switch (context.mode) {
    case ExportMode::FixedWidth:
    case ExportMode::Xls:
        controls.windowTitle = QStringLiteral("Export File Creation");
        break;
    case ExportMode::Csv:
        controls.windowTitle = QStringLiteral("Comma Separated Value Creation");
        // "Include Column Titles" changes nothing in a plain CSV file, so it is not offered.
        controls.quotesVisible = true;
        controls.removeSpacesVisible = true;
        controls.replaceVisible = true;
        break;
    case ExportMode::Mep:
        controls.windowTitle = QStringLiteral("MepCad CSV File Creation");
        // MEP's columns are fixed, so its filters are hidden and its ordering locked. Title and
        // spaces are shown but locked, since ApplyExportControls sets both true.
        controls.textFilterVisible = controls.textFilterEnabled = false;
        controls.categoryVisible = controls.categoryEnabled = false;
        controls.groupVisible = controls.groupEnabled = false;
        controls.removeSpacesVisible = true;
        controls.removeSpacesEnabled = false;
        controls.titleVisible = true;
        controls.titleEnabled = false;
        controls.quotesEnabled = false;
        controls.orderingEnabled = false;
        break;
    }
    // These checks run after the switch, so a filter the main window lacks disables its box in
    // every mode.
    if (!context.hasCategoryFilter)
        controls.categoryEnabled = false;
    if (!context.hasGroupFilter)
        controls.groupEnabled = false;
    if (!context.hasDescriptionFilter)
        controls.textFilterEnabled = false;
    // Old books have no column positions, so the ordering group is hidden and the price-second box
    // is shown instead.
    if (ExportHasFixedLayout(context.formatVersion)) {
        controls.orderingVisible = false;
        controls.price2ndVisible = true;
    }
    return controls;
}

void ApplyExportControls(const ExportControls& controls, const ExportContext& context, ExportChoices& choices) {
    choices.mode = context.mode;
    // A disabled filter box is also unchecked, so an export never applies a filter the main window
    // does not have.
    if (!controls.textFilterEnabled)
        choices.textFilter = false;
    if (!controls.categoryEnabled)
        choices.selectedCategory = false;
    if (!controls.groupEnabled)
        choices.selectedGroup = false;
    if (context.mode == ExportMode::Mep) {
        choices.removeSpaces = true;
        choices.title = true;
        choices.quotes = true;
        // MEP prints list number then price and nothing else. Every box is unchecked, those two
        // are rechecked and moved to the head, and printed() then yields Listno, Price.
        choices.boxes.checked.fill(false);
        choices.boxes.checkedOf(ExportColumn::Listno) = true;
        choices.boxes.checkedOf(ExportColumn::Price) = true;
        choices.boxes.putFirst(ExportColumn::Listno, ExportColumn::Price);
    }
    // Done last, so a replacement character from any source is never a comma.
    choices.replaceChar = NormalizedReplaceChar(choices.replaceChar);
}

QString DefaultExportFileName(ExportMode mode) {
    switch (mode) {
    case ExportMode::FixedWidth:
        return QStringLiteral("HalvExport.TXT");
    case ExportMode::Csv:
        return QStringLiteral("HalvCSV.TXT");
    case ExportMode::Mep:
        return QStringLiteral("HalvMEPCSV.CSV");
    case ExportMode::Xls:
        return QStringLiteral("HalvExport.XLSX");
    }
    return {};
}

QString ExportFileNameKey(ExportMode mode) {
    switch (mode) {
    case ExportMode::FixedWidth:
        return QStringLiteral("RepFileName");
    case ExportMode::Csv:
        return QStringLiteral("CSVFileName");
    case ExportMode::Mep:
        return QStringLiteral("CSVMEPFileName");
    case ExportMode::Xls:
        return QStringLiteral("XLSFileName");
    }
    return {};
}

QString LoadedExportFileName(ExportMode mode, const QString& name) {
    QString result = name;
    switch (mode) {
    case ExportMode::FixedWidth:
    case ExportMode::Csv:
        // Only the last three characters are compared, ignoring case, so "list.txt" and "listTXT"
        // both pass, while "list.csv" becomes the default.
        if (result.right(3).toUpper() != QLatin1String("TXT"))
            result = DefaultExportFileName(mode);
        break;
    case ExportMode::Mep:
        // This test is case-sensitive: "list.csv" becomes "list.CSV". A name without a dot, such
        // as "List", is replaced by HalvCSV.CSV.
        if (!result.endsWith(QLatin1String("CSV"))) {
            const qsizetype dot = result.indexOf(QLatin1Char('.'));
            result = dot < 0 ? QStringLiteral("HalvCSV.CSV") : result.left(dot + 1) + QStringLiteral("CSV");
        }
        break;
    case ExportMode::Xls:
        break;
    }
    // Runs after the mode checks, for any mode: a fixed-width ".TXT" passes the TXT test and
    // becomes "HalvExport.TXT".
    if (result.size() == 4)
        result.prepend(QStringLiteral("HalvExport"));
    return result;
}

QString LeftExportFileName(ExportMode mode, const QString& name) {
    QString result = name;
    if (mode == ExportMode::Xls) {
        // Example: "Prices,old" becomes "Prices.XLSX", "Prices" gets ".XLSX" for lacking a dot,
        // and "Prices.xls" is kept.
        if (const qsizetype comma = result.indexOf(QLatin1Char(',')); comma >= 0)
            result = result.left(comma) + QStringLiteral(".XLSX");
        if (!result.contains(QLatin1Char('.')))
            result += QStringLiteral(".XLSX");
    }
    // Checked before the empty test, so ".XLS" becomes "HalvExport.XLS", and only an empty name
    // takes the default.
    if (result.size() == 4)
        result.prepend(QStringLiteral("HalvExport"));
    if (result.isEmpty())
        result = DefaultExportFileName(mode);
    return result;
}

bool IsIgnoredFileNameCharacter(QChar c) {
    // Dots are refused here along with separators, * and ?, whereas SafeExportFileName removes
    // only separators and NUL.
    return QStringLiteral("/\\*.?").contains(c);
}

QString SafeExportFileName(const QString& name) {
    QString result = name;
    result.remove(QLatin1Char('/'));
    result.remove(QLatin1Char('\\'));
    result.remove(QChar(0));
    // Trimmed after the separators are removed, so " / " leaves an empty name, which
    // ReadExportSettingsFile replaces with the mode's default.
    result = result.trimmed();
    if (result == QLatin1String(".") || result == QLatin1String(".."))
        return {};
    return result;
}

QString NormalizedReplaceChar(const QString& text) {
    const QString first = text.left(1);
    // Only the first character counts: "|x" gives "|", while "" and ",x" give ";".
    return first.isEmpty() || first == QLatin1String(",") ? QStringLiteral(";") : first;
}

ExportChoices LoadExportChoices(const SettingsStore& store, ExportMode mode, const QString& dataFolder) {
    ExportChoices choices;
    choices.mode = mode;
    choices.textFilter = store.truth(exportSection, QStringLiteral("TextFilter"));
    choices.title = store.truth(exportSection, QStringLiteral("Title"));
    choices.quotes = store.truth(exportSection, QStringLiteral("Quotes"));
    choices.removeSpaces = store.truth(exportSection, QStringLiteral("RemoveSpaces"));
    choices.replaceChar = NormalizedReplaceChar(store.text(exportSection, QStringLiteral("ReplaceChar")));
    // Example: a stored "List" in fixed-width mode fails the TXT test and becomes HalvExport.TXT.
    choices.fileName = LoadedExportFileName(mode, store.text(exportSection, ExportFileNameKey(mode)));
    readBoxes(store, choices.boxes);
    // Folders are checked at load time, so a folder removed since the last run shows the data
    // folder instead.
    choices.folder = shownFolder(store.text(exportSection, QStringLiteral("ExportDir")), dataFolder);
    choices.mepFolder = shownFolder(store.text(exportSection, QStringLiteral("MEPExportDir")), dataFolder);
    return choices;
}

void SaveExportChoices(SettingsStore& store, const ExportChoices& choices, const ExportControls& controls) {
    writeModeKeys(store, choices, controls);
    store.sync();
}

bool WriteExportSettingsFile(const QString& path, const ExportChoices& choices, const ExportControls& controls) {
    // A replaced file holds the current settings only.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return false;
    // A fresh store at that path, so its only content is writeModeKeys' keys and the three below.
    // Its sync result is what the caller gets.
    SettingsStore file(path);
    writeModeKeys(file, choices, controls);
    // Only EFC files keep these three boxes; SaveExportChoices never writes them.
    file.setTruth(exportSection, QStringLiteral("SelectedCategory"), choices.selectedCategory);
    file.setTruth(exportSection, QStringLiteral("SelectedGroup"), choices.selectedGroup);
    file.setTruth(exportSection, QStringLiteral("Price2nd"), choices.price2nd);
    return file.sync();
}

bool SaveExportSettingsFile(const ExportChoices& choices, const ExportControls& controls, const QString& dataFolder) {
    QString path = prompter().chooseFile(QStringLiteral("Save settings"), dataFolder + QStringLiteral("New"),
                                         QStringLiteral("Export settings (*.EFC)"), true);
    if (path.isEmpty())
        return false;
    const QFileInfo chosen(path);
    QString name = chosen.fileName();
    // Example: "Mine" and "Mine.txt" both become "Mine.EFC", and "Mine.efc" is kept because the
    // test ignores case.
    if (name.right(4).toUpper() != QLatin1String(".EFC"))
        name = withExtension(name, QStringLiteral(".EFC"));
    // The path is rebuilt with the corrected name, so the overwrite question and the write both
    // use the name actually written.
    path = chosen.absolutePath() + QLatin1Char('/') + name;
    if (QFileInfo::exists(path) &&
        ShowMessageBox(QStringLiteral("File ") + name +
                           QStringLiteral(" already exists.\r\nReplace with current settings?"),
                       QStringLiteral("OVERWRITE"), MessageStyle::YesNoQuestion) != MessageResult::Yes)
        return false;
    if (!WriteExportSettingsFile(path, choices, controls)) {
        ShowMessageBox(QStringLiteral("There was a problem trying to create ") + path,
                       QStringLiteral("FILE NOT CREATED"), MessageStyle::IconWarning);
        return false;
    }
    return true;
}

void ReadExportSettingsFile(const QString& path, ExportChoices& choices, const ExportControls& controls,
                            const QString& dataFolder) {
    // A settings file comes from anywhere: what cannot be read keeps the window's choice.
    QuietConversionGuard quiet;
    const SettingsStore file(path);
    // An unreadable file changes nothing, not even the file name or folders.
    if (!file.readable())
        return;
    // A box is read only when its control is shown and enabled, so a file saved in another mode
    // cannot set a box this window does not offer. A key that is missing or holds other text sets
    // the box to true, since true is what is passed as the current value.
    const auto restoreTruth = [&](const char* name, bool shown, bool& value) {
        if (shown)
            value = readTruth(file, QString::fromUtf8(name), true);
    };
    restoreTruth("TextFilter", controls.textFilterVisible && controls.textFilterEnabled, choices.textFilter);
    restoreTruth("SelectedCategory", controls.categoryVisible && controls.categoryEnabled, choices.selectedCategory);
    restoreTruth("SelectedGroup", controls.groupVisible && controls.groupEnabled, choices.selectedGroup);
    restoreTruth("Title", controls.titleVisible && controls.titleEnabled, choices.title);
    restoreTruth("Quotes", controls.quotesVisible && controls.quotesEnabled, choices.quotes);
    restoreTruth("RemoveSpaces", controls.removeSpacesVisible && controls.removeSpacesEnabled, choices.removeSpaces);
    restoreTruth("Price2nd", controls.price2ndVisible, choices.price2nd);
    // Checked after Quotes is restored, because replaceEnabled depends on choices.quotes. An
    // absent key gives ";".
    if (controls.replaceVisible && controls.replaceEnabled(choices))
        choices.replaceChar = NormalizedReplaceChar(file.contains(exportSection, QStringLiteral("ReplaceChar"))
                                                        ? file.text(exportSection, QStringLiteral("ReplaceChar"))
                                                        : QStringLiteral(";"));
    const QString nameKey = ExportFileNameKey(choices.mode);
    if (file.contains(exportSection, nameKey)) {
        // Separators are stripped first. If nothing is left the mode's default is used, and either
        // name then passes the same rules as names from the settings.
        const QString name = SafeExportFileName(file.text(exportSection, nameKey));
        choices.fileName =
            LoadedExportFileName(choices.mode, name.isEmpty() ? DefaultExportFileName(choices.mode) : name);
    }
    // Box heights and checks come from the file only while ordering is enabled, so MEP's forced
    // columns are not replaced.
    if (controls.orderingEnabled)
        readBoxes(file, choices.boxes);
    if (file.contains(exportSection, QStringLiteral("ExportDir")))
        choices.folder = shownFolder(file.text(exportSection, QStringLiteral("ExportDir")), dataFolder);
    if (choices.mode == ExportMode::Mep && file.contains(exportSection, QStringLiteral("MEPExportDir")))
        choices.mepFolder = shownFolder(file.text(exportSection, QStringLiteral("MEPExportDir")), dataFolder);
}

bool RestoreExportSettingsFile(ExportChoices& choices, const ExportControls& controls, const QString& dataFolder) {
    const QString path = prompter().chooseFile(QStringLiteral("Restore settings"), dataFolder,
                                               QStringLiteral("Export settings (*.EFC)"), false);
    // A cancelled dialog, or a path that is not an existing file, reads nothing and returns false.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    ReadExportSettingsFile(path, choices, controls, dataFolder);
    return true;
}
