#pragma once
// Files from outside, read with a bound, and file writes that never leave a half-written file
// behind.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to a temporary file in the target's folder, flushes it to disk, renames it over
// `target` and flushes the folder: a crash or a failure mid-way leaves the old content intact.
// Before writing it removes this target's temporary files that a crashed writer left more than a
// minute ago. The file is made 0600. The error is the operating system's sentence.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target,
                                                       std::string_view bytes);

// The bytes of a regular file of at most `cap` bytes. The file is opened first, without
// waiting, and judged by the open handle, so nothing can be swapped in between: a named pipe,
// a device, a folder or a file past the cap is refused at once and never read. The error is the
// operating system's sentence, or one of this reader's own:
//   "a named pipe is not a regular file" (also "a folder", "a character device", ...)
//   "the file holds 2048 bytes, more than the 1024 bytes this game reads from it"
//   "the file grew past the 1024 bytes this game reads from it while it was read"
std::expected<std::string, std::string> read_file(const std::filesystem::path& path, std::size_t cap);

// The same for a file that holds a secret: never through a symbolic link ("Too many levels of
// symbolic links"), and only a file of this user that no one else may open:
//   "the file belongs to another user"
//   "the file is open to other users (mode 644)"
std::expected<std::string, std::string> read_private_file(const std::filesystem::path& path, std::size_t cap);

namespace testing {
// Makes the next rename of write_file_atomically fail; the temporary file is removed, as after
// any failed write.
void fail_next_rename();
// Makes the next write_file_atomically stop just before its rename, as a killed process would:
// the temporary file stays behind.
void crash_before_next_rename();
// Runs `action` in the next read_file once the file is open and judged, before it is read.
void before_next_read(std::function<void()> action);
}  // namespace testing

}  // namespace platform
