// Robot art layers: the look's highlight and alpha on both colours.

#include "zorv_game/screen/figures.hpp"

#include <gtest/gtest.h>

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;

Sprites bank() {
    Sprites s;
    for (std::uint32_t k = 0; k < ROBOT_KINDS; ++k) {
        s.bodies[k] = ui::ImageId{1 + k};
        s.accents[k] = ui::ImageId{100 + k};
    }
    return s;
}

TEST(RobotArt, HighlightsMixBothColoursThenTakeTheLooksAlpha) {
    ColorScheme scheme;
    scheme.primary.rgb = {0.5f, 1.0f, 0.0f};
    scheme.secondary.rgb = {0.0f, 0.2f, 1.0f};
    struct Case {
        Highlight highlight;
        float alpha;
        ui::Color body, accent;
    };
    const Case cases[] = {
        {Highlight::None, 1.0f, {0.5f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.2f, 1.0f, 1.0f}},
        {Highlight::Spent, 1.0f, {0.5f - 0.5f * 0.38f, 1.0f - 0.38f, 0.0f, 1.0f}, {0.0f, 0.2f - 0.2f * 0.38f, 1.0f - 0.38f, 1.0f}},
        {Highlight::Faded, 0.5f, {0.5f + (0.035f - 0.5f) * 0.55f, 1.0f + (0.1f - 1.0f) * 0.55f, 0.09f * 0.55f, 0.5f},
         {0.035f * 0.55f, 0.2f + (0.1f - 0.2f) * 0.55f, 1.0f + (0.09f - 1.0f) * 0.55f, 0.5f}},
        {Highlight::Struck, 0.84f, {0.5f + 0.5f * 0.45f, 1.0f, 0.45f, 0.84f}, {0.45f, 0.2f + 0.8f * 0.45f, 1.0f, 0.84f}},
    };
    const Sprites sprites = bank();
    for (const Case& c : cases) {
        const RobotArt art = robot_art(FigureLook{7, scheme, c.alpha, c.highlight}, sprites);
        const auto h = static_cast<int>(c.highlight);
        EXPECT_EQ(art.body.image, ui::ImageId{8});
        EXPECT_EQ(art.accent.image.image, ui::ImageId{107});
        for (const auto& [got, want] : {std::pair{art.body.tint, c.body}, std::pair{art.accent.image.tint, c.accent}}) {
            EXPECT_FLOAT_EQ(got.r, want.r) << h;
            EXPECT_FLOAT_EQ(got.g, want.g) << h;
            EXPECT_FLOAT_EQ(got.b, want.b) << h;
            EXPECT_EQ(got.a, want.a) << h;
        }
    }
    const auto& fill = robot_art(FigureLook{}, sprites).accent.node;
    EXPECT_EQ(fill.position, engine::layout::PositionType::Absolute);
    EXPECT_EQ(fill.width, engine::layout::percent(100));
    EXPECT_EQ(fill.height, engine::layout::percent(100));
}

TEST(RobotArtDeath, AKindBeyondTheBankStops) {
    const Sprites sprites = bank();
    EXPECT_DEATH(robot_art(FigureLook{39, {}, 1.0f, Highlight::None}, sprites), "a robot kind has body art");
}

}  // namespace
}  // namespace zorv_game::screen
