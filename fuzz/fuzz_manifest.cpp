// The signed manifest of an update archive as it comes from the update host: any bytes are either
// refused or give fields within their limits, and nothing verifies without the key's signature.
#include "checker/UpdateManifest.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

bool plainName(const QString& name, bool allowDot) {
    if (name.isEmpty() || name.size() > 128 || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!letter && c != QLatin1Char('_') && c != QLatin1Char('-') && !(allowDot && c == QLatin1Char('.')))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto manifest = UpdateManifest::parse(text);
    if (manifest) {
        if (text.size() > UpdateManifest::MaxBytes || !plainName(manifest->program, false) ||
            !plainName(manifest->archive, true) || manifest->version < 1 ||
            manifest->version > UpdateManifest::MaxVersion || manifest->size < 1 ||
            manifest->size > UpdateManifest::MaxArchiveBytes || manifest->sha256.size() != 32)
            __builtin_trap();
    } else if (manifest.error().isEmpty()) {
        __builtin_trap();
    }
    // Without a key and a signature nothing is accepted, whatever the text says.
    const ManifestExpectation expected{manifest ? manifest->program : QString(),
                                       manifest ? manifest->archive : QString(), manifest ? manifest->version : 0, 0};
    if (VerifyManifest(text, text.left(64), QByteArray(), expected))
        __builtin_trap();
    return 0;
}
