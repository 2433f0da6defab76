#include "engine/check.hpp"

#include <cstdlib>
#include <mutex>

#include "engine/log.hpp"

namespace engine {
namespace {
std::mutex hook_mutex;
// The first hook logs the failure; a hook installed later hands the failure on to the one it
// replaced, so its own report comes before the log line.
FailHook current_hook = [](std::string_view message, const std::source_location& where) {
    log::error("engine", "{} ({}:{})", message, where.file_name(), where.line());
};
}  // namespace

FailHook set_fail_hook(FailHook hook) {
    std::lock_guard lock(hook_mutex);
    std::swap(current_hook, hook);
    return hook;
}

void fail(std::string_view message, const std::source_location& where) {
    FailHook hook;
    {
        std::lock_guard lock(hook_mutex);
        hook = current_hook;
    }
    if (hook) hook(message, where);
    std::abort();
}

}  // namespace engine
