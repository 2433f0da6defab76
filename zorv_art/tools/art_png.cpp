// Writes generated pictures as PNG so a person can look at them.
//   art_png --list               the names of the pictures it knows
//   art_png out.png NAME         one picture
//   art_png out.png NAME NAME…   a contact sheet of several, in rows, 4 pixels apart

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "png_write.hpp"
#include "terrain_pictures.hpp"
#include "zorv_art/preview.hpp"
#include "zorv_art/stream.hpp"
#include "zorv_art/terrain.hpp"
#include "zorv_art/tundra.hpp"
#include "zorv_art/void_stage.hpp"
#include "zorv_art/volcanic.hpp"
#include "sample_body.hpp"
#include "sample_rig.hpp"
#include "zorv_art/attacks.hpp"
#include "zorv_art/board_objects.hpp"
#include "zorv_art/capture.hpp"
#include "zorv_art/displacements.hpp"
#include "zorv_art/chassis.hpp"
#include "zorv_art/effect_frame.hpp"
#include "zorv_art/effects.hpp"
#include "zorv_art/gusts.hpp"
#include "zorv_art/hazards.hpp"
#include "zorv_art/hooks.hpp"
#include "zorv_art/forest.hpp"
#include "zorv_art/icons.hpp"
#include "zorv_art/items.hpp"
#include "zorv_art/lib.hpp"
#include "zorv_art/bots.hpp"
#include "zorv_art/robot.hpp"
#include "zorv_art/sculpt.hpp"
#include "zorv_art/statuses.hpp"
#include "zorv_art/upgrades.hpp"
#include "zorv_art/volleys.hpp"

namespace {

using zorv_art::Image;
using zorv_art::Rgba;

// A name and the way to make its picture. The name is a view, so it must point at text that
// outlives the table; string literals do. Lookup takes the first match, so a name used twice would
// hide the later entry.
struct Picture {
    std::string_view name;
    // Runs only when the picture is asked for, so listing names draws nothing. Nothing is cached
    // at this level: each call asks for the picture anew.
    std::function<Image()> make;
};

// Robot body pictures by kind name; "robots" puts all of them on one sheet.
const Picture kRobots[] = {
    {"artillery", zorv_art::bots::artillery},
    {"shield", zorv_art::bots::shield},
    {"nail", zorv_art::bots::nail},
    {"smoke", zorv_art::bots::smoke},
    {"torch", zorv_art::bots::torch},
    {"smack", zorv_art::bots::smack},
    {"dagger", zorv_art::bots::dagger},
    {"grapple", zorv_art::bots::grapple},
    {"boulder", zorv_art::bots::boulder},
    {"laser", zorv_art::bots::laser},
    {"freeze", zorv_art::bots::freeze},
    {"storm", zorv_art::bots::storm},
    {"fireball", zorv_art::bots::fireball},
    {"berserker", zorv_art::bots::berserker},
    {"taser", zorv_art::bots::taser},
    {"care_package", zorv_art::bots::care_package},
    {"lava_bomb", zorv_art::bots::lava_bomb},
    {"ice_bomb", zorv_art::bots::ice_bomb},
    {"ram", zorv_art::bots::ram},
    {"frost_cannon", zorv_art::bots::frost_cannon},
    {"shield_mortar", zorv_art::bots::shield_mortar},
    {"siphon", zorv_art::bots::siphon},
    {"flamethrower", zorv_art::bots::flamethrower},
    {"shockwave", zorv_art::bots::shockwave},
    {"scythe", zorv_art::bots::scythe},
    {"barricade", zorv_art::bots::barricade},
    {"crossbow", zorv_art::bots::marksmen::crossbow},
    {"sniper", zorv_art::bots::marksmen::sniper},
    {"dual_cannon", zorv_art::bots::dual_cannon},
    {"wind_tunnel", zorv_art::bots::wind_tunnel},
    {"swap", zorv_art::bots::displacers::swap},
    {"toss", zorv_art::bots::displacers::toss},
    {"chain_lightning", zorv_art::bots::bolt::chain_lightning},
    {"yoyo", zorv_art::bots::bolt::yoyo},
};

// Declared early because the sheet functions use it before its definition near the end.
Image contact_sheet(const std::vector<Image>& images);

Image robot_sheet() {
    std::vector<std::function<Image()>> jobs;
    // Copies only the callables; the drawing is left to render_all. A list of 34 images, one for
    // each entry of the table, makes a sheet of 6 columns and 6 rows, with the last two cells
    // empty.
    for (const Picture& p : kRobots) jobs.push_back(p.make);
    return contact_sheet(zorv_art::chassis::render_all(jobs, 4));
}

// Every robot kind's sprite as the board draws it, its tint layer in a squad blue.
Image sprite_set() {
    std::vector<std::function<Image()>> jobs;
    for (std::uint8_t k = 0; k < zorv_art::robot::kRobotKinds; ++k) {
        // k is captured by value because the jobs run after the loop has ended; a reference would
        // then point at a variable that no longer exists.
        jobs.push_back([k] {
            // The tint layer covers the body's orange parts, so it is drawn over the body.
            const zorv_art::robot::RobotLayers l = zorv_art::robot::Robot::layers({k});
            // Starts from a copy of the body and recolours it in place, so the body shows wherever
            // the tint layer is transparent. The order is the reverse of the one in flattened,
            // where the body covers the accent.
            Image out = l.body;
            const zorv_art::Rgb tint{70, 140, 255};
            // Pixels are four bytes, red, green, blue and alpha, and one offset serves both
            // layers, so they must be of equal size.
            for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
                if (l.accent.pixels[i + 3] == 0) continue;
                // A tint channel is scaled by the layer's value: 255 gives the tint itself, and
                // 200 with red 70 gives 14000 / 255, cut to 54. The product is an int, so it
                // cannot overflow before the division. Alpha is left as the body has it, so a
                // tinted pixel is only as visible as the body beneath it.
                for (std::size_t c = 0; c < 3; ++c) out.pixels[i + c] = static_cast<std::uint8_t>(l.accent.pixels[i + c] * tint[c] / 255);
            }
            return out;
        });
    }
    return contact_sheet(zorv_art::chassis::render_all(jobs, 4));
}

// Shows value_noise directly as grey. A larger scale stretches the pattern, as pixels that many
// apart are one unit apart in the noise: with 14, 28 pixels span two units.
Image noise_picture(std::uint32_t seed, float scale) {
    return zorv_art::effect_frame(128, [=](float dx, float dy, std::uint32_t, std::uint32_t) -> std::optional<Rgba> {
        const float n = zorv_art::value_noise(dx / scale, dy / scale, seed);
        // Scales the noise to a grey level; 0.5 becomes 127.5 before the cast. The same byte in
        // all three colour channels keeps the picture neutral, and full alpha leaves no pixel
        // see-through.
        const auto v = engine::saturating_cast<std::uint8_t>(n * 255.0f);
        return Rgba{v, v, v, 255};
    });
}

// Two-layer art as it looks drawn: the accent multiplied by a tint, the body over it.
Image flattened(const zorv_art::Layers& layers, zorv_art::Rgb tint) {
    // Takes the accent with its own alpha as the base. The body is then laid over it, so the two
    // layers must have the same size: one byte offset indexes both.
    Image out = layers.accent;
    for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
        // Grey 230 with the tint (240, 110, 40) comes out as (216, 99, 36), each product divided
        // by 255 and cut down. Accent alpha is not touched, so partly transparent accent pixels
        // stay so.
        for (std::size_t k = 0; k < 3; ++k) out.pixels[i + k] = static_cast<std::uint8_t>(out.pixels[i + k] * tint[k] / 255);
        // A body pixel with any alpha at all replaces the accent whole, alpha included. There is
        // no blending here, so a half transparent body pixel stays half transparent and the accent
        // beneath it is lost.
        if (layers.body.pixels[i + 3] != 0) {
            for (std::size_t k = 0; k < 4; ++k) out.pixels[i + k] = layers.body.pixels[i + k];
        }
    }
    return out;
}

Image dither_picture() {
    return zorv_art::effect_frame(128, [](float dx, float, std::uint32_t x, std::uint32_t y) -> std::optional<Rgba> {
        // Turns the offset from the middle into a ramp across the picture: -64 gives 0, 0 gives
        // 0.5 and 64 gives 1. The pixel's own x and y go along as well, because a dither pattern
        // depends on the place in the grid and not only on the value.
        return zorv_art::dithered(zorv_art::COBALT, (dx + 64.0f) / 128.0f, x, y);
    });
}

Image contact_sheet(const std::vector<Image>& images);

// Small pictures blown up by whole pixels so a person can read them.
Image enlarged(const Image& image, std::uint32_t k) {
    // The size grows by the whole factor k in both directions, so k is expected to be 1 or more. A
    // 24 by 24 frame at 4 becomes 96 by 96.
    Image out = Image::blank(image.width * k, image.height * k);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        // Integer division maps each block of k by k output pixels to one source pixel: at 4,
        // columns 0 to 3 read column 0 and columns 4 to 7 read column 1. No colours are mixed, so
        // edges stay hard and alpha is kept.
        for (std::uint32_t x = 0; x < out.width; ++x) out.set(x, y, image.at(x / k, y / k));
    }
    return out;
}

// An animation's frames in one row, enlarged, on a light backdrop so outlines and glows show.
Image film(const std::vector<Image>& frames, std::uint32_t k) {
    // Width is a sum and height a maximum, since the frames stand side by side and may differ in
    // size.
    std::uint32_t w = 0, h = 0;
    for (const Image& f : frames) w += f.width * k + 4, h = std::max(h, f.height * k);
    // Each frame has already added a gap of 4 after itself; the extra 4 is the left margin and the
    // 8 are margins above and below. Four 24 by 24 frames at 4 give 4 * 100 + 4 = 404 by 104
    // pixels.
    Image out = Image::blank(w + 4, h + 8);
    // Every pixel starts opaque, which is what lets the mixing below ignore the alpha of what lies
    // underneath.
    for (std::size_t i = 0; i < out.pixels.size(); i += 4) out.pixels[i] = 200, out.pixels[i + 1] = 200, out.pixels[i + 2] = 210, out.pixels[i + 3] = 255;
    std::uint32_t ox = 4;
    for (const Image& f : frames) {
        // Enlarging comes before mixing, so the gaps of 4 are in final pixels and do not grow with
        // k.
        const Image big = enlarged(f, k);
        for (std::uint32_t y = 0; y < big.height; ++y) {
            for (std::uint32_t x = 0; x < big.width; ++x) {
                const Rgba c = big.at(x, y);
                // A fully transparent pixel would mix to the backdrop anyway, so it is skipped.
                if (c[3] == 0) continue;
                const Rgba under = out.at(ox + x, 4 + y);
                Rgba mixed{};
                // Ordinary blending by alpha in whole numbers: white at alpha 150 over the
                // backdrop's 200 is (38250 + 21000) / 255, cut to 232. This is where film differs
                // from contact_sheet, which copies pixels as they are.
                for (std::size_t j = 0; j < 3; ++j) mixed[j] = static_cast<std::uint8_t>((c[j] * c[3] + under[j] * (255 - c[3])) / 255);
                mixed[3] = 255;
                out.set(ox + x, 4 + y, mixed);
            }
        }
        // Advances by the enlarged width and the gap, the same amount counted for this frame in
        // the total, so the last frame ends 4 pixels before the right edge.
        ox += big.width + 4;
    }
    return out;
}

// The overload for two-layer frames tints and flattens each one, then hands the plain images to
// the film above. Which one is called follows from the arguments: table entries for plain
// animations pass no tint.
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
    // The loop variable is a reference, so each icon is replaced in the list itself. enlarged
    // finishes a new image before the assignment, so the old one can be read and replaced in one
    // statement. Twenty icons make 5 columns and 4 rows.
    for (Image& i : all) i = enlarged(i, 8);
    return contact_sheet(all);
}

// One layer (0 back, 1 front) of a hazard's loop, the frames side by side.
Image hazard_layer_sheet(zorv_art::hazards::TileEffect kind, std::size_t layer) {
    std::vector<Image> all;
    // A frame is indexed by layer, and the picture table passes only 0 or 1. The frames keep the
    // order and size in which they arrive.
    for (const zorv_art::hazards::HazardFrame& f : zorv_art::hazards::frames(kind)) all.push_back(f[layer]);
    return contact_sheet(all);
}

Image upgrade_sheet() {
    std::vector<Image> all;
    // Runs over 0 to 40 inclusive, the same range as the entries upgrade_0 to upgrade_40 in the
    // picture table; a further effect has to be added in both places. The 41 icons fill 7 columns
    // and 6 rows, the last row one short.
    for (std::uint8_t effect = 0; effect <= 40; ++effect) {
        all.push_back(enlarged(zorv_art::upgrades::upgrade_icon(effect), 6));
    }
    return contact_sheet(all);
}

Image motif_sheet() {
    std::vector<Image> all;
    // Relies on the Motif values running from 0 without gaps up to kMotifs - 1, because each index
    // is cast straight to the enum.
    for (std::size_t m = 0; m < zorv_art::upgrades::kMotifs; ++m) {
        all.push_back(enlarged(zorv_art::upgrades::motif_image(static_cast<zorv_art::upgrades::Motif>(m)), 6));
    }
    return contact_sheet(all);
}

// Three-layer art as the board draws it: layers 1 and 2 multiplied by the squad's colours,
// each layer over the ones before it.
Image squad_colours(const zorv_art::SquadLayers& layers, zorv_art::Rgb first, zorv_art::Rgb second) {
    // Layer 0 keeps its own colours and is the base. Layers 1 and 2 are then laid on in turn, so
    // where both cover a pixel layer 2 wins.
    Image out = layers[0];
    const zorv_art::Rgb tints[] = {first, second};
    for (std::size_t layer = 1; layer < 3; ++layer) {
        // Each layer is read at the base's byte offsets, so all three must share one size.
        const Image& from = layers[layer];
        for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
            if (from.pixels[i + 3] == 0) continue;
            for (std::size_t k = 0; k < 3; ++k) {
                // tints is counted from 0 and the coloured layers from 1, hence layer - 1: layer 1
                // takes the first colour and layer 2 the second. A grey of 200 with the gold (250,
                // 200, 80) gives (196, 156, 62).
                out.pixels[i + k] = static_cast<std::uint8_t>(from.pixels[i + k] * tints[layer - 1][k] / 255);
            }
            // Alpha comes from the covering layer too, so a coloured pixel shows even where the
            // base is empty. sprite_set has no such step and keeps the body's alpha.
            out.pixels[i + 3] = from.pixels[i + 3];
        }
    }
    return out;
}

// A health bar as drawn: the fill in a bar colour, the frame over it.
Image health_bar(std::uint8_t maximum, std::uint8_t current) {
    const zorv_art::HealthBar bar = zorv_art::health_layers(maximum, current);
    // Fill and frame are read at the offsets of this 96 by 16 image, so health_layers has to
    // return layers of that size.
    Image out = Image::blank(96, 16);
    for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
        const zorv_art::Rgb colour = {90, 210, 110};
        // Holds the mixed pixel as floats, with the colour weighted by alpha while the two layers
        // are put together, and starts as fully transparent black.
        float rgb[3] = {0, 0, 0}, alpha = 0;
        // Any fill alpha above 0 counts as solid. The bar colour is multiplied in as with the
        // other tints, but kept as a float so that nothing is cut off until the end.
        if (bar.fill.pixels[i + 3] != 0) {
            for (std::size_t k = 0; k < 3; ++k) rgb[k] = bar.fill.pixels[i + k] * colour[k] / 255.0f;
            alpha = 1;
        }
        const float a = bar.frame.pixels[i + 3] / 255.0f;
        // Lays the frame over the fill: with a frame alpha of 51, a is 0.2, so a black frame pixel
        // over a fill green of 210 leaves about 168.
        for (std::size_t k = 0; k < 3; ++k) rgb[k] = rgb[k] * (1 - a) + bar.frame.pixels[i + k] * a;
        // A solid fill keeps alpha at 1 whatever the frame adds; without fill the result is simply
        // a.
        alpha = alpha + a * (1 - alpha);
        // Takes the alpha weight out again, since the image stores plain colour. With no fill and
        // a frame pixel of 100 at half alpha, the weighted colour is 50, and 50 / 0.5 is 100. A
        // fully empty pixel has alpha 0 and is written as 0 to avoid the division.
        for (std::size_t k = 0; k < 3; ++k) out.pixels[i + k] = static_cast<std::uint8_t>(alpha > 0 ? rgb[k] / alpha : 0);
        out.pixels[i + 3] = static_cast<std::uint8_t>(alpha * 255);
    }
    return out;
}

Image board_object_sheet() {
    // The same two colours as in the single entries for flag, flag_carried, flag_base and tower,
    // which write them out again; change them together to keep sheet and single pictures alike.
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
    // Only the layered objects need colours; by this point all nine are plain images, so one loop
    // can enlarge them. They fill a sheet of 3 by 3.
    for (Image& i : all) i = enlarged(i, 4);
    return contact_sheet(all);
}

Image health_sheet() {
    std::vector<Image> all;
    for (std::uint8_t m : {1, 2, 3, 5, 7, 12, 20}) {
        // Shows each maximum empty, at half and full. Halving drops the remainder, so 5 gives 2,
        // and a maximum of 1 gives 0 and shows the empty bar twice. The casts give all three
        // values the one type that the braced list needs, as m / 2 is an int.
        for (std::uint8_t c : {std::uint8_t{0}, std::uint8_t(m / 2), m}) all.push_back(enlarged(health_bar(m, c), 3));
    }
    // Seven maxima with three bars each are 21 images in 5 columns, so the groups of three run on
    // across the rows.
    return contact_sheet(all);
}

// The one list behind both --list and the lookup by name. It hands out a reference to a static
// vector, so every call sees the same elements and iterators from different calls can be compared,
// as main does.
const std::vector<Picture>& pictures() {
    // Built on the first call without drawing, because the entries hold functions and not images.
    // The first number of a terrain, stream, fall, source or preview call picks the stage: 0
    // forest, 1 volcanic, 2 tundra, 3 void; for plateaus it is the third, after the two sizes.
    // Stream tiles, falls and sources add the material: 1 water, 2 lava, 3 ice, 4 abyss. Names and
    // numbers are matched by hand, so a new entry has to keep the pairing.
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
                 // Dividing by 8 makes the 128 pixel frame 16 noise units wide and high, so a
                 // pattern with a shorter period is seen repeating.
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
        {"effect_pow", [] { return contact_sheet(zorv_art::pow_frames()); }},
        {"effect_blast", [] { return contact_sheet(zorv_art::blast_frames()); }},
        {"effect_muzzle", [] { return contact_sheet(zorv_art::muzzle_frames()); }},
        {"effect_shell", [] { return contact_sheet(zorv_art::shell_frames()); }},
        {"effect_puff", [] { return contact_sheet(zorv_art::puff_frames()); }},
        {"effect_gust", [] { return contact_sheet(zorv_art::gust_frames()); }},
        {"effect_slash", [] { return contact_sheet(zorv_art::slash_frames()); }},
        {"effect_rubble", [] { return contact_sheet(zorv_art::rubble_frames()); }},
        {"effect_shockwave", [] { return contact_sheet(zorv_art::shockwave_frames()); }},
        {"effect_smears", [] {
             const auto smears = zorv_art::smear_images();
             std::vector<Image> all;
             // Enlarged before they go on the sheet, because contact_sheet copies pixels one to
             // one.
             for (const Image& i : smears) all.push_back(enlarged(i, 4));
             return contact_sheet(all);
         }},
        {"effect_pickup", [] { return contact_sheet(zorv_art::pickup_frames()); }},
        {"effect_repair", [] { return contact_sheet(zorv_art::repair_frames()); }},
        {"effect_shield_up", [] { return contact_sheet(zorv_art::shield_up_frames()); }},
        {"effect_shield_bubble", [] { return zorv_art::shield_bubble_image(); }},
        {"effect_shield_break", [] { return contact_sheet(zorv_art::shield_break_frames()); }},
        {"attack_smack", [] { return contact_sheet(zorv_art::attacks::smack_frames()); }},
        {"attack_cleave", [] { return contact_sheet(zorv_art::attacks::cleave_frames()); }},
        {"attack_whip", [] { return contact_sheet(zorv_art::attacks::whip_frames()); }},
        {"attack_spin", [] { return contact_sheet(zorv_art::attacks::spin_frames()); }},
        {"attack_flame", [] { return contact_sheet(zorv_art::attacks::flame_frames()); }},
        {"attack_frost_blast", [] { return contact_sheet(zorv_art::attacks::frost_blast_frames()); }},
        {"attack_fireball_burst", [] { return contact_sheet(zorv_art::attacks::fireball_burst_frames()); }},
        {"attack_magma_burst", [] { return contact_sheet(zorv_art::attacks::magma_burst_frames()); }},
        {"attack_ice_burst", [] { return contact_sheet(zorv_art::attacks::ice_burst_frames()); }},
        {"attack_smoke_burst", [] { return contact_sheet(zorv_art::attacks::smoke_burst_frames()); }},
        {"attack_boulder_thud", [] { return contact_sheet(zorv_art::attacks::boulder_thud_frames()); }},
        {"volley_bolt", [] { return contact_sheet(zorv_art::volleys::bolt_frames()); }},
        {"volley_tracer", [] { return contact_sheet(zorv_art::volleys::tracer_frames()); }},
        {"volley_bolt_hit", [] { return contact_sheet(zorv_art::volleys::bolt_hit_frames()); }},
        {"volley_round_hit", [] { return contact_sheet(zorv_art::volleys::round_hit_frames()); }},
        {"volley_bolt_stuck", [] { return contact_sheet(zorv_art::volleys::bolt_stuck_frames()); }},
        {"volley_scope_glint", [] { return contact_sheet(zorv_art::volleys::scope_glint_frames()); }},
        {"volley_sniper_flash", [] { return contact_sheet(zorv_art::volleys::sniper_flash_frames()); }},
        {"attack_nail", [] { return contact_sheet(zorv_art::attacks::nail_frames()); }},
        {"attack_nail_hit", [] { return contact_sheet(zorv_art::attacks::nail_hit_frames()); }},
        {"attack_nail_stuck", [] { return contact_sheet(zorv_art::attacks::nail_stuck_frames()); }},
        {"attack_fireball", [] { return contact_sheet(zorv_art::attacks::fireball_frames()); }},
        {"attack_ice_bomb", [] { return contact_sheet(zorv_art::attacks::ice_bomb_frames()); }},
        {"attack_magma_bomb", [] { return contact_sheet(zorv_art::attacks::magma_bomb_frames()); }},
        {"attack_canister", [] { return contact_sheet(zorv_art::attacks::canister_frames()); }},
        {"attack_parachute", [] { return contact_sheet(zorv_art::attacks::parachute_frames()); }},
        {"attack_package_land", [] { return contact_sheet(zorv_art::attacks::package_land_frames()); }},
        {"attack_boulder", [] { return contact_sheet(zorv_art::attacks::boulder_frames()); }},
        {"attack_beam", [] { return contact_sheet(zorv_art::attacks::beam_frames()); }},
        {"attack_beam_hit", [] { return contact_sheet(zorv_art::attacks::beam_hit_frames()); }},
        {"attack_laser_charge", [] { return contact_sheet(zorv_art::attacks::laser_charge_frames()); }},
        {"attack_jolt", [] { return contact_sheet(zorv_art::attacks::jolt_frames()); }},
        {"attack_storm_cloud", [] { return contact_sheet(zorv_art::attacks::storm_cloud_frames()); }},
        {"attack_lightning", [] { return contact_sheet(zorv_art::attacks::lightning_frames()); }},
        {"attack_yoyo", [] { return contact_sheet(zorv_art::attacks::bolt::yoyo_frames()); }},
        {"attack_yoyo_string", [] { return enlarged(zorv_art::attacks::bolt::yoyo_string_frames()[0], 8); }},
        {"attack_chain_arc", [] { return contact_sheet(zorv_art::attacks::bolt::chain_arc_frames()); }},
        {"hazard_smoke_back", [] { return hazard_layer_sheet(zorv_art::hazards::TileEffect::Smoke, 0); }},
        {"hazard_smoke_front", [] { return hazard_layer_sheet(zorv_art::hazards::TileEffect::Smoke, 1); }},
        {"hazard_fire_back", [] { return hazard_layer_sheet(zorv_art::hazards::TileEffect::Fire, 0); }},
        {"hazard_fire_front", [] { return hazard_layer_sheet(zorv_art::hazards::TileEffect::Fire, 1); }},
        {"hazard_pips", [] {
             std::vector<Image> all;
             for (const auto kind : {zorv_art::hazards::TileEffect::Smoke, zorv_art::hazards::TileEffect::Fire}) {
                 // Counts start at 1, so there is no picture for zero pips. Six for smoke and then
                 // six for fire make 12 images in 4 columns: the smoke ones end halfway through
                 // the second row.
                 for (std::uint8_t n = 1; n <= 6; ++n) all.push_back(enlarged(zorv_art::hazards::tile_effect_pips_image(kind, n), 6));
             }
             return contact_sheet(all);
         }},
        {"hazard_burn", [] { return contact_sheet(zorv_art::hazards::burn_frames()); }},
        {"hazard_douse", [] { return contact_sheet(zorv_art::hazards::douse_frames()); }},
        {"hazard_steam", [] { return contact_sheet(zorv_art::hazards::steam_frames()); }},
        {"hazard_ignite", [] { return contact_sheet(zorv_art::hazards::ignite_frames()); }},
        {"hazard_burn_tick", [] { return contact_sheet(zorv_art::hazards::burn_tick_frames()); }},
        {"gust_gust_front", [] { return contact_sheet(zorv_art::gusts::gust_front_frames()); }},
        {"gust_twin_shell", [] { return contact_sheet(zorv_art::gusts::twin_shell_frames()); }},
        {"gust_wind_streak", [] { return contact_sheet(zorv_art::gusts::wind_streak_frames()); }},
        {"hook_hook", [] { return contact_sheet(zorv_art::hooks::hook_frames()); }},
        {"hook_rope", [] { return contact_sheet(zorv_art::hooks::rope_frames()); }},
        {"hook_stab", [] { return contact_sheet(zorv_art::hooks::stab_frames()); }},
        {"hook_hook_bite", [] { return contact_sheet(zorv_art::hooks::hook_bite_frames()); }},
        {"displace_swap_gate", [] { return contact_sheet(zorv_art::displacements::swap_gate_frames()); }},
        {"displace_toss_slam", [] { return contact_sheet(zorv_art::displacements::toss_slam_frames()); }},
        {"capture_plus_one", [] { return contact_sheet(zorv_art::capture::plus_one_frames()); }},
        {"capture_area_tiles", [] {
             // Every combination of bordered edges, one row of eight pulse frames each.
             std::vector<Image> rows;
             for (unsigned m = 0; m < 16; ++m) {
                 // The four low bits of m fill the four edge fields in their declared order: m = 5
                 // sets the first and the third, 0 none and 15 all. Counting m from 0 to 15
                 // therefore meets every combination once.
                 const zorv_art::CaptureEdges edges{(m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0};
                 const std::vector<Image> frames = zorv_art::capture::area_tile_frames(edges, zorv_art::capture::kGreyPalette);
                 // Room for 8 frames of 88 by 44 with a gap of 4 after each, so 92 is the step
                 // from one to the next and the strip is 736 pixels wide. The loops copy exactly
                 // that area and need at least 8 frames of at least that size.
                 Image row = Image::blank(8 * 92, 44);
                 for (std::uint32_t f = 0; f < 8; ++f) {
                     for (std::uint32_t y = 0; y < 44; ++y) {
                         for (std::uint32_t x = 0; x < 88; ++x) row.set(f * 92 + x, y, frames[f].at(x, y));
                     }
                 }
                 rows.push_back(row);
             }
             // The 16 strips are treated as ordinary images, so the sheet has 4 columns of them; m
             // runs along each row first, with 0 to 3 on top.
             return contact_sheet(rows);
         }},
        {"capture_pennants", [] {
             std::vector<Image> all;
             // Four shades from dark to light. One palette serves for all three tags, so
             // differences between the groups come from the tag alone.
             const zorv_art::capture::CapturePalette red = {{{90, 20, 20}, {150, 40, 40}, {210, 70, 60}, {250, 130, 110}}};
             for (const auto tag : {zorv_art::capture::PennantTag::Whole, zorv_art::capture::PennantTag::EmptyCloth,
                                    zorv_art::capture::PennantTag::ClothInside}) {
                 for (const Image& f : zorv_art::capture::area_pennant_frames({tag, red})) all.push_back(enlarged(f, 4));
             }
             return contact_sheet(all);
         }},
        {"status_frozen", [] { return zorv_art::statuses::frozen_image(); }},
        {"status_freeze", [] { return contact_sheet(zorv_art::statuses::freeze_frames()); }},
        {"status_thaw", [] { return contact_sheet(zorv_art::statuses::thaw_frames()); }},
        {"status_angry", [] { return contact_sheet(zorv_art::statuses::angry_frames()); }},
        {"status_discharge", [] { return contact_sheet(zorv_art::statuses::discharge_frames()); }},
        {"status_paralyzed", [] { return contact_sheet(zorv_art::statuses::paralyzed_frames()); }},
        {"status_angry_aura", [] {
             const Image body = sample_body();
             std::vector<Image> all;
             for (const Image& f : zorv_art::statuses::angry_aura_frames(body)) {
                 // A fresh copy for each frame, so no aura is left over from the frame before.
                 Image shown = body;  // the aura drawn behind the body it hugs
                 for (std::size_t i = 0; i < shown.pixels.size(); i += 4) {
                     // Only where the body is fully transparent does the aura come through; a
                     // partly transparent body pixel is kept as it is, unmixed. Whole pixels of
                     // four bytes are copied at the same offset, so an aura frame must have the
                     // body's size.
                     if (shown.pixels[i + 3] == 0) std::copy_n(f.pixels.begin() + i, 4, shown.pixels.begin() + i);
                 }
                 all.push_back(shown);
             }
             return contact_sheet(all);
         }},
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
    // Filled once by a lambda that is called on the spot. It needs no capture because all is
    // static, and it copies all because that vector is const.
    static const std::vector<Picture> with_robots = [] {
        std::vector<Picture> out = all;
        // The robot kinds keep their bare names, such as shield or nail, beside prefixed ones like
        // item_shield. As the first match wins, a kind whose name already stands in all would be
        // hidden.
        out.insert(out.end(), std::begin(kRobots), std::end(kRobots));
        out.push_back({"robots", robot_sheet});
        out.push_back({"sprite_set", sprite_set});
        // The position of a name is the index given to stored_picture, so the order here has to
        // follow that of the stored pictures and cannot be sorted or regrouped freely.
        const char* stored[] = {"punch", "cannon", "air", "sword", "push"};
        for (std::size_t k = 0; k < std::size(stored); ++k) {
            // k is captured by value since the lambda outlives the loop. The name stays valid too:
            // stored is a local array, but its elements point at string literals. Decoding waits
            // until the picture is asked for.
            out.push_back({stored[k], [k] { return zorv_art::robot::decode_stored_picture(zorv_art::robot::stored_picture(k)); }});
        }
        return out;
    }();
    return with_robots;
}

Image contact_sheet(const std::vector<Image>& images) {
    // As near to a square as whole columns allow: 5 images give a root of 2.24, so 3 columns, and
    // 9 give exactly 3. There has to be at least one image, since none would give 0 columns and
    // the row count divides by that.
    const auto columns = static_cast<std::uint32_t>(std::ceil(std::sqrt(static_cast<double>(images.size()))));
    std::uint32_t cell_w = 0, cell_h = 0;
    // All cells share the largest width and the largest height, which may come from different
    // images, so one large picture spreads out the whole sheet.
    for (const Image& i : images) cell_w = std::max(cell_w, i.width), cell_h = std::max(cell_h, i.height);
    // Adding columns - 1 rounds the division up, so a part row still gets its place: (5 + 2) / 3
    // is 2.
    const auto rows = static_cast<std::uint32_t>((images.size() + columns - 1) / columns);
    // Each cell brings a gap of 4 on its right and below it, and the added 4 is the margin on the
    // left and top. Five 32 by 32 images make a sheet of 3 * 36 + 4 = 112 by 2 * 36 + 4 = 76.
    Image sheet = Image::blank(columns * (cell_w + 4) + 4, rows * (cell_h + 4) + 4);
    for (std::size_t k = 0; k < images.size(); ++k) {
        // The remainder gives the column and the quotient the row, so images fill the rows from
        // the left in list order. With five 32 by 32 images, index 4 lands in column 1 of row 1,
        // at (40, 40).
        const std::uint32_t ox = 4 + static_cast<std::uint32_t>(k % columns) * (cell_w + 4);
        const std::uint32_t oy = 4 + static_cast<std::uint32_t>(k / columns) * (cell_h + 4);
        for (std::uint32_t y = 0; y < images[k].height; ++y) {
            // Pixels are copied with their alpha and not mixed, so transparent parts stay
            // transparent on the sheet. An image smaller than its cell sits in the top left
            // corner.
            for (std::uint32_t x = 0; x < images[k].width; ++x) sheet.set(ox + x, oy + y, images[k].at(x, y));
        }
    }
    return sheet;
}

bool write_png(const std::string& path, const Image& image) {
    // Encoding is finished before the file is opened. An empty result is taken below as a failure.
    const std::vector<std::uint8_t> bytes = png_write::encode(image);
    // Binary mode matters on Windows, where text mode would alter newline bytes within the PNG. An
    // existing file of that name is emptied at this point, before anything is known about the
    // write.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // With an item size of 1, fwrite returns the number of bytes taken, so anything less than the
    // full size counts as failure.
    const bool written = !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close comes first in the condition so that the file is closed even when writing failed.
    // Its result counts as well, because buffered bytes may be handed over only now, and a full
    // disk can show up here first.
    return std::fclose(file) == 0 && written;
}

}  // namespace

// Exits with 0 on success, 2 when the arguments are wrong or a name is unknown, and 1 when the
// picture cannot be written. The output file is not touched until every name has been found and
// drawn.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Only a lone --list is the listing command. Followed by other words it is taken as the output
    // path like any first argument.
    if (args.size() == 1 && args[0] == "--list") {
        // A string_view need not end in a null character, so the length is passed along with the
        // pointer; printf wants it as an int.
        for (const Picture& p : pictures()) std::printf("%.*s\n", static_cast<int>(p.name.size()), p.name.data());
        return 0;
    }
    // An output path without a name also ends here, since at least one picture is needed; this
    // keeps the image list below from staying empty.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: art_png --list | art_png OUT.png NAME [NAME...]\n");
        return 2;
    }
    std::vector<Image> images;
    for (std::size_t k = 1; k < args.size(); ++k) {
        // Compares the argument with the name of each entry in turn and stops at the first match.
        // Matching is exact, case included.
        const auto found = std::ranges::find(pictures(), args[k], &Picture::name);
        if (found == pictures().end()) {
            std::fprintf(stderr, "no picture is named %s (see --list)\n", args[k].c_str());
            return 2;
        }
        // Pictures are drawn in the order of the arguments, and a name given twice is drawn and
        // shown twice. A misspelt later name is noticed only after the earlier pictures are made.
        images.push_back(found->make());
    }
    // A single picture is written at its own size with no margin; the gaps appear only from two
    // pictures on.
    const Image out = images.size() == 1 ? images[0] : contact_sheet(images);
    // fopen makes no folders, so a path into a missing one ends here.
    if (!write_png(args[0], out)) {
        std::fprintf(stderr, "the picture could not be written to %s\n", args[0].c_str());
        return 1;
    }
    return 0;
}
