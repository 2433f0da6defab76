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

// ---- Nails ----

std::vector<Image> nail_frames();        // 2 x 48²: a nail in flight with its trail
std::vector<Image> nail_hit_frames();    // 5 x 40²: sparks where it strikes, then dust
std::vector<Image> nail_stuck_frames();  // 8 x 32²: the nail wobbling in its target, fading

// ---- Thrown projectiles (flying right, trails to the left) ----

std::vector<Image> fireball_frames();    // 4 x 48²: a flickering fireball with sparks
std::vector<Image> ice_bomb_frames();    // 4 x 32²: a tumbling strapped ice bomb
std::vector<Image> magma_bomb_frames();  // 4 x 32²: a tumbling cracked magma bomb
std::vector<Image> canister_frames();    // 4 x 28²: a tumbling canister venting sparks

// ---- The air drop ----

// The crate's pixel at (px, py) for a crate placed at (cx, cy): an isometric box 16 wide
// with its outline, lid, straps and two faces.
std::optional<Rgba> falling_crate(float px, float py, float cx, float cy);
std::vector<Image> parachute_frames();     // 4 x 96²: the crate swinging under its canopy
std::vector<Image> package_land_frames();  // 6 x 96²: landing, the chute collapsing, dust

// ---- The rolling boulder ----

std::vector<Image> boulder_frames();  // 8 x 36²: a faceted rock rolling an eighth turn a frame

// ---- Laser beam and charge ----

std::vector<Image> beam_frames();          // 8 x 32²: a horizontal beam tile, one colour per row
std::vector<Image> beam_hit_frames();      // 6 x 48²: spray streaks and a fading core
std::vector<Image> laser_charge_frames();  // 8 x 40²: a ball gathering motes, then the flash

// ---- Jolt, storm and lightning ----

// A zigzag from start to end in n segments: n + 1 points, the inner ones pushed sideways by
// (2 h - 1) x amplitude with h the lattice hash of (seed, k, 0); the ends are kept exactly,
// and a line of no length gets no sideways push.
std::vector<Point> jagged(Point start, Point end, std::uint32_t n, float amplitude, std::uint32_t seed);

// The storm cloud's colour at one pixel, spread s from 0 (squeezed) to 1, the underside lit
// by lightning when asked; key picks the radius jitter. Nothing outside the cloud.
std::optional<Rgb> storm_cloud(float dx, float dy, float s, bool lit, std::uint32_t key);

std::vector<Image> jolt_frames();         // 5 x 64²: two zigzag bolts to the target, sparks
std::vector<Image> storm_cloud_frames();  // 8 x 160²: the cloud gathering, one flash
std::vector<Image> lightning_frames();    // 7 x 160²: a strike from the cloud to the ground

}  // namespace zorv_art::attacks

namespace zorv_art::attacks::bolt {

std::vector<Image> yoyo_frames();         // 4 x 24²: the yo-yo with its glint circling
std::vector<Image> yoyo_string_frames();  // 1 x 4²: the string, stretched by the board
std::vector<Image> chain_arc_frames();    // 6 x 64²: three jagged strands to the target

}  // namespace zorv_art::attacks::bolt
