#pragma once

#include <QString>

#include <span>

// Every setting the program keeps, with its type and default, in one table.
enum class SettingType { Text, Integer, Truth };

// Where a default comes from when it is not a fixed text.
enum class SettingDefault {
    Literal,       // the literal text of the entry
    DefaultFolder, // the default folder of the settings
    DataFolder,    // the data folder (the default folder)
    ProgramFolder, // the program folder
    MatlPath,      // the default path of Matl.mdb
};

struct SettingSpec {
    const char* section;
    const char* key;
    SettingType type;
    SettingDefault from;
    const char* literal; // the default when from == Literal; "1"/"0" for truths
    // The meaningful range of an integer: a value read outside it is taken as the nearest end.
    int minimum = 0;
    int maximum = 0;
};

std::span<const SettingSpec> AllSettings();

// The entry of a key, or nullptr when the key is not in the table.
const SettingSpec* FindSetting(const QString& section, const QString& key);

namespace Section {
inline const QString Settings = QStringLiteral("Settings");
inline const QString PrintPO = QStringLiteral("PrintPO");
inline const QString Print = QStringLiteral("Print");
inline const QString Export = QStringLiteral("Export");
inline const QString POExport = QStringLiteral("POExport");
inline const QString ImportSettings = QStringLiteral("ImportSettings");
} // namespace Section
