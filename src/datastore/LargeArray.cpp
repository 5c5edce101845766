#include "datastore/LargeArray.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace qarn::largearray {
namespace {

#ifdef __linux__
// Smaller arrays stay on the heap; larger ones get pages of their own, in whole huge pages.
constexpr std::size_t pagedFrom = std::size_t{1} << 20;
constexpr std::size_t hugePage = std::size_t{2} << 20;

bool paged(std::size_t capacity) {
    return capacity >= pagedFrom;
}

// Fresh pages starting on a huge-page boundary, so that all of them can be huge.
void* mapAligned(std::size_t bytes) {
    void* mapped = mmap(nullptr, bytes + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + hugePage - 1) & ~(hugePage - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    if (const std::size_t after = start + bytes + hugePage - (aligned + bytes); after > 0)
        munmap(reinterpret_cast<void*>(aligned + bytes), after);
    return reinterpret_cast<void*>(aligned);
}
#endif

}  // namespace

void* grow(void* data, std::size_t capacity, std::size_t used, std::size_t& bytes) {
#ifdef __linux__
    if (paged(bytes)) {
        bytes = (bytes + hugePage - 1) & ~(hugePage - 1);
        void* grown = nullptr;
        if (paged(capacity)) {
            // The kernel moves the pages; nothing is copied.
            grown = mremap(data, capacity, bytes, MREMAP_MAYMOVE);
            if (grown == MAP_FAILED) throw std::bad_alloc();
        } else {
            grown = mapAligned(bytes);
            if (used) std::memcpy(grown, data, used);
            std::free(data);
        }
        // Where huge pages are off this does nothing.
        madvise(grown, bytes, MADV_HUGEPAGE);
        return grown;
    }
#else
    (void)capacity;
    (void)used;
#endif
    void* grown = std::realloc(data, bytes);
    if (!grown) throw std::bad_alloc();
    return grown;
}

void release(void* data, std::size_t capacity) {
    if (!data) return;
#ifdef __linux__
    if (paged(capacity)) {
        munmap(data, capacity);
        return;
    }
#endif
    (void)capacity;
    std::free(data);
}

}  // namespace qarn::largearray
