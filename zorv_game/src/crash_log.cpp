#include "zorv_game/crash_log.hpp"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <random>
#include <string_view>

#include <fmt/format.h>

#include "engine/check.hpp"
#include "engine/thread_name.hpp"
#include "platform/paths.hpp"
#include "zorv_game/net/install.hpp"

namespace zorv_game::crash_log {

namespace {

#ifdef _WIN32
// Faults reach the unhandled-exception filter; abort still raises SIGABRT.
constexpr int kSignals[] = {SIGABRT};
#else
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT};
#endif
constexpr std::size_t kFrames = 64;

// Everything a report needs that cannot be made inside a signal handler, prepared at install.
struct Prepared {
    std::string folder;  // empty: this user has no data root, nothing is written
    // A name of this process's own the report is written under before its rename: one that
    // cannot be foreseen gives nothing to plant a link at.
    std::string temporary;
    std::string build = "none (run from the repository)";
    engine::FailHook previous_hook;
    std::terminate_handler previous_terminate = nullptr;
#ifdef _WIN32
    std::wstring wide_folder, wide_temporary;
    void (*previous_actions[std::size(kSignals)])(int) = {};
    LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;
#else
    // "Vantreth" and "Logs": the folders the log makes, which must be this user's own.
    std::string owned[2];
    struct sigaction previous_actions[std::size(kSignals)] = {};
#endif
};
Prepared prepared;

// One report per process: a failure's abort raises SIGABRT, whose report would otherwise
// replace the first one under the same file name. 0 none yet, 1 being written, 2 done.
std::atomic<int> report_state{0};
std::atomic<std::uint64_t> reporting_thread{0};

// A fixed buffer filled without allocating, so the signal path can use it.
struct Text {
    char data[8192];
    std::size_t size = 0;
    void put(std::string_view s) {
        const std::size_t n = std::min(s.size(), sizeof data - size);
        std::memcpy(data + size, s.data(), n);
        size += n;
    }
    void put_number(std::uint64_t v, int width = 1, unsigned base = 10) {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[v % base];
            v /= base;
        } while (v > 0);
        for (int i = n; i < width; ++i) put("0");
        while (n > 0) put(std::string_view(&digits[--n], 1));
    }
    std::string_view view() const { return {data, size}; }
};

struct Civil {
    std::int64_t year;
    unsigned month, day, hour, minute, second;
};

// The calendar's own arithmetic, no allocation or lock, so the fault handler may call it. The
// clock is held to the four-digit years the report prints.
Civil civil(std::int64_t seconds) {
    using namespace std::chrono;
    constexpr std::int64_t kLastOf9999 = 253'402'300'799;
    const sys_seconds at{std::chrono::seconds(std::clamp<std::int64_t>(seconds, 0, kLastOf9999))};
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> time{at - day};
    return {static_cast<int>(date.year()), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
            static_cast<unsigned>(time.hours().count()), static_cast<unsigned>(time.minutes().count()),
            static_cast<unsigned>(time.seconds().count())};
}

void put_time(Text& t, std::int64_t seconds, bool colons) {
    const Civil c = civil(seconds);
    t.put_number(static_cast<std::uint64_t>(c.year), 4);
    t.put("-");
    t.put_number(c.month, 2);
    t.put("-");
    t.put_number(c.day, 2);
    t.put("T");
    t.put_number(c.hour, 2);
    if (colons) t.put(":");
    t.put_number(c.minute, 2);
    if (colons) t.put(":");
    t.put_number(c.second, 2);
}

std::int64_t now_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec > 0 ? ts.tv_sec : 0;
}

// Lines 1 to 8 of the report.
void put_header(Text& t, std::int64_t seconds, std::string_view message, std::string_view location) {
    t.put("Vantreth crashed.\nTime: ");
    put_time(t, seconds, true);
    t.put(" UTC\nBuild: ");
    t.put(prepared.build);
    t.put("\nThread: ");
    t.put(engine::thread::name());
    t.put(" (ThreadId(");
    t.put_number(engine::thread::number());
    t.put("))\nMessage: ");
    t.put(message);
    t.put("\nLocation: ");
    t.put(location);
    t.put("\n\nBacktrace:\n");
}

#ifdef _WIN32
constexpr std::string_view kSeparator = "\\";
#else
constexpr std::string_view kSeparator = "/";
#endif

void put_path(Text& t, std::int64_t seconds) {
    t.put(prepared.folder);
    t.put(kSeparator);
    t.put("crash-");
    put_time(t, seconds, false);
    t.put(".log");
}

void to_stderr(std::string_view s) {
    while (!s.empty()) {
#ifdef _WIN32
        const int n = ::_write(2, s.data(), static_cast<unsigned>(s.size()));
#else
        const ssize_t n = ::write(STDERR_FILENO, s.data(), s.size());
#endif
        if (n <= 0) return;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
}

// An empty error: written.
void print_outcome(std::string_view path, std::string_view error) {
    Text line;
    if (!error.empty()) {
        line.put("Could not write the crash log to ");
        line.put(path);
        line.put(": ");
        line.put(error);
    } else {
        line.put("Wrote the crash log to ");
        line.put(path);
    }
    line.put("\n");
    to_stderr(line.view());
}

#ifdef _WIN32

using Sink = HANDLE;

// The system's sentence for `code`, from a fixed buffer.
void put_system_error(Text& t, DWORD code) {
    char text[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == '.' || text[n - 1] == ' ')) --n;
    if (n == 0) {
        t.put("error ");
        t.put_number(code);
    } else {
        t.put(std::string_view(text, n));
    }
}

// Makes every missing folder of the report's path; under the user's profile they inherit its
// access list. False with the reason in `fault`.
bool ready_folder(Text& fault) {
    wchar_t folder[4096];
    const std::size_t n = std::min(prepared.wide_folder.size(), std::size(folder) - 1);
    std::wmemcpy(folder, prepared.wide_folder.data(), n);
    folder[n] = L'\0';
    for (std::size_t i = 3; i <= n; ++i) {
        if (folder[i] != L'\\' && folder[i] != L'/' && folder[i] != L'\0') continue;
        const wchar_t kept = folder[i];
        folder[i] = L'\0';
        const bool made = CreateDirectoryW(folder, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
        folder[i] = kept;
        if (!made) {
            put_system_error(fault, GetLastError());
            return false;
        }
    }
    const DWORD attributes = GetFileAttributesW(prepared.wide_folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        fault.put(prepared.folder);
        fault.put(" is not a folder");
        return false;
    }
    return true;
}

DWORD put_all(Sink file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) return GetLastError();
        if (written == 0) return ERROR_WRITE_FAULT;
        bytes.remove_prefix(written);
    }
    return 0;
}

// Writes one report through `fill(file)` (0 or an error code) under the temporary name, made
// new, then moved over the report's name.
template <class Fill>
void write_report(std::int64_t seconds, Fill fill) {
    Text path;
    put_path(path, seconds);
    const std::string_view shown = path.view();
    Text fault;
    if (ready_folder(fault)) {
        const wchar_t* temporary = prepared.wide_temporary.c_str();
        const HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (file != INVALID_HANDLE_VALUE) {
            error = fill(file);
            if (!FlushFileBuffers(file) && error == 0) error = GetLastError();
            CloseHandle(file);
            wchar_t target[4096];
            const int n = MultiByteToWideChar(CP_UTF8, 0, shown.data(), static_cast<int>(shown.size()), target,
                                              static_cast<int>(std::size(target)) - 1);
            target[n > 0 ? n : 0] = L'\0';
            if (error == 0 && !MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                error = GetLastError();
            if (error != 0) DeleteFileW(temporary);
        }
        if (error != 0) put_system_error(fault, error);
    }
    print_outcome(shown, fault.view());
}

// The return addresses of the calling thread as module-relative offsets; the names come from
// the program's map.
void put_backtrace(Text& t) {
    void* frames[kFrames];
    const USHORT count = RtlCaptureStackBackTrace(0, static_cast<DWORD>(kFrames), frames, nullptr);
    for (USHORT i = 0; i < count; ++i) {
        HMODULE module = nullptr;
        char name[MAX_PATH] = "?";
        // Asked about address 0, the system names the program itself.
        if (frames[i] != nullptr &&
            GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCSTR>(frames[i]), &module))
            GetModuleFileNameA(module, name, sizeof name);
        const char* base = std::strrchr(name, '\\');
        t.put(base ? base + 1 : name);
        t.put("+0x");
        t.put_number(reinterpret_cast<std::uintptr_t>(frames[i]) - reinterpret_cast<std::uintptr_t>(module), 1, 16);
        t.put("\n");
    }
}

#else

// Makes every missing folder of the report's path 0700, then checks the log's own folders as the
// data folder is checked: this user's, and no one else may write them, since whoever can plants
// files in them. With system calls only, so the signal path can use it; false with the reason in
// `fault`.
bool ready_folder(Text& fault) {
    char folder[4096];
    const std::size_t n = std::min(prepared.folder.size(), sizeof folder - 1);
    std::memcpy(folder, prepared.folder.data(), n);
    folder[n] = '\0';
    for (std::size_t i = 1; i <= n; ++i) {
        if (folder[i] != '/' && folder[i] != '\0') continue;
        const char kept = folder[i];
        folder[i] = '\0';
        // The umask may take the owner's own bits from a new folder; chmod gives them back.
        const int made = ::mkdir(folder, 0700) == 0 ? ::chmod(folder, 0700) : (errno == EEXIST ? 0 : -1);
        folder[i] = kept;
        if (made != 0) {
            fault.put(strerrordesc_np(errno));
            return false;
        }
    }
    for (const std::string& owned : prepared.owned) {
        struct stat about {};
        fault.put(owned);
        if (::stat(owned.c_str(), &about) != 0) {
            fault.put(" cannot be checked: ");
            fault.put(strerrordesc_np(errno));
        } else if (!S_ISDIR(about.st_mode)) {
            fault.put(" is not a folder");
        } else if (about.st_uid != ::geteuid()) {
            fault.put(" belongs to another user");
        } else if ((about.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
            fault.put(" can be changed by other users (mode ");
            fault.put_number(about.st_mode & 07777, 1, 8);
            fault.put(")");
        } else {
            fault.size = 0;
            continue;
        }
        return false;
    }
    return true;
}

int put_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t w = ::write(fd, bytes.data(), bytes.size());
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return w < 0 ? errno : EIO;
        bytes.remove_prefix(static_cast<std::size_t>(w));
    }
    return 0;
}

// Writes one report through `fill(fd)` (0 or an error number) and says on standard error where
// it went. The file is made new under the temporary name, never through a link nor over a file
// that is there (either is an error, not a target), 0600 whatever the umask, then renamed into
// place. With system calls only, for the signal path.
template <class Fill>
void write_report(std::int64_t seconds, Fill fill) {
    Text path;
    put_path(path, seconds);
    const std::string_view shown = path.view();
    path.put(std::string_view("\0", 1));
    Text fault;
    if (ready_folder(fault)) {
        const char* temporary = prepared.temporary.c_str();
        const int fd = ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        int error = fd < 0 ? errno : 0;
        if (fd >= 0) {
            if (::fchmod(fd, 0600) != 0) error = errno;
            if (error == 0) error = fill(fd);
            if (::fsync(fd) != 0 && error == 0) error = errno;
            ::close(fd);
            if (error == 0 && ::rename(temporary, path.data) != 0) error = errno;
            if (error != 0) ::unlink(temporary);
        }
        if (error != 0) fault.put(strerrordesc_np(error));
    }
    print_outcome(shown, fault.view());
}

#endif

// Claims the one report of the process; false when it is taken (after waiting for it to be
// finished, unless this very thread is the one writing it).
bool claim() {
    int expected = 0;
    if (report_state.compare_exchange_strong(expected, 1)) {
        reporting_thread = engine::thread::number();
        return true;
    }
    if (reporting_thread == engine::thread::number()) return false;
    while (report_state.load() != 2) {
#ifdef _WIN32
        Sleep(1);
#else
        const timespec pause{0, 1'000'000};
        nanosleep(&pause, nullptr);
#endif
    }
    return false;
}

// The report outside a signal handler: assembled in memory with the backtrace's names, then
// written as the signal path writes. It never throws: a report that cannot be made must not stop
// the failure it reports.
void report(std::string_view message, std::string_view location) noexcept try {
    if (!claim()) return;
    if (!prepared.folder.empty()) {
        const std::int64_t seconds = now_seconds();
        Text head;
        put_header(head, seconds, message, location);
        std::string text(head.view());
#ifdef _WIN32
        Text frames;
        put_backtrace(frames);
        text += frames.view();
        write_report(seconds, [&text](Sink file) { return put_all(file, text); });
#else
        void* frames[kFrames];
        const int count = backtrace(frames, static_cast<int>(kFrames));
        if (char** symbols = backtrace_symbols(frames, count)) {
            for (int i = 0; i < count; ++i) (text += symbols[i]) += '\n';
            std::free(symbols);
        }
        write_report(seconds, [&text](int fd) { return put_all(fd, text); });
#endif
    }
    report_state = 2;
} catch (...) {
    report_state = 2;
}

// The same with only what a signal handler may use: the header from a fixed buffer, then
// backtrace_symbols_fd straight onto the file.
void report_in_signal() {
    if (!claim()) return;
    if (!prepared.folder.empty()) {
        const std::int64_t seconds = now_seconds();
#ifdef _WIN32
        write_report(seconds, [seconds](Sink file) {
            Text head;
            put_header(head, seconds, "(none)", "(unknown)");
            put_backtrace(head);
            return put_all(file, head.view());
        });
#else
        write_report(seconds, [seconds](int fd) {
            Text head;
            put_header(head, seconds, "(none)", "(unknown)");
            const int error = put_all(fd, head.view());
            if (error != 0) return error;
            void* frames[kFrames];
            backtrace_symbols_fd(frames, backtrace(frames, static_cast<int>(kFrames)), fd);
            return 0;
        });
#endif
    }
    report_state = 2;
}

#ifdef _WIN32
void on_signal(int signal) {
    report_in_signal();
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (kSignals[i] == signal) std::signal(signal, prepared.previous_actions[i] ? prepared.previous_actions[i] : SIG_DFL);
    std::raise(signal);
}

LONG WINAPI on_fault(EXCEPTION_POINTERS* fault) {
    report_in_signal();
    return prepared.previous_filter ? prepared.previous_filter(fault) : EXCEPTION_CONTINUE_SEARCH;
}
#else
void on_signal(int signal) {
    report_in_signal();
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (kSignals[i] == signal) sigaction(signal, &prepared.previous_actions[i], nullptr);
    raise(signal);
}
#endif

void on_terminate() {
    const char* message = "(none)";
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            message = e.what();
        } catch (...) {
        }
    }
    report(message, "(unknown)");
    if (prepared.previous_terminate) prepared.previous_terminate();
    std::abort();
}

}  // namespace

std::string time_text(std::int64_t seconds) {
    Text t;
    put_time(t, seconds, true);
    return std::string(t.view());
}

std::string file_name(std::int64_t seconds) {
    Text t;
    t.put("crash-");
    put_time(t, seconds, false);
    t.put(".log");
    return std::string(t.view());
}

#ifdef _WIN32
// Only LOCALAPPDATA: without it no report is written.
void install() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    install(local && *local ? std::optional<std::filesystem::path>(local) : std::nullopt);
}
#else
void install() { install(platform::user_data_root()); }
#endif

void install(const std::optional<std::filesystem::path>& data_root) {
    engine::thread::set_name("main");
    (void)engine::thread::number();
    if (data_root) {
        const auto vantreth = *data_root / "Vantreth";
        prepared.folder = (vantreth / "Logs").string();
        std::random_device device;
        const std::uint64_t unique = (std::uint64_t{device()} << 32) ^ device();
#ifdef _WIN32
        const auto temporary = vantreth / "Logs" / fmt::format(".crash-{}-{:016x}.tmp", GetCurrentProcessId(), unique);
        prepared.wide_folder = (vantreth / "Logs").native();
        prepared.wide_temporary = temporary.native();
        prepared.temporary = temporary.string();
#else
        prepared.owned[0] = vantreth.string();
        prepared.owned[1] = prepared.folder;
        prepared.temporary = fmt::format("{}/.crash-{}-{:016x}.tmp", prepared.folder, ::getpid(), unique);
#endif
    }
    if (auto build = net::install::bundle_text("version.txt")) prepared.build = std::move(*build);
#ifndef _WIN32
    // The first call loads the unwinder, which must not happen inside a signal handler.
    void* frames[4];
    (void)backtrace(frames, 4);
#endif

    prepared.previous_hook = engine::set_fail_hook([](std::string_view message, const std::source_location& where) {
        Text location;
        location.put(where.file_name());
        location.put(":");
        location.put_number(where.line());
        location.put(":");
        location.put_number(where.column());
        report(message, location.view());
        if (prepared.previous_hook) prepared.previous_hook(message, where);
    });
    prepared.previous_terminate = std::set_terminate(on_terminate);
#ifdef _WIN32
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        const auto previous = std::signal(kSignals[i], on_signal);
        prepared.previous_actions[i] = previous == SIG_ERR ? nullptr : previous;
    }
    prepared.previous_filter = SetUnhandledExceptionFilter(on_fault);
#else
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = on_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_NODEFER;
        sigaction(kSignals[i], &action, &prepared.previous_actions[i]);
    }
#endif
}

std::filesystem::path testing::temporary_file() { return prepared.temporary; }

}  // namespace zorv_game::crash_log
