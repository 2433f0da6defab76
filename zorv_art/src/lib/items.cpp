/*
 * Paints four 48 by 48 item pictures from geometry instead of stored pixels. For each item a part
 * function says which part covers a point, or none, and a fill function gives the colour of that
 * part at that point; part_picture receives both along with a test for the ground shadow. The part
 * numbers are the only link between the two functions, so a part added to one needs a case in the
 * other. Parts overlap, and the order of the tests in a part function decides which one is in
 * front. Coordinates are in pixels with y growing downwards.
 */
#include "zorv_art/items.hpp"

#include <cmath>
#include <numbers>
#include <optional>

#include "engine/maths.hpp"

namespace zorv_art {

namespace {

float sq(float v) { return v * v; }

// Fixed colours come out fully opaque, with alpha 255.
constexpr Rgba rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }

// The shadow every item but the shield stands on.
bool box_shadow(float x, float y) { return sq((x - 25.0f) / 18.0f) + sq((y - 41.0f) / 5.0f) <= 1.0f; }

// ---- Boots

enum BootPart { Flame = 0, HeelJet = 1, Shaft = 2, Toe = 3, Sole = 4, AnkleDisc = 5, Cuff = 6, Wing = 7 };

// These corners run the opposite way round from those of the cuff, so inside_convex is used here
// with both windings. The outline has to stay convex.
constexpr Point kWing[] = {{17, 13}, {4, 6}, {7, 15}, {17, 22}};
constexpr Point kCuff[] = {{13, 4}, {33, 4}, {31, 11}, {15, 11}};
constexpr Point kHeelJet[] = {{6, 38}, {15, 36}, {15, 29}, {6, 26}};

// Tested in this order, which is not the order of the part numbers: the wing covers
// everything and the sole the toe.
std::optional<int> boot_part(float x, float y) {
    if (inside_convex(x, y, kWing)) return Wing;
    if (inside_convex(x, y, kCuff)) return Cuff;
    // An ellipse test: each offset is divided by its radius, and the squares add up to at most 1
    // inside. With equal radii, as here, it is a circle of radius 4.5.
    if (sq((x - 22.0f) / 4.5f) + sq((y - 29.0f) / 4.5f) <= 1.0f) return AnkleDisc;
    if (x >= 11.0f && x < 46.0f && y >= 39.0f && y < 44.0f) return Sole;
    // The upper edge is level at y = 27 up to x = 27 and then drops by 0.35 per pixel, so at x =
    // 35 it lies at 29.8. The ellipse rounds off the front; its lower end never shows because the
    // sole is tested earlier.
    if ((x >= 15.0f && x < 36.0f && y >= 26.0f && y < 39.0f && y >= std::fmax(x - 27.0f, 0.0f) * 0.35f + 27.0f) ||
        sq((x - 36.0f) / 9.0f) + sq((y - 35.0f) / 5.5f) <= 1.0f)
        return Toe;
    if (inside_convex(x, y, kHeelJet)) return HeelJet;
    // The rectangle reaches down to y = 32, but the toe and the ankle disc are tested before it
    // and cut into its lower part.
    if (x >= 16.0f && x < 30.0f && y >= 10.0f && y < 32.0f) return Shaft;
    // Tested last, so the heel jet hides the right end of the flame, from x = 6 on.
    if (sq((x - 4.0f) / 4.5f) + sq((y - 32.0f) / 3.5f) <= 1.0f) return Flame;
    return std::nullopt;
}

// Details such as straps are returned first, and what remains goes to shade_pick with a value that
// changes linearly over the part. On the heel jet, for example, it falls from 1 at y = 26 to 0 at
// y = 38.
Rgba boot_fill(int part, std::uint32_t column, std::uint32_t row, float x, float y) {
    switch (part) {
        case Flame: return x > 3.5f ? rgba(255, 246, 200) : rgba(255, 170, 60);
        case HeelJet:
            if (x < 7.5f) return rgba(48, 52, 50);
            if (std::fabs(x - 11.0f) < 0.5f) return rgba(82, 86, 82);
            return shade_pick((y - 26.0f) / -12.0f + 1.0f, GRANITE, column, row);
        case Shaft: {
            // One strap across the whole shaft at y = 18, and two small marks near its right side,
            // above and below the strap.
            const bool strap = std::fabs(y - 18.0f) < 0.5f ||
                               (std::fabs(x - 26.5f) < 1.0f && (std::fabs(y - 22.5f) < 1.0f || std::fabs(y - 14.5f) < 1.0f));
            if (strap) return rgba(106, 102, 58);
            return shade_pick(((x - 16.0f) / -14.0f) * 1.1f + 1.15f, KHAKI, column, row);
        }
        case Toe:
            // In front of x = 35.5 the toe changes from KHAKI to TRIM, which makes a cap without a
            // part number of its own.
            if (x > 35.5f) return shade_pick(((y - 30.0f) / -10.0f + 1.0f) + (x - 36.0f) / -20.0f, TRIM, column, row);
            if (std::fabs(x - 31.0f) < 0.5f) return rgba(106, 102, 58);
            return shade_pick((y - 28.0f) / -12.0f + 1.0f, KHAKI, column, row);
        case Sole:
            if (column % 4 == 1 && y > 42.0f) return rgba(48, 52, 50);  // tread
            return y < 41.0f ? rgba(172, 170, 162) : rgba(124, 126, 120);
        case AnkleDisc:
            // 2.25 is 1.5 squared, so this is a hub of radius 1.5 in the middle of the disc.
            if (sq(x - 22.0f) + sq(y - 29.0f) <= 2.25f) return rgba(116, 60, 20);
            return shade_pick(((x - 22.0f) + (y - 29.0f)) * -0.125f + 0.7f, TRIM, column, row);
        case Cuff:
            if (std::fabs(x - 23.5f) < 1.0f && std::fabs(y - 7.5f) < 1.0f) return rgba(255, 236, 170);
            return shade_pick(((x - 14.0f) / -22.0f + 1.0f) - (y - 5.0f) / 14.0f, TRIM, column, row);
        default: break;
    }
    // What is left here is the wing. The value falls from 1 at y = 6 to about 0.11 at y = 22.
    float w = (y - 6.0f) / -18.0f + 1.0f;
    if (x < 15.0f) {
        // Two parallel lines, 4 pixels apart, that sink towards the wing tip: at x = 10, k is 1.8
        // and they lie at y = 11.3 and 15.3.
        const float k = (16.0f - x) * 0.3f;
        if (std::fabs((y - 9.5f) - k) < 0.5f || std::fabs((y - 13.5f) - k) < 0.5f) w = 0.3f;  // feathers
    }
    return shade_pick(w, TRIM, column, row);
}

// ---- Shield

// The heater shield's half-width at height t of its profile, W wide at the top.
float half_width(float t, float w) {
    if (t < 0.4f) return w;
    const float s = (t - 0.4f) / 0.6f;
    return (1.0f - 0.35f * s) * (std::sqrt(1.0f - s * s) * w);
}

enum ShieldPart { Rim = 0, Field = 1, Emblem = 2 };

// The emblem lies in front of the field, and the field in front of the rim, so the rim is just the
// border that the smaller field outline leaves over. Points closer than 2 to the emblem's centre
// match neither emblem test and show the field through the hole.
std::optional<int> shield_part(float x, float y) {
    const float dx = x - 24.0f, dy = y - 20.0f;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d >= 2.0f && d < 5.5f) return Emblem;
    if (d >= 5.5f && d < 7.5f) {
        // Eight teeth centred on the multiples of 45 degrees.
        float f = std::fmod((engine::maths::atan2(dy, dx) * 8.0f) / (2.0f * std::numbers::pi_v<float>) + 0.25f, 1.0f);
        // fmod keeps the sign of its argument: -45 degrees gives -0.75, which has to become 0.25
        // to count as a tooth.
        if (f < 0.0f) f = f + 1.0f;
        if (f < 0.5f) return Emblem;
    }
    const float a = dx / 17.0f;
    // The top edge is a shallow arch, 7 at the centre and 9 at dx = 17. For x from 0 to 48 it
    // stays below 11, so the divisor in the next step cannot reach zero.
    const float top = (a + a) * a + 7.0f;
    const float t = (y - top) / (37.2f - top);
    // The range check has to come before half_width, which relies on t not passing 1.
    if (t >= 0.0f && t < 1.0f && half_width(t, 14.0f) > std::fabs(dx)) return Field;
    const float top0 = (a + a) * a + 4.0f;
    const float t0 = (y - top0) / (42.0f - top0);
    if (t0 >= 0.0f && t0 < 1.0f && half_width(t0, 17.0f) > std::fabs(dx)) return Rim;
    return std::nullopt;
}

// The granite ramp without its first entry.
constexpr Rgb kLightGranite[] = {GRANITE[1], GRANITE[2], GRANITE[3], GRANITE[4]};

bool near(float v, float at) { return std::fabs(v - at) < 1.0f; }

Rgba shield_fill(int part, std::uint32_t column, std::uint32_t row, float x, float y) {
    const float dx = x - 24.0f, dy = y - 20.0f;
    switch (part) {
        case Rim: {
            // Six rivets in pairs mirrored about x = 24, each about 2 pixels across.
            const bool rivet = (near(y, 7.5f) && (near(x, 13.0f) || near(x, 35.0f))) ||
                               (near(y, 18.0f) && (near(x, 7.5f) || near(x, 40.5f))) ||
                               (near(y, 30.0f) && (near(x, 11.0f) || near(x, 37.0f)));
            if (rivet) return rgba(222, 218, 206);
            return shade_pick((dx / -30.0f + 0.8f) - (y - 4.0f) / 80.0f, kLightGranite, column, row);
        }
        case Field:
            if (x < 20.0f && std::fabs((x + y) - 21.0f) < 1.2f) return rgba(214, 240, 255);  // highlight
            if (std::fabs(dx) < 0.6f) return rgba(110, 186, 248);                          // centre line
            // The halves start from different values, 0.75 and 0.42, which makes a ridge at the
            // centre line; both fall off towards the edges and the bottom.
            if (dx < 0.0f) return shade_pick(dx / 60.0f + (0.75f - (y - 4.0f) / 60.0f), COBALT, column, row);
            return shade_pick(dx / -40.0f + (0.42f - (y - 4.0f) / 60.0f), COBALT, column, row);
        default: return shade_pick((dx + dy) / -14.0f + 0.75f, TRIM, column, row);
    }
}

// ---- Payload chest

enum ChestPart { Lock = 0, LidTop = 1, LidLeft = 2, LidRight = 3, BodyLeft = 4, BodyRight = 5 };

constexpr Point kLidTop[] = {{24, 7}, {40, 15}, {24, 23}, {8, 15}};
constexpr Point kLidLeft[] = {{8, 15}, {24, 23}, {24, 29}, {8, 21}};
constexpr Point kLidRight[] = {{24, 23}, {40, 15}, {40, 21}, {24, 29}};
constexpr Point kBodyLeft[] = {{8, 21}, {24, 29}, {24, 42}, {8, 34}};
constexpr Point kBodyRight[] = {{24, 29}, {40, 21}, {40, 34}, {24, 42}};

// The faces of the chest meet along shared edges, so their order matters only there. The lock must
// come first, because it lies over both the lid and the body.
std::optional<int> chest_part(float x, float y) {
    if (x >= 22.0f && x < 26.0f && y >= 27.0f && y < 33.0f) return Lock;
    if (inside_convex(x, y, kLidTop)) return LidTop;
    if (inside_convex(x, y, kLidLeft)) return LidLeft;
    if (inside_convex(x, y, kLidRight)) return LidRight;
    if (inside_convex(x, y, kBodyLeft)) return BodyLeft;
    if (inside_convex(x, y, kBodyRight)) return BodyRight;
    return std::nullopt;
}

// The metal bands run across each face at 0.18 and 0.82 of its width.
bool band(float u) { return std::fabs(u - 0.18f) < 0.06f || std::fabs(u - 0.82f) < 0.06f; }

Rgba chest_fill(int part, std::uint32_t column, std::uint32_t row, float x, float y) {
    switch (part) {
        case Lock: return shade_pick((y - 27.0f) / -10.0f + 0.85f, TRIM, column, row);
        case LidTop: {
            // Highest along the diagonal from upper left to lower right through the middle of the
            // lid, and falling off on both sides of it, with a slight tilt that favours the left.
            const float v = (x - 24.0f) / -60.0f +
                            ((std::fabs((x - 24.0f) - (y - 15.0f) * 2.0f) / -16.0f) * 0.6f + 0.95f);
            // Runs from 0 along the upper left edge of the lid to 1 along the lower right edge. On
            // the edge shared with the left face it equals that face's u, so the bands run on from
            // the lid down that side.
            const float u = std::fmin(1.0f, std::fmax(0.0f, ((x - 8.0f) + (y - 15.0f) * 2.0f) * 0.03125f));
            if (band(u)) return shade_pick(v, GRANITE, column, row);
            const bool grain = (2 * row + column) % 7 == 0;
            return shade_pick(grain ? v - 0.35f : v, OAK, column, row);
        }
        case LidLeft:
        case LidRight: {
            const bool left = part == LidLeft;
            // Measured from the outer corner towards the front edge at x = 24, so the two sides
            // mirror each other.
            const float u = left ? (x - 8.0f) / 16.0f : (40.0f - x) / 16.0f;
            const float base = left ? 0.7f : 0.4f;
            if (band(u)) return shade_pick(base + 0.1f, GRANITE, column, row);
            return shade_pick(base, OAK, column, row);
        }
        default: break;
    }
    const bool left = part == BodyLeft;
    const float d = left ? x - 8.0f : 40.0f - x;
    const float u = d / 16.0f;
    const float h = y - (d * 0.5f + 21.0f);  // depth below the body's top edge
    const float base = left ? 0.6f : 0.3f;
    // Comes before the bands so that the gold strip runs over them unbroken. The masked sum cycles
    // through four values: 0.7, 0.825, 0.95 and 1.075.
    if (h < 1.5f) return shade_pick(static_cast<float>((column + 3 * row) & 3u) * 0.125f + 0.7f, GOLD, column, row);
    if (band(u)) return shade_pick(base + 0.1f, GRANITE, column, row);
    // One pixel in four going down, at depths 4, 8 and 12; depth 0 would count too but lies under
    // the gold strip.
    const bool seam = static_cast<std::int32_t>(std::trunc(h)) % 4 == 0;
    return shade_pick(seam ? base - 0.3f : base, OAK, column, row);
}

// ---- Care package

enum BoxPart { Top = 0, LeftSide = 1, RightSide = 2, Latch = 3 };

constexpr Point kBoxTop[] = {{24, 8}, {40, 16}, {24, 24}, {8, 16}};
constexpr Point kBoxLeft[] = {{8, 16}, {24, 24}, {24, 42}, {8, 34}};
constexpr Point kBoxRight[] = {{24, 24}, {40, 16}, {40, 34}, {24, 42}};

// The latch is tested first because it straddles the front edge, where it would otherwise be lost
// to the two sides.
std::optional<int> box_part(float x, float y) {
    if (x >= 22.0f && x < 26.0f && y >= 25.0f && y < 31.0f) return Latch;
    if (inside_convex(x, y, kBoxTop)) return Top;
    if (inside_convex(x, y, kBoxLeft)) return LeftSide;
    if (inside_convex(x, y, kBoxRight)) return RightSide;
    return std::nullopt;
}

Rgba box_fill(int part, std::uint32_t column, std::uint32_t row, float x, float y) {
    switch (part) {
        case Top:
            if (std::fabs(y - 16.0f) < 0.6f && std::fabs(x - 24.0f) < 12.0f) return rgba(212, 204, 148);  // strap
            return rgba(246, 238, 196);
        case Latch: return shade_pick((y - 25.0f) / -10.0f + 0.8f, TRIM, column, row);
        default: break;
    }
    const bool left = part == LeftSide;
    const float d = left ? x - 8.0f : 40.0f - x;
    const float u = d / 16.0f;
    // Depth below the slanted top edge as a share of the side's height of 18. Taking the slope off
    // makes everything measured in u and w lean with the face.
    const float w = (y - (d * 0.5f + 16.0f)) / 18.0f;
    // An upright and a crossbar, both centred at u = 0.5, w = 0.52. The limits differ because u
    // spans 16 pixels and w 18: the upright is about 4.2 by 12.2 pixels, the bar about 10.9 by
    // 4.3.
    const bool cross = (std::fabs(u - 0.5f) < 0.13f && std::fabs(w - 0.52f) < 0.34f) ||
                       (std::fabs(u - 0.5f) < 0.34f && std::fabs(w - 0.52f) < 0.12f);
    if (cross) return rgba(250, 250, 246);
    if (w < 0.1f) return left ? rgba(172, 170, 162) : rgba(124, 126, 120);
    return left ? rgba(212, 204, 148) : rgba(170, 162, 106);
}

}  // namespace

// The boots bring their own shadow, wider, flatter and set further right than box_shadow.
Image boots_item_image() {
    return part_picture(48, 48, boot_part, boot_fill,
                        [](float x, float y) { return sq((x - 28.0f) / 19.0f) + sq((y - 44.0f) / 3.0f) <= 1.0f; });
}

Image shield_item_image() {
    return part_picture(48, 48, shield_part, shield_fill,
                        [](float x, float y) { return sq((x - 25.0f) / 14.0f) + sq((y - 43.0f) / 3.5f) <= 1.0f; });
}

// With unshadowed set, the test answers false at every point, so the chest itself is painted the
// same way and only the shadow goes.
Image payload_item_image(bool unshadowed) {
    return part_picture(48, 48, chest_part, chest_fill,
                        [&](float x, float y) { return !unshadowed && box_shadow(x, y); });
}

Image care_package_item_image() { return part_picture(48, 48, box_part, box_fill, box_shadow); }

}  // namespace zorv_art
