#include "engine/utf8.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace engine::utf8 {

std::optional<Scalar> scalar_at(std::string_view text, std::size_t at) {
    if (at >= text.size()) return std::nullopt;
    // No sequence is longer than four bytes, so ICU's 32-bit offsets see only those.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data() + at);
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(4, text.size() - at));
    std::int32_t next = 0;
    UChar32 c = 0;
    U8_NEXT(bytes, next, length, c);
    if (c < 0) return std::nullopt;
    return Scalar{static_cast<char32_t>(c), static_cast<std::size_t>(next)};
}

}  // namespace engine::utf8
