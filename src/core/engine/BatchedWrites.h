#pragma once

// The file layer the engine writes database files through: pages written one after another (a
// commit writes its pages in file order) are gathered and written to the file in one call, not
// one call per page. The gathered bytes reach the file before the engine syncs the file, asks its
// size, reads any of them, truncates it, lets its lock go or closes it, so the engine and every
// other reader see the file as if each page had been written at once. An error writing them is
// the error of that call, or, where the engine does not look at that call's result (its hints,
// letting a lock go), of the next call whose result it reads: the transaction fails and is rolled
// back, never committed without them. Journals and temporary files are written as they come.
namespace BatchedWrites {

// The name to open database files with; the layer is registered over the engine's default on
// first use. Null when it could not be registered (the files are then opened without it).
const char* vfsName();

// Bytes gathered at most before they are written: 64 pages of the books (the default layer
// writes no more than 128 KiB in one call).
inline constexpr int MaxPendingBytes = 64 * 1024;

} // namespace BatchedWrites
