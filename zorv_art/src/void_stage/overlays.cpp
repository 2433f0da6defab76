#include <cmath>

#include "terrain/overlays.hpp"
#include "zorv_art/void_stage.hpp"

namespace zorv_art::void_stage {

Image void_vignette_image() {
    return overlay::picture(160, 100, {0x06, 0x04, 0x0c}, [](float, float, float r) {
        return 232.0f * overlay::smooth(overlay::clamp01((r - 0.32f) / 0.8f));
    });
}

Image void_haze_image() {
    return overlay::picture(160, 90, {0x78, 0x4c, 0xc4}, [](float x, float y, float r) {
        const float n = value_noise(x * 0.0625f, y / 9.0f, 716);
        const float m = value_noise(x / 24.0f, y * 0.25f, 717);
        const float a = (m + 0.5f) * overlay::clamp01(1.0f - r / (0.35f * n + 0.7f));
        // The smooth curve falls again above a = 1; the cap keeps the haze at 70 or below.
        return std::fmin(70.0f * overlay::smooth(a), 70.0f);
    });
}

}  // namespace zorv_art::void_stage
