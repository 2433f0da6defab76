#pragma once
// The squad list inside a roster panel: a header with the squad's name, tags, energy and
// score, then one card per robot with its portrait, stats, statuses and state word. Clicking
// a card selects the robot, or picks its kind while robots are being placed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/commands.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen::hud {

// What the roster rebuild hands the squad list.
struct SquadListArgs {
    std::vector<std::size_t> robots;  // the squad's robot indices, in order
    std::uint8_t level = 0;           // 0 large, 1 medium, 2 compact
    Color colour{};
    bool turn = false;                // the squad acts now, in Deploy or Command
    rules::Team squad = 0;
    float title_size = 0.0f;
    std::string summary;
    float score_size = 0.0f;
};

// The robot indices of squad s, in increasing order.
std::vector<std::size_t> panel_rows(const rules::Match& match, rules::Team squad);

void squad_list(engine::ChildSpawner& box, const SquadListArgs& args, const State& state, const Sprites& sprites);

// How one robot's card is drawn.
struct CardState {
    std::optional<std::pair<std::string, Color>> word{};
    bool muted = false;
    bool deployable = false;  // the local player places it now
    bool able = false;        // it may take the acting squad's slot
    bool selected = false;
    bool viewing = false;
    friend bool operator==(const CardState&, const CardState&) = default;
};
CardState card_state(const State& state, std::size_t robot);

// "PUNCH BOT" shows as PUNCH: the name without its first " BOT".
std::string short_name(std::string name);

void squad_card(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, std::size_t robot,
                std::uint8_t level);
// Stat icons at size + 3 and numbers at size; raised values in gold.
void stat_line(engine::ChildSpawner& parent, const Sprites& sprites, const rules::Bot& bot, bool movement, bool damage,
               float size, Color colour);
// The flag of the squad whose flag the robot carries; nothing when it carries none.
void carried_flag(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, const rules::Bot& bot,
                  float size);
// The energy icon at s + 2 px and the amount in the monospace face at s + 1 px, gold.
void energy_amount(engine::ChildSpawner& parent, const Sprites& sprites, float size, std::uint32_t amount);

}  // namespace zorv_game::screen::hud
