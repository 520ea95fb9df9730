#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

// What a release signs: a small text published beside each update archive as
// "<archive>.manifest", with its Ed25519 signature as "<archive>.manifest.sig" (tools/sign-update
// writes both). The signature alone only says that the maker once published some bytes; the
// manifest says which program, which version and which file those bytes are, so an old signed
// release, or another program's archive, cannot be passed off as the update asked for.
//
//   [UpdateManifest]
//   Program=HalvornPricing
//   Version=20300
//   Archive=HalvornPricing.zip
//   Size=45012345
//   SHA256=<64 hexadecimal digits>
struct UpdateManifest {
    static constexpr qint64 MaxBytes = 4096;
    static constexpr qint64 SignatureBytes = 64;
    static constexpr qint64 MaxArchiveBytes = qint64(4) << 30; // 4 GiB
    static constexpr qint64 MaxVersion = 999999999;

    QString program;    // the key of the version list ("HalvornPricing", "SprindleData")
    qint64 version = 0; // as the version list writes it (20300 for 2.3.0)
    QString archive;    // the published file name
    qint64 size = 0;
    QByteArray sha256; // 32 bytes

    // Reads the text; refuses anything but the five fields, each once and within its limits.
    static std::expected<UpdateManifest, QString> parse(const QByteArray& text);
};

// What the installer expects of an archive before it downloads it.
struct ManifestExpectation {
    QString program;
    QString archive;
    qint64 published = 0; // the version list's number for the program
    qint64 installed = 0; // the installed version (0: unknown)
};

// The manifest must be signed by the trusted key, name the program and the archive, carry the
// version the list publishes, and not be older than what is installed (equal is a repair). The
// error says why, in words a user can pass on.
std::expected<UpdateManifest, QString> VerifyManifest(const QByteArray& text, const QByteArray& signature,
                                                      const QByteArray& publicKeyPem,
                                                      const ManifestExpectation& expected);

// The downloaded archive has the manifest's size and SHA-256.
std::expected<void, QString> CheckArchiveAgainstManifest(const QString& path, const UpdateManifest& manifest);
