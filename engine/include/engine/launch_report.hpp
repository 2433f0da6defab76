#pragma once
// Start-up marks for a launch benchmark, off until a program opens a report file. Each mark is
// one line "name monotonic_ns process_cpu_ns" (CLOCK_MONOTONIC and the process's CPU time),
// appended as it happens, so a reader outside the process can time the start against its own
// clock.

#include <string_view>

namespace engine::launch_report {

// Appends to the file from here on; a file that cannot be opened leaves the report off.
void open(const char* path);
bool on();
// A mark now.
void mark(std::string_view name);
// A mark once the frame being prepared is on screen: the window loop calls swapped() after
// each swap, which writes "first_swap" the first time, the marks asked for since the last
// swap, and a "frame" mark.
void after_swap(std::string_view name);
void swapped();

}  // namespace engine::launch_report
