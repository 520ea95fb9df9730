// Reading a data set's result: all at once, or its first rows and the rest on demand; the data
// sets of the process still reading, whose read lock a write must not wait for.
#include "engine/DataSet.h"

#include "engine/Connection.h"
#include "engine/ReadLimit.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

// The statement of a result whose rows are still being read.
struct DataSet::PendingRead {
    Connection::Statement statement;
    int columnCount = 0;
};

namespace {

// Every data set of the process that is still reading its result, with the thread reading it.
// A data set is used by one thread at a time; the list is shared, so it is locked.
struct Reading {
    DataSet* dataSet;
    std::thread::id thread;
};
std::mutex g_readingMutex;
std::vector<Reading> g_reading;

void AddReading(DataSet* dataSet) {
    const std::lock_guard lock(g_readingMutex);
    g_reading.push_back({dataSet, std::this_thread::get_id()});
}

void RemoveReading(DataSet* dataSet) {
    const std::lock_guard lock(g_readingMutex);
    std::erase_if(g_reading, [dataSet](const Reading& reading) { return reading.dataSet == dataSet; });
}

} // namespace

DataSet::DataSet(Connection* connection) {
    setConnection(connection);
}

DataSet::~DataSet() {
    dropPending();
    if (m_connection != nullptr)
        m_connection->detach(this);
}

void DataSet::startReading(Connection::Statement statement, int columnCount) {
    m_pending = std::make_unique<PendingRead>(PendingRead{std::move(statement), columnCount});
    AddReading(this);
}

bool DataSet::readRows(qsizetype rows) {
    if (!m_pending)
        return true;
    sqlite3_stmt* stmt = m_pending->statement.get();
    const int columnCount = m_pending->columnCount;
    ReadLimit::startCall(m_connection->handle());
    int rc = SQLITE_ROW;
    while (m_store.rows() < rows && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Cell* cells = m_store.appendRow();
        for (int c = 0; c < columnCount; ++c)
            cells[c] = cellFromStatement(stmt, c);
    }
    if (rc == SQLITE_ROW)
        return true; // more to read later
    if (rc != SQLITE_DONE)
        m_fetchError = m_connection->engineError(rc, m_sql);
    dropPending();
    return rc == SQLITE_DONE;
}

void DataSet::dropPending() {
    if (!m_pending)
        return;
    RemoveReading(this);
    m_pending.reset(); // the statement goes back to the connection, reset
}

void DataSet::ensureRows(qsizetype rows) const {
    if (m_pending && m_store.rows() < rows)
        (void)const_cast<DataSet*>(this)->readRows(rows);
}

std::expected<qsizetype, DbError> DataSet::fetchMore(qsizetype rows) {
    const qsizetype before = m_store.rows();
    if (m_pending && rows > 0 &&
        !readRows(m_store.rows() + std::min(rows, std::numeric_limits<qsizetype>::max() - m_store.rows())))
        return std::unexpected(*m_fetchError);
    if (m_row < 0 && m_store.rows() > 0 && m_state == State::Browse) {
        m_row = 0; // the first rows arrived after all
        m_bof = true;
        m_eof = false;
    }
    return m_store.rows() - before;
}

void DataSet::discardReadRows() {
    if (m_state != State::Browse)
        return;
    m_store.reset(m_store.columns(), true);
    m_row = -1;
    m_bof = m_eof = true;
}

std::expected<void, DbError> DataSet::fetchAll() {
    if (auto read = fetchMore(std::numeric_limits<qsizetype>::max()); !read)
        return std::unexpected(read.error());
    return {};
}

void DataSet::finishReads(const Connection& connection) {
    std::vector<DataSet*> reading;
    const std::thread::id self = std::this_thread::get_id();
    {
        const std::lock_guard lock(g_readingMutex);
        for (const auto& [dataSet, thread] : g_reading) {
            if (thread != self)
                continue; // another thread's result: reading it here would race with that thread
            const Connection* other = dataSet->m_connection;
            if (other == &connection ||
                (other != nullptr && !connection.path().isEmpty() && connection.path() != QLatin1String(":memory:") &&
                 other->path() == connection.path()))
                reading.push_back(dataSet);
        }
    }
    for (DataSet* dataSet : reading)
        (void)dataSet->readRows(std::numeric_limits<qsizetype>::max());
}

qsizetype DataSet::recordCount() const {
    ensureRows(std::numeric_limits<qsizetype>::max());
    return m_store.rows();
}

bool DataSet::isEmpty() const {
    ensureRows(1);
    return m_store.rows() == 0;
}
