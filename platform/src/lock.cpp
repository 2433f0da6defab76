#include "platform/lock.hpp"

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
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        return std::unexpected(code == EWOULDBLOCK ? LockRefusal::InUse : LockRefusal::Unavailable);
    }
    return FileLock(fd);
}

Refusal why_unavailable(const std::filesystem::path& path) {
    struct stat about {};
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
    auto aside = path;
    aside += ".old";
    return {path.string() + what, "mv " + shell_word(path) + " " + shell_word(aside)};
}

}  // namespace platform
