/*
 * Checks the two named colour palettes, the conversion to Oklab and the search for a colour far
 * from those already taken. Palette colours hold channels from 0 to 1, while the search returns
 * bytes, so its results are divided by 255 before they are converted again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "zorv_rules/palette.hpp"

namespace {

using namespace zorv_rules::palette;

TEST(Palette, LookupsAreExactAndCaseSensitive) {
    ASSERT_TRUE(primary("sky"));
    EXPECT_EQ(primary("sky")->label, "sky blue");
    EXPECT_EQ(primary("cobalt")->rgb, (std::array<float, 3>{0.42f, 0.55f, 1.0f}));
    EXPECT_EQ(secondary("lilac")->label, "lilac");
    // Neither a label nor an id with a leading space is accepted in place of the id, and the
    // palettes do not share lookups: mint is found only among the secondaries.
    for (const char* missing : {"Sky", "sky blue", "", " coral"}) EXPECT_FALSE(primary(missing)) << missing;
    EXPECT_FALSE(secondary("coral"));
    EXPECT_FALSE(primary("mint"));
}

TEST(Palette, PalettesKeepTheirOrder) {
    const char* primaries[] = {"coral", "sky", "amber", "violet", "rose", "tangerine", "ice", "cobalt"};
    const char* secondaries[] = {"mint", "orange", "lemon", "cyan", "magenta", "white", "crimson", "lilac"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(PRIMARY[i].id, primaries[i]);
        EXPECT_EQ(SECONDARY[i].id, secondaries[i]);
        EXPECT_EQ(SECONDARY[i].label, SECONDARY[i].id);
    }
}

TEST(Palette, OklabOfWhiteAndBlack) {
    const auto white = oklab(1.0, 1.0, 1.0);
    EXPECT_NEAR(white[0], 1.0, 1e-6);
    EXPECT_NEAR(white[1], 0.0, 1e-6);
    EXPECT_NEAR(white[2], 0.0, 1e-6);
    EXPECT_NEAR(oklab(0.0, 0.0, 0.0)[0], 0.0, 1e-12);
}

TEST(Palette, FarthestOfNothingIsTheFirstAdmissiblePoint) {
    EXPECT_EQ(farthest({}), (Rgb8{14, 192, 24}));
}

TEST(Palette, FarthestStaysAwayFromTakenAndGroundColours) {
    std::vector<Oklab> taken;
    for (const auto& c : PRIMARY) taken.push_back(oklab(c.rgb[0], c.rgb[1], c.rgb[2]));
    const auto chosen = farthest(taken);
    const auto p = oklab(chosen[0] / 255.0, chosen[1] / 255.0, chosen[2] / 255.0);
    for (const auto& g : GROUND_COLORS) {
        const auto q = oklab(g[0] / 255.0, g[1] / 255.0, g[2] / 255.0);
        // Plain Euclidean distance in Oklab. The check covers the ground colours, which must keep
        // their distance even when eight colours are already taken.
        const double d = std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                   (p[2] - q[2]) * (p[2] - q[2]));
        EXPECT_GE(d, 0.099);
    }
}

TEST(Palette, FarthestMovesAwayFromATakenColour) {
    const auto green = farthest({});
    // The search's own first answer is fed back as taken, so returning it again would mean that
    // the taken list has no effect.
    const auto next = farthest({oklab(green[0] / 255.0, green[1] / 255.0, green[2] / 255.0)});
    EXPECT_NE(next, green);
}

}  // namespace
