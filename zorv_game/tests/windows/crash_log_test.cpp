// The crash log on Windows: a broken expectation, an uncaught exception and a fault each leave
// one report under LOCALAPPDATA\Vantreth\Logs with its lines, and say where on standard error;
// without LOCALAPPDATA, or with a file where the folder goes, nothing is written. Each crash
// runs in a second copy of this program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/check.hpp"
#include "platform/special_files.hpp"
#include "../report_files.hpp"
#include "zorv_game/crash_log.hpp"

namespace zorv_game::crash_log {
namespace {

namespace fs = std::filesystem;
using test_support::files_in;
using test_support::lines_of;
using ::testing::HasSubstr;
using ::testing::Not;

// The whole text against an ECMAScript pattern: gtest's own patterns here are the simple kind.
MATCHER_P(FullyMatches, pattern, "matches " + std::string(pattern)) {
    return std::regex_match(std::string(arg), std::regex(pattern));
}

constexpr int kFailLine = __LINE__ + 14;
// Run in the second process: installs the log and crashes as ZORV_CRASH_PROBE says.
TEST(CrashProbe, Crash) {
    const char* kind = std::getenv("ZORV_CRASH_PROBE");
    if (!kind) GTEST_SKIP() << "run by the crash tests in a second process";
    // A filter that was there before, which the log's own must still call: it ends the process
    // at once, with no debugger or error box.
    SetUnhandledExceptionFilter([](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
    install();
    const std::string_view crash = kind;
    if (crash == "throw") throw std::runtime_error("the probe threw");
    if (crash == "fault") RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    void (*volatile nowhere)() = nullptr;
    if (crash == "null call") nowhere();
    engine::fail("the probe failed");
}

struct Crashed {
    DWORD status = 0;
    std::string output;  // standard output and error
};

// This program again, crashing as `kind` says, with LOCALAPPDATA set to `local` or removed;
// its output goes to a file in `folder`.
Crashed crash_in_second_process(const char* kind, const std::optional<fs::path>& local, const fs::path& folder) {
    std::optional<std::wstring> kept;
    if (const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0)) {
        kept.emplace(n, L'\0');
        kept->resize(GetEnvironmentVariableW(L"LOCALAPPDATA", kept->data(), n));
    }
    SetEnvironmentVariableA("ZORV_CRASH_PROBE", kind);
    SetEnvironmentVariableW(L"LOCALAPPDATA", local ? local->c_str() : nullptr);
    const fs::path output = folder / "output.txt";
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE file = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring command =
        L"\"" + std::wstring(program) + L"\" --gtest_filter=CrashProbe.Crash --gtest_catch_exceptions=0";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = file;
    PROCESS_INFORMATION process{};
    Crashed crashed{static_cast<DWORD>(-1), {}};
    if (CreateProcessW(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        if (WaitForSingleObject(process.hProcess, 120'000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
        GetExitCodeProcess(process.hProcess, &crashed.status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(file);
    SetEnvironmentVariableA("ZORV_CRASH_PROBE", nullptr);
    SetEnvironmentVariableW(L"LOCALAPPDATA", kept ? kept->c_str() : nullptr);
    std::ifstream in(output, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    crashed.output = text.str();
    return crashed;
}


// abort() ends a process with status 3; a fault with its exception code.
constexpr DWORD kAborted = 3;
struct Case {
    const char* kind;
    DWORD status;
    const char* message;
    const char* location;  // a pattern
};
const Case kCrashes[] = {
    {"fail", kAborted, "the probe failed", ".*crash_log_test\\.cpp:[0-9]+:[0-9]+"},
    {"throw", kAborted, "the probe threw", "\\(unknown\\)"},
    {"fault", EXCEPTION_ACCESS_VIOLATION, "\\(none\\)", "\\(unknown\\)"},
    {"null call", EXCEPTION_ACCESS_VIOLATION, "\\(none\\)", "\\(unknown\\)"},
};

TEST(CrashLog, EachKindOfCrashLeavesOneReportInTheLogsFolder) {
    for (const auto& c : kCrashes) {
        const platform::testing::TempFolder local;
        const Crashed crashed = crash_in_second_process(c.kind, local.path, local.path);
        EXPECT_EQ(crashed.status, c.status) << c.kind;
        const fs::path logs = local.path / "Vantreth" / "Logs";
        const auto found = files_in(logs);
        ASSERT_EQ(found.size(), 1u) << c.kind << ": " << crashed.output;
        const std::string name = found[0].filename().string();
        EXPECT_THAT(name, FullyMatches("crash-[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{6}\\.log")) << c.kind;
        EXPECT_THAT(crashed.output, HasSubstr("Wrote the crash log to " + (logs / name).string())) << c.kind;

        const auto lines = lines_of(found[0]);
        ASSERT_GE(lines.size(), 10u) << c.kind;
        EXPECT_EQ(lines[0], "Vantreth crashed.");
        EXPECT_THAT(lines[1], FullyMatches("Time: [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2} UTC"));
        EXPECT_EQ(lines[2], "Build: none (run from the repository)");
        EXPECT_THAT(lines[3], FullyMatches("Thread: main \\(ThreadId\\([0-9]+\\)\\)"));
        EXPECT_THAT(lines[4], FullyMatches(std::string("Message: ") + c.message)) << c.kind;
        EXPECT_THAT(lines[5], FullyMatches(std::string("Location: ") + c.location)) << c.kind;
        EXPECT_EQ(lines[6], "");
        EXPECT_EQ(lines[7], "Backtrace:");
        for (std::size_t i = 8; i < lines.size(); ++i)
            // Offsets within a module; a frame at address 0 is no module's.
            EXPECT_THAT(lines[i], FullyMatches("[^ ]+\\+0x[0-9a-f]{1,8}")) << c.kind << " line " << i + 1;
        EXPECT_THAT(std::vector<std::string>(lines.begin() + 8, lines.end()),
                    ::testing::Contains(HasSubstr(ZORV_TEST_PROGRAM "+0x")))
            << c.kind;
        if (std::string_view(c.kind) == "fail") {
            EXPECT_THAT(lines[5], HasSubstr("crash_log_test.cpp:" + std::to_string(kFailLine) + ":"));
        }
    }
}

TEST(CrashLog, NothingIsWrittenWithoutLocalAppDataOrWithAFileInTheWay) {
    const platform::testing::TempFolder folder;
    const Crashed without = crash_in_second_process("fail", std::nullopt, folder.path);
    EXPECT_EQ(without.status, kAborted);
    EXPECT_THAT(without.output, Not(HasSubstr("crash log")));
    EXPECT_EQ(files_in(folder.path).size(), 1u);  // the output alone

    std::ofstream(folder.path / "Vantreth") << "in the way";
    const Crashed blocked = crash_in_second_process("fault", folder.path, folder.path);
    EXPECT_EQ(blocked.status, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    EXPECT_THAT(blocked.output, HasSubstr("Could not write the crash log to " +
                                          (folder.path / "Vantreth" / "Logs").string() + "\\crash-"));
    EXPECT_EQ(files_in(folder.path).size(), 2u);
}

}  // namespace
}  // namespace zorv_game::crash_log
