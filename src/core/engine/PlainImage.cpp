/*
 * Writes a decrypted copy of a database file to another path. WritePlainImage reads the first 16
 * bytes: a plain SQLite header means the file is copied unchanged; otherwise they are the salt,
 * the page key comes from KeyDerivation, and PageCipher derives an HMAC key from it. The page size
 * is found by trying sizes until one of the first pages authenticates. Each whole page is then
 * checked, decrypted into one buffer and written; a page that fails is written as zeros and listed
 * in the result.
 */
#include "PlainImage.h"

#include "engine/KeyDerivation.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <QFile>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int SaltBytes = KeyDerivation::SaltBytes;
// Within a page's reserve the IV comes first, at pageSize - ReserveBytes, and the HMAC right after
// it.
constexpr int IvBytes = 16;
constexpr int HmacBytes = 20;
// IV and HMAC, rounded up to the cipher's block.
constexpr int ReserveBytes = 48;
// The HMAC key is derived from the page key with the salt masked by this byte, in two rounds.
constexpr unsigned char HmacSaltMask = 0x3a;
constexpr int HmacKeyRounds = 2;
// What an unencrypted file starts with; it also replaces the salt at the start of decrypted page
// 1.
constexpr QByteArrayView PlainHeader("SQLite format 3\0", 16);

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

class PageCipher {
public:
    // On a failed HMAC key derivation the key is wiped and ready() turns false.
    PageCipher(KeyDerivation::Secret key, const QByteArray& salt)
        : m_key(std::move(key)) {
        QByteArray hmacSalt = salt;
        for (char& byte : hmacSalt)
            byte = char(static_cast<unsigned char>(byte) ^ HmacSaltMask);
        m_hmacKey.resize(KeyDerivation::KeyBytes);
        if (PKCS5_PBKDF2_HMAC_SHA1(m_key.data(), int(m_key.size()),
                                   reinterpret_cast<const unsigned char*>(hmacSalt.data()), int(hmacSalt.size()),
                                   HmacKeyRounds, KeyDerivation::KeyBytes,
                                   reinterpret_cast<unsigned char*>(m_hmacKey.data())) != 1)
            m_hmacKey.wipe();
    }

    bool ready() const { return !m_key.isEmpty() && !m_hmacKey.isEmpty(); }

    // Decrypts one page of pageSize bytes in place into `plain`; false when its HMAC differs.
    bool decrypt(const char* page, int pageSize, qint64 pageNumber, char* plain) const {
        // Page 1 begins with the salt, which is neither encrypted nor authenticated.
        const int start = pageNumber == 1 ? SaltBytes : 0;
        // E.g. at 1024-byte pages: data in bytes 0-975 (16-975 on page 1), IV in 976-991, HMAC in
        // 992-1011.
        const int dataEnd = pageSize - ReserveBytes;
        const auto* in = reinterpret_cast<const unsigned char*>(page);
        // The HMAC covers the data and the IV, and only a matching page is decrypted.
        if (!authentic(in + start, dataEnd - start + IvBytes, pageNumber, in + dataEnd + IvBytes))
            return false;
        std::unique_ptr<EVP_CIPHER_CTX, CipherFree> context(EVP_CIPHER_CTX_new());
        int written = 0;
        int finalBytes = 0;
        auto* out = reinterpret_cast<unsigned char*>(plain);
        // AES-256-CBC with the page's own IV and padding off, since the data length is a whole
        // number of 16-byte blocks at every candidate page size.
        if (!context ||
            EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr,
                               reinterpret_cast<const unsigned char*>(m_key.data()), in + dataEnd) != 1 ||
            EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
            EVP_DecryptUpdate(context.get(), out + start, &written, in + start, dataEnd - start) != 1 ||
            EVP_DecryptFinal_ex(context.get(), out + start + written, &finalBytes) != 1)
            return false;
        // Page 1's salt bytes are left unwritten by the decryption and get the plain header, so
        // the image reads as an ordinary SQLite file.
        if (pageNumber == 1)
            std::copy(PlainHeader.begin(), PlainHeader.end(), plain);
        // The reserve is zeroed so no IV or HMAC bytes reach the image.
        std::fill(plain + dataEnd, plain + pageSize, '\0');
        return true;
    }

private:
    bool authentic(const unsigned char* data, int size, qint64 pageNumber, const unsigned char* stored) const {
        // The page number follows the page's bytes, little-endian.
        std::vector<unsigned char> message(data, data + size);
        // Only the low 32 bits of the page number are appended, e.g. page 2 adds 02 00 00 00.
        const auto number = quint32(pageNumber);
        for (int shift = 0; shift < 32; shift += 8)
            message.push_back(static_cast<unsigned char>(number >> shift));
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int length = 0;
        if (HMAC(EVP_sha1(), m_hmacKey.data(), int(m_hmacKey.size()), message.data(), message.size(), digest.data(),
                 &length) == nullptr ||
            length < unsigned(HmacBytes))
            return false;
        // Constant-time comparison of the first HmacBytes bytes of the digest.
        return CRYPTO_memcmp(digest.data(), stored, HmacBytes) == 0;
    }

    KeyDerivation::Secret m_key;
    KeyDerivation::Secret m_hmacKey;
};

// The page size is not stored in the clear: it is the size at which the first pages authenticate.
int DetectPageSize(QFile& file, const PageCipher& cipher) {
    // Sizes are tried in this order; the first one at which any of pages 1 to 4 authenticates
    // wins.
    static constexpr std::array<int, 8> Candidates = {1024, 4096, 2048, 8192, 16384, 32768, 65536, 512};
    for (const int size : Candidates) {
        for (qint64 page = 1; page <= 4; ++page) {
            // A file too short for a page at this size ends the tries for this size only, not the
            // search.
            if (!file.seek((page - 1) * size))
                break;
            const QByteArray bytes = file.read(size);
            if (bytes.size() < size)
                break;
            QByteArray plain(size, '\0');
            if (cipher.decrypt(bytes.constData(), size, page, plain.data()))
                return size;
        }
    }
    return 0;
}

std::expected<PlainImage, QString> CopyPlainFile(QFile& source, const QString& imagePath) {
    // The source is closed before copying, and an existing image is removed first because
    // QFile::copy does not overwrite.
    source.close();
    QFile::remove(imagePath);
    if (!QFile::copy(source.fileName(), imagePath))
        return std::unexpected(QStringLiteral("Cannot write %1").arg(imagePath));
    PlainImage image;
    image.pages = source.size() / 1024;
    return image;
}

} // namespace

std::expected<PlainImage, QString> WritePlainImage(const QString& path, const QString& password,
                                                   const QString& imagePath) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("Cannot read %1").arg(path));
    const QByteArray salt = source.read(SaltBytes);
    if (salt.size() < SaltBytes)
        return std::unexpected(QStringLiteral("%1 is too short to be a database").arg(path));
    // A plain header means no password is needed; the file is copied unchanged.
    if (QByteArrayView(salt) == PlainHeader)
        return CopyPlainFile(source, imagePath);

    const QByteArray passwordBytes = password.toUtf8();
    // The key comes from the cache when it was derived or prefetched before.
    const PageCipher cipher(KeyDerivation::key(passwordBytes, salt), salt);
    if (!cipher.ready())
        return std::unexpected(QStringLiteral("The key of %1 could not be derived").arg(path));
    const int pageSize = DetectPageSize(source, cipher);
    if (pageSize == 0)
        return std::unexpected(QStringLiteral("No page of %1 could be read with the database password").arg(path));

    QFile image(imagePath);
    if (!image.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return std::unexpected(QStringLiteral("Cannot write %1").arg(imagePath));
    PlainImage result;
    const qint64 size = source.size();
    // A trailing partial page is neither decrypted nor written, e.g. 10000 bytes at 4096-byte
    // pages gives 2 pages and truncated true.
    result.truncated = size % pageSize != 0;
    QByteArray plain(pageSize, '\0');
    // DetectPageSize left the read position elsewhere.
    if (!source.seek(0))
        return std::unexpected(QStringLiteral("Cannot read %1").arg(path));
    for (qint64 page = 1; page * pageSize <= size; ++page) {
        const QByteArray bytes = source.read(pageSize);
        if (bytes.size() < pageSize)
            return std::unexpected(QStringLiteral("Cannot read %1").arg(path));
        // A failing page is written as zeros, keeping later pages at their offsets, and its number
        // is recorded.
        if (!cipher.decrypt(bytes.constData(), pageSize, page, plain.data())) {
            plain.fill('\0');
            result.unreadable << page;
        }
        if (image.write(plain) != pageSize)
            return std::unexpected(QStringLiteral("Cannot write %1").arg(imagePath));
        ++result.pages;
    }
    // Clears the last decrypted page from memory before returning.
    plain.fill('\0');
    if (!image.flush())
        return std::unexpected(QStringLiteral("Cannot write %1").arg(imagePath));
    return result;
}
