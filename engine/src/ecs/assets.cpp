#include "engine/assets.hpp"

#include <limits>

#include "engine/check.hpp"

namespace engine {

Image Image::filled(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                    std::uint8_t b, std::uint8_t a) {
    const std::size_t pixels = std::size_t{width} * std::size_t{height};
    ensure(pixels <= std::numeric_limits<std::size_t>::max() / 4, "the picture is too large");
    Image image{width, height, {}};
    image.rgba.reserve(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        image.rgba.insert(image.rgba.end(), {r, g, b, a});
    }
    return image;
}

}  // namespace engine
