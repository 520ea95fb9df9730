#pragma once

#include "engine/Connection.h"
#include "engine/FileKind.h"

// Opens any database file of the system by what its header says it is: a Jet file (the
// material database, legacy books) is loaded read-only into memory, a plain SQLite file opens
// without a key, and every other file is opened with the database password.
std::expected<FileKind, DbError> OpenDatabaseFile(Connection& connection, const QString& path, const QString& password);
