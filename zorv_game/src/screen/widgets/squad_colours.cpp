/*
 * Looks up a squad's colour scheme and primary colour in the state, and falls back to a default
 * for a squad index past the end of the schemes.
 */
#include "zorv_game/screen/widgets/squad_colours.hpp"

#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen {

namespace ui = engine::ui;

ColorScheme squad_scheme(const State& state, rules::Team squad) {
    return squad < state.schemes.size() ? state.schemes[squad] : default_schemes(1).front();
}

ui::Color squad_primary(const State& state, rules::Team squad) {
    if (squad >= state.schemes.size()) return FALLBACK_PRIMARY;
    const auto& rgb = state.schemes[squad].primary.rgb;
    return ui::Color::srgb(rgb[0], rgb[1], rgb[2], 1.0f);
}

}  // namespace zorv_game::screen
