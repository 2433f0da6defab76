#include "platform/private_folder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

std::expected<void, std::string> owned_real_folder(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::unexpected(path.string() + ": " + std::strerror(errno));
    if (S_ISLNK(info.st_mode)) return std::unexpected(path.string() + " is a symbolic link");
    if (!S_ISDIR(info.st_mode)) return std::unexpected(path.string() + " is not a folder");
    if (info.st_uid != ::geteuid()) return std::unexpected(path.string() + " belongs to another user");
    return {};
}

}  // namespace

std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder,
                                                     const std::filesystem::path& root) {
    // Each missing level is made 0700 from the start, so no moment exists where it is open.
    std::filesystem::path at;
    for (const auto& part : folder) {
        at /= part;
        if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) {
            return std::unexpected(at.string() + ": " + std::strerror(errno));
        }
    }
    for (const auto& path : {root, folder}) {
        if (auto ok = owned_real_folder(path); !ok) return ok;
    }
    if (::chmod(folder.c_str(), 0700) != 0) return std::unexpected(folder.string() + ": " + std::strerror(errno));
    return {};
}

}  // namespace platform
