#pragma once
// SIGINT and SIGTERM as a request to stop, which the runners serve as the window's own close: the
// loop ends after the frame that sees it, with success. Until catch_stop_signals is called both
// keep their default action, so a test binary still ends on Ctrl-C.

namespace engine {

// Takes both signals over for the rest of the process; the handler only marks the request. SDL
// is told to leave them alone. The program calls it first, before any thread starts.
void catch_stop_signals();

// The first stop signal that arrived (SIGINT or SIGTERM), or 0.
int stop_signal();

}  // namespace engine
