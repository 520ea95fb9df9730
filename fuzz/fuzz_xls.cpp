// What of the .xls reading runs in the programs' own process, on any bytes: the scan for formula cells (our
// compound file and record walk) and the reading back of the helper's result. FreeXL itself runs in the helper
// process (files/XlsReader.h), where a fault of it ends as a message; fuzz it alone with HALVORN_FUZZ_FREEXL=1.
#include "FuzzInput.h"

#include "files/XlsFormulaCells.h"
#include "files/XlsReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = FuzzInputFile(data, size, ".xls");
    for (const XlsCell& cell : FindXlsFormulaCells(path))
        if (cell.row < 0 || cell.column < 0)
            __builtin_trap();

    const auto decoded =
        DecodeXlsResult(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!decoded && decoded.error().isEmpty())
        __builtin_trap();

    static const bool freexl = std::getenv("HALVORN_FUZZ_FREEXL") != nullptr;
    if (freexl)
        (void)ReadXlsInThisProcess(path);
    return 0;
}
