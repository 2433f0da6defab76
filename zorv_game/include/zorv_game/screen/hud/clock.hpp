#pragma once
// The time-bound parts of the match screen that move between panel rebuilds: the turn clock
// in the banner, the draining stroke around the ready button, and the order strip's measured
// width. The systems only change values of existing nodes, each only when it differs.

#include <cstdint>
#include <functional>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/hud/banner.hpp"
#include "zorv_game/screen/hud/frame.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen::hud {

// Seconds since the Unix epoch, 0 before it. The online deadlines are wall-clock times, which
// the engine's steady clocks cannot compare with; tests replace the function.
double system_seconds();
struct WallClock {
    std::function<double()> now = system_seconds;
};

// The side of the ready button a stroke node covers: 0 top, 1 right, 2 bottom, 3 left.
struct ReadyEdge {
    std::uint8_t side = 0;
    friend bool operator==(ReadyEdge, ReadyEdge) = default;
};

inline constexpr float READY_WIDTH = 200.0f;
inline constexpr float READY_HEIGHT = 44.0f;

// Online: this player is ready, or its ready command is in flight or queued.
bool waiting(const State& state);

// The ready control: a 200 x 44 container with the face, and in an online match the four
// stroke nodes over its edge.
void ready_button(engine::ChildSpawner& parent, const State& state);

// The stroke's side lengths for the fraction left, shared clockwise from the top-left corner.
struct Stroke {
    float top = 0.0f, right = 0.0f, bottom = 0.0f, left = 0.0f;
    friend bool operator==(Stroke, Stroke) = default;
};
Stroke stroke_for(float fraction);

void tick_turn_clock(engine::Res<State> state, engine::Res<WallClock> clock,
                     engine::Query<engine::ui::Node&, engine::ui::Text&, engine::ui::BackgroundColor&,
                                   engine::ui::BorderColor&, engine::With<TurnClock>>
                         clocks);
void drain_ready_stroke(engine::Res<State> state, engine::Res<WallClock> clock,
                        engine::Query<const ReadyEdge&, engine::ui::Node&> edges);
void measure_strip(engine::ResMut<StripWidth> width,
                   engine::Query<const engine::ui::ComputedNode&, engine::With<OrderPanel>> strips);

}  // namespace zorv_game::screen::hud
