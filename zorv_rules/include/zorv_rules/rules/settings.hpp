#pragma once
// The rules a match is played by, their defaults by mode and squad count, and the checks
// every settings value from outside passes before a match uses it.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "zorv_rules/rules/types.hpp"

namespace zorv_rules::rules {

// One chosen value, or Random (drawn when the match starts).
template <class T>
struct Choice {
    std::optional<T> value{};  // none = Random

    static constexpr Choice one(T v) { return {v}; }
    static constexpr Choice random() { return {std::nullopt}; }
    constexpr bool is_random() const { return !value.has_value(); }
    friend bool operator==(const Choice&, const Choice&) = default;
};
using ModeChoice = Choice<Mode>;
using MapChoice = Choice<Map>;

// "One(Payload)" or "Random".
std::string debug_form(ModeChoice);
std::string debug_form(MapChoice);

// What a settings file holds.
enum class SettingsFileKind : std::uint8_t { Mode, Map };
std::string_view debug_name(SettingsFileKind);

struct Settings {
    bool respawns = true;
    std::uint32_t respawn_rounds = 3;
    std::uint8_t area_size = 3;
    bool step_resets_flag = true;
    bool flags_reset_with_time = true;
    std::uint32_t flag_reset_rounds = 3;
    bool flag_home_to_score = false;
    bool area_moves = true;
    std::uint32_t area_move_rounds = 3;
    std::uint32_t tower_health = 8;
    bool tower_eliminates = true;
    std::optional<std::uint32_t> score_to_win{};
    std::optional<std::uint32_t> round_limit{};
    std::size_t creatures = 2;  // generated boards only; not sent by the server

    friend bool operator==(const Settings&, const Settings&) = default;

    // squads is clamped to 2..6 by each of these.
    static std::uint32_t default_score(Mode mode, std::size_t squads);
    static std::uint8_t default_area(std::size_t squads);
    static Settings defaults(Mode mode, std::size_t squads);
    static Settings lobby_defaults(ModeChoice mode, std::size_t squads);

    // The settings unchanged, or the first failing check's sentence. mode is the mode the
    // match will play; a Random choice never counts as Elimination.
    static std::expected<Settings, std::string> checked(const Settings& settings, Mode mode);
    static std::expected<Settings, std::string> checked(const Settings& settings, ModeChoice mode);
};

// A lobby's limits on a squad's combined rating, in half stars; 0 means no bound.
struct RatingBounds {
    std::uint32_t min = 0;
    std::uint32_t max = 0;

    friend bool operator==(const RatingBounds&, const RatingBounds&) = default;

    struct Span {
        std::uint32_t low, high;  // both included
    };
    static constexpr Span range() { return {3, 9}; }
    static std::expected<RatingBounds, std::string> checked(std::uint32_t min, std::uint32_t max);
};

}  // namespace zorv_rules::rules

