// Writes generated pictures as PNG so a person can look at them.
//   art_png --list               the names of the pictures it knows
//   art_png out.png NAME         one picture
//   art_png out.png NAME NAME…   a contact sheet of several, in rows, 4 pixels apart

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "terrain_pictures.hpp"
#include "zorv_art/preview.hpp"
#include "zorv_art/stream.hpp"
#include "zorv_art/terrain.hpp"
#include "zorv_art/tundra.hpp"
#include "zorv_art/void_stage.hpp"
#include "zorv_art/volcanic.hpp"
#include "sample_rig.hpp"
#include "zorv_art/chassis.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/lib.hpp"
#include "zorv_art/sculpt.hpp"

namespace {

using zorv_art::Image;
using zorv_art::Rgba;

struct Picture {
    std::string_view name;
    std::function<Image()> make;
};

Image noise_picture(std::uint32_t seed, float scale) {
    return zorv_art::effect_frame(128, [=](float dx, float dy, std::uint32_t, std::uint32_t) -> std::optional<Rgba> {
        const float n = zorv_art::value_noise(dx / scale, dy / scale, seed);
        const auto v = engine::saturating_cast<std::uint8_t>(n * 255.0f);
        return Rgba{v, v, v, 255};
    });
}

// Two-layer art as it looks drawn: the accent multiplied by a tint, the body over it.
Image flattened(const zorv_art::Layers& layers, zorv_art::Rgb tint) {
    Image out = layers.accent;
    for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
        for (std::size_t k = 0; k < 3; ++k) out.pixels[i + k] = static_cast<std::uint8_t>(out.pixels[i + k] * tint[k] / 255);
        if (layers.body.pixels[i + 3] != 0) {
            for (std::size_t k = 0; k < 4; ++k) out.pixels[i + k] = layers.body.pixels[i + k];
        }
    }
    return out;
}

Image dither_picture() {
    return zorv_art::effect_frame(128, [](float dx, float, std::uint32_t x, std::uint32_t y) -> std::optional<Rgba> {
        return zorv_art::dithered(zorv_art::COBALT, (dx + 64.0f) / 128.0f, x, y);
    });
}

const std::vector<Picture>& pictures() {
    static const std::vector<Picture> all = {
        {"tile_forest_0", [] { return zorv_art::terrain_image(0, 0); }},
        {"tile_forest_1", [] { return zorv_art::terrain_image(0, 1); }},
        {"tile_forest_2", [] { return zorv_art::terrain_image(0, 2); }},
        {"tile_forest_3", [] { return zorv_art::terrain_image(0, 3); }},
        {"tile_forest_4", [] { return zorv_art::terrain_image(0, 4); }},
        {"tile_forest_5", [] { return zorv_art::terrain_image(0, 5); }},
        {"tile_forest_6", [] { return zorv_art::terrain_image(0, 6); }},
        {"tile_forest_7", [] { return zorv_art::terrain_image(0, 7); }},
        {"tile_volcanic_0", [] { return zorv_art::terrain_image(1, 0); }},
        {"tile_volcanic_1", [] { return zorv_art::terrain_image(1, 1); }},
        {"tile_volcanic_2", [] { return zorv_art::terrain_image(1, 2); }},
        {"tile_volcanic_3", [] { return zorv_art::terrain_image(1, 3); }},
        {"tile_volcanic_4", [] { return zorv_art::terrain_image(1, 4); }},
        {"tile_volcanic_5", [] { return zorv_art::terrain_image(1, 5); }},
        {"tile_volcanic_6", [] { return zorv_art::terrain_image(1, 6); }},
        {"tile_volcanic_7", [] { return zorv_art::terrain_image(1, 7); }},
        {"tile_tundra_0", [] { return zorv_art::terrain_image(2, 0); }},
        {"tile_tundra_1", [] { return zorv_art::terrain_image(2, 1); }},
        {"tile_tundra_2", [] { return zorv_art::terrain_image(2, 2); }},
        {"tile_tundra_3", [] { return zorv_art::terrain_image(2, 3); }},
        {"tile_tundra_4", [] { return zorv_art::terrain_image(2, 4); }},
        {"tile_tundra_5", [] { return zorv_art::terrain_image(2, 5); }},
        {"tile_tundra_6", [] { return zorv_art::terrain_image(2, 6); }},
        {"tile_tundra_7", [] { return zorv_art::terrain_image(2, 7); }},
        {"tile_void_0", [] { return zorv_art::terrain_image(3, 0); }},
        {"tile_void_1", [] { return zorv_art::terrain_image(3, 1); }},
        {"tile_void_2", [] { return zorv_art::terrain_image(3, 2); }},
        {"tile_void_3", [] { return zorv_art::terrain_image(3, 3); }},
        {"tile_void_4", [] { return zorv_art::terrain_image(3, 4); }},
        {"tile_void_5", [] { return zorv_art::terrain_image(3, 5); }},
        {"tile_void_6", [] { return zorv_art::terrain_image(3, 6); }},
        {"tile_void_7", [] { return zorv_art::terrain_image(3, 7); }},
        {"mask_fill", [] { return zorv_art::terrain_mask(false); }},
        {"mask_ring", [] { return zorv_art::terrain_mask(true); }},
        {"plateau_forest_1x1_raised", [] { return zorv_art::plateau_art(1, 1, 0, true); }},
        {"plateau_forest_1x1", [] { return zorv_art::plateau_art(1, 1, 0, false); }},
        {"plateau_forest_4x3_raised", [] { return zorv_art::plateau_art(4, 3, 0, true); }},
        {"plateau_forest_4x3", [] { return zorv_art::plateau_art(4, 3, 0, false); }},
        {"plateau_volcanic_1x1_raised", [] { return zorv_art::plateau_art(1, 1, 1, true); }},
        {"plateau_volcanic_1x1", [] { return zorv_art::plateau_art(1, 1, 1, false); }},
        {"plateau_volcanic_4x3_raised", [] { return zorv_art::plateau_art(4, 3, 1, true); }},
        {"plateau_volcanic_4x3", [] { return zorv_art::plateau_art(4, 3, 1, false); }},
        {"plateau_tundra_1x1_raised", [] { return zorv_art::plateau_art(1, 1, 2, true); }},
        {"plateau_tundra_1x1", [] { return zorv_art::plateau_art(1, 1, 2, false); }},
        {"plateau_tundra_4x3_raised", [] { return zorv_art::plateau_art(4, 3, 2, true); }},
        {"plateau_tundra_4x3", [] { return zorv_art::plateau_art(4, 3, 2, false); }},
        {"plateau_void_1x1_raised", [] { return zorv_art::plateau_art(1, 1, 3, true); }},
        {"plateau_void_1x1", [] { return zorv_art::plateau_art(1, 1, 3, false); }},
        {"plateau_void_4x3_raised", [] { return zorv_art::plateau_art(4, 3, 3, true); }},
        {"plateau_void_4x3", [] { return zorv_art::plateau_art(4, 3, 3, false); }},
        {"obstacle_boulder", [] { return zorv_art::boulder_image(false); }},
        {"obstacle_volcanic_rock", [] { return zorv_art::volcanic::volcanic_rock_image(false); }},
        {"obstacle_ice_block", [] { return zorv_art::tundra::ice_block_image(false); }},
        {"obstacle_void_crystal_0", [] { return zorv_art::void_stage::void_crystal_frame(false, 0); }},
        {"obstacle_void_crystal_1", [] { return zorv_art::void_stage::void_crystal_frame(false, 1); }},
        {"obstacle_void_crystal_2", [] { return zorv_art::void_stage::void_crystal_frame(false, 2); }},
        {"obstacle_void_crystal_3", [] { return zorv_art::void_stage::void_crystal_frame(false, 3); }},
        {"obstacle_void_crystal_4", [] { return zorv_art::void_stage::void_crystal_frame(false, 4); }},
        {"obstacle_void_crystal_5", [] { return zorv_art::void_stage::void_crystal_frame(false, 5); }},
        {"obstacle_void_crystal_6", [] { return zorv_art::void_stage::void_crystal_frame(false, 6); }},
        {"obstacle_void_crystal_7", [] { return zorv_art::void_stage::void_crystal_frame(false, 7); }},
        {"obstacle_boulder_damaged", [] { return zorv_art::boulder_image(true); }},
        {"obstacle_volcanic_rock_damaged", [] { return zorv_art::volcanic::volcanic_rock_image(true); }},
        {"obstacle_ice_block_damaged", [] { return zorv_art::tundra::ice_block_image(true); }},
        {"obstacle_void_crystal_damaged_0", [] { return zorv_art::void_stage::void_crystal_frame(true, 0); }},
        {"obstacle_void_crystal_damaged_1", [] { return zorv_art::void_stage::void_crystal_frame(true, 1); }},
        {"obstacle_void_crystal_damaged_2", [] { return zorv_art::void_stage::void_crystal_frame(true, 2); }},
        {"obstacle_void_crystal_damaged_3", [] { return zorv_art::void_stage::void_crystal_frame(true, 3); }},
        {"obstacle_void_crystal_damaged_4", [] { return zorv_art::void_stage::void_crystal_frame(true, 4); }},
        {"obstacle_void_crystal_damaged_5", [] { return zorv_art::void_stage::void_crystal_frame(true, 5); }},
        {"obstacle_void_crystal_damaged_6", [] { return zorv_art::void_stage::void_crystal_frame(true, 6); }},
        {"obstacle_void_crystal_damaged_7", [] { return zorv_art::void_stage::void_crystal_frame(true, 7); }},
        {"stream_forest_water", [] { return terrain_pictures::lone_tile(0, 1).frame(0); }},
        {"stream_forest_water_frames", [] { return terrain_pictures::strip(terrain_pictures::lone_tile(0, 1).frames()); }},
        {"stream_forest_lava", [] { return terrain_pictures::lone_tile(0, 2).frame(0); }},
        {"stream_forest_lava_frames", [] { return terrain_pictures::strip(terrain_pictures::lone_tile(0, 2).frames()); }},
        {"stream_forest_ice", [] { return terrain_pictures::lone_tile(0, 3).frame(0); }},
        {"stream_forest_ice_frames", [] { return terrain_pictures::strip(terrain_pictures::lone_tile(0, 3).frames()); }},
        {"stream_forest_abyss", [] { return terrain_pictures::lone_tile(0, 4).frame(0); }},
        {"stream_forest_abyss_frames", [] { return terrain_pictures::strip(terrain_pictures::lone_tile(0, 4).frames()); }},
        {"stream_volcanic_water", [] { return terrain_pictures::lone_tile(1, 1).frame(0); }},
        {"stream_volcanic_water_frames", [] { return terrain_pictures::strip(terrain_pictures::lone_tile(1, 1).frames()); }},
        {"stream_volcanic_lava", [] { return terrain_pictures::lone_tile(1, 2).frame(0); }},
        {"stream_volcanic_lava_frames", [] { return terrain_pictures::strip(terrain_pictures::lone_tile(1, 2).frames()); }},
        {"stream_volcanic_ice", [] { return terrain_pictures::lone_tile(1, 3).frame(0); }},
        {"stream_volcanic_ice_frames", [] { return terrain_pictures::strip(terrain_pictures::lone_tile(1, 3).frames()); }},
        {"stream_volcanic_abyss", [] { return terrain_pictures::lone_tile(1, 4).frame(0); }},
        {"stream_volcanic_abyss_frames", [] { return terrain_pictures::strip(terrain_pictures::lone_tile(1, 4).frames()); }},
        {"stream_tundra_water", [] { return terrain_pictures::lone_tile(2, 1).frame(0); }},
        {"stream_tundra_water_frames", [] { return terrain_pictures::strip(terrain_pictures::lone_tile(2, 1).frames()); }},
        {"stream_tundra_lava", [] { return terrain_pictures::lone_tile(2, 2).frame(0); }},
        {"stream_tundra_lava_frames", [] { return terrain_pictures::strip(terrain_pictures::lone_tile(2, 2).frames()); }},
        {"stream_tundra_ice", [] { return terrain_pictures::lone_tile(2, 3).frame(0); }},
        {"stream_tundra_ice_frames", [] { return terrain_pictures::strip(terrain_pictures::lone_tile(2, 3).frames()); }},
        {"stream_tundra_abyss", [] { return terrain_pictures::lone_tile(2, 4).frame(0); }},
        {"stream_tundra_abyss_frames", [] { return terrain_pictures::strip(terrain_pictures::lone_tile(2, 4).frames()); }},
        {"stream_void_water", [] { return terrain_pictures::lone_tile(3, 1).frame(0); }},
        {"stream_void_water_frames", [] { return terrain_pictures::strip(terrain_pictures::lone_tile(3, 1).frames()); }},
        {"stream_void_lava", [] { return terrain_pictures::lone_tile(3, 2).frame(0); }},
        {"stream_void_lava_frames", [] { return terrain_pictures::strip(terrain_pictures::lone_tile(3, 2).frames()); }},
        {"stream_void_ice", [] { return terrain_pictures::lone_tile(3, 3).frame(0); }},
        {"stream_void_ice_frames", [] { return terrain_pictures::strip(terrain_pictures::lone_tile(3, 3).frames()); }},
        {"stream_void_abyss", [] { return terrain_pictures::lone_tile(3, 4).frame(0); }},
        {"stream_void_abyss_frames", [] { return terrain_pictures::strip(terrain_pictures::lone_tile(3, 4).frames()); }},
        {"stream_forest_preview", [] { return terrain_pictures::preview_streams(0); }},
        {"stream_volcanic_preview", [] { return terrain_pictures::preview_streams(1); }},
        {"stream_tundra_preview", [] { return terrain_pictures::preview_streams(2); }},
        {"stream_void_preview", [] { return terrain_pictures::preview_streams(3); }},
        {"fall_forest_water_0", [] { return terrain_pictures::strip(zorv_art::stream::fall_frames(0, 1, 0)); }},
        {"fall_forest_water_1", [] { return terrain_pictures::strip(zorv_art::stream::fall_frames(0, 1, 1)); }},
        {"fall_volcanic_lava_0", [] { return terrain_pictures::strip(zorv_art::stream::fall_frames(1, 2, 0)); }},
        {"fall_volcanic_lava_1", [] { return terrain_pictures::strip(zorv_art::stream::fall_frames(1, 2, 1)); }},
        {"fall_tundra_ice_0", [] { return terrain_pictures::strip(zorv_art::stream::fall_frames(2, 3, 0)); }},
        {"fall_tundra_ice_1", [] { return terrain_pictures::strip(zorv_art::stream::fall_frames(2, 3, 1)); }},
        {"fall_tundra_water_0", [] { return terrain_pictures::strip(zorv_art::stream::fall_frames(2, 1, 0)); }},
        {"fall_tundra_water_1", [] { return terrain_pictures::strip(zorv_art::stream::fall_frames(2, 1, 1)); }},
        {"fall_void_abyss_0", [] { return terrain_pictures::strip(zorv_art::stream::fall_frames(3, 4, 0)); }},
        {"fall_void_abyss_1", [] { return terrain_pictures::strip(zorv_art::stream::fall_frames(3, 4, 1)); }},
        {"source_forest_water_0", [] { return terrain_pictures::strip(zorv_art::stream::source_frames(0, 1, 0)); }},
        {"source_forest_water_1", [] { return terrain_pictures::strip(zorv_art::stream::source_frames(0, 1, 1)); }},
        {"source_volcanic_lava_0", [] { return terrain_pictures::strip(zorv_art::stream::source_frames(1, 2, 0)); }},
        {"source_volcanic_lava_1", [] { return terrain_pictures::strip(zorv_art::stream::source_frames(1, 2, 1)); }},
        {"source_tundra_ice_0", [] { return terrain_pictures::strip(zorv_art::stream::source_frames(2, 3, 0)); }},
        {"source_tundra_ice_1", [] { return terrain_pictures::strip(zorv_art::stream::source_frames(2, 3, 1)); }},
        {"source_tundra_water_0", [] { return terrain_pictures::strip(zorv_art::stream::source_frames(2, 1, 0)); }},
        {"source_tundra_water_1", [] { return terrain_pictures::strip(zorv_art::stream::source_frames(2, 1, 1)); }},
        {"wade_forest", [] { return zorv_art::stream::wade_image(0); }},
        {"wade_volcanic", [] { return zorv_art::stream::wade_image(1); }},
        {"wade_tundra", [] { return zorv_art::stream::wade_image(2); }},
        {"wade_void", [] { return zorv_art::stream::wade_image(3); }},
        {"splash", [] { return terrain_pictures::strip(zorv_art::stream::splash_frames()); }},
        {"bubbles", [] { return terrain_pictures::strip(zorv_art::stream::bubble_frames()); }},
        {"lava_burst", [] { return terrain_pictures::strip(zorv_art::stream::lava_burst_frames()); }},
        {"melt", [] { return terrain_pictures::strip(zorv_art::stream::melt_frames()); }},
        {"glaze", [] { return terrain_pictures::strip(zorv_art::stream::glaze_frames()); }},
        {"lowland_forest", [] { return zorv_art::lowland_image(0); }},
        {"lowland_forest_seams", [] { return terrain_pictures::tiled(zorv_art::lowland_image(0)); }},
        {"lowland_volcanic", [] { return zorv_art::lowland_image(1); }},
        {"lowland_volcanic_seams", [] { return terrain_pictures::tiled(zorv_art::lowland_image(1)); }},
        {"lowland_tundra", [] { return zorv_art::lowland_image(2); }},
        {"lowland_tundra_seams", [] { return terrain_pictures::tiled(zorv_art::lowland_image(2)); }},
        {"lowland_void", [] { return zorv_art::lowland_image(3); }},
        {"lowland_void_seams", [] { return terrain_pictures::tiled(zorv_art::lowland_image(3)); }},
        {"vignette", [] { return zorv_art::vignette_image(); }},
        {"cloud_shadow", [] { return zorv_art::cloud_shadow_image(); }},
        {"void_haze", [] { return zorv_art::void_stage::void_haze_image(); }},
        {"void_vignette", [] { return zorv_art::void_stage::void_vignette_image(); }},
        {"preview_forest", [] { return zorv_art::preview::map_preview_image(0); }},
        {"badge_forest", [] { return zorv_art::preview::avatar_backdrop_image(0); }},
        {"preview_volcanic", [] { return zorv_art::preview::map_preview_image(1); }},
        {"badge_volcanic", [] { return zorv_art::preview::avatar_backdrop_image(1); }},
        {"preview_tundra", [] { return zorv_art::preview::map_preview_image(2); }},
        {"badge_tundra", [] { return zorv_art::preview::avatar_backdrop_image(2); }},
        {"preview_void", [] { return zorv_art::preview::map_preview_image(3); }},
        {"badge_void", [] { return zorv_art::preview::avatar_backdrop_image(3); }},
        {"value_noise", [] { return noise_picture(733, 14.0f); }},
        {"periodic_noise", [] {
             return zorv_art::effect_frame(128, [](float dx, float dy, std::uint32_t, std::uint32_t) -> std::optional<Rgba> {
                 const float n = zorv_art::periodic_noise(dx / 8.0f, dy / 8.0f, 4, 5);
                 const auto v = engine::saturating_cast<std::uint8_t>(n * 255.0f);
                 return Rgba{v, v, v, 255};
             });
         }},
        {"dither_cobalt", dither_picture},
        {"sample_rig", [] { return sample_rig().model(); }},
        {"slime_body", [] { return zorv_art::slime_layers().body; }},
        {"slime_accent", [] { return zorv_art::slime_layers().accent; }},
        {"slime", [] { return flattened(zorv_art::slime_layers(), {120, 200, 90}); }},
        {"splat_0", [] { return flattened(zorv_art::splat_frames()[0], {120, 200, 90}); }},
        {"splat_1", [] { return flattened(zorv_art::splat_frames()[1], {120, 200, 90}); }},
        {"splat_2", [] { return flattened(zorv_art::splat_frames()[2], {120, 200, 90}); }},
        {"splat_3", [] { return flattened(zorv_art::splat_frames()[3], {120, 200, 90}); }},
    };
    return all;
}

Image contact_sheet(const std::vector<Image>& images) {
    const auto columns = static_cast<std::uint32_t>(std::ceil(std::sqrt(static_cast<double>(images.size()))));
    std::uint32_t cell_w = 0, cell_h = 0;
    for (const Image& i : images) cell_w = std::max(cell_w, i.width), cell_h = std::max(cell_h, i.height);
    const auto rows = static_cast<std::uint32_t>((images.size() + columns - 1) / columns);
    Image sheet = Image::blank(columns * (cell_w + 4) + 4, rows * (cell_h + 4) + 4);
    for (std::size_t k = 0; k < images.size(); ++k) {
        const std::uint32_t ox = 4 + static_cast<std::uint32_t>(k % columns) * (cell_w + 4);
        const std::uint32_t oy = 4 + static_cast<std::uint32_t>(k / columns) * (cell_h + 4);
        for (std::uint32_t y = 0; y < images[k].height; ++y) {
            for (std::uint32_t x = 0; x < images[k].width; ++x) sheet.set(ox + x, oy + y, images[k].at(x, y));
        }
    }
    return sheet;
}

bool write_png(const std::string& path, const Image& image) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        png_write_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--list") {
        for (const Picture& p : pictures()) std::printf("%.*s\n", static_cast<int>(p.name.size()), p.name.data());
        return 0;
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: art_png --list | art_png OUT.png NAME [NAME...]\n");
        return 2;
    }
    std::vector<Image> images;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const auto found = std::ranges::find(pictures(), args[k], &Picture::name);
        if (found == pictures().end()) {
            std::fprintf(stderr, "no picture is named %s (see --list)\n", args[k].c_str());
            return 2;
        }
        images.push_back(found->make());
    }
    const Image out = images.size() == 1 ? images[0] : contact_sheet(images);
    if (!write_png(args[0], out)) {
        std::fprintf(stderr, "the picture could not be written to %s\n", args[0].c_str());
        return 1;
    }
    return 0;
}
