#pragma once
// The turn banner over the board, the end panel of a finished match, and the score display
// the end panel and the squad lists share. Builders only; they keep no state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/commands.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen::hud {

// The turn clock's text node; the clock finds it by this.
struct TurnClock {};

// A squad's colour: its scheme's primary at alpha 1, coral without a scheme.
Color squad_colour(const State& state, rules::Team squad);
// A squad's scheme, the fallback one beyond the list.
ColorScheme squad_scheme(const State& state, rules::Team squad);

// The banner's lit tab, title, subtitle and colour for the live match's phase.
struct BannerFace {
    std::optional<std::uint8_t> tab{};
    std::string title;
    std::string subtitle;
    Color colour{};
    friend bool operator==(const BannerFace&, const BannerFace&) = default;
};
BannerFace banner_face(const State& state);

// The tab row, then the title pill (dot, title, subtitle, and the hidden clock in the Command
// phase of an online match).
void turn_banner(engine::ChildSpawner& panel, std::optional<std::uint8_t> tab, Color colour, std::string_view title,
                 std::string_view subtitle, const rules::Match& match, const State& state);

// The objective image of the match mode, then the staged score at z + 1 px.
void score_display(engine::ChildSpawner& row, const State& state, const Sprites& sprites, rules::Team squad, float z);

void end_panel(engine::ChildSpawner& veil, std::string_view title, Color colour, const rules::Match& match,
               const State& state, const Sprites& sprites);

// Why the match ended, in one line.
std::string victory_reason(const rules::Match& match);

}  // namespace zorv_game::screen::hud
