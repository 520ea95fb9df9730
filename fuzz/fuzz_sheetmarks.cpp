// Print marks from a customer's spreadsheet (print/SheetMarks.h), on any bytes, against a small book in memory
// keyed by part names: a refused workbook leaves the book as it was and says why; otherwise only the Print
// marks of parts the sheet names are set, as many as reported, and the names read are trimmed and distinct.
// .xls workbooks are read by a helper process (fuzz_xls covers what of them runs here): inputs that start as
// one are passed over.
#include "FuzzBook.h"
#include "FuzzInput.h"

#include "print/SheetMarks.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= 8 && std::memcmp(data, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0)
        return -1;
    (void)FuzzFolder();
    static FuzzBook* book = new FuzzBook(true);
    const QString path = FuzzInputFile(data, size, ".xlsx");
    // The column of the part names (B) and one beyond the sheet's.
    for (const int column : {2, 30}) {
        const auto names = ReadSheetPartNames(path, column);
        book->reset();
        const QList<QVariantList> before = book->rows();
        const MarkOutcome outcome = MarkFromSpreadsheet(book->connection(), path, column);
        const QList<QVariantList> after = book->rows();
        FUZZ_REQUIRE(names.has_value() == outcome.has_value());
        if (!outcome) {
            FUZZ_REQUIRE(!outcome.error().text.isEmpty());
            FUZZ_REQUIRE(after == before);
            continue;
        }
        FUZZ_REQUIRE(names->inOrder.size() == names->names.size() && names->examined >= names->inOrder.size());
        for (const QString& name : names->inOrder)
            FUZZ_REQUIRE(!name.isEmpty() && name == name.trimmed() && names->names.contains(name));
        qsizetype changed = 0;
        for (qsizetype row = 0; row < before.size(); ++row) {
            if (after.at(row) == before.at(row))
                continue;
            ++changed;
            FUZZ_REQUIRE(after.at(row).at(1).toLongLong() == 1 && after.at(row).at(0) == before.at(row).at(0));
            FUZZ_REQUIRE(names->names.contains(FuzzBook::parts().at(row).pentrac));
        }
        FUZZ_REQUIRE(changed == outcome->changed && outcome->examined == names->examined);
    }
    return 0;
}
