#pragma once
// Small pieces the lobby and matchmaking builders share.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/palette.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::lobby {

engine::ui::Color rgb(const palette::NamedColor& colour, float alpha = 1.0f);

// "NOVICE", "INTERMEDIATE" or "EXPERT"; a text that names none reads EXPERT.
std::string_view difficulty_label(const std::optional<std::string>& text);

// The robot kinds the ids name, skipping ids that name none; only when exactly three remain.
std::optional<std::array<zorv_rules::rules::Kind, 3>> squad_kinds(const std::vector<std::string>& ids);

// A menu card: the kit's panel with the raised border around the layout.
void card_panel(engine::ChildSpawner& parent, engine::ui::Node layout,
                const std::function<void(engine::ChildSpawner&)>& fill, engine::Entity* made = nullptr);
// A full-width bar, 6 px below the content above, its two ends pushed apart.
void bottom_bar(engine::ChildSpawner& card, const std::function<void(engine::ChildSpawner&)>& fill);
// Takes the free width of a row.
void spacer(engine::ChildSpawner& row);

}  // namespace zorv_game::screen::lobby
