#pragma once
// The UI layer on entities. A node is an entity with a `ui::Node` (its layout) and any of the
// look components of ui.hpp; parent and child links make the tree. Every frame, in PostUpdate,
// `update_ui` lays the trees out and writes what it computed back onto the nodes
// (ComputedNode, UiGlobalTransform, CalculatedClip, InheritedVisibility) and into UiStack.
//
// Fonts: ui::FontId{h.id} names the font asset h; FontId{0} is the default font, the
// embedded display font unless DefaultFont names another.

#include <optional>
#include <string>
#include <vector>

#include "engine/app.hpp"
#include "engine/render.hpp"
#include "engine/text.hpp"
#include "engine/ui.hpp"

namespace engine::ui {

// Draws UI roots into the window or into an image, at a scale factor.
struct Camera {
    std::int32_t order = 0;  // lower orders draw first
    bool active = true;
    Color clear = kTransparent;
    std::optional<ImageId> target;  // none: the window
    float scale_factor = 1.0f;      // for an image target; window cameras use the window's
    friend bool operator==(const Camera&, const Camera&) = default;
};

// On a root node: the camera that draws its tree (without it: the first window camera).
struct UiTargetCamera {
    Entity camera;
    friend bool operator==(const UiTargetCamera&, const UiTargetCamera&) = default;
};

struct UiGlobalTransform {
    Affine2 value;
    friend bool operator==(const UiGlobalTransform&, const UiGlobalTransform&) = default;
};

struct CalculatedClip {
    Rect clip;
    friend bool operator==(const CalculatedClip&, const CalculatedClip&) = default;
};

struct InheritedVisibility {
    bool visible = true;
    friend bool operator==(InheritedVisibility, InheritedVisibility) = default;
};

// Resource: the fragment shaders of custom materials (see render.hpp); a MaterialNode names
// one by the id add() returned. The window layer compiles new ones before drawing.
struct MaterialShaders {
    std::vector<std::string> sources;  // id - 1
    // id - 1: at a value of 1 or more the material shows its `second` image texel for texel,
    // so a node that covers a target of that image's size may be drawn as a copy of it.
    std::vector<bool> shows_second;
    std::uint32_t add(std::string fragment_source, bool shows_second_at_one = false);
};

struct DefaultFont {
    Handle<Font> font;
};

inline FontId font_id(Handle<Font> font) { return FontId{font.id}; }

// Every UI node, back to front (the last one is drawn on top).
struct UiStack {
    std::vector<Entity> nodes;
};

// The last frame of the UI layer as drawing needs it. Element pointers are valid until the
// world changes again.
struct UiFrame {
    std::vector<Entity> entities;  // by element
    std::vector<Element> elements;
    Frame frame;
    std::vector<Target> targets;         // 0: the window
    std::vector<Entity> target_cameras;  // by target; null for the window without a camera
    std::vector<std::optional<ImageId>> target_images;
    std::vector<Color> target_clears;
    LayoutCache layout_cache;  // the boxes of the last layout, reused while nothing changes
};

// The window's size and scale as the UI sees them (written by the window layer).
struct UiViewport {
    Vec2 physical_size{1280, 720};
    float scale_factor = 1.0f;
};

// FreeType, owned by the UI layer, with the fonts of the asset store installed.
struct TextFonts {
    std::unique_ptr<text::Fonts> fonts;
    std::vector<std::uint64_t> versions;  // installed version by font asset id
    std::uint32_t default_font = 0;       // the asset id behind FontId{0}; 0 the embedded one
};

void update_ui(World& world);

struct UiPlugin {
    void build(App& app);
};

}  // namespace engine::ui
