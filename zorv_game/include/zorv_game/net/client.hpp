#pragma once
// Where the game keeps its files on this computer.

#include <filesystem>
#include <optional>

namespace zorv_game::net::client {

// The per-user data root joined with "ZORV", or none when this user has no such root; callers
// then skip their writes rather than fall back to a folder other users can reach. Creates
// nothing.
std::optional<std::filesystem::path> data_dir();

}  // namespace zorv_game::net::client
