#include "engine/stop_signals.hpp"

#include <SDL.h>

#include <atomic>
#include <csignal>

namespace engine {
namespace {

// Lock-free, so the handler may store it.
std::atomic<int> asked{0};
static_assert(std::atomic<int>::is_always_lock_free);

void on_stop(int signal) {
    int none = 0;
    asked.compare_exchange_strong(none, signal);
}

}  // namespace

void catch_stop_signals() {
    // SDL would take both signals over whenever its event system starts, and hand them back to
    // the default action, which kills, whenever it stops.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
#ifdef _WIN32
    for (const int signal : {SIGINT, SIGTERM}) std::signal(signal, on_stop);
#else
    struct sigaction action {};
    action.sa_handler = on_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
#endif
}

int stop_signal() { return asked.load(); }

}  // namespace engine
