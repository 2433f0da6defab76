#pragma once
// A rig's solids as flat rows (shape kind, the eleven parameters in stored order, material,
// part), for table tests that compare builders bit for bit without rendering.

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <variant>

#include "zorv_art/chassis.hpp"

struct SolidRow {
    int kind = 0;                   // 0 ellipsoid, 1 box, 2 round cone, 3 capped cone, 4 torus
    std::array<float, 11> p{};      // unused trailing parameters are 0
    const zorv_art::chassis::Material* material = nullptr;  // null: not compared
    std::uint64_t part = 0;
};

inline std::array<float, 11> parameters(const zorv_art::chassis::Shape& shape) {
    using namespace zorv_art::chassis;
    return std::visit(
        [](const auto& s) -> std::array<float, 11> {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, Ellipsoid>) {
                return {s.centre.x, s.centre.y, s.centre.z, s.radii.x, s.radii.y, s.radii.z};
            } else if constexpr (std::is_same_v<S, RoundedBox>) {
                return {s.centre.x, s.centre.y, s.centre.z, s.half.x, s.half.y, s.half.z, s.rounding,
                        s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w};
            } else if constexpr (std::is_same_v<S, Torus>) {
                return {s.centre.x, s.centre.y, s.centre.z, s.axis.x, s.axis.y, s.axis.z, s.major, s.minor};
            } else {
                return {s.a.x, s.a.y, s.a.z, s.b.x, s.b.y, s.b.z, s.radius_a, s.radius_b};
            }
        },
        shape);
}

inline bool same_material(const zorv_art::chassis::Solid& s, const zorv_art::chassis::Material& m) {
    return s.palette.data() == m.palette.data() && s.palette.size() == m.palette.size() && s.detail == m.detail;
}

// Empty when the solid matches the row bit for bit, else what differs.
inline std::string mismatch(const zorv_art::chassis::Solid& s, const SolidRow& row) {
    std::string out;
    if (static_cast<int>(s.shape.index()) != row.kind) out += " kind " + std::to_string(s.shape.index());
    const auto p = parameters(s.shape);
    for (std::size_t k = 0; k < 11; ++k) {
        if (std::bit_cast<std::uint32_t>(p[k]) != std::bit_cast<std::uint32_t>(row.p[k])) {
            out += " p" + std::to_string(k) + "=" + std::to_string(p[k]);
        }
    }
    if (row.material && !same_material(s, *row.material)) out += " material";
    if (s.part != row.part) out += " part " + std::to_string(s.part);
    return out;
}

// Solids by shape kind: ellipsoids, boxes, round cones, capped cones, tori.
inline std::array<int, 5> shape_mix(const zorv_art::chassis::Rig& rig) {
    std::array<int, 5> mix{};
    for (const auto& s : rig.solids) ++mix[s.shape.index()];
    return mix;
}

// A 64-bit digest of every solid's kind, parameter bits, palette, finish and part: it pins a
// rig bit for bit, so a reordered piece or a changed constant shows.
inline std::uint64_t rig_digest(const zorv_art::chassis::Rig& rig) {
    std::uint64_t h = 14695981039346656037ull;
    const auto mix = [&](std::uint64_t v, int bytes) {
        for (int k = 0; k < bytes; ++k) {
            h ^= static_cast<std::uint8_t>(v >> (8 * k));
            h *= 1099511628211ull;
        }
    };
    mix(std::bit_cast<std::uint32_t>(rig.scale), 4);
    for (const auto& s : rig.solids) {
        mix(s.shape.index(), 1);
        for (const float f : parameters(s.shape)) mix(std::bit_cast<std::uint32_t>(f), 4);
        for (const auto& c : s.palette) mix((c[0] << 16) | (c[1] << 8) | c[2], 3);
        mix(static_cast<std::uint8_t>(s.detail), 1);
        mix(s.part, 8);
    }
    return h;
}
