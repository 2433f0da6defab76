/*
 * Checks the moving background behind the menu pages: which weather a map gets, where its
 * particles and lightning are at a given moment, and which map is shown. Particles get fixed
 * parameters when spawned, and separate functions turn those parameters and a time into a
 * position, so the motion can be tested without running frames. The overlay and the bolts are
 * likewise computed from the time alone and repeat. The map number that selects weather and
 * overlay comes from the page, the lobby record, the session's last map or a demo match.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "menu_fixture.hpp"
#include "zorv_game/screen/title/backdrop.hpp"

namespace zorv_game::screen::title {
namespace {

namespace ui = engine::ui;
using testing::Built;

// Collects the entities under the layer's root that carry the component P. The tests index the
// result as spawn order, so entry 4 is taken to be the fifth particle made.
template <class P>
std::vector<engine::Entity> particles(const Built& layer) {
    return layer.with<P>(layer.root);
}

// The number given to spawn_weather is the map: 0 gives 200 raindrops, 1 gives 170 ash flakes, 2
// gives 260 snowflakes and 3 spawns nothing.
TEST(Weather, ParticleCountsAndTheirFirstParameters) {
    const Built rain([](engine::ChildSpawner& s) { spawn_weather(s, 0); });
    const auto drops = particles<Raindrop>(rain);
    ASSERT_EQ(drops.size(), 200u);
    const auto& first = *rain.world.get<ui::Node>(drops[0]);
    EXPECT_EQ(first.inset.left, engine::layout::percent(-20.0f));
    EXPECT_EQ(first.height, engine::layout::px(10.0f));
    EXPECT_EQ(first.inset.top, engine::layout::px(-10.0f));
    EXPECT_EQ(*rain.world.get<Raindrop>(drops[0]), (Raindrop{520.0f, 0.0f}));

    const Built ash([](engine::ChildSpawner& s) { spawn_weather(s, 1); });
    const auto flakes = particles<Ash>(ash);
    ASSERT_EQ(flakes.size(), 170u);
    // Embers are mixed in among the ash by index: flake 4 rises while flake 3 does not.
    const Ash& ember = *ash.world.get<Ash>(flakes[4]);
    EXPECT_TRUE(ember.rising);
    EXPECT_FALSE(ash.world.get<Ash>(flakes[3])->rising);
    EXPECT_EQ(ash.world.get<ui::Node>(flakes[4])->width, engine::layout::px(2.0f));
    // The fractional part gives a repeatable spread of colour without random numbers. For flake 4,
    // 4 * 0.27 = 1.08 leaves 0.08, so the green channel is 0.56 + 0.2 * 0.08 = 0.576.
    const float f = 4.0f * 0.27f - std::floor(4.0f * 0.27f);
    EXPECT_EQ(ash.world.get<ui::BackgroundColor>(flakes[4])->color, (Color{1.0f, 0.56f + 0.2f * f, 0.22f, 0.85f}));

    const Built snow([](engine::ChildSpawner& s) { spawn_weather(s, 2); });
    // Snow uses the same component as ash, so both share one motion function.
    EXPECT_EQ(particles<Ash>(snow).size(), 260u);
    const Built void_stage([](engine::ChildSpawner& s) { spawn_weather(s, 3); });
    EXPECT_TRUE(void_stage.world.children(void_stage.root).empty());
}

TEST(Weather, MotionIsAClosedFormulaOfTime) {
    const Raindrop drop{520.0f, 100.0f};
    EXPECT_EQ(rain_at(drop, 0.0f, 980.0f), (ui::Vec2{22.0f, 100.0f}));
    // After 2 seconds the drop has moved 520 * 2 from its start at 100, which makes 1140. The path
    // is the 980 px layer plus 60, so it wraps at 1040 and lands at 100 again.
    EXPECT_EQ(rain_at(drop, 2.0f, 980.0f).y, std::fmod(1140.0f, 1040.0f)) << "wraps past the bottom";
    const Ash ember{34.0f, 0.0f, 10.0f, 0.5f, 0.0f, true};
    // A rising flake is measured from below: with a start offset of 0 it begins at 980 + 20 =
    // 1000, just under the visible layer.
    EXPECT_EQ(ash_at(ember, 0.0f, 980.0f), (ui::Vec2{0.0f, 1000.0f})) << "embers rise from the bottom";
}

class BackdropMap : public testing::MenuTest {};

// In the lobby the record's map is shown: "random" falls back to the session's last map, and an id
// that cannot be read gives map 0. The title page passes over the record and uses the last map.
TEST_F(BackdropMap, TheLobbysMapWithRandomAndUnreadableFallbacks) {
    sign_in();
    session().last_map = rules::Map::WildTundra;
    const State state;
    const demo::Demo off{.switched_on = false};
    // This is a reference to the stored record, so changing its map id in the loop changes what
    // backdrop_map sees.
    auto& record = lobby_record("p1", {{"player", "p1"}});
    struct Case {
        Screen page;
        std::string map;
        std::uint8_t shown;
    };
    const Case cases[] = {
        {Screen::Lobby, "volcanic_edge", 1},
        {Screen::Lobby, "random", 2},
        {Screen::Lobby, "somewhere", 0},
        {Screen::Title, "volcanic_edge", 2},
    };
    for (const auto& c : cases) {
        record.map.id = c.map;
        EXPECT_EQ(backdrop_map(c.page, off, state, session()), c.shown) << c.map;
    }
    // With the demo's match number equal to the state's, the map of the match being played is
    // shown instead of the last map.
    demo::Demo on{.match_number = state.number};
    EXPECT_EQ(backdrop_map(Screen::Title, on, state, session()), static_cast<std::uint8_t>(state.match.map));
}

}  // namespace
}  // namespace zorv_game::screen::title

namespace zorv_game::screen::title {
namespace {

TEST(FlashLayer, OverlayAlphaByMapAndTime) {
    struct Case {
        std::uint8_t map;
        float t;
        float alpha;
    };
    // Map 0 flashes twice, at 0.05 and more weakly at 0.15, with a dark gap at 0.1; 9.05 gives the
    // first flash again. The two lit times of map 3 fall inside the bolt windows tested below,
    // which open at 5.0 and 1.7.
    const Case cases[] = {
        {0, 0.05f, 0.22f}, {0, 0.15f, 0.12f}, {0, 0.1f, 0.0f}, {0, 0.3f, 0.0f}, {0, 9.05f, 0.22f},
        {1, 0.05f, 0.0f},  {1, 0.15f, 0.0f},
        {2, 1.5f, 0.16f},  {2, 0.0f, 0.0f},
        {3, 5.05f, 0.07f}, {3, 1.75f, 0.07f}, {3, 3.0f, 0.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(overlay_colour(c.map, c.t).a, c.alpha) << int(c.map) << " " << c.t;
    EXPECT_EQ(overlay_colour(1, 0.05f), (Color{0, 0, 0, 0})) << "the volcano stays transparent";
}

TEST(FlashLayer, RiftBoltsShowInTheirWindowsAtTheirOwnPlaces) {
    struct Case {
        std::uint32_t bolt;
        float t;
        bool shown;
    };
    // Each bolt is visible for 0.7 seconds, bolt 0 from 5.0 and bolt 1 from 1.7. Times are taken
    // just inside and just outside the edges, and the last time in each row falls in a later
    // window.
    const Case cases[] = {
        {0, 4.99f, false}, {0, 5.0f, true}, {0, 5.69f, true}, {0, 5.71f, false}, {0, 12.2f, true},
        {1, 1.69f, false}, {1, 1.7f, true}, {1, 2.39f, true}, {1, 2.41f, false}, {1, 8.8f, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bolt_flash(c.bolt, c.t, 1540.0f, 4).has_value(), c.shown) << c.bolt << " " << c.t;
    // Frames step through the window; the place stays within the layer and moves with the cycle.
    EXPECT_EQ(bolt_flash(0, 5.0f, 1540.0f, 4)->frame, 0u);
    // The four frames share the 0.7 second window evenly: 0.65 / 0.7 * 4 is about 3.7, so the last
    // frame, 3, is showing.
    EXPECT_EQ(bolt_flash(0, 5.65f, 1540.0f, 4)->frame, 3u);
    const float first = bolt_flash(0, 5.1f, 1540.0f, 4)->x;
    // 12.1 is 7 seconds after 5.1, at the same point of the next window, so a different x comes
    // from the cycle and not from movement within one window.
    const float next = bolt_flash(0, 12.1f, 1540.0f, 4)->x;
    EXPECT_GE(first, 0.0f);
    // A bolt is 192 px wide and x is its left edge, so the largest x that keeps it inside is the
    // layer width less 192.
    EXPECT_LE(first, 1540.0f - 192.0f);
    EXPECT_NE(first, next);
    // Here 100 - 192 is negative, so the range for x collapses to 0 instead of placing the bolt
    // left of the layer.
    EXPECT_EQ(bolt_flash(0, 5.1f, 100.0f, 4)->x, 0.0f) << "a layer narrower than a bolt";
}

}  // namespace
}  // namespace zorv_game::screen::title
