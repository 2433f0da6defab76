// Previews: the real attack kinds run on a copy of the match with the robot set on a tile.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {

namespace {

// The copy with the robot imagined on (x, y); it neither settles nor picks anything up there.
Match placed(const Match& m, std::size_t robot, std::int8_t x, std::int8_t y) {
    Match copy = m;
    copy.robot(robot).position = Pos{x, y};
    return copy;
}

}  // namespace

// Chooses the attack the same way act does during resolution: by ability first, and for a lane by
// the robot's pattern. It returns the event together with the copy as the attack left it; scoring,
// removal of squads without a tower and the victory test belong to resolve_next and are not run
// here. An unknown robot index or a repair gives nullopt.
std::optional<std::pair<Resolution, Match>> Match::preview(std::size_t r, std::int8_t x, std::int8_t y,
                                                           const Ability& ability) const {
    if (r >= robots.size() || ability.variant == Ability::Repair) return std::nullopt;
    Match copy = placed(*this, r, x, y);
    // The event argument is computed before the body runs, so the attack has finished changing the
    // copy by the time it is moved out. Call this once per preview, as the copy is spent
    // afterwards.
    const auto done = [&](Resolution ev) { return std::optional{std::pair{std::move(ev), std::move(copy)}}; };
    switch (ability.variant) {
        case Ability::Burst: return done(Boxed<BurstEvent>(copy.burst(r)));
        case Ability::Call: return done(Boxed<AttackEvent>(copy.call(r, ability.target.x, ability.target.y)));
        case Ability::Diagonal: return done(Boxed<AttackEvent>(copy.shoot(r, ability.diagonal)));
        case Ability::Gust: return done(Boxed<GustEvent>(copy.gust(r, ability.direction, ability.line())));
        case Ability::Lob: return done(Boxed<AttackEvent>(copy.attack(r, ability.direction, ability.distance)));
        case Ability::Repair: return std::nullopt;
        case Ability::Lane: break;
    }
    switch (copy.robot(r).pattern().variant) {
        case Pattern::Beam: return done(Boxed<BeamEvent>(copy.beam(r, ability.direction)));
        case Pattern::Sweep: return done(Boxed<SweepEvent>(copy.sweep(r, ability.direction)));
        case Pattern::Volley: return done(Boxed<VolleyEvent>(copy.volley(r, ability.direction)));
        case Pattern::Chain: return done(Boxed<ChainEvent>(copy.chain(r, ability.direction)));
        case Pattern::Yoyo: return done(Boxed<YoyoEvent>(copy.yoyo(r, ability.direction)));
        // attack reads the distance only when the robot's pattern is a lob.
        default: return done(Boxed<AttackEvent>(copy.attack(r, ability.direction, 0)));
    }
}

// Skips the index test in preview, so the caller must pass an existing robot. The event is taken
// before the copy is moved into the result.
std::pair<AttackEvent, Match> Match::preview_call(std::size_t r, std::int8_t x, std::int8_t y, std::int8_t target_x,
                                                  std::int8_t target_y) const {
    Match copy = placed(*this, r, x, y);
    AttackEvent ev = copy.call(r, target_x, target_y);
    return {std::move(ev), std::move(copy)};
}

// Runs yoyo directly, without consulting the robot's pattern as preview does.
std::pair<YoyoEvent, Match> Match::preview_yoyo(std::size_t r, std::int8_t x, std::int8_t y, Direction d) const {
    Match copy = placed(*this, r, x, y);
    YoyoEvent ev = copy.yoyo(r, d);
    return {std::move(ev), std::move(copy)};
}

std::pair<ChainEvent, Match> Match::preview_chain(std::size_t r, std::int8_t x, std::int8_t y, Direction d) const {
    Match copy = placed(*this, r, x, y);
    ChainEvent ev = copy.chain(r, d);
    return {std::move(ev), std::move(copy)};
}

// Like preview_yoyo, this leaves the choice of attack to the caller.
std::pair<VolleyEvent, Match> Match::preview_volley(std::size_t r, std::int8_t x, std::int8_t y, Direction d) const {
    Match copy = placed(*this, r, x, y);
    VolleyEvent ev = copy.volley(r, d);
    return {std::move(ev), std::move(copy)};
}

}  // namespace zorv_rules::rules
