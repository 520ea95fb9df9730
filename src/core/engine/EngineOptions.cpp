#include "engine/EngineOptions.h"

#include "engine/LargeBlocks.h"

#include <sqlcipher/sqlite3.h>

#include <QtGlobal>

#include <atomic>
#include <system_error>
#include <thread>

namespace {

std::atomic<int> g_cacheKiB{65536};
std::function<void(const QString&)> g_queryObserver;

} // namespace

namespace EngineOptions {

bool reservePageCache(int kib) {
    // Pages of the encrypted files, with the engine's header of each cached page.
    constexpr int PageBytes = 1024;
    int header = 0;
    if (kib <= 0 || sqlite3_config(SQLITE_CONFIG_PCACHE_HDRSZ, &header) != SQLITE_OK)
        return false;
    const int slot = (PageBytes + header + 7) / 8 * 8;
    const int slots = int(qint64(kib) * 1024 / slot);
    void* memory = nullptr;
    try {
        memory = LargeBlocks::allocate(size_t(slots) * size_t(slot));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The engine keeps the memory to the end of the process.
    if (sqlite3_config(SQLITE_CONFIG_PAGECACHE, memory, slot, slots) != SQLITE_OK) {
        LargeBlocks::release(memory);
        return false;
    }
    // Setting the engine up goes through all of that memory once: it is done on a thread of its
    // own meanwhile (the first open derives its key first), rather than by the first open.
    try {
        std::thread([] { sqlite3_initialize(); }).detach();
    } catch (const std::system_error&) {
        // No thread: the first open sets the engine up itself.
    }
    return true;
}

bool dropMemoryStatistics() {
    return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
}

void setCacheKiB(int kib) {
    g_cacheKiB.store(kib > 0 ? kib : 0, std::memory_order_relaxed);
}

int cacheKiB() {
    return g_cacheKiB.load(std::memory_order_relaxed);
}

void setQueryObserver(std::function<void(const QString&)> observer) {
    g_queryObserver = std::move(observer);
}

void notifyQueryOpened(const QString& sql) {
    if (g_queryObserver)
        g_queryObserver(sql);
}

} // namespace EngineOptions
