#pragma once
// The symbols of the robot-upgrade tree, one per upgrade effect kind, composed from small
// character-map pictures laid over each other.

#include <cstdint>
#include <span>

#include "zorv_art/lib.hpp"

namespace zorv_art::upgrades {

// A picture placed with its top-left corner at (x, y) of the canvas.
struct Layer {
    Image image;
    std::uint32_t x = 0, y = 0;
};

// Lays pictures over each other in list order on a canvas just large enough for all of them.
// A layer's non-transparent pixels replace the canvas's unchanged; there is no blending.
Image layered(std::span<const Layer> layers);

// A badge drawn over the lower-right corner of a base: the result is at least 13 by 13 and
// one pixel wider and taller than the base.
Image badged(const Image& base, const Image& badge);

// 13 x 13: a lightning bolt forking into two sparks.
Image chain();

// 14 x 14: the attack icon split along its diagonal, the halves pushed apart.
Image broken_sword();

// Every picture a symbol is composed from: the pictures drawn only for symbols, then the
// library icons and composites they reuse.
enum class Motif : std::uint8_t {
    Range, DoubleAction, Burst, HeartBadge, ShieldBadge, RockBadge, Hover, RobotHead, PassArrow,
    Rock, FlagBadge, Spring, SparkBadge, SkullBadge, Pierce, Cloud, Flame, Hourglass, Slash, Eye,
    ExclamationBadge, Arrow, Beam, ForkLeft, ForkRight, Spark, AngryBadge, HourglassBadge,
    SupplyBox, Snowflake, Crossfire, Swap, ThrowArc, YoYo, String, TugArrow,
    Attack, Move, Push, Shield, Health, Energy, Repair, Burn, Angry, Paralyzed, Chain, BrokenSword,
};
inline constexpr std::size_t kMotifs = 48;

Image motif_image(Motif motif);

// The symbol of an upgrade effect kind, 0 to 40 in the rules' numbering; any other kind
// stops the program.
Image upgrade_icon(std::uint8_t effect);

}  // namespace zorv_art::upgrades
