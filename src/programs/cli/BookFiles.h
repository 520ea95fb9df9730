#pragma once

#include "CommandFailure.h"

#include <QString>

#include <expected>

class Connection;

// Opens a price book for a command (this program's, a plain SQLite or a Jet file): the file
// must be there and prove that it is a price book before anything is read or written from it.
std::expected<void, Failure> OpenPriceBook(Connection& connection, const QString& path);

// A file from outside that does not serve its reader: "PATH: not a KIND: PROBLEM".
Failure NotAKindFailure(const QString& path, const QString& kind, const QString& problem);
