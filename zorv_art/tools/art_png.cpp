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

#include "sample_rig.hpp"
#include "zorv_art/board_objects.hpp"
#include "zorv_art/chassis.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/forest.hpp"
#include "zorv_art/icons.hpp"
#include "zorv_art/items.hpp"
#include "zorv_art/lib.hpp"
#include "zorv_art/sculpt.hpp"
#include "zorv_art/tundra.hpp"
#include "zorv_art/upgrades.hpp"
#include "zorv_art/void_stage.hpp"
#include "zorv_art/volcanic.hpp"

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

Image contact_sheet(const std::vector<Image>& images);

// Small pictures blown up by whole pixels so a person can read them.
Image enlarged(const Image& image, std::uint32_t k) {
    Image out = Image::blank(image.width * k, image.height * k);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        for (std::uint32_t x = 0; x < out.width; ++x) out.set(x, y, image.at(x / k, y / k));
    }
    return out;
}

// An animation's frames in one row, enlarged, on a light backdrop so outlines and glows show.
Image film(const std::vector<Image>& frames, std::uint32_t k) {
    std::uint32_t w = 0, h = 0;
    for (const Image& f : frames) w += f.width * k + 4, h = std::max(h, f.height * k);
    Image out = Image::blank(w + 4, h + 8);
    for (std::size_t i = 0; i < out.pixels.size(); i += 4) out.pixels[i] = 200, out.pixels[i + 1] = 200, out.pixels[i + 2] = 210, out.pixels[i + 3] = 255;
    std::uint32_t ox = 4;
    for (const Image& f : frames) {
        const Image big = enlarged(f, k);
        for (std::uint32_t y = 0; y < big.height; ++y) {
            for (std::uint32_t x = 0; x < big.width; ++x) {
                const Rgba c = big.at(x, y);
                if (c[3] == 0) continue;
                const Rgba under = out.at(ox + x, 4 + y);
                Rgba mixed{};
                for (std::size_t j = 0; j < 3; ++j) mixed[j] = static_cast<std::uint8_t>((c[j] * c[3] + under[j] * (255 - c[3])) / 255);
                mixed[3] = 255;
                out.set(ox + x, 4 + y, mixed);
            }
        }
        ox += big.width + 4;
    }
    return out;
}

Image film(const std::vector<zorv_art::Layers>& frames, zorv_art::Rgb tint, std::uint32_t k) {
    std::vector<Image> flat;
    for (const zorv_art::Layers& f : frames) flat.push_back(flattened(f, tint));
    return film(flat, k);
}

Image icon_sheet() {
    std::vector<Image> all = {
        zorv_art::attack_icon(), zorv_art::energy_icon(), zorv_art::health_icon(), zorv_art::repair_icon(),
        zorv_art::shield_icon(), zorv_art::sparkle_icon(), zorv_art::coin_icon(), zorv_art::move_icon(),
        zorv_art::push_icon(), zorv_art::hazards::burn_icon(), zorv_art::statuses::angry_icon(),
        zorv_art::statuses::frozen_icon(), zorv_art::statuses::paralyzed_icon(), zorv_art::chevron_icon(false),
        zorv_art::chevron_icon(true), zorv_art::lock_icon(false), zorv_art::lock_icon(true),
        zorv_art::star_icon(0), zorv_art::star_icon(1), zorv_art::star_icon(2),
    };
    for (Image& i : all) i = enlarged(i, 8);
    return contact_sheet(all);
}

Image upgrade_sheet() {
    std::vector<Image> all;
    for (std::uint8_t effect = 0; effect <= 40; ++effect) {
        all.push_back(enlarged(zorv_art::upgrades::upgrade_icon(effect), 6));
    }
    return contact_sheet(all);
}

Image motif_sheet() {
    std::vector<Image> all;
    for (std::size_t m = 0; m < zorv_art::upgrades::kMotifs; ++m) {
        all.push_back(enlarged(zorv_art::upgrades::motif_image(static_cast<zorv_art::upgrades::Motif>(m)), 6));
    }
    return contact_sheet(all);
}

// Three-layer art as the board draws it: layers 1 and 2 multiplied by the squad's colours,
// each layer over the ones before it.
Image squad_colours(const zorv_art::SquadLayers& layers, zorv_art::Rgb first, zorv_art::Rgb second) {
    Image out = layers[0];
    const zorv_art::Rgb tints[] = {first, second};
    for (std::size_t layer = 1; layer < 3; ++layer) {
        const Image& from = layers[layer];
        for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
            if (from.pixels[i + 3] == 0) continue;
            for (std::size_t k = 0; k < 3; ++k) {
                out.pixels[i + k] = static_cast<std::uint8_t>(from.pixels[i + k] * tints[layer - 1][k] / 255);
            }
            out.pixels[i + 3] = from.pixels[i + 3];
        }
    }
    return out;
}

// A health bar as drawn: the fill in a bar colour, the frame over it.
Image health_bar(std::uint8_t maximum, std::uint8_t current) {
    const zorv_art::HealthBar bar = zorv_art::health_layers(maximum, current);
    Image out = Image::blank(96, 16);
    for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
        const zorv_art::Rgb colour = {90, 210, 110};
        float rgb[3] = {0, 0, 0}, alpha = 0;
        if (bar.fill.pixels[i + 3] != 0) {
            for (std::size_t k = 0; k < 3; ++k) rgb[k] = bar.fill.pixels[i + k] * colour[k] / 255.0f;
            alpha = 1;
        }
        const float a = bar.frame.pixels[i + 3] / 255.0f;
        for (std::size_t k = 0; k < 3; ++k) rgb[k] = rgb[k] * (1 - a) + bar.frame.pixels[i + k] * a;
        alpha = alpha + a * (1 - alpha);
        for (std::size_t k = 0; k < 3; ++k) out.pixels[i + k] = static_cast<std::uint8_t>(alpha > 0 ? rgb[k] / alpha : 0);
        out.pixels[i + 3] = static_cast<std::uint8_t>(alpha * 255);
    }
    return out;
}

Image board_object_sheet() {
    constexpr zorv_art::Rgb red = {230, 70, 60}, gold = {250, 200, 80};
    std::vector<Image> all = {
        squad_colours(zorv_art::flag_layers(false), red, gold),
        squad_colours(zorv_art::flag_layers(true), red, gold),
        squad_colours(zorv_art::flag_base_layers(), red, gold),
        squad_colours(zorv_art::tower_layers(), red, gold),
        zorv_art::boots_item_image(),
        zorv_art::shield_item_image(),
        zorv_art::payload_item_image(false),
        zorv_art::payload_item_image(true),
        zorv_art::care_package_item_image(),
    };
    for (Image& i : all) i = enlarged(i, 4);
    return contact_sheet(all);
}

Image health_sheet() {
    std::vector<Image> all;
    for (std::uint8_t m : {1, 2, 3, 5, 7, 12, 20}) {
        for (std::uint8_t c : {std::uint8_t{0}, std::uint8_t(m / 2), m}) all.push_back(enlarged(health_bar(m, c), 3));
    }
    return contact_sheet(all);
}

const std::vector<Picture>& pictures() {
    static const std::vector<Picture> all = {
        {"value_noise", [] { return noise_picture(733, 14.0f); }},
        {"periodic_noise", [] {
             return zorv_art::effect_frame(128, [](float dx, float dy, std::uint32_t, std::uint32_t) -> std::optional<Rgba> {
                 const float n = zorv_art::periodic_noise(dx / 8.0f, dy / 8.0f, 4, 5);
                 const auto v = engine::saturating_cast<std::uint8_t>(n * 255.0f);
                 return Rgba{v, v, v, 255};
             });
         }},
        {"dither_cobalt", dither_picture},
        {"icon_attack", [] { return zorv_art::attack_icon(); }},
        {"icon_energy", [] { return zorv_art::energy_icon(); }},
        {"icon_health", [] { return zorv_art::health_icon(); }},
        {"icon_repair", [] { return zorv_art::repair_icon(); }},
        {"icon_shield", [] { return zorv_art::shield_icon(); }},
        {"icon_sparkle", [] { return zorv_art::sparkle_icon(); }},
        {"icon_coin", [] { return zorv_art::coin_icon(); }},
        {"icon_move", [] { return zorv_art::move_icon(); }},
        {"icon_push", [] { return zorv_art::push_icon(); }},
        {"icon_burn", [] { return zorv_art::hazards::burn_icon(); }},
        {"icon_angry", [] { return zorv_art::statuses::angry_icon(); }},
        {"icon_frozen", [] { return zorv_art::statuses::frozen_icon(); }},
        {"icon_paralyzed", [] { return zorv_art::statuses::paralyzed_icon(); }},
        {"icon_chevron_down", [] { return zorv_art::chevron_icon(false); }},
        {"icon_chevron_up", [] { return zorv_art::chevron_icon(true); }},
        {"icon_lock_closed", [] { return zorv_art::lock_icon(false); }},
        {"icon_lock_open", [] { return zorv_art::lock_icon(true); }},
        {"icon_star_0", [] { return zorv_art::star_icon(0); }},
        {"icon_star_1", [] { return zorv_art::star_icon(1); }},
        {"icon_star_2", [] { return zorv_art::star_icon(2); }},
        {"upgrade_0", [] { return zorv_art::upgrades::upgrade_icon(0); }},
        {"upgrade_1", [] { return zorv_art::upgrades::upgrade_icon(1); }},
        {"upgrade_2", [] { return zorv_art::upgrades::upgrade_icon(2); }},
        {"upgrade_3", [] { return zorv_art::upgrades::upgrade_icon(3); }},
        {"upgrade_4", [] { return zorv_art::upgrades::upgrade_icon(4); }},
        {"upgrade_5", [] { return zorv_art::upgrades::upgrade_icon(5); }},
        {"upgrade_6", [] { return zorv_art::upgrades::upgrade_icon(6); }},
        {"upgrade_7", [] { return zorv_art::upgrades::upgrade_icon(7); }},
        {"upgrade_8", [] { return zorv_art::upgrades::upgrade_icon(8); }},
        {"upgrade_9", [] { return zorv_art::upgrades::upgrade_icon(9); }},
        {"upgrade_10", [] { return zorv_art::upgrades::upgrade_icon(10); }},
        {"upgrade_11", [] { return zorv_art::upgrades::upgrade_icon(11); }},
        {"upgrade_12", [] { return zorv_art::upgrades::upgrade_icon(12); }},
        {"upgrade_13", [] { return zorv_art::upgrades::upgrade_icon(13); }},
        {"upgrade_14", [] { return zorv_art::upgrades::upgrade_icon(14); }},
        {"upgrade_15", [] { return zorv_art::upgrades::upgrade_icon(15); }},
        {"upgrade_16", [] { return zorv_art::upgrades::upgrade_icon(16); }},
        {"upgrade_17", [] { return zorv_art::upgrades::upgrade_icon(17); }},
        {"upgrade_18", [] { return zorv_art::upgrades::upgrade_icon(18); }},
        {"upgrade_19", [] { return zorv_art::upgrades::upgrade_icon(19); }},
        {"upgrade_20", [] { return zorv_art::upgrades::upgrade_icon(20); }},
        {"upgrade_21", [] { return zorv_art::upgrades::upgrade_icon(21); }},
        {"upgrade_22", [] { return zorv_art::upgrades::upgrade_icon(22); }},
        {"upgrade_23", [] { return zorv_art::upgrades::upgrade_icon(23); }},
        {"upgrade_24", [] { return zorv_art::upgrades::upgrade_icon(24); }},
        {"upgrade_25", [] { return zorv_art::upgrades::upgrade_icon(25); }},
        {"upgrade_26", [] { return zorv_art::upgrades::upgrade_icon(26); }},
        {"upgrade_27", [] { return zorv_art::upgrades::upgrade_icon(27); }},
        {"upgrade_28", [] { return zorv_art::upgrades::upgrade_icon(28); }},
        {"upgrade_29", [] { return zorv_art::upgrades::upgrade_icon(29); }},
        {"upgrade_30", [] { return zorv_art::upgrades::upgrade_icon(30); }},
        {"upgrade_31", [] { return zorv_art::upgrades::upgrade_icon(31); }},
        {"upgrade_32", [] { return zorv_art::upgrades::upgrade_icon(32); }},
        {"upgrade_33", [] { return zorv_art::upgrades::upgrade_icon(33); }},
        {"upgrade_34", [] { return zorv_art::upgrades::upgrade_icon(34); }},
        {"upgrade_35", [] { return zorv_art::upgrades::upgrade_icon(35); }},
        {"upgrade_36", [] { return zorv_art::upgrades::upgrade_icon(36); }},
        {"upgrade_37", [] { return zorv_art::upgrades::upgrade_icon(37); }},
        {"upgrade_38", [] { return zorv_art::upgrades::upgrade_icon(38); }},
        {"upgrade_39", [] { return zorv_art::upgrades::upgrade_icon(39); }},
        {"upgrade_40", [] { return zorv_art::upgrades::upgrade_icon(40); }},
        {"flag", [] { return squad_colours(zorv_art::flag_layers(false), {230, 70, 60}, {250, 200, 80}); }},
        {"flag_carried", [] { return squad_colours(zorv_art::flag_layers(true), {230, 70, 60}, {250, 200, 80}); }},
        {"flag_base", [] { return squad_colours(zorv_art::flag_base_layers(), {230, 70, 60}, {250, 200, 80}); }},
        {"tower", [] { return squad_colours(zorv_art::tower_layers(), {230, 70, 60}, {250, 200, 80}); }},
        {"health_5_3", [] { return health_bar(5, 3); }},
        {"item_boots", zorv_art::boots_item_image},
        {"item_shield", zorv_art::shield_item_image},
        {"item_payload", [] { return zorv_art::payload_item_image(false); }},
        {"item_payload_unshadowed", [] { return zorv_art::payload_item_image(true); }},
        {"item_care_package", zorv_art::care_package_item_image},
        {"sheet_board_objects", board_object_sheet},
        {"sheet_health_bars", health_sheet},
        {"sheet_icons", icon_sheet},
        {"sheet_upgrades", upgrade_sheet},
        {"sheet_upgrade_motifs", motif_sheet},
        {"sample_rig", [] { return sample_rig().model(); }},
        {"slime_body", [] { return zorv_art::slime_layers().body; }},
        {"slime_accent", [] { return zorv_art::slime_layers().accent; }},
        {"slime", [] { return flattened(zorv_art::slime_layers(), {120, 200, 90}); }},
        {"splat_0", [] { return flattened(zorv_art::splat_frames()[0], {120, 200, 90}); }},
        {"splat_1", [] { return flattened(zorv_art::splat_frames()[1], {120, 200, 90}); }},
        {"splat_2", [] { return flattened(zorv_art::splat_frames()[2], {120, 200, 90}); }},
        {"splat_3", [] { return flattened(zorv_art::splat_frames()[3], {120, 200, 90}); }},
        {"golem", [] { return flattened(zorv_art::volcanic::golem_layers(), {240, 110, 40}); }},
        {"cinder_crab", [] { return flattened(zorv_art::volcanic::cinder_crab_layers(), {240, 110, 40}); }},
        {"magma_toad", [] { return flattened(zorv_art::volcanic::magma_toad_layers(), {240, 110, 40}); }},
        {"magma_glob", [] { return film(zorv_art::volcanic::magma_glob_frames(), {240, 110, 40}, 4); }},
        {"hurled_rock", [] { return film(zorv_art::volcanic::hurled_rock_frames(), {240, 110, 40}, 4); }},
        {"rock_impact", [] { return film(zorv_art::volcanic::rock_impact_frames(), 4); }},
        {"magma_splash", [] { return film(zorv_art::volcanic::magma_splash_frames(), {240, 110, 40}, 4); }},
        {"golem_crumble", [] { return film(zorv_art::volcanic::golem_crumble_frames(), {240, 110, 40}, 3); }},
        {"pinch", [] { return film(zorv_art::volcanic::pinch_frames(), {240, 110, 40}, 4); }},
        {"crab_crack", [] { return film(zorv_art::volcanic::crab_crack_frames(), {240, 110, 40}, 3); }},
        {"toad_slump", [] { return film(zorv_art::volcanic::toad_slump_frames(), {240, 110, 40}, 3); }},
        {"yeti", [] { return flattened(zorv_art::tundra::yeti_layers(), {90, 170, 230}); }},
        {"frost_wisp", [] { return flattened(zorv_art::tundra::frost_wisp_layers(), {90, 170, 230}); }},
        {"snow_hare", [] { return flattened(zorv_art::tundra::snow_hare_layers(), {90, 170, 230}); }},
        {"frost", [] { return film(zorv_art::tundra::frost_frames(), 3); }},
        {"ice_crack", [] { return film(zorv_art::tundra::ice_crack_frames(), 3); }},
        {"snow_spray", [] { return film(zorv_art::tundra::snow_spray_frames(), 4); }},
        {"hare_kick", [] { return film(zorv_art::tundra::hare_kick_frames(), {90, 170, 230}, 4); }},
        {"hare_poof", [] { return film(zorv_art::tundra::hare_poof_frames(), {90, 170, 230}, 3); }},
        {"wisp_fade", [] { return film(zorv_art::tundra::wisp_fade_frames(), {90, 170, 230}, 3); }},
        {"yeti_collapse", [] { return film(zorv_art::tundra::yeti_collapse_frames(), {90, 170, 230}, 3); }},
        {"frost_breath_1", [] { return film(zorv_art::tundra::frost_breath_frames(1), {90, 170, 230}, 3); }},
        {"frost_breath_2", [] { return film(zorv_art::tundra::frost_breath_frames(2), {90, 170, 230}, 2); }},
        {"frost_breath_3", [] { return film(zorv_art::tundra::frost_breath_frames(3), {90, 170, 230}, 2); }},
        {"lurker", [] { return flattened(zorv_art::void_stage::lurker_layers(), {170, 110, 240}); }},
        {"phase_shade", [] { return flattened(zorv_art::void_stage::phase_shade_layers(), {170, 110, 240}); }},
        {"shardback", [] { return flattened(zorv_art::void_stage::shardback_layers(), {170, 110, 240}); }},
        {"shard", [] { return film(zorv_art::void_stage::shard_frames(), {170, 110, 240}, 4); }},
        {"phase_rift", [] { return film(zorv_art::void_stage::phase_rift_frames(), {170, 110, 240}, 3); }},
        {"abyss_fall", [] { return film(zorv_art::void_stage::abyss_fall_frames(), 3); }},
        {"lurker_implode", [] { return film(zorv_art::void_stage::lurker_implode_frames(), {170, 110, 240}, 3); }},
        {"shade_dissolve", [] { return film(zorv_art::void_stage::shade_dissolve_frames(), {170, 110, 240}, 3); }},
        {"crystal_shatter", [] { return film(zorv_art::void_stage::crystal_shatter_frames(), 3); }},
        {"shardback_shatter", [] { return film(zorv_art::void_stage::shardback_shatter_frames(), {170, 110, 240}, 3); }},
        {"tendril_0", [] { return film(zorv_art::void_stage::tendril_frames(0), {170, 110, 240}, 4); }},
        {"tendril_1", [] { return film(zorv_art::void_stage::tendril_frames(1), {170, 110, 240}, 3); }},
        {"tendril_2", [] { return film(zorv_art::void_stage::tendril_frames(2), {170, 110, 240}, 2); }},
        {"tendril_3", [] { return film(zorv_art::void_stage::tendril_frames(3), {170, 110, 240}, 2); }},
        {"rift_lightning", [] { return film(zorv_art::void_stage::rift_lightning_frames(), 2); }},
        {"quillhog", [] { return flattened(zorv_art::forest::quillhog_layers(), {120, 200, 90}); }},
        {"puffcap", [] { return flattened(zorv_art::forest::puffcap_layers(), {120, 200, 90}); }},
        {"quill", [] { return film(zorv_art::forest::quill_frames(), {120, 200, 90}, 4); }},
        {"spore_puff", [] { return film(zorv_art::forest::spore_puff_frames(), {120, 200, 90}, 2); }},
        {"quill_burst", [] { return film(zorv_art::forest::quill_burst_frames(), {120, 200, 90}, 3); }},
        {"puffcap_burst", [] { return film(zorv_art::forest::puffcap_burst_frames(), {120, 200, 90}, 3); }},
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
