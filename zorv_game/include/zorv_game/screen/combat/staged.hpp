#pragma once
// The match as shown at the volley clock K. While an event is staged the live match already
// holds its result; these queries choose between it and the copy taken before the event, so a
// unit keeps its old health and cell until its blow lands. Without that copy every value that
// would come from it comes from the live match.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "zorv_game/screen/core/volley.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen::combat {

// The volley clock: seconds since the current event was staged.
float clock(const State& state);

bool landed(const State& state, const Piece& piece);
bool impact_reached(const State& state);
// How many timeline moments have passed; the board rebuilds when it changes.
std::uint32_t moments_passed(const State& state);

// A unit's status fields as shown.
struct Statuses {
    std::optional<rules::Buff> buff{};
    std::optional<rules::Debuff> debuff{};
    std::optional<rules::Team> burn_team{};
    std::uint8_t buff_rounds = 0;
    std::uint8_t debuff_rounds = 0;
    friend bool operator==(const Statuses&, const Statuses&) = default;
};

// A cell and a health to show instead of the live ones. The health can exceed the unit's
// maximum while blows are still to land; the figures clamp it.
struct Shown {
    Pos cell{};
    std::int32_t health = 0;
    friend bool operator==(const Shown&, const Shown&) = default;
};

// A terrain piece as shown, with the cell it is shown coming from.
struct StagedTerrain {
    rules::TerrainKind kind{};
    Pos cell{};
    std::int32_t health = 0;
    Pos from{};
    friend bool operator==(const StagedTerrain&, const StagedTerrain&) = default;
};

rules::Bot staged_bot(const State& state, std::size_t robot);
Statuses staged_statuses(const State& state, rules::Unit unit);
std::optional<Shown> staged_target(const State& state, rules::Unit unit);
rules::Tile staged_tile(const State& state, std::int8_t x, std::int8_t y);
std::vector<rules::Item> staged_items(const State& state);
std::uint32_t staged_score(const State& state, rules::Team squad);
std::vector<rules::TileEffect> staged_effects(const State& state);
std::vector<StagedTerrain> staged_terrain(const State& state);
// A robot that a fallen tower removes, shown where it stood until the impact.
std::optional<Shown> toppled(const State& state, std::size_t robot);
// True when the piece falls into an abyss, false when it ends on another tile that is not ground.
std::optional<bool> sink(const State& state, const Piece& piece);
// Whether a terrain piece stands where the struck piece settles.
bool still_standing(const State& state, const AttackEvent& strike, const Piece& piece);
std::vector<std::pair<rules::Unit, float>> freezing_at(const State& state);
std::vector<std::pair<Piece, float>> shattered_at(const State& state);
std::vector<Piece> shattered(const State& state);

}  // namespace zorv_game::screen::combat
