/*
 * Finds which tooltip lies under the pointer and shows it in one shared floating panel.
 * spawn_tooltip creates that panel hidden and empty, and show_tooltip then drives it. It takes the
 * pointer from pointer_position, asks topmost_under for the tooltip there, refills the panel
 * through fill when the content differs from what the label remembers, and moves it to the spot
 * placement picks. The pointer and the hit tests work in physical pixels, while the panel's
 * offsets are logical, so placement converts between the two.
 */
#include "zorv_game/screen/widgets/tooltip.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/widgets/trailer_pointer.hpp"

namespace zorv_game::screen {
namespace ui = engine::ui;
using engine::layout::px;

// A scripted pointer wins over the real cursor and is returned without the bounds check below. The
// real cursor counts from 0 up to, but not including, the window's size, so x = 1920 in a window
// 1920 wide gives nothing.
std::optional<ui::Vec2> pointer_position(const engine::PrimaryWindow& window) {
    if (const auto scripted = trailer::pointer()) return scripted;
    const auto cursor = window.physical_cursor();
    if (!cursor) return std::nullopt;
    const ui::Vec2 size = window.state.physical_size;
    if (cursor->x < 0.0f || cursor->y < 0.0f || cursor->x >= size.x || cursor->y >= size.y) return std::nullopt;
    return cursor;
}

// Walks the stack from its end to its start, so the node drawn last is tested first and the first
// hit wins. A null visibility counts as visible.
std::optional<std::pair<engine::Entity, tooltip::Tooltip>> topmost_under(const ui::UiStack& stack,
                                                                         const tooltip::TooltipNodes& tooltips,
                                                                         const tooltip::Blockers& blockers,
                                                                         ui::Vec2 point) {
    for (auto it = stack.nodes.rbegin(); it != stack.nodes.rend(); ++it) {
        // The blocker test comes before the tooltip test. A visible blocker under the point ends
        // the search, so tooltips lower in the stack cannot show through it, and neither can one
        // on the blocker itself.
        if (const auto blocker = blockers.get(*it)) {
            const auto& [entity, node, global, visible] = *blocker;
            if ((visible == nullptr || visible->visible) && ui::contains(node, global.value, point)) return std::nullopt;
        }
        if (const auto found = tooltips.get(*it)) {
            const auto& [entity, tip, node, global, visible, clip] = *found;
            if (visible != nullptr && !visible->visible) continue;
            if (!ui::contains(node, global.value, point)) continue;
            // A node scrolled or cut out of its clip rectangle still contains the point
            // geometrically, so the clip has to be checked separately.
            if (clip != nullptr && !clip->clip.contains_inclusive(point)) continue;
            return std::pair{entity, tip};
        }
    }
    return std::nullopt;
}

}  // namespace zorv_game::screen

namespace zorv_game::screen::tooltip {
namespace {

namespace ui = engine::ui;
using engine::layout::px;

// Indexed by the numeric value of rules::Kind, so a row's position decides which kind it
// describes: keep rows in enum order, and add a row at the matching place when kKinds grows. A
// missing row would compile and leave an empty entry at the end.
constexpr std::array<KindTip, rules::kKinds> kKindTips{{
    {0.5f, 3, 4, 1, "Punches whatever stands beside it and knocks it back."},
    {0.5f, 3, 4, 1, "Fires a shell down a lane at the first unit or terrain it meets."},
    {0.5f, 3, 4, 0, "Fires a gust down a lane that knocks back the first thing it meets."},
    {0.5f, 3, 5, 1, "A quick fighter that slashes whatever stands beside it."},
    {0.5f, 4, 4, 0, "Shoves away everything around it at once."},
    {0.5f, 2, 3, 1, "Lobs a shell over anything in its way onto a tile down a lane, knocking back what it hits."},
    {0.5f, 4, 4, 1, "Gives the first ally it reaches down a lane a Shield, and strikes anything else."},
    {1.5f, 3, 3, 2, "Fires a nail at the first unit or terrain in range down a lane."},
    {0.5f, 2, 4, 1, "Lobs a canister over anything in its way that fills a tile with smoke."},
    {1.0f, 4, 4, 1, "Strikes the tile beside it and sets it on fire."},
    {1.5f, 4, 4, 1, "Smacks whatever stands beside it and turns it around, so its remaining actions aim the other way."},
    {0.5f, 3, 5, 1, "A quick fighter that stabs whatever stands beside it."},
    {1.0f, 4, 4, 1,
     "Fires a hook down a lane that drags the first unit or loose rock back to it, or drags the bot to anything too "
     "heavy to move."},
    {1.0f, 3, 2, 2,
     "Lobs a boulder over anything in its way that strikes what stands where it lands, or stays there on an open "
     "tile."},
    {1.5f, 3, 3, 2, "Fires a beam down a lane that strikes every unit in its path until terrain stops it."},
    {0.5f, 4, 4, 0, "Blasts frost down a lane that freezes the first unit it meets."},
    {1.5f, 1, 3, 1, "Calls lightning down on any tile of the board, striking and paralyzing the unit there."},
    {1.0f, 3, 4, 1, "Fires a fireball down a lane that strikes the first thing it meets and sets its tile on fire."},
    {1.0f, 4, 4, 1, "Cleaves whatever stands beside it, and turns Angry whenever it takes damage."},
    {0.5f, 3, 4, 0, "Jolts whatever stands beside it, paralyzing a unit."},
    {0.5f, 4, 4, 0,
     "Drops a care package on any open tile or ally that heals the robot that claims it and clears its debuff."},
    {1.0f, 2, 3, 1, "Lobs a magma bomb that sets fire under whatever it hits, or melts open ground into lava."},
    {1.0f, 2, 3, 1, "Lobs an ice bomb that freezes the unit it hits, or turns open ground or water into ice."},
    {1.0f, 3, 4, 1, "Dashes down a lane and punches what it reaches, knocking it back."},
    {1.0f, 4, 3, 1, "Fires a frost shot down a lane that strikes and freezes the first unit it meets."},
    {1.0f, 3, 4, 1, "Lobs a shell that gives an ally a Shield, or strikes anything else where it lands."},
    {1.0f, 4, 4, 1, "Strikes the first unit or terrain down a lane, and heals itself whenever it damages a unit."},
    {1.5f, 4, 4, 1,
     "Sprays flame down a lane that strikes every unit in its path until terrain stops it, and sets the lane on "
     "fire."},
    {1.0f, 4, 4, 0, "Paralyzes every unit around it at once, allies included."},
    {1.0f, 4, 4, 1, "Sweeps across the three tiles in front of it, striking everything there."},
    {1.0f, 5, 3, 1, "Raises a wall of boulders across its front, striking any unit standing there."},
    {0.5f, 4, 4, 2, "Looses a bolt down a diagonal at the first unit or terrain in range."},
    {1.5f, 2, 3, 2, "Takes a heavy shot down any lane or diagonal at the first unit or terrain it meets, however far."},
    {1.0f, 3, 3, 1,
     "Fires a shell both ways along a line at once, each knocking back the first unit or terrain it meets."},
    {1.5f, 2, 3, 0, "Blows a wind down any row or column of the board that pushes every unit in it one tile."},
    {0.5f, 4, 4, 1, "Strikes the unit or loose rock beside it and trades places with it, ally or enemy."},
    {0.5f, 3, 4, 2, "Grabs and strikes the unit beside it, then throws it over itself onto the tile behind it."},
    {1.0f, 4, 4, 1,
     "Zaps the unit or terrain beside it, and the lightning leaps on through every unit and terrain touching a piece "
     "it strikes, allies included."},
    {1.0f, 3, 4, 1,
     "Throws a yo-yo down a lane that strikes the units on the two tiles before it, and the nearer one again on its "
     "way back."},
}};

ui::Node panel_layout() {
    ui::Node n;
    n.position = engine::layout::PositionType::Absolute;
    n.width = px(PANEL_WIDTH);
    n.padding = engine::layout::Sides::axes(px(8), px(4));
    n.direction = engine::layout::FlexDirection::Column;
    n.row_gap = px(4);
    return n;
}

// The children and the label stay, so showing the same tooltip again rebuilds nothing.
void hide(const engine::Mut<ui::Visibility>& visibility) { visibility.set_if_neq(ui::Visibility::Hidden); }

}  // namespace

// The modulo keeps the index inside the table, so a value past the end wraps round to an earlier
// row instead of reading out of bounds.
const KindTip& kind_tip(rules::Kind kind) { return kKindTips[static_cast<std::size_t>(kind) % kKindTips.size()]; }

void spawn_tooltip(engine::Commands commands) {
    const hud::Panel p = hud::panel_with(panel_layout(), PANEL_BEVEL);
    commands.spawn(p.node, p.fill, p.borders, p.radius, p.shadow, TooltipLabel{}, ui::GlobalZIndex{PANEL_Z},
                   ui::Visibility::Hidden);
}

// Text content is split at its first newline into a title and a smaller, dimmer body. The body
// keeps the newline, which is what puts it on its own line: "Dash\nMoves" becomes "Dash" and
// "\nMoves". Without a newline, substr takes the whole string as title. A robot kind gets its
// name, stars, numbers and description instead.
void fill(engine::ChildSpawner& panel, const Tooltip& tooltip, const Sprites& sprites) {
    if (const auto* words = std::get_if<std::string>(&tooltip.content)) {
        const std::size_t feed = words->find('\n');
        ui::Text t = ui::Text::plain(words->substr(0, feed), 13.0f, CREAM_INK, DISPLAY_FONT);
        if (feed != std::string::npos) t.spans.push_back({words->substr(feed), DISPLAY_FONT, 12.0f, SAGE_INK});
        panel.spawn(ui::Node{}, std::move(t));
        return;
    }
    const rules::Kind kind = std::get<rules::Kind>(tooltip.content);
    const KindTip& tip = kind_tip(kind);
    text(panel, rules::name(kind), 12.0f, CREAM_INK);
    spawn_star_row(panel, sprites, tip.rating, 11.0f);
    spawn_icon_number(panel, sprites, tip.health, tip.move, tip.damage);
    text(panel, tip.description, 11.0f, SAGE_INK);
}

// Puts the panel right of and below the pointer, and flips an axis to the other side when the
// panel would come within 4 of the window's edge. At scale 2, a pointer at physical x 1000 is
// logical 500; with a panel 200 wide in a window 640 wide, 514 + 200 exceeds 636, so x becomes 500
// - 14 - 200 = 286. A flipped position is held at 4 or more, and scale must not be zero.
ui::Vec2 placement(ui::Vec2 pointer, float scale, ui::Vec2 window_physical, ui::Vec2 panel) {
    const ui::Vec2 p{pointer.x / scale, pointer.y / scale};
    const ui::Vec2 window{window_physical.x / scale, window_physical.y / scale};
    float x = p.x + 14.0f;
    if (x + panel.x > window.x - 4.0f) x = std::max(p.x - 14.0f - panel.x, 4.0f);
    float y = p.y + 18.0f;
    if (y + panel.y > window.y - 4.0f) y = std::max(p.y - 4.0f - panel.y, 4.0f);
    return {x, y};
}

float scale_factor(const engine::PrimaryWindow& window) {
    return window.settings.scale_factor_override.value_or(window.state.scale_factor);
}

void show_tooltip(engine::Res<engine::PrimaryWindow> window, engine::Res<ui::UiStack> stack, TooltipNodes tooltips,
                  Blockers blockers, engine::Res<Sprites> sprites, Panels panels, engine::Commands commands) {
    auto found_panel = panels.single();
    if (!found_panel) return;
    auto& [panel, label, node, computed, visibility] = *found_panel;
    // With no tooltips at all, the pointer lookup and the walk through the stack are skipped.
    if (tooltips.begin() == tooltips.end()) return hide(visibility);
    const auto pointer = pointer_position(*window);
    if (!pointer) return hide(visibility);
    const auto under = topmost_under(*stack, tooltips, blockers, *pointer);
    if (!under) return hide(visibility);

    // The children are rebuilt just when the content changes. The label must be updated along with
    // them, or the next run would despawn and refill the panel again.
    if (label->shown != under->second) {
        commands.entity(panel).despawn_descendants().with_children(
            [&](engine::ChildSpawner& children) { fill(children, under->second, *sprites); });
        label.write().shown = under->second;
    }
    // The computed size is physical, so the inverse scale factor turns it into the logical units
    // placement expects. It is zero while no computed node exists, and nothing here remeasures it
    // after a refill.
    const ui::Vec2 size = computed != nullptr ? ui::Vec2{computed->size.x * computed->inverse_scale_factor,
                                                         computed->size.y * computed->inverse_scale_factor}
                                              : ui::Vec2{};
    const ui::Vec2 at = placement(*pointer, scale_factor(*window), window->state.physical_size, size);
    // Writing through a copy behind this test leaves the node untouched while the panel stays
    // where it is.
    if (node->inset.left != px(at.x) || node->inset.top != px(at.y)) {
        ui::Node moved = *node;
        moved.inset.left = px(at.x);
        moved.inset.top = px(at.y);
        node.write() = moved;
    }
    if (*visibility == ui::Visibility::Hidden) visibility.write() = ui::Visibility::Inherited;
}

}  // namespace zorv_game::screen::tooltip
