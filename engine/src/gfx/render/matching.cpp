#include "gfx/render/impl.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <optional>
#include <string_view>

#include "gfx/render/matching.hpp"
#include "gfx/render/rects.hpp"

namespace engine::render {

namespace {

// How many quads, from the first, both streams draw alike in alike batches. The search below
// would find each of them at its own place, so it starts above them.
std::size_t same_start(const Stream& now, const Stream& before) {
    const std::size_t n = std::min(now.instances.size(), before.instances.size());
    std::size_t i = 0;
    for (std::size_t a = 0, b = 0; i < n; ++i) {
        while (a < now.batches.size() && i >= now.batches[a].first + now.batches[a].count) ++a;
        while (b < before.batches.size() && i >= before.batches[b].first + before.batches[b].count) ++b;
        if (a == now.batches.size() || b == before.batches.size() || i < now.batches[a].first ||
            i < before.batches[b].first || !same_batch(now.batches[a], before.batches[b]) ||
            std::memcmp(&now.instances[i], &before.instances[i], sizeof(Instance)) != 0)
            break;
    }
    return i;
}

// Where an upright untiled picture moved from `was` to `now` may draw differently: the span
// of the columns where a pixel centre may lie on another texel or on the other side of an
// edge, the span of such rows, each across the quads' reach. A centre within kNear of a
// texel's or the quad's edge counts as crossing it: the rasteriser's sums round.
void shift_changes(const Instance& was, const Instance& now, int w, int h, std::vector<Rect>& out) {
    constexpr double kNear = 1.0 / 64.0;  // target pixels
    struct Span {
        int first = 0, end = 0;       // the pixels to look at
        int changed0 = 0, changed1 = -1;  // the span that may differ
    };
    // Along one axis: `k` 0 for columns, 1 for rows.
    const auto along = [&](int k, int size) {
        const double scale = now.xform[k == 0 ? 0 : 3];
        const double from = now.rect[k], length = now.rect[k + 2], texel0 = now.p0[k], texels = now.p0[k + 2];
        const double start[2] = {scale * from + was.xt[k], scale * from + now.xt[k]};
        const double end[2] = {start[0] + scale * length, start[1] + scale * length};
        const double per_pixel = texels / (scale * length);  // texels a pixel
        const double near_texel = kNear * per_pixel;
        const double lowest = std::floor(texel0), highest = std::ceil(texel0 + texels) - 1.0;
        Span s;
        s.first = std::max(0, static_cast<int>(std::floor(std::min(start[0], start[1]))) - 1);
        s.end = std::min(size, static_cast<int>(std::ceil(std::max(end[0], end[1]))) + 1);
        for (int x = s.first; x < s.end; ++x) {
            const double c = x + 0.5;
            // Per place: the texel the centre falls on, -1 outside the quad (no texel is); none when
            // the centre lies too near an edge to tell.
            const auto texel_at = [&](int f) -> std::optional<double> {
                if (std::abs(c - start[f]) < kNear || std::abs(c - end[f]) < kNear) return std::nullopt;
                if (c < start[f] || c > end[f]) return -1.0;
                const double u = texel0 + (c - start[f]) * per_pixel;
                if (std::abs(u - std::round(u)) < near_texel + 1e-5 * (std::abs(u) + 1.0)) return std::nullopt;
                return std::clamp(std::floor(u), lowest, highest);
            };
            const auto before = texel_at(0), after = texel_at(1);
            if (before && after && *before == *after) continue;
            if (s.changed1 < s.changed0) s.changed0 = x;
            s.changed1 = x;
        }
        return s;
    };
    const Span cols = along(0, w), rows = along(1, h);
    if (cols.first >= cols.end || rows.first >= rows.end) return;
    if (cols.changed1 >= cols.changed0) out.push_back({cols.changed0, rows.first, cols.changed1 + 1, rows.end});
    if (rows.changed1 >= rows.changed0) out.push_back({cols.first, rows.changed0, cols.end, rows.changed1 + 1});
}

}  // namespace

Cursor agreement(const Stream& a, const Stream& b) {
    Cursor at;
    for (; at.batch < a.batches.size() && at.batch < b.batches.size(); ++at.batch) {
        const Batch& x = a.batches[at.batch];
        const Batch& y = b.batches[at.batch];
        if (x.live || y.live || !same_batch(x, y)) break;
        const std::size_t n = std::min(x.count, y.count);
        std::size_t same = 0;
        while (same < n && std::memcmp(&a.instances[x.first + same], &b.instances[y.first + same], sizeof(Instance)) == 0)
            ++same;
        at.quads += same;
        if (same < x.count || same < y.count) {
            at.offset = same;
            break;
        }
    }
    return at;
}

Cursor cursor_at(const Stream& s, std::size_t k) {
    for (std::size_t b = 0; b < s.batches.size(); ++b)
        if (k < s.batches[b].first + s.batches[b].count) return {b, k - s.batches[b].first, k};
    return {s.batches.size(), 0, s.instances.size()};
}

std::size_t quad_key(const Batch& b, const Instance& q) {
    const std::string_view bytes(reinterpret_cast<const char*>(&q), sizeof(Instance));
    return std::hash<std::string_view>{}(bytes) ^ (static_cast<std::size_t>(b.kind) * 0x9e3779b97f4a7c15ull) ^
           (static_cast<std::size_t>(b.single) << 20) ^ (b.clipped ? 0x51ed27u : 0u);
}

std::size_t keyed_first(const std::vector<Keyed>& keyed, std::size_t key) {
    const auto at = std::ranges::lower_bound(keyed, key, {}, &Keyed::key);
    return at != keyed.end() && at->key == key ? static_cast<std::size_t>(at - keyed.begin()) : keyed.size();
}

std::vector<std::size_t> match(const Stream& now, const Stream& before) {
    std::vector<std::size_t> out(now.instances.size(), kNone);
    const std::size_t start = same_start(now, before);
    for (std::size_t i = 0; i < start; ++i) out[i] = i;
    // By key: the batch and instance of each quad of `before` above the common start.
    std::vector<Keyed> where;
    where.reserve(before.instances.size() - std::min(start, before.instances.size()));
    for (std::size_t b = 0; b < before.batches.size(); ++b)
        for (std::size_t i = std::max(before.batches[b].first, start);
             i < before.batches[b].first + before.batches[b].count; ++i)
            where.push_back({quad_key(before.batches[b], before.instances[i]), b, i});
    std::ranges::sort(where);
    // At each key's first entry: the first of its entries not passed.
    std::vector<std::size_t> next(where.size());
    std::iota(next.begin(), next.end(), std::size_t{0});
    std::size_t after = start;  // positions in `before` below this are passed
    for (const Batch& b : now.batches)
        for (std::size_t i = std::max(b.first, start); i < b.first + b.count; ++i) {
            const std::size_t k = quad_key(b, now.instances[i]);
            const std::size_t first = keyed_first(where, k);
            if (first == where.size()) continue;
            std::size_t& at = next[first];
            while (at < where.size() && where[at].key == k && where[at].instance < after) ++at;
            for (std::size_t p = at; p < where.size() && where[p].key == k; ++p) {
                const Keyed& place = where[p];
                if (!same_batch(before.batches[place.batch], b) ||
                    std::memcmp(&before.instances[place.instance], &now.instances[i], sizeof(Instance)) != 0)
                    continue;
                out[i] = place.instance;
                after = place.instance + 1;
                break;
            }
        }
    return out;
}

std::vector<char> Renderer::Impl::pair_moved(const Stream& now, const Stream& before, std::vector<std::size_t>& at, int w, int h,
                                             std::vector<Rect>& out) const {
    std::vector<char> shifted(now.instances.size(), 0);
    if (!damage->pairs_moved()) return shifted;
    const auto movable = [](const Batch& b, const Instance& q) {
        return b.kind == KindImage && !b.live && !b.material && q.xform[0] > 0.0f && q.xform[3] > 0.0f &&
               q.xform[1] == 0.0f && q.xform[2] == 0.0f && q.p1[2] <= 0.5f && q.p1[3] <= 0.5f && q.rect[2] > 0.0f &&
               q.rect[3] > 0.0f;
    };
    const auto unplaced = [](Instance q) {
        q.xt[0] = q.xt[1] = 0.0f;
        return q;
    };
    const auto key = [&](const Batch& b, const Instance& q) { return quad_key(b, unplaced(q)); };
    std::vector<char> paired(before.instances.size(), 0);
    for (const std::size_t j : at)
        if (j != kNone) paired[j] = 1;
    // By key, the unpaired pictures of `before` that may have moved, in order.
    std::vector<Keyed> where;
    for (std::size_t b = 0; b < before.batches.size(); ++b)
        for (std::size_t i = before.batches[b].first; i < before.batches[b].first + before.batches[b].count; ++i)
            if (!paired[i] && movable(before.batches[b], before.instances[i]))
                where.push_back({key(before.batches[b], before.instances[i]), b, i});
    if (where.empty()) return shifted;
    std::ranges::sort(where);
    // For each quad of `now`, the place of the next paired one above it.
    std::vector<std::size_t> limit(now.instances.size() + 1, before.instances.size());
    for (std::size_t i = now.instances.size(); i-- > 0;) limit[i] = at[i] != kNone ? at[i] : limit[i + 1];
    std::size_t after = 0;
    for (const Batch& b : now.batches)
        for (std::size_t i = b.first; i < b.first + b.count; ++i) {
            if (at[i] != kNone) {
                after = at[i] + 1;
                continue;
            }
            const Instance& q = now.instances[i];
            if (!movable(b, q)) continue;
            const std::size_t k = key(b, q);
            for (std::size_t p = keyed_first(where, k); p < where.size() && where[p].key == k; ++p) {
                const std::size_t lb = where[p].batch, li = where[p].instance;
                if (li < after || paired[li]) continue;
                if (li >= limit[i + 1]) break;
                const Instance& was = before.instances[li];
                const Instance a = unplaced(q), c = unplaced(was);
                if (!same_batch(before.batches[lb], b) || std::memcmp(&a, &c, sizeof(Instance)) != 0) continue;
                at[i] = li;
                shifted[i] = 1;
                paired[li] = 1;
                after = li + 1;
                const std::size_t spans = out.size();
                shift_changes(was, q, w, h, out);
                within_shapes(i, was, q, w, h, out, spans);
                damage->moved(out, spans);
                break;
            }
        }
    return shifted;
}

void Renderer::Impl::within_shapes(std::size_t i, const Instance& was, const Instance& now, int w, int h,
                                   std::vector<Rect>& out, std::size_t spans) const {
    const auto [first, count] = shaped[i];
    if (count == 0 || out.size() == spans) return;
    const std::vector<Rect> changed(out.begin() + static_cast<std::ptrdiff_t>(spans), out.end());
    out.resize(spans);
    const auto narrowed = [&](const Rect& part) {
        for (const Rect& c : changed) {
            const Rect r{std::max(part.x0, c.x0), std::max(part.y0, c.y0), std::min(part.x1, c.x1),
                         std::min(part.y1, c.y1)};
            if (r.x1 > r.x0 && r.y1 > r.y0) out.push_back(r);
        }
    };
    const float dx = was.xt[0] - now.xt[0], dy = was.xt[1] - now.xt[1];
    const float mx = std::ceil(std::abs(dx)), my = std::ceil(std::abs(dy));
    // The shapes come a row of cells at a time: each row's box, here and there.
    std::vector<Rect> rows;
    for (std::uint32_t k = first; k < first + count; ++k) {
        const auto& s = shapes[k];
        const Rect both =
            around(reach(s, w, h),
                   reach({s[0] + dx - mx, s[1] + dy - my, s[2] + dx + mx, s[3] + dy + my}, w, h));
        if (k > first && s[1] == shapes[k - 1][1])
            rows.back() = around(rows.back(), both);
        else
            rows.push_back(both);
    }
    // Joined into the one to three bands of the least area: each rectangle redrawn costs a pass.
    const auto band = [&](std::size_t from, std::size_t to) {
        Rect r = rows[from];
        for (std::size_t k = from + 1; k < to; ++k) r = around(r, rows[k]);
        return r;
    };
    const auto area = [](const Rect& r) { return double(r.x1 - r.x0) * double(r.y1 - r.y0); };
    const std::size_t n = rows.size();
    std::size_t cut0 = n, cut1 = n;
    double least = area(band(0, n));
    for (std::size_t top = 1; top < n; ++top)
        for (std::size_t middle = top + 1; middle <= n; ++middle) {
            const double a =
                area(band(0, top)) + area(band(top, middle)) + (middle < n ? area(band(middle, n)) : 0.0);
            if (a < least) {
                least = a;
                cut0 = top;
                cut1 = middle;
            }
        }
    narrowed(band(0, cut0));
    if (cut0 < n) narrowed(band(cut0, cut1));
    if (cut1 < n) narrowed(band(cut1, n));
    // What the picture may show: the target within its clip.
    const float c0 = std::max(0.0f, now.clip[0]), c1 = std::max(0.0f, now.clip[1]);
    const float c2 = std::min(static_cast<float>(w), now.clip[2]),
                c3 = std::min(static_cast<float>(h), now.clip[3]);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Instance* q : {&was, &now}) {
        x0 = std::min(x0, q->xform[0] * q->rect[0] + q->xt[0]);
        x1 = std::max(x1, q->xform[0] * (q->rect[0] + q->rect[2]) + q->xt[0]);
        y0 = std::min(y0, q->xform[3] * q->rect[1] + q->xt[1]);
        y1 = std::max(y1, q->xform[3] * (q->rect[1] + q->rect[3]) + q->xt[1]);
    }
    if (x0 < c0) narrowed(reach({c0, c1, c0 + mx, c3}, w, h));
    if (x1 > c2) narrowed(reach({c2 - mx, c1, c2, c3}, w, h));
    if (y0 < c1) narrowed(reach({c0, c1, c2, c1 + my}, w, h));
    if (y1 > c3) narrowed(reach({c0, c3 - my, c2, c3}, w, h));
}

}  // namespace engine::render
