#pragma once
// The order strip's rows: the deploy order, the command slots with the next round's order,
// and the queued actions, with the card geometry the board's queue slide shares.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "zorv_game/screen/hud/frame.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen {

// A card of the action queue; the queue slide moves it by its left offset.
struct ActionCard {};

}  // namespace zorv_game::screen

namespace zorv_game::screen::hud {

enum class Section : std::uint8_t { Deploy, Commands, Actions };

struct CardGeometry {
    float width = 0.0f;
    float gap = 0.0f;
    float title = 0.0f;       // width of the row's title box
    std::uint8_t layout = 0;  // 0 wide, 1 medium, 2 compact
    friend bool operator==(const CardGeometry&, const CardGeometry&) = default;
};

// One geometry for both rows of a phase, so their cards line up. An unmeasured strip (below
// 1 px) counts as 900 px.
CardGeometry queue_geometry(const rules::Match& match, float strip_width,
                            const std::optional<std::vector<rules::Team>>& next_order);

// One strip of the order panel: its title, the lane of cards and, between rounds, the next
// round's order.
void queue_row(engine::ChildSpawner& panel, const State& state, const Sprites& sprites, Section section,
               float strip_width, const std::optional<std::vector<rules::Team>>& next_order);
// The card of a slot (sections 0 and 1) or of a robot's queued action (section 2).
void queue_card(engine::ChildSpawner& lane, const State& state, const Sprites& sprites, Section section, std::size_t index,
                const CardGeometry& geometry);
void creature_card(engine::ChildSpawner& lane, const State& state, const Sprites& sprites, std::size_t action,
                   std::size_t creature, const CardGeometry& geometry);
// The frame every card shares; returns the card, into which the caller builds its content.
engine::Entity card_frame(engine::ChildSpawner& parent, float width, bool vertical, bool highlighted, Color accent,
                          std::optional<float> left);
// How far the action cards stand left of their place: -(w + g)(1 - p)^2 with p the slide
// clock's progress, 0 without a clock.
float slide_offset(const State& state, const CardGeometry& geometry);

}  // namespace zorv_game::screen::hud

namespace zorv_game::screen {

// The action-queue cards ease in from one card pitch to the left over the order timer.
void slide_action_queue(engine::Res<State> state, engine::Res<hud::StripWidth> width,
                        engine::Query<engine::ui::Node&, engine::With<ActionCard>> cards);

}  // namespace zorv_game::screen
