#pragma once

#include "engine/DbError.h"

#include <QString>

#include <expected>

// The schema of every database file of the program, built into the program: "PrbInit",
// "XPrbComp", "GroupsInit", "PrpInit", "PRBCats" and "Matl".
QString SchemaText(const QString& name);

// Makes a new database file from a schema (an existing file is replaced), keyed with password.
std::expected<void, DbError> CreateDatabaseFromSchema(const QString& path, const QString& schemaName,
                                                      const QString& password);
