/*
 * Builds the finished upgrade icons by stacking motif pictures. upgrade_icon looks up a Symbol by
 * effect number and follows its form: a single motif is returned as it is, a badge pair goes
 * through badged, and placed motifs go to layered. badged, chain and broken_sword also end in
 * layered, the one place where pixels are combined. Since chain and broken_sword are motifs
 * themselves, a symbol can use them like any other picture.
 */
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <engine/check.hpp>

#include "zorv_art/icons.hpp"
#include "zorv_art/upgrades.hpp"

namespace zorv_art::upgrades {

// Later layers are painted over earlier ones. The first pass sizes the canvas to the farthest
// right and bottom edges, which keeps each write of the second pass inside it. An empty list gives
// a 0 by 0 image.
Image layered(std::span<const Layer> layers) {
    std::uint32_t width = 0, height = 0;
    for (const Layer& layer : layers) {
        width = std::max(width, layer.x + layer.image.width);
        height = std::max(height, layer.y + layer.image.height);
    }
    Image canvas = Image::blank(width, height);
    for (const Layer& layer : layers) {
        for (std::uint32_t row = 0; row < layer.image.height; ++row) {
            for (std::uint32_t column = 0; column < layer.image.width; ++column) {
                const Rgba pixel = layer.image.at(column, row);
                // Pixels are copied, not blended: alpha 0 keeps what lies below, and a partly
                // transparent pixel replaces it outright.
                if (pixel[3] != 0) canvas.set(layer.x + column, layer.y + row, pixel);
            }
        }
    }
    return canvas;
}

Image badged(const Image& base, const Image& badge) {
    // The added pixel lets a badge stick out past the base on the right and below. A 10 by 10
    // supply box is raised to the minimum of 13 by 13, while the 12 by 12 swap arrows reach 13
    // through the added pixel.
    const std::uint32_t width = std::max(base.width + 1, 13u), height = std::max(base.height + 1, 13u);
    // Must come before the subtractions below: the sizes are unsigned, so a badge larger than the
    // canvas would wrap to a huge offset.
    engine::ensure(badge.width <= width && badge.height <= height, "a badge fits its symbol's canvas");
    const Layer layers[] = {{base, 0, 0}, {badge, width - badge.width, height - badge.height}};
    return layered(layers);
}

Image chain() {
    const Image spark = motif_image(Motif::Spark);
    // The forks are 4 wide at columns 0 and 9 and the sparks 3 wide at 0 and 10, so both pairs
    // span columns 0 to 12, evenly around column 6. The icon comes last and lies over them.
    const Layer layers[] = {
        {motif_image(Motif::ForkLeft), 0, 7},
        {motif_image(Motif::ForkRight), 9, 7},
        {spark, 0, 10},
        {spark, 10, 10},
        {statuses::paralyzed_icon(), 3, 0},
    };
    return layered(layers);
}

Image broken_sword() {
    // Both halves keep the whole icon's size; the cut runs along column = row + 2.
    Image lower = attack_icon();
    Image upper = lower;
    // Each pixel is cleared in exactly one copy. In row 0, columns 0 to 2 stay in lower and the
    // rest in upper; the offsets below then pull the halves apart by two pixels each way.
    for (std::uint32_t r = 0; r < lower.height; ++r) {
        for (std::uint32_t c = 0; c < lower.width; ++c) {
            (c > r + 2 ? lower : upper).set(c, r, {0, 0, 0, 0});
        }
    }
    const Layer layers[] = {{lower, 0, 2}, {upper, 2, 0}};
    return layered(layers);
}

namespace {

struct Spot {
    Motif motif = Motif::Attack;
    std::uint32_t x = 0, y = 0;
};

// A symbol is one motif, a motif with a badge, or up to three motifs laid at given places.
struct Symbol {
    enum Form : std::uint8_t { Single, Badge, Layers };
    Form form = Single;
    // Only the first count spots are meaningful. The others keep their defaults, an Attack motif
    // at (0, 0), so a loop over the whole array would draw stray swords.
    std::array<Spot, 3> spots{};
    std::uint8_t count = 1;
};

constexpr Symbol single(Motif m) { return {Symbol::Single, {{{m}}}, 1}; }
// The order matters: the base goes in spot 0 and the badge in spot 1. Their coordinates stay 0 and
// unused, because badged works out the corner itself.
constexpr Symbol badge(Motif base, Motif over) { return {Symbol::Badge, {{{base}, {over}}}, 2}; }
constexpr Symbol layers(Spot a, Spot b) { return {Symbol::Layers, {{a, b}}, 2}; }
constexpr Symbol layers(Spot a, Spot b, Spot c) { return {Symbol::Layers, {{a, b, c}}, 3}; }

using enum Motif;

// By effect kind.
constexpr Symbol kSymbols[] = {
    single(Attack),                                          // 0 damage
    single(Move),                                            // 1 movement
    single(Range),                                           // 2 attack range
    single(DoubleAction),                                    // 3 double action
    badge(Burst, HeartBadge),                                // 4 burst heal
    single(Push),                                            // 5 knockback
    badge(Shield, ShieldBadge),                              // 6 bulwark
    single(Health),                                          // 7 health
    badge(Attack, ShieldBadge),                              // 8 deflector
    single(Hover),                                           // 9 hover jets
    badge(Attack, RockBadge),                                // 10 demolisher
    layers({RobotHead, 2, 0}, {PassArrow, 0, 5}),            // 11 slipstream
    layers({Rock, 2, 0}, {PassArrow, 0, 5}),                 // 12 nimble
    badge(Attack, HeartBadge),                               // 13 siphon
    badge(Move, FlagBadge),                                  // 14 courier
    badge(Move, ShieldBadge),                                // 15 tailwind
    badge(Spring, SparkBadge),                               // 16 brace
    badge(Shield, Repair),                                   // 17 field repair
    badge(Energy, SkullBadge),                               // 18 bounty
    single(Pierce),                                          // 19 piercing
    single(Cloud),                                           // 20 smokescreen
    layers({Flame, 0, 4}, {Flame, 9, 4}, {Burn, 3, 0}),      // 21 wildfire
    single(Hourglass),                                       // 22 lingering
    layers({Burn, 1, 1}, {Slash, 0, 0}),                     // 23 fireproof
    layers({Cloud, 0, 4}, {Eye, 1, 0}),                      // 24 gas mask
    single(BrokenSword),                                     // 25 disarm
    badge(Attack, ExclamationBadge),                         // 26 ambush
    layers({Arrow, 0, 2}, {Rock, 4, 1}),                     // 27 landslide
    layers({Rock, 2, 0}, {Beam, 0, 2}),                      // 28 phase beam
    single(Chain),                                           // 29 chain lightning
    badge(Move, AngryBadge),                                 // 30 frenzy
    badge(Angry, HourglassBadge),                            // 31 fury
    badge(SupplyBox, HeartBadge),                            // 32 first aid
    badge(SupplyBox, ShieldBadge),                           // 33 armored package
    single(Snowflake),                                       // 34 blizzard
    single(Crossfire),                                       // 35 crossfire
    layers({Arrow, 0, 0}, {Arrow, 4, 6}),                    // 36 hurricane
    badge(Swap, ShieldBadge),                                // 37 afterimage
    single(ThrowArc),                                        // 38 long throw
    badge(Chain, ShieldBadge),                               // 39 insulated
    layers({String, 5, 1}, {YoYo, 10, 0}, {TugArrow, 0, 6}), // 40 tug
};
// Ties the count to the 0 to 40 range named in upgrade_icon's message. It does not check order, so
// the numbers beside the entries must be kept right by hand.
static_assert(std::size(kSymbols) == 41);

}  // namespace

Image upgrade_icon(std::uint8_t effect) {
    // Checked before the table is read. to_string receives the 8-bit value as an int and so prints
    // a number, not a character.
    if (effect >= std::size(kSymbols)) {
        engine::fail("an upgrade effect kind lies in 0 to 40, not " + std::to_string(effect));
    }
    const Symbol& symbol = kSymbols[effect];
    switch (symbol.form) {
        case Symbol::Single: return motif_image(symbol.spots[0].motif);
        case Symbol::Badge: return badged(motif_image(symbol.spots[0].motif), motif_image(symbol.spots[1].motif));
        case Symbol::Layers: break;
    }
    std::vector<Layer> placed;
    // Spots are added in table order, which becomes the painting order. For effect 40 the yo-yo
    // ends at column 10 + 6 and the tug arrow at row 6 + 5, giving a canvas of 16 by 11.
    for (std::size_t i = 0; i < symbol.count; ++i) {
        const Spot& spot = symbol.spots[i];
        placed.push_back({motif_image(spot.motif), spot.x, spot.y});
    }
    return layered(placed);
}

}  // namespace zorv_art::upgrades
