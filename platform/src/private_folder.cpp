#include "platform/private_folder.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/paths.hpp"

namespace platform {

std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder,
                                                     const std::filesystem::path& root) {
    if (auto made = create_private_folders(folder); !made)
        return std::unexpected(folder.string() + ": " + made.error());
    for (const auto& path : {root, folder}) {
        if (auto ok = check_private_folder(path); !ok) return ok;
    }
    // An existing folder may have been left readable by others; the secrets in it are not.
    if (::chmod(folder.c_str(), 0700) != 0) return std::unexpected(folder.string() + ": " + std::strerror(errno));
    return {};
}

}  // namespace platform
