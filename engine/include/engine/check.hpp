#pragma once
// States that cannot occur stop the program with a short message naming the broken
// expectation. The message is handed to the installed failure hook and the process aborts.
// The first hook logs it at error level; a hook installed later (the crash log) runs first and
// then calls the one it replaced, so the message is still logged.

#include <functional>
#include <source_location>
#include <string_view>

namespace engine {

using FailHook = std::function<void(std::string_view message, const std::source_location& where)>;

// Replaces the hook run before aborting; returns the previous one, which the new hook calls.
FailHook set_fail_hook(FailHook hook);

[[noreturn]] void fail(std::string_view message,
                       const std::source_location& where = std::source_location::current());

inline void ensure(bool holds, std::string_view message,
                   const std::source_location& where = std::source_location::current()) {
    if (!holds) [[unlikely]] fail(message, where);
}

}  // namespace engine
