#pragma once
// Folders that only this user may enter, for the files that hold secrets.

#include <expected>
#include <filesystem>
#include <string>

namespace platform {

// Creates `folder` and its missing parents with mode 0700, then checks with
// `check_private_folder` that `folder` and `root` (the data folder it lies in) are folders owned
// by this user that no one else can write (a link is judged by the folder it leads to); an
// existing `folder` is set to 0700. The error is a sentence naming what was wrong.
std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder,
                                                     const std::filesystem::path& root);

}  // namespace platform
