// The kind table, creature health and every kind's upgrade tree. Titles and descriptions
// come from the effect, except for the nodes and kinds listed in the override tables.

#include <algorithm>
#include <initializer_list>
#include <limits>

#include <engine/check.hpp>

#include "zorv_rules/rules/catalogue.hpp"

namespace zorv_rules::rules {
namespace {

using E = Effect::Variant;

// One robot kind's starting values. The row carries no Kind of its own, so its place in kKindRows
// is the sole link to the enum. The two names are views of string literals, so what wire_name and
// name return stays valid for the whole run.
struct KindRow {
    // A kind is spelled in three separate places, none derived from another: "care_package" here,
    // "CARE PACKAGE BOT" in display, and "CarePackage" in the table inside debug_name. A rename
    // has to touch each one that should change.
    std::string_view wire;
    std::string_view display;
    // Values before any upgrade is bought. Zero damage is a legal value, as in the air and push
    // rows, so code that subtracts from damage must guard against going below zero in an unsigned
    // byte, as Match::beam does.
    std::uint8_t speed, damage, health;
    // The base shape of the attack. The attack function below does not read it: its switch names
    // the kinds by hand, so moving a kind from a lob to a lane means editing this column and that
    // switch together.
    Pattern pattern;
    // How many consecutive rows of kNodeRows belong to this kind. kTreeStarts adds these counts up
    // to find where each tree begins, so a wrong count shifts the start of every later kind's
    // tree, not just its own.
    std::size_t nodes;
};

// The row order must follow the values of the Kind enum, because row() uses the cast value as the
// index. A kind inserted in the middle needs its entry at the same place in three tables: here, in
// kNodeRows, and in the names inside debug_name. More rows than kKinds do not compile.
constexpr KindRow kKindRows[kKinds] = {
    {"punch", "PUNCH BOT", 4, 1, 3, Pattern::lane(1), 13},
    {"cannon", "CANNON BOT", 4, 1, 3, Pattern::lane(std::nullopt), 12},
    {"air", "AIR BOT", 4, 0, 3, Pattern::lane(std::nullopt), 11},
    {"sword", "SWORD BOT", 5, 1, 3, Pattern::lane(1), 12},
    {"push", "PUSH BOT", 4, 0, 4, Pattern::plain(Pattern::Burst), 11},
    {"artillery", "ARTILLERY BOT", 3, 1, 2, Pattern::plain(Pattern::Lob), 12},
    {"shield", "SHIELD BOT", 4, 1, 4, Pattern::lane(3), 12},
    {"nail", "NAIL BOT", 3, 2, 3, Pattern::lane(4), 12},
    {"smoke", "SMOKE BOT", 4, 1, 2, Pattern::plain(Pattern::Lob), 12},
    {"torch", "TORCH BOT", 4, 1, 4, Pattern::lane(1), 12},
    {"smack", "SMACK BOT", 4, 1, 4, Pattern::lane(1), 12},
    {"dagger", "DAGGER BOT", 5, 1, 3, Pattern::lane(1), 12},
    {"grapple", "GRAPPLE BOT", 4, 1, 4, Pattern::lane(std::nullopt), 12},
    {"boulder", "BOULDER BOT", 2, 2, 3, Pattern::plain(Pattern::Lob), 12},
    {"laser", "LASER BOT", 3, 2, 3, Pattern::plain(Pattern::Beam), 12},
    {"freeze", "FREEZE BOT", 4, 0, 4, Pattern::lane(3), 12},
    {"storm", "STORM BOT", 3, 1, 1, Pattern::plain(Pattern::Call), 12},
    {"fireball", "FIREBALL BOT", 4, 1, 3, Pattern::lane(std::nullopt), 12},
    {"berserker", "BERSERKER BOT", 4, 1, 4, Pattern::lane(1), 12},
    {"taser", "TASER BOT", 4, 0, 3, Pattern::lane(1), 12},
    {"care_package", "CARE PACKAGE BOT", 4, 0, 4, Pattern::plain(Pattern::Call), 12},
    {"lava_bomb", "LAVA BOMB BOT", 3, 1, 2, Pattern::plain(Pattern::Lob), 12},
    {"ice_bomb", "ICE BOMB BOT", 3, 1, 2, Pattern::plain(Pattern::Lob), 12},
    {"ram", "RAM BOT", 4, 1, 3, Pattern::lane(1), 12},
    {"frost_cannon", "FROST CANNON BOT", 3, 1, 4, Pattern::lane(std::nullopt), 12},
    {"shield_mortar", "SHIELD MORTAR BOT", 4, 1, 3, Pattern::plain(Pattern::Lob), 12},
    {"siphon", "SIPHON BOT", 4, 1, 4, Pattern::lane(3), 12},
    {"flamethrower", "FLAMETHROWER BOT", 4, 1, 4, Pattern::plain(Pattern::Beam), 12},
    {"shockwave", "SHOCKWAVE BOT", 4, 0, 4, Pattern::plain(Pattern::Burst), 12},
    {"scythe", "SCYTHE BOT", 4, 1, 4, Pattern::plain(Pattern::Sweep), 12},
    {"barricade", "BARRICADE BOT", 3, 1, 5, Pattern::plain(Pattern::Sweep), 12},
    {"crossbow", "CROSSBOW BOT", 4, 2, 4, Pattern::diagonal(3, false), 12},
    {"sniper", "SNIPER BOT", 3, 2, 2, Pattern::diagonal(std::nullopt, true), 12},
    {"dual_cannon", "DUAL CANNON BOT", 3, 1, 3, Pattern::plain(Pattern::Volley), 12},
    {"wind_tunnel", "WIND TUNNEL BOT", 3, 0, 2, Pattern::plain(Pattern::Gust), 12},
    {"swap", "SWAP BOT", 4, 1, 4, Pattern::lane(1), 12},
    {"toss", "TOSS BOT", 4, 2, 3, Pattern::lane(1), 12},
    {"chain_lightning", "CHAIN LIGHTNING BOT", 4, 1, 4, Pattern::plain(Pattern::Chain), 12},
    {"yoyo", "YO-YO BOT", 4, 1, 3, Pattern::plain(Pattern::Yoyo), 12},
};

// Indexed by the numeric value of CreatureKind, so the order is the meaning. The values run from 2
// to 3, which keeps creatures inside the bounds that robots set in most_health and least_health; a
// creature with more than 7 health would raise the first.
constexpr std::uint8_t kCreatureHealth[kCreatureKinds] = {2, 3, 3, 3, 2, 2, 3, 2, 2, 2, 3, 3};

// The shared wording and properties of one upgrade effect. build_nodes copies the title and
// description into every node with that effect, then lets the override tables replace them for
// particular kinds.
struct EffectRow {
    std::string_view name;
    // True when the number stored beside the effect in a node row carries meaning, as in
    // {E::Frenzy, 2}. Effects with false here are plain switches, and their node rows give the
    // amount as 0.
    bool amount;
    // Fixed text that is not built from a node's amount. A Move node with amount 2 would still be
    // titled "+1 MOVEMENT", so changing an amount in kNodeRows calls for new wording here or in an
    // override.
    std::string_view title;
    std::string_view description;
};

// Indexed by the value of Effect::Variant, both in build_nodes and in effect_row, so a row out of
// order would give an effect another one's name, wording and amount flag without any error. The
// name column repeats the enumerator and helps to check the order by eye.
constexpr EffectRow kEffectRows[kEffects] = {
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

// Replaces the title of a single node, picked by kind and position. It works by position, not by
// effect, so two nodes of one kind that share an effect can have different titles.
struct TitleOverride {
    Kind kind;
    // Zero-based place of the node within its own kind's tree, not within kNodeRows. Inserting or
    // reordering rows in a tree means updating this number, or the title silently moves to
    // whichever node now stands there.
    std::uint8_t node;
    std::string_view title;
};

// For example, {Kind::Grapple, 10, "SNARE"} meets the eleventh Grapple row, whose effect is
// Disarm. Without the entry that node would show the standard "DISARM". If two entries named the
// same node, the later one would win, because build_nodes does not stop at the first match.
constexpr TitleOverride kTitles[] = {
    {Kind::Grapple, 10, "SNARE"},
    {Kind::Laser, 10, "OVERCHARGE"},
    {Kind::Freeze, 10, "FROSTBITE"},
    {Kind::FrostCannon, 10, "FROSTBITE"},
    {Kind::Flamethrower, 11, "OVERCHARGE"},
    {Kind::Shockwave, 10, "DISARMING PULSE"},
    {Kind::Crossbow, 6, "HAIR TRIGGER"},
    {Kind::Sniper, 2, "THERMAL SCOPE"},
    {Kind::Sniper, 5, "HOLLOW POINT"},
    {Kind::Sniper, 10, "SUPPRESSING FIRE"},
    {Kind::DualCannon, 10, "PIERCING SHELLS"},
    {Kind::WindTunnel, 11, "GALE FORCE"},
    {Kind::Swap, 10, "PHASE LOCK"},
    {Kind::Toss, 11, "DIZZY"},
};

// Every node of the kind with the effect uses the description.
struct DescriptionOverride {
    // Must match together with the effect. A kind that is not listed keeps the standard
    // description, even if its attack is worded differently elsewhere.
    Kind kind;
    // Matched against the node's effect rather than its position, so these entries survive a
    // reordering of the tree, unlike those in kTitles.
    E effect;
    std::string_view description;
};

// The Swap and Range entry shows the reach of a row: it rewords both "phase_reach" and
// "phase_reach_2", since both carry Range. An entry whose kind has no node with that effect
// changes nothing and raises no error, so check the entries here when a node's effect changes.
constexpr DescriptionOverride kDescriptions[] = {
    {Kind::Laser, E::Damage, "Its beam deals 1 more damage on every tile it burns."},
    {Kind::Flamethrower, E::Damage, "Its beam deals 1 more damage on every tile it burns."},
    {Kind::Freeze, E::Damage, "Its attack deals 1 damage before it freezes what it hits."},
    {Kind::Storm, E::Damage, "Its bolt deals 1 more damage."},
    {Kind::Taser, E::Damage, "Its jolt deals 1 more damage."},
    {Kind::LavaBomb, E::Damage, "Its bomb deals 1 more damage."},
    {Kind::IceBomb, E::Damage, "Its bomb deals 1 more damage."},
    {Kind::FrostCannon, E::Damage, "Its shot deals 1 more damage before it freezes what it hits."},
    {Kind::ShieldMortar, E::Damage, "Its shell deals 1 more damage."},
    {Kind::WindTunnel, E::Damage, "Its wind deals 1 damage to every unit in its line before it pushes them."},
    {Kind::Swap, E::Damage, "Its swap deals 1 more damage to what it trades with."},
    {Kind::Toss, E::Damage, "Its toss deals 1 more damage."},
    {Kind::Yoyo, E::Damage, "Its yo-yo deals 1 more damage with every strike."},
    {Kind::Swap, E::Range, "Its swap reaches 1 more tile down its lane."},
    {Kind::Shockwave, E::BurstHeal, "It heals 1 health when its wave hits 2 or more units."},
    {Kind::Smack, E::Knockback, "Its smack pushes the unit it hits 1 tile."},
    {Kind::Boulder, E::Knockback, "Its boulder pushes the unit it lands on 1 tile down its lane."},
    {Kind::IceBomb, E::Knockback, "Its bomb pushes the unit it lands on 1 tile down its lane."},
    {Kind::CarePackage, E::Bulwark, "When its care package shields an ally, it shields itself too."},
    {Kind::ShieldMortar, E::Bulwark, "When its shell shields an ally, it shields itself too."},
    {Kind::DualCannon, E::Piercing, "Each shell flies on past the first unit it hits and strikes the next unit or terrain down its lane too."},
    {Kind::Flamethrower, E::Wildfire, "Its fire also catches the tiles on either side of each tile it strikes."},
    {Kind::Smoke, E::Lingering, "Its smoke lasts 1 more round."},
    {Kind::Grapple, E::Disarm, "Its hook cancels the queued actions of the unit it hits."},
    {Kind::Shockwave, E::Disarm, "Its wave cancels the queued actions of every unit it strikes."},
    {Kind::Sniper, E::Disarm, "Its shot cancels the queued actions of the unit it hits."},
    {Kind::Swap, E::Disarm, "Its swap takes away the actions still to resolve in the round of what it trades with."},
    {Kind::Toss, E::Disarm, "Its toss takes away the actions still to resolve in the round of the unit it throws."},
    {Kind::Crossbow, E::Ambush, "Its bolt deals 1 more damage to a unit whose action has yet to resolve this round."},
    {Kind::Sniper, E::Ambush, "Its shot deals 1 more damage to a unit whose action has yet to resolve this round."},
};

// Lets a node row spell its prerequisites or exclusions as a braced list of any short length. An
// empty list gives a count of zero, which is how a node without prerequisites is written.
constexpr NodeList list(std::initializer_list<std::uint8_t> indexes) {
    NodeList l;
    // Appends at count and then advances it, so the entries keep their written order. The lists
    // are built while the constexpr table is evaluated, where a write past the end of items is a
    // compile error and not silent damage.
    for (const auto i : indexes) l.items[l.count++] = i;
    return l;
}

// A node as it is written by hand, without title or description. build_nodes adds those two and
// produces the Node that callers see. Its field order differs from Node's, so the two cannot be
// initialised from the same list.
struct NodeRow {
    // Ids repeat from tree to tree ("health" occurs in many), so an id means something only
    // together with its kind. It does not settle what the node does either: "riposte" carries
    // Deflector and "shoulder_charge" carries Nimble. The effect column decides that.
    std::string_view id;
    // The rows use prices from 1 to 3.
    std::uint32_t cost;
    // The variant followed by its amount. The variant picks the wording and most_health adds up
    // the amounts of Health nodes, so an amount changed here also changes that limit.
    Effect effect;
    // Indexes within the same tree, counted from 0 at the kind's first row. They may point
    // forwards: the first Laser node requires node 5. They must never form a loop, since tier()
    // follows them recursively and would not return.
    NodeList prerequisites;
    // Also indexes within the same tree. Every exclusion in the table is written on both nodes, as
    // with Punch 11 and 12, which name each other. build_nodes copies the lists as they stand and
    // adds no reverse entry, so a new pair needs both rows edited.
    NodeList exclusions;
};

// Kinds in order, each kind's nodes in index order.
constexpr NodeRow kNodeRows[] = {
    // Punch
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"demolisher", 1, {E::Demolisher, 1}, list({}), list({})},
    {"brace", 1, {E::Brace, 0}, list({0}), list({})},
    {"siphon", 2, {E::Siphon, 0}, list({0}), list({})},
    {"health_2", 2, {E::Health, 1}, list({3}), list({})},
    {"shoulder_charge", 2, {E::Nimble, 0}, list({1, 2}), list({})},
    {"damage", 2, {E::Damage, 1}, list({2}), list({})},
    {"riot_guard", 2, {E::Deflector, 0}, list({4, 5}), list({})},
    {"slipstream", 2, {E::Slipstream, 0}, list({6}), list({})},
    {"range", 2, {E::Range, 1}, list({7}), list({})},
    {"juggernaut", 3, {E::Damage, 1}, list({8}), list({12})},
    {"breakneck", 3, {E::Move, 1}, list({9, 10}), list({11})},
    // Cannon
    {"damage", 1, {E::Damage, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"pushing_shot", 2, {E::Knockback, 0}, list({0}), list({})},
    {"demolisher", 1, {E::Demolisher, 1}, list({0}), list({})},
    {"hover", 2, {E::Hover, 0}, list({1}), list({})},
    {"deflector", 2, {E::Deflector, 0}, list({2}), list({})},
    {"bounty", 2, {E::Bounty, 0}, list({3, 4}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({5, 6}), list({})},
    {"health_2", 2, {E::Health, 1}, list({6}), list({})},
    {"heavy_shells", 3, {E::Damage, 1}, list({7}), list({11})},
    {"double_action", 3, {E::DoubleAction, 0}, list({8, 9}), list({10})},
    // Air
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"damage", 2, {E::Damage, 1}, list({}), list({})},
    {"hover", 1, {E::Hover, 0}, list({0}), list({})},
    {"courier", 1, {E::Courier, 1}, list({0}), list({})},
    {"deflector", 2, {E::Deflector, 0}, list({1, 2}), list({})},
    {"slipstream", 2, {E::Slipstream, 0}, list({3, 4}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({5}), list({})},
    {"move_2", 2, {E::Move, 1}, list({6}), list({})},
    {"double_action", 3, {E::DoubleAction, 0}, list({7, 8}), list({10})},
    {"gale_force", 3, {E::Damage, 1}, list({5}), list({9})},
    // Sword
    {"damage", 1, {E::Damage, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"siphon", 1, {E::Siphon, 0}, list({0}), list({})},
    {"slipstream", 1, {E::Slipstream, 0}, list({1}), list({})},
    {"range", 2, {E::Range, 1}, list({0}), list({})},
    {"shoulder_charge", 2, {E::Nimble, 0}, list({4}), list({})},
    {"riposte", 2, {E::Deflector, 0}, list({2, 3}), list({})},
    {"bounty", 2, {E::Bounty, 0}, list({3, 5}), list({})},
    {"health_2", 2, {E::Health, 1}, list({7}), list({})},
    {"executioner", 3, {E::Damage, 1}, list({8}), list({11})},
    {"phantom", 3, {E::Move, 1}, list({6}), list({10})},
    // Push
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"burst_heal", 1, {E::BurstHeal, 0}, list({}), list({})},
    {"brace", 1, {E::Brace, 0}, list({0}), list({})},
    {"slipstream", 1, {E::Slipstream, 0}, list({1}), list({})},
    {"deflector", 1, {E::Deflector, 0}, list({}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({5}), list({})},
    {"demolisher", 2, {E::Demolisher, 1}, list({4}), list({})},
    {"damage", 2, {E::Damage, 1}, list({2, 5, 7}), list({10})},
    {"health_2", 2, {E::Health, 1}, list({5}), list({})},
    {"double_action", 3, {E::DoubleAction, 0}, list({5, 6, 9}), list({8})},
    // Artillery
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"health", 2, {E::Health, 1}, list({}), list({})},
    {"demolisher", 1, {E::Demolisher, 1}, list({}), list({})},
    {"concussive_blast", 1, {E::Brace, 0}, list({2}), list({})},
    {"hover", 1, {E::Hover, 0}, list({0}), list({})},
    {"deflector", 2, {E::Deflector, 0}, list({1}), list({})},
    {"damage", 2, {E::Damage, 1}, list({3}), list({})},
    {"move_2", 2, {E::Move, 1}, list({4}), list({})},
    {"bounty", 2, {E::Bounty, 0}, list({6}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({5, 7}), list({})},
    {"barrage", 3, {E::DoubleAction, 0}, list({8}), list({11})},
    {"siphon", 3, {E::Siphon, 0}, list({9}), list({10})},
    // Shield
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"range", 1, {E::Range, 1}, list({}), list({})},
    {"bulwark", 1, {E::Bulwark, 0}, list({}), list({})},
    {"field_repair", 1, {E::FieldRepair, 0}, list({0}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({1, 3}), list({})},
    {"range_2", 2, {E::Range, 1}, list({2}), list({})},
    {"brace", 2, {E::Brace, 0}, list({3, 4}), list({})},
    {"damage", 2, {E::Damage, 1}, list({6}), list({})},
    {"health_2", 2, {E::Health, 1}, list({7}), list({})},
    {"sentinel", 3, {E::DoubleAction, 0}, list({5, 9}), list({11})},
    {"riot_guard", 3, {E::Deflector, 0}, list({8}), list({10})},
    // Nail
    {"range", 1, {E::Range, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"demolisher", 1, {E::Demolisher, 1}, list({0}), list({})},
    {"hover", 1, {E::Hover, 0}, list({1}), list({})},
    {"deflector", 1, {E::Deflector, 0}, list({2}), list({})},
    {"range_2", 2, {E::Range, 1}, list({3}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({4, 5}), list({})},
    {"bounty", 2, {E::Bounty, 0}, list({6}), list({})},
    {"health_2", 2, {E::Health, 1}, list({5}), list({})},
    {"piercing", 3, {E::Piercing, 0}, list({6}), list({11})},
    {"rapid_fire", 2, {E::DoubleAction, 0}, list({5, 7, 9}), list({10})},
    // Smoke
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"lingering", 1, {E::Lingering, 1}, list({}), list({})},
    {"gas_mask", 2, {E::GasMask, 0}, list({1}), list({})},
    {"hover", 1, {E::Hover, 0}, list({0}), list({})},
    {"charge", 2, {E::Brace, 0}, list({2}), list({})},
    {"field_repair", 2, {E::FieldRepair, 0}, list({3}), list({})},
    {"move_2", 2, {E::Move, 1}, list({4}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({6, 7}), list({})},
    {"health_2", 2, {E::Health, 1}, list({6}), list({})},
    {"smokescreen", 3, {E::Smokescreen, 0}, list({5, 8}), list({11})},
    {"barrage", 3, {E::DoubleAction, 0}, list({9}), list({10})},
    // Torch
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"lingering", 1, {E::Lingering, 1}, list({}), list({})},
    {"fireproof", 1, {E::Fireproof, 0}, list({0}), list({})},
    {"brace", 1, {E::Brace, 0}, list({0}), list({})},
    {"slipstream", 2, {E::Slipstream, 0}, list({1}), list({})},
    {"blowtorch", 1, {E::Damage, 1}, list({2}), list({})},
    {"siphon", 2, {E::Siphon, 0}, list({6}), list({})},
    {"health_2", 2, {E::Health, 1}, list({3, 4}), list({})},
    {"range", 2, {E::Range, 1}, list({5}), list({})},
    {"wildfire", 3, {E::Wildfire, 0}, list({7, 9}), list({11})},
    {"afterburner", 3, {E::DoubleAction, 0}, list({8}), list({10})},
    // Smack
    {"damage", 1, {E::Damage, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"backhand", 1, {E::Knockback, 0}, list({0}), list({})},
    {"slipstream", 1, {E::Slipstream, 0}, list({1}), list({})},
    {"brace", 2, {E::Brace, 0}, list({2}), list({})},
    {"riposte", 2, {E::Deflector, 0}, list({3, 5}), list({})},
    {"siphon", 2, {E::Siphon, 0}, list({5}), list({})},
    {"shoulder_charge", 2, {E::Nimble, 0}, list({4}), list({})},
    {"bounty", 2, {E::Bounty, 0}, list({3}), list({})},
    {"disarm", 3, {E::Disarm, 0}, list({3, 6}), list({11})},
    {"haymaker", 3, {E::Damage, 1}, list({7, 8}), list({10})},
    // Dagger
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"damage", 1, {E::Damage, 1}, list({}), list({})},
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"slipstream", 1, {E::Slipstream, 0}, list({0}), list({})},
    {"siphon", 1, {E::Siphon, 0}, list({1}), list({})},
    {"shoulder_charge", 2, {E::Nimble, 0}, list({3}), list({})},
    {"hover", 2, {E::Hover, 0}, list({3}), list({})},
    {"riposte", 2, {E::Deflector, 0}, list({2, 4}), list({})},
    {"ambush", 2, {E::Ambush, 1}, list({4}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({6, 7}), list({})},
    {"flurry", 3, {E::DoubleAction, 0}, list({8}), list({11})},
    {"shadowstep", 3, {E::Move, 1}, list({5, 9}), list({10})},
    // Grapple
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"barbs", 1, {E::Siphon, 0}, list({}), list({})},
    {"brace", 1, {E::Brace, 0}, list({0}), list({})},
    {"hover", 1, {E::Hover, 0}, list({1}), list({})},
    {"deflector", 2, {E::Deflector, 0}, list({2}), list({})},
    {"slipstream", 2, {E::Slipstream, 0}, list({4}), list({})},
    {"health_2", 2, {E::Health, 1}, list({3}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({5, 6}), list({})},
    {"bounty", 2, {E::Bounty, 0}, list({5}), list({})},
    {"snare", 3, {E::Disarm, 0}, list({7, 9}), list({11})},
    {"double_action", 3, {E::DoubleAction, 0}, list({8}), list({10})},
    // Boulder
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"demolisher", 1, {E::Demolisher, 1}, list({}), list({})},
    {"brace", 1, {E::Brace, 0}, list({0}), list({})},
    {"knockback", 1, {E::Knockback, 0}, list({2}), list({})},
    {"deflector", 2, {E::Deflector, 0}, list({3}), list({})},
    {"damage", 2, {E::Bounty, 0}, list({4}), list({})},
    {"move_2", 2, {E::Move, 1}, list({1}), list({})},
    {"health_2", 2, {E::Health, 1}, list({5}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({5, 7}), list({})},
    {"rockslide", 2, {E::Landslide, 0}, list({2, 6}), list({11})},
    {"barrage", 3, {E::DoubleAction, 0}, list({8, 9}), list({10})},
    // Laser
    {"health", 1, {E::Health, 1}, list({5}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"demolisher", 1, {E::Demolisher, 1}, list({}), list({})},
    {"field_repair", 2, {E::FieldRepair, 0}, list({0}), list({})},
    {"hover", 1, {E::Hover, 0}, list({1}), list({})},
    {"siphon", 1, {E::Siphon, 0}, list({}), list({})},
    {"deflector", 2, {E::Deflector, 0}, list({3}), list({})},
    {"move_2", 2, {E::Move, 1}, list({4}), list({})},
    {"bounty", 2, {E::Bounty, 0}, list({5}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({6, 7}), list({})},
    {"overcharge", 1, {E::Damage, 1}, list({5}), list({11})},
    {"phase_beam", 2, {E::PhaseBeam, 0}, list({5}), list({10})},
    // Freeze
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"brace", 1, {E::Brace, 0}, list({}), list({})},
    {"field_repair", 1, {E::FieldRepair, 0}, list({0}), list({})},
    {"slipstream", 1, {E::Slipstream, 0}, list({1}), list({})},
    {"range", 1, {E::Range, 1}, list({}), list({})},
    {"shoulder_charge", 2, {E::Nimble, 0}, list({4}), list({})},
    {"health_2", 2, {E::Health, 1}, list({3}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({3, 6}), list({})},
    {"hover", 2, {E::Hover, 0}, list({6}), list({})},
    {"frostbite", 1, {E::Damage, 1}, list({3, 5, 7}), list({11})},
    {"double_action", 3, {E::DoubleAction, 0}, list({8, 9}), list({10})},
    // Storm
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"demolisher", 1, {E::Demolisher, 1}, list({}), list({})},
    {"field_repair", 1, {E::FieldRepair, 0}, list({0}), list({})},
    {"hover", 1, {E::Hover, 0}, list({1}), list({})},
    {"deflector", 2, {E::Deflector, 0}, list({2}), list({})},
    {"siphon", 2, {E::Siphon, 0}, list({3}), list({})},
    {"health_2", 2, {E::Health, 1}, list({5}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({4, 5}), list({})},
    {"bounty", 2, {E::Bounty, 0}, list({6}), list({})},
    {"chain_lightning", 3, {E::ChainLightning, 0}, list({3}), list({11})},
    {"thunderhead", 3, {E::Damage, 1}, list({5, 8}), list({10})},
    // Fireball
    {"health", 1, {E::Health, 1}, list({2}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"lingering", 2, {E::Lingering, 1}, list({}), list({})},
    {"fireproof", 1, {E::Fireproof, 0}, list({0}), list({})},
    {"hover", 2, {E::Hover, 0}, list({1}), list({})},
    {"demolisher", 1, {E::Demolisher, 1}, list({2}), list({})},
    {"deflector", 3, {E::Deflector, 0}, list({0}), list({})},
    {"bounty", 2, {E::Bounty, 0}, list({5}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({4, 6}), list({})},
    {"health_2", 2, {E::Health, 1}, list({3}), list({})},
    {"wildfire", 3, {E::Wildfire, 0}, list({7}), list({11})},
    {"double_action", 3, {E::DoubleAction, 0}, list({8, 9}), list({10})},
    // Berserker
    {"health", 1, {E::Health, 1}, list({8}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"brace", 1, {E::Brace, 0}, list({}), list({})},
    {"siphon", 1, {E::Siphon, 0}, list({}), list({})},
    {"slipstream", 1, {E::Slipstream, 0}, list({1}), list({})},
    {"damage", 1, {E::Damage, 1}, list({}), list({})},
    {"shoulder_charge", 2, {E::Nimble, 0}, list({4}), list({})},
    {"health_2", 2, {E::Health, 1}, list({3, 5}), list({})},
    {"frenzy", 1, {E::Frenzy, 2}, list({}), list({})},
    {"fury", 1, {E::Fury, 2}, list({2, 5}), list({})},
    {"rampage", 1, {E::DoubleAction, 0}, list({8, 9}), list({11})},
    {"warpath", 3, {E::Move, 1}, list({8}), list({10})},
    // Taser
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"slipstream", 1, {E::Slipstream, 0}, list({}), list({})},
    {"field_repair", 1, {E::FieldRepair, 0}, list({0}), list({})},
    {"hover", 1, {E::Hover, 0}, list({1}), list({})},
    {"shoulder_charge", 2, {E::Nimble, 0}, list({2}), list({})},
    {"high_voltage", 1, {E::Damage, 1}, list({2, 3}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({3, 4}), list({})},
    {"health_2", 2, {E::Health, 1}, list({6}), list({})},
    {"range", 2, {E::Range, 1}, list({5}), list({})},
    {"overload", 3, {E::DoubleAction, 0}, list({7, 8}), list({11})},
    {"reflexes", 3, {E::Move, 1}, list({9}), list({10})},
    // CarePackage
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"field_repair", 1, {E::FieldRepair, 0}, list({}), list({})},
    {"brace", 1, {E::Bulwark, 0}, list({5}), list({})},
    {"hover", 1, {E::Hover, 0}, list({1}), list({})},
    {"first_aid", 1, {E::ArmoredPackage, 0}, list({}), list({})},
    {"slipstream", 2, {E::Slipstream, 0}, list({4}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({2, 4}), list({})},
    {"health_2", 1, {E::Courier, 1}, list({3}), list({})},
    {"move_2", 2, {E::Move, 1}, list({6}), list({})},
    {"armored_package", 2, {E::FirstAid, 1}, list({3, 5}), list({11})},
    {"airlift", 2, {E::DoubleAction, 0}, list({2, 3, 5, 7, 9}), list({10})},
    // LavaBomb
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"lingering", 1, {E::Lingering, 1}, list({}), list({})},
    {"fireproof", 1, {E::Fireproof, 0}, list({1}), list({})},
    {"hover", 2, {E::Hover, 0}, list({0}), list({})},
    {"demolisher", 1, {E::Demolisher, 1}, list({2}), list({})},
    {"deflector", 2, {E::Deflector, 0}, list({1}), list({})},
    {"damage", 2, {E::Damage, 1}, list({5}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({4, 6}), list({})},
    {"bounty", 2, {E::Bounty, 0}, list({7}), list({})},
    {"wildfire", 3, {E::Wildfire, 0}, list({9}), list({11})},
    {"barrage", 3, {E::DoubleAction, 0}, list({3, 8}), list({10})},
    // IceBomb
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"demolisher", 1, {E::Demolisher, 1}, list({}), list({})},
    {"brace", 1, {E::Brace, 0}, list({1}), list({})},
    {"hover", 1, {E::Hover, 0}, list({0}), list({})},
    {"knockback", 1, {E::Knockback, 0}, list({2}), list({})},
    {"deflector", 2, {E::Deflector, 0}, list({3}), list({})},
    {"damage", 2, {E::Damage, 1}, list({5}), list({})},
    {"health_2", 2, {E::Health, 1}, list({6}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({4, 6}), list({})},
    {"blizzard", 3, {E::Blizzard, 0}, list({7}), list({11})},
    {"barrage", 3, {E::DoubleAction, 0}, list({8, 9}), list({10})},
    // Ram
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"demolisher", 1, {E::Demolisher, 1}, list({}), list({})},
    {"brace", 1, {E::Brace, 0}, list({0}), list({})},
    {"deflector", 2, {E::Deflector, 0}, list({0}), list({})},
    {"shoulder_charge", 2, {E::Nimble, 0}, list({1}), list({})},
    {"damage", 2, {E::Damage, 1}, list({2}), list({})},
    {"health_2", 2, {E::Health, 1}, list({3}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({4, 5}), list({})},
    {"bounty", 2, {E::Bounty, 0}, list({6}), list({})},
    {"juggernaut", 3, {E::Damage, 1}, list({7, 9}), list({11})},
    {"double_action", 3, {E::DoubleAction, 0}, list({8}), list({10})},
    // FrostCannon
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"field_repair", 1, {E::FieldRepair, 0}, list({}), list({})},
    {"brace", 1, {E::Brace, 0}, list({0}), list({})},
    {"hover", 1, {E::Hover, 0}, list({1}), list({})},
    {"health_2", 2, {E::Health, 1}, list({3}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({2, 4}), list({})},
    {"slipstream", 2, {E::Slipstream, 0}, list({4}), list({})},
    {"demolisher", 2, {E::Demolisher, 1}, list({2}), list({})},
    {"shoulder_charge", 2, {E::Nimble, 0}, list({7}), list({})},
    {"frostbite", 2, {E::Damage, 1}, list({2, 5, 8}), list({11})},
    {"double_action", 3, {E::DoubleAction, 0}, list({6, 9}), list({10})},
    // ShieldMortar
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"demolisher", 1, {E::Demolisher, 1}, list({}), list({})},
    {"bulwark", 1, {E::Bulwark, 0}, list({}), list({})},
    {"field_repair", 1, {E::FieldRepair, 0}, list({0}), list({})},
    {"hover", 1, {E::Hover, 0}, list({1}), list({})},
    {"brace", 2, {E::Brace, 0}, list({2}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({3, 5}), list({})},
    {"damage", 2, {E::Damage, 1}, list({6}), list({})},
    {"health_2", 2, {E::Health, 1}, list({4}), list({})},
    {"barrage", 3, {E::DoubleAction, 0}, list({7, 9}), list({11})},
    {"riot_guard", 3, {E::Deflector, 0}, list({8}), list({10})},
    // Siphon
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"brace", 1, {E::Brace, 0}, list({}), list({})},
    {"field_repair", 1, {E::FieldRepair, 0}, list({0}), list({})},
    {"slipstream", 1, {E::Slipstream, 0}, list({1}), list({})},
    {"damage", 2, {E::Damage, 1}, list({2, 8}), list({})},
    {"shoulder_charge", 2, {E::Nimble, 0}, list({4}), list({})},
    {"health_2", 2, {E::Health, 1}, list({3}), list({})},
    {"riposte", 1, {E::Deflector, 0}, list({}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({6, 7}), list({})},
    {"leech", 3, {E::Damage, 1}, list({8}), list({11})},
    {"double_action", 3, {E::DoubleAction, 0}, list({9}), list({10})},
    // Flamethrower
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"lingering", 1, {E::Lingering, 1}, list({}), list({})},
    {"fireproof", 1, {E::Fireproof, 0}, list({}), list({})},
    {"hover", 1, {E::Hover, 0}, list({1}), list({})},
    {"demolisher", 1, {E::Demolisher, 1}, list({2}), list({})},
    {"field_repair", 2, {E::FieldRepair, 0}, list({3}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({4, 6}), list({})},
    {"bounty", 2, {E::Bounty, 0}, list({5}), list({})},
    {"health_2", 2, {E::Health, 1}, list({6}), list({})},
    {"wildfire", 3, {E::Wildfire, 0}, list({5, 8}), list({11})},
    {"overcharge", 2, {E::Damage, 1}, list({3, 7, 9}), list({10})},
    // Shockwave
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"burst_heal", 1, {E::BurstHeal, 0}, list({}), list({})},
    {"brace", 1, {E::Brace, 0}, list({0}), list({})},
    {"slipstream", 1, {E::Slipstream, 0}, list({1}), list({})},
    {"field_repair", 1, {E::FieldRepair, 0}, list({2, 3}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({5}), list({})},
    {"shoulder_charge", 1, {E::Nimble, 0}, list({4}), list({})},
    {"hover", 2, {E::Hover, 0}, list({7}), list({})},
    {"health_2", 2, {E::Health, 1}, list({5}), list({})},
    {"double_action", 2, {E::Disarm, 0}, list({2, 5, 6, 9}), list({11})},
    {"aftershock", 3, {E::Move, 1}, list({8}), list({10})},
    // Scythe
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"brace", 1, {E::Brace, 0}, list({}), list({})},
    {"siphon", 1, {E::Siphon, 0}, list({}), list({})},
    {"slipstream", 1, {E::Slipstream, 0}, list({1}), list({})},
    {"demolisher", 1, {E::Demolisher, 1}, list({2}), list({})},
    {"shoulder_charge", 2, {E::Nimble, 0}, list({4}), list({})},
    {"riposte", 1, {E::Deflector, 0}, list({3, 5}), list({})},
    {"health_2", 2, {E::Health, 1}, list({7}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({6}), list({})},
    {"reaper", 1, {E::Damage, 1}, list({7, 8}), list({11})},
    {"double_action", 3, {E::DoubleAction, 0}, list({9}), list({10})},
    // Barricade
    {"health", 1, {E::Health, 1}, list({7}), list({})},
    {"move", 1, {E::Move, 1}, list({7}), list({})},
    {"damage", 2, {E::Damage, 1}, list({7}), list({})},
    {"field_repair", 1, {E::FieldRepair, 0}, list({7}), list({})},
    {"slipstream", 1, {E::Slipstream, 0}, list({1}), list({})},
    {"hover", 2, {E::Hover, 0}, list({4}), list({})},
    {"health_2", 2, {E::Health, 1}, list({2, 3}), list({})},
    {"shoulder_charge", 1, {E::Nimble, 0}, list({}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({3, 5}), list({})},
    {"health_3", 1, {E::Brace, 0}, list({6}), list({})},
    {"crusher", 3, {E::Damage, 1}, list({8, 9}), list({11})},
    {"outrider", 3, {E::Move, 1}, list({4}), list({10})},
    // Crossbow
    {"range", 1, {E::Range, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"demolisher", 1, {E::Demolisher, 1}, list({0}), list({})},
    {"hover", 2, {E::Hover, 0}, list({1}), list({})},
    {"deflector", 2, {E::Deflector, 0}, list({2}), list({})},
    {"hair_trigger", 2, {E::Ambush, 1}, list({0}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({4, 5}), list({})},
    {"health_2", 2, {E::Health, 1}, list({5}), list({})},
    {"bounty", 2, {E::Bounty, 0}, list({3, 6}), list({})},
    {"crossfire", 3, {E::Crossfire, 0}, list({6, 7}), list({11})},
    {"repeater", 3, {E::DoubleAction, 0}, list({8, 9}), list({10})},
    // Sniper
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"thermal_scope", 1, {E::GasMask, 0}, list({}), list({})},
    {"deflector", 1, {E::Deflector, 0}, list({0}), list({})},
    {"hover", 1, {E::Hover, 0}, list({1}), list({})},
    {"hollow_point", 2, {E::Ambush, 1}, list({2}), list({})},
    {"health_2", 2, {E::Health, 1}, list({3}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({3, 4}), list({})},
    {"headhunter", 2, {E::Bounty, 0}, list({5}), list({})},
    {"demolisher", 1, {E::Demolisher, 1}, list({4}), list({})},
    {"suppressing_fire", 3, {E::Disarm, 0}, list({5, 6}), list({11})},
    {"anti_materiel", 3, {E::Damage, 1}, list({7, 8, 9}), list({10})},
    // DualCannon
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"brace", 1, {E::Brace, 0}, list({}), list({})},
    {"demolisher", 1, {E::Demolisher, 1}, list({0}), list({})},
    {"hover", 1, {E::Hover, 0}, list({1}), list({})},
    {"deflector", 2, {E::Deflector, 0}, list({0}), list({})},
    {"siphon", 2, {E::Siphon, 0}, list({2, 3}), list({})},
    {"health_2", 2, {E::Health, 1}, list({5}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({4, 5}), list({})},
    {"bounty", 2, {E::Bounty, 0}, list({6}), list({})},
    {"piercing_shells", 3, {E::Piercing, 0}, list({6, 7}), list({11})},
    {"double_action", 3, {E::DoubleAction, 0}, list({8, 9}), list({10})},
    // WindTunnel
    {"health", 3, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"brace", 1, {E::Brace, 0}, list({}), list({})},
    {"hover", 1, {E::Hover, 0}, list({1}), list({})},
    {"field_repair", 2, {E::FieldRepair, 0}, list({0}), list({})},
    {"slipstream", 1, {E::Slipstream, 0}, list({3}), list({})},
    {"deflector", 2, {E::Deflector, 0}, list({2, 4}), list({})},
    {"shoulder_charge", 2, {E::Nimble, 0}, list({4}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({5, 6}), list({})},
    {"bounty", 2, {E::Bounty, 0}, list({6}), list({})},
    {"hurricane", 3, {E::Hurricane, 0}, list({7, 9}), list({11})},
    {"gale_force", 3, {E::Damage, 1}, list({8}), list({10})},
    // Swap
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"phase_reach", 1, {E::Range, 1}, list({}), list({})},
    {"slipstream", 1, {E::Slipstream, 0}, list({1}), list({})},
    {"field_repair", 1, {E::FieldRepair, 0}, list({0}), list({})},
    {"afterimage", 2, {E::Afterimage, 0}, list({0, 2}), list({})},
    {"phase_reach_2", 2, {E::Range, 1}, list({2}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({3, 5}), list({})},
    {"static_swap", 1, {E::Damage, 1}, list({2}), list({})},
    {"health_2", 2, {E::Health, 1}, list({4}), list({})},
    {"phase_lock", 3, {E::Disarm, 0}, list({8, 9}), list({11})},
    {"double_action", 3, {E::DoubleAction, 0}, list({7}), list({10})},
    // Toss
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"brace", 1, {E::Brace, 0}, list({}), list({})},
    {"field_repair", 1, {E::FieldRepair, 0}, list({0}), list({})},
    {"slipstream", 1, {E::Slipstream, 0}, list({1}), list({})},
    {"long_throw", 2, {E::LongThrow, 1}, list({1, 2}), list({})},
    {"riposte", 2, {E::Deflector, 0}, list({2, 3}), list({})},
    {"shoulder_charge", 2, {E::Nimble, 0}, list({4}), list({})},
    {"health_2", 2, {E::Health, 1}, list({3}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({6, 7}), list({})},
    {"piledriver", 3, {E::Damage, 1}, list({6, 8}), list({11})},
    {"dizzy", 3, {E::Disarm, 0}, list({5, 9}), list({10})},
    // ChainLightning
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"damage", 1, {E::Damage, 1}, list({}), list({})},
    {"field_repair", 1, {E::FieldRepair, 0}, list({0}), list({})},
    {"slipstream", 1, {E::Slipstream, 0}, list({1}), list({})},
    {"insulated", 1, {E::Insulated, 0}, list({}), list({})},
    {"siphon", 1, {E::Siphon, 0}, list({0, 2}), list({})},
    {"health_2", 2, {E::Health, 1}, list({3, 5}), list({})},
    {"shoulder_charge", 2, {E::Nimble, 0}, list({4}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({4, 5}), list({})},
    {"overload", 3, {E::Damage, 1}, list({6, 7}), list({11})},
    {"double_action", 3, {E::DoubleAction, 0}, list({8, 9}), list({10})},
    // Yoyo
    {"health", 1, {E::Health, 1}, list({}), list({})},
    {"move", 1, {E::Move, 1}, list({}), list({})},
    {"demolisher", 1, {E::Demolisher, 1}, list({}), list({})},
    {"siphon", 2, {E::Siphon, 0}, list({0}), list({})},
    {"slipstream", 1, {E::Slipstream, 0}, list({1}), list({})},
    {"deflector", 2, {E::Deflector, 0}, list({3}), list({})},
    {"shoulder_charge", 2, {E::Nimble, 0}, list({4}), list({})},
    {"health_2", 2, {E::Health, 1}, list({5}), list({})},
    {"tailwind", 2, {E::Tailwind, 1}, list({5, 6}), list({})},
    {"bounty", 2, {E::Bounty, 0}, list({2}), list({})},
    {"tug", 3, {E::Tug, 0}, list({7, 9}), list({11})},
    {"around_the_world", 3, {E::Damage, 1}, list({8}), list({10})},
};
// Taken from the table itself, so adding a row grows it at once. The nodes column of kKindRows
// must then grow by the same amount, or the static_assert below stops the build.
constexpr std::size_t kNodeCount = std::size(kNodeRows);

// Where each kind's tree begins among the nodes, and last, where the last one ends.
constexpr std::array<std::size_t, kKinds + 1> kTreeStarts = [] {
    // Zero-filled, which already gives the first kind its start of 0. The extra slot at the end
    // holds the total, so the end of the last tree can be read like the start of a next one.
    std::array<std::size_t, kKinds + 1> starts{};
    // A running sum. Punch has 13 nodes, Cannon 12 and Air 11, so the starts begin 0, 13, 25, 36,
    // and the Cannon tree is rows 13 to 24.
    for (std::size_t k = 0; k < kKinds; ++k) starts[k + 1] = starts[k] + kKindRows[k].nodes;
    return starts;
}();

// Joins the hand-written tables into finished nodes. It walks the kinds in order and takes as many
// rows as each kind's count says, so a row learns its kind purely from where it stands. Wording
// comes from the effect first and the overrides second.
constexpr std::array<Node, kNodeCount> build_nodes() {
    std::array<Node, kNodeCount> out{};
    // Position in the flat row table. It is never reset between kinds, while n restarts at 0 for
    // each tree; the outputs use at and the title overrides use n.
    std::size_t at = 0;
    for (std::size_t k = 0; k < kKinds; ++k) {
        const auto kind = static_cast<Kind>(k);
        // Both counters advance together. For the first Cannon node, n is 0 and at is 13.
        for (std::size_t n = 0; n < kKindRows[k].nodes; ++n, ++at) {
            const NodeRow& row = kNodeRows[at];
            // Reads the table directly because effect_row is not constexpr and could not be called
            // while this runs at compile time. The range check is not lost: an index past the end
            // makes the constant evaluation fail, and with it the build.
            const EffectRow& effect = kEffectRows[static_cast<std::size_t>(row.effect.variant)];
            // The values are matched to Node's fields by position, with cost and effect last,
            // although they come second and third in NodeRow. The title and description are two
            // views placed side by side, so swapping them would compile and show the wrong text.
            Node node{row.id, effect.title, effect.description, row.prerequisites, row.exclusions,
                      row.cost, row.effect};
            // Runs after the standard title is in place, so a node without an entry keeps it. The
            // scan goes through the whole table for each node, which costs nothing at run time
            // because the result is a constant.
            for (const auto& t : kTitles)
                if (t.kind == kind && t.node == n) node.title = t.title;
            // Compares the effect, not n, so one entry can reword several nodes of the tree. It is
            // independent of the title scan: Laser node 10 gets "OVERCHARGE" from one table and
            // its beam wording from the other.
            for (const auto& d : kDescriptions)
                if (d.kind == kind && d.effect == row.effect.variant) node.description = d.description;
            // Stored at the same index as its source row, which is what lets kTreeStarts serve for
            // both kNodeRows and kNodes.
            out[at] = node;
        }
    }
    return out;
}

// Stands before kNodes so that a mismatch is reported with this message. Both sides are 467 at
// present. It compares totals only, so when a row moves from one kind to another, both kinds'
// counts must be changed by hand.
static_assert(kTreeStarts[kKinds] == kNodeCount, "the node rows must match the kinds' node counts");
// Evaluated at compile time, so the nodes exist before any other static object's constructor runs.
// nodes() and node() hand out views and references into this array, and these remain valid until
// the program ends.
constexpr std::array<Node, kNodeCount> kNodes = build_nodes();

// The single checked way from a Kind to its row; the accessors below all go through it. An enum
// can hold a number outside its named values after a cast, for example from input, so the check
// cannot be left to the type.
const KindRow& row(Kind kind) {
    const auto k = static_cast<std::size_t>(kind);
    // Comes before the table access because an index past the end would read foreign memory. The
    // cast to an unsigned type also turns a negative value into a huge one, so this one comparison
    // covers both ends.
    engine::ensure(k < kKinds, "robot kind out of range");
    return kKindRows[k];
}

// The same checked lookup for effects. It takes the bare variant, since neither the wording nor
// the flag depends on an amount.
const EffectRow& effect_row(E effect) {
    const auto e = static_cast<std::size_t>(effect);
    engine::ensure(e < kEffects, "effect out of range");
    return kEffectRows[e];
}

}  // namespace

// Tells whether an effect's number should be shown or read at all. It is true for Damage and false
// for Hover, whatever amount a particular node stores.
bool has_amount(Effect::Variant effect) { return effect_row(effect).amount; }
std::string_view debug_name(Effect::Variant effect) { return effect_row(effect).name; }
// The wording before any override. A kind's own node may differ: for Damage this gives "+1
// DAMAGE", while the title of the last Wind Tunnel node is "GALE FORCE". Use the title in nodes()
// when a kind is known.
std::string_view standard_title(Effect::Variant effect) { return effect_row(effect).title; }
std::string_view standard_description(Effect::Variant effect) { return effect_row(effect).description; }

// Finds the highest health that any robot or creature could reach. It adds every Health node of a
// tree to the base value without looking at prerequisites or exclusions, so it is an upper bound
// rather than the result of a legal purchase order. With the present tables the answer is 7, from
// Barricade: 5 at the start plus two nodes of 1.
std::uint8_t UnitKind::most_health() {
    std::uint8_t most = 0;
    for (std::size_t k = 0; k < kKinds; ++k) {
        const auto kind = static_cast<Kind>(k);
        // Starts from the unupgraded value in each round of the loop, so one kind's upgrades never
        // leak into the next. The type is a byte, the same as most, which std::max needs to deduce
        // a single type.
        auto health = base_health(kind);
        // Tests the effect and not the id, so only real health gains are counted. The sum is
        // computed as an int and cast back to a byte; amounts large enough to push it past 255
        // would wrap and make the bound too small.
        for (const Node& n : nodes(kind))
            if (n.effect.variant == E::Health) health = static_cast<std::uint8_t>(health + n.effect.amount);
        most = std::max(most, health);
    }
    // Creatures have no upgrade trees here, so their table value is already their maximum.
    for (const auto h : kCreatureHealth) most = std::max(most, h);
    return most;
}

// Finds the lowest starting health. Upgrades can be left out because the Health amounts in the
// tables are all positive and could only raise a value. The present answer is 1, from Storm; the
// weakest creatures have 2.
std::uint8_t UnitKind::least_health() {
    // Starts at 255, the largest byte, so the first row always replaces it. Starting at 0 would
    // make every comparison keep 0.
    std::uint8_t least = std::numeric_limits<std::uint8_t>::max();
    for (const auto& k : kKindRows) least = std::min(least, k.health);
    for (const auto h : kCreatureHealth) least = std::min(least, h);
    return least;
}

// These accessors copy one column out of the checked row, so an invalid kind is caught the same
// way in each. The names are returned as views and cost no allocation.
std::string_view wire_name(Kind kind) { return row(kind).wire; }
std::string_view name(Kind kind) { return row(kind).display; }
// The speed, damage and health here are starting values and ignore upgrades. Attack code wants the
// robot's current figure instead: Match::beam and Match::gust ask the robot for its damage and do
// not come here.
std::uint8_t base_speed(Kind kind) { return row(kind).speed; }
std::uint8_t base_damage(Kind kind) { return row(kind).damage; }
std::uint8_t base_health(Kind kind) { return row(kind).health; }
// Returned by value, so a caller can change its copy, for instance to lengthen a lane, without
// touching the table.
Pattern base_pattern(Kind kind) { return row(kind).pattern; }

// Does its own range check because creatures have no row() of their own. The values are starting
// health, with no upgrades to add.
std::uint8_t creature_health(CreatureKind kind) {
    const auto c = static_cast<std::size_t>(kind);
    engine::ensure(c < kCreatureKinds, "creature kind out of range");
    return kCreatureHealth[c];
}

// The kind's tree as a view into kNodes, in index order, so element n is the node that
// prerequisites, exclusions and kTitles call n. Nothing is copied and the view never expires.
std::span<const Node> nodes(Kind kind) {
    const std::size_t count = row(kind).nodes;  // checks the kind first
    // Relies on the check made by row() on the line before: without it, a bad kind would read past
    // kTreeStarts. For Cannon this is a window of 12 nodes starting at 13.
    return std::span<const Node>(kNodes).subspan(kTreeStarts[static_cast<std::size_t>(kind)], count);
}

// One node by its index in the tree. The span is a local, but the reference points into kNodes and
// so outlives the call.
const Node& node(Kind kind, std::size_t n) {
    const auto tree = nodes(kind);
    // The limit is the kind's own tree size, not the full table. Index 12 exists for Punch but not
    // for Cannon, where it would otherwise land on the first node of Air.
    engine::ensure(n < tree.size(), "upgrade node index past the kind's tree");
    return tree[n];
}

// The length of the longest prerequisite chain below a node, with 0 for a node that needs nothing.
// Punch 11 needs 8, which needs 4 and 5; 5 needs 3, and 3 needs 0. The chain 0, 3, 5, 8, 11 gives
// tier 4, while the shorter way through 4 does not count.
std::uint8_t tier(Kind kind, std::size_t n) {
    const auto tree = nodes(kind);
    // An index past the tree gives tier 0 here, where node() would fail its check. Callers cannot
    // tell such an index from a root by the result.
    if (n >= tree.size()) return 0;
    std::uint8_t deepest = 0;
    // Separates a node with no prerequisites from one whose prerequisites are all roots. In both
    // cases deepest is 0 after the loop, but the tiers must be 0 and 1.
    bool any = false;
    // Recursion is used instead of one pass in index order because a prerequisite can have the
    // higher index. Laser node 0 needs node 5, a root, so node 0 is tier 1 and its lower index
    // says nothing. Shared prerequisites are worked out again on each path, which stays cheap in
    // trees of at most 13 nodes.
    for (const auto p : tree[n].prerequisites) {
        // The trees are acyclic: a prerequisite is never the node itself or one of its own
        // descendants, so the recursion ends.
        deepest = std::max(deepest, tier(kind, p));
        any = true;
    }
    // One level above the deepest prerequisite. The addition yields an int, hence the cast back to
    // a byte.
    return any ? static_cast<std::uint8_t>(deepest + 1) : 0;
}

namespace {

// Adds to a board coordinate and stops at the limits of a signed byte instead of wrapping round.
// This differs from board::offset, which lets a step past the limits wrap.
std::int8_t add_saturating(std::int8_t a, int b) {
    // The sum is formed as an int, so it cannot overflow before it is clamped. For 100 + 100 the
    // result is 127; a bare cast of 200 would give -56 and put the tile on the opposite side.
    return static_cast<std::int8_t>(std::clamp(a + b, -128, 127));
}

}  // namespace

// Turns a direction and a distance into the ability that the kind's attack needs. x and y are the
// robot's tile and matter only for calls and gusts; distance matters only for lobs and calls. The
// result is never the Repair ability, and no board limits are checked, since no match is at hand.
Ability attack(Kind kind, std::int8_t x, std::int8_t y, Direction direction, std::uint8_t distance) {
    switch (kind) {
        // A burst takes no aim, so direction and distance are dropped here.
        case Kind::Push:
        case Kind::Shockwave: return Ability::burst();
        // These six are the kinds whose pattern in kKindRows is a lob. The distance is passed on
        // unchanged, without a check against any reach.
        case Kind::Artillery:
        case Kind::Smoke:
        case Kind::Boulder:
        case Kind::LavaBomb:
        case Kind::IceBomb:
        case Kind::ShieldMortar: return Ability::lob(direction, distance);
        // A call names an absolute tile, so the relative aim must be added to the robot's own
        // position. From (2, 3) facing east at distance 4, the tile is (6, 3), given that east is
        // one step along x.
        case Kind::Storm:
        case Kind::CarePackage: {
            // The distance is a byte and can be as high as 255, more than a signed coordinate can
            // hold, so it is cut to 127 first. The explicit int argument is needed because the two
            // values have different types and std::min could not deduce one.
            const int d = std::min<int>(distance, 127);
            // Saturating keeps the tile on the side that was aimed at. Match::call takes the
            // facing from the tile asked for, even when that tile is off the board. From x = 100,
            // east by 100 stays at 127 and still reads as east; a wrapped -56 would read as west.
            return Ability::call({add_saturating(x, dx(direction) * d), add_saturating(y, dy(direction) * d)});
        }
        // Reuses the direction's number as the diagonal's number. Match::shoot makes the reverse
        // cast with the same mask, so the shot is reported with the direction chosen here.
        // Renumbering either enum would break that round trip. The mask keeps the value between 0
        // and 3.
        case Kind::Crossbow: return Ability::diagonal_shot(static_cast<Diagonal>(static_cast<std::uint8_t>(direction) & 3));
        // A gust is aimed at a whole line of the board, so the robot's tile is reduced to the one
        // coordinate that tells parallel lines apart.
        case Kind::WindTunnel: {
            const std::int8_t line = (direction == Direction::North || direction == Direction::South) ? x : y;
            return Ability::gust(direction, static_cast<std::uint8_t>(std::max<std::int8_t>(line, 0)));
        }
        // Takes the kinds not named above, including ones whose pattern is not a lane: the beam of
        // Laser and the sweep of Scythe have no ability variant of their own and need only a
        // direction. A new kind lands here without a compiler warning, so one that needs another
        // ability must get a case.
        default: return Ability::lane(direction);
    }
}

// Gives the enumerator's spelling, which appears in neither name column of kKindRows and so needs
// a table of its own.
std::string_view debug_name(Kind kind) {
    // Must follow the order of the Kind enum, like kKindRows. The size is fixed at kKinds, so a
    // surplus name does not compile, but a missing one would leave an empty name at the end that
    // passes the range check below.
    static constexpr std::string_view names[kKinds] = {
        "Punch", "Cannon", "Air", "Sword", "Push", "Artillery", "Shield", "Nail", "Smoke", "Torch",
        "Smack", "Dagger", "Grapple", "Boulder", "Laser", "Freeze", "Storm", "Fireball", "Berserker",
        "Taser", "CarePackage", "LavaBomb", "IceBomb", "Ram", "FrostCannon", "ShieldMortar", "Siphon",
        "Flamethrower", "Shockwave", "Scythe", "Barricade", "Crossbow", "Sniper", "DualCannon",
        "WindTunnel", "Swap", "Toss", "ChainLightning", "Yoyo",
    };
    const auto k = static_cast<std::size_t>(kind);
    engine::ensure(k < kKinds, "robot kind out of range");
    return names[k];
}

// The pattern and ability variants are different enum types, so these overloads of debug_name can
// share a name and the argument's type picks the right one.
std::string_view debug_name(Pattern::Variant variant) {
    // The array takes its size from the list. A variant added at the end of the enum without a
    // name here compiles, and then fails the check below when its name is asked for.
    static constexpr std::string_view names[] = {"Lane", "Burst", "Lob", "Beam", "Call", "Sweep",
                                                 "Diagonal", "Volley", "Gust", "Chain", "Yoyo"};
    const auto v = static_cast<std::size_t>(variant);
    // Checks against the list's actual length, so the lookup stays inside the array even when the
    // enum has grown past it.
    engine::ensure(v < std::size(names), "pattern out of range");
    return names[v];
}

std::string_view debug_name(Ability::Variant variant) {
    // This order belongs to Ability::Variant and differs from the pattern list above: Lob stands
    // before Burst here and after it there. The two lists cannot be merged or copied from one
    // another.
    static constexpr std::string_view names[] = {"Lane", "Lob", "Burst", "Call", "Diagonal", "Repair", "Gust"};
    const auto v = static_cast<std::size_t>(variant);
    // Also catches a variant that holds a number outside the enum, for example after a cast from
    // stored data, before it is used as an index.
    engine::ensure(v < std::size(names), "ability out of range");
    return names[v];
}

}  // namespace zorv_rules::rules
