/*
 * Draws the flag, its base, the tower and the health bar as stacks of equally sized layers. For
 * the flag and tower, a part function decides what covers a point, a paint function returns a
 * colour with its layer, and part_layers splits the finished picture. The base does the same by
 * zones, choosing borders from neighbouring cells. Layer 0 holds fixed colours, while layers 1 and
 * 2 hold the areas of the first and second colour. The health bar has a frame and a fill picture
 * instead.
 */
#include "zorv_art/board_objects.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include <engine/saturate.hpp>
#include <zorv_rules/rules/catalogue.hpp>

#include "engine/maths.hpp"

namespace zorv_art {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

float sq(float v) { return v * v; }

Rgba opaque(const Rgb& rgb) { return {rgb[0], rgb[1], rgb[2], 255}; }

// A fill colour and the layer it goes to.
struct Paint {
    // Indexes SquadLayers without a check, so it has to stay within 0 to 2.
    int layer = 0;
    Rgba colour{};
};

// A part picture split into three layers: each fill names its layer, while outlines and the
// ground shadow stay in layer 0.
template <class PartAt, class Fill, class InShadow>
SquadLayers part_layers(std::uint32_t width, std::uint32_t height, PartAt&& part_at, Fill&& fill,
                        InShadow&& in_shadow) {
    // The fill callback writes this while part_picture runs, so it can be read only once the
    // picture is finished.
    std::vector<std::uint8_t> layer_of(static_cast<std::size_t>(width) * height, 0);
    const Image drawn = part_picture(
        width, height, part_at,
        [&](int part, std::uint32_t column, std::uint32_t row, float x, float y) {
            const Paint paint = fill(part, column, row, x, y);
            layer_of[static_cast<std::size_t>(row) * width + column] = static_cast<std::uint8_t>(paint.layer);
            return paint.colour;
        },
        in_shadow);
    SquadLayers layers{Image::blank(width, height), Image::blank(width, height), Image::blank(width, height)};
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            const Rgba pixel = drawn.at(column, row);
            // A visible pixel goes to exactly one layer, so the three never overlap.
            if (pixel[3] != 0) layers[layer_of[static_cast<std::size_t>(row) * width + column]].set(column, row, pixel);
        }
    }
    return layers;
}

// ---- Flag

struct Wave {
    float l = 0;  // phase along the cloth
    float m = 0;  // vertical offset of the cloth
};

Wave wave(float xf) {
    // The cloth starts at xf = 12 and is 32 pixels long, over which the phase makes 1.25 turns.
    const float l = (((xf - 12.0f) * 0.03125f) * 1.25f) * kTwoPi;
    // The swing grows from 0.4 pixels at the pole to 2.2 at the far end, so the cloth looks
    // fastened.
    const float a = ((xf - 12.0f) * 1.8f) * 0.03125f + 0.4f;
    return {l, engine::maths::sin(l) * a};
}

enum FlagPart { Knob = 0, Mound = 1, FootPlate = 2, Pole = 3, Cloth = 4 };

constexpr Point kMound[] = {{5, 39}, {15, 39}, {19, 45}, {1, 45}};

// The first match wins, so the cloth and pole hide the knob where they overlap. A planted flag is
// drawn 4 pixels further right with a shorter pole, and it alone has a mound and foot plate.
std::optional<int> flag_part(bool carried, float x, float y) {
    const float xf = x - (carried ? 0.0f : 4.0f);
    const float top = carried ? 48.0f : 40.0f;
    const float m = wave(xf).m;
    // The swallowtail notch widens towards the fly end.
    if (xf >= 12.0f && xf < 44.0f && y >= m + 6.0f && y < m + 26.0f &&
        std::fabs(y - ((m + 26.0f) + (m + 6.0f)) * 0.5f) >= std::fmax(xf - 37.0f, 0.0f) * 1.3f)
        return Cloth;
    if (xf >= 8.0f && xf < 12.0f && y >= 6.0f && y < top) return Pole;
    if (!carried && xf >= 6.0f && xf < 14.0f && y >= 37.0f && y < 40.0f) return FootPlate;
    if (!carried && inside_convex(xf, y, kMound)) return Mound;
    // An ellipse with half-axes 4 and 3.5 around (10, 4.5), plus a spike two pixels wide on top.
    if (sq((xf - 10.0f) * 0.25f) + sq((y - 4.5f) / 3.5f) <= 1.0f || (xf >= 9.0f && xf < 11.0f && y >= 0.0f && y < 2.0f))
        return Knob;
    return std::nullopt;
}

Paint flag_paint(bool carried, int part, std::uint32_t column, std::uint32_t row, float x, float y) {
    const float xf = x - (carried ? 0.0f : 4.0f);
    switch (part) {
        // Brightest at the upper left, falling to the lower right; shade_pick clamps values that
        // run below 0.
        case Knob: return {0, shade_pick((((xf - 7.0f) + y) - 2.0f) / -9.0f + 1.0f, TRIM, column, row)};
        case Mound:
            return {0, shade_pick((xf - 10.0f) / -30.0f + ((y - 39.0f) * -0.125f + 0.85f), GRANITE, column, row)};
        case FootPlate:
            return {0, xf < 10.0f ? Rgba{250, 186, 76, 255} : opaque(TRIM[1 + ((column + row) & 1u)])};
        case Pole: return {0, xf < 10.0f ? Rgba{222, 218, 206, 255} : Rgba{124, 126, 120, 255}};
        default: break;
    }
    const Wave w = wave(xf);
    // The cosine is the slope of the wave, so light follows the folds: the value swings between
    // 0.18 and 1.02 before clamping.
    const Rgba shade = shade_pick(engine::maths::cos(w.l) * -0.42f + 0.6f, TINT, column, row);
    // The hoist and a chevron pointing to the fly take the second colour.
    const float chevron = (xf - 21.0f) - 0.8f * std::fabs(y - (w.m + 16.0f));
    // The band is 4.5 pixels wide and shifts with distance from the cloth's middle line: xf 21 to
    // 25.5 on it, 25 to 29.5 five pixels above or below.
    const bool second = xf < 16.0f || (chevron >= 0.0f && chevron < 4.5f);
    return {second ? 2 : 1, shade};
}

// ---- Flag base

enum BaseZone { Outside = 0, SideFace = 1, Rim = 2, Ring = 3, Centre = 4 };

// xc and yc are offsets from the centre of the top surface; ax and ay are their sizes as fractions
// of the half-axes 42 and 22.
struct BaseCell {
    float xc = 0, yc = 0, ax = 0, ay = 0;
};

// The top surface is centred 4 pixels above the cell's centre.
BaseCell base_cell(std::int64_t c, std::int64_t r) {
    BaseCell b;
    b.yc = ((static_cast<float>(r) + 0.5f) + 4.0f) - 22.0f;
    b.xc = (static_cast<float>(c) + 0.5f) - 44.0f;
    b.ax = std::fabs(b.xc) / 42.0f;
    b.ay = std::fabs(b.yc) / 22.0f;
    return b;
}

// Constant along a diamond around the centre, so the zones are nested diamonds told apart by this
// one number.
float base_e(const BaseCell& b) { return b.ay + b.ax; }

// Takes signed coordinates because base_paint also asks about cells just outside the picture, such
// as column -1.
int base_zone(std::int64_t c, std::int64_t r) {
    const BaseCell b = base_cell(c, r);
    const float e = base_e(b);
    if (e <= 0.48f) return Centre;
    if (e <= 0.67f) return Ring;
    if (e <= 0.8f) return Rim;
    if (b.yc > 0.0f) {
        for (std::int64_t k = 1; k <= 4; ++k) {
            // A cell below the top surface belongs to the side if the surface lies within four
            // rows above it. In column 44 the surface ends at row 34, so rows 35 to 38 are side
            // and row 39 is outside.
            if (base_e(base_cell(c, r - k)) <= 0.8f) return SideFace;
        }
    }
    return Outside;
}

// Borders are found by comparing a cell's zone with those of its four neighbours, and the order of
// the checks decides which border wins.
std::optional<Paint> base_paint(std::uint32_t column, std::uint32_t row) {
    const std::int64_t c = column, r = row;
    const int zone = base_zone(c, r);
    if (zone == Outside) return std::nullopt;
    const int around[] = {base_zone(c - 1, r), base_zone(c + 1, r), base_zone(c, r - 1), base_zone(c, r + 1)};
    const auto next_to = [&](int z) { return std::ranges::find(around, z) != std::end(around); };
    // The outline takes the outermost cells of the base itself, so it adds nothing to the size.
    if (next_to(Outside)) return Paint{0, kOutline};
    const BaseCell b = base_cell(c, r);
    switch (zone) {
        case SideFace:
            return Paint{0, std::fabs(b.xc) < 1.0f ? Rgba{172, 170, 162, 255}
                            : b.xc < 0.0f          ? Rgba{124, 126, 120, 255}
                                                   : Rgba{82, 86, 82, 255}};
        case Rim:
            if (next_to(SideFace)) return Paint{0, kOutline};
            if (next_to(Ring)) return Paint{0, {82, 86, 82, 255}};
            return Paint{0, b.yc < 0.0f ? Rgba{222, 218, 206, 255} : Rgba{172, 170, 162, 255}};
        case Ring: {
            // Positions in TINT: 2.7 and 1.8 round to entries 3 and 2, while 0.45 is close enough
            // to a half to be dithered between 0 and 1.
            const float v = b.yc < 0.0f ? 2.7f : next_to(Rim) ? 0.45f : 1.8f;
            // The ratio is 0.5 midway along a side and nears 1 at the diamond's four corners,
            // which take the second colour. The ring starts beyond 0.48, so the divisor cannot be
            // zero.
            const bool corner = std::fmax(b.ax, b.ay) / (b.ax + b.ay) > 0.88f;
            return Paint{corner ? 2 : 1, shade_at_position(v, TINT, column, row)};
        }
        default: break;
    }
    // Dark along the upper edges and light along the lower ones, the reverse of the rim, which
    // makes the centre look sunken.
    if (next_to(Ring)) return Paint{0, b.yc < 0.0f ? Rgba{82, 86, 82, 255} : Rgba{222, 218, 206, 255}};
    // Cell centres lie half a pixel off the axes, so both arms of the cross are two cells wide.
    const bool cross = std::fabs(b.xc) <= 0.5f || std::fabs(b.yc) <= 0.5f;
    return Paint{0, cross ? Rgba{82, 86, 82, 255} : Rgba{124, 126, 120, 255}};
}

// ---- Tower

enum TowerPart { Orb = 0, Neck = 1, Bands = 2, Foundation = 3, Battlements = 4, Shaft = 5 };

constexpr Point kFoundation[] = {{13, 65}, {51, 65}, {56, 73}, {8, 73}};

// The shaft's half-width, widening downwards.
float shaft_half(float y) { return (66.0f - y) * -0.08f + 17.0f; }

// The first match wins, and the order matters where shapes overlap: the upper band covers the last
// battlement row and the top of the shaft.
std::optional<int> tower_part(float x, float y) {
    const float xc = x - 32.0f;
    const float g = shaft_half(y);
    if (sq(xc / 4.5f) + sq((y - 7.5f) / 4.5f) <= 1.0f) return Orb;
    if (x >= 26.5f && x < 37.5f && y >= 10.0f && y < 14.0f) return Neck;
    if ((y >= 26.0f && y < 30.0f && std::fabs(xc) < 20.0f) || (y >= 60.0f && y < 65.0f && std::fabs(xc) < g + 1.5f))
        return Bands;
    if (inside_convex(x, y, kFoundation)) return Foundation;
    // Three merlons, 9 pixels wide, centred on x = 18, 32 and 46; they stand on a solid parapet
    // that starts at y = 18.
    const bool merlon = std::fabs(x - 18.0f) < 4.5f || std::fabs(xc) < 4.5f || std::fabs(x - 46.0f) < 4.5f;
    if (std::fabs(xc) < 19.0f && ((y >= 18.0f && y < 27.0f) || (y >= 13.0f && y < 18.0f && merlon))) return Battlements;
    if (y >= 26.0f && y < 66.0f && std::fabs(xc) < g) return Shaft;
    return std::nullopt;
}

Paint tower_paint(int part, std::uint32_t column, std::uint32_t row, float x, float y) {
    const float xc = x - 32.0f;
    switch (part) {
        case Orb: {
            const bool highlight = sq((x - 30.5f) / 1.6f) + sq((y - 6.0f) / 1.6f) <= 1.0f;
            return {2, highlight ? Rgba{248, 248, 248, 255} : Rgba{214, 214, 214, 255}};
        }
        case Neck: return {0, shade_pick((xc / 5.5f + 1.0f) * -0.3f + 0.85f, TRIM, column, row)};
        case Bands: {
            // The tower is lit from the left: this falls from 0.85 at xc = -20 to 0.25 at xc = 20,
            // and the other curved parts use the same slope over their own widths.
            float v = (xc / 20.0f + 1.0f) * -0.3f + 0.85f;
            // Rivets: one lighter pixel in every six columns, on a row inside the upper band and
            // another inside the lower.
            if ((row == 28 || row == 62) && column % 6 == 3) v = v + 0.25f;
            return {2, shade_pick(v, TINT, column, row)};
        }
        case Foundation:
            return {0, shade_pick(xc / -60.0f + (0.9f - (y - 65.0f) / 10.0f), GRANITE, column, row)};
        case Battlements: {
            float v = (xc / 19.0f + 1.0f) * -0.3f + 0.85f;
            // Lightens the top two rows of the merlons and of the parapet, as edges that catch the
            // light.
            if (y < 15.0f || (y >= 18.0f && y < 20.0f)) v = v + 0.2f;
            return {1, shade_pick(v, TINT, column, row)};
        }
        default: break;
    }
    if (x >= 25.0f && x < 39.0f && y >= 36.0f && y < 42.0f) {
        // The window: a frame, a dark opening and a lit pane in the second colour.
        if (!(x >= 26.0f && x < 38.0f && y >= 37.0f && y < 41.0f)) return {0, kOutline};
        if (x >= 30.0f && x < 34.0f && y >= 38.0f && y < 40.0f) return {2, {248, 248, 248, 255}};
        return {0, {48, 52, 50, 255}};
    }
    // Dividing by the half-width at this height makes the shading follow the taper, so the edges
    // keep the same brightness from top to bottom.
    float v = (xc / shaft_half(y) + 1.0f) * -0.3f + 0.85f;
    if ((row == 49 || row == 56) && column % 7 == 2) v = v + 0.2f;  // rivets
    if (row == 47 || row == 54) v = v - 0.3f;                       // seams
    return {1, shade_pick(v, TINT, column, row)};
}

}  // namespace

SquadLayers flag_layers(bool carried) {
    return part_layers(
        48, 48, [&](float x, float y) { return flag_part(carried, x, y); },
        [&](int part, std::uint32_t column, std::uint32_t row, float x, float y) {
            return flag_paint(carried, part, column, row, x, y);
        },
        [&](float x, float y) { return !carried && sq((x - 15.0f) / 12.0f) + sq((y - 45.0f) / 2.5f) <= 1.0f; });
}

SquadLayers flag_base_layers() {
    SquadLayers layers;
    for (int layer = 0; layer < 3; ++layer) {
        // Runs over the cell once per layer and keeps the pixels painted for that layer;
        // base_paint depends on the position alone, so the three passes agree.
        layers[layer] = cell_pixels([&](float, float, std::uint32_t column, std::uint32_t row) -> std::optional<Rgba> {
            const std::optional<Paint> paint = base_paint(column, row);
            if (!paint || paint->layer != layer) return std::nullopt;
            return paint->colour;
        });
    }
    return layers;
}

SquadLayers tower_layers() {
    return part_layers(64, 80, tower_part, tower_paint,
                       [](float x, float y) { return sq((x - 32.0f) / 27.0f) + sq((y - 74.0f) / 5.0f) <= 1.0f; });
}

HealthBar health_layers(std::uint8_t maximum, std::uint8_t current) {
    std::vector<std::int32_t> bounds;
    // A maximum of 0 or 1 gives no dividers, and so the division below never sees zero. With a
    // maximum of 5 they fall at 18, 37, 55 and 74.
    for (std::int32_t k = 1; k < maximum; ++k) {
        const float b = std::round((static_cast<float>(k) * 92.0f) / static_cast<float>(maximum));
        bounds.push_back(engine::saturating_cast<std::int32_t>(b));
    }
    HealthBar bar{Image::blank(96, 16), Image::blank(96, 16)};
    constexpr Rgba kEdge = {24, 18, 22, 255};
    for (std::uint32_t r = 0; r < 16; ++r) {
        for (std::uint32_t j = 0; j < 96; ++j) {
            const float x = static_cast<float>(j) + 0.5f, y = static_cast<float>(r) + 0.5f;
            // Distance to the nearest point of a line from x = 8 to 88, which gives a bar with
            // round ends of radius 8.
            const float dx = x - std::fmin(88.0f, std::fmax(8.0f, x));
            if (dx * dx + sq(y - 8.0f) > 64.0f) continue;
            const float xi = x - 2.0f, yi = y - 2.0f;
            // The same shape inset by 2 pixels; what lies between the two becomes the dark rim.
            const float dxi = xi - std::fmin(86.0f, std::fmax(6.0f, xi));
            if (dxi * dxi + sq(yi - 6.0f) > 36.0f) {
                bar.frame.set(j, r, kEdge);
                continue;
            }
            // Distance past the nearest divider, which covers the four columns b to b + 3.
            std::int32_t o = std::numeric_limits<std::int32_t>::max();
            const auto column = static_cast<std::int32_t>(j);
            // For a divider at 18, columns 18 to 21 give 0 or 1 and turn dark, while 16, 17, 22
            // and 23 give 2 or 3 and are lightened when filled. b counts from the inset edge, 2
            // pixels in, so the four columns are centred on it.
            for (std::int32_t b : bounds) o = std::min(o, std::max(b - column + 1, (column - 2) - b));
            if (o < 2) {
                bar.frame.set(j, r, kEdge);
                continue;
            }
            // Multiplied out to avoid dividing by the maximum. With 2 of 5 the fill covers xi
            // below 36.8, up to the divider at 37; a current of 0 fills nothing.
            if (static_cast<float>(current) * 92.0f > xi * static_cast<float>(maximum)) {
                bar.fill.set(j, r, {255, 255, 255, 255});
                // The fill stays plain white, and its highlights and lower shadow go into the
                // frame as translucent pixels.
                if (o < 4 || yi < 2.0f) {
                    bar.frame.set(j, r, {255, 255, 255, 120});
                } else if (yi > 10.0f) {
                    bar.frame.set(j, r, {0, 0, 0, 80});
                }
            } else {
                // The empty stretch is painted in the frame, leaving the fill transparent there.
                bar.frame.set(j, r, yi < 2.0f ? Rgba{34, 28, 32, 255} : Rgba{66, 58, 62, 255});
            }
        }
    }
    return bar;
}

HealthRange health_bar_maximums() {
    using zorv_rules::rules::UnitKind;
    // Zero is part of the range only if the least health of the unit kinds is 0; the upper end is
    // at least 20.
    const std::uint8_t first = UnitKind::least_health() == 0 ? 0 : 1;
    return {first, std::max<std::uint8_t>(UnitKind::most_health(), 20)};
}

}  // namespace zorv_art
