/*
 * Loads and saves the PO print window's choices through one pair of key functions, so that the
 * same readChoices and writeChoices serve both the program's settings store and an INI "POP" file.
 * A Keys reader returns nothing for an absent key, and a choice whose key is absent or holds text
 * it cannot use keeps the value it already had. ReadPoPrintSettings puts the store's default
 * folder in place before reading, so a blank stored folder leaves that default. PoPdfOutputPath
 * checks the output folder and the target file before a PDF is written, and tells the user through
 * a message box when either check fails.
 */
#include "PoPrintSettings.h"

#include "app/SettingsStore.h"
#include "app/SettingsTable.h"
#include "shared/Prompter.h"
#include "shared/QuietConversion.h"
#include "shared/SystemServices.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <functional>

namespace {

// One place to read keys from and write keys to: the settings store or a POP file.
struct Keys {
    // Returns nullopt when the key is absent. A caller that only reads leaves write empty, and a
    // caller that only writes leaves read empty.
    std::function<std::optional<QString>(const QString&)> read;
    std::function<void(const QString&, const QString&)> write;
};

// Accepts "1" or "true" and "0" or "false", in any case and with surrounding blanks ignored. Any
// other text, such as "yes" or "2", leaves value unchanged.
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

// Takes only whole numbers from 0 to 1600 (100 boxes of 16 pixels). "48" sets 48, while "-16",
// "2000", "abc" or an absent key leave value as it was, because ok stays false.
void readInteger(const Keys& keys, const QString& key, int& value) {
    const std::optional<QString> text = keys.read(key);
    bool ok = false;
    const int number = text ? text->trimmed().toInt(&ok) : 0;
    // A box far off the group would have no place in it.
    if (ok && number >= 0 && number <= 100 * PoBoxSpacing)
        value = number;
}

// Written as "1" or "0", two of the texts that readTruth reads back.
QString truthText(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Joins the column's setting name and the suffix, for example "Zorvan" and "Top" give "ZorvanTop".
QString key(PoColumn column, const char* suffix) {
    return QString::fromUtf8(PoColumnOf(column).settingName) + QString::fromUtf8(suffix);
}

// Reads the Top and Checked keys of every column by tag from 0 to 6, then the single options. Each
// value is read only when it is present and usable.
void readChoices(const Keys& keys, bool bookHasGroups, PoPrintChoices& choices) {
    for (int tag = 0; tag < PoColumnCount; ++tag) {
        readInteger(keys, key(PoColumn(tag), "Top"), choices.tops.at(size_t(tag)));
        readTruth(keys, key(PoColumn(tag), "Checked"), choices.checked.at(size_t(tag)));
    }
    // Both keys carry the same value; the second one read decides.
    readTruth(keys, QStringLiteral("ExtraInfoChecked"), choices.extraInfo);
    readTruth(keys, QStringLiteral("ExtraInfo"), choices.extraInfo);
    readTruth(keys, QStringLiteral("ListNoChecked"), choices.listNo);
    readTruth(keys, QStringLiteral("IncludeLength"), choices.includeLength);
    readTruth(keys, QStringLiteral("IncludePrices"), choices.includePrices);
    // A blank or all-space folder is skipped, so the folder already in choices stays.
    if (const auto folder = keys.read(QStringLiteral("FolderDir")); folder && !folder->trimmed().isEmpty())
        choices.folder = *folder;
    // The factor is kept as text of at most 25 characters and is not checked as a number here.
    if (const auto factor = keys.read(QStringLiteral("POMarkup")))
        choices.markupFactor = factor->left(25);
    // The mode text goes through PoMarkupModeOf, so a list mode read for a book without groups
    // does not survive.
    if (const auto mode = keys.read(QStringLiteral("rdoMarkup")))
        choices.markupMode = PoMarkupModeOf(*mode, bookHasGroups);
}

// Writes every key that readChoices reads, including both extra-info keys with the same value. The
// folder is written as it stands, untrimmed.
void writeChoices(const Keys& keys, const PoPrintChoices& choices) {
    for (int tag = 0; tag < PoColumnCount; ++tag) {
        keys.write(key(PoColumn(tag), "Top"), QString::number(choices.tops.at(size_t(tag))));
        keys.write(key(PoColumn(tag), "Checked"), truthText(choices.checked.at(size_t(tag))));
    }
    keys.write(QStringLiteral("ExtraInfoChecked"), truthText(choices.extraInfo));
    keys.write(QStringLiteral("ExtraInfo"), truthText(choices.extraInfo));
    keys.write(QStringLiteral("ListNoChecked"), truthText(choices.listNo));
    keys.write(QStringLiteral("IncludeLength"), truthText(choices.includeLength));
    keys.write(QStringLiteral("IncludePrices"), truthText(choices.includePrices));
    keys.write(QStringLiteral("FolderDir"), choices.folder);
    keys.write(QStringLiteral("POMarkup"), choices.markupFactor);
    keys.write(QStringLiteral("rdoMarkup"), PoMarkupModeName(choices.markupMode));
}

// Each name gets the prefix "PrintPO/", which puts the key in the INI section [PrintPO]. A value
// that QSettings parsed as a string list, as unquoted text with a comma becomes, counts as absent.
// Both lambdas hold the file by reference, so the Keys must not outlive the QSettings.
Keys fileKeys(QSettings& file) {
    const auto path = [](const QString& name) { return QStringLiteral("PrintPO/") + name; };
    return {[&file, path](const QString& name) -> std::optional<QString> {
                const QVariant value = file.value(path(name));
                if (!value.isValid() || value.typeId() == QMetaType::QStringList)
                    return std::nullopt;
                return value.toString();
            },
            [&file, path](const QString& name, const QString& value) { file.setValue(path(name), value); }};
}

} // namespace

void ReadPoPrintSettings(const SettingsStore& store, bool bookHasGroups, PoPrintChoices& choices) {
    // The default comes first, so a missing or blank stored folder leaves it in place.
    choices.folder = store.defaultText(Section::PrintPO, QStringLiteral("FolderDir"));
    readChoices({[&store](const QString& name) -> std::optional<QString> {
                     if (!store.contains(Section::PrintPO, name))
                         return std::nullopt;
                     return store.text(Section::PrintPO, name);
                 },
                 {}},
                bookHasGroups, choices);
}

void WritePoPrintSettings(SettingsStore& store, const PoPrintChoices& choices) {
    writeChoices(
        {{}, [&store](const QString& name, const QString& value) { store.setText(Section::PrintPO, name, value); }},
        choices);
    // Flushes the store right away instead of waiting for the store to save on its own.
    store.sync();
}

// "order.pop" is returned as it is, because the test ignores case. For "C:\po\job.v2.txt", the
// name "job.v2.txt" is cut at its first point to "job", and the result is "C:\po\job.POP".
QString PopFileName(const QString& chosen) {
    if (chosen.right(4).toUpper() == QLatin1String(".POP"))
        return chosen;
    const QFileInfo info(chosen);
    QString name = info.fileName();
    const qsizetype point = name.indexOf(QLatin1Char('.'));
    if (point >= 0)
        name.truncate(point);
    // The folder is the chosen text before the file name, so it stays exactly as typed, relative
    // or absolute.
    const QString folder = chosen.left(chosen.size() - info.fileName().size());
    return folder + name + QStringLiteral(".POP");
}

bool SavePoPrintSettingsFile(const QString& chosen, const PoPrintChoices& choices) {
    const QString path = PopFileName(chosen);
    // The user is asked only when the file exists. Declining returns false before anything is
    // written.
    if (QFileInfo::exists(path) &&
        ShowMessageBox(QStringLiteral("File ") + path +
                           QStringLiteral(" already exists.\r\nReplace with current settings?"),
                       QStringLiteral("OVERWRITE"), MessageStyle::YesNoQuestion) != MessageResult::Yes)
        return false;
    QSettings file(path, QSettings::IniFormat);
    writeChoices(fileKeys(file), choices);
    // Syncing first makes any write failure show in status() rather than being lost when the
    // QSettings is destroyed.
    file.sync();
    if (file.status() != QSettings::NoError) {
        ShowMessageBox(QStringLiteral("The settings could not be written to ") + path,
                       QStringLiteral("FILE NOT CREATED"), MessageStyle::IconWarning);
        return false;
    }
    return true;
}

bool RestorePoPrintSettingsFile(const QString& path, bool bookHasGroups, PoPrintChoices& choices) {
    // A missing path or a directory returns false and leaves choices untouched.
    if (!QFileInfo(path).isFile())
        return false;
    const QuietConversionGuard quiet;
    QSettings file(path, QSettings::IniFormat);
    readChoices(fileKeys(file), bookHasGroups, choices);
    return true;
}

std::optional<QString> PoPdfOutputPath(const PoPrintChoices& choices) {
    const QString folder = WithTrailingBackslash(choices.folder.trimmed());
    // A blank folder, or one that EnsureFolder cannot find or make, stops here after the user is
    // told.
    if (folder.trimmed().isEmpty() || !EnsureFolder(folder)) {
        ShowMessageBox(QStringLiteral("Unable to find or create folder: \r\n") + folder,
                       QStringLiteral("Folder Unavailable"), MessageStyle::IconWarning);
        return std::nullopt;
    }
    const QString path = folder + PoPdfFileName(choices.fileName, choices.jobName);
    QFileInfo existing(path);
    // A read-only copy of an earlier PO is replaced, as the attributes of the old one were cleared.
    if (existing.exists() && existing.isFile() && !existing.isWritable()) {
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
        existing.refresh();
    }
    // A directory of that name, or a file that is still not writable, is reported to the user as
    // in use.
    if (existing.exists() && (existing.isDir() || !existing.isWritable())) {
        ShowMessageBox(QStringLiteral("Please close application using: ") + path, QStringLiteral("File in use"),
                       MessageStyle::IconWarning);
        return std::nullopt;
    }
    return path;
}
