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
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
std::uintptr_t huge_from = 0, huge_to = 0;
std::vector<std::jthread> populating;  // the reserve's pages, faulted in the background
std::jthread trimming;                  // a trim started by trim_behind()

void wait_for_trim() {
    if (trimming.joinable()) trimming.join();
}

}  // namespace

void reserve_huge() {
    wait_for_trim();  // what start-up freed goes back before the reserve takes its pages
    if (huge_to > huge_from) return;
    // Freeing does not hand the reserve back by itself; trim() does.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kReserve));
    mallopt(M_MMAP_MAX, 0);
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<std::uintptr_t>(sbrk(0)) + page - 1) & ~(page - 1);
    auto* grown = std::malloc(kReserve);  // grows the heap
    const auto to = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(page - 1);
    if (grown != nullptr && to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0) {
        huge_from = from;
        huge_to = to;
        // The system clears each page at its first write, at about a gigabyte a second on a
        // virtual machine: done here by a few threads at once instead of by the rasteriser's
        // one thread as it clears the atlas. Populating keeps whatever is written meanwhile, so
        // the reserve is the heap's again at once and the frame does not wait for it.
        const unsigned parts = std::clamp(thread::processors() / 2, 1u, kFaultThreads);
        const std::uintptr_t part = ((to - from) / parts + page - 1) & ~(page - 1);
        for (std::uintptr_t at = from; at < to; at += part) {
            const std::size_t length = std::min(part, to - at);
            try {
                populating.emplace_back([at, length] {
                    // A huge page at a time: populating holds the address space's lock, which a
                    // new mapping (a thread's stack, a buffer) waits for.
                    for (std::uintptr_t p = at; p < at + length; p += kHugePage)
                        madvise(reinterpret_cast<void*>(p), std::min<std::uintptr_t>(kHugePage, at + length - p), MADV_POPULATE_WRITE);
                });
            } catch (const std::system_error&) {
                break;  // the rest faults at its first write, as without the reserve
            }
        }
    }
    std::free(grown);
}

void trim_behind() {
    wait_for_trim();
    try {
        trimming = std::jthread([] { malloc_trim(0); });
    } catch (const std::system_error&) {
        malloc_trim(0);
    }
}

void release_pages(void* data, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t from = (at + page - 1) & ~(page - 1);
    const std::uintptr_t to = (at + bytes) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

void trim() {
    wait_for_trim();
    populating.clear();  // joined: a page populated after the trim would stay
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
void release_pages(void*, std::size_t) {}
void trim_behind() {}
void trim() {}

#endif

}  // namespace engine::heap
