#pragma once
// Reading a strike: the facts of one rules AttackEvent under the names the presentation uses.
// Every query of the board, the controls and the sound cues reads strikes through these, so a
// renamed or re-meant field of the rules' event shows up here alone.

#include <array>
#include <optional>
#include <vector>

#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::combat {

namespace rules = zorv_rules::rules;

namespace strike {

using rules::AttackEvent;
using rules::Piece;
using rules::Pos;

constexpr Piece piece_of(rules::Unit unit) {
    return unit.is_robot() ? Piece::robot(unit.index) : Piece::creature(unit.index);
}
constexpr std::optional<rules::Unit> unit_of(const Piece& piece) {
    if (piece.variant == Piece::Robot) return rules::Unit::robot(piece.index);
    if (piece.variant == Piece::Creature) return rules::Unit::creature(piece.index);
    return std::nullopt;
}

inline Pos start(const AttackEvent& s) { return s.origin; }
inline Pos end(const AttackEvent& s) { return s.target; }
inline Piece attacker(const AttackEvent& s) { return piece_of(s.attacker); }
// The piece hit first, and the piece standing beyond the end cell.
inline const std::optional<Piece>& target(const AttackEvent& s) { return s.struck; }
inline const std::optional<Piece>& blocker(const AttackEvent& s) { return s.collided; }
inline bool targets(const AttackEvent& s, const Piece& p) { return s.struck && *s.struck == p; }
inline bool blocks(const AttackEvent& s, const Piece& p) { return s.collided && *s.collided == p; }
inline const std::optional<rules::Pierced>& pierced(const AttackEvent& s) { return s.pierced; }
// The units and pieces hit on the end cell's four neighbours, with those cells.
inline std::vector<rules::SideArc> neighbours(const AttackEvent& s) { return s.present_arcs(); }
inline const std::array<std::optional<Pos>, 4>& held_cells(const AttackEvent& s) { return s.frozen_around; }
inline const std::array<std::optional<Pos>, 3>& frozen_water(const AttackEvent& s) { return s.iced; }
inline bool freezes_beyond(const AttackEvent& s) { return s.ice_into_water; }
inline const std::optional<rules::LaidEffect>& laid(const AttackEvent& s) { return s.laid; }
inline const std::optional<rules::Tile::Variant>& tile_change(const AttackEvent& s) { return s.tile_changed; }
inline const std::optional<rules::RepairEvent>& mend(const AttackEvent& s) { return s.mended; }
inline const std::optional<rules::Item>& picked(const AttackEvent& s) { return s.picked; }
inline const std::optional<Pos>& boulder_rest(const AttackEvent& s) { return s.boulder; }
inline const std::optional<Pos>& package_landing(const AttackEvent& s) { return s.package; }
// The cell the attacker dashed from; present when it dashed.
inline const std::optional<Pos>& dashed_from(const AttackEvent& s) { return s.moved_from; }
inline const std::optional<Pos>& toss_cell(const AttackEvent& s) { return s.thrown_to; }
inline bool tosses(const AttackEvent& s) { return s.thrown_to.has_value(); }
inline bool freezes_target(const AttackEvent& s) { return s.debuff_applied == rules::Debuff::Frozen; }
inline std::uint8_t self_strike(const AttackEvent& s) { return s.recoil; }
inline bool strike_back_breaks(const AttackEvent& s) { return s.recoil_shielded; }
// The strike moves its attacker with it.
inline bool charges(const AttackEvent& s) { return s.dashed; }
inline bool swaps(const AttackEvent& s) { return s.swapped; }
inline bool pulls(const AttackEvent& s) { return s.pulled; }
inline bool pushes(const AttackEvent& s) { return s.pushed; }
inline bool target_absorbs(const AttackEvent& s) { return s.shielded; }
inline bool target_ice_shatters(const AttackEvent& s) { return s.ice_broken; }
inline bool blocker_absorbs(const AttackEvent& s) { return s.collided_shielded; }
inline bool blocker_ice_shatters(const AttackEvent& s) { return s.collided_ice_broken; }
inline bool cracks(const AttackEvent& s) { return s.cracked; }
inline bool cracks_beyond(const AttackEvent& s) { return s.cracked_beyond; }
inline bool angers(const AttackEvent& s) { return s.enraged; }
inline bool grants_target_buff(const AttackEvent& s) { return s.shielded_ally; }
inline bool grants_attacker_shield(const AttackEvent& s) { return s.shielded_self; }
inline bool heals(const AttackEvent& s) { return s.healed; }
inline bool spins(const AttackEvent& s) { return s.actions_turned; }
inline bool crosses(const AttackEvent& s) { return s.actions_cancelled; }
inline bool collides(const AttackEvent& s) { return s.collided.has_value() || s.wall_hit; }
// The rules' event carries no extra-damage byte, no marked target record and no before-buff
// flag; they read as 0, absent and false.
inline std::uint8_t extra_damage(const AttackEvent&) { return 0; }
inline bool marks_target(const AttackEvent&) { return false; }
inline bool before_buff(const AttackEvent&) { return false; }
// Whether the strike strikes the piece: where, and the damage dealt there.
inline std::optional<rules::PieceHit> struck(const AttackEvent& s, const Piece& p) { return s.hit_on(p); }
// The cell beyond the end cell in the strike's direction.
inline Pos beyond(const AttackEvent& s) {
    return {static_cast<std::int8_t>(s.target.x + rules::dx(s.direction)),
            static_cast<std::int8_t>(s.target.y + rules::dy(s.direction))};
}
// The blow destroys its target: a struck unit is no longer living in the match after the
// event, or a struck terrain piece no longer stands where it ends.
bool lethal(const rules::Match& after, const AttackEvent& s);

}  // namespace strike

}  // namespace zorv_game::screen::combat
