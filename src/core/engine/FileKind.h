#pragma once

#include <QByteArrayView>
#include <QString>

// What a database file is, judged by its first bytes and its length alone.
enum class FileKind {
    Unreadable,      // missing, a folder, or no permission to read
    Empty,           // zero bytes
    Unknown,         // none of the kinds below
    Jet3,            // "Standard Jet DB", version byte 0 (Access 97), 2 KB pages
    Jet4,            // "Standard Jet DB", version byte 1 (Access 2000-2003), 4 KB pages
    Ace,             // "Standard ACE DB", version byte 2-6 (Access 2007 and later), 4 KB pages
    SQLite,          // plain SQLite ("SQLite format 3")
    EncryptedSQLite, // no known header but a whole number of 1 KB pages: taken as an SQLCipher file
};

// How many leading bytes DetectFileKind looks at; fewer are fine for short files.
inline constexpr qsizetype kFileKindHeaderBytes = 64;

FileKind DetectFileKind(QByteArrayView firstBytes, qint64 fileSize);
FileKind DetectFileKindOfFile(const QString& path);

// Jet files of every version that the Jet reader loads.
bool IsJetKind(FileKind kind);
// Page size of a Jet kind, 0 for others.
int JetPageSize(FileKind kind);

// A short name for listings ("Jet 4 (Access 2000-2003)").
QString FileKindName(FileKind kind);
// The message for a file that cannot be used (unreadable, empty, unknown); empty for the others.
QString FileKindProblem(FileKind kind, const QString& path);
