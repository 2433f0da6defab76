#pragma once
// The crash log: when the program stops on a broken expectation, an uncaught exception or a
// fatal signal, one report file is written under the per-user data root ("Vantreth"/"Logs")
// for the player to send in, and the stop then goes on as it would have. The folders are made
// 0700 and the report 0600; a folder that is not this user's own, or that others can write, gets
// no report. On Windows the root is LOCALAPPDATA only (without it no report is written), faults
// reach the unhandled-exception filter instead of signal handlers, and the backtrace lists
// module offsets.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zorv_game::crash_log {

// Installs the report before the failure hook, the terminate handler and the handlers of
// SIGSEGV, SIGBUS, SIGFPE and SIGABRT that were there, each of which still runs after it.
// Names the calling thread "main".
void install();
// The same with the data root given; none writes nothing.
void install(const std::optional<std::filesystem::path>& data_root);

// "2026-12-14T14:05:09" for whole seconds since the epoch; 0 before it.
std::string time_text(std::int64_t seconds);
// "crash-2026-12-14T140509.log"
std::string file_name(std::int64_t seconds);

namespace testing {
// The name in the report's folder a report is first written under, chosen at install; empty
// before, or without a data root.
std::filesystem::path temporary_file();
}  // namespace testing

}  // namespace zorv_game::crash_log
