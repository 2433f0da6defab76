/*
 * Steps picture animations by elapsed time and colours the coordinate labels of the hovered cell.
 * animate_flow and animate_loops both go through show, where the component type picks the rate and
 * frame_at picks the frame. The constructors of Flow and Looping refuse an empty list, because
 * frame_at takes a remainder by the number of frames.
 */
#include "zorv_game/screen/pictures/animate.hpp"

#include <utility>

#include "engine/check.hpp"
#include "zorv_game/screen/pictures/geometry.hpp"

namespace zorv_game::screen {

namespace ui = engine::ui;

namespace {

std::vector<engine::Handle<engine::Image>> checked(std::vector<engine::Handle<engine::Image>> frames, const char* what) {
    engine::ensure(!frames.empty(), what);
    return frames;
}

float animation_rate(const Flow&) { return 4.0f; }
float animation_rate(const Looping& loop) { return loop.rate; }

// Takes the image for writing only when the frame changes, so still nodes show no change.
template <class Frames>
void show(const Frames& nodes, const engine::Query<ui::ImageNode&>& images, float t) {
    // The image in `nodes` is read-only and serves for the comparison; `images` gives write access
    // to the same entity.
    for (auto [entity, animation, image] : nodes) {
        const auto& frames = animation.frames;
        const engine::Handle<engine::Image> frame = frames[frame_at(animation_rate(animation), t, frames.size())];
        if (image.image != frame)
            if (auto written = images.get(entity)) written.write().image = frame;
    }
}

}  // namespace

Flow::Flow(std::vector<engine::Handle<engine::Image>> frames) : frames(checked(std::move(frames), "a flow needs at least one frame")) {}

Looping::Looping(std::vector<engine::Handle<engine::Image>> frames, float rate)
    : frames(checked(std::move(frames), "a looping animation needs at least one frame")), rate(rate) {}

// At rate 4 and t = 2.6, the product 10.4 becomes 10, and with 3 frames 10 % 3 gives frame 1. n
// must not be 0.
std::size_t frame_at(float rate, float t, std::size_t n) {
    const float product = rate * t;
    // Truncation toward zero into an unsigned 64-bit value; negatives and NaN give 0.
    std::uint64_t whole = 0;
    // The bound is 2 to the power 64. Converting a float that large to a 64-bit integer is
    // undefined, so the maximum is set directly.
    if (product >= 18446744073709551616.0f) {
        whole = UINT64_MAX;
    } else if (product > 0.0f) {
        whole = static_cast<std::uint64_t>(product);
    }
    return static_cast<std::size_t>(whole % n);
}

engine::EntityCommands spawn_flow(engine::ChildSpawner& spawner, std::vector<engine::Handle<engine::Image>> frames,
                                  std::int8_t x, std::int8_t y, FlowRect rect) {
    // Flow checks this too, but only after frames.front() below, which is undefined on an empty
    // vector.
    engine::ensure(!frames.empty(), "spawn_flow needs at least one frame");
    const ui::Vec2 anchor = cell_centre(x, y);
    ui::Node node;
    node.position = engine::layout::PositionType::Absolute;
    // dx and dy lead from the cell centre to the top left corner, so a 20 by 20 picture is centred
    // with -10 and -10.
    node.inset.left = engine::layout::px(anchor.x + rect.dx);
    node.inset.top = engine::layout::px(anchor.y + rect.dy);
    node.width = engine::layout::px(rect.width);
    node.height = engine::layout::px(rect.height);
    const engine::Handle<engine::Image> first = frames.front();
    return spawner.spawn(node, ui::ImageNode{.image = first}, Flow{std::move(frames)});
}

void animate_flow(engine::Res<engine::Time> time, engine::Query<engine::Entity, const Flow&, const ui::ImageNode&> nodes,
                  engine::Query<ui::ImageNode&> images) {
    show(nodes, images, time->elapsed_secs());
}

void animate_loops(engine::Res<engine::Time> time, engine::Query<engine::Entity, const Looping&, const ui::ImageNode&> nodes,
                   engine::Query<ui::ImageNode&> images) {
    show(nodes, images, time->elapsed_secs());
}

void light_coordinates(engine::Res<Hover> hover, engine::Query<const Coordinate&, ui::Text&> labels) {
    for (auto [coordinate, text] : labels) {
        const auto& cell = hover->cell;
        // Axis 0 labels follow the cell's y and the others its x; with no hovered cell none is
        // lit.
        const bool lit = cell && coordinate.index == (coordinate.axis == 0 ? cell->y : cell->x);
        const ui::Color colour = lit ? kLabelLit : kLabelColor;
        // The empty check guards front() here and in the write below, and labels that already have
        // the colour are not written.
        if (text->spans.empty() || text->spans.front().color == colour) continue;
        text.write().spans.front().color = colour;
    }
}

}  // namespace zorv_game::screen
