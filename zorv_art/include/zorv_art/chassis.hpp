#pragma once
// Robot models: signed-distance solids, the rig that holds them, its ray caster and the
// renderer that turns a rig into a 256 by 256 body picture, plus the assemblies (faces,
// heads, tracks, wheels, grilles) that robot builders add.
//
// Model space is right-handed with z up and the ground at z = 0; world space is model space
// times the rig's scale. Every formula is single precision in the order written: sums of
// three products add the x and y terms first.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "zorv_art/lib.hpp"

namespace zorv_art::chassis {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    friend bool operator==(const Quat&, const Quat&) = default;
};

inline constexpr Quat kNoTurn{};

// v turned by q; turning by the conjugate undoes it.
Vec3 turn(const Quat& q, const Vec3& v);
Quat conjugate(const Quat& q);

struct Ellipsoid {
    Vec3 centre, radii;  // not rotated
};
struct RoundedBox {
    Vec3 centre, half;   // half extents include the rounding
    float rounding = 0;
    Quat rotation;
};
struct RoundCone {
    Vec3 a, b;           // centres of the end spheres
    float radius_a = 0, radius_b = 0;
};
struct CappedCone {
    Vec3 a, b;           // centres of the flat caps
    float radius_a = 0, radius_b = 0;
};
struct Torus {
    Vec3 centre, axis;   // axis is a unit normal of the ring's plane
    float major = 0, minor = 0;
};

using Shape = std::variant<Ellipsoid, RoundedBox, RoundCone, CappedCone, Torus>;

enum class Detail : std::uint8_t { Plain = 0, Plating = 1, Groove = 2 };

// A borrowed constant list of colours, darkest first; its length is the number of shades.
using Palette = std::span<const Rgb>;

struct Sphere {
    Vec3 centre;
    float radius = 0;
};

struct Solid {
    Shape shape;
    Palette palette;
    Detail detail = Detail::Plain;
    std::uint64_t part = 0;  // solids of one part read as one surface

    float distance(const Vec3& p) const;   // signed, model units, negative inside
    Sphere bounds() const;                 // contains the solid
    Vec3 normal(const Vec3& p) const;      // from this solid alone; (0, 0, 1) when undefined
    std::uint8_t plating(const Vec3& p) const;  // 0 seam, 1 rivet rim, 2 rivet head, 3 plain
    bool groove(const Vec3& p) const;
};

struct Hit {
    std::uint64_t solid = 0;  // index into Rig::solids
    float t = 0;              // world distance along the ray
    friend bool operator==(const Hit&, const Hit&) = default;
};

// Palettes of the robot assemblies (TRIM is the amber of faces, discs and caps).
inline constexpr Rgb VISOR[] = {{0x0c, 0x26, 0x16}};
inline constexpr Rgb LAMP[] = {{0xf0, 0xa0, 0x34}, {0xfc, 0xcc, 0x68}};
inline constexpr Rgb HULL[] = {{0x61, 0x5c, 0x36}, {0x8c, 0x86, 0x54}, {0xb7, 0xb1, 0x75}, {0xdc, 0xd7, 0xa4}, {0xfa, 0xf4, 0xc4}};
inline constexpr Rgb TREAD[] = {{0x1e, 0x24, 0x1e}, {0x2c, 0x34, 0x2a}, {0x42, 0x48, 0x3c}, {0x64, 0x66, 0x58}};
inline constexpr Rgb STEEL[] = {{0x34, 0x32, 0x2a}, {0x52, 0x4e, 0x44}, {0x72, 0x6c, 0x5e}, {0x96, 0x8e, 0x7e}, {0xc0, 0xb6, 0xa2}};
// Palettes of the robot builders' pieces.
inline constexpr Rgb BLADE[] = {{0x7c, 0x7e, 0x78}, {0xac, 0xaa, 0xa2}, {0xde, 0xda, 0xce}};
inline constexpr Rgb ROPE[] = {{0x6e, 0x5e, 0x40}, {0x96, 0x80, 0x5a}, {0xbe, 0xaa, 0x80}, {0xe2, 0xd2, 0xaa}};
inline constexpr Rgb ICE[] = {{0x44, 0x6c, 0xa8}, {0x6c, 0x9c, 0xce}, {0x9e, 0xcc, 0xea}, {0xdc, 0xf4, 0xff}};
inline constexpr Rgb PLASMA[] = {{0x3c, 0x8c, 0xdc}, {0x96, 0xd2, 0xff}};
inline constexpr Rgb SLATE[] = {{0x34, 0x38, 0x48}, {0x4e, 0x54, 0x64}, {0x70, 0x76, 0x86}, {0x96, 0x9c, 0xaa}};
inline constexpr Rgb STONE[] = {{0x4e, 0x54, 0x50}, {0x70, 0x76, 0x6e}, {0x96, 0x9a, 0x8e}, {0xc0, 0xc0, 0xb2}};
inline constexpr Rgb FLAME[] = {{0x96, 0x1e, 0x14}, {0xe6, 0x46, 0x28}, {0xff, 0xd6, 0x96}};
inline constexpr Rgb LENS[] = {{0x46, 0x8c, 0xbe}, {0x82, 0xc4, 0xe6}, {0xc8, 0xec, 0xfa}};
inline constexpr Rgb COPPER[] = {{0x5c, 0x26, 0x1e}, {0x8c, 0x3a, 0x2a}, {0xb8, 0x56, 0x3e}, {0xe2, 0x86, 0x68}};
inline constexpr Rgb SPARK[] = {{0x50, 0x96, 0xff}, {0xaa, 0xd6, 0xff}, {0xec, 0xf8, 0xff}};
inline constexpr Rgb VIOLET[] = {{0x56, 0x26, 0x96}, {0x96, 0x5c, 0xe8}, {0xe0, 0xc4, 0xff}};
inline constexpr Rgb WOOD[] = {{0x48, 0x2c, 0x1e}, {0x68, 0x42, 0x2a}, {0x8a, 0x5c, 0x3a}, {0xaa, 0x78, 0x4e}};
inline constexpr Rgb CAMO[] = {{0x2c, 0x36, 0x24}, {0x40, 0x4e, 0x32}, {0x58, 0x68, 0x42}, {0x74, 0x84, 0x56}};
inline constexpr Rgb TEAL[] = {{0x1e, 0x78, 0x8c}, {0x5a, 0xce, 0xdc}, {0xc8, 0xfa, 0xff}};
inline constexpr Rgb RED[] = {{0x8c, 0x1e, 0x22}, {0xc8, 0x34, 0x34}, {0xec, 0x60, 0x58}};
inline constexpr Rgb BONE[] = {{0x96, 0x90, 0x80}, {0xd2, 0xcc, 0xbc}};
inline constexpr Rgb CRIMSON[] = {{0x70, 0x1c, 0x24}, {0xa8, 0x2c, 0x30}, {0xdc, 0x4e, 0x48}, {0xfc, 0x96, 0x8c}};
inline constexpr Rgb JADE[] = {{0x1e, 0x78, 0x6e}, {0x46, 0xbe, 0xaa}, {0xaa, 0xf4, 0xdc}};
inline constexpr Rgb LAVA[] = {{0xcd, 0x32, 0x1e}, {0xf6, 0x5c, 0x34}};

// A palette with the finish its surfaces get.
struct Material {
    Palette palette;
    Detail detail = Detail::Plain;
};

// The named materials of robot pieces: each palette once, plated steel and hull, grooved tread.
namespace materials {
inline constexpr Material TRIM{zorv_art::TRIM, Detail::Plain};
inline constexpr Material STEEL{chassis::STEEL, Detail::Plating};
inline constexpr Material HULL{chassis::HULL, Detail::Plating};
inline constexpr Material VISOR{chassis::VISOR, Detail::Plain};
inline constexpr Material LAMP{chassis::LAMP, Detail::Plain};
inline constexpr Material TREAD{chassis::TREAD, Detail::Groove};
inline constexpr Material BLADE{chassis::BLADE, Detail::Plain};
inline constexpr Material ROPE{chassis::ROPE, Detail::Plain};
inline constexpr Material ICE{chassis::ICE, Detail::Plain};
inline constexpr Material PLASMA{chassis::PLASMA, Detail::Plain};
inline constexpr Material SLATE{chassis::SLATE, Detail::Plain};
inline constexpr Material STONE{chassis::STONE, Detail::Plain};
inline constexpr Material FLAME{chassis::FLAME, Detail::Plain};
inline constexpr Material LENS{chassis::LENS, Detail::Plain};
inline constexpr Material COPPER{chassis::COPPER, Detail::Plain};
inline constexpr Material SPARK{chassis::SPARK, Detail::Plain};
inline constexpr Material VIOLET{chassis::VIOLET, Detail::Plain};
inline constexpr Material WOOD{chassis::WOOD, Detail::Plain};
inline constexpr Material CAMO{chassis::CAMO, Detail::Plain};
inline constexpr Material TEAL{chassis::TEAL, Detail::Plain};
inline constexpr Material RED{chassis::RED, Detail::Plain};
inline constexpr Material BONE{chassis::BONE, Detail::Plain};
inline constexpr Material CRIMSON{chassis::CRIMSON, Detail::Plain};
inline constexpr Material JADE{chassis::JADE, Detail::Plain};
inline constexpr Material LAVA{chassis::LAVA, Detail::Plain};
}  // namespace materials

// The turn of faces and heads: 0.45 radians about z, toward the viewer.
inline constexpr Quat kFaceTurn{0, 0, 0.223106354f, 0.974794090f};

// The per-sample results of one render, kept so the recolouring rule can run afterwards.
struct Shading {
    std::vector<LayerSample> samples;   // 16384, tag 0 body or 2 empty
    std::vector<std::uint8_t> mask;     // 0 empty, 1 edge, 2 inside
    std::vector<Vec3> model_points;     // model-space hit point of inside samples
    std::vector<std::uint64_t> parts;   // part of the hit solid of inside samples
};

struct Rig {
    std::vector<Solid> solids{};  // a solid's index is its identity; earlier solids win ties
    float scale = 1;            // model to world

    // Appends a solid as its own part; returns its index.
    std::uint64_t push(Shape shape, Palette palette, Detail detail);
    // Appends a solid that belongs to an existing part.
    std::uint64_t push_in(std::uint64_t part, Shape shape, Palette palette, Detail detail);
    // The same with a named material.
    std::uint64_t push(Shape shape, const Material& material);
    // Appends a solid to the part of the last solid (part 0 in an empty rig), so that a
    // compound piece reads as one surface.
    std::uint64_t attach(Shape shape, const Material& material);
    // A joint ball of radius 1.2r at `from`, then a bar of radius r to `to`; two parts.
    void limb(const Vec3& from, const Vec3& to, float r);

    // Sphere-traces a world ray; the second form skips every solid of `skip_solid`'s part.
    std::optional<Hit> cast(const Vec3& origin, const Vec3& dir, float max) const;
    std::optional<Hit> cast(const Vec3& origin, const Vec3& dir, float max, std::uint64_t skip_solid) const;

    // Whether a surface point of `part` lies in a crease against a solid of another part.
    bool creased(const Vec3& point, const Vec3& normal, std::uint64_t part) const;

    // The 256 by 256 body picture. recolour(model point, part) -> std::optional<Rgb> may
    // replace the shade of inside samples; outline samples are never recoloured.
    template <class Recolour>
    Image model(Recolour&& recolour) const;
    Image model() const;

    // Assemblies; each appends its solids at the end of the list.
    void face(const Vec3& c, float w, float h);
    void head(const Vec3& c, const Vec3& half);
    void track(float side, float x0, float x1, float h);
    void wheel(const Vec3& c, float r, float w);
    void grille(const Vec3& c, float w, float h, const Quat& q);

    // The ray, edge and shading passes of `model`, before recolouring and doubling.
    Shading shade() const;
};

template <class Recolour>
Image Rig::model(Recolour&& recolour) const {
    const Shading s = shade();
    return creature_layers([&](std::uint32_t k) {
        LayerSample sample = s.samples[k];
        if (s.mask[k] == 2) {
            if (const std::optional<Rgb> c = recolour(s.model_points[k], s.parts[k])) {
                sample.r = (*c)[0];
                sample.g = (*c)[1];
                sample.b = (*c)[2];
            }
        }
        return sample;
    }).body;
}

// Runs independent picture jobs on up to `threads` threads; each job writes only its own
// result, so the pictures are the same for any thread count.
std::vector<Image> render_all(std::span<const std::function<Image()>> jobs, unsigned threads);

}  // namespace zorv_art::chassis
