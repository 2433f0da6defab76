/*
 * Builds the two-layer art of robots and creatures: a body image and an accent layer that fills
 * the same box. Robots take their colours from the look's scheme, highlight and alpha, while
 * creatures multiply a colour by a tint.
 */
#include "zorv_game/screen/pictures/figure_art.hpp"

#include "engine/check.hpp"
#include "engine/render.hpp"

namespace zorv_game::screen {
namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::px;

namespace {

// The highlight indexes SHADE_MIXES unchecked, so robot_art checks it first. The look's alpha
// replaces the colour's own.
ui::Color tinted(const palette::NamedColor& colour, const FigureLook& look) {
    ui::Color c{colour.rgb[0], colour.rgb[1], colour.rgb[2], 1.0f};
    if (look.highlight != Highlight::None) {
        // A highlight draws both layers toward the shade of the same number.
        const ShadeMix& m = SHADE_MIXES[static_cast<std::size_t>(look.highlight)];
        // Moves the channel part of the way: 0.2 toward 1.0 with factor 0.5 gives 0.6.
        c.r += (m.target.r - c.r) * m.factor;
        c.g += (m.target.g - c.g) * m.factor;
        c.b += (m.target.b - c.b) * m.factor;
    }
    return c.with_alpha(look.alpha);
}

// Absolute placement takes the layer out of the flow, so it covers its parent without pushing
// siblings aside.
ui::Node filling() {
    ui::Node fill;
    fill.position = engine::layout::PositionType::Absolute;
    fill.inset.left = px(0);
    fill.inset.top = px(0);
    fill.width = percent(100);
    fill.height = percent(100);
    return fill;
}

// In linear light and back, so colours multiply as light does.
ui::Color to_linear(ui::Color c) {
    using engine::render::srgb_to_linear;
    return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b), c.a};
}
ui::Color to_srgb(ui::Color c) {
    using engine::render::linear_to_srgb;
    return {linear_to_srgb(c.r), linear_to_srgb(c.g), linear_to_srgb(c.b), c.a};
}

}  // namespace

engine::EntityCommands fill_layer(engine::ChildSpawner& spawner, ImageHandle image, ui::Color color) {
    return spawner.spawn(filling(), ui::ImageNode{.image = image, .tint = color});
}

// Both checks must precede the lookups, since operator[] tests no bounds.
RobotArt robot_art(const FigureLook& look, const Sprites& sprites) {
    engine::ensure(look.kind < sprites.bodies.size(), "a robot kind has body art");
    engine::ensure(static_cast<std::size_t>(look.highlight) < SHADE_MIXES.size(), "a figure highlight is known");
    return RobotArt{
        ui::ImageNode{sprites.bodies[look.kind], tinted(look.scheme.primary, look)},
        FillLayer{filling(), ui::ImageNode{sprites.accents[look.kind], tinted(look.scheme.secondary, look)}},
    };
}

// The body shows the tint alone; only the accent carries the colour.
CreatureArt creature_art(rules::CreatureKind kind, ui::Color colour, ui::Color tint,
                         std::span<const std::pair<ImageHandle, ImageHandle>> art) {
    const auto k = static_cast<std::size_t>(kind);
    engine::ensure(k < art.size(), "a creature kind has creature art");
    const ui::Color c = to_linear(colour), t = to_linear(tint);
    // Multiplying in linear light gives another result than multiplying the stored values: 0.5 by
    // 0.5 comes back as about 0.24, not 0.25. Alpha is multiplied as it is.
    const ui::Color accent{c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
    return CreatureArt{
        ui::ImageNode{art[k].first, to_srgb(t)},
        FillLayer{filling(), ui::ImageNode{art[k].second, to_srgb(accent)}},
    };
}

}  // namespace zorv_game::screen
