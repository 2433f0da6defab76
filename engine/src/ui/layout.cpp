/*
 * Lays out a tree of styled boxes by flexbox rules and writes a box for each node, positioned
 * relative to its parent, or to the viewport for a root. A run measures each visible root with
 * size_of and then places it with lay_out; both go through compute_node, which settles leaves
 * itself and passes containers to lay_out_flex, which measures and places their children in turn.
 * Measured sizes are cached per node, and items and lines live on shared stacks. These are
 * thread-local and outlive a run, so the Engine constructor must renew them before any node is
 * computed.
 */
#include "engine/layout.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/check.hpp"

// GCC 12 warns about optional<float> payloads that are read only after their has_value check.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace engine::layout {

// The returned index is the node's id from then on: in child lists, in the roots and in the output
// vector.
std::uint32_t Tree::add(Style style, Measure measure) {
    nodes.push_back(Node{.children = {}, .measure = std::move(measure), .style = std::move(style)});
    return static_cast<std::uint32_t>(nodes.size() - 1);
}

void Tree::append(std::uint32_t parent, std::uint32_t child) {
    // Callers must keep the links a tree, since layout recurses down them and writes one output
    // per node.
    ensure(parent < nodes.size() && child < nodes.size(), "layout child names an existing node");
    nodes[parent].children.push_back(child);
}

namespace {

// A length that may be unknown. Unlike std::optional<float>, it copies field by field: a copy
// read as one word right after its parts were written stalls the store buffer, and the layout
// makes such copies at every step.
class Opt {
public:
    constexpr Opt() = default;
    constexpr Opt(std::nullopt_t) {}
    constexpr Opt(float v) : value_(v), known_(true) {}
    constexpr Opt(const Opt& o) : value_(o.value_), known_(o.known_) {}
    constexpr Opt& operator=(const Opt& o) {
        value_ = o.value_;
        known_ = o.known_;
        return *this;
    }
    constexpr explicit operator bool() const { return known_; }
    constexpr bool has_value() const { return known_; }
    // An unknown length holds 0, so callers test it first to tell it from a real 0.
    constexpr float operator*() const { return value_; }
    constexpr float value_or(float fallback) const { return known_ ? value_ : fallback; }
    operator std::optional<float>() const { return known_ ? std::optional<float>(value_) : std::nullopt; }

private:
    float value_ = 0.0f;
    bool known_ = false;
};

struct OptSize {
    Opt width, height;
};

// Resolves against a containing length; percentages of an unknown length are auto.
[[gnu::always_inline]] inline Opt resolve(Val v, Opt against) {
    // An empty result stands for auto. 50 percent against 300 gives 300 * 50 / 100 = 150.
    switch (v.unit) {
        case Val::Unit::Px: return v.value;
        case Val::Unit::Percent:
            if (against) return *against * v.value / 100.0f;
            return std::nullopt;
        case Val::Unit::Auto: return std::nullopt;
    }
    return std::nullopt;
}

[[gnu::always_inline]] inline float resolve_or_zero(Val v, Opt against) { return resolve(v, against).value_or(0.0f); }

[[gnu::always_inline]] inline Edges resolve_edges(const Sides& s, Opt width) {
    // Percentages of padding, border and margin all resolve against the containing width.
    return {resolve_or_zero(s.left, width), resolve_or_zero(s.right, width),
            resolve_or_zero(s.top, width), resolve_or_zero(s.bottom, width)};
}

float clamp_size(float v, Opt lo, Opt hi) {
    // CSS: the minimum wins over the maximum.
    if (hi) v = std::min(v, *hi);
    // Applied last so that it has the final word: with lo 120 and hi 100, a value of 150 becomes
    // 100 and then 120.
    if (lo) v = std::max(v, *lo);
    return v;
}

// Bounds limit a length but do not supply one, so an unknown length stays unknown even when a
// minimum is set.
Opt clamp_opt(Opt v, Opt lo, Opt hi) {
    if (!v) return v;
    return clamp_size(*v, lo, hi);
}

// A space that is not definite has no number to reduce and passes through. A definite one stops at
// 0: 15 less 20 gives 0.
Space shrink_space(Space s, float by) {
    if (s.kind != Space::Kind::Definite) return s;
    return Space::definite(std::max(0.0f, s.value - by));
}

// Two unknown lengths match, while an unknown one and a known 0 do not. Known values are compared
// exactly, so a cached size is reused only for the very same length.
bool same(Opt a, Opt b) { return a.has_value() == b.has_value() && (!a || *a == *b); }

struct CacheEntry {
    OptSize known;
    bool content_only = false;
    Space width_space, height_space;
    Size result;
};

struct NodeCache {
    std::uint64_t generation = 0;  // entries from another layout run are stale
    std::uint8_t count = 0, next = 0;  // entries [0, count) hold results of this run
    std::array<CacheEntry, 6> entries{};
};

// Kept between runs so a frame's layout allocates nothing once the tree has been seen.
thread_local std::vector<NodeCache> t_cache;
// Raised before each run uses it, so the first run is 1 and a fresh cache entry, at generation 0,
// counts as stale.
thread_local std::uint64_t t_generation = 0;

// An in-flow child while its container is being laid out. Main is the axis of the container's flex
// direction and cross the other one. The fields fill up in stages: styles first, then base and
// hypothetical, then target, then cross, and the positions only when the container is really
// placed.
struct Item {
    std::uint32_t id = 0;
    Edges margin;
    bool auto_main_start = false, auto_main_end = false;
    bool auto_cross_start = false, auto_cross_end = false;
    Opt size_main, size_cross;  // specified border-box sizes
    Opt min_main, max_main, min_cross, max_cross;
    float base = 0.0f;          // flex base size
    float hypothetical = 0.0f;  // clamped base size
    float target = 0.0f;        // resolved main size
    float cross = 0.0f;
    float main_pos = 0.0f, cross_pos = 0.0f;
    // The target is settled, and further flexing rounds leave this item alone.
    bool frozen = false;
    bool stretched = false;
    bool auto_min = false;  // the automatic minimum is still to be measured
    // This round's target after its limits, kept so that the freezing pass can compare the two
    // once the line's total violation is known.
    float clamped = 0.0f;
    float pb_main = 0.0f;  // padding and border along the main axis
    Opt cross_known;        // the cross size the item is measured at
};

// A run of consecutive items. first counts from the container's own first item, not from the
// bottom of the shared stack, so it indexes the container's scope directly.
struct Line {
    std::size_t first = 0, count = 0;
    float cross = 0.0f;
    float offset = 0.0f;
};

// Items and lines of the containers being laid out, as one stack per kind: a container's
// entries sit above its ancestors' and are dropped when it returns. Sized once per run so
// references stay valid while children are laid out.
template <class T>
class Stack {
public:
    // One container's part of the stack, from the top at its creation to the current top. Since
    // the end is the shared top, a container must push its entries while no child scope is open;
    // child scopes close before control returns, which brings the top back to where this container
    // left it.
    class Scope {
    public:
        explicit Scope(Stack& s) : s_(s), base_(s.top_) {}
        ~Scope() { s_.top_ = base_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        void push_back(const T& v) {
            ensure(s_.top_ < s_.data_.size(), "layout stack holds every live entry");
            s_.data_[s_.top_++] = v;
        }
        // A fresh entry filled in place (no copy of a whole entry through the stack).
        T& emplace() {
            // Fails instead of growing, because growth would move the entries that ancestors still
            // hold references to.
            ensure(s_.top_ < s_.data_.size(), "layout stack holds every live entry");
            T& v = s_.data_[s_.top_++];
            // Slots are reused, so whatever an earlier container left here must be cleared.
            v = T{};
            return v;
        }
        T* begin() { return s_.data_.data() + base_; }
        T* end() { return s_.data_.data() + s_.top_; }
        std::size_t size() const { return s_.top_ - base_; }
        bool empty() const { return size() == 0; }
        T& operator[](std::size_t i) { return s_.data_[base_ + i]; }
        T& back() { return s_.data_[s_.top_ - 1]; }

    private:
        Stack& s_;
        std::size_t base_;
    };
    // Call this only while no scope is open: it may move the storage and it sets the top back to
    // 0. The storage keeps its largest size for later runs.
    void prepare(std::size_t capacity) {
        if (data_.size() < capacity) data_.resize(capacity);
        top_ = 0;
    }

private:
    std::vector<T> data_;
    std::size_t top_ = 0;
};

thread_local Stack<Item> t_items;
thread_local Stack<Line> t_lines;

class Engine {
public:
    // A run must not start inside another on the same thread, for example from a measure callback,
    // because it would reset the shared stacks and might move the cache under live references.
    Engine(const Tree& tree, std::vector<Computed>& out) : tree_(tree), out_(out), cache_(t_cache) {
        if (cache_.size() < tree.nodes.size()) cache_.resize(tree.nodes.size());
        // The containers open at one time are a chain of ancestors, and a node is an item of its
        // own parent only, so the live items cannot outnumber the nodes.
        t_items.prepare(tree.nodes.size() + 1);
        // A container has at most one line per item, or a single line when it has no items. The
        // live lines are therefore bounded by items plus containers, each at most the node count:
        // 10 nodes get room for 22 lines.
        t_lines.prepare(2 * tree.nodes.size() + 2);
        generation_ = ++t_generation;
    }

    // content_only: the box's own width and height styles are ignored (its content's size).
    Size size_of(std::uint32_t id, const OptSize& known, const OptSize& parent_inner, Space ws, Space hs,
                 bool content_only = false) {
        // This reference is held across the recursive compute_node call, which works because the
        // vector is resized only in the constructor.
        auto& cache = cache_[id];
        // Entries of an earlier run may belong to another tree or to older styles, so the first
        // visit in a run drops them.
        if (cache.generation != generation_) {
            cache.generation = generation_;
            cache.count = cache.next = 0;
        }
        for (std::uint8_t i = 0; i < cache.count; ++i) {
            const auto& e = cache.entries[i];
            if (e.content_only == content_only && same(e.known.width, known.width) &&
                same(e.known.height, known.height) && e.width_space == ws && e.height_space == hs)
                return e.result;
        }
        const Size result = compute_node(id, known, parent_inner, ws, hs, false, content_only);
        // The slots are used as a ring: after six results the seventh overwrites slot 0, the
        // oldest, and count stays at six.
        auto& slot = cache.entries[cache.next];
        cache.next = static_cast<std::uint8_t>((cache.next + 1) % cache.entries.size());
        cache.count = static_cast<std::uint8_t>(std::min<std::size_t>(cache.count + 1u, cache.entries.size()));
        slot.known = known;
        slot.content_only = content_only;
        slot.width_space = ws;
        slot.height_space = hs;
        slot.result = result;
        return result;
    }

    // Goes past the cache, since a cached entry holds a size only, while this pass has to write
    // the outputs of the whole subtree.
    Size lay_out(std::uint32_t id, const OptSize& known, const OptSize& parent_inner, Space ws, Space hs) {
        return compute_node(id, known, parent_inner, ws, hs, true, false);
    }

    // Children go with their parent whatever their own display style says.
    void hide(std::uint32_t id) {
        out_[id] = Computed{};
        for (auto c : tree_.nodes[id].children) hide(c);
    }

private:
    Size compute_node(std::uint32_t id, const OptSize& known, const OptSize& parent_inner, Space ws, Space hs,
                      bool perform, bool content_only);
    Size lay_out_flex(std::uint32_t id, const OptSize& node_size, const OptSize& min_size, const OptSize& max_size,
                      const Edges& pad, const Edges& bor, Space ws, Space hs, bool perform);
    void lay_out_absolute(std::uint32_t parent, std::uint32_t child, Size node, const Edges& bor,
                          const Edges& pad, bool row);

    const Tree& tree_;
    std::vector<Computed>& out_;
    std::vector<NodeCache>& cache_;
    std::uint64_t generation_ = 0;
};

// Works out the border-box size of one node. Lengths given in known win over the node's styles,
// and what is still open comes from the measure callback, the children or the padding. With
// perform set it also writes the outputs, except position and margin, which are left to the caller
// that places the box.
Size Engine::compute_node(std::uint32_t id, const OptSize& known, const OptSize& parent_inner, Space ws, Space hs,
                          bool perform, bool content_only) {
    const auto& node = tree_.nodes[id];
    const Style& s = node.get();
    const Edges pad = resolve_edges(s.padding, parent_inner.width);
    const Edges bor = resolve_edges(s.border, parent_inner.width);
    const float pb_w = pad.left + pad.right + bor.left + bor.right;
    const float pb_h = pad.top + pad.bottom + bor.top + bor.bottom;

    OptSize min_size{resolve(s.min_width, parent_inner.width), resolve(s.min_height, parent_inner.height)};
    OptSize max_size{resolve(s.max_width, parent_inner.width), resolve(s.max_height, parent_inner.height)};
    // The limits are dropped together with the width and height styles, so the result is the
    // content's own size plus padding and border. settle_min relies on this and applies its own
    // caps afterwards.
    if (content_only) min_size = max_size = {};
    OptSize size = known;
    if (!content_only) {
        if (!size.width) size.width = clamp_opt(resolve(s.width, parent_inner.width), min_size.width, max_size.width);
        if (!size.height) size.height = clamp_opt(resolve(s.height, parent_inner.height), min_size.height, max_size.height);
        // The ratio is width over height and only fills in a missing height: a width of 160 at
        // ratio 2 gives a height of 80. A ratio of 0 or less is ignored.
        if (s.aspect_ratio && *s.aspect_ratio > 0.0f && size.width && !size.height)
            size.height = clamp_opt(*size.width / *s.aspect_ratio, min_size.height, max_size.height);
    }
    // A box is never smaller than its padding and border.
    if (size.width) size.width = std::max(*size.width, pb_w);
    if (size.height) size.height = std::max(*size.height, pb_h);

    if (perform) {
        auto& o = out_[id];
        o.padding = pad;
        o.border = bor;
    }

    if (node.measure && node.children.empty()) {
        Size result;
        if (size.width && size.height) {
            result = {*size.width, *size.height};
        } else {
            // The callback deals in content sizes, so padding and border are taken off before the
            // call and added back after it. With 20 of padding and border, a box known to be 100
            // wide is measured at 80, and content that reports 50 makes an open width 70.
            const Opt inner_w = size.width ? Opt(*size.width - pb_w) : std::nullopt;
            const Opt inner_h = size.height ? Opt(*size.height - pb_h) : std::nullopt;
            const Size content = node.measure(inner_w, inner_h, shrink_space(ws, pb_w), shrink_space(hs, pb_h));
            result.width = size.width ? *size.width
                                      : std::max(clamp_size(content.width + pb_w, min_size.width, max_size.width), pb_w);
            result.height = size.height ? *size.height
                                        : std::max(clamp_size(content.height + pb_h, min_size.height, max_size.height), pb_h);
        }
        if (perform) {
            auto& o = out_[id];
            o.width = result.width;
            o.height = result.height;
            o.content = {result.width - bor.left - bor.right, result.height - bor.top - bor.bottom};
        }
        return result;
    }

    // A mere measurement with both lengths known does not depend on the children. When performing,
    // the work goes on, because the children still need their places.
    if (!perform && size.width && size.height) return {*size.width, *size.height};
    if (node.children.empty()) {
        // An empty box: its padding and border, or what its styles say.
        const Size result{size.width ? *size.width : std::max(clamp_size(pb_w, min_size.width, max_size.width), pb_w),
                          size.height ? *size.height : std::max(clamp_size(pb_h, min_size.height, max_size.height), pb_h)};
        if (perform) {
            auto& o = out_[id];
            o.width = result.width;
            o.height = result.height;
            o.content = {result.width - bor.left - bor.right, result.height - bor.top - bor.bottom};
        }
        return result;
    }
    return lay_out_flex(id, size, min_size, max_size, pad, bor, ws, hs, perform);
}

// Sizes a container from its items and, with perform set, places them. The steps build on each
// other: collect items, find base sizes, break lines, flex main sizes, measure cross sizes at
// those main sizes, size the lines, then position. node_size holds border-box lengths, empty where
// the content decides.
Size Engine::lay_out_flex(std::uint32_t id, const OptSize& node_size, const OptSize& min_size, const OptSize& max_size,
                          const Edges& pad, const Edges& bor, Space ws, Space hs, bool perform) {
    const auto& tnode = tree_.nodes[id];
    const Style& s = tnode.get();
    const bool row = s.direction == FlexDirection::Row;
    const float pb_w = pad.left + pad.right + bor.left + bor.right;
    const float pb_h = pad.top + pad.bottom + bor.top + bor.bottom;
    const float pb_main = row ? pb_w : pb_h;
    const float pb_cross = row ? pb_h : pb_w;

    const OptSize inner{node_size.width ? Opt(*node_size.width - pb_w) : std::nullopt,
                        node_size.height ? Opt(*node_size.height - pb_h) : std::nullopt};
    const Opt inner_main = row ? inner.width : inner.height;
    const Opt inner_cross = row ? inner.height : inner.width;
    const Space main_space = row ? ws : hs;
    const Space cross_space = row ? hs : ws;
    // The exact inner length where it is known, otherwise what the parent offers less padding and
    // border. Line breaking goes by this space.
    const Space inner_main_space = inner_main ? Space::definite(*inner_main) : shrink_space(main_space, pb_main);
    const Space inner_cross_space = inner_cross ? Space::definite(*inner_cross) : shrink_space(cross_space, pb_cross);

    // In a row the column gap separates items and the row gap separates lines; in a column they
    // swap. A percentage gap of an unknown length counts as 0.
    const float gap_main = resolve_or_zero(row ? s.column_gap : s.row_gap, inner_main);
    const float gap_cross = resolve_or_zero(row ? s.row_gap : s.column_gap, inner_cross);

    // These helpers translate between width and height and the main and cross axes, so that the
    // steps below are written once for both directions. In a row main is the width, in a column
    // the height.
    auto main_of = [row](Size z) { return row ? z.width : z.height; };
    auto cross_of = [row](Size z) { return row ? z.height : z.width; };
    auto make_known = [row](const Opt& main, const Opt& cross) {
        OptSize k;
        (row ? k.width : k.height) = main;
        (row ? k.height : k.width) = cross;
        return k;
    };
    auto make_space = [row](Space main, Space cross) { return row ? std::pair{main, cross} : std::pair{cross, main}; };

    // Collect the in-flow items.
    Stack<Item>::Scope items(t_items);
    for (auto child : tnode.children) {
        const Style& cs = tree_.nodes[child].get();
        if (cs.display == Display::None) {
            hide(child);
            continue;
        }
        // Takes no room among the items; it is placed at the end, when this container's own size
        // is final.
        if (cs.position == PositionType::Absolute) continue;
        Item& it = items.emplace();
        it.id = child;
        it.margin = resolve_edges(cs.margin, inner.width);
        // An auto margin was resolved to 0 just above and so adds nothing to the sums. These flags
        // remember that it takes a share of the free space when items are placed.
        const bool al = cs.margin.left.is_auto(), ar = cs.margin.right.is_auto();
        const bool at = cs.margin.top.is_auto(), ab = cs.margin.bottom.is_auto();
        it.auto_main_start = row ? al : at;
        it.auto_main_end = row ? ar : ab;
        it.auto_cross_start = row ? at : al;
        it.auto_cross_end = row ? ab : ar;
        const Opt w = resolve(cs.width, inner.width);
        Opt h = resolve(cs.height, inner.height);
        if (cs.aspect_ratio && *cs.aspect_ratio > 0.0f && w && !h) h = *w / *cs.aspect_ratio;
        it.size_main = row ? w : h;
        it.size_cross = row ? h : w;
        it.min_main = resolve(row ? cs.min_width : cs.min_height, row ? inner.width : inner.height);
        it.max_main = resolve(row ? cs.max_width : cs.max_height, row ? inner.width : inner.height);
        it.min_cross = resolve(row ? cs.min_height : cs.min_width, row ? inner.height : inner.width);
        it.max_cross = resolve(row ? cs.max_height : cs.max_width, row ? inner.height : inner.width);
        {
            const Edges cp = resolve_edges(cs.padding, inner.width), cb = resolve_edges(cs.border, inner.width);
            it.pb_main = row ? cp.left + cp.right + cb.left + cb.right : cp.top + cp.bottom + cb.top + cb.bottom;
        }
    }

    auto margin_main = [row](const Item& it) {
        return row ? it.margin.left + it.margin.right : it.margin.top + it.margin.bottom;
    };
    auto margin_cross = [row](const Item& it) {
        return row ? it.margin.top + it.margin.bottom : it.margin.left + it.margin.right;
    };
    auto align_of = [&](const Item&) { return s.align_items; };
    // An item with its own cross size keeps it, and an auto margin on the cross axis takes the
    // spare room itself, so neither kind stretches.
    auto stretches = [&](const Item& it) {
        return align_of(it) == Align::Stretch && !it.size_cross && !it.auto_cross_start && !it.auto_cross_end;
    };

    // Measures the automatic minimum at most once per item, as the flag is cleared first. The
    // item's own main size is ignored while measuring and then serves as a cap, like the maximum:
    // content that needs 120 in an item 80 wide gives a minimum of 80.
    auto settle_min = [&](Item& it) {
        if (!it.auto_min) return;
        it.auto_min = false;
        const auto [sw, sh] = make_space(Space::min_content(), shrink_space(inner_cross_space, margin_cross(it)));
        float content_min = main_of(size_of(it.id, make_known(std::nullopt, it.cross_known), inner, sw, sh, true));
        if (it.size_main) content_min = std::min(content_min, *it.size_main);
        if (it.max_main) content_min = std::min(content_min, *it.max_main);
        it.min_main = content_min;
    };

    // Flex base sizes and hypothetical main sizes.
    const Space item_main_space =
        main_space.kind == Space::Kind::MinContent ? Space::min_content() : Space::max_content();
    for (auto& it : items) {
        const Style& cs = tree_.nodes[it.id].get();
        // A stretched item with a definite container cross size is sized at that cross size.
        Opt cross_known = it.size_cross;
        // Only a container that does not wrap has a line whose cross size is known this early. An
        // inner cross size of 100 and margins of 5 on both sides leave 90 for the item.
        if (!cross_known && stretches(it) && inner_cross && s.wrap == FlexWrap::NoWrap)
            cross_known = clamp_size(std::max(0.0f, *inner_cross - margin_cross(it)), it.min_cross, it.max_cross);
        const Space item_cross_space = shrink_space(inner_cross_space, margin_cross(it));

        // The order of preference is the flex basis, then the main size style, then the measured
        // content.
        Opt basis = resolve(cs.basis, inner_main);
        if (!basis) basis = it.size_main;
        if (basis) {
            // Border-box basis: never below padding and border.
            it.base = std::max(*basis, it.pb_main);
        } else {
            const auto [sw, sh] = make_space(item_main_space, item_cross_space);
            it.base = main_of(size_of(it.id, make_known(std::nullopt, cross_known), inner, sw, sh));
        }

        // Automatic minimum size: the content's min-content size, unless the item scrolls or clips.
        // A base size taken from the content is never below it, so it is only needed once the
        // line has to shrink.
        if (!it.min_main && (row ? cs.overflow_x : cs.overflow_y) == Overflow::Visible) {
            it.auto_min = true;
            it.cross_known = cross_known;
            // A given basis can lie below the content's minimum, so the minimum is needed before
            // the clamp. With basis 0 and min-content 60, the base stays 0 while the hypothetical
            // size becomes 60.
            if (basis) settle_min(it);
        }
        it.hypothetical = clamp_size(it.base, it.min_main, it.max_main);
    }

    // Lines.
    Stack<Line>::Scope lines(t_lines);
    {
        const bool wraps = s.wrap == FlexWrap::Wrap;
        Line cur;
        float used = 0.0f;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const float outer = items[i].hypothetical + margin_main(items[i]);
            bool breaks = false;
            // A line takes its first item whatever its size, so an item larger than the container
            // gets a line to itself instead of breaking endlessly.
            if (wraps && cur.count > 0) {
                // Under min-content each item gets its own line, and under max-content none
                // breaks. For a definite 100 with gap 10, items of 40, 40 and 30 reach 40, then
                // 90, then 130, so the third starts a new line.
                if (inner_main_space.kind == Space::Kind::MinContent) breaks = true;
                else if (inner_main_space.kind == Space::Kind::Definite)
                    breaks = used + gap_main + outer > inner_main_space.value;
            }
            if (breaks) {
                lines.push_back(cur);
                cur = Line{i, 0};
                used = 0.0f;
            }
            used += (cur.count > 0 ? gap_main : 0.0f) + outer;
            ++cur.count;
        }
        // A container without items still gets one empty line, which is why the line stack has
        // room beyond one line per item.
        if (cur.count > 0 || lines.empty()) lines.push_back(cur);
    }

    // Adds up the chosen size of each item, its margins and the gaps between items: three items of
    // 40 with gap 10 and no margins make 140.
    auto line_sum = [&](const Line& ln, auto&& size) {
        float sum = ln.count > 1 ? gap_main * static_cast<float>(ln.count - 1) : 0.0f;
        for (std::size_t i = ln.first; i < ln.first + ln.count; ++i) sum += size(items[i]) + margin_main(items[i]);
        return sum;
    };

    // The container's inner main size.
    float main_size = 0.0f;
    if (inner_main) {
        main_size = *inner_main;
    } else {
        float longest = 0.0f;
        for (const auto& ln : lines) longest = std::max(longest, line_sum(ln, [](const Item& it) { return it.hypothetical; }));
        main_size = longest;
        // Longer content is held to the offered space, and the flexing below then shrinks the
        // items into it.
        if (inner_main_space.kind == Space::Kind::Definite) main_size = std::min(main_size, inner_main_space.value);
        const Opt lo = row ? min_size.width : min_size.height, hi = row ? max_size.width : max_size.height;
        // Minimum and maximum apply to the border box, so padding and border are added for the
        // clamp and removed again. An inner 200 with 20 of padding and a maximum of 180 becomes
        // 220, then 180, then an inner 160.
        main_size = std::max(clamp_size(main_size + pb_main, lo, hi), pb_main) - pb_main;
    }

    // Resolving flexible lengths, line by line.
    for (const auto& ln : lines) {
        Item* const first = items.begin() + static_cast<std::ptrdiff_t>(ln.first);
        const auto last = first + static_cast<std::ptrdiff_t>(ln.count);
        const float sum_hyp = line_sum(ln, [](const Item& it) { return it.hypothetical; });
        // The direction is chosen once per line from the clamped sizes and holds for all its
        // rounds: a line with room left grows, any other shrinks.
        const bool growing = sum_hyp < main_size;
        // Growing does not take an item below its base, so minimums put off earlier are measured
        // only for lines that may shrink. They must be set before the rounds clamp against them.
        if (!growing)
            for (auto i = first; i != last; ++i) settle_min(*i);
        for (auto i = first; i != last; ++i) {
            auto& it = *i;
            const Style& cs = tree_.nodes[it.id].get();
            const float factor = growing ? cs.grow : cs.shrink;
            it.target = it.base;
            // An item with no factor cannot flex, and one whose limits already pulled it against
            // the line's direction must not be flexed back. In a growing line, a base of 100 with
            // a maximum of 80 is frozen at 80.
            it.frozen = factor == 0.0f || (growing && it.base > it.hypothetical) ||
                        (!growing && it.base < it.hypothetical);
            if (it.frozen) it.target = it.hypothetical;
        }
        auto free_space = [&] {
            return main_size - line_sum(ln, [](const Item& it) { return it.frozen ? it.target : it.base; });
        };
        // Taken before any round, because factors that add up to less than 1 claim a fraction of
        // this amount and not of what later rounds leave.
        const float initial_free = free_space();
        // Each round freezes at least one item: all of them when the violation is 0, otherwise
        // those whose clamp went the way of the total. The bound is therefore enough to settle the
        // whole line.
        for (std::size_t round = 0; round <= ln.count; ++round) {
            if (std::all_of(first, last, [](const Item& it) { return it.frozen; })) break;
            float remaining = free_space();
            float factors = 0.0f;
            for (auto i = first; i != last; ++i)
                if (!i->frozen) factors += growing ? tree_.nodes[i->id].get().grow : tree_.nodes[i->id].get().shrink;
            // Factors below 1 in sum leave part of the space unused: a lone item with grow 0.5 and
            // 100 free gets 50.
            if (factors < 1.0f && std::abs(initial_free * factors) < std::abs(remaining)) remaining = initial_free * factors;

            if (growing) {
                // Free space is split by the grow factors: 90 free between factors 1 and 2 adds 30
                // and 60.
                for (auto i = first; i != last; ++i)
                    if (!i->frozen && factors > 0.0f)
                        i->target = i->base + remaining * tree_.nodes[i->id].get().grow / factors;
            } else {
                // Shrinking is weighted by base size, so large items give up more. With bases 200
                // and 100, equal factors and 60 too much, the items lose 40 and 20. A sum of 0
                // would divide by zero, so the bases are then kept.
                float scaled_sum = 0.0f;
                for (auto i = first; i != last; ++i)
                    if (!i->frozen) scaled_sum += tree_.nodes[i->id].get().shrink * i->base;
                for (auto i = first; i != last; ++i) {
                    if (i->frozen) continue;
                    const float scaled = tree_.nodes[i->id].get().shrink * i->base;
                    i->target = scaled_sum > 0.0f ? i->base + remaining * scaled / scaled_sum : i->base;
                }
            }

            float violation = 0.0f;
            for (std::size_t k = 0; k < ln.count; ++k) {
                auto& it = items[ln.first + k];
                if (it.frozen) continue;
                it.clamped = std::max(clamp_size(it.target, it.min_main, it.max_main), it.pb_main);
                violation += it.clamped - it.target;
            }
            // A positive total means that minimums added more than maximums took, so the raised
            // items are fixed and the others flex again. Two items of base 100 in 100 aim for 50
            // each; if the first has a minimum of 70, it freezes there and the next round gives
            // the second 30. A separate pass is needed because the total must be complete first.
            for (std::size_t k = 0; k < ln.count; ++k) {
                auto& it = items[ln.first + k];
                if (it.frozen) continue;
                const float diff = items[ln.first + k].clamped - it.target;
                if (violation == 0.0f || (violation > 0.0f && diff > 0.0f) || (violation < 0.0f && diff < 0.0f)) {
                    it.frozen = true;
                }
                it.target = it.frozen ? items[ln.first + k].clamped : it.target;
            }
        }
    }

    // Hypothetical cross sizes. A stretched item of a single line with a definite cross size
    // takes that size whatever its content, so its content is not measured.
    const bool single_line = s.wrap == FlexWrap::NoWrap;
    for (auto& it : items) {
        if (it.size_cross) {
            it.cross = clamp_size(*it.size_cross, it.min_cross, it.max_cross);
        } else if (single_line && inner_cross && stretches(it)) {
            it.cross = clamp_size(std::max(0.0f, *inner_cross - margin_cross(it)), it.min_cross, it.max_cross);
        } else {
            const Space item_cross_space = shrink_space(inner_cross_space, margin_cross(it));
            // Measured at the resolved main size, since content such as wrapped text has a height
            // that depends on its final width.
            const auto [sw, sh] = make_space(Space::definite(it.target), item_cross_space);
            it.cross = clamp_size(cross_of(size_of(it.id, make_known(it.target, std::nullopt), inner, sw, sh)),
                                  it.min_cross, it.max_cross);
        }
    }

    // Line cross sizes.
    const bool single = s.wrap == FlexWrap::NoWrap;
    for (auto& ln : lines) {
        if (single && inner_cross) {
            // The sole line fills the container whatever its items measure, so alignment works
            // against the full cross size.
            ln.cross = *inner_cross;
            continue;
        }
        ln.cross = 0.0f;
        for (std::size_t i = ln.first; i < ln.first + ln.count; ++i)
            ln.cross = std::max(ln.cross, items[i].cross + margin_cross(items[i]));
    }
    float lines_total = lines.size() > 1 ? gap_cross * static_cast<float>(lines.size() - 1) : 0.0f;
    for (const auto& ln : lines) lines_total += ln.cross;

    float cross_size = 0.0f;
    if (inner_cross) {
        cross_size = *inner_cross;
    } else {
        const Opt lo = row ? min_size.height : min_size.width, hi = row ? max_size.height : max_size.width;
        // As on the main axis, the limits apply to the border box, hence the padding added and
        // taken off again.
        cross_size = std::max(clamp_size(lines_total + pb_cross, lo, hi), pb_cross) - pb_cross;
        // The line follows the container's limits: items 40 tall in a row with a minimum height of
        // 100 and no padding get a line of 100 to stretch or center in.
        if (single && !lines.empty()) lines[0].cross = cross_size;
    }
    // Lines share the leftover cross space (align-content: normal behaves as stretch).
    if (!single && lines_total < cross_size && !lines.empty()) {
        // Equal shares, whatever the lines' own sizes: lines of 30 and 50 in 100 without a gap get
        // 10 more each, becoming 40 and 60.
        const float extra = (cross_size - lines_total) / static_cast<float>(lines.size());
        for (auto& ln : lines) ln.cross += extra;
    }

    const Size node = row ? Size{main_size + pb_w, cross_size + pb_h} : Size{cross_size + pb_w, main_size + pb_h};
    // Measuring ends here, as the size is known and the positions do not change it.
    if (!perform) return node;

    // Stretch, then place items along both axes.
    float line_offset = 0.0f;
    for (auto& ln : lines) {
        ln.offset = line_offset;
        line_offset += ln.cross + gap_cross;
        for (std::size_t i = ln.first; i < ln.first + ln.count; ++i) {
            auto& it = items[i];
            // The line's cross size is final only now, so an earlier size taken from the content
            // is replaced. In a row of automatic height with items 20 and 50 tall, the line is 50
            // and a stretching first item grows to 50.
            if (stretches(it)) {
                it.cross = clamp_size(std::max(0.0f, ln.cross - margin_cross(it)), it.min_cross, it.max_cross);
                it.stretched = true;
            }
        }

        // Negative when the items overflow the container.
        const float free = main_size - line_sum(ln, [](const Item& it) { return it.target; });
        int auto_margins = 0;
        for (std::size_t i = ln.first; i < ln.first + ln.count; ++i)
            auto_margins += int(items[i].auto_main_start) + int(items[i].auto_main_end);

        float pos = 0.0f, between = gap_main;
        float auto_share = 0.0f;
        if (auto_margins > 0) {
            // Auto margins take the free space before justify is looked at. With 60 free, a single
            // auto start margin pushes its item and those after it along by 60. An overflowing
            // line gives them 0.
            auto_share = std::max(free, 0.0f) / static_cast<float>(auto_margins);
        } else {
            // Negative free space is kept for End and Center, so an overflow of 20 starts a
            // centered line at -10. SpaceBetween adds to the gap only if there is room and more
            // than one item: 60 free among three items adds 30.
            switch (s.justify) {
                case Justify::Start: break;
                case Justify::End: pos = free; break;
                case Justify::Center: pos = free / 2.0f; break;
                case Justify::SpaceBetween:
                    if (free > 0.0f && ln.count > 1) between += free / static_cast<float>(ln.count - 1);
                    break;
            }
        }
        for (std::size_t i = ln.first; i < ln.first + ln.count; ++i) {
            auto& it = items[i];
            const float m_start = row ? it.margin.left : it.margin.top;
            const float m_end = row ? it.margin.right : it.margin.bottom;
            if (it.auto_main_start) pos += auto_share;
            // This is the start of the border box, past the margin. The running position then
            // moves over the item, its end margin and the gap.
            it.main_pos = pos + m_start;
            pos += m_start + it.target + m_end + (it.auto_main_end ? auto_share : 0.0f) + between;

            const float mc_start = row ? it.margin.top : it.margin.left;
            const float outer = it.cross + margin_cross(it);
            const float room = ln.cross - outer;
            float cpos = 0.0f;
            // Auto margins override the alignment and count negative room as 0, so an item too
            // large for its line stays at the line's start. End and Center below let it stick out
            // instead.
            if (it.auto_cross_start && it.auto_cross_end) cpos = std::max(room, 0.0f) / 2.0f;
            else if (it.auto_cross_start) cpos = std::max(room, 0.0f);
            else if (it.auto_cross_end) cpos = 0.0f;
            else {
                switch (align_of(it)) {
                    case Align::Start:
                    case Align::Stretch: break;
                    case Align::End: cpos = room; break;
                    case Align::Center: cpos = room / 2.0f; break;
                }
            }
            it.cross_pos = ln.offset + cpos + mc_start;
        }
    }

    // Taken from the final size, so percentages that had nothing to resolve against while
    // measuring can resolve in the children now.
    const OptSize child_inner{node.width - pb_w, node.height - pb_h};
    float extent_x = 0.0f, extent_y = 0.0f;
    for (auto& it : items) {
        const auto [sw, sh] = make_space(Space::definite(it.target), Space::definite(it.cross));
        // Both lengths are passed as known, so the child's own size styles and limits, already
        // used above, are not applied again. It can still come back larger if its padding and
        // border need more, so the returned size is what gets stored.
        const Size got = lay_out(it.id, make_known(it.target, it.cross), child_inner, sw, sh);
        auto& o = out_[it.id];
        o.width = got.width;
        o.height = got.height;
        o.margin = it.margin;
        o.x = bor.left + pad.left + (row ? it.main_pos : it.cross_pos);
        o.y = bor.top + pad.top + (row ? it.cross_pos : it.main_pos);
        // Relative positioning shifts the box without moving its siblings.
        const Style& cs = tree_.nodes[it.id].get();
        // Left wins over right and top over bottom when both are set. A right inset of 10 moves
        // the box 10 to the left.
        if (auto l = resolve(cs.inset.left, child_inner.width)) o.x += *l;
        else if (auto r = resolve(cs.inset.right, child_inner.width)) o.x -= *r;
        if (auto t = resolve(cs.inset.top, child_inner.height)) o.y += *t;
        else if (auto b = resolve(cs.inset.bottom, child_inner.height)) o.y -= *b;
        // Extents run from the inner edge of the border and include end margins and the relative
        // shift, so they cover the content that sticks out as well.
        extent_x = std::max(extent_x, o.x - bor.left + o.width + it.margin.right);
        extent_y = std::max(extent_y, o.y - bor.top + o.height + it.margin.bottom);
    }
    // Comes after the in-flow items because it needs the final node size, and before the content
    // size is written because these children can extend it.
    for (auto child : tnode.children) {
        const Style& cs = tree_.nodes[child].get();
        if (cs.display == Display::None || cs.position != PositionType::Absolute) continue;
        lay_out_absolute(id, child, node, bor, pad, row);
        const auto& o = out_[child];
        extent_x = std::max(extent_x, o.x - bor.left + o.width + o.margin.right);
        extent_y = std::max(extent_y, o.y - bor.top + o.height + o.margin.bottom);
    }

    auto& o = out_[id];
    o.width = node.width;
    o.height = node.height;
    // The content area is at least the box inside the border. With no border, a width of 200 and
    // right padding of 10, an extent of 250 gives 260, while an extent of 150 gives 200.
    o.content = {std::max(extent_x + pad.right, node.width - bor.left - bor.right),
                 std::max(extent_y + pad.bottom, node.height - bor.top - bor.bottom)};
    return node;
}

// An absolutely positioned child sits in the parent's padding box; without insets it takes
// the place a sole flex item would take.
void Engine::lay_out_absolute(std::uint32_t parent, std::uint32_t child, Size node, const Edges& bor,
                              const Edges& pad, bool row) {
    const Style& ps = tree_.nodes[parent].get();
    const Style& cs = tree_.nodes[child].get();
    // Percentages and insets resolve against the parent's padding box, which is its size without
    // the border.
    const float cb_w = node.width - bor.left - bor.right;
    const float cb_h = node.height - bor.top - bor.bottom;
    const Edges m = resolve_edges(cs.margin, cb_w);
    const Opt left = resolve(cs.inset.left, cb_w), right = resolve(cs.inset.right, cb_w);
    const Opt top = resolve(cs.inset.top, cb_h), bottom = resolve(cs.inset.bottom, cb_h);
    const Opt min_w = resolve(cs.min_width, cb_w), max_w = resolve(cs.max_width, cb_w);
    const Opt min_h = resolve(cs.min_height, cb_h), max_h = resolve(cs.max_height, cb_h);

    Opt w = resolve(cs.width, cb_w), h = resolve(cs.height, cb_h);
    // Two opposite insets fix an open length: in 300, left 10 and right 20 without margins give
    // 270. This comes before the clamp, so minimum and maximum still apply.
    if (!w && left && right) w = std::max(0.0f, cb_w - *left - *right - m.left - m.right);
    if (!h && top && bottom) h = std::max(0.0f, cb_h - *top - *bottom - m.top - m.bottom);
    w = clamp_opt(w, min_w, max_w);
    h = clamp_opt(h, min_h, max_h);

    const Space ws = w ? Space::definite(*w)
                       : Space::definite(std::max(0.0f, cb_w - left.value_or(0.0f) - right.value_or(0.0f) - m.left - m.right));
    // An automatic height is the content's, even past the containing block (a drop-down below
    // a short control).
    const Space hs = h ? Space::definite(*h) : Space::max_content();
    const OptSize cb{cb_w, cb_h};
    // A missing length is measured first, because the laying out that follows takes both as known.
    Size got = w && h ? Size{*w, *h} : size_of(child, {w, h}, cb, ws, hs);
    got = lay_out(child, {got.width, got.height}, cb, Space::definite(got.width), Space::definite(got.height));

    // The start inset wins when both are set. An end inset counts back from the far edge: in 300,
    // an inset of 20, a margin of 5 and a length of 100 give 175. The static position already
    // includes the start margin.
    auto place = [](Opt start, Opt end, float ms, float me, float cb_len, float len, float static_pos) {
        if (start) return *start + ms;
        if (end) return cb_len - *end - me - len;
        return static_pos;
    };
    const float content_w = cb_w - pad.left - pad.right;
    const float content_h = cb_h - pad.top - pad.bottom;
    auto justify_offset = [&](float room) {
        // With a single item there is nothing to put space between, so SpaceBetween falls to the
        // default and starts at 0.
        switch (ps.justify) {
            case Justify::End: return room;
            case Justify::Center: return room / 2.0f;
            default: return 0.0f;
        }
    };
    auto align_offset = [&](float room) {
        switch (ps.align_items) {
            case Align::End: return room;
            case Align::Center: return room / 2.0f;
            default: return 0.0f;
        }
    };
    const float room_w = content_w - got.width - m.left - m.right;
    const float room_h = content_h - got.height - m.top - m.bottom;
    // In a row justify governs x and alignment governs y; in a column they change places.
    const float static_x = pad.left + m.left + (row ? justify_offset(room_w) : align_offset(room_w));
    const float static_y = pad.top + m.top + (row ? align_offset(room_h) : justify_offset(room_h));

    auto& o = out_[child];
    o.width = got.width;
    o.height = got.height;
    o.margin = m;
    // The placement is relative to the padding box, and adding the border makes it relative to the
    // parent's border box, as for in-flow items.
    o.x = bor.left + place(left, right, m.left, m.right, cb_w, got.width, static_x);
    o.y = bor.top + place(top, bottom, m.top, m.bottom, cb_h, got.height, static_y);
}

}  // namespace

std::vector<Computed> compute(const Tree& tree, std::span<const std::uint32_t> roots, Size viewport) {
    std::vector<Computed> out;
    compute(tree, roots, viewport, out);
    return out;
}

void compute(const Tree& tree, std::span<const std::uint32_t> roots, Size viewport, std::vector<Computed>& out) {
    // Reuses the caller's storage and clears old results, so nodes that no root reaches keep the
    // default box.
    out.assign(tree.nodes.size(), Computed{});
    Engine engine(tree, out);
    const OptSize view{viewport.width, viewport.height};
    for (auto root : roots) {
        ensure(root < tree.nodes.size(), "layout root names an existing node");
        const Style& s = tree.nodes[root].get();
        if (s.display == Display::None) {
            engine.hide(root);
            continue;
        }
        const Edges m = resolve_edges(s.margin, viewport.width);
        // Measures the root in the viewport less its margins, then lays it out at exactly that
        // size, as is done for absolute children.
        const Size got = engine.size_of(root, {}, view, Space::definite(viewport.width - m.left - m.right),
                                        Space::definite(viewport.height - m.top - m.bottom));
        engine.lay_out(root, {got.width, got.height}, view, Space::definite(got.width), Space::definite(got.height));
        auto& o = out[root];
        o.margin = m;
        const Opt left = resolve(s.inset.left, viewport.width), right = resolve(s.inset.right, viewport.width);
        const Opt top = resolve(s.inset.top, viewport.height), bottom = resolve(s.inset.bottom, viewport.height);
        // For a root the insets set the position instead of shifting it, and left wins over right.
        // In a viewport 800 wide, a right inset of 20 puts a root 100 wide with no margins at 680.
        o.x = left ? *left + m.left : right ? viewport.width - *right - m.right - got.width : m.left;
        o.y = top ? *top + m.top : bottom ? viewport.height - *bottom - m.bottom - got.height : m.top;
    }
}

}  // namespace engine::layout
