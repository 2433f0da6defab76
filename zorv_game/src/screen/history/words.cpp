/*
 * Turns the wire strings of match history into the capitalised text the history screen shows.
 * Known modes and maps get their display names and unknown ones fall back to the wire text, while
 * finish times become an age or, from a week on, a calendar date.
 */
#include "zorv_game/screen/history/words.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/saturate.hpp"
#include "engine/text_case.hpp"
#include "zorv_game/net/wire.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::history {

namespace {

constexpr std::string_view MONTHS[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

struct Unit {
    std::uint64_t below;  // ages under this many seconds use the unit
    std::uint64_t seconds;
    std::string_view name;
};
// Must stay sorted from smallest to largest, because finished uses the first unit whose limit is
// above the age.
constexpr Unit UNITS[] = {{3600, 60, "MINUTE"}, {86400, 3600, "HOUR"}, {604800, 86400, "DAY"}};

// Accepts the text only if all of it parses, so "07" gives 7 while "7a" and an empty string give
// nullopt.
std::optional<int> decimal(std::string_view digits) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

// The last two digits are tested first so the teens keep TH: 111 leaves 11 and gives TH, while 121
// leaves 21 and falls through to ST.
std::string_view ordinal_suffix(std::int32_t n) {
    const std::int32_t hundreds = n % 100;
    if (hundreds >= 11 && hundreds <= 13) return "TH";
    switch (n % 10) {
        case 1: return "ST";
        case 2: return "ND";
        case 3: return "RD";
        default: return "TH";
    }
}

std::pair<std::string, engine::ui::Color> result_words(const zorv_server_api::MatchHistoryEntry& entry) {
    if (entry.result == "win") return {"WIN", READY_GREEN};
    if (entry.result == "draw") return {"DRAW", GOLD_INK};
    if (entry.result == "loss") {
        // With two squads or fewer a loss says it all; larger matches show the place instead, such
        // as "3RD PLACE".
        if (entry.squads.size() <= 2) return {"LOSS", SALMON};
        return {fmt::format("{}{} PLACE", entry.placement, ordinal_suffix(entry.placement)), SALMON};
    }
    if (entry.result == "surrendered") return {"SURRENDERED", SALMON};
    // A result not listed above is still shown, in capitals and a neutral colour.
    return {engine::text::to_upper(entry.result), SAGE_INK};
}

std::string words(std::string_view text) {
    std::string spaced(text);
    std::ranges::replace(spaced, '_', ' ');
    return engine::text::to_upper(spaced);
}

std::string mode_title(std::string_view wire_mode) {
    const auto mode = zorv_rules::wire::parse_mode(wire_mode);
    return mode ? std::string(lobby::MODE_NAMES[static_cast<std::size_t>(*mode)]) : words(wire_mode);
}

std::string map_title(std::string_view wire_map) {
    const auto map = zorv_rules::wire::parse_map(wire_map);
    return map ? std::string(lobby::MAP_NAMES[static_cast<std::size_t>(*map)]) : words(wire_map);
}

std::string finished(std::string_view finished_at, double now) {
    const auto at = net::wire::unix_seconds(finished_at);
    if (!at) return "";
    // A finish time ahead of the local clock is clamped to age 0 and reads "JUST NOW".
    const auto age = engine::saturating_cast<std::uint64_t>(std::trunc(std::max(now - *at, 0.0)));
    if (age < 60) return "JUST NOW";
    for (const Unit& unit : UNITS) {
        if (age >= unit.below) continue;
        // Whole units, rounded down: 7199 seconds is under 86400, and 7199 / 3600 gives "1 HOUR
        // AGO".
        const std::uint64_t n = age / unit.seconds;
        return fmt::format("{} {}{} AGO", n, unit.name, n >= 2 ? "S" : "");
    }
    const std::string_view date = finished_at.substr(0, 10);
    // Ten characters are needed for the fixed offsets below; substr would throw if its start lay
    // past the end.
    if (date.size() < 10) return "";
    const auto year = decimal(date.substr(0, 4)), month = decimal(date.substr(5, 2)), day = decimal(date.substr(8, 2));
    // The month range is checked before it indexes MONTHS, where month 3 reads entry 2, "MAR".
    if (!year || !month || !day || *month < 1 || *month > 12) return "";
    return fmt::format("{} {}, {}", MONTHS[*month - 1], *day, *year);
}

}  // namespace zorv_game::screen::history
