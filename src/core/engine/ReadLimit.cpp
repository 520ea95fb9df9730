#include "engine/ReadLimit.h"

#include "engine/Connection.h"

#include <sqlcipher/sqlite3.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

using Clock = std::chrono::steady_clock;

// Engine steps between two looks at the clock.
constexpr int ProgressSteps = 20000;

std::atomic<long long> g_outsideLimitMs{30000};

struct Bound {
    std::chrono::milliseconds limit;
    Clock::time_point deadline;
    bool timeIsUp = false;
};

// A connection is used by one thread at a time, but the bounds of all of them share this list.
std::mutex g_mutex;
std::unordered_map<sqlite3*, std::unique_ptr<Bound>> g_bounds;

Bound* Find(sqlite3* db) {
    const std::lock_guard lock(g_mutex);
    const auto found = g_bounds.find(db);
    return found != g_bounds.end() ? found->second.get() : nullptr;
}

void Start(Bound& bound) {
    bound.timeIsUp = false;
    bound.deadline = Clock::now() + bound.limit;
}

int OnProgress(void* data) {
    auto* bound = static_cast<Bound*>(data);
    if (Clock::now() < bound->deadline)
        return 0;
    bound->timeIsUp = true;
    return 1; // the statement ends with SQLITE_INTERRUPT
}

int OnStatement(unsigned, void* data, void* statement, void*) {
    // A statement begins to run (or a trigger of it): a read has its time from now. A write
    // goes to a file of ours (a copy of a book, its print marks) and takes what it takes.
    auto& bound = *static_cast<Bound*>(data);
    if (sqlite3_stmt_readonly(static_cast<sqlite3_stmt*>(statement)) != 0) {
        Start(bound);
    } else {
        bound.timeIsUp = false;
        bound.deadline = Clock::time_point::max();
    }
    return 0;
}

} // namespace

namespace ReadLimit {

void setOutsideLimit(std::chrono::milliseconds limit) {
    g_outsideLimitMs.store(limit.count() > 0 ? limit.count() : 0, std::memory_order_relaxed);
}

std::chrono::milliseconds outsideLimit() {
    return std::chrono::milliseconds(g_outsideLimitMs.load(std::memory_order_relaxed));
}

void bound(Connection& connection, std::chrono::milliseconds limit) {
    sqlite3* db = connection.handle();
    if (db == nullptr)
        return;
    forget(db);
    if (limit.count() <= 0)
        return;
    auto owned = std::make_unique<Bound>(Bound{limit, Clock::now() + limit, false});
    Bound* bound = owned.get();
    {
        const std::lock_guard lock(g_mutex);
        g_bounds[db] = std::move(owned);
    }
    sqlite3_progress_handler(db, ProgressSteps, &OnProgress, bound);
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &OnStatement, bound);
}

void startCall(sqlite3* db) {
    if (Bound* bound = Find(db))
        Start(*bound);
}

bool timeIsUp(sqlite3* db, long long* limitMs) {
    const Bound* bound = Find(db);
    if (bound == nullptr || !bound->timeIsUp)
        return false;
    if (limitMs != nullptr)
        *limitMs = bound->limit.count();
    return true;
}

void forget(sqlite3* db) {
    if (db == nullptr)
        return;
    std::unique_ptr<Bound> gone;
    {
        const std::lock_guard lock(g_mutex);
        const auto found = g_bounds.find(db);
        if (found == g_bounds.end())
            return;
        gone = std::move(found->second);
        g_bounds.erase(found);
    }
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
}

} // namespace ReadLimit
