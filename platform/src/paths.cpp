/*
 * Locates the user's data folder and the running program, and creates and checks folders meant for
 * one user. The lookups give nullopt when they find no answer, the folder functions an error text.
 * create_private_folders accepts folders that already exist without looking at their owner or
 * mode, so whoever relies on those must call check_private_folder as well.
 */
#include "platform/paths.hpp"

#ifdef _WIN32
#include "windows_text.hpp"
#else
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

namespace platform {

namespace {

using Fail = std::unexpected<std::string>;

#ifndef _WIN32
// Null, empty and relative values are alike false; a relative one would change its meaning with
// the current folder.
bool absolute(const char* path) { return path && *path && std::filesystem::path(path).is_absolute(); }
#endif

}  // namespace

#ifdef _WIN32

std::optional<std::filesystem::path> user_data_root() {
    if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local && *local) return std::filesystem::path(local);
    std::error_code error;
    auto temporary = std::filesystem::temp_directory_path(error);
    if (error || temporary.empty()) return std::nullopt;
    return temporary;
}

// Folders under the user's profile inherit its access list, which admits this user only.
std::expected<void, std::string> create_private_folders(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return Fail(error.message());
    if (!std::filesystem::is_directory(folder, error)) return Fail(std::string("not a folder"));
    return {};
}

std::expected<void, std::string> check_private_folder(const std::filesystem::path& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return Fail(fmt::format("{} cannot be checked: {}", folder.string(), windows::system_message(GetLastError())));
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return Fail(fmt::format("{} is not a folder", folder.string()));
    return {};
}

std::optional<std::filesystem::path> executable_path() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return std::nullopt;
        // A path that does not fit is cut off and n equals the buffer size; one that fits gives
        // less, as n leaves out the final null. A path of 300 characters fills the first 260 and
        // fits the next 520.
        if (n < path.size()) {
            path.resize(n);
            return std::filesystem::path(path);
        }
        path.resize(path.size() * 2);
    }
}

#else

std::optional<std::filesystem::path> user_data_root() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); absolute(xdg)) return std::filesystem::path(xdg);
    const char* home = std::getenv("HOME");
    // The user database stands in for an unusable HOME. It may have no entry for this user, which
    // leaves home null and the result nullopt.
    if (!absolute(home)) {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (absolute(home)) return std::filesystem::path(home) / ".local" / "share";
    return std::nullopt;
}

std::expected<void, std::string> create_private_folders(const std::filesystem::path& folder) {
    std::filesystem::path so_far;
    // Goes from the top down: "/a/b" is handled as "/", "/a", "/a/b". Only folders made here get
    // mode 0700.
    for (const auto& part : folder) {
        so_far /= part;
        struct stat about {};
        // stat follows links, so a link to a folder passes as a folder.
        if (::stat(so_far.c_str(), &about) == 0) {
            if (!S_ISDIR(about.st_mode)) return Fail(std::strerror(ENOTDIR));
            continue;
        }
        if (errno != ENOENT) return Fail(std::strerror(errno));
        if (::mkdir(so_far.c_str(), 0700) != 0) {
            // Another process may have made it in the meantime.
            const int code = errno;
            if (code == EEXIST && ::stat(so_far.c_str(), &about) == 0 && S_ISDIR(about.st_mode)) continue;
            return Fail(std::strerror(code));
        }
        // The umask may have taken some of the owner's bits; set the mode exactly.
        if (::chmod(so_far.c_str(), 0700) != 0) return Fail(std::strerror(errno));
    }
    return {};
}

std::expected<void, std::string> check_private_folder(const std::filesystem::path& folder) {
    struct stat about {};
    if (::stat(folder.c_str(), &about) != 0)
        return Fail(fmt::format("{} cannot be checked: {}", folder.string(), std::strerror(errno)));
    if (!S_ISDIR(about.st_mode)) return Fail(fmt::format("{} is not a folder", folder.string()));
    if (about.st_uid != ::geteuid()) return Fail(fmt::format("{} belongs to another user", folder.string()));
    // Only write access counts here: 0755 passes, 0775 is refused.
    if ((about.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Fail(fmt::format("{} can be changed by other users (mode {:o})", folder.string(), about.st_mode & 07777));
    return {};
}

std::optional<std::filesystem::path> executable_path() {
    std::error_code ec;
    // Linux keeps this link to the running program; where it cannot be read the result is nullopt.
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || path.empty()) return std::nullopt;
    return path;
}

#endif

}  // namespace platform
