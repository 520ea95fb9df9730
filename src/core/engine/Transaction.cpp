/*
 * Opens a transaction or, when the connection is already inside one, a savepoint with a numbered
 * name, and ends it by COMMIT or RELEASE in commit(), or by a rollback in rollback() and the
 * destructor. m_active is the shared state. commit() clears it only after success, so a failed
 * commit leaves it set and the destructor still rolls back. rollback() clears it before doing
 * anything, so it runs at most once.
 */
#include "Transaction.h"

#include "engine/Connection.h"

#include <atomic>

namespace {
// Shared by every Transaction so that nested savepoints get different names. It is incremented
// before use, so the first name ends in 1.
std::atomic<int> g_savepointCounter = 0;
}

Transaction::Transaction(Connection& connection, Begin begin)
    : m_connection(connection) {
    if (m_connection.inTransaction())
        m_savepoint = QStringLiteral("halvorn_sp%1").arg(++g_savepointCounter);
    const QString sql = !m_savepoint.isEmpty()      ? QStringLiteral("SAVEPOINT ") + m_savepoint
                        : begin == Begin::Immediate ? QStringLiteral("BEGIN IMMEDIATE")
                                                    : QStringLiteral("BEGIN");
    auto begun = m_connection.exec(sql);
    if (!begun)
        throw DbException(begun.error());
    m_active = true;
}

Transaction::~Transaction() {
    rollback();
}

std::expected<void, DbError> Transaction::commit() {
    if (!m_active)
        return std::unexpected(
            DbError{DbErrorKind::Usage, 0, QStringLiteral("The transaction is no longer active"), QString()});
    const QString sql = m_savepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_savepoint;
    auto done = m_connection.exec(sql);
    if (!done)
        return std::unexpected(done.error()); // still active: the destructor rolls back
    m_active = false;
    return {};
}

void Transaction::rollback() {
    if (!m_active)
        return;
    m_active = false;
    if (!m_connection.isOpen())
        return; // closing the connection already rolled back
    if (m_savepoint.isEmpty()) {
        if (m_connection.inTransaction())
            (void)m_connection.exec(QStringLiteral("ROLLBACK"));
    } else {
        (void)m_connection.exec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
        (void)m_connection.exec(QStringLiteral("RELEASE ") + m_savepoint);
    }
}
