#include "engine/utf8.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace engine::utf8 {
namespace {

struct Utf8Case {
    std::string_view bytes;
    std::optional<char32_t> value;  // none: the first byte starts no well-formed sequence
};

// The edges of each length, and the forms each rule refuses.
constexpr Utf8Case kUtf8Cases[] = {
    {"\x7f", 0x7f},
    {"\xc2\x80", 0x80},
    {"\xdf\xbf", 0x7ff},
    {"\xe0\xa0\x80", 0x800},
    {"\xed\x9f\xbf", 0xd7ff},
    {"\xee\x80\x80", 0xe000},
    {"\xef\xbf\xbf", 0xffff},
    {"\xf0\x90\x80\x80", 0x10000},
    {"\xf4\x8f\xbf\xbf", 0x10ffff},
    {"\xc1\xbf", std::nullopt},              // overlong
    {"\xe0\x9f\xbf", std::nullopt},          // overlong
    {"\xf0\x8f\xbf\xbf", std::nullopt},      // overlong
    {"\xed\xa0\x80", std::nullopt},          // surrogate
    {"\xf4\x90\x80\x80", std::nullopt},      // past U+10FFFF
    {"\xf5\x80\x80\x80", std::nullopt},      // no lead byte
    {"\x80", std::nullopt},                  // a continuation alone
    {"\xe2\x82", std::nullopt},              // cut short
    {"\xe2\x82\x41", std::nullopt},          // a continuation missing
};

TEST(Utf8, EachLengthsEdgesAndTheRefusedForms) {
    for (const Utf8Case& c : kUtf8Cases) {
        const auto scalar = scalar_at(c.bytes, 0);
        ASSERT_EQ(scalar.has_value(), c.value.has_value()) << testing::PrintToString(c.bytes);
        if (!scalar) continue;
        EXPECT_EQ(scalar->value, *c.value) << testing::PrintToString(c.bytes);
        EXPECT_EQ(scalar->length, c.bytes.size()) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8, ReadsFromAnOffsetAndNothingPastTheEnd) {
    const std::string_view text = "a\xc3\xa9";
    const auto scalar = scalar_at(text, 1);
    ASSERT_TRUE(scalar);
    EXPECT_EQ(scalar->value, 0xe9u);
    EXPECT_EQ(scalar->length, 2u);
    EXPECT_FALSE(scalar_at(text, 3));
    EXPECT_FALSE(scalar_at(text.substr(0, 2), 1));  // the sequence cut by the view's end
}

}  // namespace
}  // namespace engine::utf8
