/*
 * Paints simple shapes pixel by pixel, stores them as images and enters their handles in a sprite
 * bank, so that code drawing from the bank finds pictures where it looks. The shape helpers all go
 * through one painting function that asks a callback for the colour at each pixel. One function
 * then fills the bank: figures and status overlays first, then board pieces, tile effects, effect
 * books and health bars. Lists are emptied or replaced before they are filled, so a second call
 * doesn't lengthen them. The order matters for the effects, because two fields copy frames from
 * books filled before them.
 */
#pragma once
// Plain pictures for the figure, piece and effect fields of a test's sprite bank: flat ellipses
// and rings in strong colours at the sizes the builders draw them, made in a moment instead of
// the start-up art.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/assets.hpp"
#include "engine/check.hpp"
#include "zorv_art/board_objects.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen {
namespace figure_bank {

struct Rgba {
    std::uint8_t r, g, b, a;
};

// The callback gets a position in pixels and returns a colour, or nothing to leave the pixel fully
// transparent.
template <class F>
inline engine::Image paint(std::uint32_t w, std::uint32_t h, F&& colour_at) {
    engine::Image image = engine::Image::filled(w, h, 0, 0, 0, 0);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // The half pixel moves the sample to the pixel's middle, so a shape centred at half
            // the picture's width comes out symmetrical.
            const std::optional<Rgba> c = colour_at(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            if (!c) continue;
            // Rows follow one another with four bytes to a pixel: in a picture 48 wide, x = 2 and
            // y = 1 start at (48 + 2) * 4 = 200.
            const std::size_t at = (std::size_t{y} * w + x) * 4;
            image.rgba[at] = c->r, image.rgba[at + 1] = c->g, image.rgba[at + 2] = c->b, image.rgba[at + 3] = c->a;
        }
    return image;
}

// Distance of (x, y) from the ellipse centre in units of its radii.
inline float reach(float x, float y, float cx, float cy, float rx, float ry) {
    // The result is 0 at the centre, 1 on the outline and more outside, so both radii must be
    // above zero.
    const float u = (x - cx) / rx, v = (y - cy) / ry;
    return std::sqrt(u * u + v * v);
}

inline engine::Image ellipse(std::uint32_t w, std::uint32_t h, float cx, float cy, float rx, float ry, Rgba fill,
                      Rgba rim = {20, 24, 28, 255}) {
    return paint(w, h, [&](float x, float y) -> std::optional<Rgba> {
        const float d = reach(x, y, cx, cy, rx, ry);
        if (d > 1.0f) return std::nullopt;
        // The rim is 2 px thick along the shorter radius and wider along the longer one: radii 16
        // and 24 give a band of 0.125, so 2 px across and 3 px up. With a radius under 2 the whole
        // shape becomes rim, so thin poles pass the same colour twice.
        return d > 1.0f - 2.0f / std::min(rx, ry) ? rim : fill;
    });
}

// The band lies half inside and half outside the radius, so radius plus half the width must fit
// into half the side or the ring is cut off.
inline engine::Image ring(std::uint32_t side, float radius, float width, Rgba colour) {
    const float c = static_cast<float>(side) / 2.0f;
    return paint(side, side, [&](float x, float y) -> std::optional<Rgba> {
        const float d = std::hypot(x - c, y - c);
        if (std::fabs(d - radius) > width / 2.0f) return std::nullopt;
        return colour;
    });
}

}  // namespace figure_bank

inline void add_placeholder_figures(Sprites& sprites, engine::Assets<engine::Image>& images) {
    using namespace figure_bank;
    constexpr Rgba kWhite{255, 255, 255, 255};
    for (std::size_t k = 0; k < ROBOT_KINDS; ++k) {
        // A body a little wider or taller by kind, so kinds tell apart.
        const float wide = 16.0f + static_cast<float>(k % 4) * 2.0f;
        sprites.bodies[k] = images.add(ellipse(86, 86, 43.0f, 50.0f, wide, 24.0f, kWhite));
        // The rim is passed as white too, which replaces the dark default and leaves a plain white
        // shape.
        sprites.accents[k] = images.add(ellipse(86, 86, 43.0f, 40.0f, 11.0f, 6.0f, kWhite, kWhite));
        auto& aura = sprites.angry_auras[k];
        aura.clear();
        for (int f = 0; f < 4; ++f)
            aura.push_back(images.add(ring(86, 30.0f + 2.0f * static_cast<float>(f), 3.0f, {255, 90, 60, 200})));
    }
    sprites.creatures.clear();
    // The list is filled in kind order, so a creature kind's number is its index here.
    for (std::size_t c = 0; c < zorv_rules::rules::kCreatureKinds; ++c) {
        const float tall = 16.0f + static_cast<float>(c % 3) * 4.0f;
        sprites.creatures.emplace_back(images.add(ellipse(86, 86, 43.0f, 52.0f, 22.0f, tall, {200, 200, 200, 255})),
                                       images.add(ellipse(86, 86, 43.0f, 44.0f, 8.0f, 8.0f, kWhite, kWhite)));
    }
    sprites.burn.clear();
    // The flame's vertical radius grows from 8 to 12 around y = 18, so the last frame just reaches
    // the bottom edge at 30.
    for (int f = 0; f < 3; ++f)
        sprites.burn.push_back(images.add(ellipse(60, 30, 30.0f, 18.0f, 24.0f, 8.0f + 2.0f * static_cast<float>(f),
                                                  {255, 140, 40, 190}, {255, 210, 80, 220})));
    sprites.paralyzed.clear();
    for (int f = 0; f < 2; ++f)
        sprites.paralyzed.push_back(images.add(ring(96, 34.0f + 4.0f * static_cast<float>(f), 2.0f, {250, 230, 100, 230})));
    sprites.frozen = images.add(ellipse(96, 96, 48.0f, 52.0f, 30.0f, 32.0f, {170, 220, 255, 110}, {220, 245, 255, 200}));
    sprites.shield_bubble = images.add(ring(96, 38.0f, 3.0f, {110, 190, 255, 200}));
    sprites.payload_unshadowed = images.add(ellipse(24, 24, 12.0f, 12.0f, 10.0f, 10.0f, {250, 200, 60, 255}));
    sprites.carried_flag.base = images.add(ellipse(24, 24, 5.0f, 12.0f, 1.5f, 11.0f, {90, 80, 70, 255}, {90, 80, 70, 255}));
    sprites.carried_flag.primary = images.add(ellipse(24, 24, 14.0f, 7.0f, 9.0f, 5.0f, kWhite, kWhite));
    sprites.carried_flag.secondary = images.add(ellipse(24, 24, 14.0f, 7.0f, 3.0f, 2.0f, kWhite, kWhite));
    constexpr Rgba kWade[] = {{70, 150, 210, 170}, {240, 110, 40, 170}, {150, 200, 230, 170}, {120, 80, 170, 170}};
    // The loop follows the bank's own size while the colours are a fixed list of four, so a fifth
    // wade picture would need a fifth colour.
    for (std::size_t m = 0; m < sprites.wades.size(); ++m)
        sprites.wades[m] = images.add(ellipse(60, 24, 30.0f, 12.0f, 29.0f, 11.0f, kWade[m], kWade[m]));

    // Obstacles: rocks in their map's tone, the damaged look darker and lower.
    constexpr Rgba kRocks[] = {{140, 130, 120, 255}, {90, 60, 55, 255}, {190, 230, 250, 230}, {150, 90, 220, 255}};
    // The kind picks a colour from the list above, in the order boulder, volcanic rock, ice,
    // crystal.
    const auto rock = [&](std::size_t kind, bool damaged) {
        Rgba c = kRocks[kind];
        // The product is computed as int, so 140 * 3 doesn't overflow a byte and gives 105 after
        // the division. Alpha is kept.
        if (damaged) c = {static_cast<std::uint8_t>(c.r * 3 / 4), static_cast<std::uint8_t>(c.g * 3 / 4),
                          static_cast<std::uint8_t>(c.b * 3 / 4), c.a};
        // The lower rock still stands on the same line: 34 + 18 and 38 + 14 both come to 52.
        return images.add(ellipse(64, 56, 32.0f, damaged ? 38.0f : 34.0f, 24.0f, damaged ? 14.0f : 18.0f, c));
    };
    for (std::size_t d = 0; d < 2; ++d) {
        sprites.boulders[d] = rock(0, d == 1);
        sprites.volcanic_rocks[d] = rock(1, d == 1);
        sprites.ice_blocks[d] = rock(2, d == 1);
        // The first picture follows the damage index; the second has the damaged look in both
        // cases.
        sprites.crystals[d] = {rock(3, d == 1), rock(3, true)};
    }
    // Items and pips: plain dots.
    const auto dot = images.add(ellipse(16, 16, 8.0f, 8.0f, 6.0f, 6.0f, kWhite, kWhite));
    for (auto& pips : sprites.tile_effect_pips) pips.assign(6, dot);
    sprites.boots = sprites.shield_item = sprites.care_package = sprites.payload = dot;
    sprites.flag = SquadArt{dot, dot, dot};
    sprites.tower.base = images.add(ellipse(48, 60, 24.0f, 34.0f, 16.0f, 24.0f, {110, 110, 118, 255}));
    sprites.tower.primary = images.add(ellipse(48, 60, 24.0f, 16.0f, 12.0f, 8.0f, kWhite, kWhite));
    sprites.tower.secondary = images.add(ellipse(48, 60, 24.0f, 42.0f, 10.0f, 4.0f, kWhite, kWhite));
    // Tile effects: smoke grey and fire orange, a back and a front layer of three frames each.
    constexpr Rgba kHazards[] = {{180, 180, 180, 120}, {255, 120, 40, 140}};
    for (std::size_t kind = 0; kind < 2; ++kind)
        for (std::size_t layer = 0; layer < 2; ++layer) {
            // The first index chooses smoke or fire, the second the layer. The second layer is
            // centred 8 px higher, at 42 instead of 50.
            auto& frames = sprites.tile_effects[kind][layer];
            frames.clear();
            for (int f = 0; f < 3; ++f)
                frames.push_back(images.add(ellipse(88, 72, 44.0f, 50.0f - 8.0f * static_cast<float>(layer), 36.0f,
                                                    12.0f + 2.0f * static_cast<float>(f), kHazards[kind], kHazards[kind])));
        }
    // Capture-area tiles: a faint diamond with a bright rim on the edges of its mask.
    for (std::size_t mask = 0; mask < sprites.area_tiles.size(); ++mask) {
        const auto glaze = paint(88, 44, [&](float x, float y) -> std::optional<Rgba> {
            // Scaled this way, the diamond is where the two absolute values add up to at most 1.
            // The middle of the tile has an edge distance of 1 and gets the faint fill.
            const float u = (x - 44.0f) / 42.0f, v = (y - 22.0f) / 22.0f;
            if (std::fabs(u) + std::fabs(v) > 1.0f) return std::nullopt;
            // Edges: first column upper left, first row upper right, last column lower right, last row lower left.
            const float edge = 1.0f - (std::fabs(u) + std::fabs(v));
            // Each of the low four mask bits lights one side, so mask 5 brightens the upper left
            // and lower right edges and mask 0 has no rim.
            const bool rim = edge < 0.08f && (((mask & 1) && u < 0 && v < 0) || ((mask & 2) && u > 0 && v < 0) ||
                                               ((mask & 4) && u > 0 && v > 0) || ((mask & 8) && u < 0 && v > 0));
            return rim ? Rgba{255, 255, 255, 255} : Rgba{255, 255, 255, 70};
        });
        sprites.area_tiles[mask] = {images.add(glaze)};
    }
    sprites.area_pennants[0] = {images.add(ellipse(22, 40, 6.0f, 22.0f, 1.5f, 18.0f, {80, 70, 60, 255}, {80, 70, 60, 255}))};
    // The two cloth frames share their lower edge at y = 14 while the upper one drops from 4 to 6,
    // which gives a small flutter.
    sprites.area_pennants[1] = {images.add(ellipse(22, 40, 13.0f, 9.0f, 7.0f, 5.0f, kWhite, kWhite)),
                                images.add(ellipse(22, 40, 13.0f, 10.0f, 7.0f, 4.0f, kWhite, kWhite))};

    // Effects: every flipbook a ring that grows frame by frame, in a colour of its own.
    combat::EffectArt& e = sprites.effects;
    // Makes one book with images of its own, and with a matching accent for each frame if asked.
    // Since the sine's sign is dropped, tones come round again after six numbers, so books are
    // told apart by image id and not by colour.
    const auto rings = [&](std::size_t n, bool accent) {
        const auto hue = static_cast<float>(n % 12) / 12.0f;
        const auto channel = [&](float shift) {
            // The value lies between 155 and 255, so it fits into a byte and stays bright.
            return static_cast<std::uint8_t>(155.0f + 100.0f * std::fabs(std::sin(6.2832f * (hue + shift))));
        };
        const Rgba c{channel(0.0f), channel(0.33f), channel(0.66f), 230};
        combat::Flipbook book;
        // This matches the side of the ring pictures. Stretches worked out from the size depend on
        // it: a 40 px beam gets a stretch of 1.
        book.size = 40.0f;
        for (int f = 0; f < 4; ++f) {
            // The radii are 6, 10, 14 and 18; the last ring reaches 19.5 px, just inside the 20 px
            // half side.
            book.frames.push_back(images.add(ring(40, 6.0f + 4.0f * static_cast<float>(f), 3.0f, c)));
            if (accent) book.accents.push_back(images.add(ring(40, 4.0f + 4.0f * static_cast<float>(f), 1.5f, kWhite)));
        }
        return book;
    };
    // The count has to match the list. With fewer entries the rest would be null pointers, which
    // the loop below follows; with more it doesn't compile.
    const std::array<combat::Flipbook*, 98> books{
        &e.pow, &e.muzzle, &e.shell, &e.blast, &e.gust, &e.puff,
        &e.rubble, &e.slash, &e.shockwave, &e.repair, &e.splat, &e.shield_up,
        &e.shield_break, &e.pickup, &e.hurled_rock, &e.rock_impact, &e.golem_crumble, &e.splash,
        &e.bubble, &e.lava_burst, &e.yeti_collapse, &e.snow_spray, &e.ice_crack, &e.frost,
        &e.nail, &e.nail_hit, &e.nail_stuck, &e.bolt, &e.bolt_hit, &e.bolt_stuck,
        &e.scope_glint, &e.sniper_flash, &e.tracer, &e.round_hit, &e.canister, &e.smoke_burst,
        &e.flame, &e.whip, &e.smack, &e.spin, &e.stab, &e.hook,
        &e.rope, &e.hook_bite, &e.boulder, &e.boulder_thud, &e.laser_charge, &e.beam,
        &e.beam_hit, &e.frost_blast, &e.storm_cloud, &e.lightning, &e.fireball, &e.fireball_burst,
        &e.cleave, &e.jolt, &e.chain_arc, &e.yoyo, &e.yoyo_string, &e.parachute,
        &e.package_land, &e.magma_bomb, &e.magma_burst, &e.ice_bomb, &e.ice_burst, &e.freeze,
        &e.thaw, &e.angry, &e.burn_tick, &e.douse, &e.steam, &e.discharge,
        &e.ignite, &e.abyss_fall, &e.crystal_shatter, &e.lurker_implode, &e.quill, &e.quill_burst,
        &e.spore_puff, &e.puffcap_burst, &e.pinch, &e.crab_crack, &e.magma_glob, &e.magma_splash,
        &e.toad_slump, &e.wisp_fade, &e.hare_kick, &e.hare_poof, &e.phase_rift, &e.shade_dissolve,
        &e.swap_gate, &e.toss_slam, &e.shard, &e.shardback_shatter, &e.plus_one, &e.twin_shell,
        &e.wind_streak, &e.gust_front};
    for (std::size_t n = 0; n < books.size(); ++n) *books[n] = rings(n, false);
    // These books come in three variants and carry accents, so they are built apart from the list
    // above.
    for (std::size_t n = 0; n < 3; ++n) {
        e.tendrils[n] = rings(n, true);
        e.frost_breaths[n] = rings(n + 3, true);
    }
    // These two reuse existing frames, ids included, so a lookup by id finds the rubble or the
    // frost. They must come after the loop that fills those books.
    e.melt = e.rubble.frames;
    e.glaze = e.frost.frames;

    // Health bars: a white fill of the current share inside a dark frame with one notch per point.
    sprites.health_bars.clear();
    const zorv_art::HealthRange range = zorv_art::health_bar_maximums();
    // Both ends belong to the range. A maximum of 3 gives four bars, for 0 to 3 points, and the
    // list is ordered by maximum and then by current points.
    for (unsigned m = range.first; m <= range.last; ++m)
        for (unsigned c = 0; c <= m; ++c) {
            // Keeps the divisions below from dividing by zero if the range starts at 0.
            const float points = static_cast<float>(std::max(m, 1u));
            // The inside of the frame is 46 px wide and starts at x = 1. One point of two puts the
            // split at 24, none at 1 and a full bar at 47.
            const float split = 1.0f + 46.0f * static_cast<float>(c) / points;
            const auto fill = paint(48, 8, [&](float x, float y) -> std::optional<Rgba> {
                if (x < 1.0f || x > 47.0f || y < 1.0f || y > 7.0f || x > split) return std::nullopt;
                return kWhite;
            });
            const auto overlay = paint(48, 8, [&](float x, float y) -> std::optional<Rgba> {
                if (x < 1.0f || x > 47.0f || y < 1.0f || y > 7.0f) return Rgba{12, 16, 18, 255};
                const float notch = std::fmod(x - 1.0f, 46.0f / points);
                // The notches are tested before the split, so they show on the filled and the
                // empty part alike. The first one would fall on the frame's left edge and is left
                // out.
                if (notch < 1.0f && x > 2.0f) return Rgba{12, 16, 18, 200};
                if (x > split) return Rgba{40, 44, 48, 230};
                // The filled share stays transparent here so that the separate white fill shows
                // through.
                return std::nullopt;
            });
            sprites.health_bars.push_back({static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(c), images.add(fill),
                                           images.add(overlay)});
        }
}

}  // namespace zorv_game::screen
