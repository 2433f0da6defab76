#pragma once
// Flexbox layout over a plain tree of styles, following the CSS rules for the properties the
// screens use. Sizes are border-box (width and height include padding and border), as in the
// UI layer. Pure code: no window, no entities.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace engine::layout {

struct Val {
    enum class Unit : std::uint8_t { Auto, Px, Percent };
    Unit unit = Unit::Auto;
    float value = 0.0f;

    constexpr bool is_auto() const { return unit == Unit::Auto; }
    friend constexpr bool operator==(Val, Val) = default;
};

constexpr Val px(float v) { return {Val::Unit::Px, v}; }
constexpr Val percent(float v) { return {Val::Unit::Percent, v}; }
inline constexpr Val auto_val{};

struct Sides {
    Val left = px(0), right = px(0), top = px(0), bottom = px(0);

    static constexpr Sides all(Val v) { return {v, v, v, v}; }
    static constexpr Sides axes(Val horizontal, Val vertical) {
        return {horizontal, horizontal, vertical, vertical};
    }
    friend constexpr bool operator==(const Sides&, const Sides&) = default;
};

enum class Display : std::uint8_t { Flex, None };
enum class PositionType : std::uint8_t { Relative, Absolute };
enum class FlexDirection : std::uint8_t { Row, Column };
enum class FlexWrap : std::uint8_t { NoWrap, Wrap };
enum class Justify : std::uint8_t { Start, Center, End, SpaceBetween };
enum class Align : std::uint8_t { Start, Center, End, Stretch };
enum class Overflow : std::uint8_t { Visible, Clip, Scroll };

struct Style {
    Display display = Display::Flex;
    PositionType position = PositionType::Relative;
    Sides inset = Sides::all(auto_val);  // left, right, top, bottom offsets
    Val width, height;
    Val min_width, min_height;
    Val max_width, max_height;
    FlexDirection direction = FlexDirection::Row;
    FlexWrap wrap = FlexWrap::NoWrap;
    Val row_gap = px(0), column_gap = px(0);
    float grow = 0.0f, shrink = 1.0f;
    Val basis;
    Justify justify = Justify::Start;
    Align align_items = Align::Stretch;
    Sides margin, padding, border;
    Overflow overflow_x = Overflow::Visible, overflow_y = Overflow::Visible;
    // Width over height: a box with a definite width and an automatic height takes
    // width / ratio as its height.
    std::optional<float> aspect_ratio;

    friend bool operator==(const Style&, const Style&) = default;
};

struct Size {
    float width = 0.0f, height = 0.0f;
    friend constexpr bool operator==(Size, Size) = default;
};

struct Edges {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    friend constexpr bool operator==(Edges, Edges) = default;
};

// Room offered to a box along one axis: a length, or "as small/large as the content allows".
struct Space {
    enum class Kind : std::uint8_t { Definite, MinContent, MaxContent };
    Kind kind = Kind::MaxContent;
    float value = 0.0f;

    static constexpr Space definite(float v) { return {Kind::Definite, v}; }
    static constexpr Space min_content() { return {Kind::MinContent, 0.0f}; }
    static constexpr Space max_content() { return {Kind::MaxContent, 0.0f}; }
    friend constexpr bool operator==(Space, Space) = default;
};

// Content size of a leaf (text): given what is already fixed and the room offered, in
// content-box pixels.
using Measure = std::function<Size(std::optional<float> width, std::optional<float> height,
                                   Space width_space, Space height_space)>;

struct Tree {
    struct Node {
        // What the layout reads of every node comes first, within one cache line.
        const Style* shared = nullptr;  // when set, read in place of style (no copy per frame)
        std::vector<std::uint32_t> children;
        Measure measure;
        Style style;
        const Style& get() const { return shared ? *shared : style; }
    };
    std::vector<Node> nodes;

    std::uint32_t add(Style style, Measure measure = {});
    void append(std::uint32_t parent, std::uint32_t child);
};

struct Computed {
    float x = 0.0f, y = 0.0f;          // border-box corner, relative to the parent's border box
    float width = 0.0f, height = 0.0f;  // border box
    Size content;                       // extent of the children from the padding box, padding included
    Edges border, padding, margin;
    friend bool operator==(const Computed&, const Computed&) = default;
};

// Lays out every root against the viewport (percentages of a root resolve against it).
// Nodes under display none, and unreachable nodes, come out zero-sized. Working memory is
// kept per thread between calls, so a measure function must not lay out another tree.
std::vector<Computed> compute(const Tree& tree, std::span<const std::uint32_t> roots, Size viewport);
// The same into a buffer kept by the caller (a frame's layout then allocates nothing).
void compute(const Tree& tree, std::span<const std::uint32_t> roots, Size viewport, std::vector<Computed>& out);

}  // namespace engine::layout
