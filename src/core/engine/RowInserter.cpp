/*
 * Gathers rows in a buffer of rowsPerRun rows and writes them with one multi-row INSERT whenever
 * it fills; finish writes what is left with a shorter statement. Two prepared statements are kept:
 * m_full for a full buffer, and m_rest for the last run, which is prepared again only when its row
 * count changes. Texts go into each slot's reused byte string and are bound without a copy. Give
 * the values in column order, call endRow after each row, and call finish once at the end.
 */
#include "RowInserter.h"

#include "engine/Connection.h"
#include "engine/DataSet.h"

#include <sqlcipher/sqlite3.h>

#include <QStringList>

#include <algorithm>

namespace {

// The most parameters one statement of this connection takes.
int ParameterLimit(const Connection& connection) {
    sqlite3* db = connection.handle();
    // Passing -1 reads the limit without changing it; with no open handle, 999 is assumed.
    return db != nullptr ? sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1) : 999;
}

} // namespace

// Example: a limit of 999 and 50 columns gives 19 rows per run, while 10 columns give 99, clamped
// to 32. The clamp keeps at least one row, and fewer than one column counts as one.
RowInserter::RowInserter(Connection& connection, const QString& insertInto, int columns)
    : m_connection(connection)
    , m_insertInto(insertInto)
    , m_columns(std::max(columns, 1))
    , m_rowsPerRun(std::clamp(ParameterLimit(connection) / m_columns, 1, RowsPerStatement))
    , m_values(size_t(m_columns) * size_t(m_rowsPerRun)) {}

RowInserter::~RowInserter() {
    sqlite3_finalize(m_full);
    sqlite3_finalize(m_rest);
}

// m_given runs across the rows of the buffer, so in a 3-column buffer the third value of the
// second row goes to slot 5.
RowInserter::Value& RowInserter::next() {
    // A row with more values than columns is a caller's fault: the extra ones overwrite the last.
    const size_t index = std::min(size_t(m_given), m_values.size() - 1);
    if (m_given < int(m_values.size()))
        ++m_given;
    return m_values[index];
}

void RowInserter::text(const QString& value) {
    Value& v = next();
    if (value.isNull()) {
        v.kind = Value::Kind::Null;
        return;
    }
    v.kind = Value::Kind::Text;
    // requiredSpace is an upper bound; the string is then cut to the bytes written but keeps its
    // capacity for later rows.
    v.utf8.resize(size_t(m_encoder.requiredSpace(value.size())));
    char* end = m_encoder.appendToBuffer(v.utf8.data(), value);
    v.utf8.resize(size_t(end - v.utf8.data()));
}

void RowInserter::real(double value) {
    Value& v = next();
    v.kind = Value::Kind::Real;
    v.real = value;
}

void RowInserter::integer(qint64 value) {
    Value& v = next();
    v.kind = Value::Kind::Integer;
    v.integer = value;
}

std::expected<void, DbError> RowInserter::endRow() {
    // Example: with 3 columns and 5 values given, the error reports a row of 3 values that was
    // given 2. A full buffer is written at once, and write sets m_given back to 0.
    if (m_given % m_columns != 0)
        return std::unexpected(DbError{
            DbErrorKind::Usage, 0,
            QStringLiteral("A row of %1 values was given %2").arg(m_columns).arg(m_given % m_columns), m_insertInto});
    if (m_given == int(m_values.size()))
        return write(m_rowsPerRun);
    return {};
}

std::expected<void, DbError> RowInserter::finish() {
    // Only whole rows count; the trailing values of a row that was never ended are dropped.
    const int rows = m_given / m_columns;
    if (rows == 0)
        return {};
    return write(rows);
}

std::expected<sqlite3_stmt*, DbError> RowInserter::statement(int rows) {
    // A full run reuses m_full, and a shorter run reuses m_rest only when it was prepared for the
    // same count. Example: 2 rows for "INSERT INTO T (a, b)" give "INSERT INTO T (a, b) VALUES
    // (?,?), (?,?)".
    sqlite3_stmt*& stmt = rows == m_rowsPerRun ? m_full : m_rest;
    if (stmt != nullptr && (rows == m_rowsPerRun || rows == m_restRows))
        return stmt;
    sqlite3_finalize(stmt);
    stmt = nullptr;
    const QString row = QLatin1Char('(') + QStringList(m_columns, QStringLiteral("?")).join(u',') + QLatin1Char(')');
    const QByteArray sql =
        (m_insertInto + QStringLiteral(" VALUES ") + QStringList(rows, row).join(QStringLiteral(", "))).toUtf8();
    const int rc = sqlite3_prepare_v2(m_connection.handle(), sql.constData(), int(sql.size()), &stmt, nullptr);
    // SQL with nothing to run gives SQLITE_OK and a null statement, and error turns that code into
    // SQLITE_ERROR. The slot is left null, so the next call prepares again.
    if (rc != SQLITE_OK || stmt == nullptr) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
        return std::unexpected(error(rc));
    }
    if (rows != m_rowsPerRun)
        m_restRows = rows;
    return stmt;
}

std::expected<void, DbError> RowInserter::write(int rows) {
    // The count is reset first, so a run that fails still empties the buffer, and its rows are not
    // written again.
    m_given = 0;
    const auto prepared = statement(rows);
    if (!prepared)
        return std::unexpected(prepared.error());
    sqlite3_stmt* stmt = *prepared;
    const int count = rows * m_columns;
    for (int i = 0; i < count; ++i) {
        const Value& v = m_values[size_t(i)];
        int rc = SQLITE_OK;
        switch (v.kind) {
        case Value::Kind::Null:
            rc = sqlite3_bind_null(stmt, i + 1);
            break;
        case Value::Kind::Text:
            // The bytes stay put until the statement has run.
            rc = sqlite3_bind_text(stmt, i + 1, v.utf8.data(), int(v.utf8.size()), SQLITE_STATIC);
            break;
        case Value::Kind::Real:
            rc = sqlite3_bind_double(stmt, i + 1, v.real);
            break;
        case Value::Kind::Integer:
            rc = sqlite3_bind_int64(stmt, i + 1, v.integer);
            break;
        }
        if (rc != SQLITE_OK)
            return std::unexpected(error(rc));
    }
    // As every write of ours: no read of this thread may still hold the file.
    DataSet::finishReads(m_connection);
    const int rc = sqlite3_step(stmt);
    // The error is read before reset and clear_bindings, so its message is the one from the step.
    const DbError failure = rc == SQLITE_DONE ? DbError{} : error(rc);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc != SQLITE_DONE)
        return std::unexpected(failure);
    return {};
}

DbError RowInserter::error(int code) const {
    sqlite3* db = m_connection.handle();
    const int rc = code == SQLITE_OK ? SQLITE_ERROR : code;
    QString message = db != nullptr ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    if (message.isEmpty() || message == QLatin1String("not an error"))
        message = QString::fromUtf8(sqlite3_errstr(rc));
    return DbError{DbErrorKind::Engine, rc, message, m_insertInto};
}
