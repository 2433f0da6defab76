// The Windows paths: the data root and its fallback, bytes protected for this user, the lock
// between processes, files read and written through handles, the update shell's start, and
// OpenSSL kept from configuration files.
#include <fmt/core.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <openssl/evp.h>
#include <shellapi.h>

#include <cstdlib>
#include <expected>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "platform/installer.hpp"
#include "platform/lock.hpp"
#include "platform/paths.hpp"
#include "platform/private_folder.hpp"
#include "platform/protect.hpp"
#include "platform/special_files.hpp"
#include "platform/system_roots.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Sets or removes a variable for the test's lifetime.
class Variable {
public:
    // Only the pointer to the name is kept, so the name must outlive this object; the string
    // literals used here do.
    Variable(const wchar_t* name, const wchar_t* value) : name_(name) {
        if (const wchar_t* old = _wgetenv(name)) old_ = old;
        // The system's environment and the C runtime's copy are both set: a child process inherits
        // the first, while _wgetenv and getenv read the second. An empty value removes the
        // variable from the runtime's copy.
        SetEnvironmentVariableW(name, value);
        _wputenv_s(name, value ? value : L"");
    }
    ~Variable() {
        // A variable that was not set before is removed again, not left behind empty.
        SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr);
        _wputenv_s(name_, old_ ? old_->c_str() : L"");
    }

private:
    const wchar_t* name_;
    std::optional<std::wstring> old_;
};

TEST(DataRoot, LocalAppDataElseTheTemporaryFolder) {
    const TempFolder local;
    {
        const Variable set(L"LOCALAPPDATA", local.path.c_str());
        EXPECT_EQ(user_data_root(), local.path);
    }
    // Unset and empty must both lead to the fallback. The cast gives the two list entries one
    // type, which the loop needs.
    for (const wchar_t* missing : {static_cast<const wchar_t*>(nullptr), L""}) {
        const Variable unset(L"LOCALAPPDATA", missing);
        EXPECT_EQ(user_data_root(), fs::temp_directory_path());
    }
}

TEST(Protect, RoundTripsForThisUserAndRefusesDamagedText) {
    const std::string secret = "refresh-token-\xC3\xA9-0123456789";
    // No key folder is given here: the round trip has to work without one.
    const auto sealed = protect_for_user(secret, {});
    ASSERT_TRUE(sealed) << sealed.error();
    EXPECT_EQ(sealed->find("refresh-token"), std::string::npos);
    const auto opened = unprotect_for_user(*sealed, {});
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(*opened, secret);

    // The blob ends with its signature.
    std::string damaged = *sealed;
    // XOR with a value other than zero changes the byte whatever it was.
    damaged.back() ^= 0x5A;
    for (const std::string& bad : {damaged, sealed->substr(0, 20), std::string()}) {
        const auto refused = unprotect_for_user(bad, {});
        ASSERT_FALSE(refused) << bad.size();
        // The message must not give away any of the text it failed to open.
        EXPECT_EQ(refused.error().find("refresh"), std::string::npos);
    }
}

// Run by the lock test in a second process: tries the lock named by ZORV_LOCK_PROBE and ends
// the process with what it found.
constexpr int kProbeInUse = 40, kProbeLocked = 41, kProbeUnavailable = 42;
TEST(FileLock, Probe) {
    const char* path = std::getenv("ZORV_LOCK_PROBE");
    if (!path) GTEST_SKIP() << "run by the lock test in a second process";
    const auto lock = lock_file_exclusive(path);
    // Ends at once, without the test framework's own exit status. If the lock was taken, the
    // system lets go of it with the process.
    std::_Exit(lock ? kProbeLocked : lock.error() == LockRefusal::InUse ? kProbeInUse : kProbeUnavailable);
}

// This program again, running only the test `filter`: its exit status, or why there is none.
std::expected<int, std::string> second_copy(const wchar_t* filter) {
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    // The quotes keep a program path with spaces in one piece.
    std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=" + filter;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The command line must be a writable buffer, because CreateProcessW may change it. The null
    // environment hands on this process's variables, which is how the probes get their orders. No
    // handles are inherited, so a held lock cannot live on in the child.
    if (!CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return std::unexpected(fmt::format("CreateProcessW failed with error {}", GetLastError()));
    std::expected<int, std::string> out;
    const DWORD waited = WaitForSingleObject(process.hProcess, 120'000);
    DWORD status = 0;
    // Ended and waited for, so that a hung copy does not go on using the test's folder.
    if (waited == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 10'000);
        out = std::unexpected(std::string("the second process was still running after 120 s"));
    } else if (waited != WAIT_OBJECT_0) {
        out = std::unexpected(fmt::format("the wait for the second process returned {} with error {}", waited,
                                          GetLastError()));
    } else if (!GetExitCodeProcess(process.hProcess, &status)) {
        out = std::unexpected(fmt::format("GetExitCodeProcess failed with error {}", GetLastError()));
    } else {
        // A crash status such as 0xC0000005 turns negative here; the probe's report casts it back
        // before printing it as hex.
        out = static_cast<int>(status);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return out;
}

// The probe's finding in a second process. A start that fails, or a process that ends without
// a finding (a loaded machine under Wine may fail either), is tried again a few times; the
// error tells every try.
std::expected<int, std::string> probe_in_second_process(const fs::path& lock) {
    constexpr int kTries = 5;
    // Set across all tries, since each new process takes its environment from this one at its
    // start.
    const Variable probe(L"ZORV_LOCK_PROBE", lock.c_str());
    std::string tries;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        const auto ended = second_copy(L"FileLock.Probe");
        // Only the three findings end the loop. Any other status, even 0, counts as a failed try.
        if (ended && (*ended == kProbeInUse || *ended == kProbeLocked || *ended == kProbeUnavailable)) return *ended;
        tries += fmt::format("{}try {}: {}", tries.empty() ? "" : "; ", attempt,
                             ended ? fmt::format("the probe exited with status 0x{:08X}", static_cast<unsigned>(*ended))
                                   : ended.error());
        // The pause grows from 200 ms to 1000 ms, 3 seconds in all when every try fails.
        Sleep(static_cast<DWORD>(200 * attempt));
    }
    return std::unexpected("the probe found nothing: " + tries);
}

TEST(FileLock, ASecondProcessSeesItHeldUntilItIsDropped) {
    const TempFolder folder;
    const auto path = folder.path / "default.lock";
    {
        // Held until the end of the block; the probe after it must then find the lock free.
        auto held = lock_file_exclusive(path);
        ASSERT_TRUE(held);
        const auto while_held = probe_in_second_process(path);
        ASSERT_TRUE(while_held) << while_held.error();
        EXPECT_EQ(*while_held, kProbeInUse);
        // Within this process too: a second handle is refused.
        const auto again = lock_file_exclusive(path);
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error(), LockRefusal::InUse);
    }
    const auto dropped = probe_in_second_process(path);
    ASSERT_TRUE(dropped) << dropped.error();
    EXPECT_EQ(*dropped, kProbeLocked);
    // Taking the lock several times has written nothing into the file.
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST(FileLock, AFolderInThePlaceIsUnavailableAndMovedAside) {
    const TempFolder folder;
    const auto path = folder.path / "default.lock";
    fs::create_directory(path);
    const auto lock = lock_file_exclusive(path);
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error(), LockRefusal::Unavailable);
    // The lock itself only says Unavailable; the words for the user come from this separate call
    // on the same path.
    const Refusal why = why_unavailable(path);
    EXPECT_NE(why.reason.find("not a regular file"), std::string::npos) << why.reason;
    // rfind from position 0 matches only at the start, so the advice must begin with "move ".
    EXPECT_EQ(why.fix.rfind("move ", 0), 0u) << why.fix;
}

TEST(Files, WrittenWholeAndReadWithinTheCap) {
    const TempFolder folder;
    const auto target = folder.path / "device.json";
    ASSERT_TRUE(write_file_atomically(target, "old"));
    // The second write must replace a file that already exists.
    ASSERT_TRUE(write_file_atomically(target, "{\"board_labels\": true}"));
    EXPECT_EQ(read_file(target, 64), "{\"board_labels\": true}");
    // With the rename made to fail, the old contents must stay whole, and the count below shows
    // that no partly written file is left beside them.
    testing::fail_next_rename();
    EXPECT_FALSE(write_file_atomically(target, "new"));
    EXPECT_EQ(read_private_file(target, 64), "{\"board_labels\": true}");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);

    // Made only after the count above, which expects the target to be alone in the folder.
    const testing::SpecialFiles special(folder.path, 16);
    for (const auto& row : special.rows()) {
        const auto read = read_file(row.path, 16);
        ASSERT_FALSE(read) << row.path;
        EXPECT_EQ(read.error(), row.error);
    }
    EXPECT_FALSE(read_file(folder.path / "absent", 16));
}

TEST(PrivateFolder, MadeWithItsParentsAndRefusedWhenAFileIsInTheWay) {
    const TempFolder root;
    // Both levels are missing, so the parent has to be made too.
    const auto sessions = root.path / "ZORV" / "sessions";
    ASSERT_TRUE(make_private_folder(sessions, root.path));
    EXPECT_TRUE(fs::is_directory(sessions));

    const auto blocked = root.path / "file";
    std::ofstream(blocked) << "x";
    const auto refused = make_private_folder(blocked, root.path);
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().reason.empty());
}

// UTF-8 to UTF-16. The buffer starts with one unit per byte, which is always enough: the two bytes
// of "é" become one unit, the three of "€" one as well. It is then cut to the count returned;
// empty or failed input gives an empty string.
std::wstring to_wide(std::string_view text) {
    std::wstring out(text.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                      static_cast<int>(out.size()));
    out.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return out;
}

TEST(CommandLineArgument, TheSystemsParserReadsEachArgumentBack) {
    // The hard cases for quoting: an empty argument, a closing backslash that could swallow the
    // end quote, quotes inside, backslashes right before a quote, shell signs, and text outside
    // ASCII.
    const std::vector<std::string> arguments = {
        "-EncodedCommand", "", "two words", R"(C:\Program Files\ZORV\)", R"(say "hi")", R"(a\\"b c)",
        R"(" & calc.exe & ")", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac",
    };
    std::wstring line = L"program.exe";
    for (const auto& argument : arguments) line += L" " + to_wide(command_line_argument(argument));
    int count = 0;
    wchar_t** parsed = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(parsed, nullptr);
    // Copied out before LocalFree, because the array and its strings are one block.
    std::vector<std::wstring> read(parsed + 1, parsed + count);
    LocalFree(parsed);
    ASSERT_EQ(read.size(), arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(read[i], to_wide(arguments[i])) << arguments[i];
}

// The shell is told to do nothing: the test checks the file and the start, never runs the script.
TEST(Installer, TheScriptLandsExactlyInTheTemporaryFolderAndTheShellStarts) {
    const TempFolder temp;
    // Both variables are set because Windows looks at TMP first and then TEMP. Declared after the
    // folder, they are restored before it is removed.
    const Variable tmp(L"TMP", temp.path.c_str()), temp_too(L"TEMP", temp.path.c_str());
    // A NUL in the middle and a byte that is not valid UTF-8: the script has to be written as
    // bytes, neither cut short nor converted.
    const std::string script = std::string("exit 0\r\n# \xc3\xa9") + '\0' + "\xff end";
    std::vector<std::string> paths;
    // The callback gets the path of the written script and returns the shell's arguments. This one
    // only notes the path, so the count below also shows that it was called once.
    const bool started = launch_installer(script, [&](const std::string& path) {
        paths.push_back(path);
        return std::vector<std::string>{"-NoProfile", "-NonInteractive", "-Command", "exit 0"};
    });
    EXPECT_TRUE(started) << "powershell.exe under the system folder did not start";
    ASSERT_EQ(paths.size(), 1u);
    const fs::path written(to_wide(paths[0]));
    // Compares the folders themselves and not their spelling, which may differ, for instance
    // through short 8.3 names.
    EXPECT_TRUE(fs::equivalent(written.parent_path(), temp.path)) << paths[0];
    EXPECT_TRUE(std::regex_match(written.filename().string(), std::regex("zorv-install-[0-9a-f]{16}\\.ps1")))
        << paths[0];
    EXPECT_EQ(read_file(written, 64), script);
    // The script is the only thing left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path), fs::directory_iterator()), 1);
}

// Run by the configuration test in a second process, whose OpenSSL starts fresh: makes a key
// after skipping the configuration, or not, and ends the process with what it found.
constexpr int kProbeKeyMade = 50, kProbeNoKey = 51;
TEST(OpenSslConfig, Probe) {
    const char* skip = std::getenv("ZORV_OPENSSL_PROBE");
    if (!skip) GTEST_SKIP() << "run by the configuration test in a second process";
    // Has to come before the first real use of OpenSSL, which loads the configuration as it starts
    // itself up.
    if (std::string_view(skip) == "skip") skip_openssl_config();
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    // Freeing a null key does nothing, so the failed case needs no branch.
    EVP_PKEY_free(key);
    std::_Exit(key ? kProbeKeyMade : kProbeNoKey);
}

// A configuration that leaves only the provider without algorithms stands for one planted where
// OpenSSL would look: read, no key can be made.
TEST(OpenSslConfig, NoConfigurationIsReadOnceSkipped) {
    const TempFolder folder;
    const auto config = folder.path / "openssl.cnf";
    std::ofstream(config) << "openssl_conf = init\n[init]\nproviders = providers\n"
                             "[providers]\nbase = base\n[base]\nactivate = 1\n";
    // Stays in place for both runs, so the probe's order is the only difference between them.
    const Variable planted(L"OPENSSL_CONF", config.c_str());
    {
        // The counter-check: any word but "skip" leaves the configuration in force. Failing to
        // make a key here shows that the file takes effect, without which the second run would
        // prove nothing.
        const Variable probe(L"ZORV_OPENSSL_PROBE", L"read");
        EXPECT_EQ(second_copy(L"OpenSslConfig.Probe"), kProbeNoKey);
    }
    const Variable probe(L"ZORV_OPENSSL_PROBE", L"skip");
    EXPECT_EQ(second_copy(L"OpenSslConfig.Probe"), kProbeKeyMade);
}

TEST(ExecutablePath, NamesThisProgram) {
    const auto self = executable_path();
    ASSERT_TRUE(self);
    // Only the file name is compared, so the test holds wherever the program was built.
    EXPECT_EQ(self->filename(), ZORV_TEST_PROGRAM);
}

}  // namespace
}  // namespace platform
