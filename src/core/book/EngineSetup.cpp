#include "book/EngineSetup.h"

#include "app/AppState.h"
#include "engine/EngineOptions.h"

void ConnectEngineToProgram(int cacheKiB) {
    EngineOptions::setCacheKiB(cacheKiB);
    EngineOptions::setQueryObserver([](const QString& sql) { App().lastQueryText = sql; });
}
