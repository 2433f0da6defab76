#include "platform/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace platform {
namespace {

std::atomic<bool> rename_fails{false};

std::string os_error(int code) { return std::strerror(code); }

std::filesystem::path temporary_beside(const std::filesystem::path& target) {
    std::random_device device;
    const auto suffix = std::to_string(device()) + std::to_string(::getpid());
    return target.parent_path() / ("." + target.filename().string() + "." + suffix + ".tmp");
}

}  // namespace

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target,
                                                       std::string_view bytes) {
    const auto temp = temporary_beside(target);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(os_error(errno));
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return std::unexpected(os_error(code));
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return std::unexpected(os_error(code));
    }
    if (rename_fails.exchange(false)) {
        ::unlink(temp.c_str());
        return std::unexpected(os_error(EIO));
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return std::unexpected(os_error(code));
    }
    return {};
}

std::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(os_error(errno ? errno : ENOENT));
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return std::unexpected(os_error(EIO));
    return content.str();
}

void testing::fail_next_rename() { rename_fails.store(true); }

}  // namespace platform
