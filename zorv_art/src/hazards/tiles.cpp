// The looping smoke and fire layers of a hazard tile, the flame tongue and the pip strips.

#include <algorithm>
#include <cmath>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/hazards.hpp"

namespace zorv_art::hazards {

using fx::kTau;
using fx::len;

namespace {

// Renders looping smoke or fire for a hazard tile as pairs of images, one behind a unit on the
// tile and one in front of it, and draws the small pip strips. The loop builder places fixed sites
// once, then for each frame turns them into moving puffs or flickering tongues and passes these to
// the matching layer painter. A depth or foot below 0 goes to the back image and the rest to the
// front one. Each painted pixel goes into one image of the pair, so the two never blend over each
// other. The tongue shape here also serves the other fire effects.
constexpr std::uint32_t kWidth = 88, kHeight = 72, kLoop = 8;

constexpr Rgb kSmoke[] = {{0x40, 0x3a, 0x52}, {0x60, 0x5a, 0x74}, {0x82, 0x7c, 0x96}, {0xa8, 0xa4, 0xbc}, {0xce, 0xcc, 0xde}};
constexpr Rgb kFlame[] = {{0x70, 0x1e, 0x16}, {0xd6, 0x48, 0x24}, {0xf8, 0x8c, 0x30}, {0xff, 0xcc, 0x60}, {0xff, 0xf4, 0xbe}};

// x and y are offsets from the tile's centre. For smoke a is the puff's radius and b its phase;
// for fire a is the height and b the half width.
struct Site {
    float x, y, a, b;
};

// count may stop short of nine, which drops cells from the front end of the grid.
struct SiteGrid {
    std::uint32_t count, seed;
    float jitter, shift;
};

// The fixed spots from which puffs or tongues rise, on a 3 x 3 grid stretched to twice the
// tile's depth scale.
std::vector<Site> sites(const SiteGrid& grid, float (*a)(std::int32_t), float (*b)(std::int32_t)) {
    std::vector<Site> all;
    all.reserve(grid.count);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(grid.count); ++i) {
        // Hash columns 0 and 1 are spent on jitter; the callbacks use 2 and 3, so size and
        // position vary independently.
        const float gx = static_cast<float>(i % 3) * 0.3f - 0.3f + (lattice_hash(grid.seed, i, 0) - 0.5f) * grid.jitter;
        const float gy = static_cast<float>(i / 3) * 0.3f - grid.shift + (lattice_hash(grid.seed, i, 1) - 0.5f) * grid.jitter;
        // Turns the grid by 45 degrees. Without jitter and with shift 0.3, cell 0 lands at (0,
        // -26.4), cell 2 at (25.2, 0) and cell 4 at the centre.
        all.push_back({(gx - gy) * 42.0f, (gx + gy) * 44.0f, a(i), b(i)});
    }
    return all;
}

// Below 1 is inside the tile's diamond, 42 to each side and 22 up and down.
float diamond(float dx, float dy) { return std::fabs(dx) / 42.0f + std::fabs(dy) / 22.0f; }

HazardFrame blank_frame() {
    HazardFrame frame;
    frame[0] = Image::blank(kWidth, kHeight);
    frame[1] = frame[0];  // the front starts as a copy of the cleared back
    return frame;
}

template <class Pixel>
void each_pixel(Pixel&& pixel) {
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        // The tile's centre is at (44, 50), which leaves 50 rows above for rising smoke and flames
        // and 22 below for the front half of the diamond.
        const float dy = (static_cast<float>(y) + 0.5f) - 50.0f;
        for (std::uint32_t x = 0; x < kWidth; ++x) pixel(x, y, (static_cast<float>(x) + 0.5f) - 44.0f, dy);
    }
}

std::int32_t signed_of(std::uint32_t v) { return static_cast<std::int32_t>(v); }

}  // namespace

std::optional<Rgba> tongue_colour(const FlameTongue& t, float px, float py) {
    const float d = t.y - py;  // height above the foot
    // The tongue reaches 2 below its foot to give it a rounded base. A height of 0 still passes
    // here for points under the foot, so callers must drop burnt-out tongues themselves.
    if (d < -2.0f || d >= t.height) return std::nullopt;
    const float s = std::max(d / t.height, 0.0f);
    // The power narrows the tongue towards its tip and the exponential pinches its base to half
    // width. With height 10 and half width 3, d = 5 gives g of about 1.85.
    const float g = t.half_width * (1.0f - engine::maths::pow(s, 1.4f)) * (1.0f - 0.5f * engine::maths::exp((d + 2.0f) / -1.5f));
    // Squaring s keeps the foot in place and bends mostly the upper part.
    const float dist = std::fabs(px - t.x - t.lean * (s * s));
    if (dist > g) return std::nullopt;
    // The floor of 0.5 avoids dividing by almost nothing at the tip.
    const float q = dist / std::max(g, 0.5f);
    std::size_t entry = 4;  // the white-hot core low in the middle
    // Tests run from the outside in, so the dark edge wins at any height. On the axis at s = 0.5
    // the result is entry 2.
    if (q > 0.8f) {
        entry = 0;
    } else if (s > 0.7f || q > 0.6f) {
        entry = 1;
    } else if (s > 0.45f || q > 0.35f) {
        entry = 2;
    } else if (s > 0.2f) {
        entry = 3;
    }
    return fx::with_alpha(kFlame[entry], 255);
}

HazardFrame tile_effect_layers(std::vector<SmokePuff> puffs, float phi) {
    HazardFrame frame = blank_frame();
    each_pixel([&](std::uint32_t x, std::uint32_t y, float dx, float dy) {
        const auto covers = [&](const SmokePuff& p) { return len(dx - p.x, dy - p.y) <= p.radius; };
        const SmokePuff* chosen = nullptr;
        for (const SmokePuff& p : puffs) {
            // Depth is the fixed site's y, not the circling centre, so overlapping puffs do not
            // swap places during the loop.
            if (covers(p) && (!chosen || p.depth >= chosen->depth)) chosen = &p;  // the later of equal depth
        }
        if (!chosen) {
            if ((x + y) % 2 == 0 && diamond(dx, dy) < 0.92f) frame[0].set(x, y, {96, 90, 116, 110});  // checkered shadow
            return;
        }
        const float ox = dx - chosen->x, oy = dy - chosen->y;
        const float dist = len(ox, oy), r = chosen->radius;
        const float lit = (-0.6f * ox - 0.8f * oy) / r;  // light from the upper left
        // An outline is wanted where a puff overlaps one behind it, or on its shaded side; a lit
        // rim against the open background stays soft.
        const bool behind = std::ranges::any_of(puffs, [&](const SmokePuff& p) { return covers(p) && p.depth < chosen->depth; });
        Rgb rgb;
        if (dist / r > 0.9f && (behind || lit < 0.2f)) {
            rgb = {46, 40, 60};
        } else {
            const float n = value_noise(dx / 5.0f + phi, dy / 4.0f, 821);
            // v runs from 0 to 4 across the five shades, with light weighing more than noise.
            const float v = std::clamp(0.45f + 0.4f * lit + 0.3f * (n - 0.5f), 0.0f, 1.0f) * 4.0f;
            const float base = std::floor(v);
            std::uint32_t index;
            // Near a halfway point the two neighbours alternate: v = 2.45 gives 2 or 3 by pixel
            // parity, while v = 2.7 simply rounds to 3.
            if (std::fabs(v - base - 0.5f) < 0.1f) {
                index = engine::saturating_cast<std::uint32_t>(base) + (x + y) % 2;  // checkered between two shades
            } else {
                index = engine::saturating_cast<std::uint32_t>(std::floor(v + 0.5f));
            }
            rgb = kSmoke[std::min<std::uint32_t>(index, 4)];
        }
        // A unit on the tile shows through the front smoke.
        if (chosen->depth < 0.0f) {
            frame[0].set(x, y, fx::with_alpha(rgb, 228));
        } else {
            frame[1].set(x, y, fx::with_alpha(rgb, 150));
        }
    });
    return frame;
}

HazardFrame tile_effect_layers(std::vector<FlameTongue> tongues, std::uint32_t f) {
    HazardFrame frame = blank_frame();
    each_pixel([&](std::uint32_t x, std::uint32_t y, float dx, float dy) {
        // Runs backwards, so the last tongue covering a pixel wins, the opposite of the first-wins
        // order in the burning effect.
        for (auto t = tongues.rbegin(); t != tongues.rend(); ++t) {
            if (const auto c = tongue_colour(*t, dx, dy)) {
                frame[t->y < 0.0f ? 0 : 1].set(x, y, *c);
                return;
            }
        }
        // Noise moves the edge between 0.86 and 0.96 for values from 0 to 1. It takes no frame
        // number, so the scorch lies still while the flames move.
        if (diamond(dx, dy) > 0.86f + 0.1f * value_noise(dx / 4.0f, dy / 2.0f, 833)) return;  // outside the scorch
        const std::int32_t sx = signed_of(x), sy = signed_of(y);
        // The first hash picks fixed ember spots; the second shifts with f and makes them blink.
        if (lattice_hash(834, sx, sy) < 0.025f && lattice_hash(835, sx, signed_of(y + f)) < 0.6f) {
            frame[0].set(x, y, lattice_hash(836, sx, sy) < 0.5f ? Rgba{255, 168, 64, 255} : Rgba{200, 72, 32, 255});
            return;
        }
        frame[0].set(x, y, value_noise(dx / 6.0f, dy / 3.0f, 837) > 0.45f ? Rgba{24, 17, 16, 190} : Rgba{56, 36, 28, 150});
    });
    return frame;
}

std::vector<HazardFrame> frames(TileEffect kind) {
    std::vector<HazardFrame> loop;
    loop.reserve(kLoop);
    if (kind == TileEffect::Smoke) {
        const std::vector<Site> all = sites(
            {9, 820, 0.1f, 0.3f}, [](std::int32_t i) { return 7.5f + 3.5f * lattice_hash(820, i, 2); },
            [](std::int32_t i) { return kTau * lattice_hash(820, i, 3); });
        for (std::uint32_t f = 0; f < kLoop; ++f) {
            // Eight steps make one full turn, so a ninth frame would equal the first and the
            // motion loops smoothly.
            const float phi = static_cast<float>(f) * 0.125f * kTau;
            std::vector<SmokePuff> puffs;
            puffs.reserve(all.size());
            for (std::size_t k = 0; k < all.size(); ++k) {
                const Site& s = all[k];
                // Neighbouring puffs circle in opposite senses.
                const float theta = k % 2 == 0 ? phi + s.b : -phi + s.b;
                const float radius = s.a * (1.0f + 0.06f * engine::maths::sin(phi + s.b));
                // The puff circles on a flat ellipse and is raised by a third of its radius or so,
                // to sit on the ground more than around it. The last value is the unmoved site
                // depth.
                puffs.push_back({s.x + 1.6f * engine::maths::cos(theta), s.y + 0.8f * engine::maths::sin(theta) - 0.35f * radius, radius, s.y});
            }
            loop.push_back(tile_effect_layers(std::move(puffs), phi));
        }
        return loop;
    }
    // Any kind other than smoke is drawn as fire. Eight sites leave out the cell nearest the
    // viewer.
    const std::vector<Site> all = sites(
        {8, 830, 0.12f, 0.32f}, [](std::int32_t i) { return 11.0f + 9.0f * lattice_hash(830, i, 2); },
        [](std::int32_t i) { return 3.5f + 2.0f * lattice_hash(830, i, 3); });
    for (std::uint32_t f = 0; f < kLoop; ++f) {
        std::vector<FlameTongue> tongues;
        tongues.reserve(all.size());
        for (std::size_t k = 0; k < all.size(); ++k) {
            const Site& s = all[k];
            const auto sk = static_cast<std::int32_t>(k), sf = static_cast<std::int32_t>(f);
            // Front tongues are shorter, so they hide less of the unit standing there.
            const float height = s.a * (0.75f + 0.4f * lattice_hash(831, sk, sf)) * (s.y >= 0.0f ? 0.65f : 1.0f);
            tongues.push_back({s.x, s.y, height, s.b, (lattice_hash(832, sk, sf) - 0.5f) * 4.0f});
        }
        loop.push_back(tile_effect_layers(std::move(tongues), f));
    }
    return loop;
}

Image tile_effect_pips_image(TileEffect kind, std::uint8_t n) {
    const bool smoke = kind == TileEffect::Smoke;
    const Rgba highlight = smoke ? Rgba{232, 230, 246, 255} : Rgba{255, 226, 140, 255};
    const Rgba shade = smoke ? Rgba{176, 170, 200, 255} : Rgba{246, 128, 44, 255};
    // Neighbouring pips share a column: two of them take 13 pixels, covering 0 to 6 and 6 to 12.
    // With n = 0 the strip is one blank column.
    Image strip = Image::blank(6u * n + 1u, 7);
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t y = 0; y < 7; ++y) {
            for (std::int32_t x = 6 * i; x <= 6 * i + 6; ++x) {
                const std::int32_t u = x - (6 * i + 3), v = y - 3;
                // Equal sums of the two distances form a diamond; 3 is the outline, and the
                // corners beyond it stay blank.
                const std::int32_t r = std::abs(u) + std::abs(v);
                if (r > 3) continue;
                const auto px = static_cast<std::uint32_t>(x), py = static_cast<std::uint32_t>(y);
                strip.set(px, py, r == 3 ? Rgba{20, 14, 24, 255} : u + v < 0 ? highlight : shade);
            }
        }
    }
    return strip;
}

}  // namespace zorv_art::hazards
