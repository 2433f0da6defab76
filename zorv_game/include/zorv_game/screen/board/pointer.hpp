#pragma once
// The mouse on the match screen and the menus: what the pointer is over and the hit tests every
// pointer-driven system shares. `Hover` and `HoveredButton` are written only by the pointer
// input (title/pointer_input.hpp).

#include <optional>
#include <utility>
#include <vector>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/ui.hpp"
#include "engine/ui_plugin.hpp"
#include "engine/window_plugin.hpp"
#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/widgets/blockers.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/core/hover.hpp"
#include "zorv_game/screen/board/viewport.hpp"
#include "zorv_game/screen/core/hangar.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/widgets/slider.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/core/screen.hpp"
#include "zorv_game/screen/widgets/tooltip.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {

// The pointer input's own memory: the last cursor position over the main window.
struct Pointer {
    bool known = false;
    engine::ui::Vec2 position{};  // logical px
    friend bool operator==(const Pointer&, const Pointer&) = default;
};

// The nodes with a marker: laid-out rectangle, transform, visibility and clip.
// The marker comes first: a query tests its terms in order, so a node without it costs one look.
template <class Marker>
using PlacedWith = engine::Query<engine::With<Marker>, const engine::ui::ComputedNode&, const engine::ui::UiGlobalTransform&,
                                 const engine::ui::InheritedVisibility&, const engine::ui::CalculatedClip*>;

// A hit test's last answer and what it read: the same stack, point and writes to the
// components it looks at give the same answer, without walking the stack again.
template <class Answer>
struct RememberedHit {
    bool known = false;
    std::uint64_t writes = 0;
    engine::ui::Vec2 point{};
    std::vector<engine::Entity> stack;
    Answer answer{};

    // The kept answer while the stack, point and writes stay; else `find()`'s, kept.
    template <class Find>
    const Answer& recall(std::uint64_t now_writes, engine::ui::Vec2 at, const std::vector<engine::Entity>& now_stack,
                         Find&& find) {
        if (known && writes == now_writes && point.x == at.x && point.y == at.y && stack == now_stack) return answer;
        answer = find();
        known = true;
        writes = now_writes;
        point = at;
        stack = now_stack;
        return answer;
    }
};

struct PointerHits {
    RememberedHit<std::optional<std::pair<engine::Entity, Action>>> button;
    RememberedHit<std::optional<engine::Entity>> slider;
};

// Every hit test walks the UI stack from the top, in physical pixels.
struct PointerTargets {
    using Params = engine::Params<
        engine::Res<engine::ui::UiStack>, engine::Res<engine::MouseButtons>,
        engine::Query<engine::With<Button>, const engine::ui::ComputedNode&, const engine::ui::UiGlobalTransform&,
                      const engine::ui::InheritedVisibility&, const engine::ui::CalculatedClip*, const Action&>,
        engine::Res<engine::PrimaryWindow>,
        engine::Query<const engine::ui::ComputedNode&, const engine::ui::UiGlobalTransform&, engine::With<Battlefield>>,
        PlacedWith<BoardViewport>, PlacedWith<BlocksPointer>, PlacedWith<OverBoard>, PlacedWith<slider::SliderTrack>,
        engine::Query<const engine::ui::ComputedNode&, const engine::ui::UiGlobalTransform&,
                      engine::With<hangar::SortMenu>>,
        engine::Local<PointerHits>>;
    engine::Res<engine::ui::UiStack> ui_stack;
    engine::Res<engine::MouseButtons> mouse;
    engine::Query<engine::With<Button>, const engine::ui::ComputedNode&, const engine::ui::UiGlobalTransform&,
                  const engine::ui::InheritedVisibility&, const engine::ui::CalculatedClip*, const Action&>
        buttons;
    engine::Res<engine::PrimaryWindow> window;
    engine::Query<const engine::ui::ComputedNode&, const engine::ui::UiGlobalTransform&, engine::With<Battlefield>>
        battlefield;
    PlacedWith<BoardViewport> viewport;
    PlacedWith<BlocksPointer> blockers;
    PlacedWith<OverBoard> overlays;
    PlacedWith<slider::SliderTrack> tracks;
    engine::Query<const engine::ui::ComputedNode&, const engine::ui::UiGlobalTransform&, engine::With<hangar::SortMenu>>
        sort_menu;
    engine::Local<PointerHits> hits;  // this system's own

    // The first visible button that holds the point inside its clip; a blocker above ends the walk.
    std::optional<std::pair<engine::Entity, Action>> button_at(engine::ui::Vec2 point) const;
    std::optional<engine::Entity> slider_at(engine::ui::Vec2 point) const;
    bool on_board_backdrop(engine::ui::Vec2 point) const;
    // The board cell under the point, by geometry alone.
    std::optional<rules::Pos> cell_at(engine::ui::Vec2 point, rules::Size board) const;
    bool in_sort_menu(engine::ui::Vec2 point) const;
};

// The cell under a point in physical pixels, for a battlefield node of that size and global
// transform showing a board of that size.
std::optional<rules::Pos> cell_under(engine::ui::Vec2 node_size, const engine::ui::Affine2& global, rules::Size board,
                                     engine::ui::Vec2 point);

void outline_hovered_button(engine::Res<HoveredButton> hovered, engine::Commands commands,
                            engine::Query<engine::Entity> alive, engine::Local<std::optional<engine::Entity>> outlined);

inline constexpr engine::ui::Outline kHoverOutline{2.0f, 1.0f, engine::ui::Color::srgb(0.945f, 0.745f, 0.373f, 0.85f)};

}  // namespace zorv_game::screen
