// Restoring Print marks from a print settings file (print/PrintSettingsFile.h), on any bytes: a plain database
// of this program or an old Jet file. Against two small books in memory, one keyed by part names and
// one by part numbers: a refused file leaves the book as it was and says why; a restore changes only the Print
// mark (and the category, in a book keyed by part names), and no more parts than it reports.
#include "FuzzBook.h"
#include "FuzzInput.h"

#include "engine/FileKind.h"
#include "print/PrintSettingsFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bytes of no known kind in whole pages are taken for a keyed file: the engine's key check refuses every
    // mutation of one, after a key derivation that the sanitizers' allocator makes take seconds. Passed over.
    const QByteArrayView bytes(data, qsizetype(size));
    if (DetectFileKind(bytes.first(std::min<qsizetype>(bytes.size(), kFileKindHeaderBytes)), qint64(size)) ==
        FileKind::EncryptedSQLite)
        return -1;
    (void)FuzzFolder();
    static FuzzBook* books[2] = {new FuzzBook(true), new FuzzBook(false)};
    const QString path = FuzzInputFile(data, size, ".PRP");
    for (FuzzBook* book : books) {
        book->reset();
        // Some marks set, so that a restore also clears them.
        FUZZ_REQUIRE(book->connection().exec(QStringLiteral("UPDATE Parts SET PBinclude = ID % 2")));
        const QList<QVariantList> before = book->rows();
        const MarkOutcome outcome = RestorePrintSettings(book->connection(), path);
        const QList<QVariantList> after = book->rows();
        FUZZ_REQUIRE(!book->connection().inTransaction());
        if (!outcome) {
            FUZZ_REQUIRE(!outcome.error().text.isEmpty() && !outcome.error().caption.isEmpty());
            FUZZ_REQUIRE(after == before);
            continue;
        }
        qsizetype changed = 0;
        for (qsizetype row = 0; row < before.size(); ++row) {
            FUZZ_REQUIRE(after.at(row).at(0) == before.at(row).at(0)); // the quantity
            const qint64 mark = after.at(row).at(1).toLongLong();
            FUZZ_REQUIRE(mark == 0 || mark == 1);
            if (after.at(row) != before.at(row))
                ++changed;
        }
        FUZZ_REQUIRE(changed <= outcome->changed);
        FUZZ_REQUIRE(outcome->changed >= 0 && outcome->examined >= 0);
    }
    return 0;
}
