#pragma once
// The tutorial spotlight: draws the coach's card over the match screen, dims the window around
// the control or tile its hint points at and outlines that target with a pulsing frame. It only
// moves the coach layer's nodes; a still spotlight writes nothing but the frame's colour.

#include <array>
#include <optional>
#include <utility>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "engine/ui_plugin.hpp"
#include "engine/window_plugin.hpp"
#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/tutorial/coach.hpp"

namespace zorv_game::screen::tutorial {

// What the spotlight measures: the window, the UI stack, the buttons and the board field.
struct Screen {
    using Buttons = engine::Query<engine::With<Button>, const Action&, const engine::ui::ComputedNode&,
                                  const engine::ui::UiGlobalTransform&, const engine::ui::InheritedVisibility&>;
    using Board = engine::Query<const engine::ui::ComputedNode&, const engine::ui::UiGlobalTransform&, engine::With<Battlefield>>;
    using Params = engine::Params<engine::Res<engine::PrimaryWindow>, engine::Res<engine::ui::UiStack>, Buttons, Board>;
    engine::Res<engine::PrimaryWindow> window;
    engine::Res<engine::ui::UiStack> stack;
    Buttons buttons;
    Board board;
};

// The board field node as the card anchor reads it: computed size and global transform, physical px.
struct BoardNode {
    engine::ui::Vec2 size{};
    engine::ui::Affine2 global{};
};

// A box in logical px: left, top, width, height.
struct Box {
    float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
    friend bool operator==(Box, Box) = default;
};

// The logical window size: physical size over the scale factor, or over its override.
engine::ui::Vec2 logical_size(const engine::PrimaryWindow& window);
float scale_of(const engine::PrimaryWindow& window);

// Tile (x, y) of a board of that size, mapped through the field node to logical px; not grown.
engine::ui::Rect tile_rect(zorv_rules::rules::Size board, Tile tile, const BoardNode& field, float scale);
// The topmost visible button whose action the control matches, in logical px; not grown.
std::optional<engine::ui::Rect> control_rect(const Screen& screen, const Control& control, float scale);

// The four shades around the rectangle in a window of that size: top, bottom, left, right.
std::array<Box, 4> shade_boxes(const engine::ui::Rect& spot, engine::ui::Vec2 window);
// The frame's pulse: 0.55 + 0.45 |sin(4 s)|.
float frame_alpha(float seconds);
// The board's top-right corner, or its bottom-right one when the card would cover `avoid`.
engine::ui::Vec2 card_anchor(const std::optional<BoardNode>& field, float scale, engine::ui::Vec2 window, float card_height,
                             const std::optional<engine::ui::Rect>& avoid);
// The card's left and top, clamped into the window; a control rectangle places it beside the control.
engine::ui::Vec2 card_position(const std::optional<engine::ui::Rect>& spot, bool control, const std::optional<BoardNode>& field,
                               float scale, engine::ui::Vec2 window, float card_height);

// Writes the four pixel values into the node, keeping its other fields; marks a change only
// when one differs.
void place(engine::Mut<engine::ui::Node>& node, float left, float top, float width, float height);

void spotlight(engine::Commands commands, engine::Res<Coach> coach, engine::Res<State> state, engine::Res<engine::Time> time,
               Screen screen, engine::Query<engine::ui::Visibility&, engine::With<CoachLayer>> layers,
               engine::Query<const Shade&, engine::ui::Node&, engine::ui::Visibility&> shades,
               engine::Query<engine::ui::Node&, engine::ui::BorderColor&, engine::ui::Visibility&, engine::With<Frame>> frames,
               engine::Query<engine::Entity, engine::ui::Node&, const engine::ui::ComputedNode&, engine::With<Card>> cards,
               engine::Local<bool> texts_stale);

}  // namespace zorv_game::screen::tutorial
