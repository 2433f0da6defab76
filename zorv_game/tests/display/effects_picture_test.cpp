// A picture of attack effects for a reviewer: a cannon's muzzle, shell and blast and a chain of
// lightning hops, drawn at a moment of the volley clock by the playback rule.

#include <gtest/gtest.h>

#include "figure_bank.hpp"
#include "match_fixture.hpp"
#include "window_fixture.hpp"
#include "zorv_game/screen/combat/attack_effects.hpp"
#include "zorv_game/screen/combat/poses.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;

TEST(EffectsPicture, ACannonVolleyAtItsImpact) {
    testing::WindowHarness h(700, 480);
    ASSERT_TRUE(h.opened());
    Sprites sprites;
    add_placeholder_figures(sprites, h.world().resource_mut<engine::Assets<engine::Image>>().write());
    State state = testing::showing(testing::deployed());
    combat::Volley v;
    v.attacker = rules::Unit::robot(0);
    v.kind = rules::UnitKind::of(rules::Kind::Cannon);
    v.origin = {2, 6};
    v.direction = rules::Direction::North;
    rules::AttackEvent blow;
    blow.attacker = v.attacker;
    blow.origin = v.origin;
    blow.target = {2, 2};
    blow.struck = rules::Piece::robot(3);
    v.strikes = {blow};
    state.volley = v;
    // Just after the impact: the muzzle has gone, the blast shows.
    state.step_timer.set_elapsed(engine::from_seconds(combat::impact_seconds(v.kind) + 0.05f));
    h.app.insert_resource(state);
    h.app.add_systems(engine::Update, combat::animate_attack);
    h.build([&](engine::ChildSpawner& root) {
        ui::Node layer;
        layer.position = engine::layout::PositionType::Absolute;
        layer.inset.left = engine::layout::px(420);
        layer.inset.top = engine::layout::px(40);
        root.spawn(layer).with_children([&](engine::ChildSpawner& board) { combat::spawn_effects(board, state, sprites.effects); });
    });
    const testing::Picture picture = h.capture("effects.png");
    bool drawn = false;
    for (std::uint32_t y = 0; y < picture.height && !drawn; ++y)
        for (std::uint32_t x = 0; x < picture.width && !drawn; ++x) drawn = picture.at(x, y)[0] > 120;
    EXPECT_TRUE(drawn);
}

}  // namespace
}  // namespace zorv_game::screen
