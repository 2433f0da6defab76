/*
 * Decides how each board tile is coloured and places the attack markers on it. tile_style first
 * works out every condition that could apply to a cell, then runs through two priority chains, one
 * for the face and one for the outline, in which the first condition that holds wins. mark_colour
 * blends the colours of the attackers in a cell's preview entries, and tile_markers sets out icons
 * for those entries in a centred row.
 */
#include "zorv_game/screen/board/styles.hpp"

#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/board/marker.hpp"
#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen {

namespace ui = engine::ui;

namespace {

using rules::Phase;

constexpr ui::Color kInvisible{0, 0, 0, 0};
constexpr ui::Color kGold = ui::Color::srgb(1.0f, 0.88f, 0.5f);
constexpr ui::Color kGoldRim = ui::Color::srgb(1.0f, 0.85f, 0.43f);
constexpr ui::Color kMove = ui::Color::srgb(0.78f, 1.0f, 0.7f);
constexpr ui::Color kReach = ui::Color::srgb(0.76f, 1.0f, 0.68f);
constexpr ui::Color kReachRim = ui::Color::srgb(0.84f, 1.0f, 0.73f);

bool marked(const std::vector<bool>& grid, const rules::Match& m, std::int8_t x, std::int8_t y) {
    if (!m.size.contains(x, y)) return false;
    const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(m.size.width) + static_cast<std::size_t>(x);
    // The size check covers a grid that was built for a smaller board; cells beyond it count as
    // unmarked.
    return at < grid.size() && grid[at];
}

// The equal-weight average of the colours of the qualifying entries' squads, in squad order,
// then the creature colour once.
template <class Qualifies>
std::optional<ui::Color> mark_colour(const State& state, std::span<const AttackPreview> entries, Qualifies&& qualifies) {
    std::optional<ui::Color> mix;
    float n = 0.0f;
    const auto add = [&](ui::Color c) {
        n += 1.0f;
        if (!mix) {
            mix = c;
            return;
        }
        // Running average: the nth colour moves the mix by 1/n of the difference. Reds of 1.0, 0.0
        // and 0.2 give 1.0, then 0.5, then 0.4, which is their mean.
        const float w = 1.0f / n;
        mix->r += (c.r - mix->r) * w;
        mix->g += (c.g - mix->g) * w;
        mix->b += (c.b - mix->b) * w;
        mix->a += (c.a - mix->a) * w;
    };
    const std::size_t squads = state.match.turns.size();
    for (std::size_t squad = 0; squad < squads; ++squad) {
        // A squad is added once however many entries it has, so three attacks from one squad and
        // one from another still mix half and half.
        const bool owns = std::any_of(entries.begin(), entries.end(), [&](const AttackPreview& e) {
            return qualifies(e) && e.robot && e.team == squad;
        });
        if (owns) add(squad_primary(state, static_cast<rules::Team>(squad)));
    }
    if (std::any_of(entries.begin(), entries.end(), [&](const AttackPreview& e) { return qualifies(e) && !e.robot; }))
        add(state.creature_color);
    return mix;
}

rules::Team acting_squad(const rules::Match& m) {
    // Once the slot has run past the order, the first entry of turns stands in, and team 0 if
    // there are no turns either.
    if (m.slot < m.order.size()) return m.order[m.slot];
    return m.turns.empty() ? rules::Team{0} : m.turns.front();
}

std::optional<ui::Color> inspected_colour(const State& state, const std::optional<rules::Unit>& unit) {
    // Only the tile of the focused unit gets a colour. The empty case is ruled out first, since an
    // empty unit would equal an empty focus.
    if (!unit || state.focused != unit) return std::nullopt;
    if (!unit->is_robot()) return state.creature_color;
    return squad_primary(state, state.match.robot(unit->index).team);
}

bool aims_at(const State& state, rules::Pos cell) {
    const auto aim = state.aimed_attack();
    if (!aim) return false;
    if (aim->variant == rules::Ability::Call) return aim->target == cell;
    // A lob's landing depends on where it is thrown from, so without a chosen destination no cell
    // is marked. A call names its cell directly.
    if (aim->variant == rules::Ability::Lob && state.destination) {
        const auto landing = state.match.lob_target(state.destination->x, state.destination->y, aim->direction, aim->distance);
        return landing == cell;
    }
    return false;
}

}  // namespace

TileStyle tile_style(const State& state, const std::optional<HoverPreview>& preview, const std::vector<bool>& selected_reach,
                     const std::vector<bool>& hover_reach, std::span<const AttackPreview> entries, std::int8_t x, std::int8_t y) {
    const rules::Match& m = state.match;
    const rules::Pos cell{x, y};
    const auto unit = m.unit_at(x, y);
    const bool previewed = preview && preview->cell == cell;

    const bool redeploying = m.phase == Phase::Command && state.selected && m.can_redeploy(*state.selected);
    // Deploying and redeploying share the placement rules below, and both need it to be the
    // player's turn.
    const bool placing = state.player_turn() && (m.phase == Phase::Deploy || redeploying);
    const bool placeable = placing && m.can_place(x, y);
    const bool pending = placing && state.placement_tile == cell;
    // A pending placement takes precedence over hovering on the same cell, so the two are never
    // both true.
    const bool hovered_placement = placing && previewed && !pending;
    const bool redeploy_spot = placeable && redeploying;

    const bool moving = m.phase == Phase::Command && !state.attack_mode;
    const bool move_target = !placing && moving && previewed;
    const bool selected_reaches = moving && marked(selected_reach, m, x, y);
    const bool hover_reaches = marked(hover_reach, m, x, y);
    const bool destination = state.destination && state.selected && *state.destination == cell;
    bool hover_cover = false;
    // The hovered aim is marked only when it differs from the set one, the same condition
    // board_hover uses for its markers.
    if (state.selected && preview && preview->reaims(state))
        if (const auto origin = origin_of(state)) hover_cover = hover_covers(m, *state.selected, *origin, *preview, cell);
    const bool aim_target = aims_at(state, cell);
    const auto inspected = inspected_colour(state, unit);
    // Each of these three sets contains the one before it: chosen attacks that strike here, chosen
    // attacks, then all of them. The chains below must test them in this order, or the weaker tint
    // would hide the stronger.
    const auto c1 = mark_colour(state, entries, [](const AttackPreview& e) { return e.chosen && e.struck; });
    const auto c2 = mark_colour(state, entries, [](const AttackPreview& e) { return e.chosen; });
    const auto c3 = mark_colour(state, entries, [](const AttackPreview&) { return true; });
    const ui::Color acting = squad_primary(state, acting_squad(m));
    std::optional<float> cover;
    if (state.volley && state.volley->covers(x, y)) {
        // The span is the impact time plus half a second. For an impact of 1.5 seconds it is 2
        // seconds, so the bright tint below lasts until 0.9 seconds; after the full span the clamp
        // holds the value at 1.
        const float span = combat::impact_seconds(state.volley->kind) + 0.5f;
        cover = std::clamp(state.step_timer.elapsed_secs() / span, 0.0f, 1.0f);
    }

    TileStyle style;
    // Order is priority here. A volley's impact hides all else, then come placements and the
    // destination, then movement, then aims and threats; inspection and free placement cells show
    // only when nothing stronger applies.
    if (cover && *cover < 0.45f) style.face = ui::Color::srgb(1.0f, 0.87f, 0.48f, 0.6f);
    else if (cover) style.face = ui::Color::srgb(1.0f, 0.73f, 0.38f, 0.38f);
    else if (pending) style.face = kGold.with_alpha(0.34f);
    else if (destination) style.face = kGold.with_alpha(0.28f);
    else if (hovered_placement) style.face = kGold.with_alpha(0.14f);
    else if (redeploy_spot) style.face = acting.with_alpha(0.34f);
    else if (move_target) style.face = kMove.with_alpha(0.19f);
    else if (selected_reaches) style.face = kReach.with_alpha(0.27f);
    else if (hover_reaches) style.face = kReach.with_alpha(0.11f);
    else if (aim_target) style.face = acting.with_alpha(0.5f);
    else if (hover_cover) style.face = acting.with_alpha(0.21f);
    else if (c1) style.face = c1->with_alpha(0.42f);
    else if (c2) style.face = c2->with_alpha(0.12f);
    else if (c3) style.face = c3->with_alpha(0.12f);
    else if (inspected) style.face = inspected->with_alpha(0.22f);
    else if (placeable) style.face = kMove.with_alpha(0.2f);
    else style.face = kInvisible;

    // The outline ranks the conditions differently, so a tile can show two of them at once.
    // Inspection rises to third place, a hovered robot's reach comes before the selected one's,
    // and a volley has no outline of its own.
    if (pending) style.outline = kGoldRim.with_alpha(0.96f);
    else if (destination) style.outline = GOLD_INK;
    else if (inspected) style.outline = *inspected;
    else if (hovered_placement) style.outline = kGoldRim.with_alpha(0.43f);
    else if (redeploy_spot) style.outline = acting;
    else if (move_target || hover_reaches) style.outline = kReachRim.with_alpha(0.42f);
    else if (aim_target) style.outline = GOLD_INK;
    else if (hover_cover) style.outline = acting.with_alpha(0.54f);
    else if (selected_reaches) style.outline = kReachRim.with_alpha(0.76f);
    else if (c1) style.outline = *c1;
    else if (c2) style.outline = c2->with_alpha(0.3f);
    else if (c3) style.outline = c3->with_alpha(0.38f);
    else if (placeable) style.outline = kReachRim.with_alpha(0.5f);
    else if (!unit) style.outline = kInvisible;
    else style.outline = ui::Color::srgb(1.0f, 0.95f, 0.8f, 0.28f);
    return style;
}

void tile_markers(engine::ChildSpawner& spawner, const State& state, std::span<const std::vector<AttackPreview>> previews,
                  std::int8_t x, std::int8_t y, bool occupied, std::optional<rules::Unit> unit, MarkerForm form) {
    const rules::Match& m = state.match;
    if (!m.size.contains(x, y)) return;
    const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(m.size.width) + static_cast<std::size_t>(x);
    if (at >= previews.size()) return;
    std::vector<const AttackPreview*> kept;
    for (const AttackPreview& e : previews[at]) {
        const bool mine = unit && e.unit == *unit;
        // The Focus form keeps only the given unit's entries and any other form keeps the rest.
        // Without a unit, Focus therefore keeps none and the others keep all.
        if (form == MarkerForm::Focus ? mine : !mine) kept.push_back(&e);
    }
    const auto n = static_cast<float>(kept.size());
    // Markers shrink to share a tile with a unit or with each other; a lone one on an empty tile
    // gets the full 31.
    const float size = occupied ? 19.0f : kept.size() <= 1 ? 31.0f : 21.0f;
    const float spacing = occupied ? 15.0f : kept.size() > 1 ? 17.0f : 0.0f;
    const float shift = occupied ? 12.0f : 0.0f;
    const ui::Vec2 centre = cell_centre(x, y);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const AttackPreview& e = *kept[i];
        ui::Node node;
        node.position = engine::layout::PositionType::Absolute;
        // Spreads the row evenly about the centre: three markers on an empty tile, 17 apart, sit
        // at -17, 0 and 17. A single marker has an offset of 0.
        node.inset.left = engine::layout::px(centre.x - size / 2.0f + (static_cast<float>(i) - (n - 1.0f) / 2.0f) * spacing);
        // On an occupied tile the shift moves the row 12 down from the centre, where the unit's
        // figure would compete with it.
        node.inset.top = engine::layout::px(shift + centre.y - size / 2.0f);
        node.width = engine::layout::px(size);
        node.height = engine::layout::px(size);
        const ui::Color colour = e.robot ? squad_primary(state, e.team) : state.creature_color;
        // Chosen attacks that strike this cell are strongest, chosen ones that only pass over it
        // are weaker, and the others are faintest.
        const float value = e.chosen && e.struck ? 1.0f : e.chosen ? 0.55f : 0.38f;
        spawner.spawn(node).with_children([&](engine::ChildSpawner& holder) {
            attack_marker(holder, static_cast<rules::Kind>(e.kind), e.diagonal, e.direction, colour, size, value);
        });
    }
}

}  // namespace zorv_game::screen
