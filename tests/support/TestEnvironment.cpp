#include "TestEnvironment.h"

#include "app/AppState.h"
#include "app/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestEnvironment::TestEnvironment() {
    QDir().mkpath(programFolder());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root() + QStringLiteral("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root() + QStringLiteral("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root() + QStringLiteral("cache")));
    qputenv("HALVORN_PROGRAM_DIR", QFile::encodeName(programFolder()));
    m_prompterScope = std::make_unique<PrompterScope>(m_prompter);
    m_settings = std::make_unique<SettingsStore>(settingsPath());
    SetSettingsStore(m_settings.get());
    SetSmtpPasswordVault(&m_passwords);

    App() = AppState{};
    App().programFolder = programFolder();
    App().mdbFolder = programFolder();
    App().helpFolder = programFolder() + QStringLiteral("help/");
    App().defaultFolder = programFolder();
    App().prbFolder = programFolder();
    App().dataFolder = programFolder();
    App().poFolder = programFolder();
}

TestEnvironment::~TestEnvironment() {
    SetSettingsStore(nullptr);
    SetSmtpPasswordVault(nullptr);
    App() = AppState{};
}

QString TestEnvironment::settingsPath() const {
    return root() + QStringLiteral("config/HalvornPricing/HalvornPricing.ini");
}

QString TestEnvironment::writeFile(const QString& relativePath, const QByteArray& content) const {
    const QString path = QDir::isAbsolutePath(relativePath) ? relativePath : root() + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return path;
}

void TestEnvironment::addMarker(const QString& marker) const {
    writeFile(programFolder() + marker);
}

QString TestEnvironment::sharedFixtures() {
    const QString base = qEnvironmentVariable("HALVORN_SHARED_DIR");
    const QString path = QDir(base).filePath(QStringLiteral("fixtures"));
    return !base.isEmpty() && QFileInfo(path).isDir() ? QDir::cleanPath(path) + QLatin1Char('/') : QString();
}
