#pragma once
// The fixed set-up of the demonstration match for recordings.

#include <cstddef>
#include <cstdint>
#include <optional>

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

// The set-up read once for the run; none without one.
const std::optional<DemoSetup>& demo_setup();

}  // namespace zorv_game::screen::trailer
