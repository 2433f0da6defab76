#pragma once
// States that cannot occur stop the program with a short message naming the broken
// expectation. The message is logged at error level, handed to the installed failure hook
// (the crash log installs one), and the process aborts.

#include <functional>
#include <source_location>
#include <string_view>

namespace engine {

using FailHook = std::function<void(std::string_view message, const std::source_location& where)>;

// Replaces the hook run before aborting; returns the previous one.
FailHook set_fail_hook(FailHook hook);

[[noreturn]] void fail(std::string_view message,
                       const std::source_location& where = std::source_location::current());

inline void ensure(bool holds, std::string_view message,
                   const std::source_location& where = std::source_location::current()) {
    if (!holds) [[unlikely]] fail(message, where);
}

}  // namespace engine
