#include "platform/private_folder.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

#include "platform/paths.hpp"

namespace platform {

#ifdef _WIN32

// The folders lie under the user's profile, whose access list admits this user only; what can be
// wrong is something other than a folder in the way.
std::expected<void, Refusal> make_private_folder(const std::filesystem::path& folder,
                                                 const std::filesystem::path& root) {
    if (auto made = create_private_folders(folder); !made)
        return std::unexpected(Refusal{folder.string() + ": " + made.error(), ""});
    for (const auto& path : {root, folder}) {
        if (auto ok = check_private_folder(path); !ok) {
            auto aside = path;
            aside += ".old";
            return std::unexpected(Refusal{ok.error(), "move " + shell_word(path) + " " + shell_word(aside)});
        }
    }
    return {};
}

#else

namespace {

// What this user can run so that `folder`, which check_private_folder refused, may hold secrets.
std::string fix_for(const std::filesystem::path& folder) {
    struct stat link {}, about {};
    if (::lstat(folder.c_str(), &link) != 0) return {};
    const bool in_the_way = S_ISLNK(link.st_mode) || ::stat(folder.c_str(), &about) != 0 ||
                            !S_ISDIR(about.st_mode) || about.st_uid != ::geteuid();
    // A link is moved, never changed: chmod would change the folder it leads to.
    if (in_the_way) {
        auto aside = folder;
        aside += ".old";
        return "mv " + shell_word(folder) + " " + shell_word(aside);
    }
    return "chmod 700 " + shell_word(folder);
}

}  // namespace

std::expected<void, Refusal> make_private_folder(const std::filesystem::path& folder,
                                                 const std::filesystem::path& root) {
    if (auto made = create_private_folders(folder); !made)
        return std::unexpected(Refusal{folder.string() + ": " + made.error(), ""});
    for (const auto& path : {root, folder}) {
        if (auto ok = check_private_folder(path); !ok) return std::unexpected(Refusal{ok.error(), fix_for(path)});
    }
    // An existing folder may have been left readable by others; the secrets in it are not.
    if (::chmod(folder.c_str(), 0700) != 0)
        return std::unexpected(Refusal{folder.string() + ": " + std::strerror(errno), ""});
    return {};
}

#endif

}  // namespace platform
