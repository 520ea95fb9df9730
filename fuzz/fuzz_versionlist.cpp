// The version list of the update check (checker/VersionList.h), as it comes from the network: any bytes read as
// a list or as nothing. The file and the same bytes in memory read alike; a list past the size limit reads as
// empty; a number is the key's value when that is a whole number, else 0; keys are found in any letter case.
#include "FuzzChecks.h"
#include "FuzzInput.h"

#include "checker/VersionList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// The keys of the [ZipVersion] lines of the text, as the checker asks for them.
QStringList keysIn(const QByteArray& text) {
    QStringList keys{QStringLiteral("PriceBook"), QStringLiteral("HalvVersion"), QStringLiteral("Matl")};
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && keys.size() < 64)
            keys << QString::fromUtf8(line.left(equals).trimmed());
    }
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const VersionList parsed = VersionList::parse(text);
    const VersionList read = VersionList::read(FuzzInputFile(data, size, ".ini"));
    if (size > size_t(VersionList::MaxBytes))
        FUZZ_REQUIRE(parsed.isEmpty() && read.isEmpty());
    FUZZ_REQUIRE(parsed.isEmpty() == read.isEmpty());
    for (const QString& key : keysIn(text)) {
        const qint64 number = parsed.number(key);
        FUZZ_REQUIRE(number == read.number(key));
        // Letter case (of the letters whose case maps one to one).
        const bool ascii = std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (ascii)
            FUZZ_REQUIRE(number == parsed.number(key.toUpper()) && number == parsed.number(key.toLower()));
    }
    if (size + 16 <= size_t(VersionList::MaxBytes))
        FUZZ_REQUIRE(parsed.isEmpty() || !VersionList::parse(text + "\n[ZipVersion]\n").isEmpty());
    // The first-line test looks at the first line only, in memory and in the file alike.
    const bool listed = VersionList::FirstLineIsVersionList(text);
    if (size <= 4096)
        FUZZ_REQUIRE(listed == IsVersionList(FuzzInputFile(data, size, ".ini")));
    FUZZ_REQUIRE(listed == VersionList::FirstLineIsVersionList(text + "\nanything else"));
    return 0;
}
