#pragma once
// The demonstration match behind the title menus: computer squads on a small generated board,
// restarted a while after each one ends.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/core/screen.hpp"
#include "zorv_game/screen/match/demo_setup.hpp"

namespace zorv_game::screen::demo {

struct Demo {
    std::optional<std::uint32_t> match_number{};  // the State's number while the demonstration is shown
    std::uint64_t counter = 0;                    // demonstrations started, from a start value
    float ended_for = 0.0f;                       // seconds since the shown one ended
    bool switched_on = true;
    friend bool operator==(const Demo&, const Demo&) = default;

    // The counter from the wall clock in nanoseconds since the epoch (0 before it), read once,
    // and the switch from the device preferences.
    static Demo at_start_up();
};

inline constexpr float RESTART_SECONDS = 2.5f;

// One draw: the mixed value becomes the state.
std::uint64_t draw(std::uint64_t& state);

// The demonstration's robot kinds from the hangar's kind names; kinds 0, 1 and 2 without any.
std::vector<rules::Kind> kinds_to_draw(std::span<const std::string> hangar_names);

// Whether the page shows the demonstration behind its menu.
bool shows_demonstration(title::Screen page);

// The map and size of the board the next build makes, known before it is made.
struct NextBoard {
    rules::Map map{};
    std::int8_t columns = 0, rows = 0;
    friend bool operator==(const NextBoard&, const NextBoard&) = default;
};
NextBoard next_board(const Demo& demo, const std::optional<trailer::DemoSetup>& setup);

// A new demonstration State; the counter moves on by one.
State build(Demo& demo, std::uint32_t previous_number, std::span<const std::string> hangar_names,
            const std::optional<trailer::DemoSetup>& setup);

// One frame of the restarter: forgets the demonstration on other pages, builds one when none is
// shown, and replaces an ended one 2.5 s after it ended once nothing is staged.
void follow(Demo& demo, State& state, title::Screen page, float seconds, std::span<const std::string> hangar_names,
            const std::optional<trailer::DemoSetup>& setup);

}  // namespace zorv_game::screen::demo
