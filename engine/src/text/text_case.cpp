/*
 * Changes the case of UTF-8 text through ICU, whose string case functions work on UTF-16. Both
 * public functions hand their ICU function to one helper, which decodes to code points, converts
 * to UTF-16, maps, and converts back. If an ICU step fails, the caller gets the decoded text back
 * with its case unchanged.
 */
#include "engine/text_case.hpp"

#include <unicode/ustring.h>

#include <vector>

#include "engine/text.hpp"

namespace engine::text {
namespace {

using Mapping = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

std::string mapped(std::string_view text, Mapping map) {
    const std::vector<char32_t> points = decode_utf8(text);
    if (points.empty()) return {};
    // decode_utf8 gives scalar values only, so these conversions cannot fail.
    std::u16string source(points.size() * 2, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF32(reinterpret_cast<UChar*>(source.data()), static_cast<int32_t>(source.size()), &length,
                   reinterpret_cast<const UChar32*>(points.data()), static_cast<int32_t>(points.size()), &status);
    if (U_FAILURE(status)) return encode_utf8(points);
    // Full mappings grow a text by at most three units per unit (U+0390 to upper case).
    std::u16string out(static_cast<std::size_t>(length) * 3, u'\0');
    const int32_t written = map(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                reinterpret_cast<const UChar*>(source.data()), length, "", &status);
    if (U_FAILURE(status)) return encode_utf8(points);
    // A code point takes one or two UTF-16 units, so the unit count is room enough; the resize
    // below drops the excess left by surrogate pairs.
    std::vector<char32_t> result(static_cast<std::size_t>(written));
    int32_t count = 0;
    u_strToUTF32(reinterpret_cast<UChar32*>(result.data()), static_cast<int32_t>(result.size()), &count,
                 reinterpret_cast<const UChar*>(out.data()), written, &status);
    if (U_FAILURE(status)) return encode_utf8(points);
    result.resize(static_cast<std::size_t>(count));
    return encode_utf8(result);
}

}  // namespace

std::string to_lower(std::string_view text) { return mapped(text, u_strToLower); }
std::string to_upper(std::string_view text) { return mapped(text, u_strToUpper); }

}  // namespace engine::text
