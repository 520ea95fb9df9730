// Adding a QPO file's quantities to a book (po/QpoReader.h), on any bytes, against a small book in memory: the
// quantities change only when the heading was found and everything was saved, and then only on parts that
// the file names, at most one part for each line reported added.
#include "FuzzBook.h"
#include "FuzzInput.h"

#include "po/QpoReader.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

namespace {

// The parts whose quantity the file could have reached: the file holds their list number or a part number.
bool namedInFile(const QByteArray& bytes, int row) {
    const FuzzBook::Part& part = FuzzBook::parts().at(row);
    for (const QString& name : {part.listNo, part.pentrac, part.zorvan})
        if (!name.isEmpty() && bytes.contains(name.toLatin1()))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)FuzzFolder();
    static FuzzBook* books[1] = {new FuzzBook(true)};
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = FuzzInputFile(data, size, ".QPO");
    for (FuzzBook* book : books) {
        book->reset();
        const QList<QVariantList> before = book->rows();
        const QpoAddResult result = AddQuantitiesFromQpo(book->connection(), path);
        const QList<QVariantList> after = book->rows();

        FUZZ_REQUIRE(result.status != QpoAddResult::Status::Missing);
        FUZZ_REQUIRE(result.added >= 0 && result.unknownNotListed >= 0);
        FUZZ_REQUIRE(result.unknownItems.size() <= QpoAddResult::MostListedUnknown);
        FUZZ_REQUIRE(result.unknownNotListed == 0 || result.unknownItems.size() == QpoAddResult::MostListedUnknown);
        FUZZ_REQUIRE(result.status == QpoAddResult::Status::NotSaved || result.error.isEmpty());
        if (result.status != QpoAddResult::Status::Read) {
            FUZZ_REQUIRE(after == before);
            FUZZ_REQUIRE(result.status == QpoAddResult::Status::NotSaved || result.added == 0);
            continue;
        }
        int changed = 0;
        for (qsizetype row = 0; row < before.size(); ++row) {
            // Only the quantity changes, and stays what the field holds.
            FUZZ_REQUIRE(after.at(row).at(1) == before.at(row).at(1) && after.at(row).at(2) == before.at(row).at(2));
            const qint64 qty = after.at(row).at(0).toLongLong();
            FUZZ_REQUIRE(qty >= -2147483647 && qty <= 2147483647);
            if (after.at(row) != before.at(row)) {
                ++changed;
                FUZZ_REQUIRE(namedInFile(bytes, int(row)));
            }
        }
        FUZZ_REQUIRE(changed <= result.added);
        // Every line reported is an item line of the file.
        FUZZ_REQUIRE(result.added + result.unknownItems.size() + result.unknownNotListed <=
                     bytes.count('\n') + bytes.count('\r') + 1);
    }
    return 0;
}
