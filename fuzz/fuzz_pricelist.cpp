// The text price lists of the import (admin/PriceFileReader.h): the Pentrac list (fixed columns placed by its
// heading), the older Zorvan list, and the same reader behind "Comma Delimited file". The file is split into
// lines as the import splits it. Any bytes give items whose fields fit their columns and whose prices are
// finite and rounded to three places, or the one message of a file that is no price list.
#include "FuzzChecks.h"

#include "admin/PriceFileReader.h"
#include "shared/NumberText.h"

#include <QBuffer>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

void checkItem(const ImportedPart& item, const TextPriceListReader& reader) {
    FUZZ_REQUIRE(std::isfinite(item.price));
    FUZZ_REQUIRE(RoundTo(item.price, 3) == item.price);
    if (reader.pentracMode()) {
        FUZZ_REQUIRE(item.partno.size() <= 18 && item.partno == item.partno.trimmed());
        FUZZ_REQUIRE(item.pentracPartName == item.partno);
        FUZZ_REQUIRE(item.rawDescription.size() <= 35 && item.desc == item.rawDescription.trimmed());
        FUZZ_REQUIRE(item.unit.size() <= 2);
    } else {
        FUZZ_REQUIRE(item.partno.size() <= 6 && item.zorvan == item.partno && item.pentracPartName.isNull());
        FUZZ_REQUIRE(item.desc.size() <= 38);
    }
    FUZZ_REQUIRE(reader.descriptionColumn() >= 1 && reader.unitColumn() >= 1 && reader.priceColumn() >= 1);
}

// The lines as the import reads them: at most the longest line of a price list and its line end.
void readAll(const QByteArray& bytes, bool skipLaborLines) {
    QBuffer file;
    file.setData(bytes);
    FUZZ_REQUIRE(file.open(QIODevice::ReadOnly));
    TextPriceListReader reader(skipLaborLines);
    while (!file.atEnd()) {
        QByteArray line = file.readLine(TextPriceListReader::MaxLineLength + 3);
        if (!line.endsWith('\n') && !file.atEnd())
            return; // a line longer than any price list has: the import stops there
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        const auto item = reader.readLine(line);
        if (!item) {
            FUZZ_REQUIRE(item.error() == QLatin1String("Import file not correctly formatted."));
            return;
        }
        if (item->has_value()) {
            checkItem(**item, reader);
            // A labor line is no item when the labor comes from the material database.
            FUZZ_REQUIRE(!skipLaborLines || !line.startsWith(reader.pentracMode() ? "M=" : "99"));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    readAll(bytes, true);
    readAll(bytes, false);
    return 0;
}
