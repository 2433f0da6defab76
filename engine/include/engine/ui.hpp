#pragma once
// The retained user-interface layer: the components a UI node carries, the values the layer
// computes for it each frame, and the one pass that turns a tree of nodes into laid-out,
// transformed, clipped boxes and the back-to-front node stack that drawing and picking walk.
// Lengths given by screens are logical pixels; computed values are physical pixels
// (logical times the target's scale factor).

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/handle.hpp"
#include "engine/layout.hpp"

namespace engine::ui {

struct Vec2 {
    float x = 0.0f, y = 0.0f;
    friend constexpr bool operator==(Vec2, Vec2) = default;
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct Affine2 {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static Affine2 translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 scale_rotation_translation(Vec2 scale, float radians, Vec2 t);
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 then(const Affine2& outer) const;  // outer ∘ this
    float determinant() const { return a * d - b * c; }
    std::optional<Affine2> inverse() const;     // none when singular
    friend constexpr bool operator==(const Affine2&, const Affine2&) = default;
};

struct Rect {
    float min_x = 0.0f, min_y = 0.0f, max_x = 0.0f, max_y = 0.0f;
    float width() const { return max_x - min_x; }
    float height() const { return max_y - min_y; }
    bool contains_inclusive(Vec2 p) const { return p.x >= min_x && p.x <= max_x && p.y >= min_y && p.y <= max_y; }
    Rect intersect(const Rect& o) const;
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// sRGB components with straight alpha.
struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
    static constexpr Color srgb(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }
    constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    friend constexpr bool operator==(Color, Color) = default;
};
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kTransparent{0, 0, 0, 0};

// ---- Components a screen puts on a node ------------------------------------------------

using Node = layout::Style;

struct BackgroundColor {
    Color color = kTransparent;
    friend constexpr bool operator==(BackgroundColor, BackgroundColor) = default;
};

struct BorderColor {
    Color top = kTransparent, right = kTransparent, bottom = kTransparent, left = kTransparent;
    static constexpr BorderColor all(Color c) { return {c, c, c, c}; }
    friend constexpr bool operator==(const BorderColor&, const BorderColor&) = default;
};

// Corner radii in logical px; drawn clamped to half the node's shorter side.
struct BorderRadius {
    float top_left = 0.0f, top_right = 0.0f, bottom_right = 0.0f, bottom_left = 0.0f;
    static constexpr BorderRadius all(float r) { return {r, r, r, r}; }
    friend constexpr bool operator==(const BorderRadius&, const BorderRadius&) = default;
};

struct BoxShadow {
    Color color = {0, 0, 0, 1};
    float x_offset = 0.0f, y_offset = 0.0f;
    float spread = 0.0f, blur = 0.0f;
    friend constexpr bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

struct Outline {
    float width = 0.0f, offset = 0.0f;
    Color color = kWhite;
    friend constexpr bool operator==(const Outline&, const Outline&) = default;
};

using ImageId = Handle<Image>;

enum class ImageMode : std::uint8_t {
    Stretch,  // the image fills the node
    Tiled,    // the image repeats from the top-left corner
};

struct ImageNode {
    ImageId image;
    Color tint = kWhite;  // multiplies every texel
    ImageMode mode = ImageMode::Stretch;
    bool tile_x = true, tile_y = true;
    // Tiled: one tile is the image's pixel size times this scale (2 draws each texel 2 px wide).
    float tile_scale = 1.0f;
    // The part of the image drawn, in image pixels (fractions allowed); none: the whole image.
    std::optional<Rect> source{};
    friend constexpr bool operator==(const ImageNode&, const ImageNode&) = default;
};

struct FontId {
    std::uint32_t index = 0;  // 0 is the default font
    friend constexpr bool operator==(FontId, FontId) = default;
};

struct TextSpan {
    std::string text;
    FontId font;
    float size = 12.0f;  // logical px
    Color color = kWhite;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

struct Text {
    std::vector<TextSpan> spans;
    bool wrap = true;           // at word boundaries where the box is narrower than the text
    float line_height = 1.2f;   // times the largest font size of a line

    static Text plain(std::string text, float size, Color color, FontId font = {}) {
        Text t;
        t.spans.push_back({std::move(text), font, size, color});
        return t;
    }
    friend bool operator==(const Text&, const Text&) = default;
};

struct TextShadow {
    Color color = {0, 0, 0, 1};
    float x_offset = 1.0f, y_offset = 1.0f;
    friend constexpr bool operator==(const TextShadow&, const TextShadow&) = default;
};

// Moves, turns and scales the drawn node about its centre; never changes the layout.
struct UiTransform {
    Vec2 translation;  // logical px
    float rotation = 0.0f;  // radians, clockwise on screen
    Vec2 scale = {1.0f, 1.0f};
    friend constexpr bool operator==(const UiTransform&, const UiTransform&) = default;
};

enum class Visibility : std::uint8_t { Inherited, Hidden, Visible };

// Draw order above tree order: the node and its subtree are lifted out and drawn among the
// roots, sorted by this value (ties in tree order; nodes without it count as 0).
struct GlobalZIndex {
    std::int32_t value = 0;
    friend constexpr bool operator==(GlobalZIndex, GlobalZIndex) = default;
};

// Offsets of the content of a clipping node, logical px.
struct ScrollPosition {
    float x = 0.0f, y = 0.0f;
    friend constexpr bool operator==(ScrollPosition, ScrollPosition) = default;
};

// A node drawn by a custom fragment shader (see render.hpp) with two images and one value.
struct MaterialNode {
    std::uint32_t material = 0;  // from Renderer::add_material
    ImageId first, second;
    float value = 0.0f;
    friend constexpr bool operator==(const MaterialNode&, const MaterialNode&) = default;
};

// ---- What the layer computes for a node -------------------------------------------------

struct ComputedNode {
    Vec2 size;          // border box, physical px
    Vec2 content_size;  // extent of the children, padding included, physical px
    float inverse_scale_factor = 1.0f;
    layout::Edges border, padding;  // physical px
    BorderRadius radius;            // physical px, clamped to half the short side
    friend bool operator==(const ComputedNode&, const ComputedNode&) = default;
};

// Point-in-node: the point (physical px) taken into the node's frame must lie strictly inside
// its box, outside the rounded corners. A transform that cannot be inverted contains nothing.
bool contains(const ComputedNode& node, const Affine2& global, Vec2 point);

// ---- The per-frame pass -------------------------------------------------------------------

inline constexpr std::uint32_t kNone = 0xffffffffu;

// One node of a frame, pointing at its components (null when absent).
struct Element {
    std::uint32_t parent = kNone;
    std::vector<std::uint32_t> children;
    const Node* node = nullptr;
    const Text* text = nullptr;
    const UiTransform* transform = nullptr;
    const BorderRadius* radius = nullptr;
    // Look, read only by drawing.
    const BackgroundColor* background = nullptr;
    const BorderColor* border_color = nullptr;
    const BoxShadow* shadow = nullptr;
    const Outline* outline = nullptr;
    const ImageNode* image = nullptr;
    const TextShadow* text_shadow = nullptr;
    const MaterialNode* material = nullptr;
    Visibility visibility = Visibility::Inherited;
    std::optional<std::int32_t> global_z;
    ScrollPosition scroll;
    std::uint32_t target = 0;  // roots: which render target (camera) they are drawn to
};

struct Target {
    Vec2 physical_size;          // px
    float scale_factor = 1.0f;
    friend constexpr bool operator==(const Target&, const Target&) = default;
};

struct Placed {
    ComputedNode computed;
    Affine2 global;              // maps the node's frame (origin at its centre) to target px
    Rect box;                    // untransformed border box in target px (after scrolling)
    std::optional<Rect> clip;    // from clipping ancestors, untransformed
    bool visible = false;        // computed (inherited) visibility
    std::uint32_t target = 0;
};

// Measures a text node's content in logical px, as drawn at the target's scale factor: what
// the layout asks of a text leaf.
using TextMeasure = std::function<layout::Size(const Text& text, std::optional<float> width,
                                               layout::Space width_space, float scale_factor)>;

struct Frame {
    std::vector<Placed> placed;        // per element
    std::vector<std::uint32_t> stack;  // every node back to front (the last one is drawn on top)
    // 0: not known. Otherwise frames of one version were made from the same elements, values
    // and targets; a frame made from others has a version no frame had before.
    std::uint64_t version = 0;
};

// What the last layout was made from (styles, tree, texts, targets) and the boxes it gave. A run
// whose inputs equal it reuses the boxes; placement, scrolling, transforms, visibility and the
// stack are always computed afresh. Invalidate it when the measure changes (a font installed).
struct LayoutCache {
    std::vector<Node> styles;
    std::vector<std::uint8_t> has_node;
    std::vector<std::vector<std::uint32_t>> children;
    std::vector<std::optional<Text>> texts;
    std::vector<std::uint32_t> root_targets;  // kNone for elements that are not roots
    std::vector<Target> targets;
    std::vector<std::vector<layout::Computed>> laid;  // per target
    bool valid = false;
    void invalidate() { valid = false; }
};

// Lays out every root on its target, then places, clips and stacks every node. Elements
// without a node component are left out (placed invisible, not stacked).
Frame run(std::span<const Element> elements, std::span<const Target> targets, const TextMeasure& measure);
void run(std::span<const Element> elements, std::span<const Target> targets, const TextMeasure& measure, Frame& out,
         LayoutCache* cache = nullptr);

}  // namespace engine::ui
