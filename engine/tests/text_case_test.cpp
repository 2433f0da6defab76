#include "engine/text_case.hpp"

#include <gtest/gtest.h>

#include <string>

namespace engine::text {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

struct Case {
    std::string in, lower, upper;
};

TEST(TextCase, FullMappingInTheRootLocale) {
    const Case cases[] = {
        {"", "", ""},
        {"SAVED Matches", "saved matches", "SAVED MATCHES"},
        {"stra\xC3\x9F" "e", "stra\xC3\x9F" "e", "STRASSE"},               // ß grows to SS
        {"A\xC4\xB0" "B", "ai\xCC\x87" "b", "A\xC4\xB0" "B"},               // İ lowers to i + dot above
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82",  // ΟΔΟΣ: final sigma
         "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3"},
        {"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1", "\xCE\xA3\xCE\x91"},     // a leading sigma is not final
        {"\xCE\x90", "\xCE\x90", "\xCE\x99\xCC\x88\xCC\x81"},              // one unit becomes three
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},      // outside the BMP (Deseret)
        {"ab\xFF" "C", "ab" + R + "c", "AB" + R + "C"},                     // a stray byte
        {"\xE2\x82", R + R, R + R},                                         // cut off at the end
        {"\xED\xA0\x80", R + R + R, R + R + R},                             // an encoded surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_lower(c.in), c.lower) << c.in;
        EXPECT_EQ(to_upper(c.in), c.upper) << c.in;
    }
}

}  // namespace
}  // namespace engine::text
