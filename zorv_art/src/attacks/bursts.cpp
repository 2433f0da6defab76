// Impact bursts: fireball, magma, ice, smoke and a boulder's thud, seven frames each.

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>

#include "effects/effect_math.hpp"
#include "engine/maths.hpp"
#include "zorv_art/attacks.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/hazards.hpp"

namespace zorv_art::attacks {

using fx::kPi;
using fx::kTau;
using fx::len;
using fx::in_square;
using fx::Pixel;

namespace {

// The five palettes run from darkest at index 0 to brightest at index 4. The pixel rules below
// pick entries by literal index, so keep both the order and the length.
constexpr Rgb kFire[] = {{112, 30, 22}, {214, 72, 36}, {248, 140, 48}, {255, 204, 96}, {255, 244, 190}};
constexpr Rgb kMagma[] = {{40, 26, 28}, {72, 40, 34}, {214, 72, 36}, {255, 160, 60}, {255, 238, 170}};
constexpr Rgb kFrost[] = {{70, 120, 180}, {120, 176, 220}, {176, 220, 244}, {222, 244, 252}, {255, 255, 255}};
constexpr Rgb kSmoke[] = {{64, 58, 82}, {96, 90, 116}, {130, 124, 150}, {168, 164, 188}, {206, 204, 222}};
constexpr Rgb kStone[] = {{72, 68, 62}, {94, 90, 82}, {116, 110, 100}, {140, 133, 120}, {166, 158, 142}};

constexpr std::uint32_t kFrames = 7;

std::int32_t signed_of(std::uint32_t v) { return static_cast<std::int32_t>(v); }
float f32(std::uint32_t v) { return static_cast<float>(v); }

// A plus sign of half-thickness 0.6 and the given arm at (sx, sy).
bool on_plus(float dx, float dy, float sx, float sy, float arm) {
    const float m = std::fabs(dx - sx), o = std::fabs(dy - sy);
    return (m < 0.6f && o < arm) || (o < 0.6f && m < arm);
}

// Particles of one frame, placed before the frame is rendered.
struct Particle {
    // cx and cy are offsets from the frame centre, with y growing downwards. Magma blobs use size,
    // ice shards use cos_r and sin_r, and thrown rocks use entry, an index into kStone. A kind
    // that has no use for a field sets it to 0.
    float cx, cy, size, cos_r, sin_r;
    std::size_t entry;
};

template <std::size_t N, class Place>
std::array<Particle, N> particles(Place&& place) {
    // The place functions below hash the index j and not the frame, so particle j keeps its own
    // direction and speed from frame to frame while t moves it along.
    std::array<Particle, N> all{};
    for (std::size_t j = 0; j < N; ++j) all[j] = place(static_cast<std::int32_t>(j));
    return all;
}

struct Fireball {
    std::array<Particle, 14> embers;
    explicit Fireball(float t)
        : embers(particles<14>([t](std::int32_t j) {
              const float th = lattice_hash(886, j, 0) + static_cast<float>(j) / 14.0f * kTau;
              const float reach = (0.5f * lattice_hash(886, j, 1) + 0.6f) * (34.0f * t + 8.0f);
              // The height is squashed to 0.8, and 24 t^2 is added to y, so the embers first
              // spread and then sag.
              return Particle{reach * engine::maths::cos(th), 0.8f * reach * engine::maths::sin(th) + 24.0f * (t * t), 0, 0, 0, 0};
          })) {}
};

// The tests run from front to back and the first hit decides the pixel: flash, embers, then the
// fire body with its holes.
Pixel fireball_pixel(const Fireball& fb, std::uint32_t i, float t, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    const float d = len(dx, dy);
    if (i == 0 && d < 10.0f) return Rgba{255, 244, 190, 255};
    for (const Particle& e : fb.embers) {
        if (in_square(dx, dy, e.cx, e.cy, 1.0f)) {
            // Frames 0 and 6 draw no embers; the break then lets the body behind the ember show
            // instead of leaving a square hole.
            if (i >= 1 && i <= 5) return fx::with_alpha(kFire[i <= 2 ? 4 : 3], 255);
            break;
        }
    }
    const float ro = std::sqrt(t) * 22.0f + 8.0f;
    const float a = engine::maths::atan2(dy, dx);
    // Noise read by angle makes the rim ragged, moving it by at most 3 pixels for noise between 0
    // and 1. Adding 10 keeps the noise coordinate positive, since 2a runs from about -6.3 to 6.3.
    const float g = ro + (value_noise(2.0f * a + 10.0f, f32(i), 887) - 0.5f) * 6.0f;
    if (d >= g) return std::nullopt;
    // Holes open once t passes 0.5: at t = 0.75 the body burns through where the noise is under
    // 0.4. The seed includes the frame, so the holes change place between frames.
    if (t > 0.5f && (t - 0.5f) * 1.6f > value_noise(f32(x) / 5.0f, f32(y) / 5.0f, 888 + i)) {
        if (i >= 5 && value_noise(f32(x) / 3.0f, f32(y) / 3.0f, 889) > 0.55f) return Rgba{130, 124, 150, 170};
        return std::nullopt;  // burnt through
    }
    // Heat falls with distance and with age. At t = 0 the centre has k = 0 and takes entry 4; at t
    // = 1 it has k = 0.5 and takes entry 3.
    const float k = 0.5f * t + d / g;
    return fx::with_alpha(kFire[k < 0.35f ? 4 : k < 0.6f ? 3 : k < 0.85f ? 2 : k < 1.05f ? 1 : 0], 255);
}

struct Magma {
    std::array<Particle, 11> blobs;
    explicit Magma(float t)
        : blobs(particles<11>([t](std::int32_t j) {
              const float th = -(0.9f * lattice_hash(896, j, 0) + 0.05f) * kPi;  // thrown upwards
              const float reach = (0.5f * lattice_hash(896, j, 1) + 0.6f) * (30.0f * t + 6.0f);
              // At t = 1 the radius is still 1.4 plus the hash, so the division by it in
              // magma_pixel stays finite.
              const float rb = 2.6f - 1.2f * t + lattice_hash(896, j, 2);
              return Particle{reach * engine::maths::cos(th), reach * engine::maths::sin(th) + 40.0f * (t * t), rb, 0, 0, 0};
          })) {}
};

Pixel magma_pixel(const Magma& mg, std::uint32_t i, float t, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    if (i == 0) {
        const float q = 1.3f * dy;
        if (std::sqrt(dx * dx + q * q) < 11.0f) return Rgba{255, 238, 170, 255};
    }
    for (const Particle& blob : mg.blobs) {
        const float rb = blob.size;
        const float e = len(dx - blob.cx, dy - blob.cy);
        if (e < rb) {
            // Frame 0 shows just the flash: a blob hit ends the loop here, and the jet and ground
            // steps below also return nothing when i is 0.
            if (i == 0) break;
            const float k = 0.3f * e / rb + t;
            return fx::with_alpha(kMagma[k < 0.4f ? 4 : k < 0.7f ? 3 : k < 0.95f ? 2 : 1], 255);
        }
    }
    // The jet height is a parabola in t: 22.5 at t = 0, its peak of 30 at t = 0.25, and 0 from t =
    // 0.75 on, where the max stops it going negative.
    const float rise = 2.0f * t - 0.5f;
    const float hgt = 30.0f * std::max(1.0f - rise * rise, 0.0f);
    constexpr float columns[] = {-8, 0, 8};
    for (std::int32_t k = 0; k < 3; ++k) {
        // A jet is a flame tongue rising from the ground line 8 below the centre, bending as it rises.
        const float h = (0.3f * lattice_hash(897, k, signed_of(i)) + 0.7f) * hgt;
        const hazards::FlameTongue jet = {columns[k], 8.0f, h, 6.0f, (lattice_hash(898, k, signed_of(i)) - 0.5f) * 4.0f};
        if (const auto c = hazards::tongue_colour(jet, dx, dy)) return i == 0 ? std::nullopt : c;
    }
    if (i == 0) return std::nullopt;
    const float m = 2.4f * (dy - 8.0f);
    const float e = std::sqrt(dx * dx + m * m);
    // The hash is keyed by pixel and not by frame, so as the threshold falls from 1 towards 0.2
    // the glowing specks go out and stay out instead of flickering.
    if (e < 10.0f * t + 8.0f && lattice_hash(899, signed_of(x), signed_of(y)) < 1.0f - 0.8f * t) {
        return e < 6.0f ? Rgba{255, 160, 60, 255} : Rgba{214, 72, 36, 255};
    }
    return std::nullopt;
}

// Sparkles whose flag matches the frame's parity get arms of 2.5 pixels and the others arms of 1,
// so the two groups twinkle in turn.
struct IceSparkle {
    float x, y;
    bool long_in_even;
};
constexpr IceSparkle kIceSparkles[] = {{-1.9528198f, 7.5408325f, true},
                                       {-4.0063477f, 6.8283997f, false},
                                       {5.700989f, 10.420471f, true},
                                       {13.109894f, 2.0353088f, false},
                                       {12.682343f, 4.326111f, true}};

struct IceBurst {
    std::array<Particle, 10> shards;
    explicit IceBurst(float t)
        : shards(particles<10>([t](std::int32_t j) {
              const float th = lattice_hash(901, j, 0) + static_cast<float>(j) / 10.0f * kTau;
              const float reach = (0.5f * lattice_hash(901, j, 1) + 0.7f) * (6.0f + 26.0f * t);
              // The lift is an arc, zero at t = 0 and t = 1 and highest at t = 0.5, where a hash
              // of 0.5 gives 6.5 pixels. It is subtracted because y grows downwards.
              const float lift = (0.8f * lattice_hash(901, j, 2) + 0.6f) * 26.0f * t * (1.0f - t);
              const float rot = kTau * lattice_hash(901, j, 3) + 4.0f * t;
              return Particle{reach * engine::maths::cos(th), 0.6f * reach * engine::maths::sin(th) - lift, 0, engine::maths::cos(rot), engine::maths::sin(rot), 0};
          })) {}
};

Pixel ice_pixel(const IceBurst& ib, std::uint32_t i, float t, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    if (i == 0) {
        const float q = 1.3f * dy;
        if (std::sqrt(dx * dx + q * q) < 12.0f) return Rgba{255, 255, 255, 255};
    } else {
        const float size = 5.0f - 2.0f * t;
        for (const Particle& sh : ib.shards) {
            const float qx = dx - sh.cx, qy = dy - sh.cy;
            // The offset is turned into the shard's own axes, where the test below describes a
            // rhombus: at t = 0.5 its half-diagonals are 4 and 2 pixels.
            const float p = std::fabs(sh.sin_r * qy - sh.cos_r * qx);
            const float q = std::fabs(sh.sin_r * qx + sh.cos_r * qy);
            if (p / size + q / (0.5f * size) < 1.0f) {
                // The bright side is chosen from the unrotated offset, so it stays at the upper
                // left while the shard spins.
                return qx + qy < 0.0f ? Rgba{255, 255, 255, 255} : Rgba{176, 220, 244, 255};
            }
        }
    }
    const float m = 2.4f * (dy - 6.0f);
    const float o = std::sqrt(dx * dx + m * m);
    // The ring lies on a flattened ground plane. The power of 0.6 makes it race out early and slow
    // down later, from 10 to 40 pixels as t goes from 0 to 1, while its width thins from 16 to 6.
    const float ro = 30.0f * engine::maths::pow(t, 0.6f) + 10.0f;
    const float w = 10.0f * (1.0f - t) + 6.0f;
    if (ro - w <= o && o < ro && value_noise(f32(x) / 3.0f, f32(y) / 3.0f, 902 + i) > 0.35f) {
        return fx::with_alpha(kFrost[m < 0.0f ? 4 : 3], fx::alpha_of((1.0f - 0.6f * t) * 240.0f));
    }
    if (i <= 3) {
        const float q = 1.2f * (dy + 2.0f);
        if (std::sqrt(dx * dx + q * q) < 14.0f - 2.0f * t && value_noise(f32(x) / 3.0f, f32(y) / 3.0f, 903) > 0.3f) {
            return fx::with_alpha(kFrost[dx + dy < 0.0f ? 4 : 2], 255);
        }
        // Sparkles start in frame 3, which draws the icy core in front of them; frames 0 to 2 stop
        // here.
        if (i <= 2) return std::nullopt;
    }
    const bool even = i % 2 == 0;
    for (const IceSparkle& s : kIceSparkles) {
        if (on_plus(dx, dy, s.x, s.y, s.long_in_even == even ? 2.5f : 1.0f)) return Rgba{255, 255, 255, 255};
    }
    return std::nullopt;
}

std::array<SmokePuff, 10> smoke_puffs(float t) {
    std::array<SmokePuff, 10> puffs{};
    const float spread = 30.0f * engine::maths::pow(t, 0.7f) + 6.0f;
    for (std::int32_t k = 0; k < 10; ++k) {
        // The first two puffs stay in the middle and fill it while the other eight drift out to
        // between 0.7 and 1 times spread.
        const float dist = k < 2 ? 0.0f : (0.3f * lattice_hash(855, k, 1) + 0.7f) * spread;
        const float ang = lattice_hash(855, k, 0) + static_cast<float>(k) / 10.0f * kTau;
        const float rad = (0.4f * lattice_hash(855, k, 2) + 0.8f) * (8.0f * t + 5.0f);
        puffs[k] = {{dist * engine::maths::cos(ang), 0.5f * dist * engine::maths::sin(ang) - 4.0f}, rad};
    }
    return puffs;
}

struct Thud {
    std::array<Particle, 10> rocks;
    explicit Thud(float t)
        : rocks(particles<10>([t](std::int32_t j) {
              const float ang = lattice_hash(871, j, 0) + static_cast<float>(j) / 10.0f * kTau;
              const float reach = (18.0f * lattice_hash(871, j, 1) + 16.0f) * t;
              // The arc peaks near t = 0.4 at about 6.9 pixels times the hashed factor. It crosses
              // zero near t = 0.81, after which the rock sinks below its ground point.
              const float lift = (0.6f * lattice_hash(871, j, 2) + 0.6f) * (34.0f * t - 42.0f * (t * t));
              // A hash below 1 gives entries 1 to 3, and exactly 1 would give 4, still inside
              // kStone. thud_pixel indexes with the result and does not check it again.
              const auto entry = 1 + engine::saturating_cast<std::size_t>(std::floor(3.0f * lattice_hash(871, j, 3)));
              engine::ensure(entry < std::size(kStone), "a thrown rock takes a stone colour");
              return Particle{reach * engine::maths::cos(ang), 0.5f * reach * engine::maths::sin(ang) - lift, 0, 0, 0, entry};
          })) {}
};

Pixel thud_pixel(const Thud& th, std::uint32_t i, float t, float dx, float dy, std::uint32_t x, std::uint32_t y) {
    for (const Particle& rock : th.rocks) {
        if (in_square(dx, dy, rock.cx, rock.cy, 1.6f - 0.6f * t)) {
            if (i >= 1 && i <= 5) return fx::with_alpha(kStone[rock.entry], 255);
            break;
        }
    }
    const float m = 2.4f * (dy - 6.0f);
    const float o = std::sqrt(dx * dx + m * m);
    const float ro = 32.0f * engine::maths::pow(t, 0.6f) + 10.0f;
    const float w = 14.0f * (1.0f - t) + 6.0f;
    const bool ring = ro - w <= o && o < ro;
    // Outside the ring, frames 0 to 3 still draw dust in a shrinking central patch. Both areas
    // then go through the same noise gaps and fade below.
    if (!ring) {
        if (i >= 4) return std::nullopt;
        const float q = 1.3f * (dy - 2.0f);
        if (!(std::sqrt(dx * dx + q * q) < 12.0f - 2.0f * t)) return std::nullopt;
    }
    if (!(value_noise(f32(x) / 3.0f, f32(y) / 3.0f, 872 + i) > 0.32f)) return std::nullopt;
    const std::uint8_t alpha = fx::alpha_of((1.0f - 0.65f * t) * 250.0f);
    return m < 0.0f && dx < 0.0f ? Rgba{192, 180, 160, alpha} : Rgba{168, 156, 136, alpha};
}

// Seven frames: the frame's particles placed first, then the rule at every pixel.
template <class Placed, class Rule>
std::vector<Image> burst(Rule rule) {
    return frame_list(kFrames, [&](std::uint32_t i) {
        const float t = frame_time(i, kFrames);
        const Placed placed(t);
        // The pixel callback holds placed and rule by reference, so it must be finished with
        // before this frame's lambda returns.
        return effect_frame(96, [&, i, t](float dx, float dy, std::uint32_t x, std::uint32_t y) {
            return rule(placed, i, t, dx, dy, x, y);
        });
    });
}

}  // namespace

Pixel smoke_cloud_pixel(std::span<const SmokePuff> puffs, float t, Point p, std::uint32_t x, std::uint32_t y) {
    const SmokePuff* front = nullptr;
    for (const SmokePuff& puff : puffs) {
        if (!(len(p.x - puff.c.x, p.y - puff.c.y) < puff.rad)) continue;
        // The lowest on screen lies in front; the later of equal height wins.
        if (!front || std::strong_order(puff.c.y, front->c.y) >= 0) front = &puff;
    }
    if (!front) return std::nullopt;
    const std::uint8_t alpha = fx::alpha_of((1.0f - 0.6f * (t * t)) * 240.0f);
    const float vx = p.x - front->c.x, vy = p.y - front->c.y;
    // The radius cannot be zero here, because a puff is chosen only when a distance is less than
    // its radius.
    const float f = (-0.6f * vx - 0.8f * vy) / front->rad;  // light from the upper left
    if (f < 0.3f && len(vx, vy) / front->rad > 0.88f) return Rgba{46, 40, 60, alpha};
    const float s = 4.0f * std::clamp(0.45f * f + 0.5f, 0.0f, 1.0f);
    const float base = std::floor(s);
    std::uint32_t level;
    // A shade within 0.1 of halfway between two levels is mixed as a checkerboard: f = 0.3 gives s
    // = 2.54, so neighbouring pixels alternate between levels 2 and 3.
    if (std::fabs(s - base - 0.5f) < 0.1f) {
        level = engine::saturating_cast<std::uint32_t>(base) + (x + y) % 2;  // dithered between two levels
    } else {
        level = engine::saturating_cast<std::uint32_t>(std::round(s));
    }
    return fx::with_alpha(kSmoke[std::min<std::uint32_t>(level, 4)], alpha);
}

std::vector<Image> fireball_burst_frames() { return burst<Fireball>(fireball_pixel); }
std::vector<Image> magma_burst_frames() { return burst<Magma>(magma_pixel); }
std::vector<Image> ice_burst_frames() { return burst<IceBurst>(ice_pixel); }
std::vector<Image> boulder_thud_frames() { return burst<Thud>(thud_pixel); }

std::vector<Image> smoke_burst_frames() {
    return frame_list(kFrames, [](std::uint32_t i) {
        const float t = frame_time(i, kFrames);
        const std::array<SmokePuff, 10> puffs = smoke_puffs(t);
        return effect_frame(96, [&, i, t](float dx, float dy, std::uint32_t x, std::uint32_t y) -> Pixel {
            // Puff positions are measured from a point 8 pixels below the frame centre, and so is
            // the opening flash.
            const Point p = {dx, dy - 8.0f};
            if (i == 0 && len(p.x, p.y) < 6.0f) return Rgba{255, 255, 250, 255};
            return smoke_cloud_pixel(puffs, t, p, x, y);
        });
    });
}

}  // namespace zorv_art::attacks
