#include "zorv_game/net/client.hpp"

#include "platform/paths.hpp"

namespace zorv_game::net::client {

std::optional<std::filesystem::path> data_dir() {
    auto root = platform::user_data_root();
    if (!root) return std::nullopt;
    return *root / "ZORV";
}

}  // namespace zorv_game::net::client
