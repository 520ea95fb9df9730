#pragma once

#include <QString>

#include <expected>

// The engine's own row recovery, run by the sqlite3 program in processes of their own: it reads
// every table leaf page of a plain database image, whatever happened to the interior pages and
// the roots, and writes what it finds into a new plain database. Rows whose table it cannot tell
// (their root or the pages above them are gone) land in the table LostRowsTable: rootpgno, pgno,
// nfield (the number of values), id (the rowid), c0, c1, ...
//
// Run as a program and not linked: our engine is SQLCipher, a different build of the same
// library, and the two cannot share one process. The program is given the pages through the
// small module halvorn-page-source, since Debian's library is built without its own page table.
inline constexpr char LostRowsTable[] = "halvorn_lost_rows";

// Recovers the rows of imagePath into recoveredPath (which must not exist); both lie in a private
// folder. The error says what failed.
std::expected<void, QString> RecoverRows(const QString& imagePath, const QString& recoveredPath);

// Where the page module lies: beside the program, or in lib/halvorn-pricing of an installed copy.
// Empty when it is not there.
QString PageSourceModule();
