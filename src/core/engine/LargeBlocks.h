#pragma once

#include <cstddef>
#include <new>

// Memory for large blocks: the rows of data sets and the engine's page cache. Blocks of 2 MB and
// more are aligned to 2 MB and marked for transparent huge pages, so that filling them costs a
// page fault per 2 MB instead of one per 4 KB (on virtual machines a fault costs far more than
// clearing the page). Smaller blocks come from the heap. HALVORN_NO_HUGE_PAGES set in the
// environment turns the huge pages off, for measuring what they bring (bench_book).
namespace LargeBlocks {

// Throws std::bad_alloc when there is no memory.
void* allocate(std::size_t bytes);
void release(void* block) noexcept;

} // namespace LargeBlocks
