/*
 * Appends timing lines to a report file, each holding a name, the monotonic clock and the
 * process's CPU time in nanoseconds. Until open() has stored a descriptor, the marking calls
 * return after one atomic load and keep nothing. mark() writes at once, while after_swap() queues
 * a name for the next swapped() to write.
 */
#include "engine/launch_report.hpp"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/log.hpp"

namespace engine::launch_report {

namespace {

std::atomic<int> file{-1};
std::mutex lock;
std::vector<std::string> waiting;  // guarded by lock
// Stays true through swaps made while no report is open, so the mark goes to the first swap
// recorded.
bool first_swap = true;            // guarded by lock

long long nanoseconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

void write_line(int fd, std::string_view name) {
    const std::string line =
        fmt::format("{} {} {}\n", name, nanoseconds(CLOCK_MONOTONIC), nanoseconds(CLOCK_PROCESS_CPUTIME_ID));
    // One write per line with O_APPEND: a reader never sees half a line of one mark.
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        log::warn("launch", "a launch mark could not be written");
}

}  // namespace

#ifdef _WIN32
constexpr int kNotInherited = O_NOINHERIT;
#else
constexpr int kNotInherited = O_CLOEXEC;
#endif

void open(const char* path) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | kNotInherited, 0600);
    if (fd < 0) {
        log::warn("launch", "the launch report file could not be opened");
        return;
    }
    // The new descriptor is in place before the old one closes, so a mark that starts later finds
    // the new file.
    const int old = file.exchange(fd);
    if (old >= 0) ::close(old);
}

bool on() { return file.load() >= 0; }

void mark(std::string_view name) {
    const int fd = file.load();
    if (fd < 0) return;
    const std::lock_guard guard(lock);
    write_line(fd, name);
}

// The name gets the time of the swap that writes it, not of this call.
void after_swap(std::string_view name) {
    if (file.load() < 0) return;
    const std::lock_guard guard(lock);
    waiting.emplace_back(name);
}

void swapped() {
    const int fd = file.load();
    if (fd < 0) return;
    const std::lock_guard guard(lock);
    // With one name "a" waiting, the first recorded swap writes first_swap, a, frame; the next
    // writes only frame.
    if (std::exchange(first_swap, false)) write_line(fd, "first_swap");
    for (const std::string& name : waiting) write_line(fd, name);
    write_line(fd, "frame");
    waiting.clear();
}

}  // namespace engine::launch_report
