#pragma once
// One staged resolution event as the board, the controls and the sound cues play it: the
// attacker, its strikes with their delay steps and a few shape flags.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::combat {

namespace rules = zorv_rules::rules;

// The line a gust travels.
struct Gale {
    std::optional<std::size_t> second_gust{};  // index of the first strike of a later gust
    rules::Pos from{};
    rules::Pos to{};
    friend bool operator==(const Gale&, const Gale&) = default;
};

struct Volley {
    rules::Unit attacker{};
    rules::UnitKind kind{};
    std::optional<rules::Team> team{};
    rules::Pos origin{};
    std::optional<rules::Direction> direction{};
    std::vector<std::optional<rules::AttackEvent>> strikes{};  // an absent entry is skipped and not counted
    std::vector<std::uint8_t> delays{};                        // beyond the list a strike has delay 0
    std::vector<rules::Pos> spared_cells{};
    std::optional<Gale> gale{};
    std::optional<rules::Pos> beam_end{};
    std::optional<rules::Pos> yoyo_apex{};
    bool sweep = false;
    bool shots = false;
    bool chain = false;
    bool mends_self = false;
    friend bool operator==(const Volley&, const Volley&) = default;
};

}  // namespace zorv_game::screen::combat
