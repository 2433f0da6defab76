#pragma once
// Per-user folders. On Windows the data root is LOCALAPPDATA; here it is $XDG_DATA_HOME, else
// ~/.local/share. It is never a shared temporary folder: other users must not read or plant files.

#include <filesystem>
#include <optional>

namespace platform {

// The per-user data root, or none when neither the environment nor the user database names one.
std::optional<std::filesystem::path> user_data_root();

// The running program's own file (here the link "/proc/self/exe"), or none when the system
// cannot tell.
std::optional<std::filesystem::path> executable_path();

}  // namespace platform
