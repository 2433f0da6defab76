#pragma once
// Per-user folders. On Windows the data root is LOCALAPPDATA, else the user's own temporary folder
// (under the profile, closed to other users); elsewhere it is $XDG_DATA_HOME, else ~/.local/share,
// never a shared temporary folder: other users must not read or plant files.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The per-user data root, or none when neither the environment nor the user database names one.
// A relative XDG_DATA_HOME or HOME is ignored: it would move with the working folder.
std::optional<std::filesystem::path> user_data_root();

// Makes `folder` and every missing folder above it, each new one 0700 whatever the umask, so
// only this user can list or enter what the game keeps. Folders that exist keep their mode. The
// error is the operating system's sentence.
std::expected<void, std::string> create_private_folders(const std::filesystem::path& folder);

// Whether a secret may be stored in `folder`: it must be a folder (a link to one is judged by
// the folder it leads to) owned by this user that neither its group nor other users can write,
// since whoever can write the folder can replace or plant the files in it. The error names the
// folder and what is wrong with it.
std::expected<void, std::string> check_private_folder(const std::filesystem::path& folder);

// The running program's own file (the link "/proc/self/exe", on Windows the module's name), or none when the system
// cannot tell.
std::optional<std::filesystem::path> executable_path();

}  // namespace platform
