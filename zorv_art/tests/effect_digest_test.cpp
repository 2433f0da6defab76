// Golden digests of the effect art. The pictures hang on exact single-precision results,
// so these must match in every build, the unoptimised one included.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "digest.hpp"
#include "sample_body.hpp"
#include "zorv_art/attacks.hpp"
#include "zorv_art/capture.hpp"
#include "zorv_art/displacements.hpp"
#include "zorv_art/effects.hpp"
#include "zorv_art/gusts.hpp"
#include "zorv_art/hazards.hpp"
#include "zorv_art/hooks.hpp"
#include "zorv_art/statuses.hpp"
#include "zorv_art/volleys.hpp"

using namespace zorv_art;

namespace {

// Ties a builder to the one digest its whole list of pictures must fold to. The list overload of
// digest is used, so the number and order of the pictures count as well as their pixels, and a
// one-picture row goes through that second folding too.
struct EffectGolden {
    const char* name;
    // Holds a plain function or a lambda alike. Nothing is drawn while the tables are set up; the
    // builder runs when check calls it.
    std::function<std::vector<Image>()> make;
    std::uint64_t digest;
};

// EXPECT_EQ carries on after a mismatch, so one run reports each row that moved, with its name and
// the digest it gives now. An array converts to the span together with its length, so a new row
// needs no count changed.
void check(std::span<const EffectGolden> goldens) {
    for (const EffectGolden& g : goldens) EXPECT_EQ(digest(g.make()), g.digest) << g.name;
}

// Lambdas bring the smears and the single bubble picture into the vector a row needs. The smears
// row keeps the result in s so that begin and end come from the same object; two calls would give
// iterators into two different ones.
const EffectGolden kGeneral[] = {
    {"pow", pow_frames, 3001180793765891819ull},
    {"blast", blast_frames, 15625991252579178759ull},
    {"muzzle", muzzle_frames, 1211789996480259671ull},
    {"shell", shell_frames, 13072663135605519464ull},
    {"puff", puff_frames, 15910364210786157064ull},
    {"gust", gust_frames, 6535578754929381080ull},
    {"slash", slash_frames, 8853256689333486905ull},
    {"rubble", rubble_frames, 11888992005268888675ull},
    {"shockwave", shockwave_frames, 8127097997850117926ull},
    {"smears", [] { const auto s = smear_images(); return std::vector<Image>(s.begin(), s.end()); }, 17102143782557545981ull},
    {"pickup", pickup_frames, 1327426148463774159ull},
    {"repair", repair_frames, 9879985236910029476ull},
    {"shield up", shield_up_frames, 17033520935607011521ull},
    {"shield bubble", [] { return std::vector<Image>{shield_bubble_image()}; }, 14309760124391926664ull},
    {"shield break", shield_break_frames, 16401512293786849255ull},
};

TEST(EffectDigest, GeneralEffects) { check(kGeneral); }

// The aura is drawn from sample_body(), so a change to that sample can move its digest though the
// aura's own code has not changed.
const EffectGolden kStatuses[] = {
    {"frozen", [] { return std::vector<Image>{statuses::frozen_image()}; }, 6750415032672488652ull},
    {"freeze", statuses::freeze_frames, 10260790646242900507ull},
    {"thaw", statuses::thaw_frames, 3556492538709695388ull},
    {"angry", statuses::angry_frames, 282509544223985599ull},
    {"discharge", statuses::discharge_frames, 14786419325408071611ull},
    {"paralyzed", statuses::paralyzed_frames, 3227034830021241129ull},
    {"aura", [] { return statuses::angry_aura_frames(sample_body()); }, 4069620005193103370ull},
};

TEST(EffectDigest, Statuses) { check(kStatuses); }

// Rows are digested one by one, so their order in a table is free; the order that counts is that
// of the pictures inside a row.
const EffectGolden kAttacks[] = {
    {"smack", attacks::smack_frames, 17006823523654906577ull},
    {"cleave", attacks::cleave_frames, 9137809917684088220ull},
    {"whip", attacks::whip_frames, 3760067029305273566ull},
    {"spin", attacks::spin_frames, 4996043258016327497ull},
    {"flame", attacks::flame_frames, 7105157051516731128ull},
    {"frost_blast", attacks::frost_blast_frames, 10082217974089829170ull},
    {"fireball_burst", attacks::fireball_burst_frames, 1797983736667346838ull},
    {"magma_burst", attacks::magma_burst_frames, 16483133575102470710ull},
    {"ice_burst", attacks::ice_burst_frames, 2148022658572311403ull},
    {"smoke_burst", attacks::smoke_burst_frames, 11434407057403181888ull},
    {"boulder_thud", attacks::boulder_thud_frames, 5191003048739681584ull},
};

TEST(EffectDigest, Attacks) { check(kAttacks); }

const EffectGolden kProjectiles[] = {
    {"bolt", volleys::bolt_frames, 14659986124520935428ull},
    {"tracer", volleys::tracer_frames, 14755781169810045892ull},
    {"bolt_hit", volleys::bolt_hit_frames, 6380862697989731447ull},
    {"round_hit", volleys::round_hit_frames, 4894843084457529468ull},
    {"bolt_stuck", volleys::bolt_stuck_frames, 1718860919693172858ull},
    {"scope_glint", volleys::scope_glint_frames, 7679163748332333639ull},
    {"sniper_flash", volleys::sniper_flash_frames, 5438691824707070981ull},
    {"nail", attacks::nail_frames, 16019949564961407818ull},
    {"nail_hit", attacks::nail_hit_frames, 9507425784699293768ull},
    {"nail_stuck", attacks::nail_stuck_frames, 8165226924176229076ull},
    {"fireball", attacks::fireball_frames, 3097383792599477611ull},
    {"ice_bomb", attacks::ice_bomb_frames, 12635112723257216198ull},
    {"magma_bomb", attacks::magma_bomb_frames, 9209921438422424001ull},
    {"canister", attacks::canister_frames, 1791452330708894217ull},
    {"parachute", attacks::parachute_frames, 10578935539926803169ull},
    {"package_land", attacks::package_land_frames, 14188820866913814667ull},
    {"boulder", attacks::boulder_frames, 12590266150487098065ull},
};

TEST(EffectDigest, Projectiles) { check(kProjectiles); }

// attacks::bolt is a nested namespace, not a builder: it holds the yo-yo, its string and the chain
// arc, while the bolt row of the projectiles calls volleys::bolt_frames.
const EffectGolden kElectric[] = {
    {"beam", attacks::beam_frames, 351125978786625993ull},
    {"beam_hit", attacks::beam_hit_frames, 10411965179225747393ull},
    {"laser_charge", attacks::laser_charge_frames, 4923174078953756361ull},
    {"jolt", attacks::jolt_frames, 11407076890541609955ull},
    {"storm_cloud", attacks::storm_cloud_frames, 15523148113192613680ull},
    {"lightning", attacks::lightning_frames, 16680226967433596242ull},
    {"yoyo", attacks::bolt::yoyo_frames, 14522227406688414778ull},
    {"yoyo_string", attacks::bolt::yoyo_string_frames, 9839817241630994104ull},
    {"chain_arc", attacks::bolt::chain_arc_frames, 17982558318387919705ull},
};

TEST(EffectDigest, Electric) { check(kElectric); }

// Flattens the frames into one list, frame after frame, with the layers of each in their own
// order. Frame 0's layers come before frame 1's, and since the digest depends on order, grouping
// by layer instead would change the golden values.
std::vector<Image> layers(hazards::TileEffect kind) {
    std::vector<Image> all;
    for (const hazards::HazardFrame& f : hazards::frames(kind)) all.insert(all.end(), f.begin(), f.end());
    return all;
}

std::vector<Image> pips() {
    std::vector<Image> all;
    for (const auto kind : {hazards::TileEffect::Smoke, hazards::TileEffect::Fire}) {
        // Counts run from 0 to 6 with both ends included, so each kind gives 7 pictures and the
        // list has 14, smoke before fire. Zero is drawn too, which pins what the builder gives for
        // no pips.
        for (std::uint8_t n = 0; n <= 6; ++n) all.push_back(hazards::tile_effect_pips_image(kind, n));
    }
    return all;
}

const EffectGolden kHazards[] = {
    {"smoke", [] { return layers(hazards::TileEffect::Smoke); }, 4798580890468610981ull},
    {"fire", [] { return layers(hazards::TileEffect::Fire); }, 2815906151001566739ull},
    {"pips", pips, 3869610689907603030ull},
    {"burn", hazards::burn_frames, 9899250242346266031ull},
    {"douse", hazards::douse_frames, 4990068685075174067ull},
    {"steam", hazards::steam_frames, 16050392670049966719ull},
    {"ignite", hazards::ignite_frames, 3294597277126885730ull},
    {"burn_tick", hazards::burn_tick_frames, 12858684661747708073ull},
};

TEST(EffectDigest, Hazards) { check(kHazards); }

// Covers the 16 on-off choices of the four edges, so each combination feeds the digest. The tiles
// are built with the grey palette, so a change to its colours can move the value as well.
std::vector<Image> every_area_tile() {
    std::vector<Image> all;
    for (unsigned m = 0; m < 16; ++m) {
        // Bit k of m sets flag k, counted from 0: m = 5 is 0101 in binary and gives true, false,
        // true, false.
        const CaptureEdges edges{(m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0};
        for (Image& f : capture::area_tile_frames(edges, capture::kGreyPalette)) all.push_back(std::move(f));
    }
    return all;
}

std::vector<Image> every_pennant() {
    const capture::CapturePalette red = {{{90, 20, 20}, {150, 40, 40}, {210, 70, 60}, {250, 130, 110}}};
    std::vector<Image> all;
    for (const auto tag : {capture::PennantTag::Whole, capture::PennantTag::EmptyCloth, capture::PennantTag::ClothInside}) {
        for (Image& f : capture::area_pennant_frames({tag, red})) all.push_back(std::move(f));
    }
    return all;
}

// every_area_tile and every_pennant fit a row as they stand, since they take no arguments and
// return a vector. One digest covers all their pictures, so a mismatch tells that some combination
// moved but not which one.
const EffectGolden kMovers[] = {
    {"gust_front", gusts::gust_front_frames, 13883391610804784975ull},
    {"twin_shell", gusts::twin_shell_frames, 13037836645400190139ull},
    {"wind_streak", gusts::wind_streak_frames, 11009610582352933695ull},
    {"hook", hooks::hook_frames, 7760190935188007618ull},
    {"rope", hooks::rope_frames, 7907762405266129999ull},
    {"stab", hooks::stab_frames, 270863246322470578ull},
    {"hook_bite", hooks::hook_bite_frames, 18170319361900768616ull},
    {"swap_gate", displacements::swap_gate_frames, 18190434286931185935ull},
    {"toss_slam", displacements::toss_slam_frames, 16666356625202350789ull},
    {"plus_one", capture::plus_one_frames, 8385120851663424523ull},
    {"area_tiles", every_area_tile, 8790799882295690427ull},
    {"pennants", every_pennant, 2198196503268178498ull},
};

TEST(EffectDigest, Movers) { check(kMovers); }

}  // namespace
