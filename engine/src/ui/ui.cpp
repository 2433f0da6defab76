/*
 * Turns a flat array of UI elements into a frame: a box, transform, clip and visibility for each
 * laid-out node, plus one draw order. The main run builds a layout tree and computes it per
 * target, or takes the boxes from a cache whose recorded inputs still match. A recursive walk then
 * scales those logical boxes to physical pixels, passing position, transform, clip and visibility
 * from parent to child. Last, nodes with a global z are lifted out of their parents and sorted
 * among the roots. Elements name each other by array index, and scratch storage persists per
 * thread.
 */
#include "engine/ui.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/check.hpp"
#include "engine/maths.hpp"

namespace engine::ui {

Affine2 Affine2::scale_rotation_translation(Vec2 scale, float radians, Vec2 t) {
    const float c = engine::maths::cos(radians), s = engine::maths::sin(radians);
    // y grows downwards, so a positive angle turns clockwise on screen.
    return {c * scale.x, s * scale.x, -s * scale.y, c * scale.y, t.x, t.y};
}

// Applies this transform first and o second, so a child's global transform is
// local.then(parent_global); the order matters once a rotation or scale is involved.
Affine2 Affine2::then(const Affine2& o) const {
    return {o.a * a + o.c * b,        o.b * a + o.d * b,        o.a * c + o.c * d,
            o.b * c + o.d * d,        o.a * tx + o.c * ty + o.tx, o.b * tx + o.d * ty + o.ty};
}

// Gives no result when the determinant is zero, infinite or NaN, as for a node scaled to 0 on one
// axis, because every term below is divided by it.
std::optional<Affine2> Affine2::inverse() const {
    const float det = determinant();
    if (det == 0.0f || !std::isfinite(det)) return std::nullopt;
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return Affine2{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// Disjoint rectangles collapse to zero extent instead of turning inside out: x ranges 0 to 10 and
// 20 to 30 give min 20 and max 10, and max is then raised to 20.
Rect Rect::intersect(const Rect& o) const {
    Rect r{std::max(min_x, o.min_x), std::max(min_y, o.min_y), std::min(max_x, o.max_x), std::min(max_y, o.max_y)};
    if (r.max_x < r.min_x) r.max_x = r.min_x;
    if (r.max_y < r.min_y) r.max_y = r.min_y;
    return r;
}

// Takes the point back into the node's own frame, whose origin is the node's centre, so rotation
// and scale need no special case. A node whose transform has no inverse is never hit.
bool contains(const ComputedNode& node, const Affine2& global, Vec2 point) {
    const auto inverse = global.inverse();
    if (!inverse) return false;
    const Vec2 p = inverse->apply(point);
    const float hw = node.size.x * 0.5f, hh = node.size.y * 0.5f;
    // Strict at the edges, so a node of zero width or height is never hit; the negated form makes
    // a NaN coordinate fail too.
    if (!(std::abs(p.x) < hw && std::abs(p.y) < hh)) return false;
    // The corner of the quadrant the point lies in.
    const float r = p.x < 0.0f ? (p.y < 0.0f ? node.radius.top_left : node.radius.bottom_left)
                               : (p.y < 0.0f ? node.radius.top_right : node.radius.bottom_right);
    if (r <= 0.0f) return true;
    // Distance past the centre of the corner's circle on each axis; the rounding can cut the point
    // off only when both are positive. For a 100 by 40 node with radius 10, the point (48, 18)
    // gives 8 and 8, and 128 is not below 100, so it misses.
    const float cx = std::abs(p.x) - (hw - r), cy = std::abs(p.y) - (hh - r);
    if (cx <= 0.0f || cy <= 0.0f) return true;
    return cx * cx + cy * cy < r * r;
}

namespace {

// Scales radii to physical pixels and holds them to half the shorter side: at scale 2, a radius of
// 15 on a box of 100 by 40 pixels becomes 30, then 20.
BorderRadius clamp_radius(const BorderRadius& r, float scale, Vec2 size) {
    // Kept from going negative because std::clamp is undefined when its upper bound is below its
    // lower one.
    const float limit = std::max(0.0f, std::min(size.x, size.y) * 0.5f);
    auto one = [&](float v) { return std::clamp(v * scale, 0.0f, limit); };
    return {one(r.top_left), one(r.top_right), one(r.bottom_right), one(r.bottom_left)};
}

layout::Edges scaled(const layout::Edges& e, float s) { return {e.left * s, e.right * s, e.top * s, e.bottom * s}; }

// Fills frame.placed for one target. Elements, laid boxes and placed entries share one index, so
// the frame must already hold a slot for each element.
struct Walker {
    std::span<const Element> elements;
    const std::vector<layout::Computed>& laid;
    Frame& frame;
    float scale;
    std::uint32_t target;

    // Corner and centre are in physical pixels before any transform: the corner adds up layout
    // offsets, the centre anchors the child's local frame. With a parent 200 pixels wide at 0, a
    // child at x 10 and width 50 under scale 2 gets corner 20 and centre 70, so its local offset
    // is 70 - 100 = -30.
    void place(std::uint32_t id, Vec2 parent_corner, Vec2 parent_centre, const Affine2& parent_global,
               std::optional<Rect> clip, bool parent_visible) {
        const Element& e = elements[id];
        const layout::Computed& c = laid[id];
        Placed& p = frame.placed[id];
        p.target = target;
        p.computed.size = {c.width * scale, c.height * scale};
        p.computed.content_size = {c.content.width * scale, c.content.height * scale};
        p.computed.inverse_scale_factor = 1.0f / scale;
        p.computed.border = scaled(c.border, scale);
        p.computed.padding = scaled(c.padding, scale);
        p.computed.radius = e.radius ? clamp_radius(*e.radius, scale, p.computed.size) : BorderRadius{};

        const Vec2 corner{parent_corner.x + c.x * scale, parent_corner.y + c.y * scale};
        p.box = {corner.x, corner.y, corner.x + p.computed.size.x, corner.y + p.computed.size.y};
        const Vec2 centre{corner.x + p.computed.size.x * 0.5f, corner.y + p.computed.size.y * 0.5f};

        // The node's frame: origin at its centre, offset from the parent's centre, then its own
        // transform about that centre. Children follow the parent's transform.
        Affine2 local = Affine2::translation({centre.x - parent_centre.x, centre.y - parent_centre.y});
        if (e.transform) {
            const auto& t = *e.transform;
            local = Affine2::scale_rotation_translation(
                t.scale, t.rotation,
                {centre.x - parent_centre.x + t.translation.x * scale, centre.y - parent_centre.y + t.translation.y * scale});
        }
        p.global = local.then(parent_global);
        // The inherited clip only: a node's own overflow setting limits its children, not itself.
        p.clip = clip;
        // An explicitly visible node shows even under a hidden parent, which is why the walk
        // carries on below hidden nodes.
        p.visible = e.visibility == Visibility::Visible || (e.visibility == Visibility::Inherited && parent_visible);

        // What this node clips its children to: its padding box, on the axes that do not overflow.
        std::optional<Rect> child_clip = clip;
        const auto& st = *e.node;
        const bool clip_x = st.overflow_x != layout::Overflow::Visible;
        const bool clip_y = st.overflow_y != layout::Overflow::Visible;
        if (clip_x || clip_y) {
            // An axis that may overflow gets bounds this wide so that the intersection leaves it
            // to the inherited clip.
            constexpr float kFar = 1e30f;
            const Rect pad{clip_x ? p.box.min_x + p.computed.border.left : -kFar,
                           clip_y ? p.box.min_y + p.computed.border.top : -kFar,
                           clip_x ? p.box.max_x - p.computed.border.right : kFar,
                           clip_y ? p.box.max_y - p.computed.border.bottom : kFar};
            child_clip = clip ? clip->intersect(pad) : pad;
        }
        // Scrolling shifts only the corner handed to the children. The centre passed on stays put,
        // so the shift appears in each child's offset from it: a vertical scroll of 30 at scale 2
        // moves them up 60 pixels.
        Vec2 child_corner = corner;
        if (st.overflow_x == layout::Overflow::Scroll) child_corner.x -= e.scroll.x * scale;
        if (st.overflow_y == layout::Overflow::Scroll) child_corner.y -= e.scroll.y * scale;
        for (auto child : e.children) {
            // Skipping a child without a node drops its whole subtree; the tree build and the
            // stacking below must skip the same way.
            if (!elements[child].node) continue;
            place(child, child_corner, centre, p.global, child_clip, p.visible);
        }
    }
};

// One separately sorted piece of the draw order: the subtree under root, less whatever is lifted
// out of it.
struct Layer {
    std::int32_t z = 0;
    std::size_t order = 0;
    std::uint32_t root = 0;
};

}  // namespace

Frame run(std::span<const Element> elements, std::span<const Target> targets, const TextMeasure& measure) {
    Frame frame;
    run(elements, targets, measure, frame);
    return frame;
}

namespace {

// Compares only what layout depends on. Transform, scroll, radius, visibility and global z are
// left out because the walk and the stacking read them afresh on each run, so changing them keeps
// the cached boxes.
bool same_inputs(const LayoutCache& c, std::span<const Element> elements, std::span<const Target> targets) {
    // The size checks come first because the loops index the cached arrays by element and target.
    if (!c.valid || c.styles.size() != elements.size() || c.targets.size() != targets.size()) return false;
    for (std::size_t t = 0; t < targets.size(); ++t)
        if (c.targets[t].physical_size != targets[t].physical_size || c.targets[t].scale_factor != targets[t].scale_factor)
            return false;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        if ((e.node != nullptr) != (c.has_node[i] != 0)) return false;
        if (!e.node) continue;
        if (!(*e.node == c.styles[i]) || e.children != c.children[i]) return false;
        // A target counts only on a parentless element; others are recorded as kNone, so a change
        // of target there does not force a new layout.
        if ((e.parent == kNone ? e.target : kNone) != c.root_targets[i]) return false;
        if (e.text ? !c.texts[i] || !(*e.text == *c.texts[i]) : c.texts[i].has_value()) return false;
    }
    return true;
}

// Copies the nodes, child lists and texts rather than pointing at them, so that an edit made in
// place by the caller still shows up as a difference next time.
void remember(LayoutCache& c, std::span<const Element> elements, std::span<const Target> targets) {
    c.styles.resize(elements.size());
    c.has_node.resize(elements.size());
    c.children.resize(elements.size());
    c.texts.resize(elements.size());
    c.root_targets.resize(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        c.has_node[i] = e.node != nullptr;
        c.styles[i] = e.node ? *e.node : Node{};
        c.children[i] = e.children;
        c.root_targets[i] = e.parent == kNone ? e.target : kNone;
        if (e.text) c.texts[i] = *e.text;
        else c.texts[i].reset();
    }
    c.targets.assign(targets.begin(), targets.end());
    c.valid = true;
}

}  // namespace

void run(std::span<const Element> elements, std::span<const Target> targets, const TextMeasure& measure, Frame& frame,
         LayoutCache* cache) {
    // Elements that are never reached, having no node or no valid target, keep this default entry.
    frame.placed.assign(elements.size(), Placed{});
    frame.stack.clear();
    const bool reuse = cache && same_inputs(*cache, elements, targets);

    // Kept between frames: rebuilding the tree in place allocates nothing once it has been seen.
    thread_local layout::Tree tree;
    thread_local std::vector<layout::Computed> laid;
    // A text is measured with the same width several times in one pass (its height and the
    // room across, which text ignores, differ): each result is kept for the rest of the run.
    struct Measured {
        std::optional<float> width;
        layout::Space space;
        float scale = 0.0f;
        layout::Size size;
    };
    // A small ring of results for one element: a fifth distinct request overwrites entry 0 while
    // count stays at 4. The run field tells when the entries are left over from an earlier run.
    struct TextMemo {
        std::array<Measured, 4> entries;
        std::uint8_t count = 0, next = 0;
        std::uint64_t run = 0;
    };
    thread_local std::vector<TextMemo> memos;
    // Incremented before use, so the first run is 1 and never matches the 0 in a new memo.
    thread_local std::uint64_t run_number = 0;
    // Must happen before the context takes memos.data(), since growing the vector moves its
    // entries.
    if (memos.size() < elements.size()) memos.resize(elements.size());
    struct MeasureContext {
        const TextMeasure* measure;
        std::span<const Element> elements;
        TextMemo* memos;
        std::uint64_t run;
        float scale;  // of the target being laid out
        layout::Size get(std::uint32_t id, std::optional<float> w, layout::Space ws) const {
            TextMemo& memo = memos[id];
            if (memo.run != run) {
                memo.run = run;
                memo.count = memo.next = 0;
            }
            for (std::uint8_t i = 0; i < memo.count; ++i) {
                // Scale is part of the key because targets in one run can differ in scale.
                const Measured& m = memo.entries[i];
                if (m.width == w && m.space == ws && m.scale == scale) return m.size;
            }
            const layout::Size size = (*measure)(*elements[id].text, w, ws, scale);
            memo.entries[memo.next] = {w, ws, scale, size};
            memo.next = static_cast<std::uint8_t>((memo.next + 1) % memo.entries.size());
            memo.count = static_cast<std::uint8_t>(std::min<std::size_t>(memo.count + 1u, memo.entries.size()));
            return size;
        }
    };
    MeasureContext context{&measure, elements, memos.data(), ++run_number, 1.0f};
    if (!reuse) {
        // Each element gets a tree slot, even without a node, so tree ids, laid boxes and element
        // indices stay the same number.
        tree.nodes.resize(elements.size());
        for (std::uint32_t i = 0; i < elements.size(); ++i) {
            const Element& e = elements[i];
            auto& n = tree.nodes[i];
            n.children.clear();
            n.measure = nullptr;
            n.shared = e.node;
            if (!e.node) continue;
            for (auto child : e.children) {
                // Checked only when rebuilding; a reused layout has the same element count and
                // child lists as a run that came through here.
                ensure(child < elements.size(), "ui child names an existing element");
                if (elements[child].node) n.children.push_back(child);
            }
            if (e.text && measure) {
                // Two words of capture keep the function free of heap allocation.
                const MeasureContext* ctx = &context;
                // The captured pointer is to a local of this call, so the function must not be
                // called after run returns. Each rebuild replaces these functions before
                // computing, and a reused layout leaves the tree alone.
                n.measure = [ctx, i](std::optional<float> w, std::optional<float>, layout::Space ws, layout::Space) {
                    return ctx->get(i, w, ws);
                };
            }
        }
    }

    std::vector<std::vector<std::uint32_t>> roots(targets.size());
    for (std::uint32_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        if (!e.node || e.parent != kNone) continue;
        // A root whose target index is out of range is neither laid out nor stacked.
        if (e.target < targets.size()) roots[e.target].push_back(i);
    }

    if (cache && !reuse) cache->laid.assign(targets.size(), {});
    for (std::uint32_t t = 0; t < targets.size(); ++t) {
        if (roots[t].empty()) continue;
        // Zero, negative and NaN factors fall back to 1, which keeps the divisions by scale valid.
        const float scale = targets[t].scale_factor > 0.0f ? targets[t].scale_factor : 1.0f;
        context.scale = scale;
        // Layout works in logical units: 1920 physical pixels at scale 2 give a viewport 960 wide.
        const layout::Size viewport{targets[t].physical_size.x / scale, targets[t].physical_size.y / scale};
        std::vector<layout::Computed>* boxes = &laid;
        if (reuse) {
            boxes = &cache->laid[t];
        } else {
            // The scratch boxes are overwritten for each target, so they are copied to the cache
            // and walked before the next one.
            layout::compute(tree, roots[t], viewport, laid);
            if (cache) cache->laid[t] = laid;
        }
        Walker walker{elements, *boxes, frame, scale, t};
        // A parent centre at the origin makes global transforms map straight to target pixels: an
        // untransformed 200 by 100 root at the corner has its centre at (100, 50).
        for (auto root : roots[t]) walker.place(root, {0, 0}, {0, 0}, Affine2{}, std::nullopt, true);
    }
    if (cache && !reuse) remember(*cache, elements, targets);

    // Stack: roots and lifted nodes sorted by their global z (stable, so tree order breaks ties),
    // each drawn depth-first without the nodes lifted out of it.
    std::vector<Layer> layers;
    std::size_t order = 0;
    // Visits parents before children, so on equal z a lifted node comes after the root it was
    // lifted from and before the next root.
    auto collect = [&](auto&& self, std::uint32_t id, bool is_root) -> void {
        const Element& e = elements[id];
        if (is_root || e.global_z) layers.push_back({e.global_z.value_or(0), order++, id});
        for (auto child : e.children)
            if (elements[child].node) self(self, child, false);
    };
    for (std::uint32_t t = 0; t < targets.size(); ++t)
        for (auto root : roots[t]) collect(collect, root, true);
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.z < b.z; });

    frame.stack.reserve(elements.size());
    // Hidden nodes are emitted too, so readers of the stack must check visible.
    auto emit = [&](auto&& self, std::uint32_t id, bool layer_root) -> void {
        const Element& e = elements[id];
        // A lifted node heads a layer of its own, so stopping here keeps its subtree from
        // appearing twice. If root 0 has children 1 and 2, and 1 has global z 3 and child 4, the
        // stack is 0, 2, 1, 4.
        if (!layer_root && e.global_z) return;
        frame.stack.push_back(id);
        for (auto child : e.children)
            if (elements[child].node) self(self, child, false);
    };
    for (const auto& layer : layers) emit(emit, layer.root, true);
}

}  // namespace engine::ui
