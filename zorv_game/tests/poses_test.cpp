// Poses and hit reactions: what staging inserts on a figure and the transform each motion
// gives at chosen moments of the volley clock.

#include "zorv_game/screen/combat/poses.hpp"

#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "zorv_art/motion.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"

namespace zorv_game::screen::combat {
namespace {

using rules::Direction;
using rules::Kind;
using rules::Unit;

// The board most tests here start from: 8 by 8, resolving, with creature 0 at {3, 4} on 3 health.
// That cell is the default target of the blows below, so moving the creature breaks the match
// between the live board and the strikes.
rules::Match board() {
    rules::Match m = rules::Match::with_terrain(rules::Map::EvergreenForest, 8, 8, {}, 2);
    m.phase = rules::Phase::Resolving;
    m.creatures = {rules::Creature{.hp = 3, .position = Pos{3, 4}}};
    return m;
}

// The struck piece is fixed to creature 0 whatever cell `to` names, and the direction is not
// derived from the two cells. North fits {3, 5} to {3, 4}, since y falls towards north. Callers
// set thrown_to, pushed, swapped or moved_from on the result.
AttackEvent blow(Pos from, Pos to, std::uint8_t damage = 1, Direction d = Direction::North) {
    AttackEvent e;
    e.attacker = Unit::robot(0);
    e.attacker_team = 0;
    e.origin = from;
    e.target = to;
    e.direction = d;
    e.struck = Piece::creature(0);
    e.damage = damage;
    return e;
}

// Strikes are optionals, so callers can pass a plain event in braces and it is wrapped. The
// volley's own origin stays {3, 5} even when a strike starts elsewhere, as the push from {3, 1}
// does.
Volley volley(std::vector<std::optional<AttackEvent>> strikes, Kind kind = Kind::Punch) {
    Volley v;
    v.attacker = Unit::robot(0);
    v.kind = rules::UnitKind::of(kind);
    v.team = 0;
    v.origin = {3, 5};
    v.direction = Direction::North;
    v.strikes = std::move(strikes);
    return v;
}

// Sets the volley clock by hand to k seconds. Both arguments are taken by value, so a test can
// reuse its board and volley for several moments; nullopt gives a state without a volley, as the
// burn and repair tests need.
State at(rules::Match live, std::optional<Volley> v, float k) {
    State s;
    s.match = std::move(live);
    s.volley = std::move(v);
    s.step_timer.set_elapsed(engine::from_seconds(k));
    return s;
}

// Stages the unit on a bare entity; gives back whether it was staged and the inserted parts.
struct Staged {
    bool staged = false;
    // The parts are copied out rather than pointed to, because the world they live in ends with
    // stage().
    std::optional<HitReaction> reaction;
    std::optional<Lunge> lunge;
    bool mending = false;
};
Staged stage(const State& state, Unit unit) {
    engine::World world;
    engine::CommandQueue queue;
    engine::Commands commands(world, queue);
    auto figure = commands.spawn();
    Staged out;
    out.staged = stage_unit(figure, state, unit);
    // Commands are only queued until this point. Reading the components before applying the queue
    // would find nothing on the figure.
    queue.apply(world);
    if (const auto* r = world.get<HitReaction>(figure.id())) out.reaction = *r;
    if (const auto* l = world.get<Lunge>(figure.id())) out.lunge = *l;
    out.mending = world.get<Mending>(figure.id()) != nullptr;
    return out;
}

// The moment a punch lands, in seconds on the volley clock. The checks below add their offsets to
// it, such as 0.12 s to reach the settling time.
constexpr float kPunch = 0.34f;

TEST(HitReaction, TossArcsOverTheSlideInWholeSteps) {
    AttackEvent toss = blow({3, 5}, {3, 4}, 0);
    // Thrown from {3, 4} to {3, 2}. With no damage and a throw, the reaction is expected to carry
    // an arc and no recoil.
    toss.thrown_to = Pos{3, 2};
    const Volley v = volley({toss});
    // Three cells from the attacker's cell: 52 + 18 * 2.
    const HitReaction r = reaction(v, toss, Piece::creature(0), {3, 4}, {3, 2}, 0);
    EXPECT_EQ(r.arc, 88.0f);
    EXPECT_EQ(r.slide_seconds, 0.4f);
    EXPECT_EQ(r.slide_at, 0.3f);
    // Settling is the start of the slide plus its length: 0.3 + 0.4.
    EXPECT_EQ(r.settle_at, 0.7f);
    EXPECT_EQ(r.recoil, (Vec2{}));
    // The figure is already drawn in its new cell {3, 2}, so the slide starts displaced by the way
    // back to {3, 4}, two cells along y, and shrinks to zero.
    const Vec2 from = cell_offset(0, 2);
    EXPECT_EQ(r.from, from);
    // The 0.4 s slide moves in quarters. At 0.41 s, 0.11 / 0.4 lies past the first quarter, so t =
    // 0.25: three quarters of the offset remain and the arc is at 4 * t * (1 - t) = 0.75 of its
    // height. Up is negative y, hence the subtraction.
    const struct {
        float k;
        Vec2 translation;
    } kSamples[] = {
        {0.3f, from},
        {0.39f, from},  // the first step still
        {0.41f, {from.x * 0.75f, from.y * 0.75f - 88.0f * 0.75f}},
        {0.55f, {from.x * 0.5f, from.y * 0.5f - 88.0f}},  // the top of the arc
        {0.72f, {0.0f, 0.0f}},
        {0.9f, {0.0f, 0.0f}},
    };
    for (const auto& s : kSamples) {
        const Pose p = reaction_at(r, s.k);
        EXPECT_FLOAT_EQ(p.translation.x, s.translation.x) << s.k;
        EXPECT_FLOAT_EQ(p.translation.y, s.translation.y) << s.k;
        EXPECT_EQ(p.scale, (Vec2{1.0f, 1.0f})) << s.k;
    }
}

TEST(HitReaction, RecoilSizeAndDirection) {
    AttackEvent s = blow({3, 5}, {3, 4});
    const Volley v = volley({s});
    const Vec2 north = cell_offset(0, -1);
    // A cell offset is measured in pixels, not unit length. Dividing by its length leaves only the
    // direction, so the recoil sizes below are true pixel distances.
    const float n = std::sqrt(north.x * north.x + north.y * north.y);
    // The target recoils 5 px along the blow; another piece it touches 3 px; the attacker backs 3 px.
    EXPECT_EQ(reaction(v, s, Piece::creature(0), {3, 4}, {3, 4}, 1).recoil, (Vec2{north.x / n * 5, north.y / n * 5}));
    EXPECT_EQ(reaction(v, s, Piece::creature(1), {3, 4}, {3, 4}, 1).recoil, (Vec2{north.x / n * 3, north.y / n * 3}));
    EXPECT_EQ(reaction(v, s, Piece::robot(0), {3, 5}, {3, 5}, 1).recoil, (Vec2{north.x / n * -3, north.y / n * -3}));
    // A swapped target does not slide from its struck cell.
    s.swapped = true;
    EXPECT_EQ(reaction(v, s, Piece::creature(0), {3, 4}, {3, 5}, 1).from, (Vec2{}));
}

TEST(HitReaction, AbsorbedBlowRecoilsWithoutShaking) {
    const AttackEvent s = blow({3, 5}, {3, 4}, 0);
    const Volley v = volley({s});
    const HitReaction plain = reaction(v, s, Piece::creature(0), {3, 4}, {3, 4}, 0);
    // A copy that differs in the flag alone, so a difference in the two poses at the same moment
    // can only come from the shake.
    HitReaction shaken = plain;
    shaken.shake = true;
    EXPECT_FALSE(plain.shake);
    const float k = kPunch + 0.05f;
    // At 0.05 s after the hit the recoil has already eased to 0.8 of its full size.
    EXPECT_FLOAT_EQ(reaction_at(plain, k).translation.x, plain.recoil.x * 0.8f);
    EXPECT_NE(reaction_at(shaken, k).translation.x, reaction_at(plain, k).translation.x);
}

TEST(HitReaction, DestroyedPiecesFadeSinkOrFall) {
    // Ground: gone from the board, it shrinks away between 0.15 s and 0.45 s after its last blow.
    rules::Match gone = board();
    // A destroyed creature has no position left, so the cell it stood in has to come from the
    // strike that hit it, here {3, 4}.
    gone.creatures[0] = {.hp = 0, .position = std::nullopt};
    const Volley v = volley({blow({3, 5}, {3, 4}, 3)});
    const Staged ground = stage(at(gone, v, kPunch), Unit::creature(0));
    ASSERT_TRUE(ground.reaction);
    EXPECT_TRUE(ground.reaction->fade);
    EXPECT_EQ(ground.reaction->ending, Ending::None);
    // The scale falls linearly as (0.45 - h) / 0.3 and is held within 0 and 1: at h = 0.3 that is
    // 0.5, and at 0.6 it stays 0. The subtraction leaves rounding noise, hence the tolerance.
    for (const auto& [h, scale] : {std::pair{0.15f, 1.0f}, {0.3f, 0.5f}, {0.45f, 0.0f}, {0.6f, 0.0f}})
        EXPECT_NEAR(reaction_at(*ground.reaction, kPunch + h).scale.x, scale, 1e-5f) << h;

    // Water: it sinks in four steps over 0.3 s from settling, 14 px down and flat.
    rules::Match water = gone;
    // Tiles are stored row by row, so x + 8 * y = 35 is the cell {3, 4} that the strike targets.
    water.tiles[3 + 8 * 4] = rules::Tile{rules::Tile::Water};
    const Staged sunk = stage(at(water, v, kPunch), Unit::creature(0));
    ASSERT_TRUE(sunk.reaction);
    EXPECT_FALSE(sunk.reaction->fade);
    EXPECT_EQ(sunk.reaction->ending, Ending::Sinks);
    const float settle = sunk.reaction->settle_at;
    EXPECT_FLOAT_EQ(settle, kPunch + 0.12f);
    // Each of the four steps lasts 0.075 s and takes a quarter off the height. At 0.2 s two whole
    // steps have passed, which leaves 0.5; past 0.3 s it stays flat.
    for (const auto& [e, sy] : {std::pair{0.05f, 1.0f}, {0.1f, 0.75f}, {0.2f, 0.5f}, {0.25f, 0.25f}, {0.35f, 0.0f}})
        EXPECT_FLOAT_EQ(reaction_at(*sunk.reaction, settle + e).scale.y, sy) << e;
    EXPECT_FLOAT_EQ(reaction_at(*sunk.reaction, settle + 0.35f).translation.y, 14.0f);

    // Pushed off the board's edge: the fall keys on the stepped clock.
    rules::Match edge = gone;
    // The target stands in the top row, so a push to the north carries it off the board.
    AttackEvent push = blow({3, 1}, {3, 0});
    push.pushed = true;
    const Volley pushed = volley({push});
    const Staged fell = stage(at(edge, pushed, kPunch), Unit::creature(0));
    ASSERT_TRUE(fell.reaction);
    EXPECT_EQ(fell.reaction->ending, Ending::Falls);
    EXPECT_FALSE(fell.reaction->fade);
    const float drop = fell.reaction->settle_at;
    // Offsets are counted from settling. The piece first lifts 2 px and widens slightly, then
    // drops while it shrinks. The last sample still has a scale of 0.08, not zero.
    const struct {
        float e, y, sx, sy;
    } kFall[] = {{0.2f, -2.0f, 1.04f, 0.96f}, {0.29f, 8.0f, 0.8f, 0.86f}, {0.52f, 36.0f, 0.24f, 0.24f}, {0.7f, 44.0f, 0.08f, 0.08f}};
    for (const auto& f : kFall) {
        const Pose p = reaction_at(*fell.reaction, drop + f.e);
        EXPECT_NEAR(p.translation.y, f.y, 1e-4f) << f.e;
        EXPECT_EQ(p.scale, (Vec2{f.sx, f.sy})) << f.e;
    }
}

TEST(Staging, RoundEndBurnRecoilsUpwardFromItsMoment) {
    State s = at(board(), std::nullopt, 0.2f);
    rules::RoundEndEvent end;
    end.burns = {rules::BurnRecord{.unit = Unit::creature(0), .tile = {3, 4}}};
    s.round_end = end;
    // At 0.2 s the burn has not yet come. The creature already counts as staged, but it gets no
    // reaction until its moment at 0.3 s.
    const Staged early = stage(s, Unit::creature(0));
    EXPECT_TRUE(early.staged);
    EXPECT_FALSE(early.reaction);
    // Robot 0 is in no burn record, so the round's end does not stage it.
    EXPECT_FALSE(stage(s, Unit::robot(0)).staged);

    s.step_timer.set_elapsed(engine::from_seconds(0.35f));
    const Staged burnt = stage(s, Unit::creature(0));
    ASSERT_TRUE(burnt.reaction);
    EXPECT_TRUE(burnt.reaction->shake);
    // The recoil is full at 0.3 s and eases out evenly over 0.25 s: halfway, at 0.425 s, 1.5 px
    // remain, and at 0.55 s none.
    EXPECT_EQ(reaction_at(*burnt.reaction, 0.3f).translation, (Vec2{0.0f, -3.0f}));
    EXPECT_FLOAT_EQ(reaction_at(*burnt.reaction, 0.425f).translation.y, -1.5f);
    EXPECT_FLOAT_EQ(reaction_at(*burnt.reaction, 0.55f).translation.y, 0.0f);
}

TEST(Staging, AttackerLunges) {
    const rules::Match live = board();
    // Without a direction: no facing, so the pose only scales.
    Volley aimless = volley({blow({3, 5}, {3, 4})});
    aimless.direction.reset();
    const Staged still = stage(at(live, aimless, 0.2f), Unit::robot(0));
    ASSERT_TRUE(still.lunge);
    EXPECT_TRUE(still.staged);
    EXPECT_FALSE(still.lunge->travels);
    EXPECT_EQ(still.lunge->facing, (Vec2{}));
    const auto performer = zorv_art::motion::Performer::from(rules::UnitKind::of(Kind::Punch));
    for (const float k : {0.0f, 0.2f, 0.3f, 0.5f}) {
        // The expected scale is read from the motion data at the stepped time, not at raw k. This
        // holds lunge_at to the same stepping without repeating key values here.
        const auto key = performer.pose_at(stepped(k));
        EXPECT_EQ(lunge_at(*still.lunge, k), (Pose{{0.0f, 0.0f}, {key.scale_x, key.scale_y}})) << k;
    }

    // A dash travels from the cell it dashed from to where it strikes.
    AttackEvent ram = blow({3, 5}, {3, 4});
    // From {3, 7} to the strike's origin {3, 5} is two cells north, which gives the travel of
    // cell_offset(0, -2).
    ram.moved_from = Pos{3, 7};
    const Staged dash = stage(at(live, volley({ram}, Kind::Ram), 0.2f), Unit::robot(0));
    ASSERT_TRUE(dash.lunge);
    EXPECT_TRUE(dash.lunge->travels);
    EXPECT_EQ(dash.lunge->travel, cell_offset(0, -2));
    const auto rammer = zorv_art::motion::Performer::from(rules::UnitKind::of(Kind::Ram));
    const auto key = rammer.travel_at(stepped(0.2f));
    const Pose p = lunge_at(*dash.lunge, 0.2f);
    EXPECT_FLOAT_EQ(p.translation.x, dash.lunge->travel.x * key.progress);
    // Progress scales the whole travel vector, while the lift applies to y alone and is subtracted
    // because up is negative.
    EXPECT_FLOAT_EQ(p.translation.y, dash.lunge->travel.y * key.progress - key.lift);
}

TEST(Staging, RepairHopsThenSwells) {
    State s = at(board(), std::nullopt, 0.0f);
    // A default repair event refers to robot 0, which is why robot 1 is not staged below.
    s.repair = rules::RepairEvent{};
    const Staged mended = stage(s, Unit::robot(0));
    EXPECT_TRUE(mended.staged);
    EXPECT_TRUE(mended.mending);
    EXPECT_FALSE(stage(s, Unit::robot(1)).staged);
    // The samples sit on both sides of each change: up 5 px between 0.07 and 0.09 s, down again by
    // 0.34 s, swollen to 1.06 from at most 0.42 s until after 0.52 s, and at rest by 0.59 s.
    const struct {
        float k, dy, scale;
    } kSteps[] = {{0.07f, 0, 1}, {0.09f, -5, 1}, {0.3f, -5, 1}, {0.34f, 0, 1}, {0.42f, 0, 1.06f}, {0.52f, 0, 1.06f}, {0.59f, 0, 1}};
    for (const auto& step : kSteps)
        EXPECT_EQ(mending_at(step.k), (Pose{{0.0f, step.dy}, {step.scale, step.scale}})) << step.k;
}

TEST(AnimateAttack, MovesOnlyWhatIsStagedAndShowsCuesInTheirWindow) {
    engine::App app;
    State s = at(board(), volley({blow({3, 5}, {3, 4})}), 0.5f);
    app.insert_resource(s);
    app.add_systems(engine::Update, animate_attack);
    engine::World& w = app.world();
    const Lunge lunge{.facing = {1.0f, 0.0f}, .kind = rules::UnitKind::of(Kind::Punch)};
    // Hit, slide and return share the moment 0.5 s, so on that frame the recoil is at its full 3
    // px.
    const HitReaction recoil{.recoil = {0.0f, -3.0f}, .hit_at = 0.5f, .slide_at = 0.5f, .return_at = 0.5f};
    // Carries both motions, to show that the lunge decides the transform when a figure also has a
    // reaction.
    const auto lunging = w.spawn(engine::ui::UiTransform{}, lunge, recoil);
    const auto struck = w.spawn(engine::ui::UiTransform{}, recoil);
    // Starts visible although its window is 0.6 to 0.8 s, so the first update has to hide it.
    const auto cue = w.spawn(engine::ui::Visibility::Inherited, Cue{0.6f, 0.8f});
    // Two images share the window from 0.3 to 0.6 s. At 0.5 s more than half of it has passed, so
    // the second image is due.
    const Effect shell{{engine::ui::ImageId{1}, engine::ui::ImageId{2}}, {24.0f, 0.0f}, 0.3f, 0.6f, 0.0f, false};
    const auto flight = w.spawn(engine::ui::ImageNode{engine::ui::ImageId{1}}, engine::ui::Visibility::Hidden,
                                engine::ui::UiTransform{}, shell);
    app.update();
    EXPECT_EQ(*w.get<engine::ui::Visibility>(flight), engine::ui::Visibility::Inherited);
    EXPECT_EQ(w.get<engine::ui::ImageNode>(flight)->image, engine::ui::ImageId{2});
    EXPECT_EQ(w.get<engine::ui::UiTransform>(flight)->translation, effect_at(shell, 0.5f).translation);
    EXPECT_EQ(w.get<engine::ui::UiTransform>(lunging)->translation, lunge_at(lunge, 0.5f).translation);
    EXPECT_EQ(w.get<engine::ui::UiTransform>(struck)->translation, (Vec2{0.0f, -3.0f}));
    EXPECT_EQ(*w.get<engine::ui::Visibility>(cue), engine::ui::Visibility::Hidden);

    // 0.7 s lies inside the cue's window and after the shell's, so the two swap visibility.
    w.resource_mut<State>().write().step_timer.set_elapsed(engine::from_seconds(0.7f));
    app.update();
    EXPECT_EQ(*w.get<engine::ui::Visibility>(cue), engine::ui::Visibility::Inherited);
    EXPECT_EQ(*w.get<engine::ui::Visibility>(flight), engine::ui::Visibility::Hidden);

    // Nothing staged: nothing moves.
    w.resource_mut<State>().write().volley.reset();
    // The earlier updates left the recoil in this transform. Clearing it by hand means a zero
    // afterwards proves that the system wrote nothing.
    w.get_mut<engine::ui::UiTransform>(struck).write() = engine::ui::UiTransform{};
    app.update();
    EXPECT_EQ(w.get<engine::ui::UiTransform>(struck)->translation, (Vec2{}));
}

}  // namespace
}  // namespace zorv_game::screen::combat
