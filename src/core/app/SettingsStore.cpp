#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString keyPath(const QString& section, const QString& key) {
    return section + QLatin1Char('/') + key;
}

SettingsStore* installed = nullptr;

} // namespace

SettingsStore::SettingsStore(const QString& path)
    : m_settings(std::make_unique<QSettings>(path.isEmpty() ? standardPath() : path, QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::standardPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/HalvornPricing/HalvornPricing.ini");
}

QString SettingsStore::path() const {
    return m_settings->fileName();
}

bool SettingsStore::readable() const {
    return m_settings->status() != QSettings::FormatError &&
           (!QFileInfo::exists(path()) || QFileInfo(path()).isReadable());
}

bool SettingsStore::contains(const QString& section, const QString& key) const {
    return m_settings->contains(keyPath(section, key));
}

QString SettingsStore::defaultText(const QString& section, const QString& key) const {
    const SettingSpec* spec = FindSetting(section, key);
    if (!spec)
        return {};
    switch (spec->from) {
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
    return QString::fromUtf8(spec->literal);
}

QString SettingsStore::text(const QString& section, const QString& key) const {
    const QVariant value = m_settings->value(keyPath(section, key));
    return value.isValid() ? value.toString() : defaultText(section, key);
}

int SettingsStore::integer(const QString& section, const QString& key) const {
    bool ok = false;
    const int value = text(section, key).trimmed().toInt(&ok);
    return ok ? value : defaultText(section, key).toInt();
}

bool SettingsStore::truth(const QString& section, const QString& key) const {
    const QString value = text(section, key).trimmed();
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
    return m_settings->status() == QSettings::NoError;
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
