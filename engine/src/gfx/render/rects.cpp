#include "gfx/render/rects.hpp"

#include <algorithm>
#include <cmath>

#include "gfx/render/region.hpp"

namespace engine::render {

namespace {

// A window that keeps its frame redraws it in tiles of kFineTile pixels, each rectangle of them
// a copy of its own: past kMostFineRects rectangles, in tiles twice as large, up to kCoarsestFine.
constexpr int kFineTile = 8, kCoarsestFine = 64;
constexpr std::size_t kMostFineRects = 384;

}  // namespace

std::optional<double> cover(const std::vector<Rect>& places, int w, int h, bool fine, std::vector<Rect>& rects) {
    constexpr int kTile = 32;
    constexpr std::size_t kMostTiles = 256, kMostRects = 12;
    const Rect whole{0, 0, w, h};
    if (fine) {
        for (int side = kFineTile;; side *= 2) {
            if (side > kCoarsestFine) return std::nullopt;
            rects = Region::snapped(places, side, whole).rectangles();
            if (rects.size() <= kMostFineRects) break;
        }
    } else {
        const Region tiles = Region::snapped(places, kTile, whole);
        if (tiles.rectangles().size() > kMostTiles) return std::nullopt;
        // Each rectangle is drawn on its own, which costs a software rasteriser more than a few
        // pixels more.
        rects = tiles.collapsed(kMostRects);
    }
    double area = 0.0;
    for (const Rect& r : rects) area += double(r.x1 - r.x0) * double(r.y1 - r.y0);
    return area;
}

bool plan(const std::vector<Rect>& changed, int w, int h, std::size_t floor, std::size_t top,
          std::span<const float> areas, std::span<const Rect> reached, std::vector<Rect>& rects) {
    constexpr int kTile = 32;
    constexpr std::size_t kMostTiles = 256;
    constexpr double kWorth = 0.75;
    const Region tiles = Region::snapped(changed, kTile, {0, 0, w, h});
    rects = tiles.rectangles();
    if (rects.size() > kMostTiles) return false;
    double whole = 0.0, redrawn = 0.0;
    for (std::size_t i = floor; i < top; ++i) {
        if (areas[i] <= 0.0f) continue;
        whole += areas[i];
        redrawn += static_cast<double>(tiles.area_within(reached[i]));
    }
    return redrawn <= kWorth * whole;
}

// A pixel wholly inside an opaque colour shows that colour and the quads over it, whatever
// changed under it. Such a quad drawn anew is redrawn where it reaches anyway.
void uncovered(const Stream& stream, std::span<const std::array<float, 4>> boxes, const std::vector<Rect>& rects,
               int w, int h, std::vector<Rect>& out) {
    constexpr int kLeastHole = 64 * 64;  // pixels; smaller ones would only cut the rectangles up
    std::vector<Rect> holes;
    for (const Batch& b : stream.batches) {
        if (b.kind != KindOpaque || b.material) continue;
        for (std::size_t i = b.first; i < b.first + b.count; ++i) {
            const Instance& q = stream.instances[i];
            if (q.xform[1] != 0.0f || q.xform[2] != 0.0f) continue;  // turned: its box is not its shape
            // The pixels wholly inside it.
            const auto& box = boxes[i];
            const Rect hole{std::max(0, static_cast<int>(std::ceil(box[0]))),
                            std::max(0, static_cast<int>(std::ceil(box[1]))),
                            std::min(w, static_cast<int>(std::floor(box[2]))),
                            std::min(h, static_cast<int>(std::floor(box[3])))};
            if (hole.x1 > hole.x0 && hole.y1 > hole.y0 &&
                (hole.x1 - hole.x0) * (hole.y1 - hole.y0) >= kLeastHole)
                holes.push_back(hole);
        }
    }
    // Only the rectangles a hole meets are cut; the rest, most of a frame's, pass as they are.
    std::vector<Rect> cut;
    for (const Rect& r : rects) {
        if (std::ranges::any_of(holes, [&](const Rect& hole) { return meet(r, hole); }))
            cut.push_back(r);
        else
            out.push_back(r);
    }
    if (cut.empty()) return;
    const std::vector<Rect> pieces = (Region(cut) - Region(holes)).rectangles();
    out.insert(out.end(), pieces.begin(), pieces.end());
}

}  // namespace engine::render
