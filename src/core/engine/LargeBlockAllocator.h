#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

// An allocator for the large in-memory results of data sets: blocks of several megabytes are
// aligned to 2 MB and marked for transparent huge pages, so that filling 100,000 rows costs a
// few hundred page faults instead of tens of thousands. Small blocks come from the heap as usual.
template <typename T> struct LargeBlockAllocator {
    using value_type = T;

    LargeBlockAllocator() = default;
    template <typename U> LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < hugeThreshold) {
            if (void* p = std::malloc(bytes))
                return static_cast<T*>(p);
            throw std::bad_alloc();
        }
        const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
        void* p = std::aligned_alloc(hugePage, rounded);
        if (!p)
            throw std::bad_alloc();
        madvise(p, rounded, MADV_HUGEPAGE);
        return static_cast<T*>(p);
    }

    void deallocate(T* p, std::size_t) noexcept { std::free(p); }

    template <typename U> bool operator==(const LargeBlockAllocator<U>&) const noexcept { return true; }

private:
    static constexpr std::size_t hugePage = 2u * 1024u * 1024u;
    static constexpr std::size_t hugeThreshold = 4u * hugePage;
};
