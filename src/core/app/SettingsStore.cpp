#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <limits>

namespace {

QString keyPath(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

SettingsStore* installed = nullptr;

} // namespace

SettingsStore::SettingsStore(const QString& path)
    : m_settings(std::make_unique<QSettings>(path.isEmpty() ? standardPath() : path, QSettings::IniFormat)) {
    // Malformed content, a folder in the file's place, or a file the user may not read.
    const QFileInfo file(m_settings->fileName());
    m_readable = m_settings->status() == QSettings::NoError && (!file.exists() || (file.isFile() && file.isReadable()));
    if (m_readable)
        return;
    // What could be made of a malformed file is not trusted: every setting keeps its default.
    // The file is kept beside, as the settings written at shutdown take its place.
    if (file.isFile()) {
        const QString kept = file.filePath() + QStringLiteral(".unreadable");
        QFile::remove(kept);
        QFile::copy(file.filePath(), kept);
    }
    m_settings->clear();
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::standardPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/HalvornPricing/HalvornPricing.ini");
}

QString SettingsStore::path() const {
    return m_settings->fileName();
}

bool SettingsStore::readable() const {
    return m_readable;
}

bool SettingsStore::contains(const QString& section, const QString& key) const {
    return m_settings->contains(keyPath(section, key));
}

QString SettingsStore::defaultText(const QString& section, const QString& key) const {
    const SettingSpec* known = FindSetting(section, key);
    if (!known)
        return {};
    switch (known->from) {
    case SettingDefault::DefaultFolder:
    case SettingDefault::DataFolder:
        return m_folders.defaultFolder;
    case SettingDefault::ProgramFolder:
        return m_folders.programFolder;
    case SettingDefault::MatlPath:
        return m_folders.matlPath;
    case SettingDefault::Literal:
        break;
    }
    return QString::fromUtf8(known->literal);
}

QString SettingsStore::storedText(const QString& section, const QString& key) const {
    const QVariant value = m_settings->value(keyPath(section, key));
    return value.isValid() ? value.toString() : defaultText(section, key);
}

QString SettingsStore::text(const QString& section, const QString& key) const {
    // A number is given as the clamped number, whoever reads it as text (the e-mail port).
    const SettingSpec* known = FindSetting(section, key);
    if (known && known->type == SettingType::Integer)
        return QString::number(integer(section, key));
    return storedText(section, key);
}

int SettingsStore::integer(const QString& section, const QString& key) const {
    bool ok = false;
    const qlonglong read = storedText(section, key).trimmed().toLongLong(&ok);
    const qlonglong value = ok ? read : defaultText(section, key).toLongLong();
    // An edited or damaged file may hold any number: clamped, it cannot break what uses it.
    const SettingSpec* known = FindSetting(section, key);
    if (known && known->minimum < known->maximum)
        return int(std::clamp<qlonglong>(value, known->minimum, known->maximum));
    return int(std::clamp<qlonglong>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool SettingsStore::truth(const QString& section, const QString& key) const {
    const QString value = storedText(section, key).trimmed();
    if (value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value == QLatin1String("0") || value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return defaultText(section, key) == QLatin1String("1");
}

void SettingsStore::setText(const QString& section, const QString& key, const QString& value) {
    m_settings->setValue(keyPath(section, key), value);
}

void SettingsStore::setInteger(const QString& section, const QString& key, int value) {
    setText(section, key, QString::number(value));
}

void SettingsStore::setTruth(const QString& section, const QString& key, bool value) {
    setText(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsStore::remove(const QString& section, const QString& key) {
    m_settings->remove(keyPath(section, key));
}

bool SettingsStore::sync() {
    m_settings->sync();
    // A format error is what was read at the start; the file has been written over since.
    return m_settings->status() != QSettings::AccessError;
}

SettingsStore& Settings() {
    if (!installed) {
        static SettingsStore standard;
        installed = &standard;
    }
    return *installed;
}

void SetSettingsStore(SettingsStore* store) {
    installed = store;
}

bool EnsureRegistryKey(SettingsStore& store, const QString& section) {
    Q_UNUSED(section);
    const QFileInfo info(store.path());
    return QDir().mkpath(info.absolutePath()) && (!info.exists() || info.isWritable());
}

bool WriteRegistryValue(SettingsStore& store, const QString& section, const QString& key, const QString& value) {
    if (!EnsureRegistryKey(store, section))
        return false;
    store.setText(section, key, value);
    return store.sync();
}

QString DatabasePassword() {
    return Settings().text(Section::Settings, QStringLiteral("DatabasePassword"));
}
