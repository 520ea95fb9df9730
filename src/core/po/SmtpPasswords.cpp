/*
 * Keeps SMTP passwords by account, either in a hash for the run (MemoryVault) or in the desktop
 * keyring through QtKeychain with such a hash in front of it (KeyringVault). KeyringVault answers
 * reads from its hash first, so an account that was read once is not asked of the keyring again.
 * After the first keyring failure of the right kind it stops asking the keyring and works from
 * memory only. SmtpPasswordVault hands out an installed vault or a process-wide KeyringVault, and
 * MoveClearSmtpPassword carries an old clear-text password from the settings file into a vault.
 */
#include "SmtpPasswords.h"

#include "app/SettingsStore.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

std::optional<QString> MemoryVault::read(const QString& account) {
    const auto found = m_passwords.constFind(account);
    return found == m_passwords.cend() ? std::nullopt : std::optional<QString>(*found);
}

bool MemoryVault::write(const QString& account, const QString& password) {
    m_passwords.insert(account, password);
    // Memory never outlives the run, so the answer is always false, as the interface asks.
    return false;
}

void MemoryVault::remove(const QString& account) {
    m_passwords.remove(account);
}

namespace {

QString keyOf(const QString& account) {
    return QStringLiteral("SMTP password/") + account;
}

// Runs a keychain job to its end. The jobs answer through the event loop.
void runJob(QKeychain::Job& job) {
    // Auto-delete is off because the job lives on the caller's stack; the insecure fallback is off
    // so QtKeychain does not fall back to storing the password unencrypted.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // The nested loop returns on finished; user input is held back meanwhile so the window cannot
    // be used while the job runs.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Errors that mean the keyring itself cannot serve; EntryNotFound is not among them, so a password
// that is simply absent leaves the keyring in use.
bool keyringMissing(QKeychain::Error error) {
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::AccessDeniedByUser || error == QKeychain::AccessDenied || error == QKeychain::OtherError;
}

} // namespace

KeyringVault::KeyringVault(const QString& service)
    : m_service(service) {}

std::optional<QString> KeyringVault::read(const QString& account) {
    if (auto kept = m_memory.read(account))
        return kept;
    if (!m_keyringWorks)
        return std::nullopt;
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(keyOf(account));
    runJob(job);
    if (job.error() == QKeychain::NoError) {
        // Cached so later reads of this account skip the keyring.
        m_memory.write(account, job.textData());
        return job.textData();
    }
    if (keyringMissing(job.error()))
        m_keyringWorks = false;
    return std::nullopt;
}

bool KeyringVault::write(const QString& account, const QString& password) {
    // Memory is written first, so the password stays readable for the run even when the keyring
    // write fails.
    m_memory.write(account, password);
    if (!m_keyringWorks)
        return false;
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(keyOf(account));
    job.setTextData(password);
    runJob(job);
    if (job.error() != QKeychain::NoError) {
        // Unlike a read, any write error turns the keyring off for the rest of the run.
        m_keyringWorks = false;
        return false;
    }
    return true;
}

void KeyringVault::remove(const QString& account) {
    m_memory.remove(account);
    if (!m_keyringWorks)
        return;
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(keyOf(account));
    // The delete job's error is not looked at, and it does not turn the keyring off.
    runJob(job);
}

namespace {
PasswordVault* installedVault = nullptr;
}

PasswordVault& SmtpPasswordVault() {
    if (installedVault != nullptr)
        return *installedVault;
    // Built on first use, and only when no vault is installed at that moment.
    static KeyringVault keyring;
    return keyring;
}

void SetSmtpPasswordVault(PasswordVault* vault) {
    installedVault = vault;
}

bool MoveClearSmtpPassword(SettingsStore& store, PasswordVault& vault) {
    const QString section = QStringLiteral("Settings");
    const QString key = QStringLiteral("EmailSMTPAuthPassword");
    if (!store.contains(section, key))
        return false;
    const QString password = store.text(section, key);
    // An empty password is not kept, but the entry is still removed from the file; the account
    // name is trimmed before it is used as the key.
    if (!password.isEmpty())
        vault.write(store.text(section, QStringLiteral("EmailSMTPAuthAccount")).trimmed(), password);
    store.remove(section, key);
    // sync writes the removal out at once.
    store.sync();
    return true;
}
