#pragma once

#include "shared/ProgramError.h"

#include <QString>

#include <expected>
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

// True when the file system or the engine refused to write: a read-only book, file system or
// folder, or no permission.
bool IsWriteDenied(const DbError& error);
// The error's message as a thrown error carries it: a refused write says "File access denied",
// which the error filter turns into its message about the user's permissions.
QString DbErrorText(const DbError& error);

// The same error thrown: for flows where a failure has to reach the error filter, and for
// field reads, where callers detect optional columns by catching it. It keeps the stack of the
// place that raised it.
class DbException : public ProgramError {
public:
    explicit DbException(DbError error)
        : ProgramError(DbErrorText(error))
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
