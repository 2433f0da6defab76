// The start-up job list: every generator call the sprite bank makes before the first frame.

#include <array>
#include <string>
#include <utility>

#include "zorv_art/attacks.hpp"
#include "zorv_art/bank.hpp"
#include "zorv_art/board_objects.hpp"
#include "zorv_art/capture.hpp"
#include "zorv_art/displacements.hpp"
#include "zorv_art/effects.hpp"
#include "zorv_art/forest.hpp"
#include "zorv_art/gusts.hpp"
#include "zorv_art/hazards.hpp"
#include "zorv_art/hooks.hpp"
#include "zorv_art/icons.hpp"
#include "zorv_art/items.hpp"
#include "zorv_art/motion.hpp"
#include "zorv_art/preview.hpp"
#include "zorv_art/sculpt.hpp"
#include "zorv_art/statuses.hpp"
#include "zorv_art/stream.hpp"
#include "zorv_art/terrain.hpp"
#include "zorv_art/tundra.hpp"
#include "zorv_art/void_stage.hpp"
#include "zorv_art/volcanic.hpp"
#include "zorv_art/volleys.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_art::bank {

namespace {

namespace rules = zorv_rules::rules;

// Cost ranks, longest first, set once from art_startup_bench's per-job times (one core): a map
// group takes 30 to 55 ms, a ray-cast robot 12 to 38 ms, a stored robot, a creature or the
// largest effect lists 5 to 20 ms, the rest less.
enum Cost : std::uint32_t {
    // The ranks become job costs, and dispatch_order puts larger costs first, so a higher rank
    // means an earlier start. Only their relative size counts there.
    kTiny = 0,     // icons, health bars, single small pictures
    kSmall = 1,    // short frame lists of small pictures
    kMedium = 2,   // longer or larger frame lists
    kLarge = 4,    // the big effect lists, falls and sources
    kHuge = 8,     // creatures, stored robots
    // startup_list gives this rank to robot kinds from robot::kStoredPictures upwards; the kinds
    // below it get kHuge.
    kRobot = 16,   // a ray-cast robot bundle
    kMap = 32,     // a biome's map art
};

// Collects the jobs. The list keeps the order of the add calls, so moving a call moves its entry.
struct Builder {
    std::vector<Listed> list;

    template <class F>
    void add(Step step, Category category, std::uint32_t cost, F&& make) {
        // Nothing is drawn here: make is stored inside the job and called when the job runs.
        // Wrapping its result in Slot lets generators that return one image, a list or layers
        // share one job type. The outer lambda is not mutable, so make must be callable as const.
        list.push_back({step, category, Job<Slot>{cost, [make = std::forward<F>(make)] { return Slot{make()}; }}});
    }
};

std::vector<Image> to_list(std::array<Image, 4> images) {
    // Keeps the array's order, so index n of the array is index n of the list.
    return {std::move(images[0]), std::move(images[1]), std::move(images[2]), std::move(images[3])};
}

std::vector<Image> to_list(SquadLayers layers) {
    // Only layers 0 to 2 are taken, in that order.
    return {std::move(layers[0]), std::move(layers[1]), std::move(layers[2])};
}

// Tile-effect frames as (body = back layer, accent = front layer).
std::vector<Layers> as_layers(std::vector<hazards::HazardFrame> frames) {
    std::vector<Layers> out;
    out.reserve(frames.size());
    // The frames came in by value, so their images can be moved out instead of copied.
    for (hazards::HazardFrame& f : frames) out.push_back({std::move(f[0]), std::move(f[1])});
    return out;
}

Image lone_stream_frame(std::uint8_t biome, std::uint8_t kind) {
    // The mask is a 3 by 3 board and index 4 its middle cell, so the one stream tile has no stream
    // neighbour on any side.
    std::array<std::uint8_t, 9> mask{};
    mask[4] = kind;
    const std::vector<stream::StreamTile> tiles = stream::stream_tiles(biome, 3, 3, mask);
    // Must come before front(), which is undefined on an empty vector.
    engine::ensure(!tiles.empty(), "a board with one stream tile draws it");
    return tiles.front().frame(0);
}

void effects(Builder& b) {
    using enum Category;
    // Fixes the step for the whole group, while category and cost are given per call. Several
    // entries here belong to Creatures or Terrain although their step is Effects.
    const auto fx = [&b](Category c, std::uint32_t cost, auto make) { b.add(Step::Effects, c, cost, make); };
    fx(Effects, kSmall, pow_frames);
    fx(Effects, kSmall, muzzle_frames);
    fx(Effects, kTiny, shell_frames);
    fx(Effects, kSmall, blast_frames);
    fx(Effects, kSmall, gust_frames);
    fx(Effects, kSmall, puff_frames);
    fx(Effects, kSmall, rubble_frames);
    fx(Effects, kSmall, slash_frames);
    fx(Effects, kMedium, shockwave_frames);
    fx(Effects, kMedium, repair_frames);
    fx(Creatures, kSmall, splat_frames);
    fx(Effects, kMedium, shield_up_frames);
    fx(Effects, kMedium, shield_break_frames);
    fx(Effects, kMedium, pickup_frames);
    fx(Creatures, kSmall, volcanic::hurled_rock_frames);
    fx(Creatures, kSmall, volcanic::rock_impact_frames);
    fx(Creatures, kMedium, volcanic::golem_crumble_frames);
    fx(Terrain, kMedium, stream::splash_frames);
    fx(Terrain, kSmall, stream::bubble_frames);
    fx(Terrain, kMedium, stream::lava_burst_frames);
    fx(Creatures, kMedium, tundra::yeti_collapse_frames);
    fx(Creatures, kSmall, tundra::snow_spray_frames);
    fx(Creatures, kMedium, tundra::ice_crack_frames);
    fx(Creatures, kMedium, tundra::frost_frames);
    fx(Effects, kSmall, attacks::nail_frames);
    fx(Effects, kSmall, attacks::nail_hit_frames);
    fx(Effects, kSmall, attacks::nail_stuck_frames);
    fx(Effects, kSmall, volleys::bolt_frames);
    fx(Effects, kSmall, volleys::bolt_hit_frames);
    fx(Effects, kSmall, volleys::bolt_stuck_frames);
    fx(Effects, kTiny, volleys::scope_glint_frames);
    fx(Effects, kSmall, volleys::sniper_flash_frames);
    fx(Effects, kSmall, volleys::tracer_frames);
    fx(Effects, kSmall, volleys::round_hit_frames);
    fx(Effects, kSmall, attacks::canister_frames);
    fx(Effects, kLarge, attacks::smoke_burst_frames);
    fx(Effects, kMedium, attacks::flame_frames);
    fx(Effects, kSmall, attacks::whip_frames);
    fx(Effects, kSmall, attacks::smack_frames);
    fx(Effects, kSmall, attacks::spin_frames);
    fx(Effects, kSmall, hooks::stab_frames);
    fx(Effects, kSmall, hooks::hook_frames);
    fx(Effects, kTiny, hooks::rope_frames);
    fx(Effects, kSmall, hooks::hook_bite_frames);
    fx(Effects, kSmall, attacks::boulder_frames);
    fx(Effects, kLarge, attacks::boulder_thud_frames);
    fx(Effects, kSmall, attacks::laser_charge_frames);
    fx(Effects, kSmall, attacks::beam_frames);
    fx(Effects, kSmall, attacks::beam_hit_frames);
    fx(Effects, kMedium, attacks::frost_blast_frames);
    fx(Effects, kLarge, attacks::storm_cloud_frames);
    fx(Effects, kLarge, attacks::lightning_frames);
    fx(Effects, kSmall, attacks::fireball_frames);
    fx(Effects, kLarge, attacks::fireball_burst_frames);
    fx(Effects, kMedium, attacks::cleave_frames);
    fx(Effects, kSmall, attacks::jolt_frames);
    fx(Effects, kSmall, attacks::bolt::chain_arc_frames);
    // Four frames of 24 pixels, and for the string a single one of 4, so the lowest rank is
    // enough.
    fx(Effects, kTiny, attacks::bolt::yoyo_frames);
    fx(Effects, kTiny, attacks::bolt::yoyo_string_frames);
    fx(Effects, kMedium, attacks::parachute_frames);
    fx(Effects, kMedium, attacks::package_land_frames);
    fx(Effects, kSmall, attacks::magma_bomb_frames);
    fx(Effects, kLarge, attacks::magma_burst_frames);
    fx(Effects, kSmall, attacks::ice_bomb_frames);
    fx(Effects, kLarge, attacks::ice_burst_frames);
    fx(Effects, kMedium, statuses::freeze_frames);
    fx(Effects, kLarge, statuses::thaw_frames);
    fx(Effects, kMedium, statuses::angry_frames);
    fx(Terrain, kMedium, stream::melt_frames);
    fx(Terrain, kMedium, stream::glaze_frames);
    fx(Effects, kSmall, hazards::burn_tick_frames);
    fx(Effects, kMedium, hazards::douse_frames);
    fx(Effects, kSmall, hazards::steam_frames);
    fx(Effects, kMedium, statuses::discharge_frames);
    fx(Effects, kMedium, hazards::ignite_frames);
    fx(Creatures, kMedium, void_stage::abyss_fall_frames);
    fx(Creatures, kSmall, void_stage::crystal_shatter_frames);
    fx(Creatures, kMedium, void_stage::lurker_implode_frames);
    // Three jobs, for levels 1 to 3. The level is captured by value because the job runs after
    // this loop variable is gone; a reference would dangle.
    for (std::uint8_t level = 1; level <= 3; ++level)
        fx(Creatures, kMedium, [level] { return void_stage::tendril_frames(level); });
    fx(Creatures, kSmall, forest::quill_frames);
    fx(Creatures, kMedium, forest::quill_burst_frames);
    fx(Creatures, kLarge, forest::spore_puff_frames);
    fx(Creatures, kMedium, forest::puffcap_burst_frames);
    fx(Creatures, kSmall, volcanic::pinch_frames);
    fx(Creatures, kMedium, volcanic::crab_crack_frames);
    fx(Creatures, kTiny, volcanic::magma_glob_frames);
    fx(Creatures, kSmall, volcanic::magma_splash_frames);
    fx(Creatures, kMedium, volcanic::toad_slump_frames);
    // Again three jobs in a row, one per level.
    for (std::uint8_t level = 1; level <= 3; ++level)
        fx(Creatures, kMedium, [level] { return tundra::frost_breath_frames(level); });
    fx(Creatures, kMedium, tundra::wisp_fade_frames);
    fx(Creatures, kSmall, tundra::hare_kick_frames);
    fx(Creatures, kMedium, tundra::hare_poof_frames);
    fx(Creatures, kMedium, void_stage::phase_rift_frames);
    fx(Creatures, kMedium, void_stage::shade_dissolve_frames);
    fx(Effects, kMedium, displacements::swap_gate_frames);
    fx(Effects, kMedium, displacements::toss_slam_frames);
    fx(Creatures, kTiny, void_stage::shard_frames);
    fx(Creatures, kMedium, void_stage::shardback_shatter_frames);
    fx(Effects, kSmall, capture::plus_one_frames);
    fx(Effects, kTiny, gusts::twin_shell_frames);
    fx(Effects, kSmall, gusts::wind_streak_frames);
    fx(Effects, kSmall, gusts::gust_front_frames);
}

void icons(Builder& b) {
    // All icons share step, category and cost, so only the generator is passed.
    const auto icon = [&b](auto make) { b.add(Step::Icons, Category::Objects, kTiny, make); };
    icon(health_icon);
    icon(move_icon);
    icon(attack_icon);
    icon(push_icon);
    icon(repair_icon);
    icon(coin_icon);
    icon(energy_icon);
    // A job calls its generator without arguments, so the flag is bound in a lambda. The false
    // form is listed before the true one.
    icon([] { return chevron_icon(false); });
    icon([] { return chevron_icon(true); });
    // The levels count from 0 here, unlike the 1 to 3 used in effects.
    for (std::uint8_t level = 0; level < 3; ++level) icon([level] { return star_icon(level); });
    icon([] { return lock_icon(false); });
    icon([] { return lock_icon(true); });
    icon(sparkle_icon);
    icon(shield_icon);
    icon(statuses::angry_icon);
    icon(hazards::burn_icon);
    icon(statuses::frozen_icon);
    icon(statuses::paralyzed_icon);
}

// Each row is two wide, and a biome with one kind has a 0 in the unused place. That 0 is padding,
// so read the table through stream_kinds, which cuts it off.
constexpr std::uint8_t kStreamKinds[4][2] = {{1}, {2}, {3, 1}, {4}};
// The number of valid entries in each row above; change both tables together.
constexpr std::size_t kStreamCounts[4] = {1, 1, 2, 1};

}  // namespace

std::span<const std::uint8_t> stream_kinds(std::uint8_t biome) {
    // Checked before the tables are indexed, since a larger biome would read past their end.
    engine::ensure(biome < 4, "a biome is 0 to 3");
    // The span points into a constant table, so it stays valid after the call. Biome 2 gives {3,
    // 1}, the others one kind each.
    return {kStreamKinds[biome], kStreamCounts[biome]};
}

// True for all values but 3, without a range check. startup_list uses it to leave biome 3 out of
// the source jobs.
bool has_sources(std::uint8_t biome) { return biome != 3; }

// Searches the biome's own kinds. Kind 0 is never found, because the padding lies outside the
// span, and a biome above 3 fails the check in stream_kinds.
bool flows_in(std::uint8_t biome, std::uint8_t kind) {
    for (const std::uint8_t k : stream_kinds(biome))
        if (k == kind) return true;
    return false;
}

// Returns thirteen pictures in a fixed order: 0 lowland, 1 preview, 2 backdrop, 3 to 10 the
// terrain variants, 11 and 12 the lone stream tiles of kind 2 and 3. Code that reads them by
// position depends on this order.
std::vector<Image> map_pictures(std::uint8_t biome) {
    if (biome > 3) engine::fail("map art of biome " + std::to_string(biome) + ": a biome is 0 to 3");
    std::vector<Image> out;
    // 3 + 8 + 2 pictures; update it when the list changes.
    out.reserve(13);
    // The preview and the backdrop are both made from the lowland picture, so it may only be moved
    // into the list after those two calls.
    Image lowland = lowland_image(biome);
    Image preview = preview::map_preview_image(biome, lowland);
    Image backdrop = preview::avatar_backdrop_image(biome, lowland);
    out.push_back(std::move(lowland));
    out.push_back(std::move(preview));
    out.push_back(std::move(backdrop));
    for (std::uint8_t variant = 0; variant < 8; ++variant) out.push_back(terrain_image(biome, variant));
    // Both kinds are drawn for every biome, whether or not they flow there, so positions 11 and 12
    // always mean the same.
    out.push_back(lone_stream_frame(biome, 2));
    out.push_back(lone_stream_frame(biome, 3));
    return out;
}

// Only describes the work: the pictures are made when the jobs run, possibly on other threads and
// in another order. Every job therefore captures its parameters by value. The list itself groups
// the jobs by step, in the order of the blocks below.
std::vector<Listed> startup_list() {
    using enum Category;
    Builder b;
    for (std::uint8_t kind = 0; kind < robot::kRobotKinds; ++kind)
        b.add(Step::Robots, Robots, kind < robot::kStoredPictures ? kHuge : kRobot,
              [kind] { return robot::Robot::layers({kind}); });

    // Both ends of the range are included. Each maximum m needs m + 1 bars, from empty to full, so
    // maximums 2 to 3 would give 3 + 4 = 7 jobs.
    const HealthRange range = health_bar_maximums();
    // The counters are unsigned rather than one byte wide, so the loop would still end with a
    // maximum of 255. They are narrowed only in the call.
    for (unsigned m = range.first; m <= range.last && range.first <= range.last; ++m)
        for (unsigned c = 0; c <= m; ++c)
            b.add(Step::HealthBars, Objects, kTiny, [m, c] {
                // The two pictures become a list with the fill at index 0 and the frame at index
                // 1.
                HealthBar bar = health_layers(static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(c));
                return std::vector<Image>{std::move(bar.fill), std::move(bar.frame)};
            });

    b.add(Step::Smears, Effects, kSmall, [] { return to_list(smear_images()); });

    // Casts each index to a CreatureKind, so the enumerators must run from 0 without gaps.
    for (std::size_t i = 0; i < rules::kCreatureKinds; ++i) {
        // Worked out here rather than in the job, which keeps its own copy.
        const motion::Performer performer =
            motion::Performer::from(rules::UnitKind::of(static_cast<rules::CreatureKind>(i)));
        b.add(Step::Creatures, Creatures, kHuge, [performer] {
            // The art is optional, so the check has to come before the dereference below.
            std::optional<Layers> art = creature_art(performer.value);
            engine::ensure(art.has_value(), "a creature has creature art");
            return std::move(*art);
        });
    }

    // Each biome is one job that makes all of its thirteen pictures, so they are not split between
    // threads.
    for (std::uint8_t biome = 0; biome < 4; ++biome)
        b.add(Step::Maps, Terrain, kMap, [biome] { return map_pictures(biome); });

    b.add(Step::Overlays, Terrain, kSmall, cloud_shadow_image);
    b.add(Step::Overlays, Terrain, kSmall, vignette_image);
    b.add(Step::Overlays, Terrain, kSmall, void_stage::void_vignette_image);
    b.add(Step::Overlays, Terrain, kSmall, void_stage::void_haze_image);
    b.add(Step::Overlays, Creatures, kMedium, void_stage::rift_lightning_frames);
    b.add(Step::Overlays, Terrain, kTiny, [] { return terrain_mask(false); });
    b.add(Step::Overlays, Terrain, kTiny, [] { return terrain_mask(true); });

    effects(b);

    // In each of these pairs the undamaged picture comes first, then the damaged one.
    for (const bool damaged : {false, true}) b.add(Step::Obstacles, Terrain, kSmall, [damaged] { return boulder_image(damaged); });
    for (const bool damaged : {false, true})
        b.add(Step::Obstacles, Terrain, kSmall, [damaged] { return volcanic::volcanic_rock_image(damaged); });
    for (const bool damaged : {false, true})
        b.add(Step::Obstacles, Terrain, kSmall, [damaged] { return tundra::ice_block_image(damaged); });
    for (const bool damaged : {false, true})
        b.add(Step::Obstacles, Terrain, kMedium, [damaged] { return void_stage::void_crystal_frames(damaged); });

    for (const auto kind : {hazards::TileEffect::Smoke, hazards::TileEffect::Fire})
        b.add(Step::TileEffects, Effects, kLarge, [kind] { return as_layers(hazards::frames(kind)); });
    // Twelve jobs, six counts for smoke and then six for fire. Counting starts at 1, so there is
    // no picture for zero.
    for (const auto kind : {hazards::TileEffect::Smoke, hazards::TileEffect::Fire})
        for (std::uint8_t n = 1; n <= 6; ++n)
            b.add(Step::TileEffects, Effects, kTiny, [kind, n] { return hazards::tile_effect_pips_image(kind, n); });

    for (std::uint8_t k = 0; k < 16; ++k) {
        // The four low bits of k become the four edge flags in order, so the 16 jobs cover every
        // combination and k is the place within the block. For example k = 5 sets the first and
        // third flag.
        const CaptureEdges edges{(k & 1) != 0, (k & 2) != 0, (k & 4) != 0, (k & 8) != 0};
        b.add(Step::CaptureArea, Effects, kMedium,
              [edges] { return capture::area_tile_frames(edges, capture::kGreyPalette); });
    }
    for (const auto tag : {capture::PennantTag::EmptyCloth, capture::PennantTag::ClothInside})
        b.add(Step::CaptureArea, Effects, kSmall, [tag] { return capture::area_pennant_frames({tag}); });

    b.add(Step::Statuses, Effects, kSmall, hazards::burn_frames);
    b.add(Step::Statuses, Effects, kSmall, shield_bubble_image);
    b.add(Step::Statuses, Effects, kSmall, statuses::frozen_image);
    b.add(Step::Statuses, Effects, kMedium, statuses::paralyzed_frames);

    b.add(Step::Items, Objects, kSmall, boots_item_image);
    b.add(Step::Items, Objects, kSmall, shield_item_image);
    b.add(Step::Items, Objects, kSmall, care_package_item_image);
    b.add(Step::Items, Objects, kSmall, [] { return payload_item_image(false); });
    b.add(Step::Items, Objects, kSmall, [] { return payload_item_image(true); });

    // to_list turns the layers into a plain image list, with the layer number as index.
    b.add(Step::SquadArt, Objects, kSmall, [] { return to_list(flag_layers(false)); });
    b.add(Step::SquadArt, Objects, kSmall, [] { return to_list(flag_layers(true)); });
    b.add(Step::SquadArt, Objects, kSmall, [] { return to_list(flag_base_layers()); });
    b.add(Step::SquadArt, Objects, kSmall, [] { return to_list(tower_layers()); });

    for (std::uint8_t biome = 0; biome < 4; ++biome)
        b.add(Step::Wades, Terrain, kTiny, [biome] { return stream::wade_image(biome); });

    // By biome, then by stream slot (slot i is stream kind i), only the biome's own kinds.
    for (std::uint8_t biome = 0; biome < 4; ++biome)
        for (std::uint8_t kind = 0; kind < kStreamSlots; ++kind)
            if (flows_in(biome, kind))
                for (std::uint8_t side = 0; side < 2; ++side)
                    b.add(Step::Falls, Terrain, kLarge, [biome, kind, side] { return stream::fall_frames(biome, kind, side); });
    // The same order as the falls, without the biomes that have no sources. Slots are visited in
    // rising order, so biome 2 yields kind 1 before kind 3, although stream_kinds names 3 first.
    // If kStreamSlots exceeds 4, the falls make 5 kinds x 2 sides = 10 jobs and the sources 8.
    for (std::uint8_t biome = 0; biome < 4; ++biome)
        for (std::uint8_t kind = 0; kind < kStreamSlots; ++kind)
            if (flows_in(biome, kind) && has_sources(biome))
                for (std::uint8_t side = 0; side < 2; ++side)
                    b.add(Step::Sources, Terrain, kLarge,
                          [biome, kind, side] { return stream::source_frames(biome, kind, side); });

    icons(b);
    // The move is needed: a member of a local object is not moved by a plain return, so the whole
    // list would be copied.
    return std::move(b.list);
}

// Copies the jobs out in list order, so job i belongs to list[i] and its step and category can
// still be looked up there.
std::vector<Job<Slot>> jobs_of(std::span<const Listed> list) {
    std::vector<Job<Slot>> jobs;
    jobs.reserve(list.size());
    for (const Listed& l : list) jobs.push_back(l.job);
    return jobs;
}

}  // namespace zorv_art::bank
