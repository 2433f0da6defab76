/*
 * Builds the pictures of robots and creatures on the board as layered UI boxes, with status
 * overlays, badges and health bars, and drives their idle motions. The spawning functions read the
 * staged state, choose a highlight or tint, put a box on the cell centre and hang the art and
 * overlays inside it. Spawning merely tags nodes with Sway, Wobble or Jitter; the systems at the
 * end turn those tags and the elapsed time into transforms.
 */
#include "zorv_game/screen/board/figures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/check.hpp"
#include "engine/render.hpp"
#include "zorv_game/screen/pictures/animate.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/board/styles.hpp"
#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen {
namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::px;

namespace {


// Full red with green and blue cut to 0.72, which turns white art pink. Robots signal the same
// blow through Highlight::Struck instead.
constexpr ui::Color kHurtTint = ui::Color::srgb(1.0f, 0.72f, 0.72f, 1.0f);

ui::Node placed(float left, float top, float width, float height) { return absolute_box(left, top, width, height); }

// Callers take front() of the returned list, so an empty one is stopped here with the caller's own
// message.
const std::vector<ImageHandle>& frames_of(const std::vector<ImageHandle>& frames, const char* what) {
    engine::ensure(!frames.empty(), what);
    return frames;
}

// Reopens a box that has already been spawned, so later steps such as statuses and badges can add
// children to it.
engine::ChildSpawner inside(engine::EntityCommands& box) { return engine::ChildSpawner(box.commands(), box.id()); }


bool in_orders(const State& state) {
    return state.match.phase == rules::Phase::Command || state.match.phase == rules::Phase::AwaitAct;
}

// The accent is a child of the body, so a Jitter on the body carries both layers along.
void spawn_art(engine::ChildSpawner& spawner, ui::Node node, const RobotArt& art, bool jitter) {
    auto body = spawner.spawn(std::move(node), art.body);
    body.with_children([&](engine::ChildSpawner& layers) { layers.spawn(art.accent.node, art.accent.image); });
    if (jitter) body.insert(Jitter{});
}

}  // namespace

// Children are placed relative to this box. The 86-unit art at -18 has its middle at -18 + 43 =
// 25, the box's own middle, while its vertical middle is -23 + 43 = 20, five units higher.
ui::Node unit_box(std::int8_t x, std::int8_t y) {
    const ui::Vec2 c = cell_centre(x, y);
    return placed(c.x - 25.0f, c.y - 25.0f, 50.0f, 50.0f);
}

// A round end takes precedence over a volley: its branch returns, so strikes are not looked at
// while burns are shown. A burn counts from 0.3 on the clock, and only if it was not shielded.
bool hurt(const State& state, rules::Unit unit) {
    const float k = combat::clock(state);
    if (state.round_end) {
        const auto& burns = state.round_end->burns;
        return !burns.empty() && k >= 0.3f && std::any_of(burns.begin(), burns.end(), [&](const rules::BurnRecord& b) {
                   return b.unit == unit && !b.shielded;
               });
    }
    if (!state.volley) return false;
    const combat::Volley& v = *state.volley;
    const rules::Piece piece = combat::strike::piece_of(unit);
    // Until the blow lands on this piece the unit reads as unhurt, so the hurt look does not run
    // ahead of the hit.
    if (k < v.lands_on(piece)) return false;
    // Summed wide: a total of 256 must not read as unhurt.
    std::uint32_t total = 0;
    for (const auto& s : v.strikes)
        if (s)
            if (const auto hit = combat::strike::struck(*s, piece)) total += hit->damage;
    return total != 0;
}

// While orders are being taken, a commanded robot shows Spent even if it is also hurt, because
// that test comes first. The robot whose plan is in focus is exempt and falls through to Struck or
// None. The size check lets the used list be shorter than the robot list.
Highlight robot_highlight(const State& state, std::size_t i) {
    const bool commanded = i < state.match.used.size() && state.match.used[i];
    const bool shown_plan = state.plan_focus() == rules::Unit::robot(i);
    if (commanded && in_orders(state) && !shown_plan) return Highlight::Spent;
    return hurt(state, rules::Unit::robot(i)) ? Highlight::Struck : Highlight::None;
}

bool eligible(const State& state, std::size_t i) {
    return state.player_turn() && state.match.can_command(i) && state.selected != i && !state.plan_focus();
}

// Returns the outer box rather than the art, so callers can attach staging, tags and overlays
// there while the paralysis shake stays on the layers inside.
engine::EntityCommands posed_robot_figure(engine::ChildSpawner& spawner, const Sprites& sprites, const FigureLook& look,
                                          std::int8_t x, std::int8_t y, const combat::Statuses& statuses) {
    auto box = spawner.spawn(unit_box(x, y));
    const RobotArt art = robot_art(look, sprites);
    const bool paralyzed = statuses.debuff == rules::Debuff::Paralyzed;
    engine::ChildSpawner layers = inside(box);
    // The aura fills the same rectangle as the art. It is a sibling of the body, not its child, so
    // it needs a Jitter of its own; both follow the same clock and shake in step.
    if (statuses.buff == rules::Buff::Angry) {
        const auto& frames = frames_of(sprites.angry_auras[look.kind], "an angry aura has frames");
        auto aura = layers.spawn(placed(-18.0f, -23.0f, 86.0f, 86.0f),
                                 ui::ImageNode{frames.front(), ui::kWhite.with_alpha(look.alpha)}, Looping{frames, 12.0f});
        if (paralyzed) aura.insert(Jitter{});
    }
    spawn_art(layers, placed(-18.0f, -23.0f, 86.0f, 86.0f), art, paralyzed);
    return box;
}

engine::EntityCommands creature_figure(engine::ChildSpawner& spawner, const Sprites& sprites, rules::CreatureKind kind,
                                       ui::Color colour, ui::Color tint, std::int8_t x, std::int8_t y) {
    auto box = spawner.spawn(unit_box(x, y));
    engine::ChildSpawner layers = inside(box);
    spawn_art(layers, placed(-18.0f, -23.0f, 86.0f, 86.0f), creature_art(kind, colour, tint, sprites.creatures), false);
    return box;
}

// Unlike the board figure this has no cell box: it takes its place in the parent's layout, and a
// shrink of zero stops a crowded row from squeezing it below the given size.
void creature_portrait(engine::ChildSpawner& spawner, const Sprites& sprites, rules::CreatureKind kind, ui::Color colour,
                       ui::Color tint, float size) {
    ui::Node node;
    node.width = px(size);
    node.height = px(size);
    node.shrink = 0.0f;
    spawn_art(spawner, node, creature_art(kind, colour, tint, sprites.creatures), false);
}

// A kind given Sway must have a table in kSways; without one sway_at returns nothing and the
// creature would stand still. Adding a kind to this test needs a table there too.
void idle_creature(engine::EntityCommands& box, rules::CreatureKind kind, float phase) {
    using C = rules::CreatureKind;
    if (kind == C::Lurker || kind == C::FrostWisp || kind == C::PhaseShade)
        box.insert(Sway{phase, static_cast<std::uint8_t>(kind)});
    else
        box.insert(Wobble{phase});
}

// At most one debuff overlay is added, since the debuff is a single value, but a shield can join
// it. The 96-unit overlays share the art's middle: -23 + 48 = 25 across and -28 + 48 = 20 down.
void figure_statuses(engine::EntityCommands& box, const combat::Statuses& statuses, const Sprites& sprites) {
    engine::ChildSpawner layers = inside(box);
    const auto looping = [&](ui::Node node, const std::vector<ImageHandle>& list, const char* what) {
        const auto& frames = frames_of(list, what);
        layers.spawn(std::move(node), ui::ImageNode{frames.front()}, Looping{frames, 12.0f});
    };
    if (statuses.debuff == rules::Debuff::Burn)
        looping(placed(-5.0f, 16.0f, 60.0f, 30.0f), sprites.burn, "the burn overlay has frames");
    else if (statuses.debuff == rules::Debuff::Frozen)
        layers.spawn(placed(-23.0f, -28.0f, 96.0f, 96.0f), ui::ImageNode{sprites.frozen});
    else if (statuses.debuff == rules::Debuff::Paralyzed)
        looping(placed(-23.0f, -28.0f, 96.0f, 96.0f), sprites.paralyzed, "the paralysis overlay has frames");
    if (statuses.buff == rules::Buff::Shield)
        layers.spawn(placed(-23.0f, -28.0f, 96.0f, 96.0f), ui::ImageNode{sprites.shield_bubble});
}

// Overlays and badges are children of the staged box, so they go where it goes. Paralysis shakes
// just the aura and art inside, leaving overlays and badges steady.
void robot(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites, std::size_t i, std::int8_t x,
           std::int8_t y) {
    engine::ensure(i < state.match.robots.size(), "a figure's robot index names a robot");
    const rules::Bot& bot = state.match.robots[i];
    const Highlight highlight = robot_highlight(state, i);
    const rules::Unit unit = rules::Unit::robot(i);
    const combat::Statuses statuses = combat::staged_statuses(state, unit);
    const FigureLook look{static_cast<std::uint8_t>(bot.kind), squad_scheme(state, bot.team), 1.0f, highlight};
    auto box = posed_robot_figure(spawner, sprites, look, x, y, statuses);
    const rules::Tile tile = combat::staged_tile(state, x, y);
    if (tile.variant == rules::Tile::Water || tile.variant == rules::Tile::Lava) {
        // A map number past the end falls back to the last picture: with three pictures, map 5
        // uses index 2.
        const auto map = std::min<std::size_t>(static_cast<std::size_t>(state.match.map), sprites.wades.size() - 1);
        inside(box).spawn(placed(-5.0f, 22.0f, 60.0f, 24.0f), ui::ImageNode{sprites.wades[map]});
    }
    combat::stage_unit(box, state, unit);
    if (eligible(state, i)) box.insert(Eligible{});
    figure_statuses(box, statuses, sprites);
    // Badges from the match before the event until its blows land.
    const rules::Bot shown = combat::staged_bot(state, i);
    engine::ChildSpawner badges = inside(box);
    if (shown.flag) {
        // The scheme comes from the team stored in the flag, not from the robot carrying it, while
        // the highlight is the carrier's.
        const SquadLook flag_look{squad_scheme(state, *shown.flag), 1.0f, static_cast<std::uint8_t>(highlight)};
        sprites.carried_flag.spawn(badges, flag_look, placed(30.0f, -20.0f, 24.0f, 24.0f));
    }
    if (shown.payload) badges.spawn(placed(31.0f, -18.0f, 24.0f, 24.0f), ui::ImageNode{sprites.payload_unshadowed});
}

void creature(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites, std::size_t i, std::int8_t x,
              std::int8_t y) {
    engine::ensure(i < state.match.creatures.size(), "a figure's creature index names a creature");
    const rules::Unit unit = rules::Unit::creature(i);
    const rules::CreatureKind kind = state.match.creatures[i].kind;
    const ui::Color tint = hurt(state, unit) ? kHurtTint : ui::kWhite;
    auto box = creature_figure(spawner, sprites, kind, state.creature_color, tint, x, y);
    const combat::Statuses statuses = combat::staged_statuses(state, unit);
    const bool staged = combat::stage_unit(box, state, unit);
    // Debuffs other than Burn get no idle motion, so a frozen creature holds still and a paralyzed
    // one has no Sway competing with Jitter for the translation. The index spreads the phases:
    // creature 1 starts at 1.3 and creature 2 at 2.6, so they do not move in unison.
    if (!staged && (!statuses.debuff || statuses.debuff == rules::Debuff::Burn))
        idle_creature(box, kind, static_cast<float>(i) * 1.3f);
    // Here the shake sits on the outer box, so the overlays added next shake with the creature,
    // unlike a robot's.
    if (statuses.debuff == rules::Debuff::Paralyzed) box.insert(Jitter{});
    figure_statuses(box, statuses, sprites);
}

// A meter lives in its own box at the figure's cell, not inside the figure. For a unit that box is
// staged and tagged Eligible just as the figure is, so a change to one treatment has to be made in
// both places.
void piece_meters(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites, std::int8_t x, std::int8_t y,
                  const BoardPiece& piece) {
    std::uint8_t maximum = 0;
    ui::Color colour = ui::kWhite;
    std::optional<engine::EntityCommands> box;
    if (piece.kind == BoardPiece::Kind::Terrain) {
        const rules::TerrainKind kind = piece.terrain.kind;
        if (kind.variant != rules::TerrainKind::Tower) return;
        colour = squad_primary(state, kind.team);
        // The bar takes an 8-bit maximum, so a setting of 300 becomes 255; a bare cast would wrap
        // it to 44.
        maximum = static_cast<std::uint8_t>(std::min<std::uint32_t>(state.match.settings.tower_health, 255));
        box = spawner.spawn(unit_box(x, y));
        engine::ChildSpawner holder = inside(*box);
        // The 48-unit bar is inset by 1 in the 50-unit box and starts at 52, two units below its
        // lower edge.
        holder.spawn(placed(1.0f, 52.0f, 48.0f, 8.0f)).with_children([&](engine::ChildSpawner& bar) {
            health_bar(bar, maximum, piece.terrain.health, colour, sprites);
        });
        return;
    }
    const bool is_robot = piece.kind == BoardPiece::Kind::Robot;
    const rules::Unit unit = is_robot ? rules::Unit::robot(piece.index) : rules::Unit::creature(piece.index);
    box = spawner.spawn(unit_box(x, y));
    combat::stage_unit(*box, state, unit);
    if (is_robot) {
        engine::ensure(piece.index < state.match.robots.size(), "a meter's robot index names a robot");
        if (eligible(state, piece.index)) box->insert(Eligible{});
        colour = squad_primary(state, state.match.robots[piece.index].team);
    } else {
        colour = state.creature_color;
    }
    maximum = state.match.max_health(unit);
    engine::ChildSpawner holder = inside(*box);
    holder.spawn(placed(1.0f, 52.0f, 48.0f, 8.0f)).with_children([&](engine::ChildSpawner& bar) {
        health_bar(bar, maximum, piece.health, colour, sprites);
    });
}

// The texture is found by an exact match on maximum and shown health, so a new maximum needs art
// for the values from 0 up to it. With a maximum of 5, a current of 7 looks up 5 of 5 and -1 looks
// up 0 of 5.
void health_bar(engine::ChildSpawner& spawner, std::uint8_t maximum, std::int32_t current, ui::Color colour,
                const Sprites& sprites) {
    // Blows still to land can lift the shown health above the maximum; the bar shows it full.
    const auto shown = static_cast<std::uint8_t>(std::clamp<std::int32_t>(current, 0, maximum));
    const auto entry = std::find_if(sprites.health_bars.begin(), sprites.health_bars.end(), [&](const HealthBarArt& bar) {
        return bar.maximum == maximum && bar.current == shown;
    });
    engine::ensure(entry != sprites.health_bars.end(), "health bar texture must exist");
    ui::Node node;
    node.width = px(48.0f);
    node.height = px(8.0f);
    spawner.spawn(node, ui::ImageNode{entry->fill, colour}).with_children([&](engine::ChildSpawner& layers) {
        fill_layer(layers, entry->overlay, ui::kWhite);
    });
}

// ---- Idle motions ----

namespace {

// Keys are listed by rising start time from 0, and the last one holds until the period ends. The
// eight steps of a table are equal: 1.2 / 8 gives the 0.15 spacing of the second.
struct SwayTable {
    rules::CreatureKind kind;
    float period;
    std::array<std::pair<float, SwayKey>, 8> keys;
};

constexpr std::array<SwayTable, 3> kSways{{
    {rules::CreatureKind::Lurker,
     1.0f,
     {{{0.0f, {0, 1, 1}},
       {0.125f, {1, 1.01f, 0.99f}},
       {0.25f, {2, 1.03f, 0.97f}},
       {0.375f, {1, 1.01f, 0.99f}},
       {0.5f, {0, 1, 1}},
       {0.625f, {-1, 0.99f, 1.02f}},
       {0.75f, {-2, 0.98f, 1.04f}},
       {0.875f, {-1, 0.99f, 1.02f}}}}},
    {rules::CreatureKind::FrostWisp,
     1.2f,
     {{{0.0f, {0, 1, 1}},
       {0.15f, {0.5f, 1.02f, 1.03f}},
       {0.3f, {1, 1.03f, 1.05f}},
       {0.45f, {0.5f, 1.02f, 1.03f}},
       {0.6f, {0, 1, 1}},
       {0.75f, {-0.5f, 0.98f, 0.98f}},
       {0.9f, {-1, 0.97f, 0.97f}},
       {1.05f, {-0.5f, 0.98f, 0.98f}}}}},
    {rules::CreatureKind::PhaseShade,
     0.8f,
     {{{0.0f, {0, 1, 1}},
       {0.1f, {1, 0.98f, 1.03f}},
       {0.2f, {0, 1, 1}},
       {0.3f, {-1, 1.02f, 0.98f}},
       {0.4f, {0, 1, 1}},
       {0.5f, {1, 0.99f, 1.02f}},
       {0.6f, {0, 1.01f, 0.99f}},
       {0.7f, {-1, 0.98f, 1.02f}}}}},
}};

// floor of a product as an unsigned 64-bit truncation; negatives give 0.
std::uint64_t whole(float v) {
    // The negated comparison also sends NaN to 0.
    if (!(v > 0.0f)) return 0;
    // From 2 to the power 64 upwards the value does not fit and the cast would be undefined, so it
    // is capped.
    if (v >= 18446744073709551616.0f) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(v);
}

void set_translation(const engine::Mut<ui::UiTransform>& transform, ui::Vec2 translation) {
    if (transform->translation != translation) transform.write().translation = translation;
}

}  // namespace

std::optional<SwayKey> sway_at(std::uint8_t kind, float phase, float t) {
    for (const SwayTable& table : kSways) {
        if (static_cast<std::uint8_t>(table.kind) != kind) continue;
        const float u = std::fmod(t + phase, table.period);
        SwayKey key = table.keys.front().second;
        // The last key whose start has been reached wins, which relies on rising start times;
        // poses snap rather than blend. For a Lurker with phase 1.3 at t = 0, u is 0.3, past 0.25
        // but short of 0.375, so the third key applies.
        for (const auto& [start, k] : table.keys)
            if (start <= u) key = k;
        return key;
    }
    return std::nullopt;
}

ui::Vec2 wobble_at(float phase, float t) {
    constexpr std::array<ui::Vec2, 4> kScales{{{1.0f, 1.0f}, {1.05f, 0.95f}, {1.0f, 1.0f}, {0.96f, 1.04f}}};
    return kScales[whole((t + phase) * 2.5f) % 4];
}

// A one-second cycle of twelve steps: a nudge right on step 0, left on step 6, and rest in
// between. At t = 0.55 the quotient 6.6 truncates to 6, giving -1.
float jitter_at(float t) {
    const std::uint64_t k = whole(t / (1.0f / 12.0f)) % 12;
    return k == 0 ? 1.0f : k == 6 ? -1.0f : 0.0f;
}

// Works on a copy so that fields other than translation and scale survive; set_if_neq then leaves
// the transform alone while the same key is held.
void sway_creatures(engine::Res<engine::Time> time, engine::Query<const Sway&, ui::UiTransform&> nodes) {
    const float t = time->elapsed_secs();
    for (auto [sway, transform] : nodes) {
        const auto key = sway_at(sway.kind, sway.phase, t);
        if (!key) continue;
        ui::UiTransform next = *transform;
        next.translation = {key->x, 0.0f};
        next.scale = {key->sx, key->sy};
        transform.set_if_neq(next);
    }
}

void wobble_creatures(engine::Res<engine::Time> time, engine::Query<const Wobble&, ui::UiTransform&> nodes) {
    const float t = time->elapsed_secs();
    for (auto [wobble, transform] : nodes) {
        const ui::Vec2 scale = wobble_at(wobble.phase, t);
        if (transform->scale != scale) transform.write().scale = scale;
    }
}

// One offset serves the whole query, so paralyzed figures twitch together. It replaces the
// translation outright, y included, so a node tagged Jitter cannot keep another offset.
void jitter_paralyzed(engine::Res<engine::Time> time, engine::Query<ui::UiTransform&, engine::With<Jitter>> nodes) {
    const float x = jitter_at(time->elapsed_secs());
    for (auto transform : nodes) set_translation(transform, {x, 0.0f});
}

}  // namespace zorv_game::screen
