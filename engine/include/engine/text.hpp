#pragma once
// Fonts from bytes held in memory (FreeType reads TrueType and CFF faces, plain or in WOFF),
// one-bit glyphs without smoothing, and the layout of text spans into lines.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/ui.hpp"

namespace engine::text {

struct Bitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;            // from the pen position to the bitmap's corner (top is up)
    std::vector<std::uint8_t> alpha;  // 0 or 255, rows top to bottom
};

struct Glyph {
    ui::FontId font;
    std::uint32_t index = 0;  // the face's glyph index
    float size = 0.0f;        // px
    float x = 0.0f, y = 0.0f; // pen position on the baseline, from the box's top-left corner
    std::uint32_t span = 0;
};

struct Laid {
    std::vector<Glyph> glyphs;
    float width = 0.0f, height = 0.0f;  // of the lines
};

class Fonts {
public:
    Fonts();
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Reads a copy of the bytes. Installing under an id in use replaces that font.
    std::expected<ui::FontId, std::string> install(ui::FontId id, std::span<const unsigned char> bytes);
    bool has(ui::FontId id) const;
    std::string family(ui::FontId id) const;
    bool is_cff(ui::FontId id) const;

    // Lays the spans out; a width wraps at word boundaries (a word longer than the width
    // stands alone on its line). Sizes are multiplied by scale (logical to physical).
    Laid lay_out(const ui::Text& text, std::optional<float> wrap_width, float scale = 1.0f);
    // Content size for the layout engine, in logical px, of the text drawn at that scale.
    layout::Size measure(const ui::Text& text, std::optional<float> width, layout::Space width_space,
                         float scale = 1.0f);

    Bitmap rasterize(ui::FontId font, float size, std::uint32_t glyph);

private:
    // Sizes the lines; glyphs, when asked for, go to glyphs_out.
    Laid lay_out_into(const ui::Text& text, std::optional<float> wrap_width, float scale, Laid* glyphs_out);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Splits UTF-8 into code points; every byte that starts no well-formed sequence becomes one
// U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text);
// Joins code points into UTF-8; a value that is no scalar value becomes U+FFFD.
std::string encode_utf8(std::span<const char32_t> points);

}  // namespace engine::text
