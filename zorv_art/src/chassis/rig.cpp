/*
 * Turns a rig of solids into a grid of shaded samples and answers single ray and crease queries
 * about it. A query builds a Scene, which holds world-space bounding spheres, and marches rays
 * through the solids whose spheres the ray meets. Solids are stored in model units while rays,
 * spheres and hit distances are in world units, so points are divided by the rig's scale before a
 * distance call and the result is multiplied back. Shading uses one Scene for the whole grid,
 * first finding hits, then outlines, then colours. Part numbers decide which solids may shadow,
 * crease or outline one another.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include <engine/check.hpp>
#include <engine/saturate.hpp>

#include "chassis/math.hpp"
#include "zorv_art/bank.hpp"
#include "zorv_art/chassis.hpp"

namespace zorv_art::chassis {

using namespace math;

namespace {

constexpr float kFarthest = std::numeric_limits<float>::max();
// A surface point counts as creased when its probe, lifted 1.4 along the normal, has another part
// within 70% of that lift.
constexpr float kCreaseReach = 1.4f * 0.7f;  // 0.97999996, one step below 0.98

// The fixed camera and light of every robot.
constexpr Vec3 kRight{0.682221234f, -0.731145799f, 0.0f};
constexpr Vec3 kDown{0.3655729f, 0.341110617f, -0.866025388f};
// Points from the robot towards the viewer, so camera rays run along its negative. They are all
// parallel, hence no perspective.
constexpr Vec3 kViewer{0.633190811f, 0.590820909f, 0.5f};
// Unit vector towards the light, used both for the brightness term and as the direction of shadow
// rays.
constexpr Vec3 kLight{-0.219886959f, 0.488234878f, 0.844556928f};

// A rig prepared for many queries: world bounding spheres and the scratch list of
// candidates, both reused so that no ray allocates.
struct Scene {
    // Held by reference: the rig must outlive the scene, and its solids and scale must not change
    // meanwhile, or the spheres go stale.
    const Rig& rig;
    // Parallel to rig.solids, in world units.
    std::vector<Sphere> spheres;
    std::vector<std::uint32_t> candidates;

    explicit Scene(const Rig& r) : rig(r) {
        spheres.reserve(r.solids.size());
        for (const Solid& s : r.solids) {
            const Sphere b = s.bounds();
            spheres.push_back({Vec3{b.centre.x * r.scale, b.centre.y * r.scale, b.centre.z * r.scale},
                               b.radius * r.scale});
        }
        candidates.reserve(r.solids.size());
    }

    // Sphere tracing: the distance to the nearest candidate is how far the ray may advance. dir
    // must have unit length, since B and t are read as world distances. A given skip_part leaves
    // out the whole part, not just one solid.
    std::optional<Hit> cast(const Vec3& origin, const Vec3& dir, float max, const std::uint64_t* skip_part) {
        candidates.clear();
        float tmin = kFarthest, tmax = 0.0f;
        const std::size_t n = rig.solids.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (skip_part && rig.solids[i].part == *skip_part) continue;
            const Sphere& s = spheres[i];
            const Vec3 v = sub(s.centre, origin);
            const float B = dot(dir, v);
            const float A = length(sub(v, mul(dir, B)));
            // A is how far the ray's line passes from the centre, B how far along the ray the
            // centre lies. Radius 5, A = 3 and B = 10 give m = 4, so the ray is inside from 6 to
            // 14. The negated test also drops spheres with NaN values and keeps the square root's
            // argument from going negative.
            if (!(s.radius >= A && s.radius + B >= 0.0f)) continue;
            const float m = std::sqrt(s.radius * s.radius - A * A);
            const float enter = fmax(B - m, 0.0f);
            const float exit = B + m;
            candidates.push_back(static_cast<std::uint32_t>(i));
            tmin = fmin(tmin, enter);
            tmax = fmax(tmax, exit);
        }
        // Beyond the last sphere exit there is nothing to hit, so the march ends there even when
        // max is unlimited.
        const float limit = fmin(max, tmax);
        if (candidates.empty() || limit < tmin) return std::nullopt;
        const float scale = rig.scale;
        float t = tmin;
        for (;;) {
            const Vec3 p{(dir.x * t + origin.x) / scale, (dir.y * t + origin.y) / scale,
                         (dir.z * t + origin.z) / scale};
            float d = kFarthest;
            std::uint32_t nearest = 0;
            for (const std::uint32_t c : candidates) {
                const float dc = rig.solids[c].distance(p) * scale;
                // The strict comparison gives ties to the solid added first, and a NaN distance
                // never wins.
                if (dc < d) {
                    d = dc;
                    nearest = c;
                }
            }
            if (d < 0.02f) return Hit{nearest, t};
            // Advances by only 90% of the distance because some distances, such as the
            // ellipsoid's, are estimates and a full step could jump through a surface.
            t = t + fmax(d, 0.02f) * 0.9f;
            if (t > limit || t != t) return std::nullopt;
        }
    }

    bool creased(const Vec3& point, const Vec3& normal, std::uint64_t part) const {
        if (rig.solids.empty()) return false;
        const Vec3 q{normal.x * 1.4f + point.x, normal.y * 1.4f + point.y, normal.z * 1.4f + point.z};
        const Vec3 Q = div(q, rig.scale);
        for (std::size_t i = 0; i < rig.solids.size(); ++i) {
            const Solid& s = rig.solids[i];
            if (s.part == part) continue;
            // The cheap sphere test comes first: a solid whose sphere is 1.4 or more from the
            // probe cannot be within the reach of 0.98.
            if (spheres[i].radius + 1.4f > length(sub(q, spheres[i].centre)) &&
                s.distance(Q) * rig.scale < kCreaseReach) {
                return true;
            }
        }
        return false;
    }
};

struct RaySample {
    bool found = false;
    std::uint64_t solid = 0;
    float t = 0;
    Vec3 point;
};

// Stops at 0, as the unsigned subtraction would otherwise wrap: lower(1, 2) is 0.
std::size_t lower(std::size_t j, std::size_t by) { return j > by ? j - by : 0; }
std::size_t raise(std::size_t j, std::size_t top) { return std::min(j + 1, top); }

}  // namespace

// The solid's index to be doubles as its part number, which makes it a part of its own.
std::uint64_t Rig::push(Shape shape, Palette palette, Detail detail) {
    return push_in(solids.size(), shape, palette, detail);
}

// Returns the solid's index, not its part. An empty palette is refused because shade takes size()
// - 1 as the top index.
std::uint64_t Rig::push_in(std::uint64_t part, Shape shape, Palette palette, Detail detail) {
    engine::ensure(!palette.empty(), "a solid's palette has a colour");
    solids.push_back(Solid{shape, palette, detail, part});
    return solids.size() - 1;
}

std::optional<Hit> Rig::cast(const Vec3& origin, const Vec3& dir, float max) const {
    Scene scene(*this);
    return scene.cast(origin, dir, max, nullptr);
}

// The index is translated to its part, so solids joined to the skipped one are ignored too.
std::optional<Hit> Rig::cast(const Vec3& origin, const Vec3& dir, float max, std::uint64_t skip_solid) const {
    engine::ensure(skip_solid < solids.size(), "a shadow ray skips an existing solid");
    Scene scene(*this);
    return scene.cast(origin, dir, max, &solids[skip_solid].part);
}

bool Rig::creased(const Vec3& point, const Vec3& normal, std::uint64_t part) const {
    const Scene scene(*this);
    return scene.creased(point, normal, part);
}

// Each pass needs the previous one complete for the whole grid: the mask compares a cell's hit
// with its four neighbours' hits, and the highlights read the neighbours' mask.
Shading Rig::shade() const {
    Scene scene(*this);
    constexpr std::uint32_t side = kGridSide;
    std::vector<RaySample> rays(kGridCells);
    for (std::uint32_t k = 0; k < kGridCells; ++k) {
        // One world unit covers 2.15 cells, and the world origin lands on the corner between
        // columns 61 and 62 and rows 100 and 101. Column 0 gives u = -61.5 / 2.15, about -28.6.
        const float u = ((static_cast<float>(k % side) + 0.5f) - 62.0f) / 2.15f;
        const float v = ((static_cast<float>(k / side) + 0.5f) - 101.0f) / 2.15f;
        const Vec3 origin{kViewer.x * 400.0f + (kDown.x * v + kRight.x * u),
                          kViewer.y * 400.0f + (kDown.y * v + kRight.y * u),
                          kViewer.z * 400.0f + (kDown.z * v + kRight.z * u)};
        const Vec3 dir{-kViewer.x, -kViewer.y, -kViewer.z};
        if (const std::optional<Hit> hit = scene.cast(origin, dir, kFarthest, nullptr)) {
            rays[k] = {true, hit->solid, hit->t,
                       {origin.x - kViewer.x * hit->t, origin.y - kViewer.y * hit->t, origin.z - kViewer.z * hit->t}};
        }
    }

    Shading out;
    out.mask.assign(kGridCells, 0);
    for (std::uint32_t k = 0; k < kGridCells; ++k) {
        const RaySample& r = rays[k];
        if (!r.found) continue;
        const std::uint32_t col = k % side, row = k / side;
        bool inside = col > 0 && row > 0 && col + 1 < side && row + 1 < side;
        // k - 1 and k - side wrap around on the first column and row, but border cells are never
        // inside, so the loop breaks before indexing with them.
        for (const std::uint32_t nk : {k - 1, k + 1, k - side, k + side}) {
            if (!inside) break;
            const RaySample& nb = rays[nk];
            // The outline falls on the farther cell. Against a neighbour of another part any
            // greater depth is enough; within one part the gap must exceed 3, so gentle curvature
            // draws no line.
            const bool breaks = !nb.found || (r.t > nb.t && solids[r.solid].part != solids[nb.solid].part) ||
                                r.t - 3.0f > nb.t;
            if (breaks) inside = false;
        }
        out.mask[k] = inside ? 2 : 1;
    }

    out.samples.assign(kGridCells, LayerSample{});
    out.model_points.assign(kGridCells, Vec3{});
    out.parts.assign(kGridCells, 0);
    for (std::uint32_t k = 0; k < kGridCells; ++k) {
        const std::uint32_t col = k % side, row = k / side;
        LayerSample& sample = out.samples[k];
        if (out.mask[k] == 0) continue;
        if (out.mask[k] == 1) {
            // Outline cells picked out by stair_corner keep the default sample. No outline cell
            // gets a model point or part, and its part 0 is also a real part number, so the mask
            // must be consulted first.
            if (!stair_corner(col, row, out.mask, out.mask)) {
                sample = {LayerSample::Body, kOutline[0], kOutline[1], kOutline[2], kOutline[3]};
            }
            continue;
        }
        const RaySample& r = rays[k];
        const Solid& s = solids[r.solid];
        const Vec3 P = r.point;
        const Vec3 Pm = div(P, scale);
        const Vec3 n = s.normal(Pm);
        const std::size_t top = s.palette.size() - 1;
        // Lambert term plus a little ambient, clamped to 0..1; fmax also turns a NaN into 0. With
        // five colours and a dot product of 0.6, 0.65 * 4 = 2.6 rounds to index 3.
        float b = ((kLight.x * n.x + kLight.y * n.y) + kLight.z * n.z) + 0.05f;
        b = fmax(b, 0.0f);
        b = fmin(b, 1.0f);
        std::size_t j = engine::saturating_cast<std::size_t>(std::round(b * static_cast<float>(top)));
        const Vec3 lifted{P.x + n.x * 0.8f, P.y + n.y * 0.8f, P.z + n.z * 0.8f};
        // At most one of shadow, crease and edge highlight applies, in that order. The start is
        // lifted 0.8 off the surface, and the point's own part is skipped so that it cannot shadow
        // itself.
        if (scene.cast(lifted, kLight, 60.0f, &s.part)) {
            j = lower(j, 1);
        } else if (scene.creased(P, n, s.part)) {
            j = lower(j, 1);
        } else if ((col > 0 && out.mask[k - 1] == 1) || (row > 0 && out.mask[k - side] == 1)) {
            j = raise(j, top);
        }
        // Surface detail adds to the lighting step: a groove in shadow ends two shades down.
        if (s.detail == Detail::Groove) {
            if (s.groove(Pm)) j = lower(j, 1);
        } else if (s.detail == Detail::Plating) {
            const std::uint8_t mark = s.plating(Pm);
            if (mark == 0 || mark == 1) j = lower(j, 2);
            if (mark == 2) j = raise(j, top);
        }
        const Rgb& c = s.palette[std::min(j, top)];
        sample = {LayerSample::Body, c[0], c[1], c[2], 255};
        out.model_points[k] = Pm;
        out.parts[k] = s.part;
    }
    return out;
}

Image Rig::model() const {
    return model([](const Vec3&, std::uint64_t) { return std::optional<Rgb>{}; });
}

// Each job writes the slot of its own index, so the images follow the order of jobs whatever order
// they run in. Jobs may run at the same time and must not share unguarded state.
std::vector<Image> render_all(std::span<const std::function<Image()>> jobs, unsigned threads) {
    std::vector<Image> images(jobs.size());
    const std::vector<std::uint32_t> costs(jobs.size(), 0);
    bank::for_each(bank::dispatch_order(costs), threads, [&](std::size_t i) { images[i] = jobs[i](); });
    return images;
}

}  // namespace zorv_art::chassis
