#pragma once
// Ranged volleys: projectiles in flight, their hits, a stuck bolt and the sniper's glint and
// flash. Projectiles point right (+x). Pure calls, frames in playing order, wrap false.

#include <vector>

#include "zorv_art/lib.hpp"

namespace zorv_art::volleys {

std::vector<Image> bolt_frames();          // 2 x 48²: a crossbow bolt spinning in flight
std::vector<Image> tracer_frames();        // 2 x 64²: a tracer round with a fading tail
std::vector<Image> bolt_hit_frames();      // 5 x 40²: splinters flying back, then smoke
std::vector<Image> round_hit_frames();     // 6 x 48²: flash, ring, sparks, then smoke
std::vector<Image> bolt_stuck_frames();    // 8 x 40²: the bolt wobbling in its target, fading
std::vector<Image> scope_glint_frames();   // 5 x 24²: a glint growing and shrinking
std::vector<Image> sniper_flash_frames();  // 4 x 40²: a muzzle flash drifting into smoke

}  // namespace zorv_art::volleys
