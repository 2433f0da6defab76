#pragma once
// The fixed set-up of the demonstration match for recordings.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::trailer {

struct DemoSetup {
    std::optional<std::uint32_t> score{};
    std::size_t squads = 2;
    std::int8_t columns = 8;
    std::int8_t rows = 8;
    bool respawns = false;
    std::optional<zorv_rules::rules::Map> map{};
    zorv_rules::rules::Mode mode = zorv_rules::rules::Mode::Elimination;
    friend bool operator==(const DemoSetup&, const DemoSetup&) = default;
};

// The set-up of ZORV_TRAILER_DEMO's white-space separated key=value words (map, mode, size,
// teams, score, respawns; the last word of a key wins). None for a word without "=", an
// unknown mode, or a size or squad count that is no number or lies outside what the lobby
// offers (6 to 18 columns, 2 to 6 squads); an unknown map or a bad score leaves that field
// unset.
std::optional<DemoSetup> read_demo_setup(std::string_view text);

// ZORV_TRAILER_DEMO's set-up, read once for the run on whichever thread asks first; none when
// the variable is unset, not UTF-8 or not accepted.
const std::optional<DemoSetup>& demo_setup();

}  // namespace zorv_game::screen::trailer
