/*
 * Reshapes a layer in place: swell multiplies each sample by a moving factor, and reverse swaps
 * mirrored pairs, so an odd count leaves the middle sample where it is.
 */
#include "recipe.hpp"

#include <cmath>
#include <utility>

#include "engine/maths.hpp"

namespace zorv_sound::recipe {

void swell(Mix& layer, float floor, float swing, float rate) {
    for (std::size_t i = 0; i < layer.samples.size(); ++i) {
        layer.samples[i] *= floor + swing * std::fabs(engine::maths::sin(static_cast<float>(i) / 32000.0f * rate));
    }
}

void reverse(Mix& layer) {
    const std::size_t n = layer.samples.size();
    for (std::size_t j = 0; j < n / 2; ++j) std::swap(layer.samples[j], layer.samples[n - 1 - j]);
}

}  // namespace zorv_sound::recipe
