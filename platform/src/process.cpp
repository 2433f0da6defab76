/*
 * Finds a program through PATH, starts it with at most one standard stream piped, and collects its
 * exit status. spawn puts the process id and this side's pipe end into a Child, which owns both;
 * read_output or write_input uses the pipe, and wait collects the process once. A child that reads
 * its input to the end sees that end only after close_pipe, so an input pipe has to be closed
 * before wait. On Windows only the search is carried out, and spawn returns an error.
 */
#include "platform/process.hpp"

#ifdef _WIN32

#include <cstdlib>

namespace platform {

namespace {

bool is_file(const std::filesystem::path& path) {
    // With an error_code a failed query counts as "no file", so the search goes on instead of
    // throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

// Entries are separated by ";"; a name without an extension is also tried with ".exe".
std::optional<std::filesystem::path> find_program(std::string_view name) {
    // Joined to an entry of PATH, such a name could lead out of that folder.
    if (name.empty() || name.find_first_of("/\\:") != std::string_view::npos) return std::nullopt;
    const wchar_t* path = _wgetenv(L"PATH");
    if (!path) return std::nullopt;
    const std::filesystem::path file(name);
    std::wstring_view entries(path);
    while (true) {
        const auto semicolon = entries.find(L';');
        // Without a further semicolon the count is npos, which takes the whole rest, so the last
        // entry needs no code of its own.
        const std::filesystem::path entry(entries.substr(0, semicolon));
        // Empty and relative entries are passed over, as they would depend on the current folder.
        if (entry.is_absolute()) {
            if (is_file(entry / file)) return entry / file;
            if (!file.has_extension()) {
                auto exe = entry / file;
                exe += ".exe";
                if (is_file(exe)) return exe;
            }
        }
        if (semicolon == std::wstring_view::npos) return std::nullopt;
        entries.remove_prefix(semicolon + 1);
    }
}

Child::Child(Child&& other) noexcept = default;
Child& Child::operator=(Child&& other) noexcept = default;
Child::~Child() = default;
void Child::close_pipe() {}

std::expected<std::string, std::string> Child::read_output() {
    return std::unexpected(std::string("the child's output is not piped"));
}

std::expected<void, std::string> Child::write_input(std::string_view) {
    return std::unexpected(std::string("the child's input is not piped"));
}

std::expected<int, std::string> Child::wait() { return std::unexpected(std::string("no child to wait for")); }

std::expected<Child, std::string> spawn(const std::filesystem::path&, const std::vector<std::string>&, Pipe) {
    return std::unexpected(std::string("this build starts no child processes on Windows"));
}

}  // namespace platform

#else

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

// POSIX leaves this declaration to the program; spawn passes it on so that the child gets this
// process's environment.
extern char** environ;

namespace platform {

namespace {

std::string system_error(int error) { return std::strerror(error); }

bool is_executable_file(const std::filesystem::path& path) {
    std::error_code error;
    // access alone would accept a folder, whose execute bit means that it may be entered.
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::filesystem::path> find_program(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    std::string_view entries(path);
    while (true) {
        const auto colon = entries.find(':');
        const std::string_view entry = entries.substr(0, colon);
        // In "/usr/bin::tools" only "/usr/bin" is searched: the empty entry would mean the current
        // folder, and "tools" is relative to it.
        if (!entry.empty() && entry.front() == '/') {
            const auto candidate = std::filesystem::path(entry) / name;
            if (is_executable_file(candidate)) return candidate;
        }
        if (colon == std::string_view::npos) return std::nullopt;
        entries.remove_prefix(colon + 1);
    }
}

// The source is left with -1 twice, so its destructor neither closes nor waits.
Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), pipe_(std::exchange(other.pipe_, -1)) {}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        // The process held so far is finished off before the new one is taken over, so an
        // assignment can block until that child ends.
        close_pipe();
        if (pid_ > 0) (void)wait();
        pid_ = std::exchange(other.pid_, -1);
        pipe_ = std::exchange(other.pipe_, -1);
    }
    return *this;
}

Child::~Child() {
    // Closing comes first: a child waiting for input then sees its end, and one blocked on a full
    // pipe gets an error or a signal. In the other order wait might not return.
    close_pipe();
    if (pid_ > 0) (void)wait();
}

void Child::close_pipe() {
    if (pipe_ >= 0) ::close(pipe_);
    pipe_ = -1;
}

// Returns once the writing end is closed everywhere, which can be before the child exits, so wait
// is still needed. On an error the bytes read so far are dropped.
std::expected<std::string, std::string> Child::read_output() {
    if (pipe_ < 0) return std::unexpected(std::string("the child's output is not piped"));
    std::string out;
    char buffer[4096];
    while (true) {
        const ssize_t got = ::read(pipe_, buffer, sizeof buffer);
        if (got > 0) {
            out.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            return out;
        } else if (errno != EINTR) {
            return std::unexpected(system_error(errno));
        }
    }
}

// Blocks while the pipe is full. If the child has closed its input, SIGPIPE ends this process
// unless the signal is ignored or handled; in that case the error text is returned.
std::expected<void, std::string> Child::write_input(std::string_view bytes) {
    if (pipe_ < 0) return std::unexpected(std::string("the child's input is not piped"));
    while (!bytes.empty()) {
        const ssize_t put = ::write(pipe_, bytes.data(), bytes.size());
        if (put > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(put));
        } else if (put == 0) {
            return std::unexpected(std::string("the child took no bytes"));
        } else if (errno != EINTR) {
            return std::unexpected(system_error(errno));
        }
    }
    return {};
}

std::expected<int, std::string> Child::wait() {
    // Both outcomes of waitpid set pid_ to -1, so a second call ends here and does not wait for an
    // id the system may have given to another process.
    if (pid_ <= 0) return std::unexpected(std::string("no child to wait for"));
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) {
            pid_ = -1;
            return std::unexpected(system_error(errno));
        }
    }
    pid_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Follows the shells: a child ended by signal 9 gives 137, the same as one that exits with 137
    // itself.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return std::unexpected(std::string("the child stopped in an unknown way"));
}

std::expected<Child, std::string> spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                        Pipe pipe) {
    int ends[2] = {-1, -1};
    // Close-on-exec keeps the original ends out of the new program. Otherwise a child reading from
    // the pipe would hold its writing end too and never see the end of its input.
    if (pipe != Pipe::None && ::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(system_error(errno));
    // Output: the child writes ends[1], we read ends[0]. Input: the child reads ends[0].
    const int child_end = pipe == Pipe::Output ? ends[1] : ends[0];
    const int our_end = pipe == Pipe::Output ? ends[0] : ends[1];
    const int target = pipe == Pipe::Output ? STDOUT_FILENO : STDIN_FILENO;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy, so only the child's standard stream survives exec.
    if (pipe != Pipe::None) posix_spawn_file_actions_adddup2(&actions, child_end, target);

    // A parent that ignores SIGPIPE (a writer to a child's pipe) must not pass that on.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    // The program's path is not added, so the first argument becomes argv[0] and the caller has to
    // supply it. The pointers borrow from arguments, which outlives the call.
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    // The error is the return value, not errno, and program is used as a path without a search of
    // PATH.
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // While this process kept the writing end of an output pipe open, read_output would never see
    // the end.
    if (pipe != Pipe::None) ::close(child_end);
    if (error != 0) {
        if (pipe != Pipe::None) ::close(our_end);
        return std::unexpected(system_error(error));
    }
    return Child(pid, pipe == Pipe::None ? -1 : our_end);
}

}  // namespace platform

#endif
