#pragma once
// Which server the game talks to, and the small text files a build ships beside its program.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorv_game::net::install {

// ZORV_SERVER when set and UTF-8 (untrimmed, empty included), else "server.txt", else
// "http://127.0.0.1:9008". The overload reads "server.txt" from `folder`.
std::string server_url();
std::string server_url(const std::filesystem::path& folder);

// The file beside the running program, read as UTF-8 and trimmed of white space; none when it
// is missing, unreadable, not UTF-8 or blank. The overload reads from `folder`.
std::optional<std::string> bundle_text(std::string_view name);
std::optional<std::string> bundle_text(const std::filesystem::path& folder, std::string_view name);

}  // namespace zorv_game::net::install
