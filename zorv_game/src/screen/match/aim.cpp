// Aiming: the attack style of each robot kind, and the State methods that set, step and read
// the aim. Nothing here changes the live match.

#include <algorithm>
#include <array>

#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen {

namespace {

using rules::Ability;
using rules::Direction;
using rules::Kind;

// Built at compile time: every kind starts as Lane and the exceptions are then overwritten, so a
// new kind fires along a lane unless it is added to a list here.
constexpr auto kStyles = [] {
    std::array<AttackStyle, rules::kKinds> styles{};
    styles.fill(AttackStyle::Lane);
    for (const Kind k : {Kind::Push, Kind::Shockwave}) styles[static_cast<std::size_t>(k)] = AttackStyle::Burst;
    for (const Kind k : {Kind::Artillery, Kind::Smoke, Kind::Boulder, Kind::LavaBomb, Kind::IceBomb, Kind::ShieldMortar})
        styles[static_cast<std::size_t>(k)] = AttackStyle::Lob;
    for (const Kind k : {Kind::Storm, Kind::CarePackage}) styles[static_cast<std::size_t>(k)] = AttackStyle::CallIn;
    for (const Kind k : {Kind::Crossbow, Kind::Sniper}) styles[static_cast<std::size_t>(k)] = AttackStyle::Marksman;
    styles[static_cast<std::size_t>(Kind::WindTunnel)] = AttackStyle::Gust;
    return styles;
}();

using rules::opposite;

// East and west run along a row, so for these the free coordinate of a gust is the row, y. For the
// others it is the column, x.
constexpr bool across_rows(Direction d) { return d == Direction::East || d == Direction::West; }

}  // namespace

AttackStyle attack_style(Kind kind) { return kStyles.at(static_cast<std::size_t>(kind)); }

// Lists the cells a lob can reach, nearest first, so index i is distance i + 1. The walk ends at
// the first distance without a target. The counter is wider than the byte it is cast to, otherwise
// it would wrap at 255 and not end.
std::vector<rules::Pos> lob_path(const State& state, rules::Pos start, Direction direction) {
    std::vector<rules::Pos> path;
    for (unsigned distance = 1; distance <= 255; ++distance) {
        const auto cell = state.match.lob_target(start.x, start.y, direction, static_cast<std::uint8_t>(distance));
        if (!cell) break;
        path.push_back(*cell);
    }
    return path;
}

// Sets the direction and rebuilds whatever depends on it, so no distance, step or diagonal from an
// earlier aim survives by accident.
void State::aim(std::optional<Direction> direction) {
    aim_direction = direction;
    lob_distance.reset();
    const rules::Bot* bot = selected_bot();
    // A WindTunnel that turns keeps the cell already stepped to, and starts from the destination
    // if there is none.
    if (bot && bot->kind == Kind::WindTunnel && direction)
        target_step = target_step ? target_step : destination;
    else
        target_step.reset();
    aimed_diagonal.reset();
    if (bot && attack_style(bot->kind) == AttackStyle::Lob && direction && destination) {
        const auto path = lob_path(*this, *destination, *direction);
        if (path.empty()) return;
        // Suggests the first occupied cell on the path: a unit at index 2 gives distance 3, and a
        // path without units gives 1. An empty path returned above, leaving no distance and so no
        // attack.
        const auto hit = std::find_if(path.begin(), path.end(),
                                      [&](rules::Pos p) { return match.unit_at(p.x, p.y).has_value(); });
        lob_distance = hit == path.end() ? 1 : static_cast<std::uint8_t>(hit - path.begin() + 1);
    }
}

// A diagonal and a straight aim exclude each other, so everything belonging to the straight one is
// cleared.
void State::aim_diagonal(std::optional<rules::Diagonal> diagonal) {
    aim_direction.reset();
    lob_distance.reset();
    target_step.reset();
    aimed_diagonal = diagonal;
}

// Tells whether to mark a direction as aimed. A burst marks all of them once any is set, and a
// DualCannon also marks the one opposite.
bool State::aimed(Direction direction) const {
    const rules::Bot* bot = selected_bot();
    if (!bot || !aim_direction) return false;
    if (attack_style(bot->kind) == AttackStyle::Burst) return true;
    if (bot->kind == Kind::DualCannon) return direction == *aim_direction || direction == opposite(*aim_direction);
    return direction == *aim_direction;
}

// Turns the current aim into an ability, or nothing while a part is missing. Lobs, calls and gusts
// also have to pass the rules from the chosen destination.
std::optional<Ability> State::aimed_attack() const {
    const rules::Bot* bot = selected_bot();
    if (!bot) return std::nullopt;
    // Abilities that only the rules can judge from the chosen destination.
    const auto checked = [&](std::optional<Ability> ability) -> std::optional<Ability> {
        if (!ability || !destination) return std::nullopt;
        if (!match.can_aim(*selected, destination->x, destination->y, *ability)) return std::nullopt;
        return ability;
    };
    switch (attack_style(bot->kind)) {
        case AttackStyle::Burst:
            if (attack_mode) return Ability::burst();
            return std::nullopt;
        case AttackStyle::Lob:
            if (!aim_direction || !lob_distance) return std::nullopt;
            return checked(Ability::lob(*aim_direction, *lob_distance));
        case AttackStyle::CallIn:
            if (!target_step) return std::nullopt;
            return checked(Ability::call(*target_step));
        case AttackStyle::Marksman:
            if (aimed_diagonal) return Ability::diagonal_shot(*aimed_diagonal);
            // A lane that does not fit the robot's pattern gives no attack.
            if (aim_direction && Ability::lane(*aim_direction).fits(bot->pattern())) return Ability::lane(*aim_direction);
            return std::nullopt;
        case AttackStyle::Gust: {
            const auto gust = aimed_gust();
            if (!gust) return std::nullopt;
            return checked(Ability::gust(gust->first, gust->second));
        }
        case AttackStyle::Lane:
            if (!aim_direction) return std::nullopt;
            // Toss is checked against the rules only once a destination is chosen, the same
            // condition can_aim_lane uses.
            if (bot->kind == Kind::Toss && destination) return checked(Ability::lane(*aim_direction));
            return Ability::lane(*aim_direction);
    }
    return std::nullopt;
}

std::optional<std::pair<Direction, std::uint8_t>> State::aimed_gust() const {
    if (!aim_direction || !target_step) return std::nullopt;
    const std::int8_t v = across_rows(*aim_direction) ? target_step->y : target_step->x;
    // A negative coordinate is raised to 0 before the cast, which would otherwise turn -1 into
    // 255.
    return std::pair{*aim_direction, static_cast<std::uint8_t>(std::max<std::int8_t>(v, 0))};
}

bool State::can_aim_lane(Direction direction) const {
    const rules::Bot* bot = selected_bot();
    if (!bot || bot->kind != Kind::Toss || !destination) return true;
    return match.can_aim(*selected, destination->x, destination->y, Ability::lane(direction));
}

bool State::can_repair() const {
    if (!selected_bot() || !destination) return false;
    // Repair cannot be picked again when it is already the first ability.
    if (first_ability == Ability::repair()) return false;
    return match.can_aim(*selected, destination->x, destination->y, Ability::repair());
}

void State::step_lob(std::int8_t step) {
    const rules::Bot* bot = selected_bot();
    if (bot && bot->kind == Kind::WindTunnel && aim_direction && target_step) {
        const bool rows = across_rows(*aim_direction);
        const int limit = (rows ? match.size.height : match.size.width) - 1;
        std::int8_t& coordinate = rows ? target_step->y : target_step->x;
        // Keeps the step on the board: with a height of 8 the row stays within 0 to 7. The
        // reference writes straight into target_step.
        coordinate = static_cast<std::int8_t>(std::clamp(coordinate + step, 0, std::max(limit, 0)));
        return;
    }
    if (!aim_direction || !lob_distance || !destination) return;
    const auto length = static_cast<int>(lob_path(*this, *destination, *aim_direction).size());
    // The path is measured anew for each step. With 4 reachable cells, stepping on from 4 stays at
    // 4, and stepping back from 1 stays at 1.
    lob_distance = static_cast<std::uint8_t>(std::clamp(*lob_distance + step, 1, std::max(length, 1)));
}

}  // namespace zorv_game::screen
