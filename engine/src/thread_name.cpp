/*
 * Keeps a name and a number per thread, counts the processors the calling thread may run on, and
 * lowers that thread's priority on Linux. Name and number are thread-local, so only the shared
 * number counter needs to be atomic.
 */
#include "engine/thread_name.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace engine::thread {

namespace {

std::atomic<std::uint64_t> next_number{1};

// Plain thread-local storage, so a signal handler can read it without allocating.
thread_local char stored_name[64] = {};
thread_local std::uint64_t stored_number = 0;

}  // namespace

void set_name(std::string_view name) {
    const std::size_t n = std::min(name.size(), sizeof stored_name - 1);
    std::memcpy(stored_name, name.data(), n);
    stored_name[n] = '\0';
}

std::string_view name() { return stored_name[0] != '\0' ? std::string_view(stored_name) : "unnamed"; }

std::uint64_t number() {
    // Given out on first request, counting from 1, so 0 can mean not yet numbered.
    if (stored_number == 0) stored_number = next_number.fetch_add(1);
    return stored_number;
}

unsigned processors() {
#ifdef __linux__
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    return std::max(std::thread::hardware_concurrency(), 1u);
}

void lower_priority(int steps) {
#ifdef __linux__
    // getpriority can rightly return -1, so only errno, cleared beforehand, tells a failure.
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (errno == 0) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), now + steps);
#else
    (void)steps;
#endif
}

}  // namespace engine::thread
