/*
 * Turns a path into one word for a command line, bare if its characters are all on a short list
 * and quoted otherwise.
 */
#include "platform/refusal.hpp"

#include <algorithm>
#include <string_view>

namespace platform {

std::string shell_word(const std::filesystem::path& path) {
    const std::string text = path.string();
#ifdef _WIN32
    // A Windows path holds no double quote.
    constexpr std::string_view kPlain = "\\/._-+,:@%=";
#else
    constexpr std::string_view kPlain = "/._-+,:@%=";
#endif
    // An empty path is not plain, so it becomes a pair of quotes.
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               kPlain.find(c) != std::string_view::npos;
    });
    if (plain) return text;
#ifdef _WIN32
    return "\"" + text + "\"";
#else
    std::string word = "'";
    // A quote closes the word, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
#endif
}

}  // namespace platform
