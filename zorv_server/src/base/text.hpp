#pragma once
// The few text rules the handlers share: ASCII case folding for the unique keys, and the
// white space a form trims.

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace zorv_server::text {

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// ASCII letters folded to lower case; every other byte as it is.
inline std::string folded(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
    return out;
}

inline bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// Characters a stored name never holds: C0 and C1 controls, the line and paragraph separators,
// and the format characters (bidirectional overrides, zero-width ones, tags), which would break
// a log line or turn another player's text around; surrogates are no characters at all.
inline bool name_character(char32_t c) {
    struct Range {
        char32_t first, last;
    };
    constexpr Range kRefused[] = {
        {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
        {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
        {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xD800, 0xDFFF},
        {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
        {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
    };
    if (c > 0x10FFFF) return false;
    return std::none_of(std::begin(kRefused), std::end(kRefused),
                        [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// Without the ASCII white space at both ends.
inline std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace zorv_server::text
