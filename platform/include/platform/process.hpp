#pragma once
// Child processes started from an argument vector, never through a shell, so no argument can
// turn into a command; their standard output or input may be piped to us.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The program `name` from the absolute entries of PATH, first match; empty and relative entries
// are skipped, so the working folder is never searched. None when no entry holds it.
std::optional<std::filesystem::path> find_program(std::string_view name);

// Which standard stream of the child is piped to us; the other streams are inherited.
enum class Pipe : std::uint8_t { None, Output, Input };

// A started child. Our end of its pipe is close-on-exec, so later children never hold it.
class Child {
public:
    Child() = default;
    Child(int pid, int pipe) : pid_(pid), pipe_(pipe) {}
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    // Closes our end and waits for a child not waited for yet, so none is left a zombie.
    ~Child();

    // Everything the child writes to its piped standard output, until it closes it.
    std::expected<std::string, std::string> read_output();
    // Writes all of `bytes` to its piped standard input.
    std::expected<void, std::string> write_input(std::string_view bytes);
    // Closes our end of the pipe (the child then sees the end of its input).
    void close_pipe();
    // The exit status; a child ended by a signal gives 128 + the signal number.
    std::expected<int, std::string> wait();

private:
    int pid_ = -1;
    int pipe_ = -1;
};

// Starts `program` with `arguments` (argument 0 is the program's path) by posix_spawn.
// The error is the operating system's sentence. The Windows build starts no child this way yet:
// there it always fails.
std::expected<Child, std::string> spawn(const std::filesystem::path& program,
                                        const std::vector<std::string>& arguments, Pipe pipe = Pipe::None);

}  // namespace platform
