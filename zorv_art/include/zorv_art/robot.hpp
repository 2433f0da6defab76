#pragma once
// The robot sprite set: per robot kind the body picture, its team-tint layer, its flat
// silhouette and the angry-status aura. Kinds 0 to 4 decode pictures carried by the
// program; kinds 5 to 38 render their builders. Every call renders anew.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "zorv_art/lib.hpp"

namespace zorv_art {

// Grey where the picture shows the orange of team-coloured parts (hue 15 to 45 degrees),
// lightness 0.2 to 0.75 mapped onto grey 0.45 to 1.0, alpha kept; transparent elsewhere.
Image accent_layer(const Image& body);

// Opaque white where the picture's alpha is 32 or more, transparent elsewhere.
Image silhouette_image(const Image& body);

}  // namespace zorv_art

namespace zorv_art::robot {

inline constexpr std::size_t kRobotKinds = 39;
// Kinds 0 to 4 carry their body as a stored picture.
inline constexpr std::size_t kStoredPictures = 5;

struct RobotLayers {
    Image body;
    Image accent;
    Image silhouette;
    std::vector<Image> angry_aura;  // four frames
    friend bool operator==(const RobotLayers&, const RobotLayers&) = default;
};

// A robot kind as the art knows it: 0 to 38 in the order of zorv_rules::rules::Kind.
struct Robot {
    std::uint8_t kind = 0;

    // The sprite bundle of a kind; a kind past 38 or a broken stored picture stops.
    static RobotLayers layers(Robot robot);
    friend bool operator==(Robot, Robot) = default;
};

// The PNG bytes of stored picture 0 to 4, part of the program.
std::span<const std::uint8_t> stored_picture(std::size_t kind);

// Decodes a stored picture: 8-bit RGBA, wrap off. A damaged picture stops the program.
Image decode_stored_picture(std::span<const std::uint8_t> png);

// Bytes of a decoded frame, ((width * channels * bit depth + 7) / 8) * height; none when the
// product does not fit the address range.
std::optional<std::size_t> frame_bytes(std::uint32_t width, std::uint32_t height, std::uint32_t channels,
                                       std::uint32_t bit_depth);

}  // namespace zorv_art::robot
