#include "recipe.hpp"

#include <utility>

namespace zorv_sound::recipe {

void reverse(Mix& layer) {
    const std::size_t n = layer.samples.size();
    for (std::size_t j = 0; j < n / 2; ++j) std::swap(layer.samples[j], layer.samples[n - 1 - j]);
}

}  // namespace zorv_sound::recipe
