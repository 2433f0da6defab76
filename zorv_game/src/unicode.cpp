/*
 * Splits, trims, checks and converts UTF-8 text that may hold malformed bytes. Every walk decodes
 * one sequence at a time through a shared helper that gives length 0 where nothing well formed
 * starts, and each function has its own answer to that: trimming stops, word splitting steps over
 * the byte, validation fails, and the converters put a substitute in its place. Trimmed text and
 * words are views into the caller's buffer, which must outlive them.
 */
#include "zorv_game/unicode.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/utf8.hpp"

namespace zorv_game::unicode {
namespace {

constexpr std::array<char32_t, 25> kWhiteSpace = {
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680,
    0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
    0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed sequence at `at`, 0 when the byte there starts none; `out` is the
// code point.
std::size_t sequence(std::string_view text, std::size_t at, char32_t& out) {
    const auto scalar = engine::utf8::scalar_at(text, at);
    if (!scalar) return 0;
    out = scalar->value;
    return scalar->length;
}

// Where the run of ASCII bytes from `at` ends; most replies are all ASCII.
std::size_t skip_ascii(std::string_view text, std::size_t at) {
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
    return at;
}

}  // namespace

bool white_space(char32_t c) { return std::find(kWhiteSpace.begin(), kWhiteSpace.end(), c) != kWhiteSpace.end(); }

std::string_view trim(std::string_view text) {
    char32_t c = 0;
    for (std::size_t n = 0; !text.empty() && (n = sequence(text, 0, c)) > 0 && white_space(c);) text.remove_prefix(n);
    // From the end: step back over continuation bytes to the sequence's lead.
    while (!text.empty()) {
        // At most three steps back, since a UTF-8 sequence has at most four bytes.
        std::size_t start = text.size() - 1;
        while (start > 0 && text.size() - start < 4 && continuation(static_cast<unsigned char>(text[start]))) --start;
        const std::size_t n = sequence(text, start, c);
        // The decoded sequence must reach exactly to the end. For the bytes 20 80 it has length 1
        // with 2 left, so the malformed tail stays.
        if (n != text.size() - start || !white_space(c)) break;
        text.remove_suffix(n);
    }
    return text;
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    char32_t c = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = sequence(text, at, c);
        if (n > 0 && white_space(c)) {
            // Two separators in a row leave at equal to start, so no empty word comes out.
            if (at > start) out.push_back(text.substr(start, at - start));
            at += n;
            start = at;
        } else {
            at += n == 0 ? 1 : n;
        }
    }
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

bool is_utf8(std::string_view text) {
    char32_t c = 0;
    for (std::size_t at = skip_ascii(text, 0); at < text.size(); at = skip_ascii(text, at)) {
        const std::size_t n = sequence(text, at, c);
        if (n == 0) return false;
        at += n;
    }
    return true;
}

std::string replace_invalid(std::string_view text) {
    if (is_utf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    char32_t c = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = sequence(text, at, c);
        if (n == 0) {
            out += '?';
            ++at;
        } else {
            out.append(text.substr(at, n));
            at += n;
        }
    }
    return out;
}

std::u16string to_utf16(std::string_view text) {
    std::u16string out;
    char32_t c = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = sequence(text, at, c);
        // After a failed decode c may still hold the previous character, so it is overwritten.
        if (n == 0) c = 0xFFFD;
        at += n == 0 ? 1 : n;
        if (c >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600, which gives the pair D83D DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

}  // namespace zorv_game::unicode
