#pragma once
// The one hover panel of the window. A node that carries a `Tooltip` has it shown beside the
// pointer while the pointer rests over it and no pointer-blocking node lies above it. The
// panel is spawned once, hidden, and its children are rebuilt only when the tooltip under the
// pointer changes.

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/ui.hpp"
#include "engine/ui_plugin.hpp"
#include "engine/window_plugin.hpp"
#include "zorv_game/screen/widgets/blockers.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"

namespace zorv_game::screen::tooltip {

// A text (heading, then from the first line feed on the body) or a robot kind.
struct Tooltip {
    std::variant<std::string, rules::Kind> content;

    static Tooltip text(std::string t) { return Tooltip{std::move(t)}; }
    static Tooltip kind(rules::Kind k) { return Tooltip{k}; }
    friend bool operator==(const Tooltip&, const Tooltip&) = default;
};

// On the panel: the tooltip it shows, kept while hidden.
struct TooltipLabel {
    std::optional<Tooltip> shown{};
    friend bool operator==(const TooltipLabel&, const TooltipLabel&) = default;
};

inline constexpr float PANEL_WIDTH = 220.0f;
inline constexpr std::int32_t PANEL_Z = 30;

// What the panel shows for a robot kind.
struct KindTip {
    float rating;
    std::uint8_t health, move, damage;
    std::string_view description;
};
const KindTip& kind_tip(rules::Kind kind);

// Start-up: the hidden panel.
void spawn_tooltip(engine::Commands commands);

// The panel's children for a tooltip.
void fill(engine::ChildSpawner& panel, const Tooltip& tooltip, const Sprites& sprites);

// The panel's left and top in logical px for a pointer P (physical px): right of and below
// the pointer, flipped to the other side where the panel would cross the window's edge.
engine::ui::Vec2 placement(engine::ui::Vec2 pointer, float scale, engine::ui::Vec2 window_physical,
                           engine::ui::Vec2 panel_logical);

// The window's scale factor as the UI uses it: the override when set, else the base factor.
float scale_factor(const engine::PrimaryWindow& window);

using TooltipNodes = engine::Query<engine::Entity, const Tooltip&, const engine::ui::ComputedNode&,
                                   const engine::ui::UiGlobalTransform&, const engine::ui::InheritedVisibility*,
                                   const engine::ui::CalculatedClip*>;
using Blockers = engine::Query<engine::Entity, const engine::ui::ComputedNode&, const engine::ui::UiGlobalTransform&,
                               const engine::ui::InheritedVisibility*, engine::With<BlocksPointer>>;
using Panels = engine::Query<engine::Entity, TooltipLabel&, engine::ui::Node&, const engine::ui::ComputedNode*,
                             engine::ui::Visibility&>;

// Per frame, every page: finds the tooltip under the pointer and shows, moves or hides the
// panel; writes only what differs.
void show_tooltip(engine::Res<engine::PrimaryWindow> window, engine::Res<engine::ui::UiStack> stack,
                  TooltipNodes tooltips, Blockers blockers, engine::Res<Sprites> sprites, Panels panels,
                  engine::Commands commands);

}  // namespace zorv_game::screen::tooltip

namespace zorv_game::screen {

// The pointer in physical window px: the trailer's scripted pointer first, else the cursor
// while it lies inside the window; none otherwise.
std::optional<engine::ui::Vec2> pointer_position(const engine::PrimaryWindow& window);

// The topmost visible node under the point that carries a tooltip and whose clip, if any,
// holds the point; a visible pointer blocker above it hides it.
std::optional<std::pair<engine::Entity, tooltip::Tooltip>> topmost_under(const engine::ui::UiStack& stack,
                                                                         const tooltip::TooltipNodes& tooltips,
                                                                         const tooltip::Blockers& blockers,
                                                                         engine::ui::Vec2 point);

}  // namespace zorv_game::screen
