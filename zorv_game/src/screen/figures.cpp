/*
 * Builds the two tinted image layers that make up a robot figure. robot_art checks the kind and
 * highlight, then has tinted colour the body with the scheme's primary and the accents with its
 * secondary.
 */
#include "zorv_game/screen/figures.hpp"

#include <array>

#include "engine/check.hpp"

namespace zorv_game::screen {
namespace ui = engine::ui;
namespace {

struct Mix {
    ui::Color target;
    float factor;
};

// By highlight: the colour both layers are drawn toward, and how far.
constexpr std::array<Mix, 4> kHighlights{{
    {{0, 0, 0, 1}, 0.0f},
    {{0, 0, 0, 1}, 0.38f},
    {{0.035f, 0.1f, 0.09f, 1}, 0.55f},
    {{1, 1, 1, 1}, 0.45f},
}};

// Moves each channel part of the way to the highlight's target: at factor 0.45 toward 1, a channel
// of 0.2 becomes 0.2 + 0.8 * 0.45 = 0.56. Alpha comes from the look, not from the target.
ui::Color tinted(const palette::NamedColor& colour, const FigureLook& look) {
    ui::Color c{colour.rgb[0], colour.rgb[1], colour.rgb[2], 1.0f};
    if (look.highlight != Highlight::None) {
        const Mix& m = kHighlights[static_cast<std::size_t>(look.highlight)];
        c.r += (m.target.r - c.r) * m.factor;
        c.g += (m.target.g - c.g) * m.factor;
        c.b += (m.target.b - c.b) * m.factor;
    }
    return c.with_alpha(look.alpha);
}

}  // namespace

RobotArt robot_art(const FigureLook& look, const Sprites& sprites) {
    engine::ensure(look.kind < sprites.bodies.size(), "a robot kind has body art");
    // tinted uses the highlight as a table index without a check of its own, so this has to run
    // first.
    engine::ensure(static_cast<std::size_t>(look.highlight) < kHighlights.size(), "a figure highlight is known");
    ui::Node fill;
    // Absolute placement at full size lays the accents exactly over the body without taking up
    // layout space.
    fill.position = engine::layout::PositionType::Absolute;
    fill.inset.left = engine::layout::px(0);
    fill.inset.top = engine::layout::px(0);
    fill.width = engine::layout::percent(100);
    fill.height = engine::layout::percent(100);
    return RobotArt{
        ui::ImageNode{sprites.bodies[look.kind], tinted(look.scheme.primary, look)},
        FillLayer{fill, ui::ImageNode{sprites.accents[look.kind], tinted(look.scheme.secondary, look)}},
    };
}

void creature_portrait(engine::ChildSpawner& spawner, const Sprites&, rules::CreatureKind, ui::Color, ui::Color,
                       float size) {
    ui::Node n;
    n.width = engine::layout::px(size);
    n.height = engine::layout::px(size);
    n.shrink = 0.0f;
    spawner.spawn(n);
}

}  // namespace zorv_game::screen
