#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Small operating-system services shared by both programs. Folder texts use '/' and
// "trailing backslash" means a trailing separator.

template <typename T> T Choose(bool flag, const T& ifTrue, const T& ifFalse) {
    return flag ? ifTrue : ifFalse;
}

// True when the path exists (a folder counts).
bool FileExists(const QString& path);

// Free megabytes of the file system holding the path, plus 1; 0 for a network folder or a path
// that cannot be measured.
qint64 FreeMegabytes(const QString& path);

// folder + name, or folder + the name of the file there that differs from it only in case (files
// come from systems that do not keep it); folder + name when there is neither. The folder ends
// with a separator.
QString FileInFolder(const QString& folder, const QString& name);

QString WithTrailingBackslash(const QString& text);
QString WithoutTrailingBackslash(const QString& text);

// Letters, digits, blank, '.', '-' and '_' are kept; after the first '.' only letters and digits.
QString CleanFileName(const QString& text);

// True when the folder exists at the end; creates every missing level of an absolute path.
bool EnsureFolder(const QString& folder);

// True when the path lies on a network file system (NFS, SMB/CIFS, sshfs and the like), or is
// written as a UNC path. A FUSE mount counts only when its type names a network file system: an
// NTFS drive ("fuseblk") or a mounted AppImage is local.
bool IsNetworkPath(const QString& path);
// The same test on a file system type name as the mount table gives it ("nfs4", "fuse.sshfs").
bool IsNetworkFileSystem(const QByteArray& type);

// The text without any character outside A-Z, a-z, 0-9, blank and @.:;{}[]()!#$%^&*-=+\/?><,
QString KeepPlainCharacters(const QString& text);

// Hands a web address (http or https, with a host) to the desktop. Anything else, which a book or
// a setting from outside could name, is refused. True when the address was opened.
bool OpenWebAddress(const QString& text);

// Sorts list[first..last] ascending in place.
void SortIntegers(QList<int>& list, int first, int last);
