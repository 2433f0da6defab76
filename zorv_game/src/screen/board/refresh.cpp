/*
 * Keeps the drawn board in step with the game state and the pointer. refresh_board compares a
 * snapshot of the state and the hovered cell with those last drawn, and on a difference has
 * board_styles fill the preview and style grids, tints the tiles, and rebuilds the dynamic and
 * hover layers as needed. board_hover fills the hover layer with a ghost figure, ghost strikes and
 * attack markers. Separately, animate_eligible pulses the tints of those same tile images and
 * makes figures hop. The grids, snapshot and hovered cell stay in RefreshMemory between runs.
 */
#include "zorv_game/screen/board/refresh.hpp"

#include <algorithm>
#include <cmath>

#include "zorv_game/screen/board/click.hpp"
#include "zorv_game/screen/board/dynamic.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"
#include "zorv_game/screen/board/marker.hpp"
#include "zorv_game/screen/board/styles.hpp"
#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen {

namespace {

namespace ui = engine::ui;
using rules::Pos;

std::size_t cells(const rules::Match& m) {
    return static_cast<std::size_t>(std::max<std::int8_t>(m.size.width, 0)) *
           static_cast<std::size_t>(std::max<std::int8_t>(m.size.height, 0));
}

std::size_t index_of(const rules::Match& m, std::int8_t x, std::int8_t y) {
    // The cell must lie on the board: a negative coordinate would turn into a huge unsigned index.
    // The row-by-row order matches that of reachable_cells.
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(m.size.width) + static_cast<std::size_t>(x);
}

ColorScheme scheme_for(const State& state, rules::Team squad) {
    if (squad < state.schemes.size()) return state.schemes[squad];
    return ColorScheme{zorv_rules::palette::PRIMARY[0], zorv_rules::palette::SECONDARY[0]};
}

// The player is looking at a queued action of the focused unit.
bool inspecting(const State& s) {
    if (!s.focused || s.volley || !s.match.will_act(*s.focused)) return false;
    // Only actions from the current resolution index onward are searched. The clamp keeps the
    // start within the list: with 4 actions and an index of 6 the search starts at the end and
    // finds nothing.
    return std::any_of(s.match.actions.begin() + static_cast<std::ptrdiff_t>(std::min(s.match.resolution, s.match.actions.size())),
                       s.match.actions.end(), [&](const rules::QueuedAction& a) { return a.actor == *s.focused; });
}

}  // namespace

ui::Color squad_colour(const State& state, rules::Team squad) {
    if (squad >= state.schemes.size()) return FALLBACK_PRIMARY;
    const auto& rgb = state.schemes[squad].primary.rgb;
    return ui::Color::srgb(rgb[0], rgb[1], rgb[2]);
}

void preview_grid(const State& state, std::vector<std::vector<AttackPreview>>& grid) {
    const rules::Match& m = state.match;
    // Resizing keeps the lists that are already there, so clearing them below lets their memory be
    // used again on the next pass. Without the clear, entries would pile up, since append adds to
    // the list.
    grid.resize(cells(m));
    const PreviewPass pass(state);
    for (std::int8_t y = 0; y < m.size.height; ++y)
        for (std::int8_t x = 0; x < m.size.width; ++x) {
            auto& list = grid[index_of(m, x, y)];
            list.clear();
            pass.append({x, y}, list);
        }
}

std::vector<bool> selected_reach(const State& state) {
    // Moves are not shown while attacking, but the grid keeps its full size for tile_style.
    if (state.attack_mode) return std::vector<bool>(cells(state.match), false);
    return reachable_cells(state.match, state.selected);
}

// Fills both grids for the whole board and returns the hover preview they were based on, so that
// the hover layer can be drawn from the same one.
HoverPreview board_styles(const State& s, std::optional<Pos> hovered, std::vector<std::vector<AttackPreview>>& previews,
                          std::vector<TileStyle>& styles) {
    const rules::Match& m = s.match;
    const HoverPreview preview = hover_preview(s, hovered);
    const std::vector<bool> own = selected_reach(s);
    const std::vector<bool> other = reachable_cells(m, preview.robot);
    // This has to run before the loop, because each tile's style reads its own list of previews.
    preview_grid(s, previews);
    styles.resize(cells(m));
    const std::optional<HoverPreview> shown = preview;
    for (std::int8_t y = 0; y < m.size.height; ++y)
        for (std::int8_t x = 0; x < m.size.width; ++x) {
            const std::size_t i = index_of(m, x, y);
            styles[i] = tile_style(s, shown, own, other, previews[i], x, y);
        }
    return preview;
}

void board_hover(engine::ChildSpawner& spawner, const State& state, const Sprites& sprites, const HoverPreview& preview) {
    const rules::Match& m = state.match;
    const rules::Bot* selected = state.selected && *state.selected < m.robots.size() ? &m.robots[*state.selected] : nullptr;

    // The ghost of a placement or a move.
    if (preview.cell && state.placement_tile != preview.cell) {
        std::optional<std::size_t> ghost;
        rules::Team squad = m.active_team();
        if (m.phase == rules::Phase::Deploy) {
            if (state.deploy_kind) ghost = m.undeployed(*state.deploy_kind);
        } else if (m.phase == rules::Phase::Command && selected) {
            // A robot that can redeploy shows its ghost in the active team's colours. An ordinary
            // move uses the robot's own team, and only outside attack mode and away from the
            // robot's present cell.
            if (m.can_redeploy(*state.selected)) {
                ghost = state.selected;
            } else if (!state.attack_mode && selected->position != preview.cell) {
                ghost = state.selected;
                squad = selected->team;
            }
        }
        if (ghost && *ghost < m.robots.size()) {
            FigureLook look;
            look.kind = static_cast<std::uint8_t>(m.robots[*ghost].kind);
            look.scheme = scheme_for(state, squad);
            look.alpha = 0.38f;
            // Empty statuses are passed, so the ghost shows none that the robot may carry.
            posed_robot_figure(spawner, sprites, look, preview.cell->x, preview.cell->y, combat::Statuses{});
        }
    }
    // From here on the marks belong to an aim, so they need a selected robot and a hovered aim
    // that differs from the one set.
    if (!selected || !preview.reaims(state)) return;

    for (const rules::AttackEvent& strike : aimed_preview(state, preview)) aim_ghosts(spawner, state, sprites, strike);

    const auto origin = origin_of(state);
    if (!origin) return;
    bool diagonal = false;
    std::uint8_t direction = preview.direction;
    if (direction == kNoDirection && preview.target) {
        // A call has no direction of its own, so its marker points from the origin toward the
        // target.
        direction = static_cast<std::uint8_t>(direction_toward(preview.target->x - origin->x, preview.target->y - origin->y));
    } else if (direction == kNoDirection && preview.diagonal != kNoDiagonal) {
        // The same byte now holds a diagonal instead of a direction, and the flag set next tells
        // attack_marker how to read it.
        direction = preview.diagonal;
        diagonal = true;
    }
    if (direction == kNoDirection) return;
    const ui::Color colour = squad_colour(state, selected->team);
    for (std::int8_t y = 0; y < m.size.height; ++y)
        for (std::int8_t x = 0; x < m.size.width; ++x) {
            if (!hover_covers(m, *state.selected, *origin, preview, {x, y})) continue;
            const ui::Vec2 c = cell_centre(x, y);
            // The box is centred on the cell: a centre at 100 puts its edges at 84.5 and 115.5.
            spawner.spawn(placed_node(c.x - 15.5f, c.y - 15.5f, 31.0f, 31.0f)).with_children([&](engine::ChildSpawner& box) {
                attack_marker(box, selected->kind, diagonal, direction, colour, 31.0f, 0.26f);
            });
        }
}

void refresh_board(engine::Res<State> state, engine::Res<Hover> hover, engine::Res<Sprites> sprites,
                   engine::Res<AreaShown> area, engine::Commands commands, BoardSurface surface,
                   engine::Local<RefreshMemory> memory) {
    RefreshMemory& mem = *memory;
    // If the roots query yields anything, the stored snapshot is dropped. That gets past both
    // early returns below and forces the tints and both layers to be redone.
    if (surface.roots.begin() != surface.roots.end()) mem.snapshot.reset();
    // This cheap test comes first so that no snapshot is built on runs where neither resource
    // changed.
    if (!state.is_changed() && !hover.is_changed() && mem.snapshot) return;

    const State& s = *state;
    UiSnapshot snapshot = UiSnapshot::from_state(s);
    const bool same = mem.snapshot && *mem.snapshot == snapshot;
    // An empty mem.hovered means that no hover has been recorded yet, which counts as a move.
    const bool hover_moved = !mem.hovered || *mem.hovered != hover->cell;
    // A change flag does not prove a visible difference, so equal snapshots stop here. A volley
    // goes on regardless, because its tile tints fade with step_timer, which the snapshot does not
    // hold.
    if (!hover_moved && same && !s.volley) return;

    const rules::Match& m = s.match;
    const HoverPreview preview = board_styles(s, hover->cell, mem.previews, mem.styles);
    const std::vector<TileStyle>& styles = mem.styles;
    // Nodes left from an earlier, larger board lie outside the list and are skipped.
    for (auto [cell, image] : surface.faces)
        if (m.size.contains(cell.x, cell.y)) image.write().tint = styles[index_of(m, cell.x, cell.y)].face;
    for (auto [cell, image] : surface.outlines)
        if (m.size.contains(cell.x, cell.y)) image.write().tint = styles[index_of(m, cell.x, cell.y)].outline;

    if (!same) {
        if (const auto layer = surface.dynamic.single()) {
            // The old children go first, or each rebuild would add another set on top of them.
            commands.entity(*layer).despawn_descendants();
            engine::ChildSpawner spawner(commands, *layer);
            board_dynamic(spawner, s, *sprites, mem.previews, *area);
        }
    }
    // The hover layer depends on the selection and the set aim as well as the pointer, so a
    // changed state rebuilds it too.
    if (!same || hover_moved) {
        if (const auto layer = surface.hover.single()) {
            commands.entity(*layer).despawn_descendants();
            engine::ChildSpawner spawner(commands, *layer);
            board_hover(spawner, s, *sprites, preview);
        }
    }
    mem.snapshot = std::move(snapshot);
    mem.hovered = hover->cell;
}

void animate_eligible(engine::Res<State> state, engine::Res<engine::Time> time,
                      engine::Query<const TileOutline&, ui::ImageNode&, engine::Without<TileFace>> outlines,
                      engine::Query<const TileFace&, ui::ImageNode&, engine::Without<TileOutline>> faces,
                      engine::Query<ui::UiTransform&, engine::With<Eligible>> figures) {
    const State& s = *state;
    // Pulsing and hopping both stop while a queued action is being inspected.
    if (inspecting(s)) return;
    const float t = time->elapsed_secs();
    // Runs between 0 and 1, once in about 1.57 seconds. Outline alpha thus swings from 0.55 to 1.0
    // and face alpha from 0.2 to 0.52.
    const float c = 0.5f + 0.5f * std::sin(4.0f * t);
    const rules::Match& m = s.match;
    const bool turn = s.player_turn();
    const auto eligible_colour = [&](CellOf cell) -> std::optional<ui::Color> {
        if (!m.size.contains(cell.x, cell.y)) return std::nullopt;
        const auto robot = m.occupied(cell.x, cell.y);
        // The selected robot is left out, so its tile keeps the tint given by refresh_board.
        if (!robot || !m.can_command(*robot) || robot == s.selected) return std::nullopt;
        return squad_colour(s, m.robots[*robot].team);
    };
    // Off the player's turn no tile pulses: the tiles are not even taken for writing.
    if (turn) {
        for (auto [cell, image] : outlines)
            if (const auto colour = eligible_colour(cell)) image.write().tint = colour->with_alpha(0.55f + 0.45f * c);
        // With a robot selected the faces are left alone, so the reach and aim tints on them stay
        // visible.
        if (!s.selected)
            for (auto [cell, image] : faces)
                if (const auto colour = eligible_colour(cell)) image.write().tint = colour->with_alpha(0.2f + 0.32f * c);
    }
    // The absolute value folds the sine into repeated bounces between 0 and -5, each lasting about
    // 0.98 seconds.
    const float hop = -5.0f * std::abs(std::sin(3.2f * t));
    for (auto transform : figures) transform.write().translation = {0.0f, hop};
}

}  // namespace zorv_game::screen
