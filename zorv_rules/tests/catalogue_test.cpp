// The catalogue against its own tables: a typo in any node, kind or effect row fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {
namespace {

using E = Effect::Variant;

// One expected row per robot kind, filled by position. Speed, damage and health are neighbouring
// ints, so swapping two of them in a row still compiles and shows up only as a failed comparison.
struct KindCase {
    Kind kind;
    std::string_view wire, display;
    int speed, damage, health;
    Pattern pattern;
    // The size of the kind's upgrade tree. The same number is fixed again by the tree text and by
    // StructuralFacts, so adding or removing a node means changing it in each of those places.
    std::size_t nodes;
};

// Rows must stand in the order of the Kind enumerators, because the test compares row k with
// enumerator k. A new kind therefore goes at the position of its enumerator, and later rows move
// down with it. Lanes written with std::nullopt carry no number for their reach, while the others
// state one, such as 1, 3 or 4.
const KindCase kKindTable[] = {
    {Kind::Punch, "punch", "PUNCH BOT", 4, 1, 3, Pattern::lane(1), 13},
    {Kind::Cannon, "cannon", "CANNON BOT", 4, 1, 3, Pattern::lane(std::nullopt), 12},
    {Kind::Air, "air", "AIR BOT", 4, 0, 3, Pattern::lane(std::nullopt), 11},
    {Kind::Sword, "sword", "SWORD BOT", 5, 1, 3, Pattern::lane(1), 12},
    {Kind::Push, "push", "PUSH BOT", 4, 0, 4, Pattern::plain(Pattern::Burst), 11},
    {Kind::Artillery, "artillery", "ARTILLERY BOT", 3, 1, 2, Pattern::plain(Pattern::Lob), 12},
    {Kind::Shield, "shield", "SHIELD BOT", 4, 1, 4, Pattern::lane(3), 12},
    {Kind::Nail, "nail", "NAIL BOT", 3, 2, 3, Pattern::lane(4), 12},
    {Kind::Smoke, "smoke", "SMOKE BOT", 4, 1, 2, Pattern::plain(Pattern::Lob), 12},
    {Kind::Torch, "torch", "TORCH BOT", 4, 1, 4, Pattern::lane(1), 12},
    {Kind::Smack, "smack", "SMACK BOT", 4, 1, 4, Pattern::lane(1), 12},
    {Kind::Dagger, "dagger", "DAGGER BOT", 5, 1, 3, Pattern::lane(1), 12},
    {Kind::Grapple, "grapple", "GRAPPLE BOT", 4, 1, 4, Pattern::lane(std::nullopt), 12},
    {Kind::Boulder, "boulder", "BOULDER BOT", 2, 2, 3, Pattern::plain(Pattern::Lob), 12},
    {Kind::Laser, "laser", "LASER BOT", 3, 2, 3, Pattern::plain(Pattern::Beam), 12},
    {Kind::Freeze, "freeze", "FREEZE BOT", 4, 0, 4, Pattern::lane(3), 12},
    {Kind::Storm, "storm", "STORM BOT", 3, 1, 1, Pattern::plain(Pattern::Call), 12},
    {Kind::Fireball, "fireball", "FIREBALL BOT", 4, 1, 3, Pattern::lane(std::nullopt), 12},
    {Kind::Berserker, "berserker", "BERSERKER BOT", 4, 1, 4, Pattern::lane(1), 12},
    {Kind::Taser, "taser", "TASER BOT", 4, 0, 3, Pattern::lane(1), 12},
    {Kind::CarePackage, "care_package", "CARE PACKAGE BOT", 4, 0, 4, Pattern::plain(Pattern::Call), 12},
    {Kind::LavaBomb, "lava_bomb", "LAVA BOMB BOT", 3, 1, 2, Pattern::plain(Pattern::Lob), 12},
    {Kind::IceBomb, "ice_bomb", "ICE BOMB BOT", 3, 1, 2, Pattern::plain(Pattern::Lob), 12},
    {Kind::Ram, "ram", "RAM BOT", 4, 1, 3, Pattern::lane(1), 12},
    {Kind::FrostCannon, "frost_cannon", "FROST CANNON BOT", 3, 1, 4, Pattern::lane(std::nullopt), 12},
    {Kind::ShieldMortar, "shield_mortar", "SHIELD MORTAR BOT", 4, 1, 3, Pattern::plain(Pattern::Lob), 12},
    {Kind::Siphon, "siphon", "SIPHON BOT", 4, 1, 4, Pattern::lane(3), 12},
    {Kind::Flamethrower, "flamethrower", "FLAMETHROWER BOT", 4, 1, 4, Pattern::plain(Pattern::Beam), 12},
    {Kind::Shockwave, "shockwave", "SHOCKWAVE BOT", 4, 0, 4, Pattern::plain(Pattern::Burst), 12},
    {Kind::Scythe, "scythe", "SCYTHE BOT", 4, 1, 4, Pattern::plain(Pattern::Sweep), 12},
    {Kind::Barricade, "barricade", "BARRICADE BOT", 3, 1, 5, Pattern::plain(Pattern::Sweep), 12},
    {Kind::Crossbow, "crossbow", "CROSSBOW BOT", 4, 2, 4, Pattern::diagonal(3, false), 12},
    {Kind::Sniper, "sniper", "SNIPER BOT", 3, 2, 2, Pattern::diagonal(std::nullopt, true), 12},
    {Kind::DualCannon, "dual_cannon", "DUAL CANNON BOT", 3, 1, 3, Pattern::plain(Pattern::Volley), 12},
    {Kind::WindTunnel, "wind_tunnel", "WIND TUNNEL BOT", 3, 0, 2, Pattern::plain(Pattern::Gust), 12},
    {Kind::Swap, "swap", "SWAP BOT", 4, 1, 4, Pattern::lane(1), 12},
    {Kind::Toss, "toss", "TOSS BOT", 4, 2, 3, Pattern::lane(1), 12},
    {Kind::ChainLightning, "chain_lightning", "CHAIN LIGHTNING BOT", 4, 1, 4, Pattern::plain(Pattern::Chain), 12},
    {Kind::Yoyo, "yoyo", "YO-YO BOT", 4, 1, 3, Pattern::plain(Pattern::Yoyo), 12},
};

// Checks the basic values of each kind against the table above, going through the public lookup
// functions.
TEST(Catalogue, KindTable) {
    // This has to be an ASSERT and has to come first: the loop indexes the table up to kKinds, so
    // a missing row would otherwise be read past the end of the array.
    ASSERT_EQ(std::size(kKindTable), kKinds);
    for (std::size_t k = 0; k < kKinds; ++k) {
        const auto& c = kKindTable[k];
        // Adds the display name to each failure message in this pass, as the comparisons below
        // don't print which kind they belong to.
        SCOPED_TRACE(c.display);
        // Confirms that the row sits at its enumerator's value. A misplaced row fails here, which
        // explains the other mismatches reported for the same pass.
        EXPECT_EQ(static_cast<std::size_t>(c.kind), k);
        EXPECT_EQ(wire_name(c.kind), c.wire);
        EXPECT_EQ(name(c.kind), c.display);
        EXPECT_EQ(base_speed(c.kind), c.speed);
        EXPECT_EQ(base_damage(c.kind), c.damage);
        EXPECT_EQ(base_health(c.kind), c.health);
        // Only the kind is set and the other members of Bot keep their defaults, so this is the
        // pattern of a bot before a test gives it anything else.
        EXPECT_EQ(Bot{.kind = c.kind}.pattern(), c.pattern);
        EXPECT_EQ(nodes(c.kind).size(), c.nodes);
    }
}

// One expected row per effect. The texts are the standard wording that a tree node uses unless
// kTitles or kDescriptions names that node.
struct EffectCase {
    // Also the word that stands for the effect in the tree texts. Those are split at whitespace,
    // so a name must not contain a space.
    std::string_view name;
    // True when the effect needs a number, as Damage does. DoubleAction is either present or not,
    // so its flag is false and its nodes carry an amount of 0.
    bool amount;
    std::string_view title, description;
};

// Rows follow the order of the Effect::Variant enumerators, since the test turns the row number
// straight into a variant. Some descriptions speak of one bot's attack, such as the nail in
// Piercing, the stab in Ambush or the smack in Disarm. When another kind takes such an effect, its
// node needs wording of its own, listed in kDescriptions.
const EffectCase kEffectTable[] = {
    {"Damage", true, "+1 DAMAGE", "Its attack deals 1 more damage."},
    {"Move", true, "+1 MOVEMENT", "It moves 1 more tile each round."},
    {"Range", true, "+1 ATTACK RANGE", "Its attack reaches 1 more tile down its lane."},
    {"DoubleAction", false, "DOUBLE ACTION", "When it stays in place, it can queue two actions."},
    {"BurstHeal", false, "BURST HEAL", "It heals 1 health when its burst hits 2 or more robots."},
    {"Knockback", false, "KNOCKBACK", "Its attack pushes the robot it hits 1 tile."},
    {"Bulwark", false, "BULWARK", "When it shields an ally, it shields itself too."},
    {"Health", true, "+1 HEALTH", "It has 1 more health, and gains 1 health as it buys this."},
    {"Deflector", false, "DEFLECTOR", "It gains a Shield whenever its action damages a unit."},
    {"Hover", false, "HOVER JETS", "It flies over water, lava, and the abyss, and can stop and act there."},
    {"Demolisher", true, "DEMOLISHER", "Its attack deals 1 more damage to creatures and terrain."},
    {"Slipstream", false, "SLIPSTREAM", "It moves through other robots, though it cannot stop on one."},
    {"Nimble", false, "NIMBLE", "It moves through creatures and terrain, though it cannot stop on them."},
    {"Siphon", false, "SIPHON", "It heals 1 health whenever its action damages a unit."},
    {"Courier", true, "COURIER", "It moves 1 more tile while it carries a flag."},
    {"Tailwind", true, "TAILWIND", "It moves 1 more tile while it holds a Shield."},
    {"Brace", false, "BRACE", "It takes no damage from collisions."},
    {"FieldRepair", false, "FIELD REPAIR", "When it repairs and heals, it gains a Shield too."},
    {"Bounty", false, "BOUNTY", "Its squad gains 1 energy whenever it destroys an opponent's robot."},
    {"Piercing", false, "PIERCING", "Its nail flies through the first unit it hits and strikes the next one in its lane too."},
    {"Smokescreen", false, "SMOKESCREEN", "Its smoke also covers the four tiles beside the tile it lands on."},
    {"Wildfire", false, "WILDFIRE", "Its fire also catches the tiles on either side of the tile it strikes."},
    {"Lingering", true, "LINGERING", "Its fire burns 1 more round."},
    {"Fireproof", false, "FIREPROOF", "It never catches Burn."},
    {"GasMask", false, "GAS MASK", "It can act while it stands in smoke."},
    {"Disarm", false, "DISARM", "Its smack cancels the queued actions of the unit it hits instead of turning them around."},
    {"Ambush", true, "AMBUSH", "Its stab deals 1 more damage to a unit whose action has yet to resolve this round."},
    {"Landslide", false, "LANDSLIDE", "When its boulder hits something, it rolls on and comes to rest on the next tile down its lane."},
    {"PhaseBeam", false, "PHASE BEAM", "Its beam burns on through terrain instead of stopping there."},
    {"ChainLightning", false, "CHAIN LIGHTNING", "Its bolt also arcs to every unit beside the unit it strikes, for 1 damage each."},
    {"Frenzy", true, "FRENZY", "It moves 2 more tiles while it is Angry."},
    {"Fury", true, "FURY", "Its Angry lasts 2 more rounds."},
    {"FirstAid", true, "FIRST AID", "Its care packages heal 1 more health."},
    {"ArmoredPackage", false, "ARMORED PACKAGE", "Its care packages give a Shield too."},
    {"Blizzard", false, "BLIZZARD", "Its bomb also freezes every other unit on the four tiles beside the tile it lands on."},
    {"Crossfire", false, "CROSSFIRE", "Its bolt can fly down the four lanes too, as far as it reaches down a diagonal."},
    {"Hurricane", false, "HURRICANE", "Its wind blows twice, pushing every unit in its line a second tile."},
    {"Afterimage", false, "AFTERIMAGE", "It gains a Shield whenever it trades places."},
    {"LongThrow", true, "LONG THROW", "It throws 1 tile farther, over the tile behind it."},
    {"Insulated", false, "INSULATED", "Its attack passes through its squad's robots and tower without harming them."},
    {"Tug", false, "TUG", "Its yo-yo drags the unit it strikes at its apex back to the open tile beside it, and strikes it there."},
};

// Checks the name, the amount flag and the standard texts of each effect. The tree test depends on
// the names being right, because it finds effects through debug_name.
TEST(Catalogue, EffectTable) {
    // Stops the test before the loop if the table and the enumeration differ in length, which
    // keeps the indexing below within the array.
    ASSERT_EQ(std::size(kEffectTable), kEffects);
    for (std::size_t e = 0; e < kEffects; ++e) {
        const auto v = static_cast<E>(e);
        const auto& c = kEffectTable[e];
        EXPECT_EQ(debug_name(v), c.name);
        EXPECT_EQ(has_amount(v), c.amount) << c.name;
        EXPECT_EQ(standard_title(v), c.title) << c.name;
        EXPECT_EQ(standard_description(v), c.description) << c.name;
    }
}

// Each kind's tree as "index "id" cCOST Effect [amount] [aPREREQS] [xEXCLUSIONS]; ...".
struct TreeCase {
    // The test looks up the tree through this field, so a row is tied to its kind by value and not
    // by its place in the list.
    Kind kind;
    // The amount is written only for effects that have one, and the two lists only when they
    // aren't empty. In Punch, 'Damage 1 a8 x12' is an amount of 1, prerequisite 8 and exclusion
    // 12, while 'Brace a0' has no amount and needs node 0.
    std::string_view text;
};

// Raw strings let the quoted ids stand without escapes; each string ends at its first closing
// parenthesis followed by a quote. Ids and effects are separate data and need not resemble each
// other: Boulder's node 6 has the id 'damage' and the effect Bounty. Read the word after the cost
// to see what a node does. The numbers after a and x are positions within the same tree, so
// inserting a node in the middle means renumbering the entries behind it and the lists that point
// to them.
const TreeCase kTrees[] = {
    {Kind::Punch,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "demolisher" c1 Demolisher 1; 3 "brace" c1 Brace a0; 4 "siphon" c2 Siphon a0; 5 "health_2" c2 Health 1 a3; 6 "shoulder_charge" c2 Nimble a1,2; 7 "damage" c2 Damage 1 a2; 8 "riot_guard" c2 Deflector a4,5; 9 "slipstream" c2 Slipstream a6; 10 "range" c2 Range 1 a7; 11 "juggernaut" c3 Damage 1 a8 x12; 12 "breakneck" c3 Move 1 a9,10 x11)"},
    {Kind::Cannon,
     R"(0 "damage" c1 Damage 1; 1 "move" c1 Move 1; 2 "health" c1 Health 1; 3 "pushing_shot" c2 Knockback a0; 4 "demolisher" c1 Demolisher 1 a0; 5 "hover" c2 Hover a1; 6 "deflector" c2 Deflector a2; 7 "bounty" c2 Bounty a3,4; 8 "tailwind" c2 Tailwind 1 a5,6; 9 "health_2" c2 Health 1 a6; 10 "heavy_shells" c3 Damage 1 a7 x11; 11 "double_action" c3 DoubleAction a8,9 x10)"},
    {Kind::Air,
     R"(0 "move" c1 Move 1; 1 "health" c1 Health 1; 2 "damage" c2 Damage 1; 3 "hover" c1 Hover a0; 4 "courier" c1 Courier 1 a0; 5 "deflector" c2 Deflector a1,2; 6 "slipstream" c2 Slipstream a3,4; 7 "tailwind" c2 Tailwind 1 a5; 8 "move_2" c2 Move 1 a6; 9 "double_action" c3 DoubleAction a7,8 x10; 10 "gale_force" c3 Damage 1 a5 x9)"},
    {Kind::Sword,
     R"(0 "damage" c1 Damage 1; 1 "move" c1 Move 1; 2 "health" c1 Health 1; 3 "siphon" c1 Siphon a0; 4 "slipstream" c1 Slipstream a1; 5 "range" c2 Range 1 a0; 6 "shoulder_charge" c2 Nimble a4; 7 "riposte" c2 Deflector a2,3; 8 "bounty" c2 Bounty a3,5; 9 "health_2" c2 Health 1 a7; 10 "executioner" c3 Damage 1 a8 x11; 11 "phantom" c3 Move 1 a6 x10)"},
    {Kind::Push,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "burst_heal" c1 BurstHeal; 3 "brace" c1 Brace a0; 4 "slipstream" c1 Slipstream a1; 5 "deflector" c1 Deflector; 6 "tailwind" c2 Tailwind 1 a5; 7 "demolisher" c2 Demolisher 1 a4; 8 "damage" c2 Damage 1 a2,5,7 x10; 9 "health_2" c2 Health 1 a5; 10 "double_action" c3 DoubleAction a5,6,9 x8)"},
    {Kind::Artillery,
     R"(0 "move" c1 Move 1; 1 "health" c2 Health 1; 2 "demolisher" c1 Demolisher 1; 3 "concussive_blast" c1 Brace a2; 4 "hover" c1 Hover a0; 5 "deflector" c2 Deflector a1; 6 "damage" c2 Damage 1 a3; 7 "move_2" c2 Move 1 a4; 8 "bounty" c2 Bounty a6; 9 "tailwind" c2 Tailwind 1 a5,7; 10 "barrage" c3 DoubleAction a8 x11; 11 "siphon" c3 Siphon a9 x10)"},
    {Kind::Shield,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "range" c1 Range 1; 3 "bulwark" c1 Bulwark; 4 "field_repair" c1 FieldRepair a0; 5 "tailwind" c2 Tailwind 1 a1,3; 6 "range_2" c2 Range 1 a2; 7 "brace" c2 Brace a3,4; 8 "damage" c2 Damage 1 a6; 9 "health_2" c2 Health 1 a7; 10 "sentinel" c3 DoubleAction a5,9 x11; 11 "riot_guard" c3 Deflector a8 x10)"},
    {Kind::Nail,
     R"(0 "range" c1 Range 1; 1 "move" c1 Move 1; 2 "health" c1 Health 1; 3 "demolisher" c1 Demolisher 1 a0; 4 "hover" c1 Hover a1; 5 "deflector" c1 Deflector a2; 6 "range_2" c2 Range 1 a3; 7 "tailwind" c2 Tailwind 1 a4,5; 8 "bounty" c2 Bounty a6; 9 "health_2" c2 Health 1 a5; 10 "piercing" c3 Piercing a6 x11; 11 "rapid_fire" c2 DoubleAction a5,7,9 x10)"},
    {Kind::Smoke,
     R"(0 "move" c1 Move 1; 1 "health" c1 Health 1; 2 "lingering" c1 Lingering 1; 3 "gas_mask" c2 GasMask a1; 4 "hover" c1 Hover a0; 5 "charge" c2 Brace a2; 6 "field_repair" c2 FieldRepair a3; 7 "move_2" c2 Move 1 a4; 8 "tailwind" c2 Tailwind 1 a6,7; 9 "health_2" c2 Health 1 a6; 10 "smokescreen" c3 Smokescreen a5,8 x11; 11 "barrage" c3 DoubleAction a9 x10)"},
    {Kind::Torch,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "lingering" c1 Lingering 1; 3 "fireproof" c1 Fireproof a0; 4 "brace" c1 Brace a0; 5 "slipstream" c2 Slipstream a1; 6 "blowtorch" c1 Damage 1 a2; 7 "siphon" c2 Siphon a6; 8 "health_2" c2 Health 1 a3,4; 9 "range" c2 Range 1 a5; 10 "wildfire" c3 Wildfire a7,9 x11; 11 "afterburner" c3 DoubleAction a8 x10)"},
    {Kind::Smack,
     R"(0 "damage" c1 Damage 1; 1 "move" c1 Move 1; 2 "health" c1 Health 1; 3 "backhand" c1 Knockback a0; 4 "slipstream" c1 Slipstream a1; 5 "brace" c2 Brace a2; 6 "riposte" c2 Deflector a3,5; 7 "siphon" c2 Siphon a5; 8 "shoulder_charge" c2 Nimble a4; 9 "bounty" c2 Bounty a3; 10 "disarm" c3 Disarm a3,6 x11; 11 "haymaker" c3 Damage 1 a7,8 x10)"},
    {Kind::Dagger,
     R"(0 "move" c1 Move 1; 1 "damage" c1 Damage 1; 2 "health" c1 Health 1; 3 "slipstream" c1 Slipstream a0; 4 "siphon" c1 Siphon a1; 5 "shoulder_charge" c2 Nimble a3; 6 "hover" c2 Hover a3; 7 "riposte" c2 Deflector a2,4; 8 "ambush" c2 Ambush 1 a4; 9 "tailwind" c2 Tailwind 1 a6,7; 10 "flurry" c3 DoubleAction a8 x11; 11 "shadowstep" c3 Move 1 a5,9 x10)"},
    {Kind::Grapple,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "barbs" c1 Siphon; 3 "brace" c1 Brace a0; 4 "hover" c1 Hover a1; 5 "deflector" c2 Deflector a2; 6 "slipstream" c2 Slipstream a4; 7 "health_2" c2 Health 1 a3; 8 "tailwind" c2 Tailwind 1 a5,6; 9 "bounty" c2 Bounty a5; 10 "snare" c3 Disarm a7,9 x11; 11 "double_action" c3 DoubleAction a8 x10)"},
    {Kind::Boulder,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "demolisher" c1 Demolisher 1; 3 "brace" c1 Brace a0; 4 "knockback" c1 Knockback a2; 5 "deflector" c2 Deflector a3; 6 "damage" c2 Bounty a4; 7 "move_2" c2 Move 1 a1; 8 "health_2" c2 Health 1 a5; 9 "tailwind" c2 Tailwind 1 a5,7; 10 "rockslide" c2 Landslide a2,6 x11; 11 "barrage" c3 DoubleAction a8,9 x10)"},
    {Kind::Laser,
     R"(0 "health" c1 Health 1 a5; 1 "move" c1 Move 1; 2 "demolisher" c1 Demolisher 1; 3 "field_repair" c2 FieldRepair a0; 4 "hover" c1 Hover a1; 5 "siphon" c1 Siphon; 6 "deflector" c2 Deflector a3; 7 "move_2" c2 Move 1 a4; 8 "bounty" c2 Bounty a5; 9 "tailwind" c2 Tailwind 1 a6,7; 10 "overcharge" c1 Damage 1 a5 x11; 11 "phase_beam" c2 PhaseBeam a5 x10)"},
    {Kind::Freeze,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "brace" c1 Brace; 3 "field_repair" c1 FieldRepair a0; 4 "slipstream" c1 Slipstream a1; 5 "range" c1 Range 1; 6 "shoulder_charge" c2 Nimble a4; 7 "health_2" c2 Health 1 a3; 8 "tailwind" c2 Tailwind 1 a3,6; 9 "hover" c2 Hover a6; 10 "frostbite" c1 Damage 1 a3,5,7 x11; 11 "double_action" c3 DoubleAction a8,9 x10)"},
    {Kind::Storm,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "demolisher" c1 Demolisher 1; 3 "field_repair" c1 FieldRepair a0; 4 "hover" c1 Hover a1; 5 "deflector" c2 Deflector a2; 6 "siphon" c2 Siphon a3; 7 "health_2" c2 Health 1 a5; 8 "tailwind" c2 Tailwind 1 a4,5; 9 "bounty" c2 Bounty a6; 10 "chain_lightning" c3 ChainLightning a3 x11; 11 "thunderhead" c3 Damage 1 a5,8 x10)"},
    {Kind::Fireball,
     R"(0 "health" c1 Health 1 a2; 1 "move" c1 Move 1; 2 "lingering" c2 Lingering 1; 3 "fireproof" c1 Fireproof a0; 4 "hover" c2 Hover a1; 5 "demolisher" c1 Demolisher 1 a2; 6 "deflector" c3 Deflector a0; 7 "bounty" c2 Bounty a5; 8 "tailwind" c2 Tailwind 1 a4,6; 9 "health_2" c2 Health 1 a3; 10 "wildfire" c3 Wildfire a7 x11; 11 "double_action" c3 DoubleAction a8,9 x10)"},
    {Kind::Berserker,
     R"(0 "health" c1 Health 1 a8; 1 "move" c1 Move 1; 2 "brace" c1 Brace; 3 "siphon" c1 Siphon; 4 "slipstream" c1 Slipstream a1; 5 "damage" c1 Damage 1; 6 "shoulder_charge" c2 Nimble a4; 7 "health_2" c2 Health 1 a3,5; 8 "frenzy" c1 Frenzy 2; 9 "fury" c1 Fury 2 a2,5; 10 "rampage" c1 DoubleAction a8,9 x11; 11 "warpath" c3 Move 1 a8 x10)"},
    {Kind::Taser,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "slipstream" c1 Slipstream; 3 "field_repair" c1 FieldRepair a0; 4 "hover" c1 Hover a1; 5 "shoulder_charge" c2 Nimble a2; 6 "high_voltage" c1 Damage 1 a2,3; 7 "tailwind" c2 Tailwind 1 a3,4; 8 "health_2" c2 Health 1 a6; 9 "range" c2 Range 1 a5; 10 "overload" c3 DoubleAction a7,8 x11; 11 "reflexes" c3 Move 1 a9 x10)"},
    {Kind::CarePackage,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "field_repair" c1 FieldRepair; 3 "brace" c1 Bulwark a5; 4 "hover" c1 Hover a1; 5 "first_aid" c1 ArmoredPackage; 6 "slipstream" c2 Slipstream a4; 7 "tailwind" c2 Tailwind 1 a2,4; 8 "health_2" c1 Courier 1 a3; 9 "move_2" c2 Move 1 a6; 10 "armored_package" c2 FirstAid 1 a3,5 x11; 11 "airlift" c2 DoubleAction a2,3,5,7,9 x10)"},
    {Kind::LavaBomb,
     R"(0 "move" c1 Move 1; 1 "health" c1 Health 1; 2 "lingering" c1 Lingering 1; 3 "fireproof" c1 Fireproof a1; 4 "hover" c2 Hover a0; 5 "demolisher" c1 Demolisher 1 a2; 6 "deflector" c2 Deflector a1; 7 "damage" c2 Damage 1 a5; 8 "tailwind" c2 Tailwind 1 a4,6; 9 "bounty" c2 Bounty a7; 10 "wildfire" c3 Wildfire a9 x11; 11 "barrage" c3 DoubleAction a3,8 x10)"},
    {Kind::IceBomb,
     R"(0 "move" c1 Move 1; 1 "health" c1 Health 1; 2 "demolisher" c1 Demolisher 1; 3 "brace" c1 Brace a1; 4 "hover" c1 Hover a0; 5 "knockback" c1 Knockback a2; 6 "deflector" c2 Deflector a3; 7 "damage" c2 Damage 1 a5; 8 "health_2" c2 Health 1 a6; 9 "tailwind" c2 Tailwind 1 a4,6; 10 "blizzard" c3 Blizzard a7 x11; 11 "barrage" c3 DoubleAction a8,9 x10)"},
    {Kind::Ram,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "demolisher" c1 Demolisher 1; 3 "brace" c1 Brace a0; 4 "deflector" c2 Deflector a0; 5 "shoulder_charge" c2 Nimble a1; 6 "damage" c2 Damage 1 a2; 7 "health_2" c2 Health 1 a3; 8 "tailwind" c2 Tailwind 1 a4,5; 9 "bounty" c2 Bounty a6; 10 "juggernaut" c3 Damage 1 a7,9 x11; 11 "double_action" c3 DoubleAction a8 x10)"},
    {Kind::FrostCannon,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "field_repair" c1 FieldRepair; 3 "brace" c1 Brace a0; 4 "hover" c1 Hover a1; 5 "health_2" c2 Health 1 a3; 6 "tailwind" c2 Tailwind 1 a2,4; 7 "slipstream" c2 Slipstream a4; 8 "demolisher" c2 Demolisher 1 a2; 9 "shoulder_charge" c2 Nimble a7; 10 "frostbite" c2 Damage 1 a2,5,8 x11; 11 "double_action" c3 DoubleAction a6,9 x10)"},
    {Kind::ShieldMortar,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "demolisher" c1 Demolisher 1; 3 "bulwark" c1 Bulwark; 4 "field_repair" c1 FieldRepair a0; 5 "hover" c1 Hover a1; 6 "brace" c2 Brace a2; 7 "tailwind" c2 Tailwind 1 a3,5; 8 "damage" c2 Damage 1 a6; 9 "health_2" c2 Health 1 a4; 10 "barrage" c3 DoubleAction a7,9 x11; 11 "riot_guard" c3 Deflector a8 x10)"},
    {Kind::Siphon,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "brace" c1 Brace; 3 "field_repair" c1 FieldRepair a0; 4 "slipstream" c1 Slipstream a1; 5 "damage" c2 Damage 1 a2,8; 6 "shoulder_charge" c2 Nimble a4; 7 "health_2" c2 Health 1 a3; 8 "riposte" c1 Deflector; 9 "tailwind" c2 Tailwind 1 a6,7; 10 "leech" c3 Damage 1 a8 x11; 11 "double_action" c3 DoubleAction a9 x10)"},
    {Kind::Flamethrower,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "lingering" c1 Lingering 1; 3 "fireproof" c1 Fireproof; 4 "hover" c1 Hover a1; 5 "demolisher" c1 Demolisher 1 a2; 6 "field_repair" c2 FieldRepair a3; 7 "tailwind" c2 Tailwind 1 a4,6; 8 "bounty" c2 Bounty a5; 9 "health_2" c2 Health 1 a6; 10 "wildfire" c3 Wildfire a5,8 x11; 11 "overcharge" c2 Damage 1 a3,7,9 x10)"},
    {Kind::Shockwave,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "burst_heal" c1 BurstHeal; 3 "brace" c1 Brace a0; 4 "slipstream" c1 Slipstream a1; 5 "field_repair" c1 FieldRepair a2,3; 6 "tailwind" c2 Tailwind 1 a5; 7 "shoulder_charge" c1 Nimble a4; 8 "hover" c2 Hover a7; 9 "health_2" c2 Health 1 a5; 10 "double_action" c2 Disarm a2,5,6,9 x11; 11 "aftershock" c3 Move 1 a8 x10)"},
    {Kind::Scythe,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "brace" c1 Brace; 3 "siphon" c1 Siphon; 4 "slipstream" c1 Slipstream a1; 5 "demolisher" c1 Demolisher 1 a2; 6 "shoulder_charge" c2 Nimble a4; 7 "riposte" c1 Deflector a3,5; 8 "health_2" c2 Health 1 a7; 9 "tailwind" c2 Tailwind 1 a6; 10 "reaper" c1 Damage 1 a7,8 x11; 11 "double_action" c3 DoubleAction a9 x10)"},
    {Kind::Barricade,
     R"(0 "health" c1 Health 1 a7; 1 "move" c1 Move 1 a7; 2 "damage" c2 Damage 1 a7; 3 "field_repair" c1 FieldRepair a7; 4 "slipstream" c1 Slipstream a1; 5 "hover" c2 Hover a4; 6 "health_2" c2 Health 1 a2,3; 7 "shoulder_charge" c1 Nimble; 8 "tailwind" c2 Tailwind 1 a3,5; 9 "health_3" c1 Brace a6; 10 "crusher" c3 Damage 1 a8,9 x11; 11 "outrider" c3 Move 1 a4 x10)"},
    {Kind::Crossbow,
     R"(0 "range" c1 Range 1; 1 "move" c1 Move 1; 2 "health" c1 Health 1; 3 "demolisher" c1 Demolisher 1 a0; 4 "hover" c2 Hover a1; 5 "deflector" c2 Deflector a2; 6 "hair_trigger" c2 Ambush 1 a0; 7 "tailwind" c2 Tailwind 1 a4,5; 8 "health_2" c2 Health 1 a5; 9 "bounty" c2 Bounty a3,6; 10 "crossfire" c3 Crossfire a6,7 x11; 11 "repeater" c3 DoubleAction a8,9 x10)"},
    {Kind::Sniper,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "thermal_scope" c1 GasMask; 3 "deflector" c1 Deflector a0; 4 "hover" c1 Hover a1; 5 "hollow_point" c2 Ambush 1 a2; 6 "health_2" c2 Health 1 a3; 7 "tailwind" c2 Tailwind 1 a3,4; 8 "headhunter" c2 Bounty a5; 9 "demolisher" c1 Demolisher 1 a4; 10 "suppressing_fire" c3 Disarm a5,6 x11; 11 "anti_materiel" c3 Damage 1 a7,8,9 x10)"},
    {Kind::DualCannon,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "brace" c1 Brace; 3 "demolisher" c1 Demolisher 1 a0; 4 "hover" c1 Hover a1; 5 "deflector" c2 Deflector a0; 6 "siphon" c2 Siphon a2,3; 7 "health_2" c2 Health 1 a5; 8 "tailwind" c2 Tailwind 1 a4,5; 9 "bounty" c2 Bounty a6; 10 "piercing_shells" c3 Piercing a6,7 x11; 11 "double_action" c3 DoubleAction a8,9 x10)"},
    {Kind::WindTunnel,
     R"(0 "health" c3 Health 1; 1 "move" c1 Move 1; 2 "brace" c1 Brace; 3 "hover" c1 Hover a1; 4 "field_repair" c2 FieldRepair a0; 5 "slipstream" c1 Slipstream a3; 6 "deflector" c2 Deflector a2,4; 7 "shoulder_charge" c2 Nimble a4; 8 "tailwind" c2 Tailwind 1 a5,6; 9 "bounty" c2 Bounty a6; 10 "hurricane" c3 Hurricane a7,9 x11; 11 "gale_force" c3 Damage 1 a8 x10)"},
    {Kind::Swap,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "phase_reach" c1 Range 1; 3 "slipstream" c1 Slipstream a1; 4 "field_repair" c1 FieldRepair a0; 5 "afterimage" c2 Afterimage a0,2; 6 "phase_reach_2" c2 Range 1 a2; 7 "tailwind" c2 Tailwind 1 a3,5; 8 "static_swap" c1 Damage 1 a2; 9 "health_2" c2 Health 1 a4; 10 "phase_lock" c3 Disarm a8,9 x11; 11 "double_action" c3 DoubleAction a7 x10)"},
    {Kind::Toss,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "brace" c1 Brace; 3 "field_repair" c1 FieldRepair a0; 4 "slipstream" c1 Slipstream a1; 5 "long_throw" c2 LongThrow 1 a1,2; 6 "riposte" c2 Deflector a2,3; 7 "shoulder_charge" c2 Nimble a4; 8 "health_2" c2 Health 1 a3; 9 "tailwind" c2 Tailwind 1 a6,7; 10 "piledriver" c3 Damage 1 a6,8 x11; 11 "dizzy" c3 Disarm a5,9 x10)"},
    {Kind::ChainLightning,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "damage" c1 Damage 1; 3 "field_repair" c1 FieldRepair a0; 4 "slipstream" c1 Slipstream a1; 5 "insulated" c1 Insulated; 6 "siphon" c1 Siphon a0,2; 7 "health_2" c2 Health 1 a3,5; 8 "shoulder_charge" c2 Nimble a4; 9 "tailwind" c2 Tailwind 1 a4,5; 10 "overload" c3 Damage 1 a6,7 x11; 11 "double_action" c3 DoubleAction a8,9 x10)"},
    {Kind::Yoyo,
     R"(0 "health" c1 Health 1; 1 "move" c1 Move 1; 2 "demolisher" c1 Demolisher 1; 3 "siphon" c2 Siphon a0; 4 "slipstream" c1 Slipstream a1; 5 "deflector" c2 Deflector a3; 6 "shoulder_charge" c2 Nimble a4; 7 "health_2" c2 Health 1 a5; 8 "tailwind" c2 Tailwind 1 a5,6; 9 "bounty" c2 Bounty a2; 10 "tug" c3 Tug a7,9 x11; 11 "around_the_world" c3 Damage 1 a8 x10)"},
};

// Turns a comma-separated list into numbers: '5,6,9' becomes 5, 6, 9, in the order written. An
// empty string gives an empty vector, because the first getline finds nothing to read. A part that
// doesn't start with a number makes std::stoi throw, which GoogleTest reports as a failure of the
// running test.
std::vector<std::uint8_t> indexes(const std::string& csv) {
    std::vector<std::uint8_t> out;
    std::stringstream in(csv);
    // The cast matches the element type compared later. It would wrap above 255, far beyond the
    // largest index used in the trees, which is 12.
    for (std::string part; std::getline(in, part, ',');) out.push_back(static_cast<std::uint8_t>(std::stoi(part)));
    return out;
}

// The reverse of debug_name, found by trying each variant in turn. Matching is exact and
// case-sensitive, so a misspelt effect in a tree text gives an empty result instead of some nearby
// variant.
std::optional<E> effect_named(std::string_view name) {
    for (std::size_t e = 0; e < kEffects; ++e)
        if (debug_name(static_cast<E>(e)) == name) return static_cast<E>(e);
    return std::nullopt;
}

// Parses each tree text and compares it field by field with the nodes of that kind. Entries are
// cut at semicolons, then into words. Position counts: entry n is compared with node n, so two
// nodes in swapped order fail even when both are otherwise right.
TEST(Catalogue, EveryNodeOfEveryTree) {
    // One text per kind. A kind added without its tree stops the test here.
    ASSERT_EQ(std::size(kTrees), kKinds);
    std::size_t total = 0;
    for (const auto& tree : kTrees) {
        const auto actual = nodes(tree.kind);
        // The string_view is copied into a std::string first, because the stream is built from a
        // string.
        std::stringstream entries{std::string(tree.text)};
        std::size_t n = 0;
        // The loop step counts the entries already compared, so after the last one n equals the
        // number of entries in the text. The last entry has no semicolon behind it, and getline
        // still returns it.
        for (std::string entry; std::getline(entries, entry, ';'); ++n) {
            SCOPED_TRACE(std::string(name(tree.kind)) + " node " + std::to_string(n));
            // Guards the indexing on the next line when the text lists more nodes than the tree
            // has. The opposite case, a text that is too short, is caught by the size check after
            // the loop.
            ASSERT_LT(n, actual.size());
            const Node& node = actual[n];
            std::stringstream words(entry);
            std::string index, id, cost, effect;
            // These four words are required and have a fixed order. Extraction skips the blank
            // that follows each semicolon, so entries after the first need no trimming.
            words >> index >> id >> cost >> effect;
            // The written index is there for the reader, to make the a and x lists easy to follow.
            // Comparing it with the running count keeps the numbering honest after an edit.
            EXPECT_EQ(std::stoul(index), n);
            // The text keeps the quotes around an id, so they are added to the real one before
            // comparing. In the same way the cost is compared as a word, with 3 becoming 'c3'.
            EXPECT_EQ("\"" + std::string(node.id) + "\"", id);
            EXPECT_EQ("c" + std::to_string(node.cost), cost);
            const auto variant = effect_named(effect);
            // The optional is dereferenced just below, so an unknown name has to end the test
            // here. The message shows the word that was not found.
            ASSERT_TRUE(variant) << effect;
            EXPECT_EQ(node.effect.variant, *variant);
            // The defaults give meaning to what an entry leaves out: no number demands an amount
            // of 0, and a missing list demands an empty one. They are declared inside the loop so
            // that nothing carries over from the entry before.
            std::uint8_t amount = 0;
            std::vector<std::uint8_t> prerequisites, exclusions;
            // The remaining words are optional and are told apart by their first letter. For
            // 'Health 1 a3', the word '1' becomes the amount and 'a3' the prerequisites. A word
            // starting with neither letter is taken as a number.
            for (std::string word; words >> word;) {
                if (word[0] == 'a') prerequisites = indexes(word.substr(1));
                else if (word[0] == 'x') exclusions = indexes(word.substr(1));
                else amount = static_cast<std::uint8_t>(std::stoi(word));
            }
            EXPECT_EQ(node.effect.amount, amount);
            // The node's list is copied into a vector so that both sides have the same type and a
            // failure prints both. Order matters: a node holding 2, 1 doesn't match 'a1,2'.
            EXPECT_EQ(std::vector<std::uint8_t>(node.prerequisites.begin(), node.prerequisites.end()), prerequisites);
            EXPECT_EQ(std::vector<std::uint8_t>(node.exclusions.begin(), node.exclusions.end()), exclusions);
        }
        // Fails when the tree has nodes that the text doesn't mention, since the loop ends with
        // the text and not with the tree.
        EXPECT_EQ(n, actual.size()) << name(tree.kind);
        total += n;
    }
    // The sum over all kinds: 13 for Punch, 11 each for Air and Push, and 12 for each of the other
    // 36, so 13 + 22 + 432 = 467. It has to be updated whenever a node or a kind is added.
    EXPECT_EQ(total, 467u);
}

// Checks rules that hold across the trees whatever their content: sizes, amounts, valid indexes,
// unique ids and a single exclusive pair. It uses no tree text, so a wrong node copied faithfully
// into kTrees can still fail here. The fixed values at the end cover depth, health limits and unit
// numbering.
TEST(Catalogue, StructuralFacts) {
    // Collects the greatest tier over all the trees and is compared once, after the loop. It has
    // the type that tier returns, because std::max needs both arguments to have the same type.
    std::uint8_t deepest = 0;
    for (std::size_t k = 0; k < kKinds; ++k) {
        const auto kind = static_cast<Kind>(k);
        SCOPED_TRACE(name(kind));
        const auto tree = nodes(kind);
        const std::size_t expected = kind == Kind::Punch ? 13 : (kind == Kind::Air || kind == Kind::Push) ? 11 : 12;
        EXPECT_EQ(tree.size(), expected);
        // Positions of the nodes that exclude something, in ascending order. They are gathered
        // first because the pair can only be checked once the whole tree has been seen.
        std::vector<std::size_t> exclusive;
        for (std::size_t n = 0; n < tree.size(); ++n) {
            const Node& node = tree[n];
            // Works in both directions: an effect that takes an amount must have one above 0, and
            // an effect without one must hold exactly 0.
            EXPECT_EQ(has_amount(node.effect.variant), node.effect.amount > 0) << node.id;
            // Only the upper bound is checked, because a prerequisite may come later in the list
            // than the node that needs it: Laser's node 0 needs node 5. Code that walks a tree
            // can't rely on prerequisites coming first.
            for (const auto p : node.prerequisites) EXPECT_LT(p, tree.size()) << node.id;
            // Compares the id with those of all earlier nodes, which covers each pair once. Ids
            // need to be unique only within their tree; 'health' and 'move' appear in many of
            // them.
            for (std::size_t m = 0; m < n; ++m) EXPECT_NE(tree[m].id, node.id);
            if (!node.exclusions.empty()) exclusive.push_back(n);
            deepest = std::max(deepest, tier(kind, n));
        }
        // Exactly one pair of capstones, each shutting out the other.
        ASSERT_EQ(exclusive.size(), 2u);
        // The two need not be neighbours or the last two nodes: in Push they are nodes 8 and 10.
        // The ASSERT above makes both of these lookups valid.
        const Node& a = tree[exclusive[0]];
        const Node& b = tree[exclusive[1]];
        // With exactly one exclusion on each side, the begin() calls below may be dereferenced,
        // and the two comparisons cover the complete lists.
        ASSERT_EQ(a.exclusions.size(), 1u);
        ASSERT_EQ(b.exclusions.size(), 1u);
        // The exclusion has to be mutual. In Punch, node 11 must name 12 and node 12 must name 11;
        // naming it on one side only fails.
        EXPECT_EQ(*a.exclusions.begin(), exclusive[1]);
        EXPECT_EQ(*b.exclusions.begin(), exclusive[0]);
    }
    EXPECT_EQ(deepest, 5);
    // The tier is the longest chain of prerequisites below a node. For Barricade's node 10 that
    // runs 10, 8, 5, 4, 1, 7, which is five steps. The branch through node 9 is shorter (9, 6, 2,
    // 7) and doesn't lower the result.
    EXPECT_EQ(tier(Kind::Barricade, 10), 5);
    EXPECT_EQ(tier(Kind::Punch, 0), 0);
    // Punch's nodes are 0 to 12 and Air's 0 to 10, so this index and the next one lie just past
    // the end. The rule for such an index is a tier of 0 and not a failure.
    EXPECT_EQ(tier(Kind::Punch, 13), 0);
    EXPECT_EQ(tier(Kind::Air, 11), 0);
    // Barricade sets this limit: base health 5 plus its two Health nodes, 0 and 6, of 1 each. A
    // further Health node there, or a tougher kind, raises the number.
    EXPECT_EQ(UnitKind::most_health(), 7);
    // Storm starts with 1 health, the lowest value among both the robots and the creatures.
    EXPECT_EQ(UnitKind::least_health(), 1);
    // Robots and creatures share one number range. The 39 robot kinds take 0 to 38 and the 12
    // creature kinds follow with 39 to 50, so adding a robot kind shifts the number of every
    // creature.
    EXPECT_EQ(UnitKind::of(Kind::Yoyo).value, 38);
    EXPECT_EQ(UnitKind::of(CreatureKind::Slime).value, 39);
    EXPECT_EQ(UnitKind::of(CreatureKind::Shardback).value, 50);
}

TEST(Catalogue, CreatureHealth) {
    // Values in the order of the CreatureKind enumerators. The array size is fixed by
    // kCreatureKinds: too many values won't compile, while a creature without a value here is
    // compared with 0.
    const int expected[kCreatureKinds] = {2, 3, 3, 3, 2, 2, 3, 2, 2, 2, 3, 3};
    for (std::size_t c = 0; c < kCreatureKinds; ++c)
        EXPECT_EQ(creature_health(static_cast<CreatureKind>(c)), expected[c]) << c;
}

// A node whose title differs from its effect's standard one. Kind and node index together are the
// key, and the index counts from 0 within that kind's tree.
struct TitleCase {
    Kind kind;
    std::size_t node;
    std::string_view title;
};

// Only the exceptions belong here. Laser's node 10 has the effect Damage and would be called '+1
// DAMAGE', but carries 'OVERCHARGE'. A striking id isn't enough: Punch's node 11, 'juggernaut',
// isn't listed and must show the plain '+1 DAMAGE'. When nodes are inserted into a tree, the
// indexes here move with them.
constexpr TitleCase kTitles[] = {
    {Kind::Grapple, 10, "SNARE"},           {Kind::Laser, 10, "OVERCHARGE"},
    {Kind::Freeze, 10, "FROSTBITE"},        {Kind::FrostCannon, 10, "FROSTBITE"},
    {Kind::Flamethrower, 11, "OVERCHARGE"}, {Kind::Shockwave, 10, "DISARMING PULSE"},
    {Kind::Crossbow, 6, "HAIR TRIGGER"},    {Kind::Sniper, 2, "THERMAL SCOPE"},
    {Kind::Sniper, 5, "HOLLOW POINT"},      {Kind::Sniper, 10, "SUPPRESSING FIRE"},
    {Kind::DualCannon, 10, "PIERCING SHELLS"}, {Kind::WindTunnel, 11, "GALE FORCE"},
    {Kind::Swap, 10, "PHASE LOCK"},         {Kind::Toss, 11, "DIZZY"},
};

// Visits every node, so it checks both sides of the rule: listed nodes must have their own title,
// and all the others must have exactly the standard one. Renaming a node in the catalogue without
// adding a row fails.
TEST(Catalogue, TitlesFollowTheEffectUnlessRenamed) {
    for (std::size_t k = 0; k < kKinds; ++k) {
        const auto kind = static_cast<Kind>(k);
        const auto tree = nodes(kind);
        for (std::size_t n = 0; n < tree.size(); ++n) {
            // A linear search for the row with this kind and index. If two rows had the same key,
            // the first would decide.
            const auto renamed = std::ranges::find_if(kTitles, [&](const TitleCase& t) { return t.kind == kind && t.node == n; });
            // The end check comes before the access, because most nodes have no row and the
            // iterator then points past the array.
            const auto expected = renamed != std::end(kTitles) ? renamed->title : standard_title(tree[n].effect.variant);
            EXPECT_EQ(tree[n].title, expected) << name(kind) << " node " << n;
        }
    }
}

// The same key as TitleCase, but for the description. The two lists are independent: a node may
// appear in one, in both or in neither.
struct DescriptionCase {
    Kind kind;
    std::size_t node;
    std::string_view description;
};

// Rewording is needed where the standard sentence doesn't suit the bot. Smoke's node 2 has
// Lingering, whose standard text speaks of fire, so it says smoke instead. Freeze and WindTunnel
// have a base damage of 0, so their Damage nodes say '1 damage' and not '1 more'. Smack's node 10
// has no row, since the standard Disarm text already speaks of a smack, while the other kinds with
// Disarm each have one.
constexpr DescriptionCase kDescriptions[] = {
    {Kind::Laser, 10, "Its beam deals 1 more damage on every tile it burns."},
    {Kind::Flamethrower, 11, "Its beam deals 1 more damage on every tile it burns."},
    {Kind::Freeze, 10, "Its attack deals 1 damage before it freezes what it hits."},
    {Kind::Storm, 11, "Its bolt deals 1 more damage."},
    {Kind::Taser, 6, "Its jolt deals 1 more damage."},
    {Kind::LavaBomb, 7, "Its bomb deals 1 more damage."},
    {Kind::IceBomb, 7, "Its bomb deals 1 more damage."},
    {Kind::FrostCannon, 10, "Its shot deals 1 more damage before it freezes what it hits."},
    {Kind::ShieldMortar, 8, "Its shell deals 1 more damage."},
    {Kind::WindTunnel, 11, "Its wind deals 1 damage to every unit in its line before it pushes them."},
    {Kind::Swap, 8, "Its swap deals 1 more damage to what it trades with."},
    {Kind::Toss, 10, "Its toss deals 1 more damage."},
    {Kind::Yoyo, 11, "Its yo-yo deals 1 more damage with every strike."},
    {Kind::Swap, 2, "Its swap reaches 1 more tile down its lane."},
    {Kind::Swap, 6, "Its swap reaches 1 more tile down its lane."},
    {Kind::Shockwave, 2, "It heals 1 health when its wave hits 2 or more units."},
    {Kind::Smack, 3, "Its smack pushes the unit it hits 1 tile."},
    {Kind::Boulder, 4, "Its boulder pushes the unit it lands on 1 tile down its lane."},
    {Kind::IceBomb, 5, "Its bomb pushes the unit it lands on 1 tile down its lane."},
    {Kind::CarePackage, 3, "When its care package shields an ally, it shields itself too."},
    {Kind::ShieldMortar, 3, "When its shell shields an ally, it shields itself too."},
    {Kind::DualCannon, 10, "Each shell flies on past the first unit it hits and strikes the next unit or terrain down its lane too."},
    {Kind::Flamethrower, 10, "Its fire also catches the tiles on either side of each tile it strikes."},
    {Kind::Smoke, 2, "Its smoke lasts 1 more round."},
    {Kind::Grapple, 10, "Its hook cancels the queued actions of the unit it hits."},
    {Kind::Shockwave, 10, "Its wave cancels the queued actions of every unit it strikes."},
    {Kind::Sniper, 10, "Its shot cancels the queued actions of the unit it hits."},
    {Kind::Swap, 10, "Its swap takes away the actions still to resolve in the round of what it trades with."},
    {Kind::Toss, 11, "Its toss takes away the actions still to resolve in the round of the unit it throws."},
    {Kind::Crossbow, 6, "Its bolt deals 1 more damage to a unit whose action has yet to resolve this round."},
    {Kind::Sniper, 5, "Its shot deals 1 more damage to a unit whose action has yet to resolve this round."},
};

// The counterpart of the title test, with the same lookup and the same two-sided rule. Changing a
// standard description in the catalogue therefore affects every node that isn't listed above,
// along with its row in kEffectTable.
TEST(Catalogue, DescriptionsFollowTheEffectUnlessReworded) {
    for (std::size_t k = 0; k < kKinds; ++k) {
        const auto kind = static_cast<Kind>(k);
        const auto tree = nodes(kind);
        for (std::size_t n = 0; n < tree.size(); ++n) {
            const auto reworded =
                std::ranges::find_if(kDescriptions, [&](const DescriptionCase& d) { return d.kind == kind && d.node == n; });
            // Falls back to the text of the node's effect. Swap's node 2 finds its row and expects
            // the sentence about its swap, while Sword's node 5, also Range, finds none and
            // expects the standard one.
            const auto expected =
                reworded != std::end(kDescriptions) ? reworded->description : standard_description(tree[n].effect.variant);
            EXPECT_EQ(tree[n].description, expected) << name(kind) << " node " << n;
        }
    }
}

}  // namespace
}  // namespace zorv_rules::rules
