// Attack effects: the playback rule, the spawn lists of robot rows and builders from
// hand-made volleys, and the yo-yo's flight.

#include "figure_bank.hpp"
#include "zorv_game/screen/combat/attack_effects.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numbers>
#include <string>

#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/combat/poses.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"

namespace zorv_game::screen::combat {
namespace {

namespace ui = engine::ui;
using rules::Direction;
using rules::Kind;
using rules::Unit;

// ---- Playback ----

Effect effect(float start, float end, std::size_t frames, bool looping = false, Vec2 travel = {}, float arc = 0.0f) {
    // Frame ids count up from 1, so a frame index can be told from its picture. Start and end may
    // be given in the wrong order on purpose, because nothing here checks them.
    Effect e;
    for (std::size_t i = 0; i < frames; ++i) e.frames.push_back(ui::ImageId{static_cast<std::uint32_t>(i + 1)});
    e.start = start, e.end = end, e.looping = looping, e.travel = travel, e.arc = arc;
    return e;
}

TEST(EffectPlayback, WindowsFramesAndSteppedMotion) {
    const Effect e = effect(0.5f, 0.8f, 6, false, {48.0f, 0.0f});
    // The window is half open: the effect shows at exactly 0.5 but is already gone at exactly 0.8,
    // so two effects that meet at one instant are not both drawn.
    EXPECT_EQ(effect_at(e, 0.5f), (EffectFrame{true, 0, {0.0f, 0.0f}}));
    EXPECT_FALSE(effect_at(e, 0.8f).visible);
    EXPECT_FALSE(effect_at(e, 0.49f).visible);
    // Six frames over 0.3 s: 0.05 s each, the last until the end.
    const struct {
        float local;
        std::size_t frame;
    } kSpread[] = {{0.01f, 0}, {0.06f, 1}, {0.11f, 2}, {0.26f, 5}, {0.299f, 5}};
    // A frame is the local time divided by 0.05 s and rounded down: 0.06 gives 1, 0.26 gives 5,
    // and 0.299 gives 5.98, hence still the last frame.
    for (const auto& s : kSpread) EXPECT_EQ(effect_at(e, 0.5f + s.local).frame, s.frame) << s.local;
    // Looping at 12 a second.
    const Effect loop = effect(0.0f, 1.0f, 4, true);
    // A looping effect runs at a fixed rate whatever its window: 0.1 s times 12 is 1.2, so frame
    // 1.
    EXPECT_EQ(effect_at(loop, 0.1f).frame, 1u);
    // 0.34 s times 12 is 4.08, so step 4, which wraps round the four frames to frame 0.
    EXPECT_EQ(effect_at(loop, 0.34f).frame, 0u);
    // A window that is empty or reversed never shows.
    EXPECT_FALSE(effect_at(effect(0.6f, 0.6f, 2), 0.6f).visible);
    EXPECT_FALSE(effect_at(effect(0.7f, 0.6f, 2), 0.65f).visible);
    // Motion in steps of 1/24 s, with a lift that peaks halfway.
    const Effect flight = effect(0.0f, 1.0f, 1, false, {240.0f, 0.0f}, 30.0f);
    // 0.05 s is 1.2 steps of 1/24 s and is held at one step, so the effect has moved 240 / 24 = 10
    // px. Smooth motion would give 12.
    EXPECT_FLOAT_EQ(effect_at(flight, 0.05f).translation.x, 10.0f);
    // Screen y grows downwards, so the lift of 30 comes out as -30. Halfway is exactly step 12 of
    // 24, where the arc stands at its full height.
    EXPECT_FLOAT_EQ(effect_at(flight, 0.5f).translation.y, -30.0f);
    // Past the end the motion stops at the full travel and does not run on to 288.
    EXPECT_FLOAT_EQ(effect_at(flight, 1.2f).translation.x, 240.0f);
}

// ---- Spawn lists ----

struct Spawned {
    // One spawned effect copied out of the world, so that a test can still read it after the world
    // is gone. The position is the centre for a square node and the top-left corner for a strip.
    std::string name;
    Vec2 at{};
    float width = 0.0f;
    float start = 0.0f, end = 0.0f, angle = 0.0f, stretch = 1.0f;
    Vec2 travel{};
    float arc = 0.0f;
};

// Holds the state that the builders read and turns what they spawn into a flat list. The state
// lives as long as the test, so a volley, repair, round end or changed match set for one check is
// still there for the next unless the test resets it.
struct Effects : ::testing::Test {
    engine::Assets<engine::Image> images;
    Sprites sprites;
    State state;
    std::map<std::uint32_t, std::string> names;

    Effects() {
        // The bank has to be filled before the name table is built, because the table reads the
        // first frame of each book.
        add_placeholder_figures(sprites, images);
        const EffectArt& e = sprites.effects;
        const std::pair<const char*, const Flipbook*> known[] = {
            {"pow", &e.pow}, {"muzzle", &e.muzzle}, {"shell", &e.shell}, {"blast", &e.blast}, {"puff", &e.puff},
            {"rubble", &e.rubble}, {"slash", &e.slash}, {"flame", &e.flame}, {"stab", &e.stab}, {"repair", &e.repair},
            {"boulder_thud", &e.boulder_thud}, {"nail", &e.nail}, {"nail_hit", &e.nail_hit}, {"nail_stuck", &e.nail_stuck},
            {"hook", &e.hook}, {"rope", &e.rope}, {"hook_bite", &e.hook_bite}, {"boulder", &e.boulder},
            {"laser_charge", &e.laser_charge}, {"beam", &e.beam}, {"beam_hit", &e.beam_hit}, {"canister", &e.canister},
            {"smoke_burst", &e.smoke_burst}, {"shield_up", &e.shield_up}, {"chain_arc", &e.chain_arc}, {"jolt", &e.jolt},
            {"yoyo", &e.yoyo}, {"yoyo_string", &e.yoyo_string}, {"toss_slam", &e.toss_slam}, {"gust_front", &e.gust_front},
            {"wind_streak", &e.wind_streak}, {"frost_blast", &e.frost_blast}, {"magma_bomb", &e.magma_bomb},
            {"splat", &e.splat}, {"burn_tick", &e.burn_tick}, {"shield_break", &e.shield_break}, {"plus_one", &e.plus_one},
            {"tendrils", &e.tendrils[1]}, {"frost", &e.frost}, {"magma_glob", &e.magma_glob}, {"splash", &e.splash},
            {"abyss_fall", &e.abyss_fall}, {"shard", &e.shard}, {"freeze", &e.freeze}, {"thaw", &e.thaw},
            {"ice_crack", &e.ice_crack}, {"magma_splash", &e.magma_splash}};
        // An effect is recognised by the id of its first frame, which works because the
        // placeholder bank adds new images for each of these books. An effect whose book isn't
        // listed turns up as "?".
        for (const auto& [name, book] : known) names[book->frames.front().id] = name;
        state.match = rules::Match::with_terrain(rules::Map::EvergreenForest, 8, 8, {}, 2);
        state.match.phase = rules::Phase::Resolving;
        // The units the hand-made strikes hit, all standing.
        state.match.robots[0].hp = 3;
        state.match.robots[0].position = Pos{3, 6};
        // Creature 0 stands one cell north of robot 0 and creature 1 right behind it. Strikes that
        // name a creature refer to these indices, so the order matters.
        state.match.creatures = {rules::Creature{.hp = 3, .position = Pos{3, 5}}, rules::Creature{.hp = 3, .position = Pos{3, 4}}};
    }

    // Replaces the stored volley and runs the whole effect builder on the current state. Passing
    // no volley leaves just what the rest of the state calls for, such as a repair or a round end.
    std::vector<Spawned> spawn(std::optional<Volley> volley) {
        state.volley = std::move(volley);
        return built([&](engine::ChildSpawner& spawner) { spawn_effects(spawner, state, sprites.effects); });
    }
    // Runs a builder against a fresh world and returns what it spawned, so that no nodes carry
    // over from one call to the next. Taking the builder as a parameter lets a test call a single
    // one directly with values of its own.
    template <class F>
    std::vector<Spawned> built(F&& builder) {
        engine::World world;
        engine::CommandQueue queue;
        engine::Commands commands(world, queue);
        const engine::Entity root = world.spawn();
        engine::ChildSpawner spawner(commands, root);
        builder(spawner);
        // Spawning is only queued until this point. Collecting before the queue is applied would
        // find no children under the root.
        queue.apply(world);
        std::vector<Spawned> out;
        collect(world, root, out);
        return out;
    }
    // Every effect node under `of`, parents first; a strip's `at` is its top-left.
    void collect(engine::World& world, engine::Entity of, std::vector<Spawned>& out) {
        const auto* kids = world.get<engine::Children>(of);
        if (kids == nullptr) return;
        for (const engine::Entity c : kids->entities) {
            // Nodes without an effect are left out of the list, yet their children are still
            // visited. The cross marks carry a cue instead, so their test walks the world itself.
            if (const auto* fx = world.get<Effect>(c)) {
                const auto& node = *world.get<ui::Node>(c);
                const auto* t = world.get<ui::UiTransform>(c);
                // Effects must be spawned hidden, since whether one shows depends on the playback
                // time and its window.
                EXPECT_EQ(*world.get<ui::Visibility>(c), ui::Visibility::Hidden);
                // For a square node half its side is added to both insets: a 40 px node at left
                // 100 is reported at 120. A node of unequal sides gets 0 and so keeps its corner.
                const float half = node.width.value == node.height.value ? node.width.value / 2.0f : 0.0f;
                const auto name = names.find(fx->frames.front().id);
                // A node without a transform counts as unrotated and unstretched, so tests can
                // compare angle and stretch without asking whether one was attached.
                out.push_back({name == names.end() ? "?" : name->second,
                               {node.inset.left.value + half, node.inset.top.value + half}, node.width.value, fx->start,
                               fx->end, t ? t->rotation : 0.0f, t ? t->scale.x : 1.0f, fx->travel, fx->arc});
            }
            collect(world, c, out);
        }
    }
    // Keeps the spawn order, so an index into the result is the n-th effect of that name.
    std::vector<Spawned> named(const std::vector<Spawned>& list, const std::string& name) {
        std::vector<Spawned> out;
        for (const auto& s : list)
            if (s.name == name) out.push_back(s);
        return out;
    }
    std::vector<std::string> names_of(const std::vector<Spawned>& list) {
        std::vector<std::string> out;
        for (const auto& s : list) out.push_back(s.name);
        return out;
    }
};

// A strike by robot 0 that deals 1 damage. The direction is North unless given and isn't worked
// out from the two cells, so a blow aimed sideways needs its own. Passing no target makes it a
// miss, with the damage still set.
AttackEvent blow(Pos from, Pos to, std::optional<rules::Piece> target = rules::Piece::creature(0), Direction d = Direction::North) {
    AttackEvent e;
    e.attacker = Unit::robot(0);
    e.attacker_team = 0;
    e.origin = from;
    e.target = to;
    e.direction = d;
    e.struck = target;
    e.damage = 1;
    return e;
}

// Wraps strikes into a volley of robot 0. An empty entry keeps its place in the list, which isn't
// the same as a shorter list. The volley's direction is separate from those of its strikes and can
// be left out by itself.
Volley of(Kind kind, std::vector<std::optional<AttackEvent>> strikes, Pos origin = {3, 6},
          std::optional<Direction> direction = Direction::North) {
    Volley v;
    v.attacker = Unit::robot(0);
    v.kind = rules::UnitKind::of(kind);
    v.team = 0;
    v.origin = origin;
    v.direction = direction;
    v.strikes = std::move(strikes);
    return v;
}

// Positions come from chains of float sums, so they are compared to a thousandth of a pixel
// instead of exactly.
void expect_near(Vec2 got, Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

const Vec2 kNorth = screen_direction(Direction::North);
// This reads kNorth, which works because constants in one source file are initialised from top to
// bottom. It has to stay below it.
const float kTheta = std::atan2(kNorth.y, kNorth.x);

TEST_F(Effects, PunchCannonAndTorchRows) {
    const float i = impact_seconds(rules::UnitKind::of(Kind::Punch));
    const Vec2 a = anchor({3, 6}), t = anchor({3, 5});
    const auto punch = spawn(of(Kind::Punch, {blow({3, 6}, {3, 5})}));
    ASSERT_EQ(punch.size(), 1u);
    EXPECT_EQ(punch[0].name, "pow");
    // The flash sits slightly nearer the target than the middle, at 55 percent of the way from
    // attacker to target.
    expect_near(punch[0].at, 0.55f * t + 0.45f * a, "pow");
    EXPECT_EQ(punch[0].start, i);
    EXPECT_FLOAT_EQ(punch[0].end, i + 0.3f);
    EXPECT_FLOAT_EQ(punch[0].angle, kTheta);
    // With no piece struck, a punch draws nothing at all.
    EXPECT_TRUE(spawn(of(Kind::Punch, {blow({3, 6}, {3, 5}, std::nullopt)})).empty());

    const float ci = impact_seconds(rules::UnitKind::of(Kind::Cannon));
    const auto cannon = spawn(of(Kind::Cannon, {blow({3, 6}, {3, 2})}));
    EXPECT_EQ(names_of(cannon), (std::vector<std::string>{"muzzle", "shell", "blast"}));
    // The muzzle point lies 26 px from the attacker's anchor along the direction. The shell starts
    // there, so its travel is measured from that point and not from the anchor, or it would
    // overshoot the target.
    const Vec2 m = a + 26.0f * kNorth;
    expect_near(cannon[1].at, m, "shell start");
    expect_near(cannon[1].travel, anchor({3, 2}) - m, "shell flight");
    // The shell's window closes exactly at the impact, so it is no longer drawn once the hit time
    // is reached.
    EXPECT_EQ(cannon[1].end, ci);

    // Without a direction: d = (1, 0) and angle 0.
    const auto aimless = spawn(of(Kind::Cannon, {blow({3, 6}, {3, 2})}, {3, 6}, std::nullopt));
    expect_near(aimless[0].at, a + Vec2{26.0f, 0.0f}, "muzzle to the right");
    EXPECT_EQ(aimless[0].angle, 0.0f);

    const auto torch = spawn(of(Kind::Torch, {blow({3, 6}, {3, 3})}));
    ASSERT_EQ(torch.size(), 1u);
    // The target is three rows away and the flame is stretched to 3, centred between the two
    // anchors so that it spans the lane.
    EXPECT_EQ(torch[0].stretch, 3.0f);
    expect_near(torch[0].at, 0.5f * (a + anchor({3, 3})), "flame");
}

TEST_F(Effects, ScytheNeedsThreeEntriesAndCountsOnlyPresentOnes) {
    const auto three = spawn(of(Kind::Scythe, {blow({3, 6}, {2, 5}), blow({3, 6}, {3, 5}), blow({3, 6}, {4, 5})}));
    ASSERT_EQ(three.size(), 3u);
    // The slashes follow one another by 1/24 s, starting at 0.25 s.
    for (std::size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(three[k].start, 0.25f + static_cast<float>(k) / 24.0f);
    // The middle entry is empty but still counts towards the three that are needed. The delay
    // counts only slashes that are drawn, so the third entry starts at 0.25 + 1/24 and not at 0.25
    // + 2/24.
    const auto gap = spawn(of(Kind::Scythe, {blow({3, 6}, {2, 5}), std::nullopt, blow({3, 6}, {4, 5})}));
    ASSERT_EQ(gap.size(), 2u);
    EXPECT_FLOAT_EQ(gap[1].start, 0.25f + 1.0f / 24.0f);
    expect_near(gap[1].at, anchor({4, 5}), "third slash");
    // Two entries are too few even though both are present, so nothing is drawn.
    EXPECT_TRUE(spawn(of(Kind::Scythe, {blow({3, 6}, {2, 5}), blow({3, 6}, {3, 5})})).empty());
}

TEST_F(Effects, BarricadeRamAndSiphonRows) {
    const float i = impact_seconds(rules::UnitKind::of(Kind::Barricade));
    // This strike hits no piece and names the cell where its boulder comes to rest, which brings
    // the thud at that cell's centre.
    AttackEvent rested = blow({3, 6}, {3, 4}, std::nullopt);
    rested.boulder = Pos{3, 4};
    const auto wall = spawn(of(Kind::Barricade, {blow({3, 6}, {3, 5}), rested,
                                                 blow({3, 6}, {3, 3}, rules::Piece::terrain_piece({}, {3, 3}))}));
    // The last piece breaks apart too: the live match holds no terrain there.
    EXPECT_EQ(names_of(wall), (std::vector<std::string>{"pow", "boulder_thud", "rubble", "rubble"}));
    // The barricade's flash lies at 60 percent of the way to the target, a little further out than
    // the punch's 55.
    expect_near(wall[0].at, 0.6f * anchor({3, 5}) + 0.4f * anchor({3, 6}), "pow");
    expect_near(wall[1].at, cell_centre(3, 4), "thud");
    EXPECT_FLOAT_EQ(wall[1].end, i + 0.45f);

    AttackEvent dash = blow({3, 6}, {3, 5});
    // The dust rises where the dash began, one row behind the volley's origin, and not where the
    // attacker stands when it strikes.
    dash.moved_from = Pos{3, 7};
    const auto ram = spawn(of(Kind::Ram, {dash}));
    EXPECT_EQ(names_of(ram), (std::vector<std::string>{"puff", "pow"}));
    expect_near(ram[0].at, cell_centre(3, 7) + Vec2{0.0f, -4.0f}, "dust");
    // The dust stays upright although the dash runs north; it isn't turned along the lane.
    EXPECT_EQ(ram[0].angle, 0.0f);

    AttackEvent drain = blow({3, 6}, {3, 5});
    EXPECT_EQ(names_of(spawn(of(Kind::Siphon, {drain}))), (std::vector<std::string>{"stab"}));
    // The same strike is used twice with just this flag changed, so the extra repair effect can
    // come from nothing else. The earlier volley took a copy and isn't touched.
    drain.healed = true;
    const auto healed = spawn(of(Kind::Siphon, {drain}));
    EXPECT_EQ(names_of(healed), (std::vector<std::string>{"stab", "repair"}));
    expect_near(healed[1].at, anchor({3, 6}), "repair at the attacker");
}

TEST_F(Effects, NailGrappleBoulderAndLaserBuilders) {
    const float ni = impact_seconds(rules::UnitKind::of(Kind::Nail));
    AttackEvent pierce = blow({3, 6}, {3, 5});
    // The nail goes through creature 0 and on into creature 1 at (3, 4), which gives a second
    // flight and a second hit.
    pierce.pierced = rules::Pierced{rules::Piece::creature(1), {3, 4}, {}};
    const auto nail = spawn(of(Kind::Nail, {pierce}));
    EXPECT_EQ(names_of(nail), (std::vector<std::string>{"muzzle", "nail", "nail_hit", "nail", "nail_hit", "nail_stuck"}));
    // The second flight starts at the very moment of the first hit and lasts 0.125 s. The stuck
    // nail appears when that flight ends.
    EXPECT_EQ(nail[3].start, ni);
    EXPECT_FLOAT_EQ(nail[3].end, ni + 0.125f);
    EXPECT_FLOAT_EQ(nail[5].start, ni + 0.125f);
    // The stuck nail is drawn 10 px short of the anchor, against the flight direction, so it sits
    // on the side it came from.
    expect_near(nail[5].at, anchor({3, 4}) - 10.0f * kNorth, "stuck in the pierced piece");

    // A grapple whose impact reaches 0.54: the hold at the tip has an empty window.
    const Volley grab = of(Kind::Grapple, {blow({3, 6}, {3, 4})});
    Reference late = reference_of(grab);
    // The impact is moved by hand, because the full builder would work out the reference from the
    // volley again. That is why this case calls the grapple builder directly.
    late.impact = 0.6f;
    std::size_t holds = 0;
    const auto hooked = built([&](engine::ChildSpawner& s) {
        grapple(Painter{s, sprites.effects, state.match, late.theta, state.creature_color}, late, *late.lane);
    });
    for (const auto& s : hooked) {
        // The hold is the one hook that doesn't travel; hooks with a travel are passed over.
        if (s.name != "hook" || s.travel != Vec2{}) continue;
        ++holds;
        // The hold is still spawned but with its start at or after its end, and playback never
        // shows such a window.
        EXPECT_GE(s.start, s.end);
    }
    // Without this count the loop above could pass without having checked a single hold.
    EXPECT_EQ(holds, 1u);

    // Start and target are the same cell, so the distance between them gives no flight. The
    // boulder is thrown 160 px along its direction instead and ends 20 px higher.
    const auto thrown = spawn(of(Kind::Boulder, {blow({3, 6}, {3, 6}, std::nullopt)}));
    ASSERT_EQ(thrown.size(), 1u);
    expect_near(thrown[0].travel, Vec2{160.0f * kNorth.x, 160.0f * kNorth.y - 20.0f}, "thrown along its direction");
    EXPECT_EQ(thrown[0].arc, 84.0f);

    Volley beam = of(Kind::Laser, {blow({3, 6}, {3, 6}, std::nullopt)});
    beam.beam_end = Pos{3, 6};
    // The strikes are cleared so that the beam's end cell alone shapes the picture: a charge and a
    // beam, and no hit effect.
    beam.strikes.clear();
    const auto laser = spawn(beam);
    ASSERT_EQ(names_of(laser), (std::vector<std::string>{"laser_charge", "beam"}));
    // The beam starts 24 px out from the anchor. With its end on the attacker's own cell it is 40
    // px long, so its middle lies 20 px further on.
    const Vec2 e0 = anchor({3, 6}) + 24.0f * kNorth;
    expect_near(laser[1].at, e0 + 20.0f * kNorth, "beam middle");
    // The placeholder book is 40 px in size, so the stretch here is 40 / 40 = 1.
    EXPECT_FLOAT_EQ(laser[1].stretch, 40.0f / sprites.effects.beam.size);
}

TEST_F(Effects, LobsChainsYoyosTossesAndGusts) {
    const float si = impact_seconds(rules::UnitKind::of(Kind::Smoke));
    AttackEvent smoke = blow({3, 6}, {3, 3}, std::nullopt);
    // Five places, three of them filled. The first cell bursts at the impact and the other two
    // together 1/12 s later; empty places draw nothing and add no delay.
    smoke.laid = rules::LaidEffect{rules::EffectKind::Smoke, {Pos{3, 3}, Pos{2, 3}, std::nullopt, Pos{4, 3}, std::nullopt}};
    const auto bursts = spawn(of(Kind::Smoke, {smoke}));
    ASSERT_EQ(names_of(bursts), (std::vector<std::string>{"muzzle", "canister", "smoke_burst", "smoke_burst", "smoke_burst"}));
    EXPECT_EQ(bursts[2].start, si);
    EXPECT_FLOAT_EQ(bursts[3].start, si + 1.0f / 12.0f);
    EXPECT_FLOAT_EQ(bursts[4].start, si + 1.0f / 12.0f);

    AttackEvent shielding = blow({3, 6}, {3, 3});
    // When an ally is shielded the shell ends in a shield and not in a blast.
    shielding.shielded_ally = true;
    EXPECT_EQ(names_of(spawn(of(Kind::ShieldMortar, {shielding}))), (std::vector<std::string>{"muzzle", "shell", "shield_up"}));

    Volley chain = of(Kind::ChainLightning, {blow({3, 6}, {3, 5}), blow({3, 5}, {4, 5}), blow({4, 5}, {5, 5})});
    chain.chain = true;
    // There are two delays for three strikes, so the last strike has no entry of its own.
    chain.delays = {0, 2};
    // The spared cell gets one more arc, falling from above, and no jolt. The third strike ends in
    // that same cell and has no jolt either.
    chain.spared_cells = {Pos{5, 5}};
    const auto hops = spawn(chain);
    ASSERT_EQ(names_of(hops), (std::vector<std::string>{"chain_arc", "jolt", "chain_arc", "jolt", "chain_arc", "chain_arc"}));
    EXPECT_EQ(hops[0].start, 0.2f);
    const float ci = impact_seconds(rules::UnitKind::of(Kind::ChainLightning));
    // A chain step lasts 0.11 s and the arc starts one step before its hit: delay 2 lands at ci +
    // 0.22, so the arc starts at ci + 0.11.
    EXPECT_FLOAT_EQ(hops[2].start, ci + 2.0f * 0.11f - 0.11f);
    EXPECT_EQ(hops[4].start, 0.2f);  // past the delay list
    EXPECT_FLOAT_EQ(hops[5].angle, -std::numbers::pi_v<float> / 2.0f);
    expect_near(hops[5].at, {anchor({5, 5}).x, 10.0f * 22.0f - 5.0f}, "bolt from above");

    // A yo-yo whose apex is its own cell reaches 18 px: six beads, five drawn on each leg.
    Volley own = of(Kind::Yoyo, {blow({3, 6}, {3, 6}, std::nullopt)});
    own.yoyo_apex = Pos{3, 6};
    const auto flight = names_of(spawn(own));
    EXPECT_EQ(std::count(flight.begin(), flight.end(), "yoyo"), 2);
    EXPECT_EQ(std::count(flight.begin(), flight.end(), "yoyo_string"), 10);

    AttackEvent throw_ = blow({3, 6}, {3, 5});
    throw_.thrown_to = Pos{3, 2};
    // The thrown creature now stands alive where it lands, which earns the slam. The list shrinks
    // to this one creature, so index 0 still means the struck one.
    state.match.creatures = {rules::Creature{.hp = 2, .position = Pos{3, 2}}};
    EXPECT_EQ(names_of(spawn(of(Kind::Toss, {throw_}))), (std::vector<std::string>{"puff", "toss_slam"}));
    // With no hit points left, the same throw ends in a splat and the slam is left out.
    state.match.creatures = {rules::Creature{.hp = 0}};
    EXPECT_EQ(names_of(spawn(of(Kind::Toss, {throw_}))), (std::vector<std::string>{"puff", "splat"}));  // no slam

    // A gust is drawn from its gale alone; the volley has no strikes.
    Volley gust = of(Kind::WindTunnel, {});
    gust.gale = Gale{std::nullopt, {3, 3}, {3, 3}};
    const auto wind = spawn(gust);
    ASSERT_EQ(names_of(wind), (std::vector<std::string>{"puff", "gust_front", "wind_streak"}));
    EXPECT_EQ(wind[2].start, 0.3f);
    EXPECT_EQ(wind[2].end, 0.86f);
}

TEST_F(Effects, RepairSparkleAndRoundEndSuppression) {
    state.repair = rules::RepairEvent{};
    state.repair->tile = {2, 2};
    const auto mended = spawn(std::nullopt);
    ASSERT_EQ(mended.size(), 1u);
    EXPECT_EQ(mended[0].name, "repair");
    expect_near(mended[0].at, anchor({2, 2}), "sparkle");
    // A round end, even an empty one, keeps the volley's own effects from being drawn. The repair
    // doesn't depend on the volley and stays.
    state.round_end = rules::RoundEndEvent{};
    EXPECT_EQ(spawn(of(Kind::Punch, {blow({3, 6}, {3, 5})})).size(), 1u);  // only the sparkle
    state.repair.reset();
    state.round_end.reset();
    EXPECT_TRUE(spawn(std::nullopt).empty());
}

// Turns a strike into a volley by creature 0. The team is cleared in both strike and volley, and
// the robot kind passed to the helper is a filler that is overwritten. The strike is edited first
// because the volley stores a copy of it.
Volley creature_volley(rules::CreatureKind kind, AttackEvent lane) {
    lane.attacker = Unit::creature(0);
    lane.attacker_team.reset();
    Volley v = of(Kind::Punch, {lane}, strike::start(lane), lane.direction);
    v.attacker = Unit::creature(0);
    v.kind = rules::UnitKind::of(kind);
    v.team.reset();
    return v;
}

TEST_F(Effects, CreatureRowsAndTheirReachStrips) {
    using rules::CreatureKind;
    const auto lurker = spawn(creature_volley(CreatureKind::Lurker, blow({3, 5}, {3, 3}, rules::Piece::robot(0))));
    const auto strips = named(lurker, "tendrils");
    ASSERT_EQ(strips.size(), 1u);
    // The accent strip uses pictures of its own, which have no entry in the name table. It
    // therefore counts towards the total but isn't found under "tendrils".
    EXPECT_EQ(lurker.size(), 2u);  // the body strip and its accent strip
    EXPECT_EQ(strips[0].width, 119.0f);
    EXPECT_EQ(strips[0].at, (Vec2{-6.0f, -20.0f}));
    EXPECT_FLOAT_EQ(strips[0].start, 7.0f / 60.0f);
    EXPECT_FLOAT_EQ(strips[0].end, 223.0f / 300.0f);
    // Four cells is one more than the three tendril books. Only the second book, used for a reach
    // of two, has a name here; a strip from another book would be listed as "?".
    EXPECT_TRUE(named(spawn(creature_volley(CreatureKind::Lurker, blow({3, 5}, {3, 1}, std::nullopt))), "tendrils").empty());

    AttackEvent breath = blow({3, 5}, {3, 2}, rules::Piece::robot(0));
    // The two iced cells and the target cell give three frosts; the empty place is skipped. The
    // frost on the target starts exactly at the impact.
    breath.iced = {Pos{3, 4}, std::nullopt, Pos{3, 3}};
    const auto wisp = spawn(creature_volley(CreatureKind::FrostWisp, breath));
    const float wi = impact_seconds(rules::UnitKind::of(CreatureKind::FrostWisp));
    const auto frosts = named(wisp, "frost");
    ASSERT_EQ(frosts.size(), 3u);
    EXPECT_EQ(frosts[0].at, cell_centre(3, 4));
    EXPECT_EQ(frosts[2].at, cell_centre(3, 2));
    EXPECT_EQ(frosts[2].start, wi);

    // As with the boulder, a target in the attacker's own cell gives no distance, so the glob
    // flies 120 px along the direction.
    const auto toad = spawn(creature_volley(CreatureKind::MagmaToad, blow({3, 5}, {3, 5}, std::nullopt)));
    const auto glob = named(toad, "magma_glob");
    ASSERT_EQ(glob.size(), 1u);
    expect_near(glob[0].travel, Vec2{120.0f * kNorth.x, 120.0f * kNorth.y - 20.0f}, "spat at its own cell");
    EXPECT_EQ(glob[0].arc, 46.0f);
    EXPECT_TRUE(named(toad, "magma_splash").empty());

    // Without a lane strike there is no row.
    Volley aimless = creature_volley(CreatureKind::Slime, blow({3, 5}, {3, 4}, rules::Piece::robot(0)));
    aimless.direction.reset();
    EXPECT_TRUE(named(spawn(aimless), "splat").empty());
    // The same volley with its direction kept does draw the splat, which shows that the direction
    // alone decided the case above.
    EXPECT_EQ(named(spawn(creature_volley(CreatureKind::Slime, blow({3, 5}, {3, 4}, rules::Piece::robot(0)))), "splat").size(), 1u);
}

TEST_F(Effects, RoundEndTicksBreaksFallsAndStaggeredPopUps) {
    rules::RoundEndEvent end;
    // No robot has index 99, so that entry gets no pop-up, but it still uses up its 1/12 s slot.
    end.scorers = {{0, {1, 1}}, {99, {2, 1}}, {1, {3, 1}}};
    state.round_end = end;
    const auto plain = named(spawn(std::nullopt), "plus_one");
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_FLOAT_EQ(plain[0].start, 0.12f);
    EXPECT_FLOAT_EQ(plain[1].start, 0.12f + 2.0f / 12.0f);  // the missing robot keeps its place
    expect_near(plain[0].at, cell_centre(1, 1) + Vec2{0.0f, -40.0f}, "pop-up");

    // Burns come first and push the pop-ups back from 0.12 s to 0.75 s. The spacing stays the
    // same, so the second pop-up appears at 0.75 + 2/12, about 0.917 s.
    end.burns = {{Unit::robot(0), {3, 6}, true, true, 1}, {Unit::creature(1), {3, 4}, false, true, 1}};
    state.round_end = end;
    const auto burnt = spawn(std::nullopt);
    EXPECT_EQ(names_of(burnt), (std::vector<std::string>{"burn_tick", "shield_break", "burn_tick", "splat", "plus_one", "plus_one"}));
    EXPECT_FLOAT_EQ(named(burnt, "plus_one")[0].start, 0.75f);
    EXPECT_FLOAT_EQ(named(burnt, "plus_one")[1].start, 0.75f + 2.0f / 12.0f);
    expect_near(named(burnt, "burn_tick")[0].at, cell_centre(3, 6) + Vec2{0.0f, 4.0f}, "burn tick");
}

TEST_F(Effects, ImpactsOfEachStrikeAtItsHitTime) {
    const float i = impact_seconds(rules::UnitKind::of(Kind::Punch));
    // Delay step 3 without chain or gale, blocked and colliding.
    AttackEvent shove = blow({3, 6}, {3, 5});
    // The strike doesn't push its target but names the piece it ran into, creature 1 in the next
    // cell north. That gives two flashes in the same place, one for the block and one for the
    // collision.
    shove.collided = rules::Piece::creature(1);
    Volley late = of(Kind::Punch, {shove});
    late.delays = {3};
    // Outside chains and gales a delay step lasts 0.13 s, so step 3 lands 0.39 s after the usual
    // impact.
    const float h = i + 3.0f * 0.13f;
    std::vector<Spawned> flashes;
    // The starts are compared exactly, so the hit time above has to be computed in the same way as
    // in the builder; a rounding difference would empty the list.
    for (const auto& f : named(spawn(late), "pow"))
        if (f.start == h) flashes.push_back(f);  // the punch's own pow lands at I
    ASSERT_EQ(flashes.size(), 2u);
    EXPECT_FLOAT_EQ(flashes[0].start, h);
    EXPECT_FLOAT_EQ(flashes[0].end, h + 0.3f);
    // The flashes lie on the border between the struck cell and the one behind it, raised by 10
    // px; the rubble lies on the border itself and starts 0.05 s later.
    const Vec2 half = 0.5f * (cell_centre(3, 5) + cell_centre(3, 4));
    expect_near(flashes[0].at, half - Vec2{0.0f, 10.0f}, "blocked flash");
    expect_near(flashes[1].at, flashes[0].at, "collision flash");
    const auto rubble = named(spawn(late), "rubble");
    ASSERT_EQ(rubble.size(), 1u);
    expect_near(rubble[0].at, half, "rubble below");
    EXPECT_FLOAT_EQ(rubble[0].start, h + 0.05f);

    // Knocked off the board's edge: the abyss fall only on the void stage.
    state.match.creatures[0] = rules::Creature{.hp = 0};
    // Row 0 is the board's edge, so a push to the north from there leaves the board.
    AttackEvent off = blow({3, 1}, {3, 0});
    off.pushed = true;
    EXPECT_TRUE(named(spawn(of(Kind::Push, {off}, {3, 1})), "abyss_fall").empty());
    state.match.map = rules::Map::VoidStage;
    EXPECT_EQ(named(spawn(of(Kind::Push, {off}, {3, 1})), "abyss_fall").size(), 1u);
    // The map is put back because the checks below use the same match.
    state.match.map = rules::Map::EvergreenForest;

    // A tossed target into water rests at 0.7 s.
    AttackEvent tossed = blow({3, 6}, {3, 5});
    tossed.thrown_to = Pos{3, 2};
    // Tiles are stored row by row, 8 to a row, so column 3 of row 2 is index 19, the cell where
    // the throw ends.
    state.match.tiles[3 + 8 * 2] = rules::Tile{rules::Tile::Water};
    const auto splash = named(spawn(of(Kind::Toss, {tossed})), "splash");
    ASSERT_EQ(splash.size(), 1u);
    EXPECT_EQ(splash[0].start, 0.7f);
    // Creature 0 had no hit points in the two cases above; the strike back needs it standing in
    // its cell again.
    state.match.creatures[0] = rules::Creature{.hp = 3, .position = Pos{3, 5}};

    // A strike back flies from the target to the attacker and ends as the blow lands on it.
    AttackEvent thorns = blow({3, 6}, {3, 5});
    thorns.recoil = 1;
    const Volley back = of(Kind::Punch, {thorns});
    const auto shard = named(spawn(back), "shard");
    ASSERT_EQ(shard.size(), 1u);
    expect_near(shard[0].at, anchor({3, 5}), "from the target");
    expect_near(shard[0].at + shard[0].travel, anchor(thorns.attacker_end()), "to the attacker");
    // The volley itself is asked when its attacker is hit, so the shard's end stays tied to the
    // time the rules use for that blow.
    EXPECT_EQ(shard[0].end, back.lands_on(rules::Piece::robot(0)));
}

TEST_F(Effects, CrossMarksThawsAndFreezes) {
    // The cross marks are cues and not effects, so the fixture's list would leave them out. This
    // test keeps a world of its own to read their components.
    engine::World world;
    engine::CommandQueue queue;
    engine::Commands commands(world, queue);
    const engine::Entity root = world.spawn();
    engine::ChildSpawner spawner(commands, root);
    AttackEvent cross = blow({3, 6}, {3, 5});
    cross.actions_cancelled = true;
    const Volley v = of(Kind::Punch, {cross});
    state.volley = v;
    spawn_impacts(spawner, state, v, sprites.effects);
    queue.apply(world);
    const float i = impact_seconds(v.kind);
    std::size_t marks = 0;
    for (const engine::Entity c : world.get<engine::Children>(root)->entities)
        if (const auto* cue = world.get<Cue>(c)) {
            ++marks;
            EXPECT_EQ(*cue, (Cue{i + 0.04f, i + 0.6f}));
            EXPECT_EQ(world.get<ui::Node>(c)->inset.left.value, cell_centre(3, 5).x - 11.0f);
            EXPECT_EQ(world.get<engine::Children>(c)->entities.size(), 4u);
        }
    // The loop skips children without a cue, so the count is needed to show that a mark was made
    // at all, and just one.
    EXPECT_EQ(marks, 1u);

    // Struck and standing: thaws where struck, freezes where it stands.
    rules::Match before = state.match;
    // A thaw needs a change of state: frozen in the copy from the start of the step, no longer
    // frozen in the live match.
    before.creatures[0].debuff = rules::Debuff::Frozen;
    state.step_start = before;
    AttackEvent shatter = blow({3, 6}, {3, 5});
    shatter.ice_broken = true;
    // The creature has moved on since it was struck, which lets the test tell the struck cell from
    // the one where it stands.
    state.match.creatures[0].position = Pos{3, 4};
    const auto thawed = named(spawn(of(Kind::Punch, {shatter})), "thaw");
    ASSERT_EQ(thawed.size(), 1u);
    expect_near(thawed[0].at, cell_centre(3, 5) + Vec2{0.0f, -5.0f}, "thaw at the struck cell");
    state.match.creatures[0].debuff = rules::Debuff::Frozen;
    // Now the other way round: free at the start of the step and frozen in the live match, which
    // makes it a freeze.
    state.step_start->creatures[0].debuff.reset();
    AttackEvent chill = blow({3, 6}, {3, 5});
    chill.debuff_applied = rules::Debuff::Frozen;
    const auto frozen = named(spawn(of(Kind::Freeze, {chill})), "freeze");
    ASSERT_EQ(frozen.size(), 1u);
    expect_near(frozen[0].at, cell_centre(3, 4) + Vec2{0.0f, -5.0f}, "freeze at the live cell");
    // Without present strikes, nothing but thaws and freezes could come.
    EXPECT_TRUE(spawn(of(Kind::Punch, {std::nullopt})).empty());
}

TEST(YoyoFlight, LegsDwellAndTheTurnAtItsOwnCell) {
    const Vec2 e = screen_direction(Direction::North);
    // The yo-yo leaves 12 px out from the anchor, and the way back ends at that same point.
    const Vec2 q = anchor({3, 6}), b = q + 12.0f * e;
    Volley v = of(Kind::Yoyo, {blow({3, 6}, {3, 5})});
    v.yoyo_apex = Pos{3, 5};
    // One cell away, each leg takes 0.13 s: out until 0.33, a dwell on the struck creature until
    // 0.46, and back until 0.59. The dwell is a leg with equal ends.
    const std::vector<Leg> want{{b, anchor({3, 5}), 0.2f, 0.33f},
                                {anchor({3, 5}), anchor({3, 5}), 0.33f, 0.46f},
                                {anchor({3, 5}), b, 0.46f, 0.59f}};
    const auto legs = yoyo_flight(v);
    ASSERT_EQ(legs.size(), want.size());
    for (std::size_t n = 0; n < legs.size(); ++n) {
        expect_near(legs[n].from, want[n].from, "from");
        expect_near(legs[n].to, want[n].to, "to");
        EXPECT_NEAR(legs[n].start, want[n].start, 1e-6f) << n;
        EXPECT_NEAR(legs[n].end, want[n].end, 1e-6f) << n;
    }
    v.strikes = {blow({3, 6}, {3, 5}, rules::Piece::terrain_piece({}, {3, 5}))};
    EXPECT_EQ(yoyo_flight(v).size(), 2u);  // no dwell on terrain
    v.yoyo_apex = Pos{3, 6};
    const auto own = yoyo_flight(v);
    ASSERT_EQ(own.size(), 2u);
    // With the apex in its own cell the flight would have no length, so it turns 18 px beyond the
    // launch point.
    expect_near(own[0].to, b + 18.0f * e, "turn past the launch point");
    v.yoyo_apex = Pos{3, 4};
    const auto far = yoyo_flight(v);
    ASSERT_EQ(far.size(), 2u);
    // Two cells double the leg to 0.26 s. The strike is still the one on terrain, so the way back
    // follows at once and ends at 0.2 + 0.52.
    EXPECT_FLOAT_EQ(far[0].end, 0.2f + 0.26f);
    EXPECT_FLOAT_EQ(far[1].end, 0.2f + 0.52f);
    // The flight depends on the apex; without one there are no legs, even though the volley has a
    // strike.
    v.yoyo_apex.reset();
    EXPECT_TRUE(yoyo_flight(v).empty());
}

}  // namespace
}  // namespace zorv_game::screen::combat
