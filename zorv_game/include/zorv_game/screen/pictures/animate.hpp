#pragma once
// Frame animations and the coordinate-label light: small per-frame systems that change one
// property of the nodes that carry their component, as a pure function of the clock, and
// write only on a change.

#include <cstdint>
#include <vector>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/core/hover.hpp"

namespace zorv_game::screen {

// A stream tile's or fall's animation at four frames a second.
struct Flow {
    std::vector<engine::Handle<engine::Image>> frames;
    explicit Flow(std::vector<engine::Handle<engine::Image>> frames);
    friend bool operator==(const Flow&, const Flow&) = default;
};

// A looping animation at its own rate (frames a second).
struct Looping {
    std::vector<engine::Handle<engine::Image>> frames;
    float rate = 12.0f;
    Looping(std::vector<engine::Handle<engine::Image>> frames, float rate);
    friend bool operator==(const Looping&, const Looping&) = default;
};

// A coordinate label: axis 0 a row letter, 1 a column number; index the row or column.
struct Coordinate {
    std::uint8_t axis = 0;
    std::int8_t index = 0;
    friend bool operator==(Coordinate, Coordinate) = default;
};

inline constexpr engine::ui::Color kLabelColor = engine::ui::Color::srgb(1.0f, 0.953f, 0.796f, 0.42f);
inline constexpr engine::ui::Color kLabelLit = engine::ui::Color::srgb(0.945f, 0.745f, 0.373f, 1.0f);

// floor(rate * t) mod n, the floor truncating to an unsigned 64-bit value (negatives give 0).
std::size_t frame_at(float rate, float t, std::size_t n);

// A flow node at cell (x, y) offset by (dx, dy), of the given size, showing frames[0].
struct FlowRect {
    float dx = 0.0f, dy = 0.0f, width = 0.0f, height = 0.0f;
};
engine::EntityCommands spawn_flow(engine::ChildSpawner& spawner, std::vector<engine::Handle<engine::Image>> frames,
                                  std::int8_t x, std::int8_t y, FlowRect rect);

void animate_flow(engine::Res<engine::Time> time,
                  engine::Query<engine::Entity, const Flow&, const engine::ui::ImageNode&> nodes,
                  engine::Query<engine::ui::ImageNode&> images);
void animate_loops(engine::Res<engine::Time> time,
                   engine::Query<engine::Entity, const Looping&, const engine::ui::ImageNode&> nodes,
                   engine::Query<engine::ui::ImageNode&> images);
void light_coordinates(engine::Res<Hover> hover, engine::Query<const Coordinate&, engine::ui::Text&> labels);

}  // namespace zorv_game::screen
