#pragma once

// Ties the database engine to this program: the page cache by use, and the last query opened
// remembered in the program state for error reports. Called once by each program at start.
void ConnectEngineToProgram(int cacheKiB);

// The page cache of the window, which searches the same book again and again.
inline constexpr int WindowCacheKiB = 65536;
// The page cache of a one-shot command, which reads what it needs once: the engine's default.
inline constexpr int CommandCacheKiB = 2000;
