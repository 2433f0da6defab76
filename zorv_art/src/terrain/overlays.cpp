/*
 * Builds two single-colour overlays from the distance to the centre: one darkens towards the
 * edges, the other fades out to a noisy outline.
 */
#include <cmath>

#include "terrain/overlays.hpp"
#include "zorv_art/terrain.hpp"

namespace zorv_art {

Image vignette_image() {
    return overlay::picture(160, 100, {0x0c, 0x22, 0x1c}, [](float, float, float r) {
        // Alpha is 0 up to r = 0.45 and reaches 190 at r = 1.35, just short of the corners.
        return 190.0f * overlay::smooth(overlay::clamp01((r - 0.45f) / 0.9f));
    });
}

Image cloud_shadow_image() {
    return overlay::picture(140, 75, {0x08, 0x1a, 0x14}, [](float x, float y, float r) {
        const float n = value_noise(x / 14.0f, y / 10.0f, 96);
        return 95.0f * overlay::smooth(overlay::clamp01(1.0f - r / (0.3f * n + 0.75f)));
    });
}

}  // namespace zorv_art
