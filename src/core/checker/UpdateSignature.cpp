/*
 * Checks Ed25519 detached signatures with OpenSSL against a PEM public key, which is either the
 * key linked into the program or one a test has installed. readKey turns the PEM text into a key
 * and accepts only Ed25519 keys. verifyWith runs the one-shot verification that every public entry
 * point ends in. VerifySignedBytes checks bytes held in memory; VerifySignature checks a file
 * through a memory map and words each failure for the user; VerifyUpdateSignature first reads the
 * signature file and then checks with the trusted key.
 */
#include "UpdateSignature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

extern "C" const char halvornUpdatePublicKey[];

namespace {

// Empty means the built-in key is in force; SetUpdatePublicKey with an empty text brings that
// state back.
QByteArray installedKey;

// Deleters that let unique_ptr free each OpenSSL object on every return path.
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// A raw Ed25519 signature is exactly 64 bytes.
constexpr int SignatureLength = 64;

} // namespace

QByteArray UpdatePublicKey() {
    return installedKey.isEmpty() ? QByteArray(halvornUpdatePublicKey) : installedKey;
}

void SetUpdatePublicKey(const QByteArray& pem) {
    installedKey = pem;
}

namespace {

// Empty text returns null without calling OpenSSL. A well-formed PEM key of another type, such as
// RSA, is refused as well.
std::unique_ptr<EVP_PKEY, KeyFree> readKey(const QByteArray& publicKeyPem) {
    if (publicKeyPem.isEmpty())
        return nullptr;
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())));
    std::unique_ptr<EVP_PKEY, KeyFree> key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

bool verifyWith(EVP_PKEY* key, const QByteArray& signature, const uchar* bytes, size_t size) {
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // Ed25519 in OpenSSL takes no digest and verifies in one call, so there is no Update step.
    // Only a result of 1 counts as a match.
    return context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key) == 1 &&
           EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), bytes, size) == 1;
}

} // namespace

bool HasUpdateKey() {
    return readKey(UpdatePublicKey()) != nullptr;
}

bool VerifySignedBytes(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKeyPem) {
    const auto key = readKey(publicKeyPem);
    // A wrong length fails here, before OpenSSL sees it.
    if (!key || signature.size() != SignatureLength)
        return false;
    // For an empty message this hands OpenSSL a pointer to a static byte, with size 0.
    static const uchar empty = 0;
    const uchar* bytes = message.isEmpty() ? &empty : reinterpret_cast<const uchar*>(message.constData());
    return verifyWith(key.get(), signature, bytes, size_t(message.size()));
}

std::expected<void, QString> VerifySignature(const QString& file, const QByteArray& signature,
                                             const QByteArray& publicKeyPem, const QString& shownName) {
    const QString name = shownName.isEmpty() ? QFileInfo(file).fileName() : shownName;
    const QString refused = QStringLiteral("The signature of ") + name + QStringLiteral(" does not match: ");
    const auto key = readKey(publicKeyPem);
    if (!key)
        return std::unexpected(QStringLiteral("No valid key for checking updates is built into this program."));
    if (signature.size() != SignatureLength)
        return std::unexpected(refused + QStringLiteral("the signature file is not a signature."));
    QFile data(file);
    if (!data.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("Cannot read ") + QDir::toNativeSeparators(file));
    // Ed25519 signs the whole message at once; a mapped file keeps a large archive off the heap.
    const qint64 size = data.size();
    const uchar* bytes = nullptr;
    static const uchar empty = 0;
    // An empty file cannot be mapped, so it is verified as zero bytes at a static address.
    if (size > 0) {
        bytes = data.map(0, size);
        if (!bytes)
            return std::unexpected(QStringLiteral("Cannot read ") + QDir::toNativeSeparators(file));
    } else {
        bytes = &empty;
    }
    if (!verifyWith(key.get(), signature, bytes, size_t(size)))
        return std::unexpected(refused + QStringLiteral("the file was changed or is incomplete."));
    return {};
}

std::expected<void, QString> VerifyUpdateSignature(const QString& file, const QString& signatureFile,
                                                   const QString& shownName) {
    QFile signature(signatureFile);
    if (!signature.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("The update file ") +
                               (shownName.isEmpty() ? QFileInfo(file).fileName() : shownName) +
                               QStringLiteral(" is not signed."));
    // It reads one byte more than a signature holds. A longer file then yields 65 bytes and fails
    // the length check instead of passing on its first 64.
    return VerifySignature(file, signature.read(SignatureLength + 1), UpdatePublicKey(), shownName);
}
