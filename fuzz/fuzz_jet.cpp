// The Jet reader (mdbtools underneath) on any bytes: a load or a message, never a crash, a hang or a runaway.
#include "FuzzInput.h"

#include "files/JetReader.h"

#include <sqlcipher/sqlite3.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = FuzzInputFile(data, size, ".mdb");
    sqlite3* target = nullptr;
    if (sqlite3_open(":memory:", &target) != SQLITE_OK)
        return 0;
    const auto loaded = LoadJetIntoSqlite(path, target);
    if (!loaded && loaded.error().isEmpty())
        __builtin_trap(); // a failure always says why
    sqlite3_close(target);
    return 0;
}
