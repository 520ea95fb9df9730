#pragma once

#include "engine/DbError.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <expected>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;
class DataSet;

// One open database file (or an in-memory database) over SQLCipher. Every file of the program is
// keyed with the database password; several connections may hold the same file at once, so the
// journal is the rollback kind (books live on network shares) and a busy connection waits.
// The compatibility SQL functions (MID, LEN, VAL) are registered on every connection. A
// connection and its data sets belong to one thread at a time.
class Connection {
public:
    enum class OpenMode {
        Existing, // read and write an existing file
        Create,   // as Existing, but makes the file when it is missing (templates, copies)
        ReadOnly, // an existing file, never written
    };

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens a file keyed with password; an empty password opens a plain SQLite file. The key is
    // checked at once: a wrong password, a file that is not a database or a damaged file is an
    // error here, not on a later query. Closes whatever was open before.
    std::expected<void, DbError> open(const QString& path, const QString& password, OpenMode mode = OpenMode::Existing);
    // An empty database in memory (the Jet reader loads outside files into one).
    std::expected<void, DbError> openMemory();
    // How many opens of an existing keyed file found its derived key refused and opened it with
    // the password instead (files written with other cipher settings); for tests.
    static quint64 keyFallbackCount();

    // Closes the file and every data set of this connection.
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    bool isReadOnly() const { return m_readOnly; }
    sqlite3* handle() const { return m_db; }

    // Runs a statement without a result (several, separated by ";", when no parameters are
    // given). Parameters: positional values for "?", named values (":name", "@name", "$name";
    // the map key with or without the prefix) for named ones. Returns the rows changed.
    std::expected<qint64, DbError> exec(const QString& sql, const QVariantList& params = {},
                                        const QVariantMap& named = {});
    // The first column of the first row (a null QVariant when there is no row).
    std::expected<QVariant, DbError> scalar(const QString& sql, const QVariantList& params = {},
                                            const QVariantMap& named = {});
    qint64 lastInsertId() const;
    bool inTransaction() const;
    // The text of the last statement run or opened on this connection.
    QString lastSql() const { return m_lastSql; }

    // Table names of the file, without SQLite's own tables.
    QStringList tableNames() const;
    // Column names of a table in their declared order; empty when the table does not exist.
    QStringList columnNames(const QString& table) const;

    // Attaches another keyed file of the database password under the schema name (statements
    // then name its tables "schema.table"), with its cached key. Plain and Jet files cannot be
    // attached: the caller reads them through a connection of their own.
    std::expected<void, DbError> attachKeyedFile(const QString& path, const QString& password, const QString& schema);
    std::expected<void, DbError> detachFile(const QString& schema);

    // A function of one argument for the statements of this connection: it is given the value as
    // a data set reads it, and its result is stored as a parameter with that value would be.
    std::expected<void, DbError> addValueFunction(const QString& name,
                                                  std::function<QVariant(const QVariant&)> function);

    // SQL text for an identifier: double-quoted, with embedded quotes doubled.
    static QString quoteIdentifier(const QString& name);

private:
    friend class DataSet;
    friend class Transaction;

    // A prepared statement borrowed from the cache (or made for one use); reset on release.
    class Statement {
    public:
        Statement() = default;
        Statement(Connection* owner, sqlite3_stmt* stmt, bool cached);
        ~Statement();
        Statement(Statement&& other) noexcept;
        Statement& operator=(Statement&& other) noexcept;
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        sqlite3_stmt* get() const { return m_stmt; }

    private:
        void release();
        Connection* m_owner = nullptr;
        sqlite3_stmt* m_stmt = nullptr;
        bool m_cached = false;
    };

    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };

    std::expected<void, DbError> openFile(const QString& path, const QString& password, OpenMode mode);
    // Opens the file, sets the key (a password or a raw key text; none when empty) and checks it.
    std::expected<void, DbError> openKeyed(const QString& path, QByteArrayView key, OpenMode mode);
    std::expected<void, DbError> configure();
    std::expected<Statement, DbError> prepare(const QString& sql);
    // Binds positional and named values to every parameter of the statement.
    std::expected<void, DbError> bind(sqlite3_stmt* stmt, const QVariantList& params, const QVariantMap& named,
                                      const QString& sql) const;
    std::expected<qint64, DbError> execScript(const QString& sql);
    DbError engineError(int code, const QString& sql) const;
    void clearCache();
    void attach(DataSet* dataSet);
    void detach(DataSet* dataSet);

    sqlite3* m_db = nullptr;
    QString m_path;
    bool m_readOnly = false;
    QString m_lastSql;
    QHash<QString, CachedStatement> m_cache;
    QList<DataSet*> m_dataSets;
};
