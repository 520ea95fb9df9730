/*
 * Wraps one engine database handle for the price books. open and openMemory close any previous
 * handle, open the file (first with a key derived from the file's salt, then with the password),
 * check the key by reading the schema, and end with configure; a failure closes the handle again.
 * prepare hands out Statement objects from a cache keyed by SQL text, bind fills their parameters
 * from QVariants, and exec, execScript and scalar step them, turning engine codes into DbError
 * through engineError. Attached data sets are closed before the handle goes, and
 * DataSet::finishReads runs before any statement that can write.
 */
#include "Connection.h"

#include "engine/BatchedWrites.h"
#include "engine/DataSet.h"
#include "engine/EngineOptions.h"
#include "engine/KeyDerivation.h"
#include "engine/ReadLimit.h"
#include "engine/SqlFunctions.h"

#include <sqlcipher/sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <limits>

namespace {

// Set once before the key check in openKeyed and again in configure. The engine then waits up to 5
// s for another program's lock before it reports busy.
constexpr int BusyTimeoutMs = 5000;
// When 64 entries are cached, prepare empties the whole cache rather than dropping one entry.
// Entries in use leave the map, and their holders finalize them.
constexpr qsizetype StatementCacheLimit = 64;

// Process-wide count of opens where the cached raw key was refused (NOTADB or CORRUPT) and the
// password was tried. It is only a counter, so relaxed ordering is enough.
std::atomic<quint64> g_keyFallbacks{0};

// True when text after a statement holds another statement (not only blanks, ";" or comments).
bool HasMoreStatements(sqlite3* db, const char* tail) {
    if (tail == nullptr)
        return false;
    const char* p = tail;
    // Only blanks and semicolons are skipped here. A trailing comment goes to the prepare below,
    // which yields a null statement and SQLITE_OK for it, so the result is false.
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ';')
        ++p;
    if (*p == '\0')
        return false;
    sqlite3_stmt* next = nullptr;
    const int rc = sqlite3_prepare_v2(db, p, -1, &next, nullptr);
    sqlite3_finalize(next);
    // Any tail that prepares to a statement counts as more statements. So does a tail that fails
    // to prepare, so "SELECT 1; junk" is refused rather than run with the junk ignored.
    return rc != SQLITE_OK || next != nullptr;
}

QString IsoText(const QDateTime& value) {
    return value.toString(value.time().msec() != 0 ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                                   : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// Stores one value as the engine keeps it, through a sink that is a statement's parameter or a
// function's result; the error text is empty on success.
template <typename Sink> QString StoreValue(const QVariant& value, Sink& sink) {
    int rc = SQLITE_OK;
    // Both an invalid QVariant and a null one of any type become SQL NULL.
    if (!value.isValid() || value.isNull()) {
        rc = sink.null();
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sink.integer(value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            // Signed types and unsigned types up to 32 bits fit in qint64 unchanged: UInt
            // 4294967295 stays an integer.
            rc = sink.integer(value.toLongLong());
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong v = value.toULongLong();
            // Only values above the qint64 maximum become reals. For example, 2^63 is stored as
            // the double 9.223372036854776e18, which is exact for 2^63 but loses digits for odd
            // values that large.
            rc = v > qulonglong(std::numeric_limits<qint64>::max()) ? sink.real(double(v)) : sink.integer(qint64(v));
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sink.real(value.toDouble());
            break;
        case QMetaType::QByteArray:
            rc = sink.blob(value.toByteArray());
            break;
        case QMetaType::QDate: {
            const QDate date = value.toDate();
            // An invalid date is stored as NULL, not as empty text. A valid one is stored as
            // "yyyy-MM-dd".
            rc = date.isValid() ? sink.text(date.toString(Qt::ISODate)) : sink.null();
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime dateTime = value.toDateTime();
            rc = dateTime.isValid() ? sink.text(IsoText(dateTime)) : sink.null();
            break;
        }
        case QMetaType::QTime: {
            const QTime time = value.toTime();
            rc = time.isValid() ? sink.text(time.toString(Qt::ISODate)) : sink.null();
            break;
        }
        default: {
            // Strings and any type Qt can convert to QString are stored as text. Anything else
            // returns the error naming its type without calling the sink.
            if (value.typeId() != QMetaType::QString && !value.canConvert<QString>())
                return QStringLiteral("Unsupported parameter type %1").arg(QString::fromLatin1(value.typeName()));
            rc = sink.text(value.toString());
            break;
        }
        }
    }
    // Turns a sink's engine code into its standard message; an empty string means success.
    return rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errstr(rc));
}

// Parameter indexes start at 1. SQLITE_TRANSIENT makes the engine copy the bytes, so the temporary
// QByteArray or QString may be destroyed after the call.
struct ParameterSink {
    sqlite3_stmt* stmt;
    int index;
    int null() { return sqlite3_bind_null(stmt, index); }
    int integer(qint64 v) { return sqlite3_bind_int64(stmt, index, v); }
    int real(double v) { return sqlite3_bind_double(stmt, index, v); }
    int blob(const QByteArray& bytes) {
        return sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    }
    int text(const QString& text) {
        // QString::size counts UTF-16 code units, so the byte length is twice that: "válvula" is 7
        // units, or 14 bytes.
        return sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
    }
};

// The engine's result setters return nothing, so each method reports SQLITE_OK with the comma
// operator. StoreValue can then fail here only on an unsupported type.
struct ResultSink {
    sqlite3_context* context;
    int null() { return sqlite3_result_null(context), SQLITE_OK; }
    int integer(qint64 v) { return sqlite3_result_int64(context, v), SQLITE_OK; }
    int real(double v) { return sqlite3_result_double(context, v), SQLITE_OK; }
    int blob(const QByteArray& bytes) {
        return sqlite3_result_blob64(context, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT),
               SQLITE_OK;
    }
    int text(const QString& text) {
        return sqlite3_result_text16(context, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT), SQLITE_OK;
    }
};

// Binds one value; the error text is empty on success.
QString BindValue(sqlite3_stmt* stmt, int index, const QVariant& value) {
    ParameterSink sink{stmt, index};
    return StoreValue(value, sink);
}

// A function argument as a data set reads the same value from a row.
QVariant ArgumentValue(sqlite3_value* value) {
    // The same mapping as ColumnValue: integer to qint64, float to double, UTF-8 text to QString,
    // blob to QByteArray, and NULL to an invalid QVariant.
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)));
    default:
        return QVariant();
    }
}

using ValueFunction = std::function<QVariant(const QVariant&)>;

// The user data is the ValueFunction registered by addValueFunction, always with exactly one
// argument. Its return value goes through StoreValue, so an unsupported type raises an SQL error
// carrying that text.
void CallValueFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    const auto* function = static_cast<const ValueFunction*>(sqlite3_user_data(context));
    ResultSink sink{context};
    const QString error = StoreValue((*function)(ArgumentValue(arguments[0])), sink);
    if (!error.isEmpty())
        sqlite3_result_error(context, error.toUtf8().constData(), -1);
}

// The engine calls this when the function is replaced, when the connection closes, or when
// registration fails, so the ValueFunction is freed exactly once.
void DeleteValueFunction(void* function) {
    delete static_cast<ValueFunction*>(function);
}

// The type is checked first, so text and blobs are read together with the byte length of that same
// representation.
QVariant ColumnValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, column)));
    }
    default:
        return QVariant();
    }
}

} // namespace

// --- Statement ---------------------------------------------------------------------------------

Connection::Statement::Statement(Connection* owner, sqlite3_stmt* stmt, bool cached)
    : m_owner(owner)
    , m_stmt(stmt)
    , m_cached(cached) {}

Connection::Statement::~Statement() {
    release();
}

// The moved-from statement is left with a null handle, so its destructor does nothing.
Connection::Statement::Statement(Statement&& other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr))
    , m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_cached(other.m_cached) {}

// Releases the statement already held before taking the other one.
Connection::Statement& Connection::Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        release();
        m_owner = std::exchange(other.m_owner, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_cached = other.m_cached;
    }
    return *this;
}

// A cached statement is reset and its bindings cleared, so the next prepare of the same SQL starts
// clean. The pointer is looked up again because clearCache may have erased the entry meanwhile; in
// that case, as for one-use statements, it is finalized here.
void Connection::Statement::release() {
    if (m_stmt == nullptr)
        return;
    bool kept = false;
    if (m_cached) {
        for (auto& entry : m_owner->m_cache) {
            if (entry.stmt == m_stmt) {
                sqlite3_reset(m_stmt);
                sqlite3_clear_bindings(m_stmt);
                entry.inUse = false;
                kept = true;
                break;
            }
        }
    }
    if (!kept)
        sqlite3_finalize(m_stmt); // made for one use, or dropped from the cache while in use
    m_stmt = nullptr;
}

// --- Connection --------------------------------------------------------------------------------

Connection::Connection() = default;

// Clears each attached data set's pointer to this connection after close has closed them.
Connection::~Connection() {
    close();
    for (DataSet* dataSet : std::as_const(m_dataSets))
        dataSet->m_connection = nullptr;
}

// Counts fallbacks from every connection in the process, not only this one.
quint64 Connection::keyFallbackCount() {
    return g_keyFallbacks.load(std::memory_order_relaxed);
}

// Closing first releases a previous handle. Closing again on failure drops a handle that opened
// but failed its key check, and resets the path and read-only flag.
std::expected<void, DbError> Connection::open(const QString& path, const QString& password, OpenMode mode) {
    close();
    auto result = openFile(path, password, mode);
    if (!result)
        close();
    return result;
}

std::expected<void, DbError> Connection::openFile(const QString& path, const QString& password, OpenMode mode) {
    const QFileInfo info(path);
    // Create mode accepts a missing file; every other mode refuses it before the engine would make
    // one.
    if (mode != OpenMode::Create && !info.exists())
        return std::unexpected(DbError{
            DbErrorKind::FileNotFound, SQLITE_CANTOPEN, QStringLiteral("Database file not found: ") + path, {}});
    // SQLite takes a zero-length file for a new, empty database; as an existing book it is not one.
    if (mode != OpenMode::Create && info.isFile() && info.size() == 0)
        return std::unexpected(DbError{DbErrorKind::NotADatabase,
                                       SQLITE_NOTADB,
                                       QStringLiteral("Not a price book file (empty file): ") + path,
                                       {}});

    // An existing keyed file is opened with its cached key, which spares the engine's slow key
    // derivation. A file that refuses it (written with other cipher settings than the defaults
    // the key was derived for) is opened once more the way it always was: with the password.
    if (!password.isEmpty()) {
        // An empty salt skips the cached-key attempt and goes straight to the password.
        const QByteArray salt = KeyDerivation::saltOfFile(path);
        if (!salt.isEmpty()) {
            const QByteArray passwordBytes = password.toUtf8();
            const KeyDerivation::Secret rawKey = KeyDerivation::rawKeyText(passwordBytes, salt);
            if (!rawKey.isEmpty()) {
                auto opened = openKeyed(path, rawKey.view(), mode);
                if (opened)
                    return configure();
                // The low byte gives the primary code; for example, every SQLITE_CORRUPT variant
                // counts as CORRUPT.
                const int primary = opened.error().code & 0xff;
                // Busy, I/O and other failures are returned as they are; only a refused key leads
                // to the password attempt.
                if (primary != SQLITE_NOTADB && primary != SQLITE_CORRUPT)
                    return opened;
                // The refused handle is closed before the second openKeyed writes a new one into
                // m_db.
                sqlite3_close_v2(m_db);
                m_db = nullptr;
                g_keyFallbacks.fetch_add(1, std::memory_order_relaxed);
            }
        }
    }
    // An empty password gives an empty key, so openKeyed sets no key and the file is opened
    // unencrypted.
    const QByteArray key = password.toUtf8();
    auto opened = openKeyed(path, key, mode);
    if (!opened)
        return opened;
    return configure();
}

std::expected<void, DbError> Connection::openKeyed(const QString& path, QByteArrayView key, OpenMode mode) {
    // ReadOnly replaces READWRITE instead of adding to it, and never includes CREATE.
    int flags = SQLITE_OPEN_READWRITE;
    if (mode == OpenMode::Create)
        flags |= SQLITE_OPEN_CREATE;
    if (mode == OpenMode::ReadOnly)
        flags = SQLITE_OPEN_READONLY;
    // A connection is used by one thread at a time: the engine need not lock it on every call
    // (reading a row's values calls it for every value).
    flags |= SQLITE_OPEN_NOMUTEX;
    const QByteArray fileName = QFile::encodeName(path);
    // A null name from BatchedWrites::vfsName opens the file through the engine's default layer.
    int rc = sqlite3_open_v2(fileName.constData(), &m_db, flags, BatchedWrites::vfsName());
    if (rc != SQLITE_OK) {
        // The engine usually allocates a handle even when opening fails; its message is read here,
        // and the caller's close frees it.
        const QString engine = m_db != nullptr ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
        return std::unexpected(DbError{
            DbErrorKind::Engine, rc, QStringLiteral("Cannot open database file: %1 (%2)").arg(path, engine), {}});
    }
    // Set before the key check, because engineError names m_path in its time-limit message.
    m_path = path;
    m_readOnly = mode == OpenMode::ReadOnly;
    // Another program may be writing the file right now: wait for it already while checking the key.
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);

    // The key must be set before anything reads the file.
    if (!key.isEmpty()) {
        rc = sqlite3_key(m_db, key.data(), int(key.size()));
        if (rc != SQLITE_OK)
            return std::unexpected(engineError(rc, {}));
    }

    // A wrong key only shows when a page is read: read the schema now.
    sqlite3_stmt* check = nullptr;
    // Counting sqlite_master forces page 1 to be read and decrypted, which is where a wrong key
    // first fails.
    rc = sqlite3_prepare_v2(m_db, "SELECT count(*) FROM sqlite_master", -1, &check, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(check);
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) {
        const int primary = rc & 0xff;
        const QString engine = QString::fromUtf8(sqlite3_errstr(rc));
        // openFile relies on this code keeping NOTADB or CORRUPT in its low byte to decide whether
        // to retry with the password.
        if (primary == SQLITE_NOTADB)
            return std::unexpected(DbError{DbErrorKind::NotADatabase,
                                           rc,
                                           QStringLiteral("Wrong database password or not a price book file: ") + path,
                                           {}});
        if (primary == SQLITE_CORRUPT)
            return std::unexpected(DbError{
                DbErrorKind::NotADatabase, rc, QStringLiteral("Damaged database file: %1 (%2)").arg(path, engine), {}});
        return std::unexpected(DbError{
            DbErrorKind::Engine, rc, QStringLiteral("Cannot open database file: %1 (%2)").arg(path, engine), {}});
    }
    return {};
}

std::expected<void, DbError> Connection::openMemory() {
    close();
    // An in-memory database gets no key and uses the default layer; configure skips journal_mode
    // for it because m_path is ":memory:".
    const int rc =
        sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        close();
        return std::unexpected(DbError{DbErrorKind::Engine, rc, QString::fromUtf8(sqlite3_errstr(rc)), {}});
    }
    m_path = QStringLiteral(":memory:");
    auto result = configure();
    if (!result)
        close();
    return result;
}

std::expected<void, DbError> Connection::configure() {
    // From here on, errors carry extended codes, which is why comparisons mask with 0xff.
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    // A negative cache_size is read by the engine as KiB rather than pages.
    QStringList pragmas = {QStringLiteral("PRAGMA cache_size=-%1").arg(EngineOptions::cacheKiB()),
                           QStringLiteral("PRAGMA foreign_keys=OFF")};
    // Books live on network shares, where WAL's shared memory does not work.
    if (!m_readOnly && m_path != QLatin1String(":memory:"))
        pragmas << QStringLiteral("PRAGMA journal_mode=DELETE");
    for (const QString& pragma : std::as_const(pragmas)) {
        auto result = exec(pragma);
        if (!result)
            return std::unexpected(result.error());
    }
    // A failure to register the functions fails the whole open.
    const int rc = RegisterCompatibilityFunctions(m_db);
    if (rc != SQLITE_OK)
        return std::unexpected(engineError(rc, {}));
    return {};
}

// Data sets are closed first, then cached statements, then the read limit is forgotten, and only
// then is the handle closed. sqlite3_close_v2 waits for statements still held by Statement objects
// to be finalized.
void Connection::close() {
    for (DataSet* dataSet : std::as_const(m_dataSets))
        dataSet->close();
    clearCache();
    ReadLimit::forget(m_db);
    if (m_db != nullptr)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
    // Reset so a closed connection reports neither a path nor read-only.
    m_readOnly = false;
}

void Connection::clearCache() {
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        // A statement in use is finalized by its holder once it finds the entry gone.
        if (!it->inUse)
            sqlite3_finalize(it->stmt);
        // Erasing an entry still in use hands its handle to the holding Statement, whose release
        // no longer finds it and finalizes it.
        it = m_cache.erase(it);
    }
}

DbError Connection::engineError(int code, const QString& sql) const {
    // An interrupt caused by ReadLimit's timer gets its own message. A limit of 30000 ms prints as
    // "30 seconds", and the text blames the file rather than the query.
    if (long long limitMs = 0; (code & 0xff) == SQLITE_INTERRUPT && ReadLimit::timeIsUp(m_db, &limitMs))
        return DbError{DbErrorKind::Engine, code,
                       QStringLiteral("Reading %1 took longer than %2 seconds: the file is damaged or is not what "
                                      "it claims to be")
                           .arg(m_path)
                           .arg(double(limitMs) / 1000.0),
                       sql};
    QString message = m_db != nullptr ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
    // When the handle's message is empty or reads "not an error" (left by a later successful
    // call), the standard text for the code is used.
    if (message.isEmpty() || message == QLatin1String("not an error"))
        message = QString::fromUtf8(sqlite3_errstr(code));
    return DbError{DbErrorKind::Engine, code, message, sql};
}

std::expected<Connection::Statement, DbError> Connection::prepare(const QString& sql) {
    if (m_db == nullptr)
        return std::unexpected(DbError{DbErrorKind::Usage, 0, QStringLiteral("The database is not open"), sql});
    // Recorded before the cache lookup, so it holds the last SQL even when prepare fails or hits
    // the cache.
    m_lastSql = sql;
    const auto found = m_cache.find(sql);
    // A free cached handle is marked in use and returned without preparing again.
    if (found != m_cache.end() && !found->inUse) {
        found->inUse = true;
        return Statement(this, found->stmt, true);
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::unexpected(engineError(rc, sql));
    }
    // Text made only of blanks or comments prepares to a null statement.
    if (stmt == nullptr)
        return std::unexpected(DbError{DbErrorKind::Usage, 0, QStringLiteral("Empty SQL statement"), sql});
    if (HasMoreStatements(m_db, tail)) {
        sqlite3_finalize(stmt);
        return std::unexpected(DbError{DbErrorKind::Usage, 0, QStringLiteral("Only one SQL statement expected"), sql});
    }
    // The cached handle for this SQL is busy, for example in a statement run inside another's row
    // loop. This copy is one-use and is finalized on release; the cache entry stays.
    if (found != m_cache.end())
        return Statement(this, stmt, false); // the cached one is busy (a statement run inside another)
    // Clearing before inserting keeps the cache at no more than 64 entries.
    if (m_cache.size() >= StatementCacheLimit)
        clearCache();
    m_cache.insert(sql, CachedStatement{stmt, true});
    return Statement(this, stmt, true);
}

std::expected<void, DbError> Connection::bind(sqlite3_stmt* stmt, const QVariantList& params, const QVariantMap& named,
                                              const QString& sql) const {
    const int count = sqlite3_bind_parameter_count(stmt);
    qsizetype nextPositional = 0;
    qsizetype positionalUsed = 0;
    // Parameter numbers run from 1 to the highest number used, so every slot is visited, including
    // unnamed ones.
    for (int i = 1; i <= count; ++i) {
        const char* rawName = sqlite3_bind_parameter_name(stmt, i);
        QVariant value;
        QString missing;
        if (rawName == nullptr || (rawName[0] == '?')) {
            // "?" takes the next value; "?NNN" takes value NNN.
            const qsizetype index = rawName == nullptr ? nextPositional : QByteArray(rawName + 1).toLongLong() - 1;
            if (index >= 0 && index < params.size())
                value = params.at(index);
            else
                missing = QString::number(i);
            // positionalUsed ends as the highest value index taken plus one. With "? , ?" and
            // three values it is 2, so the third value is reported as surplus.
            nextPositional = index + 1;
            positionalUsed = std::max(positionalUsed, nextPositional);
        } else {
            const QString name = QString::fromUtf8(rawName);
            auto it = named.constFind(name);
            if (it == named.cend())
                it = named.constFind(name.mid(1));
            if (it != named.cend())
                value = *it;
            else
                missing = name;
        }
        // A missing value fails the whole bind, naming the parameter's number or its name.
        if (!missing.isEmpty())
            return std::unexpected(
                DbError{DbErrorKind::Usage, SQLITE_RANGE, QStringLiteral("No value for parameter ") + missing, sql});
        const QString bindError = BindValue(stmt, i, value);
        if (!bindError.isEmpty())
            return std::unexpected(DbError{DbErrorKind::Usage, SQLITE_MISMATCH,
                                           QStringLiteral("Parameter %1: %2").arg(i).arg(bindError), sql});
    }
    if (params.size() > positionalUsed)
        return std::unexpected(DbError{
            DbErrorKind::Usage, SQLITE_RANGE,
            QStringLiteral("More parameter values (%1) than parameters (%2)").arg(params.size()).arg(positionalUsed),
            sql});
    return {};
}

std::expected<qint64, DbError> Connection::exec(const QString& sql, const QVariantList& params,
                                                const QVariantMap& named) {
    auto prepared = prepare(sql);
    if (!prepared) {
        // A script of several statements runs one after another, without parameters.
        if (prepared.error().kind == DbErrorKind::Usage && prepared.error().code == 0 && params.isEmpty() &&
            named.isEmpty() && m_db != nullptr)
            return execScript(sql);
        return std::unexpected(prepared.error());
    }
    sqlite3_stmt* stmt = prepared->get();
    if (auto bound = bind(stmt, params, named, sql); !bound)
        return std::unexpected(bound.error());
    // Statements run for their effect write, or end or begin transactions: no read of ours may
    // still hold the file or see rows change under it.
    DataSet::finishReads(*this);
    int rc = SQLITE_ROW;
    // Result rows are stepped through and discarded.
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE)
        return std::unexpected(engineError(rc, sql));
    return qint64(sqlite3_changes(m_db));
}

// Each statement is prepared, run and finalized in turn, without the cache and without parameters.
// The first error stops the script, and effects of earlier statements stay unless a transaction
// rolls them back.
std::expected<qint64, DbError> Connection::execScript(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    const char* next = text.constData();
    const int before = sqlite3_total_changes(m_db);
    m_lastSql = sql;
    DataSet::finishReads(*this);
    while (next != nullptr && *next != '\0') {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(m_db, next, -1, &stmt, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return std::unexpected(engineError(rc, sql));
        }
        next = tail;
        if (stmt == nullptr)
            continue; // blanks or a comment
        do
            rc = sqlite3_step(stmt);
        while (rc == SQLITE_ROW);
        if (rc != SQLITE_DONE) {
            DbError error = engineError(rc, sql);
            sqlite3_finalize(stmt);
            return std::unexpected(error);
        }
        sqlite3_finalize(stmt);
    }
    // Counts changes across the whole script: 10 total changes before and 13 after give 3.
    return qint64(sqlite3_total_changes(m_db) - before);
}

// Returns the first column of the first row. With no row or no columns it returns an invalid
// QVariant; the statement is reset when the Statement is released.
std::expected<QVariant, DbError> Connection::scalar(const QString& sql, const QVariantList& params,
                                                    const QVariantMap& named) {
    auto prepared = prepare(sql);
    if (!prepared)
        return std::unexpected(prepared.error());
    sqlite3_stmt* stmt = prepared->get();
    if (auto bound = bind(stmt, params, named, sql); !bound)
        return std::unexpected(bound.error());
    // Only statements that can write wait for this connection's reads to finish.
    if (sqlite3_stmt_readonly(stmt) == 0)
        DataSet::finishReads(*this);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return sqlite3_column_count(stmt) > 0 ? ColumnValue(stmt, 0) : QVariant();
    if (rc != SQLITE_DONE)
        return std::unexpected(engineError(rc, sql));
    return QVariant();
}

qint64 Connection::lastInsertId() const {
    // Returns 0 when no database is open.
    return m_db != nullptr ? sqlite3_last_insert_rowid(m_db) : 0;
}

bool Connection::inTransaction() const {
    // Autocommit is off only between BEGIN and its COMMIT or ROLLBACK.
    return m_db != nullptr && sqlite3_get_autocommit(m_db) == 0;
}

QStringList Connection::tableNames() const {
    QStringList names;
    if (m_db == nullptr)
        return names;
    sqlite3_stmt* stmt = nullptr;
    // The underscore is escaped so that only names starting with "sqlite_" are excluded, not names
    // like "sqliteX". A failed prepare gives an empty list.
    if (sqlite3_prepare_v2(m_db,
                           "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                           "ESCAPE '\\' ORDER BY name",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names << ColumnValue(stmt, 0).toString();
    }
    sqlite3_finalize(stmt);
    return names;
}

QStringList Connection::columnNames(const QString& table) const {
    QStringList names;
    if (m_db == nullptr)
        return names;
    // PRAGMA takes no bound parameters; the quoted identifier keeps the name inert.
    const QByteArray sql = (QStringLiteral("PRAGMA table_info(") + quoteIdentifier(table) + QLatin1Char(')')).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names << ColumnValue(stmt, 1).toString();
    }
    sqlite3_finalize(stmt);
    return names;
}

// Doubles every quote inside the name: a"b becomes "a""b".
QString Connection::quoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void Connection::attach(DataSet* dataSet) {
    // A data set is listed only once, however many times it is attached.
    if (!m_dataSets.contains(dataSet))
        m_dataSets.append(dataSet);
}

void Connection::detach(DataSet* dataSet) {
    m_dataSets.removeAll(dataSet);
}

std::expected<void, DbError> Connection::addValueFunction(const QString& name,
                                                          std::function<QVariant(const QVariant&)> function) {
    if (m_db == nullptr)
        return std::unexpected(DbError{DbErrorKind::Usage, SQLITE_MISUSE, QStringLiteral("No open database"), {}});
    // The engine owns this copy from here on and frees it through DeleteValueFunction. Registering
    // the same name again replaces the function.
    auto* data = new ValueFunction(std::move(function));
    const int rc = sqlite3_create_function_v2(m_db, name.toUtf8().constData(), 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                              data, CallValueFunction, nullptr, nullptr, DeleteValueFunction);
    if (rc != SQLITE_OK)
        return std::unexpected(engineError(rc, {}));
    return {};
}

// Only keyed files are accepted, keyed with the same salt-derived raw key as openFile. There is no
// password fallback here.
std::expected<void, DbError> Connection::attachKeyedFile(const QString& path, const QString& password,
                                                         const QString& schema) {
    const auto failure = [&](int rc, const QString& text) {
        return std::unexpected(DbError{DbErrorKind::Engine, rc, text + QStringLiteral(": ") + path, {}});
    };
    if (m_db == nullptr)
        return failure(SQLITE_MISUSE, QStringLiteral("No open database to attach to"));
    const QByteArray salt = KeyDerivation::saltOfFile(path);
    if (salt.isEmpty() || password.isEmpty())
        return failure(SQLITE_NOTADB, QStringLiteral("Not a keyed database file"));
    const KeyDerivation::Secret key = KeyDerivation::rawKeyText(password.toUtf8(), salt);
    if (key.isEmpty())
        return failure(SQLITE_NOTADB, QStringLiteral("No key for the file"));
    // The schema name cannot be a bound parameter, so it is quoted into the text; the file name
    // and the key are bound.
    const QByteArray sql = QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?").arg(quoteIdentifier(schema)).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray file = QFile::encodeName(path);
        sqlite3_bind_text(stmt, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
        // The key text is bound straight from the wiped buffer; the engine copies it and wipes its copy.
        sqlite3_bind_text(stmt, 2, key.data(), int(key.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
        return std::unexpected(engineError(rc, QString::fromUtf8(sql)));
    // A wrong key shows only when a page is read.
    if (auto check = scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(quoteIdentifier(schema)));
        !check) {
        (void)detachFile(schema);
        return std::unexpected(check.error());
    }
    return {};
}

std::expected<void, DbError> Connection::detachFile(const QString& schema) {
    // Runs through exec, so this connection's reads finish before the file is detached.
    auto done = exec(QStringLiteral("DETACH DATABASE ") + quoteIdentifier(schema));
    if (!done)
        return std::unexpected(done.error());
    return {};
}
