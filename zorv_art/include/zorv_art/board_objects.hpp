#pragma once
// The squad-coloured objects on the board (flag, carried flag, flag base, tower) and the
// segmented health bars.

#include <array>
#include <cstdint>

#include "zorv_art/lib.hpp"

namespace zorv_art {

// Three-layer art of one size: layer 0 is drawn unchanged, layers 1 and 2 hold greys that
// the board multiplies by the squad's first and second colour. A pixel is set in one layer.
using SquadLayers = std::array<Image, 3>;

// 48 x 48: planted on a mound with a foot plate and a shadow, or carried on a bare pole that
// runs to the bottom edge, 4 pixels further left.
SquadLayers flag_layers(bool carried);

// 88 x 44, one board cell: a raised stone diamond with a squad-coloured ring.
SquadLayers flag_base_layers();

// 64 x 80.
SquadLayers tower_layers();

// A health bar: the fill takes the bar colour; the frame holds the outline, the dividers
// between health points, the empty track and the shading.
struct HealthBar {
    Image fill;
    Image frame;
    friend bool operator==(const HealthBar&, const HealthBar&) = default;
};

// 96 x 16, one segment per health point. Any numbers are drawn: a current above the maximum
// fills the whole track.
HealthBar health_layers(std::uint8_t maximum, std::uint8_t current);

// The maxima bars are drawn for beforehand, inclusive.
struct HealthRange {
    std::uint8_t first = 0, last = 0;
    friend bool operator==(HealthRange, HealthRange) = default;
};
HealthRange health_bar_maximums();

}  // namespace zorv_art
