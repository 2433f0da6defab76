/*
 * Builds the drifting sky as child nodes and works out where its moving parts stand at a given
 * time. spawn_void_sky() lays down three haze images, two hidden lightning bolts and the requested
 * number of small square motes, storing motion values in their components. haze_x() and mote_at()
 * derive a position from those values and the time alone, so no position is accumulated between
 * frames.
 */
#include "zorv_game/screen/pictures/void_sky.hpp"

#include <cmath>

namespace zorv_game::screen::title {

namespace ui = engine::ui;
using engine::layout::PositionType;
using engine::layout::percent;
using engine::layout::px;

namespace {

ui::Node placed(float width, float height) {
    ui::Node node;
    node.position = PositionType::Absolute;
    node.inset.top = px(0);
    node.width = px(width);
    node.height = px(height);
    return node;
}

}  // namespace

float frac_of(std::uint32_t index, float c) {
    // Keeps only the part after the decimal point, so an index always scatters to the same place:
    // index 2 with 0.618034 gives 1.236068, hence 0.236068.
    const float x = static_cast<float>(index) * c;
    return x - std::floor(x);
}

void spawn_void_sky(engine::ChildSpawner& sky, const Sprites& sprites, std::uint32_t motes) {
    constexpr float HAZE_TOPS[] = {-4.0f, 30.0f, 58.0f};
    constexpr float HAZE_SPEEDS[] = {9.0f, 6.0f, 11.0f};
    for (std::uint32_t k = 0; k < 3; ++k) {
        ui::Node node = placed(640, 360);
        node.inset.top = percent(HAZE_TOPS[k]);
        sky.spawn(node, Haze{HAZE_SPEEDS[k], 520.0f * static_cast<float>(k)}, ui::ImageNode{.image = sprites.void_haze},
                  ui::UiTransform{});
    }
    // An empty frame list falls back to a default handle, since front() must not be called on it.
    const ImageHandle first_bolt = sprites.rift_lightning.empty() ? ImageHandle{} : sprites.rift_lightning.front();
    for (std::uint32_t k = 0; k < 2; ++k)
        sky.spawn(placed(192, 320), RiftBolt{k}, ui::ImageNode{.image = first_bolt}, ui::UiTransform{},
                  ui::Visibility::Hidden);
    for (std::uint32_t i = 0; i < motes; ++i) {
        // About one mote in five is 3 px wide: index 2 gives 0.828 and passes, index 1 gives 0.414
        // and does not.
        const float side = frac_of(i, 0.414214f) > 0.8f ? 3.0f : 2.0f;
        ui::Node node = placed(side, side);
        node.inset.left = percent(100.0f * frac_of(i, 0.618034f));
        const float alpha = 0.45f + 0.45f * frac_of(i, 0.57f);
        const ui::Color colour = i % 4 == 1 ? ui::Color::srgb(0.42f, 0.9f, 0.88f, alpha) : ui::Color::srgb(0.7f, 0.52f, 1.0f, alpha);
        sky.spawn(node, ui::BackgroundColor{colour}, ui::UiTransform{},
                  Mote{22.0f * frac_of(i, 0.732051f) + 10.0f, 1000.0f * frac_of(i, 0.236068f),
                       14.0f * frac_of(i, 0.381966f) + 6.0f, 0.4f * frac_of(i, 0.12702f) + 0.25f});
    }
}

float haze_x(const Haze& haze, float t, float w) {
    // Runs from -640, where the 640 px image is just off the left edge, to w, then wraps.
    return std::round(std::fmod(t * haze.speed + haze.phase, 640.0f + w) - 640.0f);
}

ui::Vec2 mote_at(const Mote& mote, float t, float h) {
    // The value grows while the height is h + 10 minus it, so a mote rises from below the bottom
    // edge and starts again there.
    const float v = std::fmod(t * mote.speed + mote.phase, h + 10.0f);
    return {std::round(std::sin(t * mote.frequency + mote.phase) * mote.amplitude), std::round(h + 10.0f - v)};
}

}  // namespace zorv_game::screen::title
