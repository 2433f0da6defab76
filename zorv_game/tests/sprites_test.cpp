// The sprite bank: image assets and flipbooks, squad colours, the start-up bank's contents,
// the fonts, and the board-art caches.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/app.hpp"
#include "engine/assets.hpp"
#include "engine/fonts.hpp"
#include "engine/text.hpp"
#include "engine/ui_plugin.hpp"
#include "zorv_game/screen/pictures/animate.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/title/setup.hpp"
#include "zorv_game/screen/title/scene.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
using engine::render::Address;

// Gives a blank image with at most one visible pixel, at (0, 0). An alpha of 0 leaves it wholly
// transparent, which is how the tests make a blank layer. Any other alpha ends up in the fourth
// byte, so pixels()[3] later tells which picture a handle leads to.
zorv_art::Image picture(std::uint32_t w, std::uint32_t h, std::uint8_t alpha, bool wrap = false) {
    zorv_art::Image image = zorv_art::Image::blank(w, h);
    image.wrap = wrap;
    if (alpha != 0) image.set(0, 0, {10, 20, 30, alpha});
    return image;
}

// An empty asset store with an adder that writes into it. The order of the fields matters: add is
// built from images and settings, and members are initialised in the order they are declared, so
// it must stay last.
struct Store {
    engine::Assets<engine::Image> images;
    engine::render::ImageSettingsTable settings;
    art::AddArt add{images, settings};
};

TEST(Art, MovesPixelsInAndAddressesByTheWrapFlag) {
    Store s;
    zorv_art::Image wrapped = picture(3, 2, 200, true);
    // A copy taken before the picture is moved into the store, since wrapped must not be read for
    // its pixels after that.
    const std::vector<std::uint8_t> bytes = wrapped.pixels;
    const ImageHandle a = s.add.art(std::move(wrapped));
    const ImageHandle b = s.add.art(picture(2, 2, 0));
    const engine::Image* asset = s.images.get(a);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->width, 3u);
    EXPECT_EQ(asset->height, 2u);
    // pixels() has to give the full bytes back although the asset is held packed, so this also
    // checks that packing loses nothing.
    EXPECT_EQ(asset->pixels(), bytes);
    EXPECT_TRUE(asset->is_packed());  // mostly transparent: held packed
    // A picture that packing does not shrink keeps its buffer, moved, not copied.
    zorv_art::Image opaque = zorv_art::Image::blank(4, 4);
    // Each of the 16 pixels is opaque, so there is no transparent stretch for packing to leave
    // out.
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) opaque.set(x, y, {1, 2, 3, 255});
    // The address is noted before the move. Moving a vector hands its buffer over, so the same
    // address afterwards shows that no pixel was copied on the way in.
    const std::uint8_t* data = opaque.pixels.data();
    const engine::Image* kept = s.images.get(s.add.art(std::move(opaque)));
    EXPECT_FALSE(kept->is_packed());
    EXPECT_EQ(kept->rgba.data(), data);
    EXPECT_EQ(s.settings.get(a).address, Address::Repeat);
    EXPECT_EQ(s.settings.get(b).address, Address::Clamp);
    // A clamped picture must have its own entry in the table too; the lookup above alone would not
    // tell a stored Clamp from an answer given for an id with no entry.
    EXPECT_TRUE(s.settings.by_id.contains(b.id));
    const std::vector<ImageHandle> list = s.add.art(std::vector{picture(1, 1, 1), picture(1, 1, 2), picture(1, 1, 3)});
    ASSERT_EQ(list.size(), 3u);
    // Ids run on by one with each picture added. The opaque picture took b.id + 1, so the list
    // starts at b.id + 2. Alphas 1, 2 and 3 show that the handles come back in the order of the
    // pictures given.
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].id, b.id + 2 + i);
        EXPECT_EQ(s.images.get(list[i])->pixels()[3], i + 1);
    }
}

// Fills two stores with the same pictures, one packing as it adds and the other afterwards through
// pack_all, then compares what they hold picture by picture.
TEST(Art, PicturesPackedLaterOnWorkersAreTheAssetsPackedAsAdded) {
    // Called once for each store, because adding consumes the pictures. It has to give the same
    // list both times for the comparison to mean anything.
    const auto pictures = [] {
        std::vector<zorv_art::Image> out;
        // Sizes and alphas vary with i: picture 0 is 8 by 6 and wholly blank, picture 11 is 63 by
        // 39 with alpha 220, so the alpha stays within a byte. Pictures 0, 3, 6 and 9 wrap.
        for (std::uint32_t i = 0; i < 12; ++i)
            out.push_back(picture(8 + i * 5, 6 + i * 3, static_cast<std::uint8_t>(i * 20), i % 3 == 0));
        zorv_art::Image opaque = zorv_art::Image::blank(5, 5);
        for (std::uint32_t y = 0; y < 5; ++y)
            for (std::uint32_t x = 0; x < 5; ++x) opaque.set(x, y, {9, 8, 7, 255});
        out.push_back(std::move(opaque));
        return out;
    };
    Store now, later;
    std::vector<ImageHandle> to_pack;
    // With a list as its third member, the adder leaves the pictures plain and notes their handles
    // in that list. The list must outlive the adder's use, as it is passed by address.
    const art::AddArt deferred{later.images, later.settings, &to_pack};
    const std::vector<ImageHandle> packed_now = now.add.art(pictures());
    const std::vector<ImageHandle> packed_later = deferred.art(pictures());
    // Both stores start empty and take the pictures in the same order, so the handles agree. The
    // loop below relies on this when it uses one handle to look in both stores.
    EXPECT_EQ(packed_later, packed_now);
    EXPECT_EQ(to_pack, packed_later);
    EXPECT_FALSE(later.images.get(to_pack[1])->is_packed());  // plain until packed
    // Packing changes the assets in place under the handles already given out, and has to be
    // finished on return, since the results are read straight away.
    art::pack_all(later.images, to_pack, 3);
    for (const ImageHandle h : packed_now) {
        const engine::Image& a = *now.images.get(h);
        const engine::Image& b = *later.images.get(h);
        EXPECT_EQ(a.is_packed(), b.is_packed()) << h.id;
        // Compares the stored forms, runs and rgba, and not just the unpacked pixels, so the two
        // ways must give the same packing and not merely the same picture.
        EXPECT_EQ(a.runs, b.runs) << h.id;
        EXPECT_EQ(a.rgba, b.rgba) << h.id;
        EXPECT_EQ(now.settings.get(h).address, later.settings.get(h).address) << h.id;
    }
}

// One frame for each alpha given. The first layer, the body, always has a visible pixel; the
// second, the accent, is blank where its alpha is 0. So {0, 9, 0, 0} makes four frames of which
// only the second has an accent.
std::vector<zorv_art::Layers> frames(std::uint32_t size, std::vector<std::uint8_t> accent_alphas) {
    std::vector<zorv_art::Layers> out;
    for (const std::uint8_t a : accent_alphas) out.push_back({picture(size, size, 255), picture(size, size, a)});
    return out;
}

TEST(LayeredFlipbook, ALayerIsWholeOrEmpty) {
    Store s;
    const combat::Flipbook blank = layered_flipbook(s.add, frames(8, {0, 0, 0}));
    EXPECT_EQ(blank.frames.size(), 3u);
    EXPECT_TRUE(blank.accents.empty());
    // Three images and not six: the blank accents are left out of the store altogether, not only
    // out of the flipbook.
    EXPECT_EQ(s.images.size(), 3u);
    // One visible accent is enough to keep the whole layer, so that accents[i] still belongs to
    // frames[i]. Dropping only the blank ones would shift the visible accent from place 1 to place
    // 0.
    const combat::Flipbook partly = layered_flipbook(s.add, frames(8, {0, 9, 0, 0}));
    EXPECT_EQ(partly.frames.size(), 4u);
    ASSERT_EQ(partly.accents.size(), 4u);  // the blank frames too
    EXPECT_TRUE(s.images.get(partly.accents[0])->pixels()[3] == 0);
    EXPECT_EQ(s.images.get(partly.accents[1])->pixels()[3], 9);
    EXPECT_EQ(layered_flipbook(s.add, frames(96, {1})).size, 96.0f);
    // Body layers blank throughout go too.
    std::vector<zorv_art::Layers> ghost{{picture(4, 4, 0), picture(4, 4, 5)}};
    // The same rule for the other layer: the body is dropped and the accent stays, so code that
    // reads a flipbook cannot count on frames being filled.
    const combat::Flipbook g = layered_flipbook(s.add, std::move(ghost));
    EXPECT_TRUE(g.frames.empty());
    EXPECT_EQ(g.accents.size(), 1u);
}

// The statement runs in a child process, which has to end with the given text in its error output.
// The store is made inside it, so the test's own process is not touched.
TEST(LayeredFlipbookDeath, AnEmptyListStops) {
    EXPECT_DEATH(
        {
            Store s;
            (void)layered_flipbook(s.add, {});
        },
        "a flipbook has a first frame");
}

// Biomes run from 0 to 3, so 4 is the first value out of range. The message must name the value
// that was refused.
TEST(MapArtDeath, ABiomePastTheVoidStageStops) {
    EXPECT_DEATH(
        {
            Store s;
            (void)MapArt::make(s.add, 4);
        },
        "biome 4");
}

// The squad colours of each shade, for the default scheme.
TEST(SquadArt, ShadesMixEveryLayerThenTakeTheAlpha) {
    palette::ColorScheme scheme;
    scheme.primary.rgb = {1.0f, 0.49f, 0.46f};
    scheme.secondary.rgb = {0.62f, 0.95f, 0.55f};
    // Moves c towards t by the share f, on the channel values as they stand. For example, 0.49
    // towards 1 by 0.45 gives 0.2695 + 0.45 = 0.7195.
    const auto mix = [](float c, float t, float f) { return c * (1.0f - f) + t * f; };
    struct Case {
        std::uint8_t shade;
        float alpha;
        ui::Color base, primary, secondary;
    };
    // Primary and secondary are mixed on their plain values, the base in linear light. For shade 2
    // the base's red target 0.035 is about 0.0027 linear, so 0.45 + 0.55 * 0.0027 = 0.4515, which
    // is 0.70245 in sRGB. Shade 0 mixes nothing, and shade 3 moves towards white, which leaves a
    // white base as it is. Alpha is not mixed in any of them.
    const Case cases[] = {
        {0, 0.5f, {1, 1, 1, 0.5f}, {1.0f, 0.49f, 0.46f, 0.5f}, {0.62f, 0.95f, 0.55f, 0.5f}},
        // Black at 0.38: the base's linear 0.62 shows as sRGB 0.80947.
        {1, 1.0f, {0.80947f, 0.80947f, 0.80947f, 1}, {0.62f, 0.49f * 0.62f, 0.46f * 0.62f, 1},
         {0.62f * 0.62f, 0.95f * 0.62f, 0.55f * 0.62f, 1}},
        // Dark green-blue at 0.55, the base mixed in linear light.
        {2, 1.0f, {0.70245f, 0.70526f, 0.70469f, 1},
         {mix(1.0f, 0.035f, 0.55f), mix(0.49f, 0.10f, 0.55f), mix(0.46f, 0.09f, 0.55f), 1},
         {mix(0.62f, 0.035f, 0.55f), mix(0.95f, 0.10f, 0.55f), mix(0.55f, 0.09f, 0.55f), 1}},
        {3, 0.8f, {1, 1, 1, 0.8f}, {1.0f, mix(0.49f, 1, 0.45f), mix(0.46f, 1, 0.45f), 0.8f},
         {mix(0.62f, 1, 0.45f), mix(0.95f, 1, 0.45f), mix(0.55f, 1, 0.45f), 0.8f}},
    };
    // Made-up handles will do, since the test reads only the nodes and never looks up a picture.
    // They differ so that swapped layers would show.
    const SquadArt art{ImageHandle{1}, ImageHandle{2}, ImageHandle{3}};
    for (const Case& c : cases) {
        engine::App app;
        engine::Entity base{};
        // The system fills base through its reference capture when update runs, so app, base and c
        // must all still be alive then. The entity's components are read only after the update,
        // once the commands have been applied.
        app.add_systems(engine::Startup, [&](engine::Commands commands) {
            const engine::Entity root = commands.spawn(ui::Node{}).id();
            engine::ChildSpawner spawner(commands, root);
            base = art.spawn(spawner, SquadLook{scheme, c.alpha, c.shade}, ui::Node{}).id();
        });
        app.update();
        auto& world = app.world();
        // Colours are compared within 1e-4 because the expected values are rounded to five places
        // and come from float sums. Alpha has to match exactly, as it is handed through unchanged.
        const auto near = [&](ui::Color got, ui::Color want, const char* what) {
            EXPECT_NEAR(got.r, want.r, 1e-4f) << what << " shade " << int(c.shade);
            EXPECT_NEAR(got.g, want.g, 1e-4f) << what << " shade " << int(c.shade);
            EXPECT_NEAR(got.b, want.b, 1e-4f) << what << " shade " << int(c.shade);
            EXPECT_EQ(got.a, want.a) << what << " shade " << int(c.shade);
        };
        const ui::ImageNode* node = world.get<ui::ImageNode>(base);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->image, art.base);
        near(node->tint, c.base, "base");
        // The base node is the parent and the two tint layers are its children, primary first. The
        // count is asserted before the list is indexed.
        const auto layers = world.children(base);
        ASSERT_EQ(layers.size(), 2u);
        EXPECT_EQ(world.get<ui::ImageNode>(layers[0])->image, art.primary);
        near(world.get<ui::ImageNode>(layers[0])->tint, c.primary, "primary");
        EXPECT_EQ(world.get<ui::ImageNode>(layers[1])->image, art.secondary);
        near(world.get<ui::ImageNode>(layers[1])->tint, c.secondary, "secondary");
    }
}

// ---- The bank after start-up, made once for the tests below --------------------------------

struct Bank {
    engine::App app;
    // Set by the system chained right after setup_on. It shows that the sprites are already in the
    // world for the next start-up system, and not only once the whole update is over.
    bool seen_by_next = false;
    std::vector<engine::Entity> cameras, stages;

    // Runs start-up once. The second system captures this, so a Bank must stay at the address
    // where it was built. The entity lists are copied out after the update, for the tests that
    // check the order of spawning.
    Bank() {
        app.add_systems(engine::Startup, engine::chain([](engine::World& world) { setup_on(world, 0); },
                                                        [this](engine::World& world) {
                                                            seen_by_next = world.contains_resource<Sprites>();
                                                        }));
        app.update();
        const auto c = app.world().storage<ui::Camera>().entities();
        const auto t = app.world().storage<title::DioramaStage>().entities();
        cameras.assign(c.begin(), c.end());
        stages.assign(t.begin(), t.end());
    }
    const Sprites& sprites() { return app.world().resource<Sprites>(); }
    const engine::Assets<engine::Image>& images() { return app.world().resource<engine::Assets<engine::Image>>(); }
    // Looks a handle up and returns the picture by reference. A handle that is not in the assets
    // trips ensure before the null pointer is used, so the tests can read a size without a check
    // of their own.
    const engine::Image& image(ImageHandle h) {
        const engine::Image* got = images().get(h);
        engine::ensure(got != nullptr, "a registered picture");
        return *got;
    }
};

// Built at the first call and shared by the tests after it, because start-up makes the whole bank.
// It is never deleted, so nothing is torn down at exit. Tests must only read from it, as they may
// run in any order or alone.
Bank& bank() {
    static Bank* made = new Bank;
    return *made;
}

TEST(SpriteBank, HoldsEveryListInItsCount) {
    Bank& b = bank();
    const Sprites& s = b.sprites();
    EXPECT_TRUE(b.seen_by_next);
    for (std::size_t k = 0; k < ROBOT_KINDS; ++k) {
        EXPECT_TRUE(b.images().contains(s.bodies[k]) && b.images().contains(s.accents[k]) && b.images().contains(s.silhouettes[k]));
        EXPECT_EQ(s.angry_auras[k].size(), 4u) << k;
        EXPECT_EQ(b.image(s.bodies[k]).width, 256u);
    }
    // Tint layers, then silhouettes, then auras, then bodies.
    EXPECT_LT(s.accents[0].id, s.silhouettes[0].id);
    EXPECT_LT(s.silhouettes[0].id, s.angry_auras[0][0].id);
    // Ids rise with each picture added, so comparing ids compares the order of adding. The last
    // aura of the last kind is set against the first body, which shows that the auras are finished
    // before the bodies begin.
    EXPECT_LT(s.angry_auras[ROBOT_KINDS - 1][3].id, s.bodies[0].id);
    EXPECT_EQ(s.creatures.size(), 12u);
    EXPECT_EQ(s.maps.size(), 4u);
    for (const MapArt& map : s.maps) {
        // Tiles and streams go into one set, so a handle used twice would bring the count below
        // ten. The check for 0 catches an entry that was never given a picture.
        std::set<std::uint32_t> ids;
        for (const ImageHandle h : map.tiles) ids.insert(h.id);
        for (const ImageHandle h : map.streams) ids.insert(h.id);
        EXPECT_EQ(ids.size(), 10u);
        EXPECT_FALSE(ids.contains(0));
        EXPECT_EQ(b.image(map.tiles[0]).width, 88u);
        EXPECT_EQ(b.image(map.streams[1]).height, 44u);
    }
    EXPECT_EQ(s.area_tiles.size(), 16u);
    for (const auto& pips : s.tile_effect_pips) EXPECT_EQ(pips.size(), 6u);
    EXPECT_EQ(b.image(s.tile_effect_pips[0][5]).width, 37u);  // six pips
    // The two lists of a variant must be equally long, so that one index is valid in both.
    for (const auto& variant : s.tile_effects) EXPECT_EQ(variant[0].size(), variant[1].size());
    // One bar per (maximum, current), maxima 1 to 20: 230 in order.
    ASSERT_EQ(s.health_bars.size(), 230u);
    // i runs on across both loops, so the place in the list is checked too. The bar for maximum m
    // and current c sits at (m - 1) * (m + 2) / 2 + c: (1, 0) at 0, (2, 0) at 2, (3, 0) at 5 and
    // (20, 20) at 229, the last.
    std::size_t i = 0;
    for (std::uint8_t m = 1; m <= 20; ++m)
        for (std::uint8_t c = 0; c <= m; ++c, ++i) {
            EXPECT_EQ(s.health_bars[i].maximum, m);
            EXPECT_EQ(s.health_bars[i].current, c);
        }
    EXPECT_EQ(b.image(s.wades[0]).width, 60u);
    EXPECT_EQ(b.image(s.tower.base).height, 80u);
}

TEST(SpriteBank, FallsAndSourcesOnlyWhereTheBiomeFlows) {
    const Sprites& s = bank().sprites();
    // (biome, slot): grassland water, volcanic lava, tundra water and ice; falls also void abyss.
    const std::set<std::pair<int, int>> sources = {{0, 1}, {1, 2}, {2, 1}, {2, 3}};
    // Wherever a source wells up there is also a fall, so the falls start as a copy of the sources
    // and gain the void stage's one slot.
    std::set<std::pair<int, int>> falls = sources;
    falls.insert({3, 4});
    for (int biome = 0; biome < 4; ++biome)
        for (int slot = 0; slot < 5; ++slot) {
            // All 20 pairs are checked in both directions, so a flow where none belongs fails just
            // as a missing one does.
            EXPECT_EQ(s.falls[biome][slot].has_value(), falls.contains({biome, slot})) << biome << "," << slot;
            EXPECT_EQ(s.sources[biome][slot].has_value(), sources.contains({biome, slot})) << biome << "," << slot;
            if (s.falls[biome][slot]) {
                for (const auto& side : *s.falls[biome][slot]) EXPECT_EQ(side.size(), 12u);
            }
        }
    // Indices are biome and slot, then side, then frame. The heights 90 and 68 are also the node
    // heights that the SpawnFalls test expects, so pictures and placement have to change together.
    EXPECT_EQ(bank().image((*s.falls[0][1])[0][0]).height, 90u);
    EXPECT_EQ(bank().image((*s.sources[0][1])[1][0]).height, 68u);
}

TEST(SpriteBank, TheCameraComesBeforeTheTitleScene) {
    Bank& b = bank();
    ASSERT_EQ(b.cameras.size(), 2u);  // the window's, then the title scene's off-screen one
    ASSERT_EQ(b.stages.size(), 1u);
    // Entity indices stand for the order of spawning here: the window's camera must have been made
    // before the title scene's stage.
    EXPECT_LT(b.cameras[0].index, b.stages[0].index);
    const engine::World& world = b.app.world();
    EXPECT_NE(world.get<ui::Camera>(b.cameras[0]), nullptr);
    EXPECT_EQ(world.get<ui::Node>(b.cameras[0]), nullptr);  // the camera alone
}

using FlipbookField = combat::Flipbook combat::EffectArt::*;
struct Field {
    const char* name;
    FlipbookField field;
};

// Effects drawn in one layer, which must have no accents at all. C++ cannot list the members of a
// struct, so a new effect is tested only once it is entered here or in kTwoLayer.
constexpr Field kSingleLayer[] = {
    {"pow", &combat::EffectArt::pow},
    {"muzzle", &combat::EffectArt::muzzle},
    {"shell", &combat::EffectArt::shell},
    {"blast", &combat::EffectArt::blast},
    {"gust", &combat::EffectArt::gust},
    {"puff", &combat::EffectArt::puff},
    {"rubble", &combat::EffectArt::rubble},
    {"slash", &combat::EffectArt::slash},
    {"shockwave", &combat::EffectArt::shockwave},
    {"repair", &combat::EffectArt::repair},
    {"shield_up", &combat::EffectArt::shield_up},
    {"shield_break", &combat::EffectArt::shield_break},
    {"pickup", &combat::EffectArt::pickup},
    {"rock_impact", &combat::EffectArt::rock_impact},
    {"splash", &combat::EffectArt::splash},
    {"bubble", &combat::EffectArt::bubble},
    {"lava_burst", &combat::EffectArt::lava_burst},
    {"snow_spray", &combat::EffectArt::snow_spray},
    {"ice_crack", &combat::EffectArt::ice_crack},
    {"frost", &combat::EffectArt::frost},
    {"nail", &combat::EffectArt::nail},
    {"nail_hit", &combat::EffectArt::nail_hit},
    {"nail_stuck", &combat::EffectArt::nail_stuck},
    {"bolt", &combat::EffectArt::bolt},
    {"bolt_hit", &combat::EffectArt::bolt_hit},
    {"bolt_stuck", &combat::EffectArt::bolt_stuck},
    {"scope_glint", &combat::EffectArt::scope_glint},
    {"sniper_flash", &combat::EffectArt::sniper_flash},
    {"tracer", &combat::EffectArt::tracer},
    {"round_hit", &combat::EffectArt::round_hit},
    {"canister", &combat::EffectArt::canister},
    {"smoke_burst", &combat::EffectArt::smoke_burst},
    {"flame", &combat::EffectArt::flame},
    {"whip", &combat::EffectArt::whip},
    {"smack", &combat::EffectArt::smack},
    {"spin", &combat::EffectArt::spin},
    {"stab", &combat::EffectArt::stab},
    {"hook", &combat::EffectArt::hook},
    {"rope", &combat::EffectArt::rope},
    {"hook_bite", &combat::EffectArt::hook_bite},
    {"boulder", &combat::EffectArt::boulder},
    {"boulder_thud", &combat::EffectArt::boulder_thud},
    {"laser_charge", &combat::EffectArt::laser_charge},
    {"beam", &combat::EffectArt::beam},
    {"beam_hit", &combat::EffectArt::beam_hit},
    {"frost_blast", &combat::EffectArt::frost_blast},
    {"storm_cloud", &combat::EffectArt::storm_cloud},
    {"lightning", &combat::EffectArt::lightning},
    {"fireball", &combat::EffectArt::fireball},
    {"fireball_burst", &combat::EffectArt::fireball_burst},
    {"cleave", &combat::EffectArt::cleave},
    {"jolt", &combat::EffectArt::jolt},
    {"chain_arc", &combat::EffectArt::chain_arc},
    {"yoyo", &combat::EffectArt::yoyo},
    {"yoyo_string", &combat::EffectArt::yoyo_string},
    {"parachute", &combat::EffectArt::parachute},
    {"package_land", &combat::EffectArt::package_land},
    {"magma_bomb", &combat::EffectArt::magma_bomb},
    {"magma_burst", &combat::EffectArt::magma_burst},
    {"ice_bomb", &combat::EffectArt::ice_bomb},
    {"ice_burst", &combat::EffectArt::ice_burst},
    {"freeze", &combat::EffectArt::freeze},
    {"thaw", &combat::EffectArt::thaw},
    {"angry", &combat::EffectArt::angry},
    {"burn_tick", &combat::EffectArt::burn_tick},
    {"douse", &combat::EffectArt::douse},
    {"steam", &combat::EffectArt::steam},
    {"discharge", &combat::EffectArt::discharge},
    {"ignite", &combat::EffectArt::ignite},
    {"abyss_fall", &combat::EffectArt::abyss_fall},
    {"crystal_shatter", &combat::EffectArt::crystal_shatter},
    {"swap_gate", &combat::EffectArt::swap_gate},
    {"toss_slam", &combat::EffectArt::toss_slam},
    {"plus_one", &combat::EffectArt::plus_one},
    {"twin_shell", &combat::EffectArt::twin_shell},
    {"wind_streak", &combat::EffectArt::wind_streak},
    {"gust_front", &combat::EffectArt::gust_front},
};

// Effects made from two layers. The checks are looser than for the list above: either layer may be
// missing, but not both, and two filled layers must be equally long.
constexpr Field kTwoLayer[] = {
    {"splat", &combat::EffectArt::splat},
    {"hurled_rock", &combat::EffectArt::hurled_rock},
    {"golem_crumble", &combat::EffectArt::golem_crumble},
    {"yeti_collapse", &combat::EffectArt::yeti_collapse},
    {"lurker_implode", &combat::EffectArt::lurker_implode},
    {"quill", &combat::EffectArt::quill},
    {"quill_burst", &combat::EffectArt::quill_burst},
    {"spore_puff", &combat::EffectArt::spore_puff},
    {"puffcap_burst", &combat::EffectArt::puffcap_burst},
    {"pinch", &combat::EffectArt::pinch},
    {"crab_crack", &combat::EffectArt::crab_crack},
    {"magma_glob", &combat::EffectArt::magma_glob},
    {"magma_splash", &combat::EffectArt::magma_splash},
    {"toad_slump", &combat::EffectArt::toad_slump},
    {"wisp_fade", &combat::EffectArt::wisp_fade},
    {"hare_kick", &combat::EffectArt::hare_kick},
    {"hare_poof", &combat::EffectArt::hare_poof},
    {"phase_rift", &combat::EffectArt::phase_rift},
    {"shade_dissolve", &combat::EffectArt::shade_dissolve},
    {"shard", &combat::EffectArt::shard},
    {"shardback_shatter", &combat::EffectArt::shardback_shatter},
};

TEST(EffectArt, SingleLayerFieldsHaveNoAccentsAndTheirFirstFramesWidth) {
    Bank& b = bank();
    const combat::EffectArt& e = b.sprites().effects;
    for (const Field& f : kSingleLayer) {
        const combat::Flipbook& book = e.*f.field;
        // Asserted and not just expected, because the first frame is read two lines below.
        ASSERT_FALSE(book.frames.empty()) << f.name;
        EXPECT_TRUE(book.accents.empty()) << f.name;
        EXPECT_EQ(book.size, static_cast<float>(b.image(book.frames[0]).width)) << f.name;
    }
    for (const Field& f : kTwoLayer) {
        const combat::Flipbook& book = e.*f.field;
        // Each layer whole or empty (splat is drawn in its tint layer alone).
        EXPECT_TRUE(book.frames.empty() || book.accents.empty() || book.accents.size() == book.frames.size()) << f.name;
        EXPECT_FALSE(book.frames.empty() && book.accents.empty()) << f.name;
        EXPECT_GT(book.size, 0.0f) << f.name;
    }
    EXPECT_FALSE(e.melt.empty());
    EXPECT_EQ(e.melt.size(), e.glaze.size());
    // Both fields hold one flipbook per level, so the loop goes over their addresses. The sizes
    // may be equal from one level to the next but must not shrink.
    for (const auto* levels : {&e.tendrils, &e.frost_breaths}) {
        ASSERT_EQ(levels->size(), 3u);
        // Longer reaches draw longer pictures: the levels are in order 1, 2, 3.
        EXPECT_LE((*levels)[0].size, (*levels)[1].size);
        EXPECT_LE((*levels)[1].size, (*levels)[2].size);
    }
}

TEST(EffectArt, FramesAndSizesOfTheGenerators) {
    Bank& b = bank();
    const combat::EffectArt& e = b.sprites().effects;
    struct Case {
        const char* name;
        FlipbookField field;
        std::size_t frames;
        std::uint32_t size;
    };
    const Case cases[] = {
        {"pow", &combat::EffectArt::pow, 3, 36},
        {"shell", &combat::EffectArt::shell, 1, 16},
        {"shockwave", &combat::EffectArt::shockwave, 6, 128},
        {"shield_up", &combat::EffectArt::shield_up, 5, 112},
        {"storm_cloud", &combat::EffectArt::storm_cloud, 8, 160},
        {"nail_stuck", &combat::EffectArt::nail_stuck, 8, 32},
        {"tracer", &combat::EffectArt::tracer, 2, 64},
        {"smoke_burst", &combat::EffectArt::smoke_burst, 7, 96},
        {"twin_shell", &combat::EffectArt::twin_shell, 2, 18},
        {"splat", &combat::EffectArt::splat, 4, 48},
        {"golem_crumble", &combat::EffectArt::golem_crumble, 4, 80},
        {"shardback_shatter", &combat::EffectArt::shardback_shatter, 7, 96},
        {"spore_puff", &combat::EffectArt::spore_puff, 6, 120},
    };
    for (const Case& c : cases) {
        const combat::Flipbook& book = e.*c.field;
        // Falls back to the accents for a book whose body layer was dropped as blank, as splat's
        // is. The frame count and height are then taken from the layer that is there.
        const std::vector<ImageHandle>& shown = book.frames.empty() ? book.accents : book.frames;
        EXPECT_EQ(shown.size(), c.frames) << c.name;
        EXPECT_EQ(book.size, static_cast<float>(c.size)) << c.name;
        ASSERT_FALSE(shown.empty()) << c.name;
        // Reads the last frame, where the test above reads the first frame's width. Together they
        // catch a book whose pictures change size along the way or are not square.
        EXPECT_EQ(b.image(shown.back()).height, c.size) << c.name;
    }
}

// ---- Fonts ---------------------------------------------------------------------------------

TEST(SpriteFonts, BothFacesLoadAndTheMonospaceDigitsShareOneAdvance) {
    engine::Assets<engine::Font> fonts;
    add_mono_font(fonts);
    engine::text::Fonts faces;
    const auto display = engine::fonts::pixelify_sans();
    ASSERT_TRUE(faces.install(DISPLAY_FONT, display).has_value());
    // The font is looked up in the assets by the index of its FontId, so add_mono_font must store
    // it under that very index for text that names MONO_FONT to find it.
    const engine::Font* mono = fonts.get(engine::Handle<engine::Font>{MONO_FONT.index});
    ASSERT_NE(mono, nullptr);
    ASSERT_TRUE(faces.install(MONO_FONT, mono->bytes).has_value());
    EXPECT_NE(faces.family(MONO_FONT).find("Departure"), std::string::npos);
    EXPECT_NE(faces.family(DISPLAY_FONT).find("Pixelify"), std::string::npos);
    const auto width = [&](std::string text, ui::FontId font) {
        return faces.lay_out(ui::Text::plain(std::move(text), 16.0f, ui::kWhite, font), std::nullopt).width;
    };
    const float zero = width("0", MONO_FONT);
    // Guards the comparison below: if nothing were laid out, all widths would be 0 and the digits
    // would agree for the wrong reason.
    EXPECT_GT(zero, 0.0f);
    for (char d = '1'; d <= '9'; ++d) EXPECT_EQ(width(std::string(1, d), MONO_FONT), zero) << d;
    for (char c = '!'; c <= '~'; ++c) {
        const auto laid = faces.lay_out(ui::Text::plain(std::string(1, c), 16.0f, ui::kWhite, DISPLAY_FONT), std::nullopt);
        ASSERT_EQ(laid.glyphs.size(), 1u) << c;
        EXPECT_NE(laid.glyphs[0].index, 0u) << "no glyph for " << c;
    }
}

// ---- Obstacles, flows and the caches --------------------------------------------------------

// The flows spawned for a board, as (frames, placement) by spawn order.
struct Spawned {
    std::vector<ImageHandle> frames;
    ui::Node node;
};

// Spawns a board's flows under a root node in an app of its own and returns them in the order of
// the root's children. The frames and nodes are copied out, since the app and its world are gone
// on return.
std::vector<Spawned> flows_of(const Sprites& sprites, std::uint8_t map, std::uint8_t w, std::uint8_t h,
                              std::vector<rules::Tile> tiles) {
    engine::App app;
    engine::Entity root{};
    app.add_systems(engine::Startup, [&](engine::Commands commands) {
        root = commands.spawn(ui::Node{}).id();
        engine::ChildSpawner spawner(commands, root);
        sprites.spawn_falls(spawner, map, w, h, tiles);
    });
    app.update();
    std::vector<Spawned> out;
    for (const engine::Entity e : app.world().children(root)) {
        const Flow* flow = app.world().get<Flow>(e);
        const ui::Node* node = app.world().get<ui::Node>(e);
        // Children without a Flow are passed over, so the counts in the tests are of flows alone.
        if (flow != nullptr && node != nullptr) out.push_back({flow->frames, *node});
    }
    return out;
}

// A bank whose falls and sources are one distinct frame each, side 0 then side 1.
Sprites flowing_bank() {
    // The id moves on by 4 for each slot, even where nothing flows, so each biome and slot has its
    // own four ids. Biome 0, slot 1 gets 5 and 6 for its falls and 7 and 8 for its sources; biome
    // 3, slot 4 gets 77 and 78 for its falls and no sources.
    Sprites s;
    std::uint32_t id = 1;
    for (int biome = 0; biome < 4; ++biome)
        for (std::uint8_t slot = 0; slot < 5; ++slot) {
            if (zorv_art::bank::flows_in(biome, slot)) {
                s.falls[biome][slot] = FlowPair{{{ImageHandle{id}}, {ImageHandle{id + 1}}}};
                if (zorv_art::bank::has_sources(biome))
                    s.sources[biome][slot] = FlowPair{{{ImageHandle{id + 2}}, {ImageHandle{id + 3}}}};
            }
            id += 4;
        }
    return s;
}

TEST(SpawnFalls, EdgeCellsGetFallsBelowAndSourcesAbove) {
    const Sprites s = flowing_bank();
    const FlowPair& fall = *s.falls[0][1];
    const FlowPair& source = *s.sources[0][1];
    const std::vector<Spawned> one = flows_of(s, 0, 1, 1, {rules::Tile{rules::Tile::Water}});
    ASSERT_EQ(one.size(), 4u);
    struct Want {
        std::vector<ImageHandle> frames;
        float left, top, width, height;
    };
    // A single cell lies on every edge, so it gets both falls and both sources, side 1 before side
    // 0. The side 1 picture spans -43 to 1 and the side 0 picture -1 to 43, so they overlap by two
    // pixels in the middle. Falls hang down from 0, while sources start at -68 and end at 0.
    const Want want[] = {{fall[1], -43, 0, 44, 90}, {fall[0], -1, 0, 44, 90}, {source[1], -43, -68, 44, 68}, {source[0], -1, -68, 44, 68}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(one[i].frames, want[i].frames) << i;
        EXPECT_EQ(one[i].node.inset.left, engine::layout::px(want[i].left)) << i;
        EXPECT_EQ(one[i].node.inset.top, engine::layout::px(want[i].top)) << i;
        EXPECT_EQ(one[i].node.width, engine::layout::px(want[i].width)) << i;
        EXPECT_EQ(one[i].node.height, engine::layout::px(want[i].height)) << i;
    }
    // Ground and flag-base cells spawn nothing; a cell past the list counts as ground.
    EXPECT_TRUE(flows_of(s, 0, 2, 1, {rules::Tile{}, rules::Tile::flag_base(0)}).empty());
    EXPECT_TRUE(flows_of(s, 0, 2, 2, {}).empty());
    // The void stage: abyss cells on the far edges fall, nothing wells up.
    const rules::Tile abyss{rules::Tile::Abyss};
    // The abyss cells are (0, 0) and (1, 1). Only (1, 1) lies on the far edges, and it lies on
    // both, so it alone gives the two falls, side 1 first. A source above (0, 0) would raise the
    // count past 2.
    const std::vector<Spawned> pit = flows_of(s, 3, 2, 2, {abyss, rules::Tile{}, rules::Tile{}, abyss});
    ASSERT_EQ(pit.size(), 2u);
    EXPECT_EQ(pit[0].frames, (*s.falls[3][4])[1]);
    EXPECT_EQ(pit[1].frames, (*s.falls[3][4])[0]);
}

TEST(Obstacle, KindsPickTheirPictureAndOnlyCrystalsAnimate) {
    Sprites s;
    s.boulders = {ImageHandle{1}, ImageHandle{2}};
    s.volcanic_rocks = {ImageHandle{3}, ImageHandle{4}};
    s.ice_blocks = {ImageHandle{5}, ImageHandle{6}};
    // As with the other kinds, the first entry is the whole obstacle and the second the damaged
    // one, but here each entry is a list of frames.
    s.crystals = {std::vector{ImageHandle{7}, ImageHandle{8}}, std::vector{ImageHandle{9}}};
    struct Case {
        std::uint8_t kind;
        bool damaged;
        std::uint32_t image;
    };
    for (const Case c : {Case{0, false, 1}, Case{0, true, 2}, Case{1, true, 4}, Case{2, false, 5}}) {
        const Obstacle o = s.obstacle(c.kind, c.damaged);
        EXPECT_EQ(o.image.image.id, c.image);
        EXPECT_FALSE(o.frames.has_value());
    }
    // Kind 3 is the crystal. Its image is the first frame of the list, and the full list comes
    // along with it for the animation.
    const Obstacle crystal = s.obstacle(3, false);
    EXPECT_EQ(crystal.image.image.id, 7u);
    ASSERT_TRUE(crystal.frames.has_value());
    EXPECT_EQ(crystal.frames->first, s.crystals[0]);
    EXPECT_EQ(crystal.frames->second, 6.0f);
    // Only the damaged list is emptied, so the stop also shows that the damaged flag picks the
    // second entry.
    s.crystals[1].clear();
    EXPECT_DEATH((void)s.obstacle(3, true), "a crystal has frames");
}

TEST(Plateaus, OneImageAKey) {
    engine::Assets<engine::Image> images;
    Plateaus plateaus;
    const Plateau a = plateaus.ground(images, 1, 3, 2);
    const Plateau b = plateaus.ground(images, 1, 3, 2);
    // The second request was answered from what the first one made, so the store still holds a
    // single picture.
    EXPECT_EQ(images.size(), 1u);
    EXPECT_EQ(a.image, b.image);
    EXPECT_EQ(std::tuple(b.a, b.b, b.map), std::tuple(3, 2, 1));
    // Same size but another map: the map is part of the key, so a picture of its own is made.
    EXPECT_NE(plateaus.ground(images, 0, 3, 2).image, a.image);
}

// The ground made ahead is the one made when asked for, taken by its own key only: another
// board's ground is made then, and the one ahead still serves its key after it.
TEST(Plateaus, TheGroundMadeAheadServesItsKeyAlone) {
    engine::Assets<engine::Image> made, ahead_images;
    // Makes each ground only when asked, and so gives the pictures that the prepared ones are
    // compared with.
    Plateaus plain;
    // No asset store is passed here, so the prepared ground waits inside the Plateaus until a
    // request with its key hands over a store to put it in.
    Plateaus ahead = ground_ahead(1, 3, 2);
    const Plateau other = ahead.ground(ahead_images, 0, 3, 2);
    // Compares the pictures by value, because the handles come from two separate stores and say
    // nothing about each other.
    EXPECT_EQ(*ahead_images.get(other.image), *made.get(plain.ground(made, 0, 3, 2).image));
    ASSERT_TRUE(ahead.ahead) << "kept for its own key";
    const Plateau first = ahead.ground(ahead_images, 1, 3, 2);
    // Once handed out, the prepared ground is no longer held here. The request after it is served
    // with the same handle, so the ground has joined those already made.
    EXPECT_FALSE(ahead.ahead);
    EXPECT_EQ(*ahead_images.get(first.image), *made.get(plain.ground(made, 1, 3, 2).image));
    EXPECT_EQ(ahead.ground(ahead_images, 1, 3, 2).image, first.image);
}

std::vector<rules::Tile> water_row(std::uint8_t width) { return std::vector<rules::Tile>(width, rules::Tile{rules::Tile::Water}); }

TEST(Streams, MakesEachTileOnceAndPrunesPastTheCap) {
    engine::Assets<engine::Image> images;
    Streams streams;
    // A board without flowing tiles still gets a list that can be read, only an empty one, and no
    // picture is made for it.
    EXPECT_TRUE(streams.art(images, 0, 4, 4, std::vector<rules::Tile>(16))->empty());
    EXPECT_EQ(images.size(), 0u);
    const StreamArt row = streams.art(images, 0, 3, 1, water_row(3));
    ASSERT_EQ(row->size(), 3u);
    EXPECT_EQ((*row)[2].cell, (rules::Pos{2, 0}));
    EXPECT_EQ((*row)[0].frames.size(), 12u);
    // Three tiles of twelve frames each make 36. The second request must leave this number alone
    // and return the same handles.
    EXPECT_EQ(images.size(), 36u);
    const StreamArt again = streams.art(images, 0, 3, 1, water_row(3));
    EXPECT_EQ(images.size(), 36u);
    EXPECT_EQ((*again)[1].frames, (*row)[1].frames);
    // With more than 256 entries, a new board keeps only its own tiles and adds what it lacks.
    zorv_art::stream::StreamTile filler = zorv_art::stream::stream_tiles(0, 1, 1, std::vector<std::uint8_t>{1}).front();
    // Makes 300 distinct keys from one real tile, with rows 20 to 119 and columns 20 to 22. These
    // fit in a signed byte and lie clear of the small boards used here, so no filler can pass for
    // a real tile.
    for (int i = 0; i < 300; ++i) {
        filler.row = static_cast<std::int8_t>(20 + i % 100), filler.column = static_cast<std::int8_t>(20 + i / 100);
        // The handle leads to no picture, which does no harm, as these entries are there to be
        // counted and then dropped without being read.
        streams.frames[filler] = {ImageHandle{999}};
    }
    ASSERT_GT(streams.frames.size(), Streams::kKeep);
    const std::size_t before = images.size();
    const StreamArt next = streams.art(images, 0, 4, 1, water_row(4));
    EXPECT_EQ(next->size(), 4u);
    // Just the new board's four tiles are left, so the fillers are all gone, and so is any tile of
    // the shorter row that the new one does not use.
    EXPECT_EQ(streams.frames.size(), 4u);
    // The row's first tile's neighbours changed with the longer row, so only unchanged tiles
    // were kept; every tile of the new board has its twelve frames.
    for (const StreamCell& cell : *next) EXPECT_EQ(cell.frames.size(), 12u);
    // The cell in column 3 was not on the shorter row, so at least its frames have to be made
    // anew.
    EXPECT_GT(images.size(), before);
}

}  // namespace
}  // namespace zorv_game::screen
