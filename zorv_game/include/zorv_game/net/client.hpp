#pragma once
// Where the game keeps its files on this computer.

#include <filesystem>
#include <optional>

namespace zorv_game::net::client {

// The per-user data root joined with "ZORV", or none when this user has no such root; callers
// then skip their writes rather than fall back to a folder other users can reach. Creates
// nothing: writers make it with platform::create_private_folders, so it is theirs alone.
std::optional<std::filesystem::path> data_dir();

}  // namespace zorv_game::net::client
