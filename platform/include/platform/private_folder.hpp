#pragma once
// Folders that only this user may enter, for the files that hold secrets.

#include <expected>
#include <filesystem>
#include <string>

namespace platform {

// Creates `folder` and its missing parents with mode 0700, then checks that `folder` and `root`
// (the data folder it lies in) are real folders, not symbolic links, owned by this user; an
// existing `folder` is set to 0700. The error is a sentence naming what was wrong.
std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder,
                                                     const std::filesystem::path& root);

}  // namespace platform
