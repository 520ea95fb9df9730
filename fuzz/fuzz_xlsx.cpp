// The .xlsx reader (libarchive and our XML reading) on any bytes: a sheet within the limits or a message.
#include "FuzzInput.h"

#include "files/XlsxReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto sheet = ReadXlsx(FuzzInputFile(data, size, ".xlsx"));
    if (sheet) {
        // The grid is padded and within the limits.
        qint64 cells = 0;
        for (const QStringList& row : sheet->rows) {
            if (row.size() != sheet->rows.first().size() || row.size() > kSheetMaxColumns)
                __builtin_trap();
            cells += row.size();
        }
        if (cells > kSheetMaxCells)
            __builtin_trap();
    } else if (sheet.error().isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
