#pragma once
// Robot body pictures built from solids, one builder per robot kind. Each `X_rig()` gives the
// rig a builder fills, in its fixed order; `X()` renders it into the 256 by 256 body picture.

#include <cstdint>
#include <optional>

#include "zorv_art/chassis.hpp"
#include "zorv_art/lib.hpp"

namespace zorv_art::bots {

chassis::Rig artillery_rig();
Image artillery();
chassis::Rig shield_rig();
Image shield();
chassis::Rig nail_rig();
Image nail();
chassis::Rig smoke_rig();
Image smoke();
chassis::Rig torch_rig();
Image torch();
chassis::Rig smack_rig();
Image smack();
chassis::Rig dagger_rig();
Image dagger();
chassis::Rig grapple_rig();
Image grapple();
chassis::Rig boulder_rig();
Image boulder();
chassis::Rig laser_rig();
Image laser();
chassis::Rig freeze_rig();
Image freeze();
chassis::Rig storm_rig();
Image storm();
chassis::Rig fireball_rig();
Image fireball();
chassis::Rig berserker_rig();
Image berserker();
chassis::Rig taser_rig();
Image taser();
chassis::Rig care_package_rig();
Image care_package();
chassis::Rig lava_bomb_rig();
Image lava_bomb();
chassis::Rig ice_bomb_rig();
Image ice_bomb();
chassis::Rig ram_rig();
Image ram();
chassis::Rig frost_cannon_rig();
Image frost_cannon();
chassis::Rig shield_mortar_rig();
Image shield_mortar();
chassis::Rig siphon_rig();
Image siphon();
chassis::Rig flamethrower_rig();
Image flamethrower();
chassis::Rig shockwave_rig();
Image shockwave();
chassis::Rig scythe_rig();
Image scythe();
chassis::Rig barricade_rig();
Image barricade();
chassis::Rig dual_cannon_rig();
Image dual_cannon();
chassis::Rig wind_tunnel_rig();
Image wind_tunnel();

namespace marksmen {
chassis::Rig crossbow_rig();
Image crossbow();
chassis::Rig sniper_rig();
Image sniper();
}  // namespace marksmen

namespace displacers {
chassis::Rig swap_rig();
Image swap();
chassis::Rig toss_rig();
Image toss();
}  // namespace displacers

namespace bolt {
chassis::Rig chain_lightning_rig();
Image chain_lightning();
chassis::Rig yoyo_rig();
Image yoyo();
}  // namespace bolt

// The boulder's moss: a sample of the rock's part above model height 56.
inline constexpr Rgb kMoss{0x60, 0x84, 0x46};
std::optional<Rgb> boulder_moss(const chassis::Vec3& point, std::uint64_t part, std::uint64_t rock);

// The care package's strap: round the package box's sides at mid-height and down the middle
// of each side, but not on its flat top.
inline constexpr Rgb kStrap{0xfa, 0xf8, 0xec};
inline constexpr std::uint64_t kPackagePart = 16;
std::optional<Rgb> care_package_strap(const chassis::Vec3& point, std::uint64_t part);

}  // namespace zorv_art::bots
