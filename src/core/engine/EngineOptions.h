#pragma once

#include <QString>

#include <functional>

// What the program tells the engine, once at start. The engine reads no settings and no program
// state of its own: the password comes with each open, the rest is given here.
namespace EngineOptions {

// The page cache of each connection opened from now on, in KiB. A window that searches one book
// again and again keeps a large one; a one-shot command does not pay to fill it.
void setCacheKiB(int kib);
int cacheKiB();

// Takes the memory of a page cache of `kib` for the whole process at once, in large pages (see
// LargeBlocks): filling a large cache page by page from the heap costs a page fault for every few
// pages read. Serves the pages of encrypted files (1 KB); the engine is set up on a thread of its
// own meanwhile. Only before the first connection opens; false when it is too late or the memory
// is not there (the heap then serves as before).
bool reservePageCache(int kib);

// Stops the engine's process-wide memory statistics, which no one here reads: they take one lock
// for every allocation of every connection, so threads writing books each on their own connection
// would queue on it. Only before the first connection opens; false when it is too late.
bool dropMemoryStatistics();

// Told the text of every query a data set opens (kept for error reports).
void setQueryObserver(std::function<void(const QString&)> observer);
void notifyQueryOpened(const QString& sql);

} // namespace EngineOptions
