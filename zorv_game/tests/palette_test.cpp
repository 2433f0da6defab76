// Team colours: the schemes given out seat by seat, the hue distance across the 0/360 seam,
// and the fallback for ids the palette lacks.

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

#include "zorv_game/palette.hpp"

namespace zorv_game::palette {
namespace {

using zorv_rules::palette::primary;
using zorv_rules::palette::secondary;

// Reduces each scheme to its two ids, so a comparison covers the names and their order and a
// failure prints something readable.
std::vector<std::pair<std::string_view, std::string_view>> ids(const std::vector<ColorScheme>& schemes) {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    for (const ColorScheme& s : schemes) out.emplace_back(s.primary.id, s.secondary.id);
    return out;
}

TEST(DefaultSchemes, SeatBySeat) {
    using Ids = std::vector<std::pair<std::string_view, std::string_view>>;
    const Ids six{{"coral", "mint"}, {"ice", "lemon"},   {"violet", "white"},
                  {"rose", "cyan"},  {"cobalt", "orange"}, {"amber", "lilac"}};
    EXPECT_EQ(ids(screen::default_schemes(6)), six);
    // The first six seats do not change when more are asked for; the list is just extended.
    Ids eight = six;
    eight.emplace_back("sky", "crimson");
    eight.emplace_back("tangerine", "magenta");  // the eighth primary comes from the whole palette
    EXPECT_EQ(ids(screen::default_schemes(8)), eight);
    // Zero seats still gives one scheme, the same as for one seat.
    EXPECT_EQ(ids(screen::default_schemes(0)), (Ids{{"coral", "mint"}}));
    EXPECT_EQ(ids(screen::default_schemes(1)), (Ids{{"coral", "mint"}}));
}

TEST(Contrasting, NothingTakenGivesCoralWithCyan) {
    const ColorScheme s = contrasting({});
    EXPECT_EQ(s.primary.id, "coral");
    EXPECT_EQ(s.secondary.id, "cyan");
}

TEST(Distance, GreyAndTheSeam) {
    const auto white = *secondary("white");
    const auto coral = *primary("coral");
    EXPECT_EQ(distance(white, white), 0.0f);
    // Grey has no hue to measure, so white against a colour is a fixed 120 in either order, while
    // white against itself is 0.
    EXPECT_EQ(distance(white, coral), 120.0f);
    EXPECT_EQ(distance(coral, white), 120.0f);
    // Coral and crimson lie on either side of the seam, so the short way round is about 6.9
    // degrees where plain subtraction would give about 353.1.
    const float seam = distance(coral, *secondary("crimson"));
    EXPECT_NEAR(seam, 6.9f, 0.05f);
    EXPECT_EQ(seam, distance(*secondary("crimson"), coral));
}

TEST(SchemeOf, UnknownIdsFallBackToCoralAndMint) {
    struct Case {
        std::string_view primary, secondary, want_primary, want_secondary;
    };
    // Each half falls back on its own. Ids are case-sensitive, so "Sky" becomes coral but keeps
    // lilac, and "coral" is no secondary, so it becomes mint beside an unchanged sky.
    constexpr Case kCases[] = {
        {"sky", "lilac", "sky", "lilac"},
        {"Sky", "lilac", "coral", "lilac"},
        {"sky", "coral", "sky", "mint"},
        {"", "", "coral", "mint"},
    };
    for (const Case& c : kCases) {
        const ColorScheme s = scheme_of(c.primary, c.secondary);
        EXPECT_EQ(s.primary.id, c.want_primary) << c.primary;
        EXPECT_EQ(s.secondary.id, c.want_secondary) << c.secondary;
    }
}

}  // namespace
}  // namespace zorv_game::palette
