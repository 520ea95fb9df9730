#pragma once

#include "po/SmtpPasswords.h"
#include "shared/ScriptedPrompter.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class SettingsStore;

// A sandbox for one test: a temporary home with its own settings folder, program folder and
// data folder, a scripted prompter and an in-memory SMTP password vault installed for the
// process, and the program-wide state reset to point at them. Nothing a test does reaches the real home folder or shows
// a window.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    QString root() const { return m_root.path() + QLatin1Char('/'); }
    // Program folder (with a trailing separator), where marker files go.
    QString programFolder() const { return root() + QStringLiteral("program/"); }
    QString settingsPath() const;

    ScriptedPrompter& prompter() { return m_prompter; }
    MemoryVault& passwords() { return m_passwords; }
    SettingsStore& settings() { return *m_settings; }

    // Creates a file (and its folder) with the given content; returns its path.
    QString writeFile(const QString& relativePath, const QByteArray& content = QByteArray()) const;
    void addMarker(const QString& marker) const;

    // A directory of real outside files (Jet databases), or empty when not found.
    static QString sharedFixtures();

private:
    QTemporaryDir m_root;
    ScriptedPrompter m_prompter;
    MemoryVault m_passwords;
    std::unique_ptr<PrompterScope> m_prompterScope;
    std::unique_ptr<SettingsStore> m_settings;
};
