/*
 * Builds the card shown when a bot is unlocked and checks what it spawned, without running any
 * animation. The tests find the animated pieces through their UnlockPart markers and read kind,
 * angle and counter values from them, then look at the pictures, texts and layout of the entities.
 * One test covers a bot whose id names a robot kind and checks the complete card. The other uses
 * an id that names none and checks which parts remain and where the padlock sits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shop_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/hangar/celebration.hpp"

namespace zorv_game::screen::hangar {
namespace {

namespace ui = engine::ui;
using namespace shop_testing;
using screen::testing::UiHarness;

// Both tests pass the same colours, and no check depends on them.
const palette::ColorScheme kColours{zorv_rules::palette::PRIMARY[0], zorv_rules::palette::SECONDARY[0]};

// Keeps the order in which the harness finds the parts, which the checks on the first part and on
// the spark angles rely on.
std::vector<UnlockPart> parts(UiHarness& h) {
    std::vector<UnlockPart> out;
    for (const engine::Entity e : h.with<UnlockPart>(h.root)) out.push_back(h.get<UnlockPart>(e));
    return out;
}

std::size_t count(const std::vector<UnlockPart>& all, UnlockPart::Kind kind) {
    return std::ranges::count(all, kind, &UnlockPart::kind);
}

TEST(CelebrationCard, HoldsEveryAnimatedPartInOrder) {
    UiHarness h;
    const Sprites sprites = hangar_sprites();
    const auto d = definition("cannon", "Cannon Bot", 3.5, 5);
    h.build([&](engine::ChildSpawner& p) { celebration(p, d, Celebration{"cannon", 12, 7, 0.0f}, kColours, sprites); });
    const auto all = parts(h);
    // Ten sparks, five stars and one each of Pop, Veil, Flash, Lock, Shake and Counter make 21.
    ASSERT_EQ(all.size(), 1u + 1u + 1u + 10u + 1u + 5u + 1u + 1u);
    EXPECT_EQ(all.front().kind, UnlockPart::Pop);
    EXPECT_EQ(count(all, UnlockPart::Veil), 1u);
    EXPECT_EQ(count(all, UnlockPart::Flash), 1u);
    EXPECT_EQ(count(all, UnlockPart::Lock), 1u);
    EXPECT_EQ(count(all, UnlockPart::Shake), 1u);
    std::vector<float> angles;
    for (const auto& p : all)
        if (p.kind == UnlockPart::Spark) angles.push_back(p.angle);
    ASSERT_EQ(angles.size(), 10u);
    // The sparks divide a full turn into ten, so spark 5 points at half a turn. The comparison is
    // exact, so the card has to multiply before it divides, as here, or rounding may differ.
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(angles[i], static_cast<float>(i) * 6.2831855f / 10.0f);
    // The counter runs from 12 to 7, the two numbers given to Celebration.
    EXPECT_EQ(std::ranges::find(all, UnlockPart::Counter, &UnlockPart::kind)->from, 12);
    EXPECT_EQ(std::ranges::find(all, UnlockPart::Counter, &UnlockPart::kind)->to, 7);

    // Badge and stars wait at scale 0; 3.5 stars are three full, one half, one empty.
    std::vector<ui::ImageId> stars;
    for (const engine::Entity e : h.with<UnlockPart>(h.root)) {
        const auto& p = h.get<UnlockPart>(e);
        if (p.kind == UnlockPart::Pop || p.kind == UnlockPart::Star) {
            EXPECT_EQ(h.get<ui::UiTransform>(e).scale, (ui::Vec2{0.0f, 0.0f}));
        }
        if (p.kind == UnlockPart::Star) stars.push_back(h.get<ui::ImageNode>(e).image);
        EXPECT_TRUE(h.world().has<ui::UiTransform>(e));
    }
    // Index 2 is the full star, 1 the half and 0 the empty one.
    const auto& icons = sprites.icons.stars;
    EXPECT_EQ(stars, (std::vector<ui::ImageId>{icons[2], icons[2], icons[2], icons[1], icons[0]}));

    // Each text must appear exactly once. The name is shown in capitals, and the coin count starts
    // at the 12 from which it runs down.
    const auto texts = h.texts(h.root);
    for (const char* t : {"BOT UNLOCKED!", "CANNON BOT", "12", "COINS LEFT",
                          "It joins your bots. Build a squad with it from the list.", "CONTINUE"})
        EXPECT_EQ(std::ranges::count(texts, std::string(t)), 1) << t;
    EXPECT_NE(h.button_with(Action::DismissUnlock()), engine::Entity::null());
}

TEST(CelebrationCard, StageIsCentredAndAnIdThatNamesNoKindLeavesItEmpty) {
    UiHarness h;
    const Sprites sprites = hangar_sprites();
    const auto d = definition("prototype", "Prototype", 1.0, 5);
    h.build([&](engine::ChildSpawner& p) { celebration(p, d, Celebration{"prototype", 3, 1, 0.0f}, kColours, sprites); });
    const auto all = parts(h);
    // Without a robot kind the Veil is left out, but flash, sparks and padlock stay.
    EXPECT_EQ(count(all, UnlockPart::Veil), 0u);
    EXPECT_EQ(count(all, UnlockPart::Flash), 1u);
    EXPECT_EQ(count(all, UnlockPart::Spark), 10u);
    EXPECT_EQ(count(all, UnlockPart::Lock), 1u);
    for (std::uint32_t k = 0; k < ROBOT_KINDS; ++k)
        for (const engine::Entity e : h.with<ui::ImageNode>(h.root)) {
            EXPECT_NE(h.get<ui::ImageNode>(e).image, sprites.bodies[k]);
            EXPECT_NE(h.get<ui::ImageNode>(e).image, sprites.silhouettes[k]);
        }
    // The padlock sits in the middle of the 196 px stage.
    for (const engine::Entity e : h.with<UnlockPart>(h.root)) {
        if (h.get<UnlockPart>(e).kind != UnlockPart::Lock) continue;
        // The padlock must be a direct child of the stage for this to find the right box. The
        // count of one Lock above ensures that the loop does reach these checks.
        const auto stage = *h.world().parent(e);
        EXPECT_EQ(h.size(stage).x, 196.0f);
        // A 66 px padlock in 196 px leaves 65 px on each side, with half a pixel allowed for
        // rounding.
        EXPECT_NEAR(h.left(e) - h.left(stage), (196.0f - 66.0f) / 2.0f, 0.5f);
        EXPECT_EQ(h.size(e).x, 66.0f);
    }
}

}  // namespace
}  // namespace zorv_game::screen::hangar
