#pragma once
// A window program on Windows starts without standard streams: run from a console, it can write
// to that console instead. Elsewhere the streams are already there and this does nothing.

namespace platform {

// Connects standard output and error that lead nowhere to the parent's console, if it has one.
void use_parent_console();

}  // namespace platform
