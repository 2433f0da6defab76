#pragma once
// Square effect frames from a per-pixel rule, and the lists of frames that animations are.

#include <cstdint>
#include <optional>
#include <vector>

#include <engine/check.hpp>

#include "zorv_art/lib.hpp"

namespace zorv_art {

// One size by size frame: rule(dx, dy, x, y) -> std::optional<Rgba>, with dx, dy the pixel
// centre's offset from the frame centre. A colour is stored unchanged, alpha 0 included;
// no colour leaves the pixel transparent.
template <class Rule>
Image effect_frame(std::uint32_t size, Rule&& rule) {
    Image image = Image::blank(size, size);
    const float half = static_cast<float>(size) * 0.5f;
    const std::size_t bytes = image.pixels.size();
    for (std::uint32_t y = 0; y < size; ++y) {
        const float dy = (static_cast<float>(y) + 0.5f) - half;
        for (std::uint32_t x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) - half;
            if (const std::optional<Rgba> colour = rule(dx, dy, x, y)) {
                const std::size_t o = (static_cast<std::size_t>(y) * size + x) * 4;
                engine::ensure(o + 4 <= bytes, "an effect pixel lies inside its frame");
                for (std::size_t k = 0; k < 4; ++k) image.pixels[o + k] = (*colour)[k];
            }
        }
    }
    return image;
}

// One size by size two-layer frame: rule(dx, dy, x, y) -> std::optional<LayerSample>, whose
// tag names the layer (body or accent) that takes the colour; nothing leaves both clear.
template <class Rule>
Layers effect_layers(std::uint32_t size, Rule&& rule) {
    Layers layers{Image::blank(size, size), Image::blank(size, size)};
    const float half = static_cast<float>(size) * 0.5f;
    for (std::uint32_t y = 0; y < size; ++y) {
        const float dy = (static_cast<float>(y) + 0.5f) - half;
        for (std::uint32_t x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) - half;
            const std::optional<LayerSample> s = rule(dx, dy, x, y);
            if (!s || s->tag == LayerSample::Empty) continue;
            engine::ensure(s->tag == LayerSample::Body || s->tag == LayerSample::Accent, "a frame pixel names a layer");
            (s->tag == LayerSample::Accent ? layers.accent : layers.body).set(x, y, {s->r, s->g, s->b, s->a});
        }
    }
    return layers;
}

// One width by height two-layer frame: rule(column, row) -> std::optional<LayerSample>, asked
// row by row from the top; the tag names the layer that takes the colour. The rectangular
// sibling of effect_layers, for frames whose width follows a length.
template <class Rule>
Layers layers(std::uint32_t width, std::uint32_t height, Rule&& rule) {
    Layers out{Image::blank(width, height), Image::blank(width, height)};
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            const std::optional<LayerSample> s = rule(column, row);
            if (!s || s->tag == LayerSample::Empty) continue;
            engine::ensure(s->tag == LayerSample::Body || s->tag == LayerSample::Accent, "a frame pixel names a layer");
            (s->tag == LayerSample::Accent ? out.accent : out.body).set(column, row, {s->r, s->g, s->b, s->a});
        }
    }
    return out;
}

// The normalised time of frame i of n: 0 on the first frame and 1 on the last (0 for a
// single frame).
constexpr float frame_time(std::uint32_t i, std::uint32_t n) {
    if (n <= 1) return 0.0f;
    return static_cast<float>(i) / static_cast<float>(n - 1);
}

// Frames 0 to n - 1 in order: frame(i) -> Image.
template <class Frame>
std::vector<Image> frame_list(std::uint32_t n, Frame&& frame) {
    std::vector<Image> frames;
    frames.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) frames.push_back(frame(i));
    return frames;
}

}  // namespace zorv_art
