#pragma once
// File writes that never leave a half-written file behind.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to a temporary file in the target's folder, flushes it to disk, then renames it
// over `target`: a crash or a failure mid-way leaves the old content intact. The error is the
// operating system's sentence.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target,
                                                       std::string_view bytes);

// Reads a whole file; the error is the operating system's sentence.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path);

namespace testing {
// Makes the next rename of write_file_atomically fail, as an interrupted write would.
void fail_next_rename();
}  // namespace testing

}  // namespace platform
