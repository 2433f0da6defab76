#pragma once
// The small text files a build ships beside its program.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorv_game::net::install {

// The file beside the running program, read as UTF-8 and trimmed of white space; none when it
// is missing, unreadable, not UTF-8 or blank. The overload reads from `folder`.
std::optional<std::string> bundle_text(std::string_view name);
std::optional<std::string> bundle_text(const std::filesystem::path& folder, std::string_view name);

}  // namespace zorv_game::net::install
