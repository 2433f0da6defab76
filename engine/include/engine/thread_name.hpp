#pragma once
// Names and numbers of the program's threads, for reports that say which thread stopped.
// Numbers are process-unique and handed out on first use; the program entry asks first, so
// the main thread is number 1. Reading both is safe inside a signal handler.

#include <cstdint>
#include <string_view>

namespace engine::thread {

// Names the calling thread (cut to 63 bytes).
void set_name(std::string_view name);
// The calling thread's name, or "unnamed".
std::string_view name();
// The calling thread's number, from 1.
std::uint64_t number();
// The processors the calling thread may run on (a container or taskset holds it to fewer than
// the machine has), at least 1.
unsigned processors();
// Lowers the calling thread's priority by `steps` (a nice value on Linux; threads it starts
// inherit it); elsewhere nothing. Work in the background yields to the thread that draws.
void lower_priority(int steps);
// For work started ahead of the first frame that the frame needs: below the main thread, which
// opens the window meanwhile, but not as far as work nothing waits for.
inline constexpr int kAheadSteps = 8;

}  // namespace engine::thread
