#pragma once
// Folders that only this user may enter, for the files that hold secrets.

#include <expected>
#include <filesystem>

#include "platform/refusal.hpp"

namespace platform {

// Creates `folder` and its missing parents with mode 0700, then checks with
// `check_private_folder` that `folder` and `root` (the data folder it lies in) are folders owned
// by this user that no one else can write (a link is judged by the folder it leads to); an
// existing `folder` is set to 0700. The refusal's reason is check_private_folder's sentence, or
// the system's for a folder that cannot be made; its fix is "chmod 700 <folder>" for a folder
// others can write, and moving aside ("mv <folder> <folder>.old") a link, a file or a folder of
// another user, so that the game makes its own.
std::expected<void, Refusal> make_private_folder(const std::filesystem::path& folder,
                                                 const std::filesystem::path& root);

}  // namespace platform
