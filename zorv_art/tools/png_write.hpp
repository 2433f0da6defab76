#pragma once
// PNG encoding with libpng at fixed settings, so one picture always gives the same bytes
// (with the same zlib). Used by the picture tools and by tests that need PNG fixtures.

#include <png.h>

#include <cstdint>
#include <span>
#include <vector>

#include "zorv_art/lib.hpp"

namespace png_write {

struct Raw {
    std::uint32_t width = 0, height = 0;
    int colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
    int bit_depth = 8;
    std::span<const std::uint8_t> rows;  // height rows of packed samples, big-endian for 16 bits
};

namespace detail {

inline void append(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

inline void flush(png_structp) {}

// Chromaticities, a background colour, a fixed modification time and three creation dates.
inline void add_ancillary(png_structp png, png_infop info) {
    png_set_cHRM_fixed(png, info, 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000);
    png_color_16 background{0, 255, 255, 255, 0};
    png_set_bKGD(png, info, &background);
    png_time when{2026, 1, 1, 12, 0, 0};
    png_set_tIME(png, info, &when);
    static char keys[3][16] = {"Creation Time", "date:create", "date:modify"};
    static char values[3][32] = {"2026-01-01T12:00:00Z", "2026-01-01T12:00:00+00:00", "2026-01-01T12:00:00+00:00"};
    png_text text[3] = {};
    for (int k = 0; k < 3; ++k) {
        text[k].compression = PNG_TEXT_COMPRESSION_NONE;
        text[k].key = keys[k];
        text[k].text = values[k];
    }
    png_set_text(png, info, text, 3);
}

// libpng's calls behind one setjmp; nothing here needs a destructor.
inline bool encode(const Raw& raw, bool ancillary, std::vector<std::uint8_t>* out, png_bytepp rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, append, flush);
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, 8);
    png_set_compression_strategy(png, 0);  // the zlib default strategy
    png_set_compression_window_bits(png, 15);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, raw.width, raw.height, raw.bit_depth, raw.colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (ancillary) add_ancillary(png, info);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace detail

// The PNG file of the rows; empty when libpng refuses them. `ancillary` adds cHRM, bKGD,
// tIME and three tEXt chunks.
inline std::vector<std::uint8_t> encode(const Raw& raw, bool ancillary = false) {
    std::vector<std::uint8_t> out;
    const std::size_t row = raw.height == 0 ? 0 : raw.rows.size() / raw.height;
    std::vector<png_bytep> rows(raw.height);
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = const_cast<png_bytep>(raw.rows.data() + y * row);
    if (!detail::encode(raw, ancillary, &out, rows.data())) out.clear();
    return out;
}

inline std::vector<std::uint8_t> encode(const zorv_art::Image& image, bool ancillary = false) {
    return encode(Raw{image.width, image.height, PNG_COLOR_TYPE_RGB_ALPHA, 8, image.pixels}, ancillary);
}

}  // namespace png_write
