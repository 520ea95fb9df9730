#pragma once

#include <QList>
#include <QString>

#include <expected>

// A keyed database file decrypted page by page into a plain SQLite file, for the recovery of a
// damaged book. The engine keeps each page encrypted (AES-256-CBC) with its IV and an HMAC-SHA1
// in the page's reserved bytes, and the file's salt in the first 16 bytes; a page whose HMAC
// does not match is written as zeros, so what reads the image sees no page that was changed.
// The image holds the book in the clear: write it only into a private folder and remove it.
struct PlainImage {
    qint64 pages = 0;         // whole pages written
    QList<qint64> unreadable; // pages written as zeros (their HMAC did not match)
    bool truncated = false;   // the file ended inside a page
};

// Writes the image of `path` to `imagePath`. A plain SQLite file is copied as it is. Fails when
// the file is too short, or when no page can be authenticated with the password's key (a wrong
// password, or a file of another kind).
std::expected<PlainImage, QString> WritePlainImage(const QString& path, const QString& password,
                                                   const QString& imagePath);
