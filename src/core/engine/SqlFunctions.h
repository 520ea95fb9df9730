#pragma once

#include <QString>
#include <QVariant>

struct sqlite3;

// Registers the functions the program's queries use beyond SQLite's own, with the meaning they
// have in the Basic dialect of the older files: MID(text, start[, length]) (1-based, characters),
// LEN(text) (characters) and VAL(text) (the leading number of a text). TRIM, LTRIM and RTRIM are
// SQLite's own and already remove spaces only, as Basic does. LIKE ignores the case of every
// letter (see CaseInsensitiveLike.h). Returns the SQLite result code.
int RegisterCompatibilityFunctions(sqlite3* db);

// Basic's Val: the number at the start of a text, skipping blanks, tabs and line feeds anywhere,
// with sign, decimal point, exponent (E or D) and &H / &O prefixes; 0 when there is none.
// An integer (qint64) when the text had no point or exponent, otherwise a double.
QVariant BasicVal(const QString& text);
