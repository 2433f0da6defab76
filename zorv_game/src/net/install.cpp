#include "zorv_game/net/install.hpp"

#include <cstdlib>

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "zorv_game/unicode.hpp"

namespace zorv_game::net::install {
namespace {

constexpr std::string_view kDefaultServer = "http://127.0.0.1:9008";

std::string from_environment_or(std::optional<std::string> file) {
    if (const char* value = std::getenv("ZORV_SERVER"); value && unicode::is_utf8(value)) return value;
    if (file) return std::move(*file);
    return std::string(kDefaultServer);
}

}  // namespace

std::string server_url() { return from_environment_or(bundle_text("server.txt")); }

std::string server_url(const std::filesystem::path& folder) {
    return from_environment_or(bundle_text(folder, "server.txt"));
}

std::optional<std::string> bundle_text(std::string_view name) {
    const auto program = platform::executable_path();
    if (!program || !program->has_parent_path()) return std::nullopt;
    return bundle_text(program->parent_path(), name);
}

std::optional<std::string> bundle_text(const std::filesystem::path& folder, std::string_view name) {
    // To move to the bounded regular-file reader once platform/ has one.
    auto text = platform::read_file(folder / name);
    if (!text || !unicode::is_utf8(*text)) return std::nullopt;
    const std::string_view trimmed = unicode::trim(*text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

}  // namespace zorv_game::net::install
