#pragma once
// The match's wire form: the snake_case names of the rules' enumerations, the small checked
// conversions from wire fields to rules values, the server's match-state record to and from a
// rules match, and the board and settings fields every set-up passes through.
//
// Every parser is pure and returns the value or one lower-case sentence; nothing here stops the
// program on outside input.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "server_records/actions.hpp"
#include "server_records/board.hpp"
#include "server_records/match_state.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {

// Board choices of map generation and the computer opponent's strength, in wire order. Declared
// here ahead of map generation and the computer opponent, which take them.
enum class TerrainAmount : std::uint8_t { None, Light, Heavy };
enum class StreamChoice : std::uint8_t { Enabled, Disabled, Random };
enum class Difficulty : std::uint8_t { Novice, Intermediate, Expert };

std::string_view wire_name(TerrainAmount);
std::string_view wire_name(StreamChoice);
std::string_view wire_name(Difficulty);

}  // namespace zorv_rules::rules

namespace zorv_rules::wire {

using rules::Ability;
using rules::Buff;
using rules::CreatureKind;
using rules::Debuff;
using rules::Diagonal;
using rules::Difficulty;
using rules::Direction;
using rules::EffectKind;
using rules::Ending;
using rules::Kind;
using rules::Map;
using rules::MapChoice;
using rules::Mode;
using rules::ModeChoice;
using rules::Phase;
using rules::Pos;
using rules::StreamChoice;
using rules::Team;
using rules::TerrainAmount;

template <class T>
using Parsed = std::expected<T, std::string>;

// ---- names --------------------------------------------------------------------------------

// The text between double quotes, with \" \\ \t \r \n \0 and \u{..} for other unprintables.
std::string quoted_form(std::string_view text);

// Each fails with "unknown {label} {quoted text}"; names match exactly.
Parsed<Kind> parse_kind(std::string_view text);
Parsed<Map> parse_map(std::string_view text);
Parsed<MapChoice> parse_map_choice(std::string_view text);    // "random" is the random choice
Parsed<Mode> parse_mode(std::string_view text);
Parsed<ModeChoice> parse_mode_choice(std::string_view text);  // "random" is the random choice
Parsed<Phase> parse_phase(std::string_view text);
Parsed<Ending> parse_ending(std::string_view text);
Parsed<CreatureKind> parse_creature_kind(std::string_view text);
Parsed<TerrainAmount> parse_terrain_amount(std::string_view text);
Parsed<StreamChoice> parse_stream(std::string_view text);
Parsed<Direction> parse_direction(std::string_view text);
Parsed<Diagonal> parse_diagonal(std::string_view text);
// Ground, water, lava, ice or abyss; a flag base needs its squad and is read by from_state.
Parsed<rules::Tile::Variant> parse_tile(std::string_view text);
Parsed<EffectKind> parse_tile_effect(std::string_view text);
// An absent text is expert.
Parsed<Difficulty> parse_optional_difficulty(std::optional<std::string_view> text);

// Lenient lookups.
std::optional<Kind> bot_kind(std::string_view text);
Map map_or_default(std::optional<std::string_view> text);  // evergreen_forest when unknown
std::string_view map_choice_name(MapChoice choice);          // "random" when random
std::string_view mode_choice_name(ModeChoice choice);

// ---- field conversions --------------------------------------------------------------------

// "{name} {value} is out of range"
std::string out_of_range(std::string_view name, std::int64_t value);

// A wire number into an unsigned rules field of 8 bits, 32 bits (the default) or the platform
// size; a negative or too large number is refused with the field's name.
template <class To = std::uint32_t>
    requires std::is_unsigned_v<To>
Parsed<To> narrow(std::int32_t value, std::string_view name) {
    if (value < 0 || static_cast<std::uint64_t>(value) > std::numeric_limits<To>::max())
        return std::unexpected(out_of_range(name, value));
    return static_cast<To>(value);
}

// The column, then the row, must fit 8 bits; the board is the caller's to check.
Parsed<Pos> pos(const zorv_server_api::Position& position);

// The node's position in the kind's upgrade tree.
std::optional<std::size_t> upgrade_node(Kind kind, std::string_view id);

// The four action keys to one aimed action, none when they name none.
Parsed<std::optional<Ability>> ability(const std::optional<std::string>& direction,
                                       std::optional<std::int32_t> distance,
                                       const std::optional<zorv_server_api::Position>& target,
                                       std::optional<bool> repair);
// A second action must name one.
Parsed<Ability> action_ability(const zorv_server_api::FollowUpAction& action);
Parsed<std::optional<Ability>> follow_up(const std::optional<zorv_server_api::FollowUpAction>& action);

// The status part of a robot or creature.
struct Statuses {
    std::optional<Team> burn_team{};
    std::optional<Buff> buff{};
    std::optional<Debuff> debuff{};
    std::uint8_t buff_rounds = 0;
    std::uint8_t debuff_rounds = 0;
    friend bool operator==(const Statuses&, const Statuses&) = default;
};

Parsed<Statuses> statuses(const std::optional<std::string>& buff, const std::optional<std::string>& debuff,
                          std::optional<std::int32_t> burn_team, std::optional<std::int32_t> buff_rounds,
                          std::optional<std::int32_t> debuff_rounds, std::size_t squads);

// ---- board and settings fields ------------------------------------------------------------

// What a map's generated board may hold: one flag per creature kind of the map, in the map's
// order, then the stream and the terrain amount.
struct BoardChoices {
    std::array<bool, 3> creatures{true, true, true};
    StreamChoice stream = StreamChoice::Enabled;
    TerrainAmount terrain = TerrainAmount::Heavy;
    friend bool operator==(const BoardChoices&, const BoardChoices&) = default;
};

// The map's three creature kinds: kinds m, 2m + 4 and 2m + 5 for map number m.
std::array<CreatureKind, 3> map_creatures(Map map);

struct BoardFields {
    std::vector<std::string> disabled_creatures{};
    std::optional<std::string> stream{};   // absent: "enabled"
    std::optional<std::string> terrain{};  // absent: "heavy"
    friend bool operator==(const BoardFields&, const BoardFields&) = default;

    // No creature kind is left out while the map is still to be drawn.
    BoardFields for_random_map() const;
    Parsed<BoardChoices> board(Map map) const;
};

struct SettingsFields {
    std::optional<std::uint64_t> creatures{};
    std::optional<std::uint32_t> score_to_win{};  // 0: no score to win
    std::optional<std::uint32_t> round_limit{};   // 0: no round limit
    std::optional<std::uint32_t> respawn_rounds{};
    std::optional<std::uint32_t> flag_reset_rounds{};
    std::optional<std::uint32_t> area_move_rounds{};
    std::optional<std::uint32_t> tower_health{};
    std::optional<std::uint8_t> area_size{};
    std::optional<bool> respawns{};
    std::optional<bool> step_resets_flag{};
    std::optional<bool> flags_reset_with_time{};
    std::optional<bool> flag_home_to_score{};
    std::optional<bool> area_moves{};
    std::optional<bool> tower_eliminates{};
    friend bool operator==(const SettingsFields&, const SettingsFields&) = default;

    Parsed<rules::Settings> settings(Mode mode, std::size_t squads) const;
    // A random choice ignores the mode-specific fields and uses their defaults.
    Parsed<rules::Settings> settings_for(ModeChoice choice, Mode default_mode, std::size_t squads) const;
};

// ---- the match state ----------------------------------------------------------------------

// The four action keys of one aimed action.
zorv_server_api::FollowUpAction action(Ability ability);

// The one canonical record that client and server compare.
zorv_server_api::MatchState to_state(const rules::Match& match);

// A server state into a checked rules match, or the first fault's sentence.
Parsed<rules::Match> from_state(const zorv_server_api::MatchState& state);

// The list readers of from_state; each stops at its first failing entry.
Parsed<std::vector<rules::Bot>> parse_robots(const std::vector<zorv_server_api::Robot>& robots, rules::Size size,
                                             std::size_t squads);
Parsed<std::vector<rules::Creature>> parse_creatures(const std::vector<zorv_server_api::Creature>& creatures,
                                                     rules::Size size, std::size_t squads);
Parsed<std::vector<rules::Item>> parse_items(const std::vector<zorv_server_api::Item>& items, rules::Size size,
                                             std::size_t squads);
// "wreck" pieces have no rules value and are left out.
Parsed<std::vector<rules::Terrain>> parse_terrain(const std::vector<zorv_server_api::Terrain>& terrain,
                                                  rules::Size size, std::size_t squads);
Parsed<std::vector<rules::QueuedAction>> parse_queued_actions(
    const std::vector<zorv_server_api::QueuedAction>& actions, std::size_t robots, std::size_t creatures,
    std::size_t command_slots);

}  // namespace zorv_rules::wire
