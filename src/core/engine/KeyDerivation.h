#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

// The keys of the database files, derived once per process. Every keyed file costs a slow key
// derivation (PBKDF2-HMAC-SHA1, 64000 rounds, of the password and the 16-byte salt that starts
// the file) when the engine is given the password; given the derived key itself, it skips that.
// Opening a book opens several files, some of them twice, so the keys are kept here by
// (password, salt) and can be derived ahead, in parallel, for the files about to be opened.
// Keys and passwords held here are wiped from memory when dropped; they are never logged.
class KeyDerivation {
public:
    static constexpr int SaltBytes = 16;
    static constexpr int KeyBytes = 32;
    static constexpr int Iterations = 64000;
    // More keys than this (files of one run) and the least recently used are dropped.
    static constexpr int CacheLimit = 256;

    // Bytes that are wiped when dropped or overwritten: a key, a password, the key text.
    class Secret {
    public:
        Secret() = default;
        explicit Secret(QByteArrayView bytes);
        ~Secret();
        Secret(Secret&& other) noexcept;
        Secret& operator=(Secret&& other) noexcept;
        Secret(const Secret&) = delete;
        Secret& operator=(const Secret&) = delete;

        const char* data() const { return m_bytes.data(); }
        char* data() { return m_bytes.data(); }
        qsizetype size() const { return qsizetype(m_bytes.size()); }
        bool isEmpty() const { return m_bytes.empty(); }
        QByteArrayView view() const { return QByteArrayView(m_bytes.data(), size()); }
        void resize(qsizetype size);
        void wipe();

    private:
        std::vector<char> m_bytes;
    };

    // The salt of an existing SQLCipher file: its first 16 bytes. Empty for a file that is missing,
    // unreadable, a folder, shorter than a page, or of another kind (plain SQLite, Jet, or not a
    // whole number of pages): those keep the engine's own handling of the password.
    static QByteArray saltOfFile(const QString& path);

    // The key of password and salt: from the cache; when another thread is deriving it, after
    // waiting for that; otherwise derived here. Empty only when the derivation itself failed.
    static Secret key(QByteArrayView password, QByteArrayView salt);
    // The key as the text the engine takes for a raw key: x'<64 hex digits>'.
    static Secret rawKeyText(QByteArrayView password, QByteArrayView salt);

    // Starts deriving, on background threads, the keys of these files that are not cached yet, in
    // the order given, and returns at once. Files without a salt (see saltOfFile) are skipped.
    // At most `threads` derive at once (all cores, up to four, when 0): a caller that is busy
    // itself meanwhile leaves it a core (see spareThreads()).
    static void prefetch(const QStringList& paths, const QString& password, int threads = 0);
    // The threads that leave one core to the caller (at least one).
    static int spareThreads();

    // Tests: how many derivations ran in this process, and dropping every finished key.
    static quint64 derivationCount();
    static void clear();
};

// What DefineDB calls before opening its files: KeyDerivation::prefetch.
void PrefetchKeys(const QStringList& paths, const QString& password, int threads = 0);
