#include "SystemServices.h"

#include "Prompter.h"

#include <QByteArrayList>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUrl>

#include <algorithm>
#include <sys/vfs.h>

namespace {

// Magic numbers of network file systems as statfs reports them (linux/magic.h and friends), for
// when the mount table cannot be read. FUSE is not among them: a FUSE mount is as often a local
// disk (an NTFS drive) or an AppImage as a network share, and only its type name tells.
bool isNetworkFileSystemMagic(unsigned long type) {
    switch (type) {
    case 0x6969UL:     // NFS
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x517BUL:     // SMB
    case 0x564C4153UL: // NCP
    case 0x6B414653UL: // AFS
    case 0x5346414FUL: // OpenAFS
    case 0x01021997UL: // 9P
    case 0x47504653UL: // GPFS
    case 0x0BD00BD0UL: // Lustre
    case 0x19830326UL: // FhGFS/BeeGFS
    case 0x00C36400UL: // Ceph
        return true;
    default:
        return false;
    }
}

// The nearest existing folder at or above the path, so that a folder still to be created can
// be measured.
QString existingAncestor(const QString& path) {
    QFileInfo info(path);
    QString current = info.absoluteFilePath();
    while (!current.isEmpty() && !QFileInfo::exists(current)) {
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == current)
            break;
        current = parent;
    }
    return current;
}

} // namespace

bool FileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool IsNetworkFileSystem(const QByteArray& type) {
    static const QByteArrayList network{"nfs",    "nfs4",  "cifs", "smb3",  "smbfs",     "smb",     "ncpfs",
                                        "ncp",    "afs",   "9p",   "ceph",  "glusterfs", "lustre",  "gpfs",
                                        "beegfs", "davfs", "coda", "ocfs2", "gfs2",      "orangefs"};
    // FUSE file systems that reach another machine, by the name after "fuse.".
    static const QByteArrayList networkFuse{"sshfs",     "gvfsd-fuse", "smbnetfs", "rclone", "s3fs",    "curlftpfs",
                                            "glusterfs", "ceph-fuse",  "ceph",     "davfs",  "gcsfuse", "juicefs",
                                            "mfs",       "lizardfs",   "cvmfs",    "afpfs",  "webdavfs"};
    const QByteArray name = type.trimmed().toLower();
    if (name.startsWith("fuse."))
        return networkFuse.contains(name.mid(5));
    return network.contains(name);
}

bool IsNetworkPath(const QString& path) {
    if (path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\")))
        return true;
    const QString existing = existingAncestor(path);
    if (existing.isEmpty())
        return false;
    // The mount table names the file system, FUSE ones included ("fuse.sshfs", "fuseblk").
    const QStorageInfo storage(existing);
    if (storage.isValid() && !storage.fileSystemType().isEmpty())
        return IsNetworkFileSystem(storage.fileSystemType());
    struct statfs info {};
    if (statfs(QFile::encodeName(existing).constData(), &info) != 0)
        return false;
    return isNetworkFileSystemMagic(static_cast<unsigned long>(info.f_type));
}

qint64 FreeMegabytes(const QString& path) {
    if (path.isEmpty() || IsNetworkPath(path))
        return 0;
    const QStorageInfo storage(existingAncestor(path));
    if (!storage.isValid())
        return 0;
    return storage.bytesAvailable() / 1024 / 1024 + 1;
}

QString FileInFolder(const QString& folder, const QString& name) {
    const QString exact = folder + name;
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& file : files) {
        if (file.compare(name, Qt::CaseInsensitive) == 0)
            return folder + file;
    }
    return exact;
}

QString WithTrailingBackslash(const QString& text) {
    if (text.isEmpty() || text.endsWith(QLatin1Char('/')))
        return text;
    return text + QLatin1Char('/');
}

QString WithoutTrailingBackslash(const QString& text) {
    return text.endsWith(QLatin1Char('/')) ? text.chopped(1) : text;
}

QString CleanFileName(const QString& text) {
    QString result;
    bool afterPoint = false;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            result += c;
        } else if (afterPoint) {
            continue;
        } else if (c == QLatin1Char('.')) {
            result += c;
            afterPoint = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_')) {
            result += c;
        }
    }
    return result;
}

bool EnsureFolder(const QString& folder) {
    if (folder.isEmpty())
        return false;
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir::isAbsolutePath(folder) || QFileInfo::exists(folder))
        return false;
    return QDir().mkpath(folder) && QFileInfo(folder).isDir();
}

QString KeepPlainCharacters(const QString& text) {
    static const QString others = QStringLiteral(" @.:;{}[]()!#$%^&*-=+\\/?><,");
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain =
            (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || others.contains(c);
        if (plain)
            result += c;
    }
    return result;
}

void SortIntegers(QList<int>& list, int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, int(list.size()) - 1);
    if (first >= last)
        return;
    std::sort(list.begin() + first, list.begin() + last + 1);
}

bool OpenWebAddress(const QString& text) {
    const QUrl address(text.trimmed(), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        address.host().isEmpty())
        return false;
    return prompter().openDocument(address.toString(QUrl::FullyEncoded));
}
