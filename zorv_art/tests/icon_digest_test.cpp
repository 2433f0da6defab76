/*
 * Pins the pictures of the icons, motifs and upgrade symbols to three stored numbers, one for each
 * whole list, so a mismatch tells that a list changed but not which picture in it did.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "digest.hpp"
#include "zorv_art/icons.hpp"
#include "zorv_art/upgrades.hpp"

using namespace zorv_art;

namespace {

TEST(IconDigest, EveryIconMotifAndSymbol) {
    std::vector<Image> icons = {
        attack_icon(),          energy_icon(),           health_icon(),      repair_icon(),
        shield_icon(),          sparkle_icon(),          coin_icon(),        move_icon(),
        push_icon(),            hazards::burn_icon(),    statuses::angry_icon(),
        statuses::frozen_icon(), statuses::paralyzed_icon(), chevron_icon(false),
        chevron_icon(true),     lock_icon(false),        lock_icon(true),    star_icon(0),
        star_icon(1),           star_icon(2),
    };
    EXPECT_EQ(digest(icons), 162719390951471925ull);
    std::vector<Image> motifs;
    // Casting each index below kMotifs reaches every motif only while the enumerators count up
    // from 0 without gaps.
    for (std::size_t m = 0; m < upgrades::kMotifs; ++m) motifs.push_back(upgrades::motif_image(upgrades::Motif(m)));
    EXPECT_EQ(digest(motifs), 12437695560070060799ull);
    std::vector<Image> symbols;
    for (std::uint8_t effect = 0; effect <= 40; ++effect) symbols.push_back(upgrades::upgrade_icon(effect));
    EXPECT_EQ(digest(symbols), 17237043824828374478ull);
}

}  // namespace
