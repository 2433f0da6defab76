#include "engine/text_case.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

#include "engine/text.hpp"

namespace engine::text {
namespace {

using Mapping = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

std::u16string utf16(const std::vector<char32_t>& points) {
    std::u16string out;
    out.reserve(points.size());
    for (const char32_t c : points) {
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// UTF-16 from ICU is well formed, and so is what it is converted to.
std::string utf8(const std::u16string& units) {
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string mapped(std::string_view text, Mapping map) {
    const std::u16string source = utf16(decode_utf8(text));
    if (source.empty()) return {};
    const auto length = static_cast<int32_t>(source.size());
    // Full mappings grow a text by at most three units per unit (U+0390 to upper case).
    std::u16string out(source.size() * 3, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t written = map(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                reinterpret_cast<const UChar*>(source.data()), length, "", &status);
    // No failure is expected with the room given; the text then keeps its case.
    if (U_FAILURE(status) || written < 0 || static_cast<std::size_t>(written) > out.size()) return utf8(source);
    out.resize(static_cast<std::size_t>(written));
    return utf8(out);
}

}  // namespace

std::string to_lower(std::string_view text) { return mapped(text, u_strToLower); }
std::string to_upper(std::string_view text) { return mapped(text, u_strToUpper); }

}  // namespace engine::text
