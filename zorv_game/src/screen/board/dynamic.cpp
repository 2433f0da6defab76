/*
 * Builds the part of the board that changes during play: pieces, items, tile effects, aim
 * previews, markers and the focus display. The state is first turned into a flat list of pieces,
 * with staged combat results taking the place of live positions, and the focus is kept as indices
 * into that list. The pieces are then merged with tile effects and area corners by screen depth
 * and spawned from back to front, since what is spawned later lies on top. Focused pieces are held
 * back from that pass and drawn last, over a dark sheet that dims the rest.
 */
#include "zorv_game/screen/board/dynamic.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/check.hpp"
#include "zorv_game/screen/pictures/animate.hpp"
#include "zorv_game/screen/combat/attack_effects.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/board/pieces.hpp"
#include "zorv_game/screen/board/refresh.hpp"
#include "zorv_game/screen/board/styles.hpp"
#include "zorv_game/screen/board/figures.hpp"

namespace zorv_game::screen {

namespace {

namespace ui = engine::ui;
using Kind = BoardPiece::Kind;

constexpr ui::Color kInk = ui::Color::srgb(0.035f, 0.1f, 0.09f);

std::int8_t diagonal_of(const BoardPiece& p) { return cell_sum(p.x, p.y); }

// Row-major index: on a board 8 wide, (3, 2) gives 2 * 8 + 3 = 19. The check guards the end of the
// grid and not the row, so callers pass cells already known to lie on the board.
std::size_t cell_index(const rules::Match& m, std::int8_t x, std::int8_t y, std::size_t cells) {
    const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(m.size.width) + static_cast<std::size_t>(x);
    engine::ensure(i < cells, "a board cell lies within the preview grid");
    return i;
}

// Robots and creatures are looked up by index, while terrain brings its own staged record and
// leaves the index unused.
void draw_piece(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites, const BoardPiece& p) {
    switch (p.kind) {
        case Kind::Robot: robot(spawner, state, sprites, p.index, p.x, p.y); break;
        case Kind::Creature: creature(spawner, state, sprites, p.index, p.x, p.y); break;
        case Kind::Terrain: terrain_piece(spawner, state, sprites, p.terrain); break;
    }
}

// Robots and creatures are numbered separately, so robot 2 and creature 2 share an index and the
// kind has to match as well.
bool is_unit(const BoardPiece& p, rules::Unit u) {
    if (p.kind == Kind::Terrain) return false;
    return (p.kind == Kind::Robot) == u.is_robot() && p.index == u.index;
}

// Also checks the range of a robot's index, which focus_display() relies on when it reads the
// robot's position afterwards.
ui::Color focus_colour(const State& s, rules::Unit unit) {
    if (!unit.is_robot()) return s.creature_color;
    engine::ensure(unit.index < s.match.robots.size(), "the focus robot is in the robot list");
    return squad_colour(s, s.match.robots[unit.index].team);
}

// The queued-action focus display, above everything else.
void focus_display(engine::ChildSpawner& spawner, const State& s, const Sprites& sprites,
                   std::span<const std::vector<AttackPreview>> previews, std::span<const BoardPiece> pieces,
                   std::span<const std::size_t> focus, rules::Unit unit) {
    const rules::Match& m = s.match;
    // Creatures are checked here because focus_colour() checks robots alone.
    if (!unit.is_robot()) engine::ensure(unit.index < m.creatures.size(), "the focus creature is in the creature list");
    const ui::Color colour = focus_colour(s, unit);
    const std::optional<rules::Pos> home =
        unit.is_robot() ? m.robots[unit.index].position : m.creatures[unit.index].position;

    // The sheet reaches 4000 pixels from the board origin on each side. It must come before the
    // highlights and figures below, or it would dim them too.
    spawner.spawn(placed_node(-4000.0f, -4000.0f, 8000.0f, 8000.0f), ui::BackgroundColor{kInk.with_alpha(0.65f)});
    for (std::int8_t y = 0; y < m.size.height; ++y)
        for (std::int8_t x = 0; x < m.size.width; ++x) {
            const auto& entries = previews[cell_index(m, x, y, previews.size())];
            std::optional<std::pair<float, float>> alphas;  // fill, outline
            const auto own = std::find_if(entries.begin(), entries.end(), [&](const AttackPreview& e) { return e.unit == unit; });
            const bool hit = std::any_of(entries.begin(), entries.end(),
                                         [&](const AttackPreview& e) { return e.unit == unit && e.struck; });
            // The strongest reason wins: a struck cell, then one the unit merely previews, then
            // its own position. A home cell that is also struck gets the fill of 0.5, not 0.22.
            if (hit)
                alphas = std::pair{0.5f, colour.a};
            else if (own != entries.end())
                alphas = std::pair{0.24f, 0.7f};
            else if (home && *home == rules::Pos{x, y})
                alphas = std::pair{0.22f, colour.a};
            if (!alphas) continue;
            const ui::Rect box = tile_box(x, y);
            spawner.spawn(placed_node(box.min_x, box.min_y, kTileWidth, kTileHeight)).with_children([&](engine::ChildSpawner& cell) {
                fill_layer(cell, sprites.tile_fill, colour.with_alpha(alphas->first));
                fill_layer(cell, sprites.tile_ring, colour.with_alpha(alphas->second));
            });
        }
    // Compares cells, not pieces, so a cell with several pieces counts as in focus when one of
    // them is.
    const auto in_focus = [&](std::int8_t x, std::int8_t y) {
        return std::any_of(focus.begin(), focus.end(), [&](std::size_t i) { return pieces[i].x == x && pieces[i].y == y; });
    };
    for (std::int8_t y = 0; y < m.size.height; ++y)
        for (std::int8_t x = 0; x < m.size.width; ++x)
            if (!in_focus(x, y)) tile_markers(spawner, s, previews, x, y, false, unit, MarkerForm::Focus);
    // The indices rise through a depth-sorted list, so the focused pieces keep their order from
    // back to front.
    for (const std::size_t i : focus) {
        const BoardPiece& p = pieces[i];
        // Holds for a robot or creature drawn on the focused unit's position in the match; terrain
        // there stays on the ground.
        const bool lifted = home && *home == rules::Pos{p.x, p.y} && p.kind != Kind::Terrain;
        if (lifted) {
            const ui::Vec2 c = cell_centre(p.x, p.y);
            ui::BorderRadius round;
            round.top_left = round.top_right = round.bottom_right = round.bottom_left = std::numeric_limits<float>::max();
            // The offsets are half of 34 and 12, which centres the shadow on the cell. It is
            // spawned outside the holder, so it stays put while the figure bobs.
            spawner.spawn(placed_node(c.x - 17.0f, c.y - 6.0f, 34.0f, 12.0f), ui::BackgroundColor{kInk.with_alpha(0.5f)}, round);
        }
        // Figure and meters share one absolute holder, so a single transform lifts both together.
        ui::Node holder;
        holder.position = engine::layout::PositionType::Absolute;
        auto container = spawner.spawn(holder);
        container.with_children([&](engine::ChildSpawner& inner) {
            draw_piece(inner, s, sprites, p);
            piece_meters(inner, s, sprites, p.x, p.y, p);
        });
        if (lifted) {
            ui::UiTransform lift;
            // Equals the middle of the path in bob_raised(), so the figure starts within the range
            // it will move in.
            lift.translation = {0.0f, -14.0f};
            // The lift bobs from here on; the figure animations move every Raised node.
            container.insert(lift, Raised{});
        }
        // Cells with a focused piece get their markers here, after the figure, so that the figure
        // does not cover them; the loop above skipped these cells.
        tile_markers(spawner, s, previews, p.x, p.y, true, unit, MarkerForm::Focus);
    }
}

// A squad without a scheme of its own gets the first palette colours instead of an index past the
// end.
ColorScheme scheme_or_fallback(const State& s, rules::Team squad) {
    if (squad < s.schemes.size()) return s.schemes[squad];
    return ColorScheme{zorv_rules::palette::PRIMARY[0], zorv_rules::palette::SECONDARY[0]};
}

ui::Node at_cell(std::int8_t x, std::int8_t y, float dx, float dy, float width, float height) {
    const ui::Vec2 c = cell_centre(x, y);
    return placed_node(c.x + dx, c.y + dy, width, height);
}

void items(engine::ChildSpawner& spawner, const State& s, const Sprites& sprites) {
    for (const rules::Item& item : combat::staged_items(s)) {
        const ui::Node node = at_cell(item.pos.x, item.pos.y, -18.0f, -25.2f, 36.0f, 36.0f);
        ImageHandle picture = sprites.care_package;
        switch (item.kind.variant) {
            case rules::ItemKind::Flag:
                // A flag is spawned in its squad's colours by its own picture set, so it skips the
                // single image node after the switch.
                sprites.flag.spawn(spawner, SquadLook{scheme_or_fallback(s, item.kind.team), 1.0f, 0}, node);
                continue;
            case rules::ItemKind::Boots: picture = sprites.boots; break;
            case rules::ItemKind::Shield: picture = sprites.shield_item; break;
            case rules::ItemKind::Payload: picture = sprites.payload; break;
            case rules::ItemKind::CarePackage: break;
        }
        spawner.spawn(node, ui::ImageNode{.image = picture});
    }
}

// Draws a wind streak on each cell of the aimed gust line, and nothing until both a direction and
// a line are known.
void gust_preview(engine::ChildSpawner& spawner, const State& s, const Sprites& sprites) {
    if (!s.selected) return;
    const rules::Bot* bot = s.selected_bot();
    if (bot->pattern().variant != rules::Pattern::Gust) return;
    const auto gust = s.aimed_gust();
    if (!gust) return;
    const auto [d, line] = *gust;
    const auto cells = s.match.gust_line(d, line);
    if (cells.empty()) return;
    const combat::Flipbook& streak = sprites.effects.wind_streak;
    engine::ensure(!streak.frames.empty(), "the wind streak has frames");
    const float dx = rules::dx(d), dy = rules::dy(d);
    ui::UiTransform turned;
    // Turns the streak along the board direction as it appears on screen, where x grows with dx -
    // dy and y with dx + dy. For dx 1 and dy 0 this is atan2(44, 84), about 27.6 degrees.
    turned.rotation = std::atan2(44.0f * (dx + dy), 84.0f * (dx - dy));
    const float side = streak.size;
    for (const rules::Pos p : cells)
        spawner.spawn(at_cell(p.x, p.y, -side / 2.0f, -side / 2.0f, side, side),
                      ui::ImageNode{.image = streak.frames.front(), .tint = ui::kWhite.with_alpha(0.85f)},
                      Looping{streak.frames, 12.0f}, turned);
}

void pips(engine::ChildSpawner& spawner, const State& s, const Sprites& sprites) {
    for (const rules::TileEffect& e : combat::staged_effects(s)) {
        // Rounds are capped at 6, and the picture index starts from at least 1. With 3 rounds left
        // the strip is 19 pixels wide and uses picture 2; with 9 it is 37 wide and uses picture 5;
        // with 0 it shrinks to 1 pixel and picture 0.
        const auto n = std::min<std::uint8_t>(e.rounds_left, 6);
        const auto& pictures = sprites.tile_effect_pips[static_cast<std::size_t>(e.kind) % 2];
        const std::size_t k = static_cast<std::size_t>(std::max<std::uint8_t>(n, 1)) - 1;
        engine::ensure(k < pictures.size(), "a tile effect has its pip picture");
        const float width = 6.0f * n + 1.0f;
        spawner.spawn(at_cell(e.pos.x, e.pos.y, -width / 2.0f, 18.0f, width, 7.0f), ui::ImageNode{.image = pictures[k]});
    }
}

// Shows the robot that a second click would place, on the cell marked by the first. During
// deployment that is an undeployed robot of the chosen kind, otherwise the selected robot if it
// may return.
void placement_preview(engine::ChildSpawner& spawner, const State& s, const Sprites& sprites) {
    const rules::Match& m = s.match;
    std::optional<std::size_t> robot;
    if (m.phase == rules::Phase::Deploy) {
        if (s.deploy_kind) robot = m.undeployed(*s.deploy_kind);
    } else if (s.selected && m.can_redeploy(*s.selected)) {
        robot = s.selected;
    }
    if (!robot || !s.placement_tile) return;
    // The squad comes from the current slot of the order; past its end the first entry of the
    // turns stands in, and 0 when there are none.
    const rules::Team squad = m.slot < m.order.size() ? m.order[m.slot] : (m.turns.empty() ? 0 : m.turns.front());
    FigureLook look;
    look.kind = static_cast<std::uint8_t>(m.robots.at(*robot).kind);
    look.scheme = scheme_or_fallback(s, squad);
    look.alpha = 0.84f;
    posed_robot_figure(spawner, sprites, look, s.placement_tile->x, s.placement_tile->y, combat::Statuses{});
}

}  // namespace

// Moves between -16 and -12 pixels, one full swing taking about 2.6 seconds. The height comes from
// the shared clock, not from a start time per node, so a rebuilt figure carries on without a
// break.
void bob_raised(engine::Res<engine::Time> time, engine::Query<ui::UiTransform&, engine::With<Raised>> raised) {
    const float y = 2.0f * std::sin(2.4f * time->elapsed_secs()) - 14.0f;
    for (auto transform : raised) transform.write().translation = {0.0f, y};
}

// Lists what stands on the board as it should look now, not as the match records it. Units with
// neither a staged cell nor a position are left out.
std::vector<BoardPiece> board_pieces(const State& s) {
    const rules::Match& m = s.match;
    std::vector<BoardPiece> pieces;
    if (s.selected) engine::ensure(*s.selected < m.robots.size(), "the selected robot is in the robot list");
    for (std::size_t i = 0; i < m.robots.size(); ++i) {
        const rules::Unit unit = rules::Unit::robot(i);
        // Staged combat comes first, then a toppled robot, then the live position, so a robot in a
        // running effect is not moved early to its final cell.
        std::optional<combat::Shown> shown = combat::staged_target(s, unit);
        if (!shown) shown = combat::toppled(s, i);
        if (!shown && m.robots[i].position) {
            // A selected robot is already drawn on its pending destination.
            const rules::Pos at = (s.selected == i && s.destination) ? *s.destination : *m.robots[i].position;
            shown = combat::Shown{at, m.robots[i].hp};
        }
        if (shown) pieces.push_back({shown->cell.x, shown->cell.y, Kind::Robot, shown->health, {}, i});
    }
    for (std::size_t i = 0; i < m.creatures.size(); ++i) {
        std::optional<combat::Shown> shown = combat::staged_target(s, rules::Unit::creature(i));
        if (!shown && m.creatures[i].position) shown = combat::Shown{*m.creatures[i].position, m.creatures[i].hp};
        if (shown) pieces.push_back({shown->cell.x, shown->cell.y, Kind::Creature, shown->health, {}, i});
    }
    for (const combat::StagedTerrain& t : combat::staged_terrain(s))
        pieces.push_back({t.cell.x, t.cell.y, Kind::Terrain, t.health, t, 0});
    // Stable, so pieces of equal depth stay in the order they were added: robots, creatures,
    // terrain. The keys are compared as unsigned bytes, so a negative one sorts last: -1 counts as
    // 255.
    std::stable_sort(pieces.begin(), pieces.end(), [](const BoardPiece& a, const BoardPiece& b) {
        return static_cast<std::uint8_t>(diagonal_of(a)) < static_cast<std::uint8_t>(diagonal_of(b));
    });
    return pieces;
}

// Collects the focused unit itself and the pieces on cells its previewed attack strikes, as rising
// indices into the given list. They hold only as long as that list is unchanged.
std::vector<std::size_t> focus_set(const State& s, std::span<const BoardPiece> pieces,
                                   std::span<const std::vector<AttackPreview>> previews) {
    std::vector<std::size_t> set;
    const auto unit = s.plan_focus();
    if (!unit) return set;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const BoardPiece& p = pieces[i];
        bool struck = false;
        // A piece off the board has no preview cell and would fail the check in cell_index(); it
        // can still be in focus as the unit itself.
        if (s.match.size.contains(p.x, p.y)) {
            const auto& entries = previews[cell_index(s.match, p.x, p.y, previews.size())];
            struck = std::any_of(entries.begin(), entries.end(), [&](const AttackPreview& e) { return e.unit == *unit && e.struck; });
        }
        if (is_unit(p, *unit) || struck) set.push_back(i);
    }
    return set;
}

// The flag tells the current area from the one it replaced. The old one comes first, so the new
// one is drawn over it: with a difference of 0.5 both are shown, from 0.8 on just the current one.
std::vector<std::pair<rules::Area, bool>> shown_areas(const AreaShown& area) {
    std::vector<std::pair<rules::Area, bool>> out;
    // A difference that is not a number fails the test, so the old area goes.
    if (area.previous && area.now - area.changed < 0.8f) out.emplace_back(*area.previous, false);
    if (area.current) out.emplace_back(*area.current, true);
    return out;
}

std::vector<DepthEntry> depth_entries(const State& s, std::span<const BoardPiece> pieces, const AreaShown& area) {
    std::vector<DepthEntry> entries;
    std::vector<rules::Pos> seen;
    for (const BoardPiece& p : pieces) {
        // One entry stands for a whole cell, because board_dynamic() draws all unfocused pieces of
        // that cell when it reaches it. A second entry would draw them twice.
        if (std::find(seen.begin(), seen.end(), rules::Pos{p.x, p.y}) != seen.end()) continue;
        seen.push_back({p.x, p.y});
        entries.push_back({22.0f * static_cast<float>(cell_sum(p.x, p.y)), 0, DepthCell{p.x, p.y}});
    }
    for (const rules::TileEffect& e : combat::staged_effects(s))
        entries.push_back({22.0f * static_cast<float>(cell_sum(e.pos.x, e.pos.y)), 1, e});
    for (const auto& [a, current] : shown_areas(area)) {
        const std::int8_t x = a.corner.x, y = a.corner.y;
        const auto t = static_cast<std::int8_t>(a.size - 1);
        // Wraps the sum to a signed byte first, so the corners follow the same arithmetic as cell
        // coordinates.
        const auto f = [](int v) { return static_cast<float>(static_cast<std::int8_t>(v)); };
        // The top, right, bottom and left tips of the area's diamond. With corner (1, 1) and size
        // 2 they are (0, 22), (84, 66), (0, 110) and (-84, 66).
        const ui::Vec2 corners[4] = {
            {42.0f * f(x - y), 22.0f * f(x + y) - 22.0f},
            {42.0f * f(x + t - y) + 42.0f, 22.0f * f(x + t + y)},
            {42.0f * f(x - y), 22.0f * f(x + y + 2 * t) + 22.0f},
            {42.0f * f(x - y - t) - 42.0f, 22.0f * f(x + y + t)},
        };
        // The depth is the tip's own height on screen, so a pennant stands behind nearer pieces
        // and in front of farther ones.
        for (const ui::Vec2 c : corners) entries.push_back({c.y, 2, AreaCorner{current, c}});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const DepthEntry& a, const DepthEntry& b) {
        // Floats in their total order: a NaN depth still sorts, after every number.
        if (std::strong_order(a.depth, b.depth) != 0) return std::strong_order(a.depth, b.depth) < 0;
        // At equal depth the pieces come first, then tile effects, then area corners.
        return a.tier < b.tier;
    });
    return entries;
}

// Spawns one layer after another, and that order is the stacking order: ground marks, figures by
// depth, effects, meters and markers, then the focus display.
void board_dynamic(engine::ChildSpawner& spawner, const State& s, const Sprites& sprites,
                   std::span<const std::vector<AttackPreview>> previews, const AreaShown& area) {
    const rules::Match& m = s.match;
    const std::vector<BoardPiece> pieces = board_pieces(s);
    const std::vector<std::size_t> focus = focus_set(s, pieces, previews);
    const std::optional<rules::Unit> unit = s.plan_focus();
    const auto focused = [&](std::size_t i) { return std::find(focus.begin(), focus.end(), i) != focus.end(); };

    for (const auto& [a, current] : shown_areas(area)) area_glaze(spawner, sprites, a, s.second_creature_color, current);
    const std::vector<rules::TileEffect> effects = combat::staged_effects(s);
    // Layer 0 of an effect lies under all the figures; layer 1 joins the depth pass below, so
    // nearer pieces can cover it.
    for (const rules::TileEffect& e : effects) tile_effect_layer(spawner, sprites, e, 0, 1.0f);
    for (const rules::AttackEvent& strike : aimed_preview(s, std::nullopt)) aim_ghosts(spawner, s, sprites, strike);
    gust_preview(spawner, s, sprites);
    for (std::int8_t y = 0; y < m.size.height; ++y)
        for (std::int8_t x = 0; x < m.size.width; ++x) {
            // Markers on empty cells go under the figures. Those on occupied cells wait until the
            // figures are drawn, or they would be hidden.
            const bool occupied = std::any_of(pieces.begin(), pieces.end(), [&](const BoardPiece& p) { return p.x == x && p.y == y; });
            if (!occupied) tile_markers(spawner, s, previews, x, y, false, unit, MarkerForm::Others);
        }

    items(spawner, s, sprites);
    for (const DepthEntry& e : depth_entries(s, pieces, area)) {
        if (const auto* cell = std::get_if<DepthCell>(&e.what)) {
            // Focused pieces are skipped here and in the meters below, because focus_display()
            // draws both for them again.
            for (std::size_t i = 0; i < pieces.size(); ++i)
                if (pieces[i].x == cell->x && pieces[i].y == cell->y && !focused(i)) draw_piece(spawner, s, sprites, pieces[i]);
        } else if (const auto* effect = std::get_if<rules::TileEffect>(&e.what)) {
            tile_effect_layer(spawner, sprites, *effect, 1, 1.0f);
        } else if (const auto* corner = std::get_if<AreaCorner>(&e.what)) {
            pennant(spawner, sprites, corner->point.x, corner->point.y, s.second_creature_color, corner->current);
        }
    }
    placement_preview(spawner, s, sprites);
    combat::spawn_effects(spawner, s, sprites.effects);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!focused(i)) piece_meters(spawner, s, sprites, pieces[i].x, pieces[i].y, pieces[i]);
        tile_markers(spawner, s, previews, pieces[i].x, pieces[i].y, true, unit, MarkerForm::Others);
    }
    pips(spawner, s, sprites);
    // Has to come last, since its dark sheet covers what was spawned before it.
    if (unit) focus_display(spawner, s, sprites, previews, pieces, focus, *unit);
}

// Shows the outcome of one previewed strike as faint pictures, each part drawn just when the
// strike has it. The match itself is not touched.
void aim_ghosts(engine::ChildSpawner& spawner, const State& s, const Sprites& sprites, const rules::AttackEvent& strike) {
    namespace st = combat::strike;
    const rules::Match& m = s.match;
    const auto ghost = [&](std::size_t robot, rules::Pos at) {
        const rules::Bot& bot = m.robots.at(robot);
        FigureLook look;
        look.kind = static_cast<std::uint8_t>(bot.kind);
        look.scheme = scheme_or_fallback(s, bot.team);
        look.alpha = 0.38f;
        posed_robot_figure(spawner, sprites, look, at.x, at.y, combat::Statuses{});
    };
    const rules::Unit attacker = strike.attacker;
    if (attacker.is_robot() && st::dashed_from(strike)) ghost(attacker.index, st::start(strike));
    if (attacker.is_robot() && m.robots.at(attacker.index).kind == rules::Kind::WindTunnel && st::pushes(strike)) {
        const auto& target = st::target(strike);
        const rules::Pos beyond = st::beyond(strike);
        // A pushed robot appears on the cell beyond the target, but not when that cell is off the
        // board or the target is no robot.
        if (target && target->variant == rules::Piece::Robot && m.size.contains(beyond.x, beyond.y)) ghost(target->index, beyond);
    }
    if (const auto& rest = st::boulder_rest(strike))
        spawner.spawn(at_cell(rest->x, rest->y, -32.0f, -44.0f, 64.0f, 56.0f),
                      ui::ImageNode{.image = sprites.boulders[0], .tint = ui::kWhite.with_alpha(0.6f)});
    if (const auto& laid = st::laid(strike))
        for (const auto& cell : laid->tiles)
            if (cell)
                for (std::uint8_t layer = 0; layer < 2; ++layer)
                    tile_effect_layer(spawner, sprites, rules::TileEffect{1, laid->kind, *cell, std::nullopt}, layer, 0.45f);
    if (const auto& change = st::tile_change(strike)) {
        // The modulo keeps the map number within the art list; of the stream pictures, 1 is for
        // ice and 0 for other changes.
        const auto& streams = sprites.maps[static_cast<std::size_t>(m.map) % sprites.maps.size()].streams;
        const rules::Pos at = st::end(strike);
        spawner.spawn(at_cell(at.x, at.y, -44.0f, -22.0f, kTileWidth, kTileHeight),
                      ui::ImageNode{.image = streams[*change == rules::Tile::Ice ? 1 : 0], .tint = ui::kWhite.with_alpha(0.45f)});
    }
    if (const auto& landing = st::package_landing(strike))
        spawner.spawn(at_cell(landing->x, landing->y, -18.0f, -25.2f, 36.0f, 36.0f),
                      ui::ImageNode{.image = sprites.care_package, .tint = ui::kWhite.with_alpha(0.6f)});
}

}  // namespace zorv_game::screen
