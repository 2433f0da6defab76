/*
 * Takes an exclusive lock on a file without waiting for it, and explains a refusal.
 * lock_file_exclusive creates the file if it is missing and hands its handle or descriptor to a
 * FileLock, which keeps the lock until it is destroyed or assigned over. InUse means that another
 * holder has the lock, Unavailable stands for the other failures. why_unavailable examines the
 * path afresh and may add a command that moves the obstacle aside.
 */
#include "platform/lock.hpp"

#ifdef _WIN32

#include "windows_text.hpp"

namespace platform {

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    // Without this test, assigning a lock to itself would close its handle. The source ends at
    // kNone, so its destructor closes nothing.
    if (this != &other) {
        if (fd_ != kNone) CloseHandle(fd_);
        fd_ = other.fd_;
        other.fd_ = kNone;
    }
    return *this;
}

FileLock::~FileLock() {
    if (fd_ != kNone) CloseHandle(fd_);  // closing the handle drops the lock
}

std::expected<FileLock, LockRefusal> lock_file_exclusive(const std::filesystem::path& path) {
    // Never through a link: the reparse point itself would be opened and refused below.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // Sharing is granted above so that a second process gets past the open and meets the conflict
    // in LockFileEx.
    if (file == INVALID_HANDLE_VALUE) return std::unexpected(LockRefusal::Unavailable);
    BY_HANDLE_FILE_INFORMATION about{};
    if (!GetFileInformationByHandle(file, &about) ||
        (about.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        CloseHandle(file);
        return std::unexpected(LockRefusal::Unavailable);
    }
    OVERLAPPED from_start{};
    // Offset zero and the largest length cover the whole file, however it grows; Windows also
    // locks ranges past the end, so an empty file will do.
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &from_start)) {
        // Read before CloseHandle, which may change it.
        const DWORD code = GetLastError();
        CloseHandle(file);
        return std::unexpected(code == ERROR_LOCK_VIOLATION ? LockRefusal::InUse : LockRefusal::Unavailable);
    }
    return FileLock(file);
}

Refusal why_unavailable(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return {path.string() + ": " + windows::system_message(GetLastError()), ""};
    std::string what;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        what = " is a symbolic link, not a lock file";
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        what = " is not a regular file, so not a lock file";
    } else {
        return {path.string() + " cannot be locked", ""};
    }
    auto aside = path;
    aside += ".old";
    return {path.string() + what, "move " + shell_word(path) + " " + shell_word(aside)};
}

}  // namespace platform

#else

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor drops the lock
}

std::expected<FileLock, LockRefusal> lock_file_exclusive(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::unexpected(LockRefusal::Unavailable);
    // LOCK_NB turns waiting into EWOULDBLOCK. The lock belongs to this one open of the file, so a
    // second call for the same path is refused even within this process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        return std::unexpected(code == EWOULDBLOCK ? LockRefusal::InUse : LockRefusal::Unavailable);
    }
    return FileLock(fd);
}

Refusal why_unavailable(const std::filesystem::path& path) {
    struct stat about {};
    // lstat describes a link itself; stat would hide it behind its target.
    if (::lstat(path.c_str(), &about) != 0) return {path.string() + ": " + std::strerror(errno), ""};
    std::string what;
    if (S_ISLNK(about.st_mode)) {
        what = " is a symbolic link, not a lock file";
    } else if (!S_ISREG(about.st_mode)) {
        what = " is not a regular file, so not a lock file";
    } else if (about.st_uid != ::geteuid()) {
        what = " belongs to another user";
    } else {
        return {path.string() + " cannot be locked", ""};
    }
    // "game.lock" is to be moved to "game.lock.old", which frees the name for a new file.
    auto aside = path;
    aside += ".old";
    return {path.string() + what, "mv " + shell_word(path) + " " + shell_word(aside)};
}

}  // namespace platform

#endif
