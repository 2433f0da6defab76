#pragma once
// What a target keeps from frame to frame: its last stream, and the pictures of quads that stay.

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "gfx/render/stream.hpp"

namespace engine::render {

// A steady run of bottom quads is kept as a picture once the pixels it blends come to this
// many target areas.
constexpr double kBaseCover = 1.0;
constexpr std::uint64_t kForgetFrames = 600;  // frames a target's cache outlives its last draw

// What a target's frame was drawn for: its size, orientation and clear, from the texels of
// a generation.
struct PictureKey {
    int w = 0, h = 0;
    bool flip = false;
    std::array<float, 4> clear{};
    std::uint64_t generation = 0;
    bool operator==(const PictureKey&) const = default;
};
// What a target's texture holds of its last frame, for the next one to follow.
enum class Keeping : std::uint8_t {
    Nothing,  // nothing to follow: the next frame is drawn whole
    Frame,    // the frame, as drawn
    // The frame drawn over the kept still picture: the next one over it copies the picture back
    // only where the quads above it reached.
    OverStill,
};

// The picture of a target's bottom quads while they stay the same from frame to frame: the
// next frame copies it in place of the clear and those quads. It holds only while the
// quads, the target's size, clear colour and orientation and every image's texels are those
// it was drawn with.
struct Base {
    Stream stream;
    std::size_t quads = 0;
    GLuint texture = 0, framebuffer = 0;
    int w = 0, h = 0;  // of the texture
    PictureKey drawn_for;
    bool valid = false;
    // The kept picture of quads below those drawn over it each frame: where each quad may
    // draw, when it was drawn whole, and whether it has stopped serving since.
    std::vector<Rect> reached;
    std::uint64_t drawn_at = 0;
    bool failed = false;
};
// What a target's last stream was built from, and the boxes found with it (they trade places
// with the frame's while it is painted): a frame built from the same has that stream and
// those boxes again.
struct Built {
    struct From {
        std::uint64_t version = 0;  // of the UI frame; 0 when not known
        std::uint64_t look = 0;
        std::uint32_t ui_target = 0;
        int w = 0, h = 0;
        bool flip = false;
        std::array<float, 4> clear{};
        friend bool operator==(const From&, const From&) = default;
    } from;
    std::vector<float> areas;
    std::vector<std::array<float, 4>> boxes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> shaped;
    std::vector<std::array<float, 4>> shapes;
};
struct TargetCache {
    Stream last;  // the stream drawn last frame
    Built built;
    Base base;
    // The quads below a layer that blends much of the target: drawn first of those that
    // stayed from one frame to the next alone, then brought up to each frame's where its
    // quads changed (see paint_over_still).
    Base still;
    std::uint64_t paints = 0;  // frames drawn into the target
    std::uint64_t found_at = 0;  // the last of them that chose quads to keep so
    std::uint64_t wait = 0, wait_until = 0;  // no picture of them is drawn before wait_until
    double unbased = 0.0;  // pixels drawn in parts from the clear since the base last served
    std::uint64_t used = 0;
    // What the target's texture holds of the frame of `last`, drawn for `kept_as`;
    // `last_reached` is where each of its quads may draw.
    Keeping keeping = Keeping::Nothing;
    // Whether what the texture holds serves a frame drawn for `now`.
    bool holds(const PictureKey& now) const { return keeping != Keeping::Nothing && kept_as == now; }
    bool worth_keeping = false;  // the last frame changed little: the window keeps a copy of it
    bool changed_little = false;  // the last frame changed at most kMostChanged of the target
    PictureKey kept_as;
    std::vector<Rect> last_reached;
    // What the last paint (draw number painted_at) changed since the one before (since):
    // all of it, or the rectangles.
    std::uint64_t painted_at = 0, since = 0;
    bool changed_whole = true;
    std::vector<Rect> changed;
    // Kept over the still picture: where the quads above it reached, the next frame over it
    // copies the picture back only there.
    std::vector<Rect> over_top;
    // Redrawing only what changed was given up for too much change while the kept picture
    // served (see paint): it is looked at again at paint changes_retry_at, later each time.
    bool changed_much = false;
    std::uint64_t changes_skipped = 0, changes_retry_at = 0;
};

// How a frame is drawn over the kept picture: the picture, then `rects` drawn anew from the
// clear or the kept base up to `top`, then the quads from `top` as usual.
struct OverStill {
    std::size_t top = 0;
    std::size_t floor = 0;  // the quads at the bottom that the kept base may hold
    std::vector<Rect> rects;
};

// Gives a kept picture's texture and framebuffer back.
void release(const Base& base);

}  // namespace engine::render
