/*
 * Answers questions about a finished attack from the facts recorded in its AttackEvent: where the
 * attacker ended up, which tiles were involved and how much damage a given piece took. Nothing
 * here reads the match; tiles are worked out again from origin, target and direction, so those
 * fields must describe the attack as it was resolved. ChainEvent adds a flat view of its strikes
 * in order.
 */
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "board_reading.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {

Pos AttackEvent::attacker_end() const {
    if (!dashed && !swapped) return origin;
    // A swap or a dash with nothing struck ends on the target tile. A dash at a struck piece stops
    // one tile short, so a target at x 4 approached from x 1 gives x 3.
    if (swapped || !struck) return target;
    return board::back(target, direction);
}

std::optional<Pos> AttackEvent::blocked_tile() const {
    if (!collided) return std::nullopt;
    return board::next(target, direction);
}

std::array<std::optional<Pos>, 2> AttackEvent::cracked_tiles() const {
    std::array<std::optional<Pos>, 2> tiles{};
    if (cracked) tiles[0] = target;
    if (cracked_beyond && collided) tiles[1] = board::next(target, direction);
    return tiles;
}

std::vector<SideArc> AttackEvent::present_arcs() const {
    std::vector<SideArc> present;
    for (std::size_t side = 0; side < 4; ++side)
        if (arcs[side]) present.push_back({board::next(target, kDirections[side]), *arcs[side]});
    return present;
}

std::optional<Pos> AttackEvent::pull_end() const {
    if (!pulled) return std::nullopt;
    // A creature drags its victim one tile back from the target, while a robot drags it to the
    // tile next to its own origin.
    if (attacker.variant == Unit::Creature) return board::back(target, direction);
    return board::next(origin, direction);
}

// A piece is matched against the roles in a fixed order and the first match decides: attacker,
// pierced, arcs, struck, collided. An empty result means no hit, whereas a hit with damage 0 means
// it was struck but lost nothing.
std::optional<PieceHit> AttackEvent::hit_on(const Piece& piece) const {
    if (const auto self = board::piece_of(attacker); piece == self) {
        if (recoil == 0) return std::nullopt;
        Pos tile = origin;
        if (dashed || swapped) tile = swapped || !struck ? target : board::back(target, direction);
        // The shield takes one point off the total, so a recoil of 2 still costs 1.
        return PieceHit{tile, static_cast<std::uint8_t>(recoil - (recoil_shielded ? 1 : 0))};
    }
    if (pierced && pierced->piece == piece)
        return PieceHit{pierced->tile, pierced->hit.shielded ? std::uint8_t{0} : pierced->hit.damage};
    for (std::size_t side = 0; side < 4; ++side) {
        const auto& arc = arcs[side];
        if (arc && arc->piece == piece)
            return PieceHit{board::next(target, kDirections[side]), arc->hit.shielded ? std::uint8_t{0} : arc->hit.damage};
    }
    if (struck && *struck == piece) {
        std::uint8_t collision = collided || wall_hit ? 1 : 0;
        if (braced) collision = 0;
        std::uint8_t taken = static_cast<std::uint8_t>(collision + damage);
        // A shield is spent on the blow first and on the collision only if the blow did no damage.
        // Damage 1 plus a collision costs 2 unshielded and 1 shielded; damage 0 plus a collision
        // costs 0 shielded.
        if (shielded) taken = damage > 0 ? collision : 0;
        return PieceHit{target, taken};
    }
    if (collided && *collided == piece)
        return PieceHit{board::next(target, direction), collided_shielded || collided_braced ? std::uint8_t{0} : std::uint8_t{1}};
    return std::nullopt;
}

std::vector<const AttackEvent*> ChainEvent::strikes() const {
    // The pointers refer into this ChainEvent, so they must not outlive it or a change to hops.
    std::vector<const AttackEvent*> all{&first};
    for (const ChainStrike& hop : hops) all.push_back(&hop.event);
    return all;
}

}  // namespace zorv_rules::rules
