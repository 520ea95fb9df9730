/*
 * Moves the print window's choices to and from two places through one pair of functions,
 * readChoices and writeChoices, which see keys only through Keys. storeKeys reads the Print
 * section of the settings store, fileKeys reads and writes section Print of an INI file, and
 * WritePrintSettings supplies its own write-only Keys. PFC files add PDFChecked, which the store
 * never holds.
 */
#include "PrintSettings.h"

#include "app/SettingsStore.h"
#include "app/SettingsTable.h"
#include "shared/Prompter.h"
#include "shared/QuietConversion.h"

#include <QFileInfo>
#include <QSettings>

#include <functional>
#include <optional>

namespace {

// One place to read keys from and write keys to: the settings store or a PFC file.
struct Keys {
    // Returns nullopt when the key is absent, which leaves the choice untouched or selects a
    // fallback.
    std::function<std::optional<QString>(const QString&)> read;
    // The Keys that storeKeys returns has no writer, so it is only ever passed to readChoices.
    std::function<void(const QString&, const QString&)> write;
};

// Accepts 1, 0, and true or false in any case, after trimming; other text such as "yes" leaves
// value as it was.
void readTruth(const Keys& keys, const QString& key, bool& value) {
    const std::optional<QString> text = keys.read(key);
    if (!text)
        return;
    const QString t = text->trimmed();
    if (t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        value = true;
    else if (t == QLatin1String("0") || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        value = false;
}

void readInteger(const Keys& keys, const QString& key, int& value) {
    const std::optional<QString> text = keys.read(key);
    bool ok = false;
    // A missing key or text that is not a whole number leaves ok false and value unchanged.
    const int number = text ? text->trimmed().toInt(&ok) : 0;
    if (ok)
        value = number;
}

void readText(const Keys& keys, const QString& key, QString& value, const QString& fallback) {
    const std::optional<QString> text = keys.read(key);
    // A key present with empty text gives empty text, not the fallback.
    value = text ? *text : fallback;
}

QString truthText(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Example: stem "Zorvan" and suffix "Top" give "ZorvanTop".
QString key(const PrintColumnSpec& spec, const char* suffix) {
    return QString::fromUtf8(spec.settingName) + QString::fromUtf8(suffix);
}

void readChoices(const Keys& keys, const QString& dataFolder, PrintChoices& choices) {
    readText(keys, QStringLiteral("LinesPerPage"), choices.linesPerPage, QStringLiteral("60"));
    readText(keys, QStringLiteral("Margin"), choices.margin, QStringLiteral("10"));
    // The three break flags are set to true first, so a missing or unreadable key means true
    // rather than the earlier choice.
    choices.pageBreaks = true;
    choices.catBreaks = true;
    choices.groupBreaks = true;
    readTruth(keys, QStringLiteral("PageBreaks"), choices.pageBreaks);
    readTruth(keys, QStringLiteral("CatPageBreaks"), choices.catBreaks);
    readTruth(keys, QStringLiteral("GroupPageBreaks"), choices.groupBreaks);
    for (const PrintColumnSpec& spec : PrintColumns()) {
        // Tops and checks are indexed by tag, matching the order of PrintColumns.
        readInteger(keys, key(spec, "Top"), choices.tops[size_t(TagOf(spec.column))]);
        readTruth(keys, key(spec, "Checked"), choices.checked[size_t(TagOf(spec.column))]);
    }
    readTruth(keys, QStringLiteral("SelectedGroup"), choices.selectedGroup);
    // Read after GroupPageBreaks, so this one decides.
    readTruth(keys, QStringLiteral("GroupBreaks"), choices.groupBreaks);
    readTruth(keys, QStringLiteral("ListNoChecked"), choices.listNo);
    readText(keys, QStringLiteral("FolderDir"), choices.folder, dataFolder);
}

void writeChoices(const Keys& keys, const PrintChoices& choices) {
    // LinesPerPage and Margin are held as text and written unchanged.
    keys.write(QStringLiteral("LinesPerPage"), choices.linesPerPage);
    keys.write(QStringLiteral("Margin"), choices.margin);
    keys.write(QStringLiteral("PageBreaks"), truthText(choices.pageBreaks));
    keys.write(QStringLiteral("CatPageBreaks"), truthText(choices.catBreaks));
    keys.write(QStringLiteral("GroupPageBreaks"), truthText(choices.groupBreaks));
    for (const PrintColumnSpec& spec : PrintColumns()) {
        keys.write(key(spec, "Top"), QString::number(choices.tops[size_t(TagOf(spec.column))]));
        keys.write(key(spec, "Checked"), truthText(choices.checked[size_t(TagOf(spec.column))]));
    }
    keys.write(QStringLiteral("SelectedGroup"), truthText(choices.selectedGroup));
    // Written under both break keys with the same value, so either reader sees it.
    keys.write(QStringLiteral("GroupBreaks"), truthText(choices.groupBreaks));
    keys.write(QStringLiteral("ListNoChecked"), truthText(choices.listNo));
    keys.write(QStringLiteral("FolderDir"), choices.folder);
}

Keys storeKeys(const SettingsStore& store) {
    return {[&store](const QString& name) -> std::optional<QString> {
                // The contains test tells an absent key from one stored empty.
                if (!store.contains(Section::Print, name))
                    return std::nullopt;
                return store.text(Section::Print, name);
            },
            {}};
}

Keys fileKeys(QSettings& file) {
    const auto path = [](const QString& name) { return QStringLiteral("Print/") + name; };
    return {[&file, path](const QString& name) -> std::optional<QString> {
                const QVariant value = file.value(path(name));
                // QSettings returns a QStringList for an INI value holding an unquoted comma; such
                // a value counts as unreadable.
                if (!value.isValid() || value.typeId() == QMetaType::QStringList)
                    return std::nullopt;
                return value.toString();
            },
            [&file, path](const QString& name, const QString& value) { file.setValue(path(name), value); }};
}

} // namespace

void ReadPrintSettings(const SettingsStore& store, PrintChoices& choices) {
    // The folder falls back to the store's default FolderDir, not to what choices held.
    readChoices(storeKeys(store), store.defaultText(Section::Print, QStringLiteral("FolderDir")), choices);
}

void WritePrintSettings(SettingsStore& store, const PrintChoices& choices) {
    writeChoices(
        {{}, [&store](const QString& name, const QString& value) { store.setText(Section::Print, name, value); }},
        choices);
    store.sync();
}

QString PfcFileName(const QString& chosen) {
    // Example: "C:/lists/Spring.v2.txt" loses ".v2.txt" and becomes "C:/lists/Spring.PFC"; "a.pfc"
    // comes back unchanged, and "Spring" gets ".PFC".
    if (chosen.right(4).toUpper() == QLatin1String(".PFC"))
        return chosen;
    const QFileInfo info(chosen);
    QString name = info.fileName();
    const qsizetype point = name.indexOf(QLatin1Char('.'));
    if (point >= 0)
        name.truncate(point);
    // The folder part is cut from chosen itself, keeping its separators as typed.
    const QString folder = chosen.left(chosen.size() - info.fileName().size());
    return folder + name + QStringLiteral(".PFC");
}

bool SavePrintSettingsFile(const QString& chosen, const PrintChoices& choices) {
    const QString path = PfcFileName(chosen);
    // Any answer but Yes keeps the existing file and returns false without writing.
    if (QFileInfo::exists(path) &&
        ShowMessageBox(QStringLiteral("File ") + path +
                           QStringLiteral(" already exists.\r\nReplace with current settings?"),
                       QStringLiteral("OVERWRITE"), MessageStyle::YesNoQuestion) != MessageResult::Yes)
        return false;
    QSettings file(path, QSettings::IniFormat);
    const Keys keys = fileKeys(file);
    writeChoices(keys, choices);
    keys.write(QStringLiteral("PDFChecked"), truthText(choices.pdf));
    // The status is read after sync, so a failure to flush the file to disk is reported too.
    file.sync();
    if (file.status() != QSettings::NoError) {
        ShowMessageBox(QStringLiteral("The settings could not be written to ") + path,
                       QStringLiteral("FILE NOT CREATED"), MessageStyle::IconWarning);
        return false;
    }
    return true;
}

bool RestorePrintSettingsFile(const QString& path, const QString& dataFolder, PrintChoices& choices) {
    // A missing path or a folder gives false with the choices untouched.
    if (!QFileInfo(path).isFile())
        return false;
    const QuietConversionGuard quiet;
    QSettings file(path, QSettings::IniFormat);
    const Keys keys = fileKeys(file);
    readChoices(keys, dataFolder, choices);
    readTruth(keys, QStringLiteral("PDFChecked"), choices.pdf);
    return true;
}
