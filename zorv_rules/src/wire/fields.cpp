/*
 * Turns optional request fields into checked board choices and match settings, filling in a
 * default where a field is absent. The board side reads names and fails on the first one it cannot
 * parse; the settings side works on numbers and flags and leaves the final verdict to
 * rules::Settings::checked. The same settings path also serves from_state, so both share its
 * defaults.
 */
#include <algorithm>

#include "zorv_rules/wire.hpp"

namespace zorv_rules::wire {

// The kinds follow from the map's number: map 0 gives kinds 0, 4 and 5, map 1 gives 1, 6 and 7.
// This ties the enumerator order of CreatureKind to that of Map.
std::array<CreatureKind, 3> map_creatures(Map map) {
    const auto m = static_cast<std::uint8_t>(map);
    return {static_cast<CreatureKind>(m), static_cast<CreatureKind>(2 * m + 4), static_cast<CreatureKind>(2 * m + 5)};
}

BoardFields BoardFields::for_random_map() const { return {{}, stream, terrain}; }

Parsed<BoardChoices> BoardFields::board(Map map) const {
    // A name that is no creature kind is an error even if this map would not use it. A known kind
    // of another map passes and has no effect below.
    for (const auto& name : disabled_creatures)
        if (const auto kind = parse_creature_kind(name); !kind) return std::unexpected(kind.error());
    BoardChoices out;
    if (stream) {
        const auto s = parse_stream(*stream);
        if (!s) return std::unexpected(s.error());
        out.stream = *s;
    }
    if (terrain) {
        const auto t = parse_terrain_amount(*terrain);
        if (!t) return std::unexpected(t.error());
        out.terrain = *t;
    }
    const auto kinds = map_creatures(map);
    for (std::size_t i = 0; i < kinds.size(); ++i)
        out.creatures[i] = std::ranges::find(disabled_creatures, rules::wire_name(kinds[i])) == disabled_creatures.end();
    return out;
}

Parsed<rules::Settings> SettingsFields::settings(Mode mode, std::size_t squads) const {
    return settings_for(ModeChoice::one(mode), mode, squads);
}

Parsed<rules::Settings> SettingsFields::settings_for(ModeChoice choice, Mode default_mode, std::size_t squads) const {
    // The defaults clamp the squad count to 2..6 themselves.
    rules::Settings s;
    // The minimum keeps a 64-bit count from wrapping where size_t is narrower.
    s.creatures = static_cast<std::size_t>(std::min<std::uint64_t>(creatures.value_or(2), SIZE_MAX));
    // Absent and 0 differ: an absent score takes the mode's default, while 0 switches the score
    // goal off.
    const std::uint32_t score = score_to_win.value_or(rules::Settings::default_score(default_mode, squads));
    s.score_to_win = score == 0 ? std::nullopt : std::optional(score);
    const std::uint32_t limit = round_limit.value_or(20);
    s.round_limit = limit == 0 ? std::nullopt : std::optional(limit);
    s.respawn_rounds = respawn_rounds.value_or(3);
    s.respawns = respawns.value_or(default_mode != Mode::Elimination);

    const bool random = choice.is_random();
    // With a random mode the fields read through take are ignored even when sent, and the fallback
    // stands.
    const auto take = [random](const auto& field, auto fallback) {
        return random ? fallback : field.value_or(fallback);
    };
    s.flag_reset_rounds = take(flag_reset_rounds, std::uint32_t{3});
    s.area_move_rounds = take(area_move_rounds, std::uint32_t{3});
    s.tower_health = take(tower_health, std::uint32_t{8});
    s.area_size = take(area_size, rules::Settings::default_area(squads));
    s.step_resets_flag = take(step_resets_flag, true);
    s.flags_reset_with_time = take(flags_reset_with_time, true);
    s.flag_home_to_score = take(flag_home_to_score, false);
    s.area_moves = take(area_moves, true);
    s.tower_eliminates = take(tower_eliminates, true);
    return rules::Settings::checked(s, choice);
}

}  // namespace zorv_rules::wire
