#pragma once
// The attack-pattern preview of the hangar's robot details: which cells of a 7 by 7 grid
// around the robot an attack reaches, the lit grid with its effect marker, the placeholder
// grid of a locked robot, and the pattern's title, rules text and effect sentence.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "account_records/hangar.hpp"
#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/palette.hpp"

namespace zorv_game::screen {
struct Sprites;
}

namespace zorv_game::screen::hangar {

// Side of one grid cell and the gap between cells, px.
inline constexpr float PATTERN_CELL = 16.0f;
inline constexpr float PATTERN_GAP = 2.0f;

// Cell (x, y) of the grid, robot at (0, 0), y growing south. `extra` lengthens lane reach
// (the ram dashes 2 tiles further).
bool reaches(const zorv_server_api::AttackPattern& pattern, std::int32_t extra, std::int32_t x, std::int32_t y);

// 2 for the ram, 0 for every other id (also one that names no kind).
std::int32_t extra_reach(std::string_view definition_id);

// The reached cell's alpha; the cell at distance |x| + |y|.
float reached_alpha(std::string_view type, std::int32_t distance);

// The unlit grid of a locked robot: cell (x, y)'s alpha, fading out from the centre.
float plan_alpha(std::int32_t x, std::int32_t y);

// The picture the attack's effect leaves on the reached cells, first match wins; none without one.
std::optional<engine::ui::ImageId> effect_marker(const zorv_server_api::BotAttack& attack, const Sprites& sprites);

// Whether a reached cell carries the marker: every one for the area patterns, otherwise those at
// the shown reach.
bool marks(const zorv_server_api::AttackPattern& pattern, std::int32_t extra, std::int32_t x, std::int32_t y);

struct PatternWords {
    std::string_view title;
    std::string description;
    friend bool operator==(const PatternWords&, const PatternWords&) = default;
};

PatternWords pattern_words(const zorv_server_api::AttackPattern& pattern);
// The status or terrain effect the attack leaves, as one or two sentences.
std::optional<std::string> effect_words(const zorv_server_api::BotAttack& attack);

// The lit grid with the robot in the centre cell.
void pattern(engine::ChildSpawner& parent, const zorv_server_api::BotDefinition& definition,
             const palette::ColorScheme& colours, const Sprites& sprites);
// The placeholder grid: nothing reached, no robot, no marker.
void plan_grid(engine::ChildSpawner& parent, engine::ui::Color colour);

}  // namespace zorv_game::screen::hangar
