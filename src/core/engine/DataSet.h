#pragma once

#include "engine/Connection.h"
#include "engine/DbError.h"
#include "engine/RowStore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QFlags>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <expected>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

// A query whose whole result is read into memory on open: record count, moves, field by name,
// and edit / append / post / delete of the current row written to the table at once by its `ID`.
// Reopening reruns the query and sees every change posted before, on any connection.
//
// openFirstRows() reads only the first rows and leaves the rest to be read on demand (the grid
// shows its first screen at once): whatever needs a row not read yet reads up to it first (a
// move, valueAt(), locate(), recordCount() reads them all), so callers see the same data set.
// While rows are still to be read the query holds a read lock on the file: a write of the same
// thread to that file, on any of its connections, first reads the rest (see finishReads()).
//
// Moves follow the usual data set rules: first() sets bof(), last() sets eof(), next() on the
// last row sets eof() and stays there, so "while (!ds.eof()) { ...; ds.next(); }" walks every row.
// A pending edit is posted before a move, a locate or a reopen (a failing post throws
// DbException there); close() discards it.
class DataSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption {
        CaseInsensitive = 0x1,
        PartialKey = 0x2, // the field's text begins with the value
    };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)

    explicit DataSet(Connection* connection = nullptr);
    ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // Changing the connection closes the data set.
    void setConnection(Connection* connection);
    Connection* connection() const { return m_connection; }

    // The command text and its parameters (see Connection::exec for how they bind).
    void setSql(const QString& sql) { m_sql = sql; }
    const QString& sql() const { return m_sql; }
    void setParams(const QVariantList& params) { m_params = params; }
    void setNamedParams(const QVariantMap& named) { m_named = named; }
    void setParam(const QString& name, const QVariant& value) { m_named.insert(name, value); }
    void clearParams();
    // The table that edits are written to; by default the one table all columns come from.
    void setTableName(const QString& table) { m_tableName = table; }
    QString tableName() const;

    // Runs the query and reads every row; the first row becomes current. The query text becomes
    // the program's last query text (for error reports) before it runs.
    std::expected<void, DbError> open();
    std::expected<void, DbError> open(const QString& sql, const QVariantList& params = {});
    // As open(), reading only the first `rows` rows now (see above).
    std::expected<void, DbError> openFirstRows(qsizetype rows);
    void close();
    // True while rows of the result are still to be read.
    bool fetchPending() const { return m_pending != nullptr; }
    // The rows read so far, without reading more.
    qsizetype fetchedCount() const { return m_store.rows(); }
    // Reads up to `rows` more rows; how many were read. An engine error ends the reading: the
    // rows read before stay, and the error is returned and kept in fetchError().
    std::expected<qsizetype, DbError> fetchMore(qsizetype rows);
    std::expected<void, DbError> fetchAll();
    // For a reader that goes through the result once (a listing, an export): forgets the rows read
    // so far and keeps their memory for the next ones, which start again at row 0. Nothing happens
    // while a row is being edited.
    void discardReadRows();
    // The engine error that ended a reading (which may have been one on demand); empty when none.
    const std::optional<DbError>& fetchError() const { return m_fetchError; }
    // Reads the rest of every result that the calling thread is still reading on this
    // connection's file (through any of its connections), so that a write neither waits for our
    // own read lock nor changes rows under a reading query. Called before every write. Results
    // of other threads are theirs to read: their read locks make the write wait (busy timeout).
    static void finishReads(const Connection& connection);
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    qsizetype recordCount() const;
    bool isEmpty() const;
    void first();
    void next();
    void prior();
    void last();
    // Makes row (0-based) current; false when there is no such row.
    bool moveTo(qsizetype row);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // Index of the current row, -1 when there is none.
    qsizetype recNo() const { return m_row; }

    int fieldCount() const { return int(m_columns.size()); }
    QString fieldName(int column) const;
    QStringList fieldNames() const;
    // The column's declared type in its table ("TEXT", "INTEGER", "DATE" ...), empty for expressions.
    QString fieldType(int column) const;
    // Field names match without regard to case; -1 when missing.
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    // The current row's value (the edit buffer while editing); null when there is no row.
    // field() throws DbException (kind FieldNotFound, "Field 'X' not found") for a missing
    // field: callers probe optional columns that way.
    QVariant field(const QString& name) const;
    QVariant value(int column) const;
    QVariant valueAt(qsizetype row, int column) const;
    // The UTF-8 bytes of a text value as the data set holds them, without making a string (for
    // writing many rows out); nothing when the value is not a text, or the row is being edited.
    std::optional<QByteArrayView> textBytesAt(qsizetype row, int column) const;
    bool isNull(const QString& name) const;
    QString text(const QString& name) const;       // "" for null
    qint64 integer(const QString& name) const;     // 0 for null; reals rounded
    double number(const QString& name) const;      // 0 for null
    bool truth(const QString& name) const;         // yes/no fields: non-zero is true
    QDate date(const QString& name) const;         // ISO text; invalid for null
    QDateTime dateTime(const QString& name) const; // ISO text; invalid for null

    // Editing. edit() and append() throw DbException (kind Usage) when the data set is closed,
    // has no row to edit, or cannot tell its table. Setting a field while browsing starts an edit.
    void edit();
    void append();
    void setField(const QString& name, const QVariant& value);
    void setValue(int column, const QVariant& value);
    // Writes the row to the file now; an appended row gets its auto-number ID back and stays
    // current at the end. A row gone from the file gives kind RowNotLocated.
    std::expected<void, DbError> post();
    void cancel();
    // Deletes the current row from the file and the data set; the next row becomes current
    // (eof() when it was the last).
    std::expected<void, DbError> remove();

    // Moves to the first row whose field equals the value (or whose two fields equal the two
    // values); the current row stays where it was when none is found.
    bool locate(const QString& name, const QVariant& value, LocateOptions options = {});
    bool locate(const QString& name1, const QVariant& value1, const QString& name2, const QVariant& value2,
                LocateOptions options = {});

private:
    friend class Connection;

    using Cell = RowStore::Cell;
    using CellType = RowStore::Type;
    struct Column {
        QString name;
        QString declType;
        QString originTable;
        QString originName; // the table column it comes from; empty for expressions
    };
    struct Needle;
    struct PendingRead;
    // Rows read at a time when a move or a look-up needs more of them.
    static constexpr qsizetype DemandRows = 256;

    const Cell& cell(qsizetype row, int column) const { return m_store.at(row, column); }
    Cell& cell(qsizetype row, int column) { return m_store.at(row, column); }
    QVariant cellValue(const Cell& c) const;
    Cell cellFromStatement(sqlite3_stmt* stmt, int column);
    Cell cellFromVariant(const QVariant& value);
    int requireField(const QString& name) const;
    bool writable(int column) const;
    void checkBrowse();
    std::expected<void, DbError> postPending();
    std::expected<void, DbError> refreshRow(qsizetype row, const QString& keyColumn, const QVariant& key);
    bool locateRows(const std::vector<std::pair<int, Needle>>& needles, LocateOptions options);
    // Forgets the result; keepBuffers keeps the memory for the next result (a reopen).
    void resetRows(bool keepBuffers);
    std::expected<void, DbError> openRows(qsizetype rows);
    void startReading(Connection::Statement statement, int columnCount);
    // Reads rows until `rows` are in memory or the result ends (false only on an engine error).
    bool readRows(qsizetype rows);
    // Reading on demand from const accessors: the rows are part of the data set's value.
    void ensureRows(qsizetype rows) const;
    void dropPending();
    DbError usageError(const QString& message) const;

    Connection* m_connection = nullptr;
    QString m_sql;
    QVariantList m_params;
    QVariantMap m_named;
    QString m_tableName;
    QString m_derivedTable;

    State m_state = State::Inactive;
    std::vector<Column> m_columns;
    QHash<QString, int> m_fieldIndex;
    RowStore m_store;
    qsizetype m_row = -1;
    bool m_bof = true;
    bool m_eof = true;

    std::unique_ptr<PendingRead> m_pending;
    std::optional<DbError> m_fetchError;

    std::vector<QVariant> m_buffer;
    std::vector<char> m_changed;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DataSet::LocateOptions)
