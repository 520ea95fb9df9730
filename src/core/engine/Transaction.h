#pragma once

#include "engine/DbError.h"

#include <QString>

#include <expected>

class Connection;

// A transaction for a bulk loop: begins on construction, rolls back when it leaves scope without
// commit() (an early return or an exception). Inside another transaction it is a savepoint, so
// a helper that opens its own can run inside a caller's loop.
class Transaction {
public:
    // How the outermost transaction begins.
    enum class Begin {
        // BEGIN IMMEDIATE: the write lock is taken now, so a busy file fails here and not
        // halfway through the loop.
        Immediate,
        // BEGIN: each file of the connection is locked when first read or written, so a file it
        // only reads (an attached one, or its main file) is never locked for writing.
        Deferred,
    };
    // Begins at once. Throws DbException when the transaction cannot begin.
    explicit Transaction(Connection& connection, Begin begin = Begin::Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    std::expected<void, DbError> commit();
    void rollback();
    bool isActive() const { return m_active; }

private:
    Connection& m_connection;
    QString m_savepoint; // empty for the outermost transaction
    bool m_active = false;
};
