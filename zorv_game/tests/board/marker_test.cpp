// Attack markers: the bar tree, its scaled rectangles, alphas and rotations.

#include <gtest/gtest.h>

#include <vector>

#include "engine/app.hpp"
#include "zorv_game/screen/board/marker.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
namespace rules = zorv_rules::rules;
using engine::layout::px;

// Spawned gets its marker from a Startup system, since a ChildSpawner is built from the Commands a
// system receives. That system captures this, so the object must stay where it was constructed
// until the update has run.
struct Spawned {
    engine::App app;
    engine::Entity marker{};

    Spawned(rules::Kind kind, bool diagonal, std::uint8_t direction, float size, float strength) {
        const engine::Entity root = app.world().spawn(ui::Node{});
        app.add_systems(engine::Startup, [=, this](engine::Commands commands) {
            engine::ChildSpawner spawner(commands, root);
            marker = attack_marker(spawner, kind, diagonal, direction, ui::Color::srgb(1.0f, 0.49f, 0.46f, 1.0f), size, strength).id();
        });
        // Startup runs in this update; before it, marker is still a default entity and bars()
        // would look up the wrong one.
        app.update();
    }
    std::vector<engine::Entity> bars() {
        const auto kids = app.world().children(marker);
        return {kids.begin(), kids.end()};
    }
    template <class C>
    const C& get(engine::Entity e) { return *app.world().get<C>(e); }
};

TEST(Marker, OutlinesFirstThenBarsScaledAndTurned) {
    struct Case { float size, t, o; };
    // The second case shrinks everything by 19/31, about 0.613. Its first bar is then 19 * 0.613 =
    // 11.65 wide, and its outline, grown by 0.92 on both sides, is 13.48.
    for (const Case c : {Case{31, 1, 1.5f}, Case{19, 19.0f / 31.0f, 1.5f * (19.0f / 31.0f)}}) {
        Spawned m(rules::Kind::Punch, false, 1, c.size, 0.26f);
        EXPECT_EQ(m.get<ui::Node>(m.marker).width, px(c.size));
        EXPECT_FLOAT_EQ(m.get<ui::UiTransform>(m.marker).rotation, radians(45.0f));
        const auto bars = m.bars();
        ASSERT_EQ(bars.size(), 4u);
        const float bar_left[2] = {5, 5}, bar_top[2] = {8, 18}, angle[2] = {45, -45};
        // Children 0 and 1 are the outlines and 2 and 3 the bars, so i % 2 pairs an outline with
        // the bar it surrounds.
        for (std::size_t i = 0; i < 4; ++i) {
            const bool outline = i < 2;
            const std::size_t b = i % 2;
            const ui::Node& node = m.get<ui::Node>(bars[i]);
            const float grow = outline ? c.o : 0.0f;
            EXPECT_EQ(node.inset.left, px(bar_left[b] * c.t - grow)) << i;
            EXPECT_EQ(node.inset.top, px(bar_top[b] * c.t - grow)) << i;
            EXPECT_EQ(node.width, px(19.0f * c.t + 2.0f * grow)) << i;
            EXPECT_EQ(node.height, px(5.0f * c.t + 2.0f * grow)) << i;
            EXPECT_FLOAT_EQ(m.get<ui::UiTransform>(bars[i]).rotation, radians(angle[b]));
            const ui::Color colour = m.get<ui::BackgroundColor>(bars[i]).color;
            // For strength 0.26 a bar's alpha is 0.85 * 0.26 = 0.221, and its outline's is 0.8 of
            // that, about 0.177.
            EXPECT_EQ(colour, outline ? kMarkerInk.with_alpha(0.8f * 0.85f * 0.26f) : ui::Color::srgb(1.0f, 0.49f, 0.46f, 0.85f * 0.26f)) << i;
        }
    }
}

TEST(Marker, AnglesForLanesAndDiagonals) {
    // Lanes turn by direction * 90 - 45 degrees, so 3 gives 225; diagonals drop the offset, so 1
    // gives 90.
    EXPECT_EQ(marker_angle(false, 0), -45.0f);
    EXPECT_EQ(marker_angle(false, 3), 225.0f);
    EXPECT_EQ(marker_angle(true, 1), 90.0f);
    Spawned sniper(rules::Kind::Sniper, true, 2, 31, 1);
    EXPECT_FLOAT_EQ(sniper.get<ui::UiTransform>(sniper.marker).rotation, radians(180.0f));
    // Two nodes per bar, outline and fill: the six bars checked below make twelve children.
    EXPECT_EQ(sniper.bars().size(), 12u);
    std::size_t bars = 0;
    for (const Pictogram& p : kPictograms) bars += p.count;
    EXPECT_EQ(kPictograms[static_cast<std::size_t>(rules::Kind::Sniper)].count, 6u);
    // The total over the whole table, so adding or dropping a bar in any pictogram has to be
    // matched here.
    EXPECT_EQ(bars, 147u);
}

}  // namespace
}  // namespace zorv_game::screen
