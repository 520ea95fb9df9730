/*
 * Serves blocks under 2 MB, or any block when huge pages are off, from malloc, and others from 2
 * MB-aligned memory advised for huge pages; release frees both with free.
 */
#include "LargeBlocks.h"

#include <QtGlobal>

#include <cstdlib>

#include <sys/mman.h>

namespace {

constexpr std::size_t HugePage = 2u * 1024u * 1024u;

} // namespace

void* LargeBlocks::allocate(std::size_t bytes) {
    static const bool huge = qEnvironmentVariableIsEmpty("HALVORN_NO_HUGE_PAGES");
    if (bytes == 0)
        bytes = 1;
    if (!huge || bytes < HugePage) {
        if (void* p = std::malloc(bytes))
            return p;
        throw std::bad_alloc();
    }
    // Rounded up to whole huge pages, e.g. 5 MB becomes 6 MB.
    const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    void* p = std::aligned_alloc(HugePage, rounded);
    if (!p)
        throw std::bad_alloc();
    madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

void LargeBlocks::release(void* block) noexcept {
    std::free(block);
}
