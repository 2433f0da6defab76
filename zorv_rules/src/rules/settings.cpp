/*
 * Supplies default settings by mode and squad count, checks settings and rating bounds, and prints
 * the choices as text. lobby_defaults builds on defaults, and the Mode overload of checked hands
 * over to the ModeChoice one. A check returns its input unchanged or a message about the first
 * value that fails, so nothing is corrected silently; the squad count for the defaults is the one
 * number that is clamped.
 */
#include <algorithm>

#include <fmt/format.h>

#include "zorv_rules/rules/settings.hpp"

namespace zorv_rules::rules {
namespace {

// Keeps the lookup in default_area within its five entries.
std::size_t clamp_squads(std::size_t squads) { return std::clamp<std::size_t>(squads, 2, 6); }

// Both ends are included.
bool within(std::uint32_t value, std::uint32_t low, std::uint32_t high) { return value >= low && value <= high; }

template <class T>
std::string choice_form(Choice<T> choice) {
    if (choice.is_random()) return "Random";
    return fmt::format("One({})", debug_name(*choice.value));
}

}  // namespace

std::string debug_form(ModeChoice choice) { return choice_form(choice); }
std::string debug_form(MapChoice choice) { return choice_form(choice); }

std::string_view debug_name(SettingsFileKind kind) { return kind == SettingsFileKind::Mode ? "Mode" : "Map"; }

std::uint32_t Settings::default_score(Mode mode, std::size_t squads) {
    const auto c = static_cast<std::uint32_t>(clamp_squads(squads));
    switch (mode) {
        // Elimination asks for one point more than the squad count, so 2 squads play to 3.
        case Mode::Elimination: return c + 1;
        case Mode::CaptureTheFlag: return 1;
        // Four squads give 2 * 4 + 11 = 19; two squads give 8.
        case Mode::AreaCapture: return c >= 3 ? 2 * c + 11 : 8;
        case Mode::TowerDefense:
        case Mode::Payload: return 8;
    }
    return 8;
}

std::uint8_t Settings::default_area(std::size_t squads) {
    static constexpr std::uint8_t sizes[] = {3, 4, 4, 5, 5};  // 2 to 6 squads
    // Four squads read index 2 and get 4.
    return sizes[clamp_squads(squads) - 2];
}

Settings Settings::defaults(Mode mode, std::size_t squads) {
    Settings s;
    s.score_to_win = default_score(mode, squads);
    s.round_limit = 20;
    s.respawns = mode != Mode::Elimination;
    s.respawn_rounds = 3;
    s.flag_reset_rounds = 3;
    s.area_move_rounds = 3;
    s.tower_health = 8;
    s.step_resets_flag = true;
    s.flags_reset_with_time = true;
    s.flag_home_to_score = false;
    s.area_moves = true;
    s.tower_eliminates = true;
    s.area_size = default_area(squads);
    s.creatures = 2;
    return s;
}

Settings Settings::lobby_defaults(ModeChoice mode, std::size_t squads) {
    if (mode.value) return defaults(*mode.value, squads);
    Settings s = defaults(Mode::Elimination, squads);
    // A random mode starts from the Elimination defaults, but with respawns on.
    s.respawns = true;
    return s;
}

std::expected<Settings, std::string> Settings::checked(const Settings& s, Mode mode) {
    return checked(s, ModeChoice::one(mode));
}

std::expected<Settings, std::string> Settings::checked(const Settings& s, ModeChoice mode) {
    // An absent target or round limit means unlimited and skips its range test.
    if (s.score_to_win && !within(*s.score_to_win, 1, 40))
        return std::unexpected(fmt::format("score to win {} is out of range", *s.score_to_win));
    if (s.round_limit && !within(*s.round_limit, 5, 30))
        return std::unexpected(fmt::format("round limit {} is out of range", *s.round_limit));
    // A match with neither limit is accepted just for Elimination without respawns, where
    // destroyed robots do not come back. A random mode is refused here even with respawns off,
    // because it does not equal a fixed Elimination choice.
    if (!s.score_to_win && !s.round_limit && !(mode == ModeChoice::one(Mode::Elimination) && !s.respawns))
        return std::unexpected(std::string(
            "a match needs a score to win or a round limit, unless it plays Elimination without respawns"));
    if (!within(s.respawn_rounds, 1, 5))
        return std::unexpected(fmt::format("{} rounds until respawn is out of range", s.respawn_rounds));
    if (s.creatures > 4) return std::unexpected(fmt::format("{} creatures is out of range", s.creatures));
    if (!within(s.area_size, 2, 6)) return std::unexpected(fmt::format("area size {} is out of range", s.area_size));
    if (!within(s.flag_reset_rounds, 1, 5))
        return std::unexpected(fmt::format("{} rounds until flag reset is out of range", s.flag_reset_rounds));
    if (!within(s.area_move_rounds, 1, 5))
        return std::unexpected(fmt::format("{} rounds until the area moves is out of range", s.area_move_rounds));
    if (!within(s.tower_health, 1, 20))
        return std::unexpected(fmt::format("tower health {} is out of range", s.tower_health));
    return s;
}

// Zero stands for no bound on either side. A maximum of 0 returns before the order test, so an
// accepted minimum is kept with it; with both set, equal values pass.
std::expected<RatingBounds, std::string> RatingBounds::checked(std::uint32_t min, std::uint32_t max) {
    const auto [low, high] = range();
    const auto out_of_range = [](std::string_view which, std::uint32_t value) {
        return std::unexpected(fmt::format("a {} combined rating of {} half stars is out of range", which, value));
    };
    if (min != 0 && !within(min, low, high)) return out_of_range("minimum", min);
    if (max == 0) return RatingBounds{min, 0};
    if (!within(max, low, high)) return out_of_range("maximum", max);
    if (max < min) return std::unexpected(std::string("the minimum combined rating lies above the maximum"));
    return RatingBounds{min, max};
}

}  // namespace zorv_rules::rules
