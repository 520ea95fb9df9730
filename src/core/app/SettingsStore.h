#pragma once

#include "SettingsTable.h"

#include <QString>

#include <memory>

class QSettings;

// The folders that table defaults refer to.
struct SettingFolders {
    QString defaultFolder;
    QString programFolder;
    QString matlPath;
};

// The per-user settings file: INI format, one group per section, string values, "1"/"0" for
// truth values. A missing value gives the default of the settings table.
class SettingsStore {
public:
    // Opens the file at path; an empty path means the standard place under the XDG config folder.
    explicit SettingsStore(const QString& path = QString());
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    static QString standardPath();

    QString path() const;
    // False when there was a file that could not be read as settings when the store was opened:
    // malformed content, a folder in its place, or a file the user may not read. Every setting
    // then keeps its default; a malformed file is kept beside as path + ".unreadable".
    bool readable() const;

    void setFolders(const SettingFolders& folders) { m_folders = folders; }
    const SettingFolders& folders() const { return m_folders; }

    bool contains(const QString& section, const QString& key) const;
    QString defaultText(const QString& section, const QString& key) const;

    // The stored text; for an integer setting, the number as integer() gives it.
    QString text(const QString& section, const QString& key) const;
    // Clamped to the setting's range in the settings table.
    int integer(const QString& section, const QString& key) const;
    bool truth(const QString& section, const QString& key) const;

    void setText(const QString& section, const QString& key, const QString& value);
    void setInteger(const QString& section, const QString& key, int value);
    void setTruth(const QString& section, const QString& key, bool value);
    void remove(const QString& section, const QString& key);

    // Writes pending values to the file; false when the file could not be written.
    bool sync();

private:
    // The stored text, or the default when there is none.
    QString storedText(const QString& section, const QString& key) const;

    std::unique_ptr<QSettings> m_settings;
    bool m_readable = true;
    SettingFolders m_folders;
};

// The settings of this process (the standard file unless a test installs another).
SettingsStore& Settings();
void SetSettingsStore(SettingsStore* store);

// The password every database file of the program is keyed with (setting DatabasePassword).
QString DatabasePassword();

// Ensures the section exists for writing; false when the store cannot be written.
bool EnsureRegistryKey(SettingsStore& store, const QString& section);
// Writes one value at once; false when the store cannot be written.
bool WriteRegistryValue(SettingsStore& store, const QString& section, const QString& key, const QString& value);
