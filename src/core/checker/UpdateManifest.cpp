/*
 * Parses and checks the small signed manifest that describes an update archive: program key,
 * version, archive name, size and SHA-256. VerifyManifest checks the signature over the exact
 * bytes first, then parses them and compares the fields with what the caller expects.
 * CheckArchiveAgainstManifest afterwards compares a downloaded archive's size and hash with the
 * manifest. Each failure returns a sentence for the user naming the archive.
 */
#include "UpdateManifest.h"

#include "UpdateSignature.h"

#include "shared/VersionNumbers.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// The first line must be exactly this, after a trailing CR is removed.
const QByteArray header = QByteArrayLiteral("[UpdateManifest]");

bool isNameCharacter(char c, bool allowDot) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           (allowDot && c == '.');
}

// A program key or an archive's file name: plain characters only, never a path.
bool isPlainName(const QByteArray& text, bool allowDot) {
    // A leading dot refuses ".", ".." and hidden names even when dots are allowed; 128 bytes is
    // the longest name.
    if (text.isEmpty() || text.size() > 128 || text.startsWith('.'))
        return false;
    for (const char c : text) {
        if (!isNameCharacter(c, allowDot))
            return false;
    }
    return true;
}

// Digits only, no sign, no leading zeros beyond a single 0, at most max.
bool readCount(const QByteArray& text, qint64 max, qint64& value) {
    // Twelve digits keep the value below 10^12, so the multiplication cannot overflow qint64
    // before the max check; "007" is refused for its leading zero, while "0" alone reads as 0.
    if (text.isEmpty() || text.size() > 12 || (text.size() > 1 && text.startsWith('0')))
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value <= max;
}

QString versionText(qint64 version) {
    return IntToVersion(version);
}

} // namespace

std::expected<UpdateManifest, QString> UpdateManifest::parse(const QByteArray& text) {
    const auto refused = [](const QString& why) {
        return std::unexpected(QStringLiteral("The update manifest is not valid: ") + why + QLatin1Char('.'));
    };
    // The size is checked before splitting, so an oversized text is refused without parsing.
    if (text.size() > MaxBytes)
        return refused(QStringLiteral("it is too long"));
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // Trailing empty lines are dropped, so a final newline passes; a blank line in the middle is
    // refused as not a field.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty() || lines.first() != header)
        return refused(QStringLiteral("it does not begin with ") + QString::fromLatin1(header));
    UpdateManifest manifest;
    QSet<QByteArray> seen;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            return refused(QStringLiteral("line %1 is not a field").arg(i + 1));
        const QByteArray key = line.left(equals);
        const QByteArray value = line.mid(equals + 1);
        // Keys compare byte for byte, so "version" is not "Version" and fails below as an unknown
        // field.
        if (seen.contains(key))
            return refused(QStringLiteral("a field comes twice"));
        seen.insert(key);
        if (key == "Program") {
            if (!isPlainName(value, false))
                return refused(QStringLiteral("the program is not a program key"));
            manifest.program = QString::fromLatin1(value);
        } else if (key == "Version") {
            // Version 0 is refused as well as anything above MaxVersion.
            if (!readCount(value, MaxVersion, manifest.version) || manifest.version == 0)
                return refused(QStringLiteral("the version is not a version number"));
        } else if (key == "Archive") {
            if (!isPlainName(value, true))
                return refused(QStringLiteral("the archive is not a file name"));
            manifest.archive = QString::fromLatin1(value);
        } else if (key == "Size") {
            if (!readCount(value, MaxArchiveBytes, manifest.size) || manifest.size == 0)
                return refused(QStringLiteral("the size is not a size"));
        } else if (key == "SHA256") {
            const QByteArray digest = QByteArray::fromHex(value);
            // fromHex skips characters that are not hex digits, so the round trip through toHex is
            // what rejects them; toLower lets uppercase digits pass.
            if (value.size() != 64 || digest.size() != 32 || digest.toHex() != value.toLower())
                return refused(QStringLiteral("the SHA-256 is not 64 hexadecimal digits"));
            manifest.sha256 = digest;
        } else {
            return refused(QStringLiteral("an unknown field"));
        }
    }
    // Unknown and repeated keys already failed, so five distinct keys means each field came
    // exactly once.
    if (seen.size() != 5)
        return refused(QStringLiteral("a field is missing"));
    return manifest;
}

std::expected<UpdateManifest, QString> VerifyManifest(const QByteArray& text, const QByteArray& signature,
                                                      const QByteArray& publicKeyPem,
                                                      const ManifestExpectation& expected) {
    const QString name = expected.archive;
    // The signature covers the raw bytes, so it is checked before parsing and unsigned text is
    // never interpreted.
    if (!VerifySignedBytes(text, signature, publicKeyPem))
        return std::unexpected(QStringLiteral("The update file ") + name +
                               QStringLiteral(" is not signed, or its manifest was changed."));
    auto manifest = UpdateManifest::parse(text);
    if (!manifest)
        return manifest;
    // Both the program key and the archive name must match, so a signed manifest cannot serve
    // another archive or program.
    if (manifest->program != expected.program || manifest->archive != expected.archive)
        return std::unexpected(QStringLiteral("The update file ") + name + QStringLiteral(" is signed for ") +
                               manifest->archive + QStringLiteral(" of ") + manifest->program +
                               QStringLiteral(", not for this program."));
    if (manifest->version != expected.published)
        return std::unexpected(QStringLiteral("The update file ") + name + QStringLiteral(" holds version ") +
                               versionText(manifest->version) + QStringLiteral(", but version ") +
                               versionText(expected.published) + QStringLiteral(" is published."));
    // An installed version of 0 or less skips this check; an equal version passes.
    if (expected.installed > 0 && manifest->version < expected.installed)
        return std::unexpected(QStringLiteral("The update file ") + name + QStringLiteral(" holds version ") +
                               versionText(manifest->version) + QStringLiteral(", older than the installed ") +
                               versionText(expected.installed) + QLatin1Char('.'));
    return manifest;
}

std::expected<void, QString> CheckArchiveAgainstManifest(const QString& path, const UpdateManifest& manifest) {
    const QString refused = QStringLiteral("The update file ") + manifest.archive;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(refused + QStringLiteral(" cannot be read."));
    // The size comparison rejects a wrong file before any hashing.
    if (file.size() != manifest.size)
        return std::unexpected(
            refused +
            QStringLiteral(" has %1 bytes instead of the %2 its manifest names.").arg(file.size()).arg(manifest.size));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the whole open file; a read failure counts as a mismatch.
    if (!hash.addData(&file) || hash.result() != manifest.sha256)
        return std::unexpected(refused + QStringLiteral(" was changed: its SHA-256 is not the one signed."));
    return {};
}
