#pragma once

#include <QString>

#include <expected>
#include <stdexcept>
#include <type_traits>
#include <utility>

// What went wrong, so callers can tell a missing optional column or a vanished row from an
// engine failure without matching message texts.
enum class DbErrorKind {
    Engine,        // the engine's own failure; message is its text
    FileNotFound,  // the database file does not exist
    NotADatabase,  // wrong password, not a database, or a damaged file
    FieldNotFound, // a field name that the data set does not have
    RowNotLocated, // the row to update or delete is gone from the file
    Usage,         // a call that does not fit the state (no row, not open, no table)
};

struct DbError {
    DbErrorKind kind = DbErrorKind::Engine;
    int code = 0; // SQLite result code (extended), 0 when the error is our own
    QString message;
    QString sql; // the statement that failed, when there was one
};

// The same error thrown: for flows where a failure has to reach the error filter, and for
// field reads, where callers detect optional columns by catching it.
class DbException : public std::runtime_error {
public:
    explicit DbException(DbError error)
        : std::runtime_error(error.message.toStdString())
        , m_error(std::move(error)) {}
    const DbError& error() const { return m_error; }
    DbErrorKind kind() const { return m_error.kind; }
    QString message() const { return m_error.message; }

private:
    DbError m_error;
};

// Returns the value, or throws the error as a DbException.
template <typename T> T DbCheck(std::expected<T, DbError> result) {
    if (!result)
        throw DbException(std::move(result.error()));
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}
