#pragma once

#include "engine/FileKind.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <expected>

struct sqlite3;

struct JetTableLoad {
    QString name;
    qint64 rows = 0;
};

struct JetLoadSummary {
    FileKind kind = FileKind::Unknown;
    QList<JetTableLoad> tables; // in the order of the file's catalog
    QStringList warnings;       // tables or values that could not be carried over
};

// Copies every user table of a Jet 3/4 (or ACE) file, read-only, into `target`: an open SQLite connection,
// usually in memory. Tables and columns keep their names; text and memo become TEXT, whole numbers and yes/no
// INTEGER (yes = 1), floating point, currency and decimal REAL, dates ISO text "yyyy-MM-dd hh:mm:ss", OLE and
// binary BLOB. Everything is written in one transaction: on an error nothing is left behind in `target`.
// A file that is not a readable Jet database (wrong kind, truncated, damaged) is an error message.
std::expected<JetLoadSummary, QString> LoadJetIntoSqlite(const QString& jetPath, sqlite3* target);

// The names of the user tables of a Jet file, in the order of its catalog, without reading a row of them.
// A file that is not a readable Jet database is an error message, as for LoadJetIntoSqlite.
std::expected<QStringList, QString> ReadJetTableNames(const QString& jetPath);

// Jet stores a date as days since 1899-12-30 with the time as fraction; before that day the whole part is
// negative while the time still counts forward. Empty for values outside the years 100 to 9999.
QString JetDateToIso(double value);
