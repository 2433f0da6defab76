#pragma once
// Draws placed UI nodes with OpenGL 3.3: instanced quads, batched by kind (box ring, solid
// inside, image or glyph, shadow), whose shaders shape rounded boxes, borders, shadows and
// outlines by signed distance and reads images and glyphs from a
// texture atlas with exact texel loads (nearest filtering). Colours blend in linear light into
// sRGB targets. Every target, the window's frame too, keeps its last frame: the next one is
// drawn only where it differs (the rectangles of the quads that came, went or read a target
// that changed), while that is a small part of it. A target's bottom quads that stay the same from frame to frame are kept as a
// picture and copied, byte for byte, until one of them or the texels they read change; so are
// large layers that stay over moving quads, with the rectangles of what changed since redrawn
// while that is cheap.
// Needs a current GL 3.3 core context (the window's).
//
// A custom material is a GLSL 330 fragment shader:
//   in vec2 uv;                 // node coordinates, 0..1, y down
//   uniform sampler2D first;    // the node's two images (read them with texelFetch)
//   uniform sampler2D second;
//   uniform float value;
//   uniform vec2 node_size;     // px
//   out vec4 color;             // linear, alpha premultiplied
// The images are render targets or standalone images; their texels are linear, premultiplied.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/capture.hpp"
#include "engine/handle.hpp"
#include "engine/text.hpp"
#include "engine/ui.hpp"

namespace engine::render {

using ImageHandle = Handle<Image>;

enum class Address : std::uint8_t { Clamp, Repeat };

// How the renderer keeps an image of the asset store; images not listed are plain pictures
// in the shared atlas.
struct ImageSettings {
    Address address = Address::Clamp;
    // Drawn into by a camera: its texels live on the GPU only (the asset's bytes are not
    // read) and it starts transparent; resizing the asset resizes the target.
    bool render_target = false;
    // A texture of its own, as custom materials need (render targets always have one).
    bool standalone = false;
};

// Resource: settings by image.
struct ImageSettingsTable {
    std::unordered_map<std::uint32_t, ImageSettings> by_id;
    void set(ImageHandle image, ImageSettings settings) { by_id[image.id] = settings; }
    ImageSettings get(ImageHandle image) const {
        const auto it = by_id.find(image.id);
        return it == by_id.end() ? ImageSettings{} : it->second;
    }
};

// Adds a transparent render-target image of that size.
ImageHandle add_render_target(Assets<Image>& images, ImageSettingsTable& settings, std::uint32_t width,
                              std::uint32_t height);

struct Stats {
    std::size_t quads = 0;
    std::size_t draw_calls = 0;
    std::size_t cached_quads = 0;  // quads not drawn: copied from a kept picture of the target
    std::size_t base_redraws = 0;  // 1 when the frame drew a kept picture anew
    std::size_t still_redraws = 0;  // of them, the picture of quads that stay over others that move
    bool partial = false;            // drawn only where it changed since the last frame
    std::size_t redrawn_pixels = 0;  // of a partial frame: none when nothing changed
    std::size_t pixels = 0;  // target pixels the quads drawn reach, at most: inside their clip and the scissor
};

// How a target's frame follows the last one, for tests: drawn only where it changed, or always
// drawn whole.
enum class Tracking : std::uint8_t { Changes, Whole };

struct PixelRect {  // target pixels
    int x0, y0, x1, y1;
};

// What a frame drawn where it changed counts as changed beyond the quads drawn anew. The
// renderer's own counts all of it; a test hands in one that leaves a part out, to see the fault
// in its pictures.
class Damage {
public:
    virtual ~Damage() = default;
    // Where the last frame's quads that are no longer drawn reached (`places`): all of it changed.
    virtual void left(std::span<const PixelRect> places, std::vector<PixelRect>& changed) const {
        changed.insert(changed.end(), places.begin(), places.end());
    }
    // Whether a picture that only moved is paired with its place in the last frame, which it
    // needs to know; unpaired, it counts as drawn anew.
    virtual bool pairs_moved() const { return true; }
    // Of a picture that only moved, where it may draw differently: `changed` from `first` on.
    virtual void moved(std::vector<PixelRect>& /*changed*/, std::size_t /*first*/) const {}
};

class Renderer {
public:
    explicit Renderer(text::Fonts& fonts);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles what the first frames draw with ahead of them, as far as it can without the
    // pictures (a software rasteriser compiles code for each way of drawing at its first use).
    void warm_up();
    // The same for the ways a first frame seldom draws (clipped pictures, fills and shadows; the
    // copy into a window that keeps its frame), once the first frames are up; a program not
    // warmed up yet still links at its first use.
    void warm_up_rest();

    // Uploads the images added or changed since the last call (by asset version).
    void sync(const Assets<Image>& images, const ImageSettingsTable& settings);
    // The same before drawing these elements: the atlas's new pictures that none of them shows
    // get their room now and their texels at the next sync (a start-up full of pictures shows
    // its first frame sooner).
    void sync_for(const Assets<Image>& images, const ImageSettingsTable& settings, std::span<const ui::Element> drawn);
    ui::Vec2 image_size(ImageHandle image) const;
    bool is_target(ImageHandle image) const;

    std::expected<std::uint32_t, std::string> add_material(std::string_view fragment_source);
    // Compiles a material under a chosen id (ids of MaterialShaders); a failed one draws nothing.
    // `shows_second`: at a value of 1 or more it shows its second image texel for texel; where
    // it covers a whole target of that image's size, over an opaque picture, the frame copies
    // the picture instead of running it, and draws nothing of what lies under it.
    std::expected<void, std::string> set_material(std::uint32_t id, std::string_view fragment_source,
                                                  bool shows_second = false);

    // Draws the nodes of one UI target into an image target, or into the window frame when
    // into is empty (size is then the window's physical size).
    void draw(const ui::Frame& frame, std::span<const ui::Element> elements, std::uint32_t ui_target,
              std::optional<ImageHandle> into, ui::Vec2 size, ui::Color clear);
    // Copies the window frame to the window's own framebuffer, when the last frame drew
    // something or `again` (the window system lost what it showed); a window that keeps what it
    // shows is shown parts of the frame's picture instead (see shown_from). False: nothing new
    // to show, and no copy.
    bool present(ui::Vec2 window_size, bool again = false);
    // The window keeps what it shows from one present to the next: it is shown the parts of the
    // frame that changed, never swapped. The frame is drawn in a picture of its own, where it
    // redraws only where it changed, the pictures under those places copied in as memory.
    void set_window_keeps_frame(bool keeps);
    // The window's framebuffer no longer holds the last frame (it was swapped): the next frame
    // is drawn whole.
    void forget_window_frame();
    // Of the last present() that returned true with the window keeping its frame: the parts
    // that changed, in the window's pixels from its bottom-left corner (x, y, width, height);
    // empty when the whole window is to be shown.
    const std::vector<std::array<int, 4>>& shown_parts() const;
    // The framebuffer those parts are read from, its rows from the top; 0: the window's own.
    unsigned shown_from() const;
    void set_tracking(Tracking tracking);
    // `damage` must outlive the renderer, or the next call.
    void set_damage(const Damage& damage);
    // RGBA8 sRGB, premultiplied, rows top to bottom.
    std::vector<std::uint8_t> read_pixels(std::optional<ImageHandle> from) const;

    // Starts reading the last frame drawn into the window frame or an image target back into a
    // pixel buffer; the GPU copies while the next frames run. take_reads hands over the reads
    // the GPU has finished (all of them when `wait`), in the order started, with the pixels of
    // read_pixels.
    void start_read(std::uint64_t id, std::optional<ImageHandle> from);
    std::vector<capture::Captured> take_reads(bool wait = false);
    std::size_t reads_in_flight() const;

    const Stats& last_stats() const { return stats_; }
    // Pictures held of targets' steady quads (their bases and still layers), for tests.
    std::size_t kept_pictures() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Stats stats_;
};

// sRGB component to linear light, exactly as the GL sRGB formats decode it.
float srgb_to_linear(float c);
// Linear light to an sRGB component, the inverse of srgb_to_linear.
float linear_to_srgb(float c);

}  // namespace engine::render
