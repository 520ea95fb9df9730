#include "engine/EngineOptions.h"

#include <atomic>

namespace {

std::atomic<int> g_cacheKiB{65536};
std::function<void(const QString&)> g_queryObserver;

} // namespace

namespace EngineOptions {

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
