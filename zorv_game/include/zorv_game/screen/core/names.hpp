#pragma once
// Display names of the pieces on the board, and the label of a robot off the board.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ui.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {

// The kind's name, numbered "X 1", "X 2" in match order when its squad has two or more.
std::string robot_name(const zorv_rules::rules::Match& match, std::size_t robot);
// The kind's name, numbered when the match holds two or more creatures of that kind.
std::string creature_name(const zorv_rules::rules::Match& match, std::size_t creature);
std::vector<std::string> piece_names(std::span<const zorv_rules::rules::Piece> pieces, const zorv_rules::rules::Match& match);
std::string_view name(zorv_rules::rules::CreatureKind kind);
std::string_view name(zorv_rules::rules::TerrainKind::Variant kind);
// "DESTROYED", "BACK IN n" or "REDEPLOY", with its colour.
std::pair<std::string, engine::ui::Color> fallen_status(const zorv_rules::rules::Match& match, std::size_t robot);

}  // namespace zorv_game::screen
