/*
 * Classifies a database file from its leading bytes and its length, and turns a kind into a name,
 * a page size or a problem message. DetectFileKindOfFile opens the file, reads at most
 * kFileKindHeaderBytes and passes them with the size to DetectFileKind. That function checks in a
 * fixed order: negative size, zero size, the plain SQLite signature, the Jet or ACE header with
 * its version byte, and last a length that is a whole number of 1 KB pages. Each function works
 * only on its arguments and shares no state with the others.
 */
#include "engine/FileKind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr char kSqliteMagic[] = "SQLite format 3"; // followed by a NUL byte in the file
constexpr char kJetMagic[] = "Standard Jet DB";
constexpr char kAceMagic[] = "Standard ACE DB";
// The signatures start after the four page-type bytes, and the version byte sits at 0x14, so a
// header needs at least 21 bytes before the Jet check runs.
constexpr qsizetype kJetMagicOffset = 4;
constexpr qsizetype kJetVersionOffset = 0x14;
// A file with no known header counts as encrypted only when its length divides by this, e.g. 8192
// bytes does and 8193 does not.
constexpr qint64 kCipherPageSize = 1024;

// The signature including its terminating NUL, so "Standard Jet DBX" does not pass.
bool HasSignatureAt(QByteArrayView bytes, qsizetype offset, const char* signature, qsizetype lengthWithNul) {
    // A view shorter than offset + lengthWithNul fails here instead of being read past its end.
    return bytes.size() >= offset + lengthWithNul &&
           bytes.sliced(offset, lengthWithNul) == QByteArrayView(signature, lengthWithNul);
}

} // namespace

FileKind DetectFileKind(QByteArrayView firstBytes, qint64 fileSize) {
    // Size is checked before any bytes, so a zero-length file is always Empty and never Unknown.
    if (fileSize < 0)
        return FileKind::Unreadable;
    if (fileSize == 0)
        return FileKind::Empty;
    if (HasSignatureAt(firstBytes, 0, kSqliteMagic, sizeof(kSqliteMagic)))
        return FileKind::SQLite;

    // A Jet header starts with the page type 0x00 0x01 0x00 0x00, then the signature.
    const bool jetStart = firstBytes.size() > kJetVersionOffset && firstBytes[0] == '\0' && firstBytes[1] == '\1' &&
                          firstBytes[2] == '\0' && firstBytes[3] == '\0';
    if (jetStart) {
        // Reading this byte is safe because jetStart already required more than 0x14 bytes.
        const auto version = static_cast<unsigned char>(firstBytes[kJetVersionOffset]);
        if (HasSignatureAt(firstBytes, kJetMagicOffset, kJetMagic, sizeof(kJetMagic))) {
            // Any Jet version other than 0 or 1 is Unknown and does not fall through to the
            // encrypted-length test.
            if (version == 0)
                return FileKind::Jet3;
            if (version == 1)
                return FileKind::Jet4;
            return FileKind::Unknown;
        }
        // ACE accepts versions 2 to 6 inclusive, e.g. 7 gives Unknown; a Jet-like start with
        // neither signature falls through to the length test.
        if (HasSignatureAt(firstBytes, kJetMagicOffset, kAceMagic, sizeof(kAceMagic)))
            return version >= 2 && version <= 6 ? FileKind::Ace : FileKind::Unknown;
    }

    // An SQLCipher file is random-looking from its first byte on; only its length tells.
    if (fileSize % kCipherPageSize == 0)
        return FileKind::EncryptedSQLite;
    return FileKind::Unknown;
}

FileKind DetectFileKindOfFile(const QString& path) {
    // Folders are rejected before any open is tried.
    if (path.isEmpty() || QFileInfo(path).isDir())
        return FileKind::Unreadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileKind::Unreadable;
    const qint64 size = file.size();
    const QByteArray head = file.read(kFileKindHeaderBytes);
    // A non-empty file that yields no bytes is Unreadable, not Unknown; a file shorter than 64
    // bytes simply yields fewer bytes.
    if (size > 0 && head.isEmpty())
        return FileKind::Unreadable;
    return DetectFileKind(head, size);
}

bool IsJetKind(FileKind kind) {
    return kind == FileKind::Jet3 || kind == FileKind::Jet4 || kind == FileKind::Ace;
}

int JetPageSize(FileKind kind) {
    switch (kind) {
    case FileKind::Jet3:
        return 2048;
    case FileKind::Jet4:
    case FileKind::Ace:
        return 4096;
    default:
        return 0;
    }
}

QString FileKindName(FileKind kind) {
    switch (kind) {
    case FileKind::Unreadable:
        return QStringLiteral("unreadable");
    case FileKind::Empty:
        return QStringLiteral("empty");
    case FileKind::Unknown:
        return QStringLiteral("unknown");
    case FileKind::Jet3:
        return QStringLiteral("Jet 3 (Access 97)");
    case FileKind::Jet4:
        return QStringLiteral("Jet 4 (Access 2000-2003)");
    case FileKind::Ace:
        return QStringLiteral("ACE (Access 2007 or later)");
    case FileKind::SQLite:
        return QStringLiteral("SQLite");
    case FileKind::EncryptedSQLite:
        return QStringLiteral("SQLCipher (encrypted SQLite)");
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return QStringLiteral("unknown");
}

// Only the three unusable kinds get a message, so callers can test the result for emptiness; the
// path is shown with native separators.
QString FileKindProblem(FileKind kind, const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    switch (kind) {
    case FileKind::Unreadable:
        return QStringLiteral("The file \"%1\" does not exist or cannot be read.").arg(shown);
    case FileKind::Empty:
        return QStringLiteral("The file \"%1\" is empty.").arg(shown);
    case FileKind::Unknown:
        return QStringLiteral("The file \"%1\" is not a database of a known kind.").arg(shown);
    default:
        return QString();
    }
}
