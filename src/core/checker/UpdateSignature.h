#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

// Update archives are installed only when their detached Ed25519 signature ("<archive>.sig", the
// 64 raw bytes that tools/sign-update writes) verifies against the public key built into the
// programs. The signature covers every byte of the archive, so a tampered or truncated file fails.

// The trusted public key (PEM). Built in at configure time from the key file of the build.
QByteArray UpdatePublicKey();
// Tests trust a key of their own; an empty text puts the built-in key back.
void SetUpdatePublicKey(const QByteArray& pem);

// A usable key is built in (or set by a test). Without one nothing can be installed, so nothing
// is offered either.
bool HasUpdateKey();

// A signature of bytes held in memory (the update manifest).
bool VerifySignedBytes(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKeyPem);

// The error text says what is wrong in words a user can pass on; it names the archive by
// shownName (the published name), or by the file's own name when that is empty.
std::expected<void, QString> VerifySignature(const QString& file, const QByteArray& signature,
                                             const QByteArray& publicKeyPem, const QString& shownName = QString());
// Verifies file against the signature file with the trusted key.
std::expected<void, QString> VerifyUpdateSignature(const QString& file, const QString& signatureFile,
                                                   const QString& shownName = QString());
