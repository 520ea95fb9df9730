#include "book/EngineSetup.h"

#include "app/AppState.h"
#include "engine/EngineOptions.h"

void ConnectEngineToProgram(int cacheKiB) {
    (void)EngineOptions::dropMemoryStatistics();
    EngineOptions::setCacheKiB(cacheKiB);
    // A large cache is filled at once when a book opens: its memory comes in large pages.
    if (cacheKiB > CommandCacheKiB)
        (void)EngineOptions::reservePageCache(cacheKiB);
    EngineOptions::setQueryObserver([](const QString& sql) { App().lastQueryText = sql; });
}
