#pragma once
// Screenshots: a system asks for one this frame; the window layer reads the drawn frame back
// without stalling (through a pixel-buffer object) and delivers it as a `Captured` message
// some frames later, in the order asked.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ui.hpp"

namespace engine::capture {

enum class PixelFormat : std::uint8_t { Rgba8, Bgra8 };

// One captured frame: 8-bit channels, alpha premultiplied, rows top to bottom.
struct Captured {
    std::uint64_t id = 0;
    std::uint32_t width = 0, height = 0;
    PixelFormat format = PixelFormat::Rgba8;
    std::vector<std::uint8_t> pixels;  // empty when the frame could not be read
};

// Resource: the screenshots asked for this frame, and what they capture.
struct Screenshots {
    // The captured image target; none: the window's frame.
    std::optional<ui::ImageId> target;
    std::vector<std::uint64_t> asked;
    std::uint64_t next_id = 1;

    // Asks for the frame drawn at the end of this one; the message carries the id returned.
    std::uint64_t request() {
        asked.push_back(next_id);
        return next_id++;
    }
};

}  // namespace engine::capture
