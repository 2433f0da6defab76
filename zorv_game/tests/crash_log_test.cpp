// The crash log: one report per crash with its exact lines, the file name from the date, and
// what is printed when nothing can be written. Each crash runs in a child process with the
// per-user data root pointed at a folder of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/check.hpp"
#include "report_files.hpp"
#include "zorv_game/crash_log.hpp"

namespace zorv_game::crash_log {
namespace {

namespace fs = std::filesystem;
using test_support::files_in;
using test_support::lines_of;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

TEST(CrashLog, DatesAndFileNames) {
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    // Neighbouring rows lie one day, or 86400 seconds, apart where a month ends: 951782400 + 86400
    // = 951868800 steps from 29 February to 1 March 2000, while 4107456000 + 86400 steps straight
    // from 28 February to 1 March 2100. Times before 1970 are held to the epoch.
    constexpr Case kCases[] = {
        {0, "1970-01-01T00:00:00"},
        {-5, "1970-01-01T00:00:00"},
        {951782400, "2000-02-29T00:00:00"},  // a leap day
        {951868800, "2000-03-01T00:00:00"},
        {4107456000, "2100-02-28T00:00:00"},  // no leap day in 2100
        {4107542400, "2100-03-01T00:00:00"},
        {1797257109, "2026-12-14T14:05:09"},
        {253402300799, "9999-12-31T23:59:59"},
        {std::numeric_limits<std::int64_t>::max(), "9999-12-31T23:59:59"},  // held to four-digit years
    };
    for (const Case& c : kCases) EXPECT_EQ(time_text(c.seconds), c.text) << c.seconds;
    // The file name is the time text without its colons, so 14:05:09 becomes 140509.
    EXPECT_EQ(file_name(1797257109), "crash-2026-12-14T140509.log");
}

// A fresh data root for one crash; the same path in the parent and in the re-run child.
fs::path fresh_root(const char* name) {
    // The threadsafe style runs the test again in the child up to the crash, so the child clears
    // this folder too. The report survives because the clearing comes before the crash and the
    // parent looks only after the child has died.
    const fs::path root = fs::path(::testing::TempDir()) / "zorv-crash-log" / name;
    std::error_code error;
    fs::remove_all(root, error);
    fs::create_directories(root);
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    return root;
}

// Tests that expect no report need an empty list here even when Logs was never made.
std::vector<fs::path> reports(const fs::path& root) { return files_in(root / "Vantreth" / "Logs"); }

// Counts down to the engine::fail call in fail_with_x, whose location the report must name. Adding
// or removing a line between the two breaks the Location check unless the 3 changes with it.
constexpr int kFailLine = __LINE__ + 3;
void fail_with_x() {
    install();
    engine::fail("x");
}

// Passing std::nullopt overrides the data root that the test put in the environment, so the crash
// has nowhere to write.
void fail_without_a_root() {
    install(std::nullopt);
    engine::fail("x");
}

TEST(CrashLogDeath, AFailureWritesOneReportThenStopsAsBefore) {
    // GoogleTest restores its flags after each test, so every death test here has to choose the
    // style again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path root = fresh_root("fail");
    // MatchesRegex must match the whole of stderr, hence the (.|\n)* at both ends. The pattern
    // also fixes the order: the notice about the log comes before the engine's own error line.
    EXPECT_DEATH(fail_with_x(), MatchesRegex("(.|\n)*Wrote the crash log to [^\n]*crash-[0-9-]+T[0-9]{6}\\.log\n"
                                             "(.|\n)*ERROR engine: x(.|\n)*"));
    const auto found = reports(root);
    ASSERT_EQ(found.size(), 1u);  // the abort that follows adds none
    EXPECT_THAT(found[0].filename().string(), MatchesRegex("crash-[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{6}\\.log"));
    const auto lines = lines_of(found[0]);
    // Stops the test here if the report is short, since the checks below index up to lines[8].
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "Vantreth crashed.");
    EXPECT_THAT(lines[1], MatchesRegex("Time: [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2} UTC"));
    EXPECT_EQ(lines[2], "Build: none (run from the repository)");
    EXPECT_EQ(lines[3], "Thread: main (ThreadId(1))");
    EXPECT_EQ(lines[4], "Message: x");
    // The location reads file:line:column. The leading .* accepts whatever directory the compiler
    // was given.
    EXPECT_THAT(lines[5], MatchesRegex("Location: .*crash_log_test\\.cpp:" + std::to_string(kFailLine) + ":[0-9]+"));
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "Backtrace:");
    EXPECT_FALSE(lines[8].empty());
}

TEST(CrashLogDeath, WithoutADataRootNothingIsWrittenOrPrinted) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path root = fresh_root("no-root");
    // Both notices, the one for success and the one for failure, contain "crash log", so this
    // rules out either.
    EXPECT_DEATH(fail_without_a_root(), AllOf(HasSubstr("ERROR engine: x"), Not(HasSubstr("crash log"))));
    EXPECT_TRUE(reports(root).empty());
}

void fail_on_a_worker() {
    install();
    // Joining keeps the main thread waiting while the worker fails. Destroying a thread that is
    // still joinable would itself call std::terminate and blur which crash was reported.
    std::thread([] { engine::fail("from a worker"); }).join();
}

TEST(CrashLogDeath, AnUnnamedWorkerThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path root = fresh_root("worker");
    EXPECT_DEATH(fail_on_a_worker(), "from a worker");
    const auto found = reports(root);
    ASSERT_EQ(found.size(), 1u);
    const auto lines = lines_of(found[0]);
    ASSERT_GE(lines.size(), 5u);
    // ThreadId(2) fits this pattern and the main thread's ThreadId(1) does not.
    EXPECT_THAT(lines[3], MatchesRegex("Thread: unnamed \\(ThreadId\\([2-9][0-9]*\\)\\)"));
    EXPECT_EQ(lines[4], "Message: from a worker");
}

// Thrown out of a thread's function: nothing catches it and terminate runs.
void throw_a_number() {
    install();
    std::thread([] { throw 42; }).join();
}

void throw_a_standard_error() {
    install();
    std::thread([] { throw std::runtime_error("bad state"); }).join();
}

// An uncaught exception's message: what() of a standard one, "(none)" for anything else.
void expect_terminate_report(const char* name, void (*crash)(), const char* message) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path root = fresh_root(name);
    // A plain string is searched for anywhere in stderr, unlike MatchesRegex. "terminate called"
    // comes from the standard library's own handler, so that one must still run after the report
    // is written.
    EXPECT_DEATH(crash(), "Wrote the crash log to (.|\n)*terminate called");
    const auto found = reports(root);
    // Terminate ends in an abort, which must not add a second report.
    ASSERT_EQ(found.size(), 1u);
    const auto lines = lines_of(found[0]);
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[4], message);
    EXPECT_EQ(lines[5], "Location: (unknown)");
}

TEST(CrashLogDeath, AnUncaughtNumber) { expect_terminate_report("number", throw_a_number, "Message: (none)"); }
TEST(CrashLogDeath, AnUncaughtStandardError) {
    expect_terminate_report("standard", throw_a_standard_error, "Message: bad state");
}

void segfault() {
    install();
    // raise signals the calling thread, which is why the report is expected to name main.
    std::raise(SIGSEGV);
}

TEST(CrashLogDeath, AFatalSignal) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer handles fatal signals itself";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path root = fresh_root("signal");
    // KilledBySignal accepts only a child that died of SIGSEGV itself, so once the report is
    // written the signal must still end the process; a plain exit would fail here.
    EXPECT_EXIT(segfault(), ::testing::KilledBySignal(SIGSEGV), "Wrote the crash log to ");
    const auto found = reports(root);
    ASSERT_EQ(found.size(), 1u);
    const auto lines = lines_of(found[0]);
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "Vantreth crashed.");
    EXPECT_EQ(lines[3], "Thread: main (ThreadId(1))");
    EXPECT_EQ(lines[4], "Message: (none)");
    EXPECT_EQ(lines[5], "Location: (unknown)");
    EXPECT_FALSE(lines[8].empty());
}

TEST(CrashLogDeath, AFolderThatCannotBeMade) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path root = fresh_root("blocked");
    // A regular file in the folder's place blocks its creation even for the superuser, whom
    // permission bits would not stop.
    std::ofstream(root / "Vantreth") << "a file where the folder should be";
    EXPECT_DEATH(fail_with_x(), "Could not write the crash log to [^\n]*: (.|\n)*ERROR engine: x");
}

// lstat reports on a link itself, not on its target. The mask drops the file type and keeps the
// permission bits, so 0100600 gives 0600; a failed call gives a value that no masked mode can
// equal.
unsigned mode_of(const fs::path& path) {
    struct stat about {};
    return ::lstat(path.c_str(), &about) == 0 ? about.st_mode & 07777 : 0xFFFFFFFFu;
}

// Runs in the child alone, so the parent keeps its umask. With nothing masked, a file requested as
// 0666 would stay 0666, so the modes checked must come from the logger itself.
void fail_with_any_umask() {
    ::umask(0);
    fail_with_x();
}

void segfault_with_any_umask() {
    ::umask(0);
    segfault();
}

// Whatever the umask allows, the folders are 0700 and the report 0600.
template <class Exit>
void expect_private_report(const char* name, void (*crash)(), Exit exit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path root = fresh_root(name);
    EXPECT_EXIT(crash(), exit, "Wrote the crash log to ");
    EXPECT_EQ(mode_of(root / "Vantreth"), 0700u);
    EXPECT_EQ(mode_of(root / "Vantreth" / "Logs"), 0700u);
    const auto found = reports(root);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(mode_of(found[0]), 0600u);
}

TEST(CrashLogDeath, AFailuresReportIsPrivate) {
    // The status is the raw wait status, so non-zero covers both a failing exit code and death by
    // a signal.
    expect_private_report("private-fail", fail_with_any_umask, [](int status) { return status != 0; });
}

// The signal path writes with system calls of its own.
TEST(CrashLogDeath, AFatalSignalsReportIsPrivate) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer handles fatal signals itself";
#endif
    expect_private_report("private-signal", segfault_with_any_umask, ::testing::KilledBySignal(SIGSEGV));
}

// Only someone who can write the folder can plant a link in it, and the name is not known ahead;
// a link found there all the same is an error, never a way to a file elsewhere.
void fail_with_a_link_planted() {
    install();
    // The first argument is where the link points and the second is the link. The child plants it
    // itself, as it is the process that goes on to write under that name.
    fs::create_symlink(fs::path(std::getenv("XDG_DATA_HOME")) / "target", testing::temporary_file());
    engine::fail("x");
}

TEST(CrashLogDeath, ALinkAtTheTemporaryNameLeavesItsTargetAlone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path root = fresh_root("planted");
    fs::create_directories(root / "Vantreth" / "Logs");
    // Sets 0700 whatever the umask is. Under a umask of 002 the new folders would be 0775, and the
    // crash would be refused for the group's write bit before the link mattered.
    fs::permissions(root / "Vantreth", fs::perms::owner_all);
    fs::permissions(root / "Vantreth" / "Logs", fs::perms::owner_all);
    std::ofstream(root / "target") << "kept";
    EXPECT_DEATH(fail_with_a_link_planted(), "Could not write the crash log to [^\n]*: File exists\n");
    EXPECT_EQ(lines_of(root / "target"), std::vector<std::string>{"kept"});
    // A regular file here would mean a report was written after all; the planted link is the only
    // entry allowed.
    for (const fs::path& entry : reports(root)) EXPECT_TRUE(fs::is_symlink(entry)) << entry;
}

TEST(CrashLogDeath, AFolderOthersCanWriteOrAnotherUsersGetsNoReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        const char* folder;  // under the data root
        unsigned mode;
        bool foreign;
        const char* reason;  // after the folder's path
    };
    // Each row breaks one rule: write access for others, write access for the group alone, an open
    // parent whose sticky bit does not excuse it, and a foreign owner despite a private mode.
    const Case cases[] = {
        {"open logs", "Vantreth/Logs", 0777, false, " can be changed by other users (mode 777)"},
        {"group logs", "Vantreth/Logs", 0770, false, " can be changed by other users (mode 770)"},
        {"open parent", "Vantreth", 01777, false, " can be changed by other users (mode 1777)"},
        {"foreign logs", "Vantreth/Logs", 0700, true, " belongs to another user"},
    };
    for (const Case& c : cases) {
        // Only the superuser can hand a folder over to another user.
        if (c.foreign && ::geteuid() != 0) continue;
        // The child repeats the setup of the earlier cases before reaching its own crash. Its data
        // root is right because the latest call here sets it last.
        const fs::path root = fresh_root(c.name);
        fs::create_directories(root / "Vantreth" / "Logs");
        fs::permissions(root / "Vantreth", fs::perms::owner_all);
        fs::permissions(root / "Vantreth" / "Logs", fs::perms::owner_all);
        const fs::path folder = root / c.folder;
        // The values of fs::perms are the POSIX bits, so the octal mode converts directly, sticky
        // bit included.
        fs::permissions(folder, fs::perms(c.mode));
        if (c.foreign) {
            ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        }
        // The leading ": " and the closing newline pin the whole reason, with the offending
        // folder's full path.
        EXPECT_DEATH(fail_with_x(), AllOf(HasSubstr("Could not write the crash log to "),
                                          HasSubstr(": " + folder.string() + c.reason + "\n")))
            << c.name;
        EXPECT_TRUE(reports(root).empty()) << c.name;
    }
    // A link is judged by the folder it leads to.
    const fs::path root = fresh_root("linked logs");
    fs::create_directories(root / "Vantreth");
    fs::permissions(root / "Vantreth", fs::perms::owner_all);
    fs::create_directory(root / "shared");
    fs::permissions(root / "shared", fs::perms::all);
    fs::create_directory_symlink(root / "shared", root / "Vantreth" / "Logs");
    // The mode 777 belongs to shared, but the message names the link's path, Logs.
    EXPECT_DEATH(fail_with_x(), HasSubstr(": " + (root / "Vantreth" / "Logs").string() +
                                          " can be changed by other users (mode 777)\n"));
    // Looks in the link's target, where a report written through the link would have landed.
    EXPECT_TRUE(fs::is_empty(root / "shared"));
}

}  // namespace
}  // namespace zorv_game::crash_log
