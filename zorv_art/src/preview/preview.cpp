/*
 * Composes two pictures of a biome: a small map preview and a round avatar backdrop. Both follow
 * the same path: Canvas::over_valley lays a background in float RGB, Canvas::draw blends plateau,
 * tiles and obstacles over it, and the result is shrunk or cropped into an opaque 8-bit area of an
 * Image. Later draws cover earlier ones, so the order of the calls is part of the picture. The
 * canvas has no alpha of its own, and rounding to bytes waits until the end.
 */
#include "zorv_art/preview.hpp"

#include <cmath>

#include <engine/saturate.hpp>

#include "zorv_art/stream.hpp"
#include "zorv_art/terrain.hpp"
#include "zorv_art/tundra.hpp"
#include "zorv_art/void_stage.hpp"
#include "zorv_art/volcanic.hpp"

namespace zorv_art::preview {

// The grid is row by row, four columns to a row, so cell (c, r) is grid[r * 4 + c]. Columns 1 and
// 2 carry the stream, and 0 means no stream. Biomes 1 to 3 map to kinds 2 to 4, and any other
// biome to kind 1.
std::array<std::uint8_t, 12> stream_kinds(std::uint8_t biome) {
    const std::uint8_t k = biome >= 1 && biome <= 3 ? static_cast<std::uint8_t>(biome + 1) : 1;
    std::array<std::uint8_t, 12> grid{};
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t c = 1; c <= 2; ++c) grid[r * 4 + c] = k;
    }
    // Index 1 * 4 + 2 is column 2 of the middle row. Biome 2 turns that one cell to kind 1, while
    // biome 3 clears both middle cells and so breaks the stream in two.
    if (k == 3) grid[1 * 4 + 2] = 1;
    if (k == 4) grid[1 * 4 + 1] = grid[1 * 4 + 2] = 0;
    return grid;
}

namespace {

// Rounds before clamping, so 254.6 becomes 255 and -3 becomes 0.
std::uint8_t byte(float v) { return engine::saturating_cast<std::uint8_t>(std::fmin(std::fmax(std::round(v), 0.0f), 255.0f)); }

// Where the 4 by 3 block's cell (c, r) is centred on the canvas.
float cell_x(int c, int r) { return 170.0f + static_cast<float>(c - r) * 42.0f; }
// One step in c moves right and down, one step in r moves left and down. Cell (3, 0) is centred at
// (296, 163.4) and cell (0, 2) at (86, 141.4).
float cell_y(int c, int r) { return 97.4f + static_cast<float>(c + r) * 22.0f; }

Image intact_obstacle(std::uint8_t biome) {
    switch (biome) {
        case 1: return volcanic::volcanic_rock_image(false);
        case 2: return tundra::ice_block_image(false);
        case 3: return void_stage::void_crystal_frame(false, 0);
        default: return boulder_image(false);
    }
}

}  // namespace

Canvas Canvas::over_valley(std::int8_t a, std::int8_t b, std::uint8_t biome) {
    return over_valley(a, b, biome, lowland_image(biome));
}

// The size follows from the block: 4 by 3 has 7 cells along its two sides, which gives a width of
// 42 * 7 + 88 = 382 and a height of 321.4 before the cast. Both pictures crop with fixed margins
// that rely on these sizes.
Canvas Canvas::over_valley(std::int8_t a, std::int8_t b, std::uint8_t biome, const Image& valley) {
    const float cells = static_cast<float>(a) + static_cast<float>(b);
    Canvas canvas;
    canvas.width = engine::saturating_cast<std::uint32_t>(42.0f * cells + 88.0f);
    canvas.height = engine::saturating_cast<std::uint32_t>(((cells * 22.0f + 75.4f) + 58.0f) + 34.0f);
    canvas.pixels.assign(static_cast<std::size_t>(canvas.width) * canvas.height * 3, 0.0f);
    // An empty valley picture must be skipped: with a width or height of 0 the tiling loops would
    // never advance.
    if (valley.width > 0 && valley.height > 0) {
        for (std::uint32_t j = 0; j * valley.height < canvas.height; ++j)
            for (std::uint32_t i = 0; i * valley.width < canvas.width; ++i)
                canvas.draw(valley, static_cast<float>(i * valley.width), static_cast<float>(j * valley.height));
    }
    // Biome 3 gets a glow, an ellipse centred at half the width and 0.58 of the height. The pull
    // toward the target colour is 35 percent at the centre and falls to nothing at the rim;
    // halfway out it is 0.75 * 0.35, about 26 percent. Both radii come from the width.
    if (biome == 3) {
        const float w = static_cast<float>(canvas.width), h = static_cast<float>(canvas.height);
        constexpr float target[3] = {150.0f, 96.0f, 230.0f};
        for (std::uint32_t y = 0; y < canvas.height; ++y) {
            for (std::uint32_t x = 0; x < canvas.width; ++x) {
                const float ex = (static_cast<float>(x) - 0.5f * w) / (0.6f * w);
                const float ey = (static_cast<float>(y) - 0.58f * h) / (0.6f * (0.6f * w));
                const float t = std::fmax(1.0f - (ex * ex + ey * ey), 0.0f) * 0.35f;
                float* p = &canvas.pixels[(static_cast<std::size_t>(y) * canvas.width + x) * 3];
                for (std::size_t k = 0; k < 3; ++k) p[k] = p[k] + (target[k] - p[k]) * t;
            }
        }
    }
    return canvas;
}

// Blends source over destination by the source alpha. The position is rounded once for the whole
// picture, so its pixels stay aligned with each other, and whatever falls outside the canvas is
// skipped, which makes negative positions valid.
void Canvas::draw(const Image& picture, float x, float y) {
    const std::int64_t ox = engine::saturating_cast<std::int64_t>(std::round(x));
    const std::int64_t oy = engine::saturating_cast<std::int64_t>(std::round(y));
    for (std::uint32_t py = 0; py < picture.height; ++py) {
        const std::int64_t ty = oy + py;
        if (ty < 0 || ty >= height) continue;
        for (std::uint32_t px = 0; px < picture.width; ++px) {
            const std::int64_t tx = ox + px;
            if (tx < 0 || tx >= width) continue;
            const Rgba src = picture.at(px, py);
            if (src[3] == 0) continue;
            const float a = static_cast<float>(src[3]) / 255.0f;
            float* dst = &pixels[(static_cast<std::size_t>(ty) * width + static_cast<std::size_t>(tx)) * 3];
            for (std::size_t k = 0; k < 3; ++k) dst[k] = dst[k] + (static_cast<float>(src[k]) - dst[k]) * a;
        }
    }
}

Image map_preview_image(std::uint8_t biome) { return map_preview_image(biome, lowland_image(biome)); }

Image map_preview_image(std::uint8_t biome, const Image& valley) {
    Canvas canvas = Canvas::over_valley(4, 3, biome, valley);
    canvas.draw(plateau_art(4, 3, biome, biome != 3), 0.0f, 0.0f);
    const auto kinds = stream_kinds(biome);
    const auto tiles = stream::stream_tiles(biome, 4, 3, kinds);
    // The falls go first, so the front row's stream tiles cover their tops. Only the first
    // frame of a fall, a stream tile or the crystal is shown, so only that one is made.
    for (const stream::StreamTile& t : tiles) {
        if (t.row != 2) continue;
        canvas.draw(stream::fall_frame(biome, t.kind, 1, 0), cell_x(t.column, 2) - 43.0f, cell_y(t.column, 2));
    }
    // Going up through rows and columns paints back to front: the two cells in front of (c, r),
    // namely (c + 1, r) and (c, r + 1), come later and may overlap it.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            const float x = cell_x(c, r) - 44.0f, y = cell_y(c, r) - 22.0f;
            const stream::StreamTile* tile = nullptr;
            for (const auto& t : tiles)
                if (t.column == c && t.row == r) tile = &t;
            // A cell without a stream tile takes one of eight terrain variants, chosen from its
            // position so the picture is the same each time. Cell (3, 2) gives (33 + 14) % 8 = 7.
            if (tile) canvas.draw(tile->frame(0), x, y);
            else canvas.draw(terrain_image(biome, static_cast<std::uint8_t>((11 * c + 7 * r) % 8)), x, y);
        }
    }
    const Image obstacle = intact_obstacle(biome);
    // These cells lie in columns 0 and 3, which stream_kinds leaves empty, so an obstacle never
    // stands on a stream.
    for (const auto [c, r] : {std::array{0, 1}, std::array{3, 0}}) canvas.draw(obstacle, cell_x(c, r) - 32.0f, cell_y(c, r) - 44.0f);
    // A third of the size, each pixel the mean of a 3 by 3 block, margins dropped.
    const std::uint32_t ow = (canvas.width - 60) / 3, oh = (canvas.height - 36) / 3;
    Image out = Image::blank(ow, oh);
    for (std::uint32_t oy = 0; oy < oh; ++oy) {
        for (std::uint32_t ox = 0; ox < ow; ++ox) {
            Rgba c = {0, 0, 0, 255};
            for (std::size_t k = 0; k < 3; ++k) {
                float sum = 0.0f;
                for (std::uint32_t j = 0; j < 3; ++j)
                    for (std::uint32_t i = 0; i < 3; ++i)
                        sum += canvas.pixels[((24 + 3 * oy + j) * static_cast<std::size_t>(canvas.width) + 30 + 3 * ox + i) * 3 + k];
                c[k] = byte(sum / 9.0f);
            }
            out.set(ox, oy, c);
        }
    }
    return out;
}

Image avatar_backdrop_image(std::uint8_t biome) { return avatar_backdrop_image(biome, lowland_image(biome)); }

Image avatar_backdrop_image(std::uint8_t biome, const Image& valley) {
    // A 1 by 1 block gives a canvas 172 wide and 211 high. The 112 by 112 crop taken below from
    // (30, 36) fits inside it, and its middle column, 86, is the middle of the canvas.
    Canvas canvas = Canvas::over_valley(1, 1, biome, valley);
    canvas.draw(plateau_art(1, 1, biome, false), 0.0f, 0.0f);
    canvas.draw(terrain_image(biome, 0), 42.0f, 75.4f);
    Image out = Image::blank(112, 112);
    for (std::uint32_t i = 0; i < 112; ++i) {
        for (std::uint32_t k = 0; k < 112; ++k) {
            const float dx = (static_cast<float>(k) + 0.5f) - 56.0f, dy = (static_cast<float>(i) + 0.5f) - 56.0f;
            const float m = std::sqrt(dx * dx + dy * dy);
            // Distance from the centre picks the zone: beyond 56 stays blank, 54 to 56 is a flat
            // dark ring, 52 to 54 is the bevel, and the rest is copied from the canvas.
            if (m > 56.0f) continue;
            if (m > 54.0f) {
                out.set(k, i, {0x0c, 0x22, 0x1c, 255});
                continue;
            }
            const float* p = &canvas.pixels[((36 + i) * static_cast<std::size_t>(canvas.width) + 30 + k) * 3];
            float c[3] = {p[0], p[1], p[2]};
            if (m > 52.0f) {
                // The bevel: lit toward the upper left, shaded toward the lower right.
                const float s = (dx + dy) / (m * -1.4142135f);
                // s runs from 1 at the upper left to -1 at the lower right. The dark factor is
                // negative so that s * factor stays positive on both sides: a value of 100 becomes
                // about 154 at the upper left and 55 at the lower right.
                const float target = s > 0.0f ? 255.0f : 0.0f, factor = s > 0.0f ? 0.35f : -0.45f;
                for (float& v : c) v = v + (target - v) * s * factor;
            }
            out.set(k, i, {byte(c[0]), byte(c[1]), byte(c[2]), 255});
        }
    }
    return out;
}

}  // namespace zorv_art::preview
