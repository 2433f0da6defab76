/*
 * Spawns flipbook effects as hidden image nodes, one for the body and one for the accent, and
 * works out for a given time which frame shows and how far it has moved.
 */
#include "zorv_game/screen/pictures/effect.hpp"

#include <algorithm>

#include "zorv_game/screen/pictures/geometry.hpp"

namespace zorv_game::screen::combat {

namespace ui = engine::ui;

namespace {

// floor as an unsigned truncation; negatives and NaN give 0.
std::uint64_t whole(float v) { return v > 0.0f ? static_cast<std::uint64_t>(v) : 0; }

// The box is a square centred on the spot. frames must not be empty, which spawn_effect checks
// before each call.
void spawn_layer(engine::ChildSpawner& spawner, const std::vector<engine::Handle<engine::Image>>& frames, ui::Color tint,
                 const EffectSpot& spot, float size) {
    const ui::Node node = absolute_box(spot.at.x - size / 2.0f, spot.at.y - size / 2.0f, size, size);
    ui::UiTransform transform;
    transform.rotation = spot.angle;
    transform.scale = {spot.stretch, 1.0f};
    spawner.spawn(node, ui::ImageNode{frames.front(), tint}, transform, ui::Visibility::Hidden,
                  Effect{frames, spot.travel, spot.start, spot.end, spot.arc, spot.looping});
}

}  // namespace

// Without a tint the body layer is left out, but the accent layer still appears.
void spawn_effect(engine::ChildSpawner& spawner, const Flipbook& book, const EffectSpot& spot, ui::Color accent) {
    if (!book.frames.empty() && spot.tint) spawn_layer(spawner, book.frames, *spot.tint, spot, book.size);
    if (!book.accents.empty()) spawn_layer(spawner, book.accents, accent, spot, book.size);
}

// The end time itself is already invisible. With 8 frames, start 1, end 3 and k 2, local is 1 and
// span 2, which gives frame 4 and p 0.5.
EffectFrame effect_at(const Effect& e, float k) {
    EffectFrame out;
    out.visible = e.start <= k && k < e.end;
    const float local = k - e.start, span = e.end - e.start;
    const std::size_t n = std::max<std::size_t>(e.frames.size(), 1);
    if (e.looping)
        out.frame = static_cast<std::size_t>(whole(local * 12.0f) % n);
    else
        out.frame = static_cast<std::size_t>(std::min<std::uint64_t>(whole(static_cast<float>(n) * local / span), n - 1));
    // Motion in steps of 1/24 s.
    const float p = span > 0.0f ? std::min(static_cast<float>(whole(local * 24.0f)) / 24.0f / span, 1.0f) : 0.0f;
    // The arc term is zero at both ends and lifts by exactly arc at p 0.5.
    out.translation = {e.travel.x * p, e.travel.y * p - 4.0f * e.arc * p * (1.0f - p)};
    return out;
}

}  // namespace zorv_game::screen::combat
