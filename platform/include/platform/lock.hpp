#pragma once
// An exclusive lock on a file, held between processes while the value lives. Here flock(2) on a
// descriptor closed across exec, so child processes never inherit it; on Windows LockFileEx on a
// handle children do not inherit (exclusive, fail immediately, the largest range), where
// ERROR_LOCK_VIOLATION means in use.

#include <expected>
#include <filesystem>

#include "platform/refusal.hpp"

namespace platform {

class FileLock {
public:
#ifdef _WIN32
    using Native = void*;  // a HANDLE
    static inline Native const kNone = reinterpret_cast<Native>(-1);
#else
    using Native = int;
    static constexpr Native kNone = -1;
#endif
    explicit FileLock(Native fd) : fd_(fd) {}
    FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = kNone; }
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    Native fd_ = kNone;
};

enum class LockRefusal { InUse, Unavailable };

// Opens (creating, never truncating, never through a symbolic link) and locks without waiting.
std::expected<FileLock, LockRefusal> lock_file_exclusive(const std::filesystem::path& path);

// What stands at `path`, refused as Unavailable, in the place of a lock file: a link, a folder or
// another user's file (moved aside as the fix), or a file that would not lock (no fix).
Refusal why_unavailable(const std::filesystem::path& path);

}  // namespace platform
