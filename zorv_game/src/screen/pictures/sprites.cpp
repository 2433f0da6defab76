/*
 * Turns the generated start-up pictures into registered image handles, grouped in Sprites.
 * generate_slots makes the pictures from the bank's start-up list, and register_sprites then takes
 * them one by one through Register. Slots carry no names here: a picture is known only by its
 * place, so the order of the takes must match the order of the list. generate_pictures_ahead runs
 * the generating half on a background thread, and registering remains a separate later step.
 */
#include "zorv_game/screen/pictures/sprites.hpp"

#include <utility>

#include "engine/assets.hpp"
#include "engine/check.hpp"
#include "engine/heap.hpp"
#include "engine/launch_report.hpp"
#include "engine/thread_name.hpp"
#include "engine/ui_plugin.hpp"
#include "zorv_art/bank.hpp"
#include "zorv_art/board_objects.hpp"
#include "zorv_rules/palette.hpp"

namespace zorv_game::screen {

namespace ui = engine::ui;
namespace bank = zorv_art::bank;

namespace {

// The generated slots, taken one after another in list order and registered.
struct Register {
    // Held by reference, so a Register must not outlive the AddArt it was given.
    const art::AddArt& add;
    std::vector<bank::Slot> slots;
    // Index of the next slot to take; it only moves forward, and at the end it must equal the
    // number of slots.
    std::size_t next = 0;

    template <class T>
    T take() {
        engine::ensure(next < slots.size(), "the start-up list has a slot for every picture");
        // The picture is moved out, so a slot can be taken only once. std::get throws if the slot
        // holds another type, which catches some mistakes in order, but not two swapped slots of
        // the same type.
        return std::get<T>(std::move(slots[next++]));
    }
    ImageHandle image() { return add.art(take<zorv_art::Image>()); }
    std::vector<ImageHandle> frames() { return add.art(take<std::vector<zorv_art::Image>>()); }
    combat::Flipbook flipbook() {
        std::vector<zorv_art::Image> images = take<std::vector<zorv_art::Image>>();
        engine::ensure(!images.empty(), "a flipbook has a first frame");
        // The width has to be read before the images are moved into add. It becomes the size of
        // the square that spawn_effect draws.
        const auto size = static_cast<float>(images.front().width);
        // The empty middle list is the accents, so such a book spawns one layer at most.
        return {add.art(std::move(images)), {}, size};
    }
    combat::Flipbook layered() { return layered_flipbook(add, take<std::vector<zorv_art::Layers>>()); }
    std::array<zorv_art::Image, 3> three() {
        std::vector<zorv_art::Image> layers = take<std::vector<zorv_art::Image>>();
        // Checked before indexing, since the three moves below would otherwise read past a shorter
        // list.
        engine::ensure(layers.size() == 3, "squad art has three layers");
        return {std::move(layers[0]), std::move(layers[1]), std::move(layers[2])};
    }
};

// Slots come one bundle per robot, but handles are given out one layer at a time across all
// robots. All bundles are therefore taken first and kept until their last layer is registered.
void robots(Register& b, Sprites& s) {
    std::vector<zorv_art::robot::RobotLayers> bundles;
    bundles.reserve(ROBOT_KINDS);
    for (std::size_t k = 0; k < ROBOT_KINDS; ++k) bundles.push_back(b.take<zorv_art::robot::RobotLayers>());
    // Tint layers, silhouettes, auras, then bodies: this order fixes the handles.
    for (std::size_t k = 0; k < ROBOT_KINDS; ++k) s.accents[k] = b.add.art(std::move(bundles[k].accent));
    for (std::size_t k = 0; k < ROBOT_KINDS; ++k) s.silhouettes[k] = b.add.art(std::move(bundles[k].silhouette));
    for (std::size_t k = 0; k < ROBOT_KINDS; ++k) s.angry_auras[k] = b.add.art(std::move(bundles[k].angry_aura));
    for (std::size_t k = 0; k < ROBOT_KINDS; ++k) s.bodies[k] = b.add.art(std::move(bundles[k].body));
}

// Each take uses up the next slot, so these lines must keep the list's order. Swapping two
// flipbook lines still compiles and passes every check, yet gives both effects the wrong pictures.
// A new effect needs its line at the same place as its entry in the list.
void effects(Register& b, combat::EffectArt& e) {
    e.pow = b.flipbook();
    e.muzzle = b.flipbook();
    e.shell = b.flipbook();
    e.blast = b.flipbook();
    e.gust = b.flipbook();
    e.puff = b.flipbook();
    e.rubble = b.flipbook();
    e.slash = b.flipbook();
    e.shockwave = b.flipbook();
    e.repair = b.flipbook();
    e.splat = b.layered();
    e.shield_up = b.flipbook();
    e.shield_break = b.flipbook();
    e.pickup = b.flipbook();
    e.hurled_rock = b.layered();
    e.rock_impact = b.flipbook();
    e.golem_crumble = b.layered();
    e.splash = b.flipbook();
    e.bubble = b.flipbook();
    e.lava_burst = b.flipbook();
    e.yeti_collapse = b.layered();
    e.snow_spray = b.flipbook();
    e.ice_crack = b.flipbook();
    e.frost = b.flipbook();
    e.nail = b.flipbook();
    e.nail_hit = b.flipbook();
    e.nail_stuck = b.flipbook();
    e.bolt = b.flipbook();
    e.bolt_hit = b.flipbook();
    e.bolt_stuck = b.flipbook();
    e.scope_glint = b.flipbook();
    e.sniper_flash = b.flipbook();
    e.tracer = b.flipbook();
    e.round_hit = b.flipbook();
    e.canister = b.flipbook();
    e.smoke_burst = b.flipbook();
    e.flame = b.flipbook();
    e.whip = b.flipbook();
    e.smack = b.flipbook();
    e.spin = b.flipbook();
    e.stab = b.flipbook();
    e.hook = b.flipbook();
    e.rope = b.flipbook();
    e.hook_bite = b.flipbook();
    e.boulder = b.flipbook();
    e.boulder_thud = b.flipbook();
    e.laser_charge = b.flipbook();
    e.beam = b.flipbook();
    e.beam_hit = b.flipbook();
    e.frost_blast = b.flipbook();
    e.storm_cloud = b.flipbook();
    e.lightning = b.flipbook();
    e.fireball = b.flipbook();
    e.fireball_burst = b.flipbook();
    e.cleave = b.flipbook();
    e.jolt = b.flipbook();
    e.chain_arc = b.flipbook();
    e.yoyo = b.flipbook();
    e.yoyo_string = b.flipbook();
    e.parachute = b.flipbook();
    e.package_land = b.flipbook();
    e.magma_bomb = b.flipbook();
    e.magma_burst = b.flipbook();
    e.ice_bomb = b.flipbook();
    e.ice_burst = b.flipbook();
    e.freeze = b.flipbook();
    e.thaw = b.flipbook();
    e.angry = b.flipbook();
    // Melt and glaze are kept as bare frame lists, with no size or accents. Their slot type is the
    // same as a flipbook's, so the type check cannot tell them apart.
    e.melt = b.frames();
    e.glaze = b.frames();
    e.burn_tick = b.flipbook();
    e.douse = b.flipbook();
    e.steam = b.flipbook();
    e.discharge = b.flipbook();
    e.ignite = b.flipbook();
    e.abyss_fall = b.flipbook();
    e.crystal_shatter = b.flipbook();
    e.lurker_implode = b.layered();
    // Takes one slot per array element, so changing the array's length shifts every later take.
    for (combat::Flipbook& level : e.tendrils) level = b.layered();
    e.quill = b.layered();
    e.quill_burst = b.layered();
    e.spore_puff = b.layered();
    e.puffcap_burst = b.layered();
    e.pinch = b.layered();
    e.crab_crack = b.layered();
    e.magma_glob = b.layered();
    e.magma_splash = b.layered();
    e.toad_slump = b.layered();
    for (combat::Flipbook& level : e.frost_breaths) level = b.layered();
    e.wisp_fade = b.layered();
    e.hare_kick = b.layered();
    e.hare_poof = b.layered();
    e.phase_rift = b.layered();
    e.shade_dissolve = b.layered();
    e.swap_gate = b.flipbook();
    e.toss_slam = b.flipbook();
    e.shard = b.layered();
    e.shardback_shatter = b.layered();
    e.plus_one = b.flipbook();
    e.twin_shell = b.flipbook();
    e.wind_streak = b.flipbook();
    e.gust_front = b.flipbook();
}

// The order of the pointers is the order of the slots, 20 in all, with stars taking three and
// locks two.
void icons(Register& b, Icons& i) {
    for (ImageId* icon : {&i.health, &i.move, &i.attack, &i.push, &i.repair, &i.coin, &i.energy, &i.chevron,
                          &i.chevron_up, &i.stars[0], &i.stars[1], &i.stars[2], &i.locks[0], &i.locks[1], &i.sparkle,
                          &i.shield, &i.angry, &i.burn, &i.frozen, &i.paralyzed})
        *icon = b.image();
}

// Fills only the pairs that exist; the rest stay empty, take no slot, and make spawn_falls skip
// them. The condition has to match the one behind the start-up list, or the later slots would go
// to the wrong places.
FlowTable flows(Register& b, bool sources) {
    FlowTable table{};
    for (std::uint8_t biome = 0; biome < 4; ++biome)
        for (std::uint8_t kind = 0; kind < bank::kStreamSlots; ++kind)
            if (bank::flows_in(biome, kind) && (!sources || bank::has_sources(biome))) {
                // Side 0 is taken before side 1. In spawn_falls side 0 serves the right column and
                // top row, side 1 the bottom row and left column.
                std::vector<ImageHandle> side0 = b.frames();
                table[biome][kind] = FlowPair{std::move(side0), b.frames()};
            }
    return table;
}

}  // namespace

// The result must keep the list's order, because Register tells slots apart by position alone. No
// handles are made here, so this half needs no asset store.
std::vector<bank::Slot> generate_slots(unsigned threads) {
    const std::vector<bank::Listed> list = bank::startup_list();
    const std::vector<bank::Job<bank::Slot>> jobs = bank::jobs_of(list);
    return bank::run<bank::Slot>(jobs, threads);
}

// Takes every slot exactly once, in list order; each block below starts where the one above
// stopped. Moving, adding or removing a block means changing the start-up list in the same way.
Sprites register_sprites(const art::AddArt& add, std::vector<bank::Slot> slots) {
    Register b{add, std::move(slots)};
    Sprites s;
    robots(b, s);
    const zorv_art::HealthRange range = zorv_art::health_bar_maximums();
    // Each maximum has a bar for every current value from 0 up to it: maximums 2 to 3 would take 3
    // + 4 = 7 slots.
    for (unsigned m = range.first; m <= range.last && range.first <= range.last; ++m)
        for (unsigned c = 0; c <= m; ++c) {
            const std::vector<ImageHandle> pair = b.frames();
            // at() throws if a slot holds fewer than two pictures.
            s.health_bars.push_back({static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(c), pair.at(0), pair.at(1)});
        }
    // All smears share a single slot, unlike the creatures below, which take one slot each.
    const std::vector<ImageHandle> smears = b.frames();
    for (std::size_t i = 0; i < s.smears.size(); ++i) s.smears[i] = smears.at(i);
    for (std::size_t i = 0; i < rules::kCreatureKinds; ++i) {
        zorv_art::Layers art = b.take<zorv_art::Layers>();
        // The body is registered before the accent, which fixes the order of their handles.
        const ImageHandle body = add.art(std::move(art.body));
        s.creatures.push_back({body, add.art(std::move(art.accent))});
    }
    for (MapArt& map : s.maps) map = MapArt::from_pictures(add, b.take<std::vector<zorv_art::Image>>());
    s.cloud_shadow = b.image();
    s.vignette = b.image();
    s.void_vignette = b.image();
    s.void_haze = b.image();
    s.rift_lightning = b.frames();
    s.tile_fill = b.image();
    s.tile_ring = b.image();
    effects(b, s.effects);
    for (auto* pair : {&s.boulders, &s.volcanic_rocks, &s.ice_blocks})
        for (ImageHandle& h : *pair) h = b.image();
    for (auto& list : s.crystals) list = b.frames();
    for (auto& variant : s.tile_effects) {
        // Each frame's two layers are split into parallel lists, so the same index in both still
        // means the same frame.
        std::vector<zorv_art::Image> bodies, accents;
        for (zorv_art::Layers& frame : b.take<std::vector<zorv_art::Layers>>()) {
            bodies.push_back(std::move(frame.body));
            accents.push_back(std::move(frame.accent));
        }
        variant = {add.art(std::move(bodies)), add.art(std::move(accents))};
    }
    // Pips are stored from index 0, so the picture for number n is at n - 1.
    for (auto& pips : s.tile_effect_pips)
        for (int n = 1; n <= 6; ++n) pips.push_back(b.image());
    for (auto& tile : s.area_tiles) tile = b.frames();
    for (auto& pennant : s.area_pennants) pennant = b.frames();
    s.burn = b.frames();
    s.shield_bubble = b.image();
    s.frozen = b.image();
    s.paralyzed = b.frames();
    for (ImageHandle* item : {&s.boots, &s.shield_item, &s.care_package, &s.payload, &s.payload_unshadowed}) *item = b.image();
    // Each squad piece takes one slot with its three layers, checked by three().
    for (SquadArt* squad : {&s.flag, &s.carried_flag, &s.flag_base, &s.tower}) *squad = SquadArt::make(add, b.three());
    for (ImageHandle& wade : s.wades) wade = b.image();
    // All slots for falls come before those for sources. Only biomes with sources add to the
    // second group.
    s.falls = flows(b, false);
    s.sources = flows(b, true);
    icons(b, s.icons);
    // Catches a list that is longer than the takes above; take() itself catches one that is too
    // short.
    engine::ensure(b.next == b.slots.size(), "every start-up slot is registered");
    return s;
}

// Returns at once with a future of the slots. The shared pointer is there because a std::future
// can only be moved, and dropping its last owner waits until the generating is done.
PicturesAhead generate_pictures_ahead() {
    auto slots = std::async(std::launch::async, [] {
        // The window and its renderer come up meanwhile on the main thread, which goes first.
        engine::thread::lower_priority(engine::thread::kAheadSteps);
        return generate_slots(bank::default_threads());
    });
    return {std::make_shared<std::future<std::vector<bank::Slot>>>(std::move(slots))};
}

}  // namespace zorv_game::screen
