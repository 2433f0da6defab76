#include "zorv_game/net/install.hpp"

#include <system_error>

#include "platform/files.hpp"

namespace zorv_game::net::install {

namespace {

bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += len;
    }
    return true;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// The files beside the program hold one short line each.
constexpr std::size_t kBundleTextCap = 4096;

std::optional<std::string> bundle_text(const std::filesystem::path& folder, std::string_view name) {
    const auto text = platform::read_file(folder / name, kBundleTextCap);
    if (!text || !valid_utf8(*text)) return std::nullopt;
    std::string_view t = *text;
    while (!t.empty() && blank(t.front())) t.remove_prefix(1);
    while (!t.empty() && blank(t.back())) t.remove_suffix(1);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

std::optional<std::string> bundle_text(std::string_view name) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.has_parent_path()) return std::nullopt;
    return bundle_text(program.parent_path(), name);
}

}  // namespace zorv_game::net::install
