#pragma once
// The one UTF-8 decoder, on ICU's rules: a well-formed sequence has no overlong form, no
// surrogate and nothing above U+10FFFF. Each caller decides what an ill-formed byte becomes.

#include <cstddef>
#include <optional>
#include <string_view>

namespace engine::utf8 {

struct Scalar {
    char32_t value = 0;
    std::size_t length = 0;  // bytes of its sequence, 1 to 4
};

// The scalar value whose sequence starts at `at`; none when the byte there starts no
// well-formed sequence (or `at` is past the end).
std::optional<Scalar> scalar_at(std::string_view text, std::size_t at);

}  // namespace engine::utf8
