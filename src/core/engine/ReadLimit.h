#pragma once

#include <chrono>

struct sqlite3;
class Connection;

// A file from outside can hold anything, a view that never ends among it: no read of it may hang
// the program. A bounded connection ends every reading statement that runs longer than its
// limit, counted from the statement's start and again from every batch of rows a data set reads,
// with an error that says so. Writes (into files of the program's own) are not bounded.
namespace ReadLimit {

// The limit of reads of files from outside; the default suits a large book on a slow share.
// Tests shorten it.
void setOutsideLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds outsideLimit();

// Bounds the open connection (until it is closed) by the limit; zero lifts the bound.
void bound(Connection& connection, std::chrono::milliseconds limit = outsideLimit());

// The engine's side, for the connection and its data sets.
void startCall(sqlite3* db);
// True when the last statement ended because its time was up; its limit in milliseconds.
bool timeIsUp(sqlite3* db, long long* limitMs);
void forget(sqlite3* db);

} // namespace ReadLimit
