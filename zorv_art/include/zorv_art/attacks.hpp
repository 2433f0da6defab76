#pragma once
// Attack effects: melee swings, breath cones, impact bursts and the other frames of the
// attacks. Every generator is a pure call returning its frames in playing order, all of one
// size, wrap false.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "zorv_art/lib.hpp"

namespace zorv_art::attacks {

// ---- Melee swings ----

std::vector<Image> smack_frames();   // 5 x 64²: an impact star bursting into puffs
std::vector<Image> cleave_frames();  // 5 x 80²: a blade arc, then ground cracks and chips
std::vector<Image> whip_frames();    // 4 x 64²: a three-strand lash
std::vector<Image> spin_frames();    // 8 x 48²: two comet arcs circling on the ground

// One row of a swept arc: the angles it spans (a0 <= a1 normally) and its alpha.
struct Sweep {
    float a0, a1;
    std::uint8_t a;
};
// The cleave and whip rules at one pixel, for rows the frames never hold (a1 = a0).
std::optional<Rgba> cleave_pixel(std::uint32_t i, const Sweep& row, float dx, float dy);
std::optional<Rgba> whip_pixel(const Sweep& row, float dx, float dy);

// ---- Breath cones ----

std::vector<Image> flame_frames();        // 6 x 96²: a fire cone that burns out into smoke
std::vector<Image> frost_blast_frames();  // 6 x 96²: a frost cone with twinkling sparkles

// ---- Impact bursts (7 x 96² each) ----

std::vector<Image> fireball_burst_frames();
std::vector<Image> magma_burst_frames();
std::vector<Image> ice_burst_frames();
std::vector<Image> smoke_burst_frames();
std::vector<Image> boulder_thud_frames();

// One puff of the smoke burst: its centre (relative to the rising point) and radius.
struct SmokePuff {
    Point c;
    float rad;
};
// The smoke burst's cloud at one pixel: the covering puff lowest on screen is drawn, the
// later one of equal height winning. p is the pixel's offset from the rising point.
std::optional<Rgba> smoke_cloud_pixel(std::span<const SmokePuff> puffs, float t, Point p, std::uint32_t x, std::uint32_t y);

}  // namespace zorv_art::attacks
