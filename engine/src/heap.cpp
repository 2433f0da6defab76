#include "engine/heap.hpp"

#include "engine/thread_name.hpp"

#include <algorithm>
#include <cstddef>  // defines __GLIBC__ where glibc is the C library
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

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
constexpr unsigned kFaultThreads = 4;
std::uintptr_t huge_from = 0, huge_to = 0;

}  // namespace

void reserve_huge() {
    if (huge_to > huge_from) return;
    // Freeing does not hand the reserve back by itself; trim() does.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kReserve));
    mallopt(M_MMAP_MAX, 0);
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<std::uintptr_t>(sbrk(0)) + page - 1) & ~(page - 1);
    auto* grown = static_cast<unsigned char*>(std::malloc(kReserve));  // grows the heap
    const auto to = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(page - 1);
    if (grown != nullptr && to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0) {
        huge_from = from;
        huge_to = to;
        // The system clears each page at its first write, at about a gigabyte a second on a
        // virtual machine: done here by a few threads at once instead of by the rasteriser's
        // one thread as it clears the atlas.
        const unsigned parts = std::clamp(thread::processors() / 2, 1u, kFaultThreads);
        const std::size_t part = kReserve / parts;
        const auto fault = [=](unsigned i) {
            volatile unsigned char* p = grown + i * part;
            for (std::size_t at = 0; at < part; at += page) p[at] = 0;
        };
        std::vector<std::jthread> helpers;
        for (unsigned i = 1; i < parts; ++i) {
            try {
                helpers.emplace_back(fault, i);
            } catch (const std::system_error&) {
                fault(i);
            }
        }
        fault(0);
    }
    std::free(grown);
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
