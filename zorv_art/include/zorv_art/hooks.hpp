#pragma once
// The grapple: the hook, its rope, a thrusting stab and the bite of the hook.

#include <optional>
#include <vector>

#include "zorv_art/lib.hpp"

namespace zorv_art::hooks {

// The hook's shade in [0, 1] at (px, py), or nothing: it points left, its eye at px = -18.5.
std::optional<float> hook_at(float px, float py);

std::vector<Image> hook_frames();       // 2 x 40²: the hook, with a glint in frame 0
std::vector<Image> rope_frames();       // 1 x 16²: a twisted rope segment
std::vector<Image> stab_frames();       // 4 x 48²: a blade thrusting right
std::vector<Image> hook_bite_frames();  // 4 x 40²: chips flying and a dashed ring

}  // namespace zorv_art::hooks
