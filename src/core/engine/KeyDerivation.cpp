/*
 * Derives and caches the keys of encrypted database files by password and salt, and can start
 * background threads to derive them ahead. The static KeyDerivation functions all go through one
 * process-wide KeyCache behind Cache(). key() returns a Ready entry, derives a Pending one on the
 * calling thread, or waits on m_changed while another thread runs it. prefetch() adds Pending
 * entries and starts a bounded number of workers that take pending entries in insertion order
 * until none remain. Secret holds passwords and keys and cleanses its bytes whenever it drops or
 * replaces them.
 */
#include "KeyDerivation.h"

#include "engine/FileKind.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Counts every derivation attempt, failed ones included; relaxed order suffices because it is only
// read as a total.
std::atomic<quint64> g_derivations{0};

// Hardware concurrency clamped to 1..4: a reported 0 gives 1, a 16-core machine gives 4.
int Cores() {
    return int(std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
}

// One PBKDF2-HMAC-SHA1 run of Iterations rounds into KeyBytes bytes; when OpenSSL reports failure
// the key is wiped, so callers see an empty Secret.
KeyDerivation::Secret Derive(QByteArrayView password, QByteArrayView salt) {
    KeyDerivation::Secret key;
    key.resize(KeyDerivation::KeyBytes);
    g_derivations.fetch_add(1, std::memory_order_relaxed);
    const int done = PKCS5_PBKDF2_HMAC_SHA1(
        password.data(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()),
        KeyDerivation::Iterations, KeyDerivation::KeyBytes, reinterpret_cast<unsigned char*>(key.data()));
    if (done != 1)
        key.wipe();
    return key;
}

// Pending is queued with no thread on it, Running is being derived outside the lock, Ready holds
// its key.
enum class EntryState { Pending, Running, Ready };

struct Entry {
    KeyDerivation::Secret password;
    QByteArray salt;
    KeyDerivation::Secret key;
    EntryState state = EntryState::Pending;
    // The value of m_clock at the entry's last use, for least-recently-used eviction.
    quint64 lastUse = 0;
};

// The process's keys and the threads deriving them. Entries are found by (password, salt); an
// entry being derived is never dropped, so whoever derives it may read it without the lock.
class KeyCache {
public:
    KeyCache() = default;
    KeyCache(const KeyCache&) = delete;
    KeyCache& operator=(const KeyCache&) = delete;

    ~KeyCache() {
        {
            std::lock_guard lock(m_mutex);
            // Set under the lock so each worker sees it at its next loop check and takes no
            // further pending entry.
            m_stopping = true;
        }
        // A derivation under way ends in a few tens of milliseconds; nothing pending is started.
        for (std::thread& thread : m_threads)
            thread.join();
    }

    // The entry pointer used across the unlock stays valid while Running, because eviction and
    // clear() erase only Ready entries and a failed entry is erased only by the thread that
    // derived it.
    KeyDerivation::Secret key(QByteArrayView password, QByteArrayView salt) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // Found anew after every wait: a finished entry may have been dropped meanwhile.
            Entry* entry = find(password, salt);
            if (entry == nullptr)
                entry = insertPending(password, salt);
            switch (entry->state) {
            case EntryState::Ready:
                entry->lastUse = ++m_clock;
                // Returns a copy, so the cached key stays in the cache and each copy is wiped on
                // its own.
                return KeyDerivation::Secret(entry->key.view());
            case EntryState::Pending: {
                // Not started by a worker yet: derive it here rather than wait for one.
                entry->state = EntryState::Running;
                // Marking Running before unlocking keeps workers and other callers from deriving
                // the same key twice; they wait instead.
                lock.unlock();
                KeyDerivation::Secret derived = Derive(password, salt);
                // The copy is taken before finish moves the key into the entry; an empty result
                // gives an empty copy, which callers read as failure.
                KeyDerivation::Secret copy(derived.view());
                lock.lock();
                finish(entry, std::move(derived));
                return copy;
            }
            case EntryState::Running:
                // Woken by any finish; the loop then searches again, and if the entry failed and
                // was erased, a new Pending one is made and derived here.
                m_changed.wait(lock);
                break;
            }
        }
    }

    // Workers started never exceed the limit or the count of pending entries, e.g. three pending,
    // one active, limit 4: two more threads start.
    void prefetch(const std::vector<QByteArray>& salts, QByteArrayView password, int threads) {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        for (const QByteArray& salt : salts)
            if (find(password, salt) == nullptr)
                insertPending(password, salt);
        // A thread is listed in m_exited only after its last use of the cache and releases the
        // lock right after, so joining it while holding the lock does not wait on that lock.
        reapExitedWorkers();
        const auto pending = std::count_if(m_entries.begin(), m_entries.end(),
                                           [](const auto& entry) { return entry->state == EntryState::Pending; });
        // A threads value of 0 or less means all of Cores().
        const int limit = threads > 0 ? std::min(threads, Cores()) : Cores();
        while (m_activeWorkers < limit && m_activeWorkers < pending) {
            try {
                m_threads.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break; // no thread: whoever needs a pending key derives it
            }
            ++m_activeWorkers;
        }
    }

    void clear() {
        std::lock_guard lock(m_mutex);
        // Pending and Running entries stay, because a worker or a caller holds a pointer to them.
        std::erase_if(m_entries, [](const auto& entry) { return entry->state == EntryState::Ready; });
    }

private:
    Entry* find(QByteArrayView password, QByteArrayView salt) const {
        for (const auto& entry : m_entries)
            if (entry->salt == salt && entry->password.view() == password)
                return entry.get();
        return nullptr;
    }

    Entry* insertPending(QByteArrayView password, QByteArrayView salt) {
        // At the limit the least recently used Ready entry is evicted; if none is Ready the list
        // grows past CacheLimit instead of dropping an entry in use.
        if (qsizetype(m_entries.size()) >= KeyDerivation::CacheLimit) {
            auto oldest = m_entries.end();
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
                if ((*it)->state == EntryState::Ready &&
                    (oldest == m_entries.end() || (*it)->lastUse < (*oldest)->lastUse))
                    oldest = it;
            if (oldest != m_entries.end())
                m_entries.erase(oldest);
        }
        auto entry = std::make_unique<Entry>();
        // Held as a Secret so the password is cleansed when the entry goes.
        entry->password = KeyDerivation::Secret(password);
        entry->salt = salt.toByteArray();
        m_entries.push_back(std::move(entry));
        return m_entries.back().get();
    }

    // Called with the lock held, for an entry this thread derived.
    void finish(Entry* entry, KeyDerivation::Secret derived) {
        if (derived.isEmpty()) {
            // The next one asking tries again rather than waiting for a key that never comes.
            std::erase_if(m_entries, [entry](const auto& e) { return e.get() == entry; });
        } else {
            entry->key = std::move(derived);
            entry->state = EntryState::Ready;
            entry->lastUse = ++m_clock;
        }
        // Wakes every waiting key() caller whatever entry it waits for; each searches again for
        // its own.
        m_changed.notify_all();
    }

    // Runs until no entry is Pending or the cache is stopping; reading the entry's password and
    // salt without the lock relies on Running entries never being erased by others.
    void work() {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            const auto next = std::find_if(m_entries.begin(), m_entries.end(),
                                           [](const auto& entry) { return entry->state == EntryState::Pending; });
            if (next == m_entries.end())
                break;
            Entry* entry = next->get();
            entry->state = EntryState::Running;
            lock.unlock();
            KeyDerivation::Secret derived = Derive(entry->password.view(), entry->salt);
            lock.lock();
            finish(entry, std::move(derived));
        }
        // Decremented under the lock so prefetch counts active workers exactly; the thread object
        // is joined later by reapExitedWorkers or the destructor.
        --m_activeWorkers;
        m_exited.push_back(std::this_thread::get_id());
    }

    // Joins the workers that left their loop (they hold nothing after that), so the list of
    // threads does not grow with every book opened.
    void reapExitedWorkers() {
        for (const std::thread::id id : m_exited) {
            const auto thread = std::find_if(m_threads.begin(), m_threads.end(),
                                             [id](const std::thread& t) { return t.get_id() == id; });
            if (thread != m_threads.end()) {
                thread->join();
                m_threads.erase(thread);
            }
        }
        m_exited.clear();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<Entry>> m_entries; // in the order asked for: workers take the first pending
    std::vector<std::thread> m_threads;
    std::vector<std::thread::id> m_exited;
    // Workers still in their loop; m_threads can hold more, namely exited threads not yet joined.
    int m_activeWorkers = 0;
    bool m_stopping = false;
    // Logical clock behind lastUse, advanced on each Ready use and finish.
    quint64 m_clock = 0;
};

KeyCache& Cache() {
    // OpenSSL first, so that its clean-up at exit runs after the cache has joined its workers.
    static const bool openSslReady = OPENSSL_init_crypto(0, nullptr) == 1;
    Q_UNUSED(openSslReady);
    static KeyCache cache;
    return cache;
}

} // namespace

// --- Secret ------------------------------------------------------------------------------------

KeyDerivation::Secret::Secret(QByteArrayView bytes)
    : m_bytes(bytes.begin(), bytes.end()) {}

KeyDerivation::Secret::~Secret() {
    wipe();
}

// The source is cleared explicitly so a moved-from Secret reports isEmpty.
KeyDerivation::Secret::Secret(Secret&& other) noexcept
    : m_bytes(std::move(other.m_bytes)) {
    other.m_bytes.clear();
}

// The old bytes are wiped before the new ones are taken; self-assignment changes nothing.
KeyDerivation::Secret& KeyDerivation::Secret::operator=(Secret&& other) noexcept {
    if (this != &other) {
        wipe();
        m_bytes = std::move(other.m_bytes);
        other.m_bytes.clear();
    }
    return *this;
}

void KeyDerivation::Secret::resize(qsizetype size) {
    // A new buffer rather than a reallocation, which would leave the old bytes behind unwiped.
    std::vector<char> bytes(std::size_t(std::max<qsizetype>(size, 0)), '\0');
    // Keeps the leading bytes, e.g. resizing 32 to 67 keeps all 32 and pads with NULs; shrinking
    // keeps the first size bytes; a negative size gives an empty buffer.
    std::copy_n(m_bytes.begin(), std::min(bytes.size(), m_bytes.size()), bytes.begin());
    wipe();
    m_bytes = std::move(bytes);
}

void KeyDerivation::Secret::wipe() {
    if (!m_bytes.empty())
        OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
    // The bytes are overwritten before the clear, which keeps the vector's capacity.
    m_bytes.clear();
}

// --- KeyDerivation -----------------------------------------------------------------------------

QByteArray KeyDerivation::saltOfFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(kFileKindHeaderBytes);
    // The same DetectFileKind test as for opening decides, using the whole file's size.
    if (head.size() < SaltBytes || DetectFileKind(head, file.size()) != FileKind::EncryptedSQLite)
        return {};
    return head.left(SaltBytes);
}

KeyDerivation::Secret KeyDerivation::key(QByteArrayView password, QByteArrayView salt) {
    return Cache().key(password, salt);
}

KeyDerivation::Secret KeyDerivation::rawKeyText(QByteArrayView password, QByteArrayView salt) {
    const Secret derived = key(password, salt);
    if (derived.isEmpty())
        return {};
    static constexpr char Digits[] = "0123456789abcdef";
    Secret text;
    // Built directly in a Secret so the hex text is cleansed as well: a 32-byte key needs 2 * 32 +
    // 3 = 67 bytes, x and a quote, 64 hex digits, a closing quote.
    text.resize(2 * derived.size() + 3);
    char* out = text.data();
    *out++ = 'x';
    *out++ = '\'';
    // High nibble first, e.g. byte 0xa7 gives a then 7.
    for (const char byte : derived.view()) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = Digits[value >> 4];
        *out++ = Digits[value & 0x0f];
    }
    *out = '\'';
    return text;
}

int KeyDerivation::spareThreads() {
    // One fewer than Cores(), never below 1: four cores give 3, one core gives 1.
    return std::max(1, Cores() - 1);
}

void KeyDerivation::prefetch(const QStringList& paths, const QString& password, int threads) {
    // With an empty password no file is read at all.
    if (password.isEmpty())
        return; // plain files: nothing to derive
    std::vector<QByteArray> salts;
    for (const QString& path : paths) {
        QByteArray salt = saltOfFile(path);
        // Files sharing a salt are queued once, so they cost one derivation.
        if (!salt.isEmpty() && std::find(salts.begin(), salts.end(), salt) == salts.end())
            salts.push_back(std::move(salt));
    }
    if (salts.empty())
        return;
    const Secret bytes(password.toUtf8());
    // Each new cache entry takes its own Secret copy of these bytes.
    Cache().prefetch(salts, bytes.view(), threads);
}

quint64 KeyDerivation::derivationCount() {
    return g_derivations.load(std::memory_order_relaxed);
}

void KeyDerivation::clear() {
    Cache().clear();
}

void PrefetchKeys(const QStringList& paths, const QString& password, int threads) {
    KeyDerivation::prefetch(paths, password, threads);
}
