#pragma once

#include "engine/FileKind.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>

// Books in a file format this program reads but does not keep books in: Jet files of the old
// program and plain (unkeyed) SQLite files.
bool IsOlderBookFormat(FileKind kind);

// The tables every price book has (Parts, Categories) that an older file lacks, read without
// converting it (for a Jet file, from its list of tables only); empty for a price book. A file
// that cannot be read is the reason why.
std::expected<QStringList, QString> MissingBookTables(const QString& path);

// Where the file in its old format is kept: path + ".jet-yyyyMMdd-hhmmss" (".sqlite-..." for a
// plain SQLite file), made unique.
QString ConvertedOriginalPath(const QString& path, FileKind kind, const QDateTime& now);

struct BookConversion {
    FileKind from = FileKind::Unknown;
    QString keptOriginal;
    QList<std::pair<QString, qint64>> tables; // name and rows, in the order of the file
};

// Copies every table and row of an older book into a new book keyed with the password, then
// puts the new book in the file's place and keeps the old file under ConvertedOriginalPath.
// Tables and columns keep their names; columns the empty book knows take its types, and an ID
// column with a unique whole number in every row becomes the table's auto-number key. The
// book's format version is left as it is. Runs on a worker thread while the Updating window
// shows the steps. On failure the file is left as it was.
std::expected<BookConversion, QString> ConvertBookFile(const QString& path, const QString& password,
                                                       const QDateTime& now = QDateTime::currentDateTime());
