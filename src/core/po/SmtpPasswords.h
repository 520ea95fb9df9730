#pragma once

#include <QHash>
#include <QString>

#include <optional>

class SettingsStore;

// Where the SMTP password is kept: the desktop's keyring, or, where none runs, memory for the
// life of the program. Never the settings file, a log or an error report. Passwords are kept
// by account name.
class PasswordVault {
public:
    virtual ~PasswordVault() = default;
    // Nothing when no password is kept for the account (or the keyring cannot be reached).
    virtual std::optional<QString> read(const QString& account) = 0;
    // Keeps the password for this run at least; true when it also outlives the run.
    virtual bool write(const QString& account, const QString& password) = 0;
    virtual void remove(const QString& account) = 0;
};

// Passwords in memory for the run: where no keyring runs, and in tests.
class MemoryVault final : public PasswordVault {
public:
    std::optional<QString> read(const QString& account) override;
    bool write(const QString& account, const QString& password) override;
    void remove(const QString& account) override;

private:
    QHash<QString, QString> m_passwords;
};

// The desktop's keyring through QtKeychain, with memory for the run where it does not answer.
class KeyringVault final : public PasswordVault {
public:
    explicit KeyringVault(const QString& service = QStringLiteral("HalvornPricing"));
    std::optional<QString> read(const QString& account) override;
    bool write(const QString& account, const QString& password) override;
    void remove(const QString& account) override;
    // False once the keyring failed to answer; the passwords then live in memory only.
    bool keyringWorks() const { return m_keyringWorks; }

private:
    QString m_service;
    bool m_keyringWorks = true;
    MemoryVault m_memory;
};

// The vault of this process: the keyring one unless a test or the command line installs another.
PasswordVault& SmtpPasswordVault();
void SetSmtpPasswordVault(PasswordVault* vault);

// Settings files of older copies hold the password in the clear (EmailSMTPAuthPassword): it is
// moved into the vault under the account of EmailSMTPAuthAccount and removed from the file.
// True when a password was found and removed.
bool MoveClearSmtpPassword(SettingsStore& store, PasswordVault& vault);

// The environment variable that gives scripts the SMTP password.
inline constexpr char SmtpPasswordVariable[] = "HALVORN_SMTP_PASSWORD";
