#include "gfx/render/rects.hpp"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

// A window that keeps its frame redraws it in tiles of kFineTile pixels, each rectangle of them
// a copy of its own: past kMostFineRects rectangles, in tiles twice as large, up to kCoarsestFine.
constexpr int kFineTile = 8, kCoarsestFine = 64;
constexpr std::size_t kMostFineRects = 384;

}  // namespace

Rect reach(const std::array<float, 4>& b, int w, int h) {
    return Rect{std::max(0, static_cast<int>(std::floor(b[0])) - 1), std::max(0, static_cast<int>(std::floor(b[1])) - 1),
                std::min(w, static_cast<int>(std::ceil(b[2])) + 1), std::min(h, static_cast<int>(std::ceil(b[3])) + 1)};
}

bool meet(const Rect& a, const Rect& b) { return a.x1 > b.x0 && a.x0 < b.x1 && a.y1 > b.y0 && a.y0 < b.y1; }

Rect around(const Rect& a, const Rect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool tile(const std::vector<Rect>& changed, int w, int h, std::vector<Rect>& rects, int tile_px,
          std::size_t most) {
    const int cols = (w + tile_px - 1) / tile_px, rows = (h + tile_px - 1) / tile_px;
    std::vector<char> marked(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);
    for (const Rect& r : changed) {
        if (r.x1 <= r.x0 || r.y1 <= r.y0) continue;
        for (int ty = r.y0 / tile_px; ty <= (r.y1 - 1) / tile_px; ++ty)
            for (int tx = r.x0 / tile_px; tx <= (r.x1 - 1) / tile_px; ++tx)
                marked[static_cast<std::size_t>(ty * cols + tx)] = 1;
    }
    rects.clear();
    // The rectangles that reach the row above, by their run, left to right.
    std::vector<std::size_t> open, now;
    for (int ty = 0; ty < rows; ++ty) {
        now.clear();
        std::size_t above = 0;  // the first run above not left of this one
        each_run(marked, cols, ty, [&](int tx, int end) {
            const Rect run_rect{tx * tile_px, ty * tile_px, std::min(w, end * tile_px), std::min(h, (ty + 1) * tile_px)};
            while (above < open.size() && rects[open[above]].x0 < run_rect.x0) ++above;
            std::size_t at = rects.size();
            if (above < open.size() && rects[open[above]].x0 == run_rect.x0 && rects[open[above]].x1 == run_rect.x1)
                at = open[above];
            if (at == rects.size())
                rects.push_back(run_rect);
            else
                rects[at].y1 = run_rect.y1;
            now.push_back(at);
        });
        std::swap(open, now);
    }
    return rects.size() <= most;
}

// Joins rectangles into their bounding boxes until at most kMostRects are left, those within
// a step of each other first and a longer step after: each rectangle is drawn on its own,
// which costs a software rasteriser more than a few pixels more.
void gather(std::vector<Rect>& rects) {
    constexpr std::size_t kMostRects = 12;
    const auto near = [](const Rect& a, const Rect& b, int step) {
        return a.x1 + step >= b.x0 && b.x1 + step >= a.x0 && a.y1 + step >= b.y0 && b.y1 + step >= a.y0;
    };
    for (const int step : {0, 32, 128, 512, 1 << 20}) {
        for (bool joined = true; joined;) {
            joined = false;
            for (std::size_t i = 0; i < rects.size(); ++i)
                for (std::size_t j = i + 1; j < rects.size();) {
                    if (!near(rects[i], rects[j], step)) {
                        ++j;
                        continue;
                    }
                    rects[i] = around(rects[i], rects[j]);
                    rects[j] = rects.back();
                    rects.pop_back();
                    joined = true;
                }
        }
        if (rects.size() <= kMostRects) return;
    }
}

std::optional<double> cover(const std::vector<Rect>& places, int w, int h, bool fine, std::vector<Rect>& rects) {
    if (fine) {
        int side = kFineTile;
        while (!tile(places, w, h, rects, side, kMostFineRects))
            if ((side *= 2) > kCoarsestFine) return std::nullopt;
    } else {
        if (!tile(places, w, h, rects)) return std::nullopt;
        gather(rects);
    }
    double area = 0.0;
    for (const Rect& r : rects) area += double(r.x1 - r.x0) * double(r.y1 - r.y0);
    return area;
}

bool plan(const std::vector<Rect>& changed, int w, int h, std::size_t floor, std::size_t top,
          std::span<const float> areas, std::span<const Rect> reached, std::vector<Rect>& rects) {
    constexpr double kWorth = 0.75;
    if (!tile(changed, w, h, rects)) return false;
    double whole = 0.0, redrawn = 0.0;
    for (std::size_t i = floor; i < top; ++i) {
        if (areas[i] <= 0.0f) continue;
        whole += areas[i];
        const Rect& q = reached[i];
        for (const Rect& r : rects)
            if (meet(q, r))
                redrawn += double(std::min(q.x1, r.x1) - std::max(q.x0, r.x0)) *
                           double(std::min(q.y1, r.y1) - std::max(q.y0, r.y0));
    }
    return redrawn <= kWorth * whole;
}

// A pixel wholly inside an opaque colour shows that colour and the quads over it, whatever
// changed under it. Such a quad drawn anew is redrawn where it reaches anyway.
void uncovered(const Stream& stream, std::span<const std::array<float, 4>> boxes, const std::vector<Rect>& rects,
               int w, int h, std::vector<Rect>& out) {
    constexpr int kLeastHole = 64 * 64;  // pixels; smaller ones would only cut the rectangles up
    constexpr std::size_t kMostPieces = 4096;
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
    std::vector<Rect> pieces = rects, next;
    for (const Rect& hole : holes) {
        next.clear();
        for (const Rect& r : pieces) {
            if (!meet(r, hole)) {
                next.push_back(r);
                continue;
            }
            // What lies above, below, left and right of the hole.
            if (r.y0 < hole.y0) next.push_back({r.x0, r.y0, r.x1, hole.y0});
            if (r.y1 > hole.y1) next.push_back({r.x0, hole.y1, r.x1, r.y1});
            const int y0 = std::max(r.y0, hole.y0), y1 = std::min(r.y1, hole.y1);
            if (r.x0 < hole.x0) next.push_back({r.x0, y0, hole.x0, y1});
            if (r.x1 > hole.x1) next.push_back({hole.x1, y0, r.x1, y1});
        }
        if (next.size() > kMostPieces) break;
        std::swap(pieces, next);
    }
    out.insert(out.end(), pieces.begin(), pieces.end());
}

}  // namespace engine::render
