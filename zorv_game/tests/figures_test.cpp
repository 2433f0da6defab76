// Unit figures: art layers and highlights, the node trees of robots and creatures, status
// overlays and badges, the health meters and the idle motions.

#include "figure_bank.hpp"
#include "zorv_game/screen/board/figures.hpp"

#include <gtest/gtest.h>

#include "engine/render.hpp"
#include "match_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/pictures/animate.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
using rules::Unit;
using testing::deployed;
using testing::showing;
using testing::UiHarness;

// Body and accent ids differ for each kind, so a test can tell from the id alone which layer and
// kind it got: kind 7 has body 8 and accent 107. The two ranges stay apart while ROBOT_KINDS is
// below 100. Other sprites keep their defaults, and the death tests rely on that to reach missing
// aura frames and a missing health bar.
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
    // Spent takes 38 % off each channel, so red 0.5 becomes 0.31. Faded moves 55 % of the way to
    // the dark colour (0.035, 0.1, 0.09), which brings red 0.5 to about 0.244. Struck moves 45 %
    // of the way to white: red 0.5 becomes 0.725, while a channel already at 1 stays there. The
    // alpha column repeats the look's own alpha, which the mixing leaves alone.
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
        // The mixed channels are compared with a tolerance for rounding, but alpha exactly,
        // because it is passed through and not calculated.
        for (const auto& [got, want] : {std::pair{art.body.tint, c.body}, std::pair{art.accent.image.tint, c.accent}}) {
            EXPECT_FLOAT_EQ(got.r, want.r) << h;
            EXPECT_FLOAT_EQ(got.g, want.g) << h;
            EXPECT_FLOAT_EQ(got.b, want.b) << h;
            EXPECT_EQ(got.a, want.a) << h;
        }
    }
    // The accent is laid over its parent at full width and height, so it follows the size of the
    // box that holds it.
    const auto& fill = robot_art(FigureLook{}, sprites).accent.node;
    EXPECT_EQ(fill.position, engine::layout::PositionType::Absolute);
    EXPECT_EQ(fill.width, engine::layout::percent(100));
    EXPECT_EQ(fill.height, engine::layout::percent(100));
}

TEST(CreatureArt, AccentIsTheProductOfColourAndTintInLinearLight) {
    const std::vector<std::pair<ImageHandle, ImageHandle>> art{{ui::ImageId{5}, ui::ImageId{6}}};
    const ui::Color colour{0.4f, 0.8f, 0.2f, 1.0f}, tint{1.0f, 0.72f, 0.72f, 1.0f};
    const CreatureArt made = creature_art(rules::CreatureKind::Slime, colour, tint, art);
    using engine::render::linear_to_srgb;
    using engine::render::srgb_to_linear;
    EXPECT_NEAR(made.body.tint.g, 0.72f, 1e-5f);
    // The product must be taken in linear light. For green 0.8 and 0.72 that gives about 0.573,
    // where multiplying the sRGB values directly gives 0.576, and the tolerance of 1e-6 tells them
    // apart. Red is multiplied by 1, so it only has to survive the conversion there and back.
    EXPECT_NEAR(made.accent.image.tint.g, linear_to_srgb(srgb_to_linear(0.8f) * srgb_to_linear(0.72f)), 1e-6f);
    EXPECT_NEAR(made.accent.image.tint.r, 0.4f, 1e-5f);
    EXPECT_EQ(made.accent.image.image, ui::ImageId{6});
}

TEST(FiguresDeath, StatesThatCannotOccurStop) {
    const Sprites sprites = bank();
    EXPECT_DEATH(robot_art(FigureLook{39, {}, 1.0f, Highlight::None}, sprites), "a robot kind has body art");
    EXPECT_DEATH(creature_art(rules::CreatureKind::Yeti, {}, {}, {}), "a creature kind has creature art");
    // EXPECT_DEATH runs its statement in a child process, so one harness can serve all four
    // builds: nothing a stopped build leaves behind reaches the next.
    UiHarness h;
    const State state = showing(deployed());
    EXPECT_DEATH(h.build([&](engine::ChildSpawner& s) { robot(s, state, sprites, 99, 0, 0); }), "robot index");
    EXPECT_DEATH(h.build([&](engine::ChildSpawner& s) { creature(s, state, sprites, 99, 0, 0); }), "creature index");
    combat::Statuses angry{.buff = rules::Buff::Angry};
    EXPECT_DEATH(h.build([&](engine::ChildSpawner& s) { posed_robot_figure(s, sprites, {}, 0, 0, angry); }), "aura has frames");
    EXPECT_DEATH(h.build([&](engine::ChildSpawner& s) { health_bar(s, 21, 3, ui::kWhite, sprites); }),
                 "health bar texture must exist");
}

// A board with the placeholder pictures, a state showing a deployed match and lookups of
// what a figure builder spawned.
struct Board : UiHarness {
    Sprites sprites;
    State state = showing(deployed());

    // Unlike bank(), this fills in the overlay, aura and health bar pictures too, so whole figures
    // can be built without hitting the checks for missing art.
    Board() {
        auto& images = world().resource_mut<engine::Assets<engine::Image>>().write();
        add_placeholder_figures(sprites, images);
    }
    // The robot must be on the board, since its optional position is read without a check. The
    // comma makes the build finish before last() looks for the new box.
    engine::Entity robot_figure(std::size_t i) {
        const rules::Pos at = *state.match.robots[i].position;
        return build([&](engine::ChildSpawner& s) { robot(s, state, sprites, i, at.x, at.y); }), last();
    }
    engine::Entity creature_figure(std::size_t i) {
        const rules::Pos at = *state.match.creatures[i].position;
        return build([&](engine::ChildSpawner& s) { creature(s, state, sprites, i, at.x, at.y); }), last();
    }
    // Builds add to the root and keep earlier figures, so the newest box is the last child. Call
    // this straight after a build that spawned something: on an empty root, back() has nothing to
    // return.
    engine::Entity last() { return children(root).back(); }
    // The box's direct children showing the image.
    std::size_t showing_image(engine::Entity box, ImageHandle image) {
        std::size_t n = 0;
        for (const engine::Entity c : children(box))
            if (const auto* node = world().get<ui::ImageNode>(c); node && node->image == image) ++n;
        return n;
    }
    // Looks for the body picture of kind 0, so it suits robots of that kind. For another kind it
    // finds nothing and returns a default colour, which a caller could mistake for a real tint.
    ui::Color body_tint(engine::Entity box) {
        for (const engine::Entity c : children(box))
            if (const auto* node = world().get<ui::ImageNode>(c); node && node->image == sprites.bodies[0]) return node->tint;
        return {};
    }
};

// Falls back to 0 if the active team has no robot, so the result belongs to that team only in a
// match where it has one.
std::size_t active_robot(const rules::Match& m) {
    for (std::size_t i = 0; i < m.robots.size(); ++i)
        if (m.robots[i].team == m.active_team()) return i;
    return 0;
}

// The unit struck is recorded in its own field, apart from the target cell, so a test must pass a
// unit and cell that agree. The attacker is robot 5, the same as in volley_of().
rules::AttackEvent blow_on(Unit unit, rules::Pos at, std::uint8_t damage) {
    rules::AttackEvent e;
    e.attacker = Unit::robot(5);
    e.origin = at;
    e.target = at;
    e.struck = combat::strike::piece_of(unit);
    e.damage = damage;
    return e;
}

// The kind is fixed to Punch, which sets when the blows land. A test that works out the impact
// time itself has to use the same kind.
combat::Volley volley_of(std::vector<std::optional<rules::AttackEvent>> strikes) {
    combat::Volley v;
    v.attacker = Unit::robot(5);
    v.kind = rules::UnitKind::of(rules::Kind::Punch);
    v.strikes = std::move(strikes);
    return v;
}

TEST(RobotFigure, HighlightByPhaseFocusAndBlow) {
    const rules::Match m = deployed();
    const std::size_t i = active_robot(m);
    const rules::Pos at = *m.robots[i].position;
    const auto commanded = [&](rules::Phase phase, bool focus) {
        State s = showing(m);
        s.match.phase = phase;
        // Sizes the list to the robot count first, so that writing entry i stays in range whatever
        // the match held before.
        s.match.used.assign(s.match.robots.size(), false);
        s.match.used[i] = true;
        // Focus alone is not the whole case: the robot also gets a queued action, so that there is
        // one to show.
        if (focus) {
            s.focused = Unit::robot(i);
            s.match.actions.push_back(rules::QueuedAction{Unit::robot(i), {}, 0});
        }
        return s;
    };
    // Puts the state k seconds into a step in which robot i takes a single blow of the given
    // damage.
    const auto struck = [&](std::uint8_t damage, float k) {
        State s = showing(m);
        s.match.phase = rules::Phase::Resolving;
        s.volley = volley_of({blow_on(Unit::robot(i), at, damage)});
        s.step_timer.set_elapsed(engine::from_seconds(k));
        return s;
    };
    const float impact = combat::impact_seconds(rules::UnitKind::of(rules::Kind::Punch));
    // The impact moment itself counts as landed, and 0.01 s earlier does not. The last case lies
    // well past the impact, so its missing highlight comes from the zero damage and not from the
    // timing.
    const struct {
        const char* what;
        State state;
        Highlight want;
    } kCases[] = {
        {"commanded while orders are given", commanded(rules::Phase::Command, false), Highlight::Spent},
        {"commanded, its queued action shown", commanded(rules::Phase::Command, true), Highlight::None},
        {"commanded, resolving", commanded(rules::Phase::Resolving, false), Highlight::None},
        {"blow landed and hurt", struck(2, impact), Highlight::Struck},
        {"blow still to land", struck(2, impact - 0.01f), Highlight::None},
        {"blow landed for nothing", struck(0, impact + 0.2f), Highlight::None},
    };
    for (const auto& c : kCases) EXPECT_EQ(robot_highlight(c.state, i), c.want) << c.what;

    // The drawn figure carries it: 38 % darker.
    Board b;
    b.state = commanded(rules::Phase::Command, false);
    // The figure takes its colour from the scheme of the robot's team. The factor 0.62 is what
    // remains after 38 % is taken off.
    const auto& primary = b.state.schemes[m.robots[i].team].primary.rgb;
    EXPECT_FLOAT_EQ(b.body_tint(b.robot_figure(i)).r, primary[0] * 0.62f);
}

TEST(Hurt, SumsDamageWide) {
    State s = showing(deployed());
    const rules::Pos at = *s.match.robots[0].position;
    // The sum is 256, which would wrap to 0 in eight bits and make a badly hit robot look unhurt.
    // The total therefore has to be kept in a wider type than the damage of one blow.
    s.volley = volley_of({blow_on(Unit::robot(0), at, 200), blow_on(Unit::robot(0), at, 56)});
    s.step_timer.set_elapsed(engine::from_seconds(1.0f));
    EXPECT_TRUE(hurt(s, Unit::robot(0)));
    EXPECT_FALSE(hurt(s, Unit::robot(1)));
    // A burn that a shield absorbed does not hurt; one that landed does, from 0.3 s.
    State end = showing(deployed());
    rules::RoundEndEvent burns;
    burns.burns = {{Unit::robot(0), at, false, false, 1}, {Unit::robot(1), at, true, false, 1}};
    end.round_end = burns;
    end.step_timer.set_elapsed(engine::from_seconds(0.29f));
    EXPECT_FALSE(hurt(end, Unit::robot(0)));
    // The limit is inclusive. Robot 1 is checked after it has passed, so its result comes from the
    // shield and not from being too early.
    end.step_timer.set_elapsed(engine::from_seconds(0.3f));
    EXPECT_TRUE(hurt(end, Unit::robot(0)));
    EXPECT_FALSE(hurt(end, Unit::robot(1)));
}

TEST(RobotFigure, TreeInSpawnOrderWithJitterOnAuraAndBodyOnly) {
    Board b;
    // Each of the four states set here adds one child to the box. With the body that makes five.
    rules::Bot& bot = b.state.match.robots[0];
    bot.buff = rules::Buff::Angry;
    bot.debuff = rules::Debuff::Paralyzed;
    bot.flag = 1;
    bot.payload = true;
    const engine::Entity box = b.robot_figure(0);
    const auto parts = b.children(box);
    // An assertion that ends the test, because the lines below index parts[0] to parts[4].
    ASSERT_EQ(parts.size(), 5u);  // aura, body, paralysis, flag, payload
    const auto image = [&](engine::Entity e) { return b.get<ui::ImageNode>(e).image; };
    EXPECT_EQ(image(parts[0]), b.sprites.angry_auras[static_cast<std::size_t>(bot.kind)].front());
    EXPECT_EQ(image(parts[1]), b.sprites.bodies[static_cast<std::size_t>(bot.kind)]);
    EXPECT_EQ(image(parts[2]), b.sprites.paralyzed.front());
    EXPECT_EQ(image(parts[3]), b.sprites.carried_flag.base);
    EXPECT_EQ(image(parts[4]), b.sprites.payload_unshadowed);
    // Aura and body have to shake together or they would drift apart, while the paralysis overlay
    // and the carried things stay still.
    const bool jitters[] = {true, true, false, false, false};
    for (std::size_t n = 0; n < parts.size(); ++n) EXPECT_EQ(b.world().has<Jitter>(parts[n]), jitters[n]) << n;
    EXPECT_TRUE(b.world().has<Looping>(parts[0]));
    EXPECT_TRUE(b.world().has<Looping>(parts[2]));
    // The box: 50 x 50 on the cell centre.
    const ui::Vec2 c = cell_centre(bot.position->x, bot.position->y);
    const auto& node = b.get<ui::Node>(box);
    // The inset places the top left corner, so half of the 50 px box is taken off the cell centre.
    // The parts have sizes of their own, and body and overlay are larger than the box.
    EXPECT_EQ(node.inset.left, engine::layout::px(c.x - 25.0f));
    EXPECT_EQ(node.inset.top, engine::layout::px(c.y - 25.0f));
    EXPECT_EQ(b.size(box).x, 50.0f);
    EXPECT_EQ(b.size(parts[1]), (ui::Vec2{86.0f, 86.0f}));
    EXPECT_EQ(b.size(parts[2]), (ui::Vec2{96.0f, 96.0f}));
    EXPECT_EQ(b.size(parts[3]), (ui::Vec2{24.0f, 24.0f}));
}

TEST(RobotFigure, WadeOverlayOnlyOnWaterOrLava) {
    for (const auto& [variant, wades] : {std::pair{rules::Tile::Water, 1u}, {rules::Tile::Lava, 1u}, {rules::Tile::Ice, 0u},
                                        {rules::Tile::FlagBase, 0u}, {rules::Tile::Ground, 0u}}) {
        // A fresh board for each tile, so no figure or tile from the round before is left over.
        Board b;
        const rules::Pos at = *b.state.match.robots[0].position;
        // Tiles are stored row by row, so the cell is x plus the width times y. Only the tile
        // under robot 0 changes.
        b.state.match.tiles[static_cast<std::size_t>(at.x + b.state.match.size.width * at.y)].variant = variant;
        EXPECT_EQ(b.showing_image(b.robot_figure(0), b.sprites.wades[0]), wades) << int(variant);
    }
}

TEST(RobotFigure, FlagBadgeGoesAtTheImpact) {
    Board b;
    // The flag is set only in the copy used as the start of the step, while the current match
    // keeps robot 0 as deployed. The figure has to show the earlier state until the blows land and
    // the current one from then on.
    rules::Match before = b.state.match;
    before.robots[0].flag = 1;
    b.state.step_start = before;
    // The blow hits robot 1, so robot 0's badge depends on the moment of impact and not on being
    // struck itself.
    b.state.volley = volley_of({blow_on(Unit::robot(1), *before.robots[1].position, 1)});
    const float impact = b.state.volley->blows_land();
    b.state.step_timer.set_elapsed(engine::from_seconds(impact - 0.01f));
    EXPECT_EQ(b.showing_image(b.robot_figure(0), b.sprites.carried_flag.base), 1u);
    b.state.step_timer.set_elapsed(engine::from_seconds(impact));
    EXPECT_EQ(b.showing_image(b.robot_figure(0), b.sprites.carried_flag.base), 0u);
}

TEST(CreatureFigure, IdleMotionAndStatuses) {
    using rules::CreatureKind;
    // A burning Slime goes on wobbling, a frozen creature has none of the three motions, and a
    // paralysed one jitters.
    const struct {
        CreatureKind kind;
        std::optional<rules::Debuff> debuff;
        bool sways, wobbles, jitters;
    } kCases[] = {
        {CreatureKind::Lurker, std::nullopt, true, false, false},
        {CreatureKind::Slime, std::nullopt, false, true, false},
        {CreatureKind::Slime, rules::Debuff::Burn, false, true, false},
        {CreatureKind::FrostWisp, rules::Debuff::Frozen, false, false, false},
        {CreatureKind::Yeti, rules::Debuff::Paralyzed, false, false, true},
    };
    for (const auto& c : kCases) {
        Board b;
        b.state.match.creatures = {rules::Creature{.hp = 3, .kind = c.kind, .position = rules::Pos{4, 4}, .debuff = c.debuff}};
        const engine::Entity box = b.creature_figure(0);
        // Creatures carry their motion on the box itself, unlike robots, whose Jitter sits on the
        // aura and body inside it.
        EXPECT_EQ(b.world().has<Sway>(box), c.sways) << int(c.kind);
        EXPECT_EQ(b.world().has<Wobble>(box), c.wobbles) << int(c.kind);
        EXPECT_EQ(b.world().has<Jitter>(box), c.jitters) << int(c.kind);
        // The picture is one child, and a debuff adds one overlay.
        EXPECT_EQ(b.children(box).size(), c.debuff ? 2u : 1u) << int(c.kind);
    }
}

TEST(CreatureFigure, HurtTintAndNoIdleWhileStaged) {
    Board b;
    b.state.match.creatures = {rules::Creature{.hp = 3, .position = rules::Pos{4, 4}}};
    b.state.volley = volley_of({blow_on(Unit::creature(0), {4, 4}, 1)});
    // Late enough for the Punch to have landed, which the hurt tint at the end needs.
    b.state.step_timer.set_elapsed(engine::from_seconds(0.9f));
    const engine::Entity box = b.creature_figure(0);
    // While a volley is staged the box carries the hit reaction and no Wobble.
    EXPECT_FALSE(b.world().has<Wobble>(box));
    EXPECT_TRUE(b.world().has<combat::HitReaction>(box));
    EXPECT_NEAR(b.get<ui::ImageNode>(b.children(box).front()).tint.g, 0.72f, 1e-5f);
}

TEST(Meters, BarsClampTheShownHealthAndTowersCapTheirMaximum) {
    Board b;
    // A meter box has one holder, whose first child shows the fill of the bar.
    const auto bar_of = [&](engine::Entity box) {
        const auto holder = b.children(box);
        EXPECT_EQ(holder.size(), 1u);
        return b.get<ui::ImageNode>(b.children(holder.front()).front()).image;
    };
    // Bars are found by the exact pair of maximum and current health, so each pair a test draws
    // must be in the list.
    const auto entry = [&](std::uint8_t m, std::uint8_t c) {
        for (const auto& bar : b.sprites.health_bars)
            if (bar.maximum == m && bar.current == c) return bar.fill;
        return ImageHandle{};
    };
    // A unit of maximum 3 at 1 health struck for 5: full before the blow, empty after.
    const std::size_t i = 0;
    const std::uint8_t most = b.state.match.max_health(Unit::robot(i));
    const auto meter = [&](std::int32_t health) {
        // The piece's health is signed and may lie outside the bar's range, which is what the
        // clamping is for.
        const BoardPiece piece{.kind = BoardPiece::Kind::Robot, .health = health, .index = i};
        b.build([&](engine::ChildSpawner& s) { piece_meters(s, b.state, b.sprites, 0, 0, piece); });
        return bar_of(b.last());
    };
    // For a maximum of 3, a health of 8 draws the 3 of 3 bar. One health less a blow of 5 is -4
    // and draws the 0 of 3 bar.
    EXPECT_EQ(meter(most + 5), entry(most, most));
    EXPECT_EQ(meter(-4), entry(most, 0));
    EXPECT_EQ(meter(1), entry(most, 1));

    // A tower whose setting passes 255 shows a bar of 255.
    b.sprites.health_bars.push_back({255, 40, ui::ImageId{9001}, ui::ImageId{9002}});
    // Narrowed to eight bits without a cap, 300 would become 44. Capped at 255 it matches the bar
    // added above, together with the tower's 40 health.
    b.state.match.settings.tower_health = 300;
    BoardPiece tower{.kind = BoardPiece::Kind::Terrain};
    tower.terrain = {rules::TerrainKind::tower(0), {2, 2}, 40, {2, 2}};
    b.build([&](engine::ChildSpawner& s) { piece_meters(s, b.state, b.sprites, 2, 2, tower); });
    EXPECT_EQ(bar_of(b.last()), ui::ImageId{9001});
    // Other terrain gets no meter.
    const std::size_t before = b.children(b.root).size();
    // With no tower kind the build adds nothing to the root, so counting its children is enough.
    tower.terrain.kind = {};
    b.build([&](engine::ChildSpawner& s) { piece_meters(s, b.state, b.sprites, 2, 2, tower); });
    EXPECT_EQ(b.children(b.root).size(), before);
}

TEST(IdleMotions, SwayStepsWobbleAndJitter) {
    const auto lurker = static_cast<std::uint8_t>(rules::CreatureKind::Lurker);
    const struct {
        float t;
        SwayKey key;
    } kSway[] = {{0.0f, {0, 1, 1}},          {0.124f, {0, 1, 1}},         {0.125f, {1, 1.01f, 0.99f}},
                 {0.2f, {1, 1.01f, 0.99f}},  {0.8f, {-2, 0.98f, 1.04f}},  {1.9f, {-1, 0.99f, 1.02f}}};
    // The motion goes in steps and does not glide: 0.124 s still gives the first key, 0.125 s the
    // second, and 0.2 s has not left it.
    for (const auto& s : kSway) EXPECT_EQ(sway_at(lurker, 0.0f, s.t), s.key) << s.t;
    // The offset moves a creature along the cycle, so at time 0 it is already at another key than
    // one with offset 0.
    EXPECT_EQ(sway_at(lurker, 0.25f, 0.0f), (SwayKey{2, 1.03f, 0.97f}));
    // A kind that does not sway gets an empty result.
    EXPECT_FALSE(sway_at(static_cast<std::uint8_t>(rules::CreatureKind::Slime), 0.0f, 0.3f));

    EXPECT_EQ(wobble_at(1.3f, 0.0f), (ui::Vec2{0.96f, 1.04f}));
    EXPECT_EQ(wobble_at(0.0f, 0.41f), (ui::Vec2{1.05f, 0.95f}));
    // The limits at 0.08 and 0.58 s belong to the shake, and 0.01 s later it is back at 0. Later
    // times fit a cycle of one second: 1.02 s acts like 0.02 s and 3.55 s like 0.55 s.
    for (const auto& [t, x] : {std::pair{0.0f, 1.0f}, {0.08f, 1.0f}, {0.09f, 0.0f}, {0.5f, -1.0f}, {0.58f, -1.0f},
                               {0.59f, 0.0f}, {1.02f, 1.0f}, {3.55f, -1.0f}})
        EXPECT_EQ(jitter_at(t), x) << t;
}

TEST(IdleMotions, SystemsWriteOnlyTheirPart) {
    engine::App app;
    // The clock has not advanced when the systems run, so the results are those of time 0 with
    // each component's own offset.
    app.insert_resource(engine::Time{});
    app.add_systems(engine::Update, engine::chain(sway_creatures, wobble_creatures, jitter_paralyzed));
    engine::World& w = app.world();
    // Two motions share one transform here: the wobble writes the scale and the jitter the
    // translation. Whichever runs later must leave the other's value in place.
    const auto walker = w.spawn(ui::UiTransform{}, Wobble{1.3f}, Jitter{});
    ui::UiTransform turned;
    // Neither motion of the floater uses rotation, so this value shows whether a system overwrites
    // the whole transform instead of its own fields.
    turned.rotation = 0.5f;
    const auto floater = w.spawn(turned, Sway{0.25f, static_cast<std::uint8_t>(rules::CreatureKind::Lurker)});
    app.update();
    const auto* moved = w.get<ui::UiTransform>(walker);
    EXPECT_EQ(moved->scale, (ui::Vec2{0.96f, 1.04f}));
    EXPECT_EQ(moved->translation, (ui::Vec2{1.0f, 0.0f}));
    const auto* swayed = w.get<ui::UiTransform>(floater);
    EXPECT_EQ(swayed->translation, (ui::Vec2{2.0f, 0.0f}));
    EXPECT_EQ(swayed->scale, (ui::Vec2{1.03f, 0.97f}));
    EXPECT_EQ(swayed->rotation, 0.5f);
}

}  // namespace
}  // namespace zorv_game::screen
