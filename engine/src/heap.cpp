#include "engine/heap.hpp"

#include <cstddef>  // defines __GLIBC__ where glibc is the C library
#include <cstdint>
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace engine::heap {

#ifdef __GLIBC__

namespace {

constexpr std::size_t kReserve = std::size_t{96} << 20;  // the atlas, the frame's buffers, room
constexpr int kMappings = 65536;                         // glibc's own limit of mapped chunks
constexpr int kTrimThreshold = 128 * 1024;               // glibc's own default
std::uintptr_t huge_from = 0, huge_to = 0;

}  // namespace

void reserve_huge() {
    if (huge_to > huge_from) return;
    // Freeing does not hand the reserve back by itself; trim() does.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kReserve));
    mallopt(M_MMAP_MAX, 0);
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<std::uintptr_t>(sbrk(0)) + page - 1) & ~(page - 1);
    void* volatile grown = std::malloc(kReserve);  // grows the heap, touching nothing; volatile: kept
    std::free(grown);
    const auto to = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(page - 1);
    if (to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0) {
        huge_from = from;
        huge_to = to;
    }
}

void trim() {
    if (huge_to > huge_from) {
        madvise(reinterpret_cast<void*>(huge_from), huge_to - huge_from, MADV_NOHUGEPAGE);
        huge_from = huge_to = 0;
        mallopt(M_MMAP_MAX, kMappings);
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    }
    malloc_trim(0);
}

#else

void reserve_huge() {}
void trim() {}

#endif

}  // namespace engine::heap
