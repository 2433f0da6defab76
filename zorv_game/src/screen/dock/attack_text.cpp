/*
 * Turns a robot's current attack and its orders into English for the dock. A description starts
 * from one main sentence chosen by kind, into which small clause helpers slot damage, push and
 * spread wording, and ends with a sentence for each extra trait the robot has. Kinds without
 * wording of their own fall back to a generic sentence built from the attack pattern. Numbers are
 * mostly read from the robot, so upgrades show up in the text, but a few durations and distances
 * are literals that must be kept in step with the rules by hand. Nothing here changes game state.
 */
#include "zorv_game/screen/dock/attack_text.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/text_case.hpp"
#include "zorv_rules/ai.hpp"

namespace zorv_game::screen::dock {
namespace {

namespace rules = zorv_rules::rules;
using rules::Bot;
using rules::Kind;
using rules::Pattern;

// Both tables are indexed by enum value, so their order has to match rules::Direction and
// rules::Diagonal.
constexpr std::array<std::string_view, 4> kDirections{"NORTH", "EAST", "SOUTH", "WEST"};
constexpr std::array<std::string_view, 4> kDiagonals{"NORTH-EAST", "SOUTH-EAST", "SOUTH-WEST", "NORTH-WEST"};


// " deals {} damage and", empty without damage.
std::string clause_a(std::uint8_t damage) { return damage > 0 ? fmt::format(" deals {} damage and", damage) : ""; }
// ", deals {} damage to {},", empty without damage.
std::string clause_b(std::uint8_t damage, std::string_view target) {
    // The clause helpers carry their own leading space or comma so that the sentence still reads
    // well when they are empty. For Smoke, 0 damage gives "over anything between and smokes that
    // tile", while 1 gives "over anything between, deals 1 damage to whatever stands there, and
    // smokes that tile".
    return damage > 0 ? fmt::format(", deals {} damage to {},", damage, target) : "";
}
// ", deals it {} damage,", empty without damage.
std::string clause_c(std::uint8_t damage) { return damage > 0 ? fmt::format(", deals it {} damage,", damage) : ""; }
std::string_view push_clause(const Bot& bot) { return bot.pushes() ? " and pushes it 1 tile" : ""; }

// Gives 1 for a pattern that isn't a lane and also for a lane with no limit, so a caller that must
// tell an unlimited lane apart has to look at the pattern itself.
std::uint8_t lane_range(const Pattern& p) { return p.variant == Pattern::Lane && p.range ? *p.range : 1; }

// Asks with a fixed sample aim and uses only whether the answer is empty, so the wording doesn't
// change with the robot's place on the board.
bool spreads(const Bot& bot) { return !bot.effect_spread(rules::Direction::North, 0, 0).empty(); }
std::string_view by_spread(const Bot& bot, std::string_view alone, std::string_view spread) {
    return spreads(bot) ? spread : alone;
}

// The freeze and taser target: adjacent at reach 1, else the first within reach.
std::string reach_target(const Bot& bot) {
    // A range of 3 gives "the first unit or terrain within 3 tiles in a line"; 1 or less gives the
    // adjacent wording, which avoids "within 1 tiles".
    const std::uint8_t range = lane_range(bot.pattern());
    return range <= 1 ? std::string("an adjacent unit or terrain")
                      : fmt::format("the first unit or terrain within {} tiles in a line", range);
}

// Returns a noun phrase without a capital or full stop, because classic_attack places it in the
// middle of sentences such as "Deals 2 damage to ...".
std::string classic_phrase(const Pattern& p) {
    switch (p.variant) {
        case Pattern::Lane:
            // The missing range has to be handled first, since the next two lines dereference it.
            // No range means the whole line, not an adjacent target.
            if (!p.range) return "the first bot in a straight line";
            if (*p.range <= 1) return "an adjacent bot";
            return fmt::format("the first bot within {} tiles in a line", *p.range);
        case Pattern::Burst: return "every adjacent bot";
        case Pattern::Lob: return "whatever stands on a tile it picks in a line, over anything between";
        case Pattern::Beam: return "every bot in a straight line";
        case Pattern::Call: return "whatever stands on any tile it picks";
        case Pattern::Sweep: return "the three tiles across its front";
        case Pattern::Diagonal: return "the first bot down a diagonal";
        case Pattern::Volley: return "the first bot both ways along a line";
        case Pattern::Gust: return "every bot in a row or column it picks";
        case Pattern::Chain: return "the unit or terrain beside it and every piece touching it";
        case Pattern::Yoyo: return "the units on the next two tiles in a line";
    }
    // Reached only by a value outside the listed variants. Leaving out a default lets compilers
    // warn when a new variant has no phrase.
    return "";
}

// Words a diagonal shot for Crossbow and Sniper, which differ only in the verb. Having lanes adds
// straight lines to the diagonals, and a missing range reads "however far". With lanes, range 4
// and damage 2, the Sniper reads "Takes a shot at the first unit or terrain within 4 tiles down a
// line or a diagonal, for 2 damage."
std::string marksman(const Bot& bot, std::string_view verb) {
    const Pattern p = bot.pattern();
    const std::string_view line = p.lanes ? "down a line or a diagonal" : "down a diagonal";
    const std::string target = p.range ? fmt::format("the first unit or terrain within {} tiles {}", *p.range, line)
                                       : fmt::format("the first unit or terrain {}, however far", line);
    return fmt::format("{} {}, for {} damage. A diagonal crosses straight over the corners between tiles.", verb, target,
                       bot.damage());
}

// Picks the sentence by kind and weaves in the upgrades that change that attack. Each result ends
// with a full stop, because attack_description appends further sentences that start with a space.
std::string main_sentence(const Bot& bot) {
    const std::uint8_t d = bot.damage();
    const std::uint8_t rounds = bot.effect_rounds();
    // Damage to targets beyond the first for Laser and Flamethrower, one less than the full
    // amount. The guard keeps 0 at 0; without it the subtraction would wrap to 255 in the narrow
    // type. Damage 3 gives 2, and damage 1 gives 0.
    const std::uint8_t past_first = d > 0 ? static_cast<std::uint8_t>(d - 1) : 0;
    switch (bot.kind) {
        case Kind::Nail: {
            std::string s = fmt::format(
                "Fires a nail that deals {} damage to the first unit or terrain within {} tiles in a line, or lands on "
                "the last tile.",
                d, lane_range(bot.pattern()));
            // Upgrade sentences like this one begin with a space because they are appended
            // straight after a full stop.
            if (bot.pierces()) s += " It flies on through a unit it hits to strike the next one too.";
            return s;
        }
        case Kind::Smoke:
            return fmt::format(
                "Lobs a canister onto a tile it picks in a line, over anything between{} and smokes {} for {} rounds. "
                "A unit in smoke cannot act.",
                clause_b(d, "whatever stands there"), by_spread(bot, "that tile", "that tile and the four beside it"),
                rounds);
        // At reach 1 with 1 damage, 2 rounds and no spread, this reads "Strikes the next tile,
        // deals 1 damage to what stands there, and sets it on fire for 2 rounds."
        case Kind::Torch: {
            const std::uint8_t range = lane_range(bot.pattern());
            const std::string target =
                range <= 1 ? std::string("the next tile") : fmt::format("the first unit or terrain within {} tiles", range);
            return fmt::format("Strikes {}{} and sets {} on fire for {} rounds. A unit on fire catches Burn.", target,
                               clause_b(d, "what stands there"), by_spread(bot, "it", "it and the tiles on either side"),
                               rounds);
        }
        // Disarming replaces the turn-around wording instead of adding to it, so exactly one of
        // the two effects is described.
        case Kind::Smack:
            return fmt::format("Deals {} damage to an adjacent unit{}, and {}.", d, push_clause(bot),
                               bot.disarms() ? "takes away its actions still to resolve this round"
                                             : "turns it around: its actions still to resolve this round aim the other way");
        // Mentions disarming inside the sentence, which is why attack_description leaves this kind
        // out of its own disarm line.
        case Kind::Grapple:
            return fmt::format(
                "Fires a hook down a whole line. It hooks the first unit or loose rock{} and pulls it to the tile beside "
                "it{}. Hooking a boulder or the cliff wall pulls the Grapple Bot there instead.",
                clause_c(d), bot.disarms() ? " and takes away its actions still to resolve this round" : "");
        case Kind::Boulder: {
            std::string s = fmt::format(
                "Throws a boulder onto a tile it picks in a line, over anything between. It deals {} damage to whatever "
                "stands there{}; on an open tile it stays as a boulder.",
                d, push_clause(bot));
            if (bot.rockslides()) s += " One that hits rolls on and stays on the next tile.";
            return s;
        }
        // Uses the full damage for the adjacent target and one less for those past it: damage 3
        // reads 3, then 2.
        case Kind::Laser:
            return fmt::format(
                "Fires a beam down a line to the board's edge, {}. It deals {} damage to an adjacent unit or terrain and "
                "{} to each one past it.",
                bot.burns_through() ? "burning through terrain too" : "stopping at the first terrain", d, past_first);
        // The 3 rounds are a literal, not effect_rounds as in Smoke or Torch. Storm, Taser,
        // IceBomb, FrostCannon and Shockwave do the same, so a change to how long a freeze or
        // paralysis lasts means editing all six cases.
        case Kind::Freeze:
            return fmt::format(
                "Blasts {} with frost that{} freezes a unit for {} rounds: it can't move or act but to repair, and its "
                "ice blocks the next damage.",
                reach_target(bot), clause_a(d), 3);
        case Kind::Storm: {
            std::string s = fmt::format(
                "Calls a lightning bolt down on any tile, wherever it stands. It deals {} damage to whatever stands "
                "there and paralyzes a unit for {} rounds.",
                d, 3);
            if (bot.chains()) s += " The bolt arcs to every unit beside it too, for 1 damage each.";
            return s;
        }
        case Kind::Fireball:
            return fmt::format(
                "Fires a fireball at the first unit or terrain in a line. It deals {} damage and sets {} on fire for {} "
                "rounds.",
                d, by_spread(bot, "that tile", "that tile and the tiles on either side"), rounds);
        // The rounds of anger come from the robot, and the extra movement sentence appears only
        // when there is a bonus to report.
        case Kind::Berserker: {
            std::string s = fmt::format(
                "Cleaves an adjacent unit or terrain for {} damage, without a push. It turns Angry for {} rounds "
                "whenever it takes damage, which doubles its damage.",
                d, bot.angry_rounds());
            if (bot.angry_move() > 0) s += fmt::format(" Moves {} more while Angry.", bot.angry_move());
            return s;
        }
        case Kind::Taser:
            return fmt::format("Jolts {}, which{} paralyzes a unit for {} rounds: it can't move or act but to repair.",
                               reach_target(bot), clause_a(d), 3);
        case Kind::CarePackage: {
            const auto package = bot.package();
            // A robot without package data is described with a heal of 2 and no Shield. With a
            // heal of 2 and a Shield the text reads "heals 2, gains a Shield, and sheds its
            // debuff".
            const std::uint8_t heal = package ? package->heal : 2;
            const bool shield = package && package->shield;
            return fmt::format(
                "Drops a care package onto any open tile or robot of its squad, itself included. The robot it lands "
                "on, or that claims it, of either squad, heals {}{} and sheds its debuff.",
                heal, shield ? ", gains a Shield," : "");
        }
        case Kind::LavaBomb:
            return fmt::format(
                "Lobs a magma bomb onto a tile it picks in a line, over anything between. It deals {} damage to "
                "whatever stands there and sets {} on fire for {} rounds; open ground melts into lava.",
                d, by_spread(bot, "that tile", "that tile and the tiles on either side"), rounds);
        case Kind::IceBomb: {
            std::string s = fmt::format(
                "Lobs an ice bomb onto a tile it picks in a line, over anything between. It deals {} damage to "
                "whatever stands there and freezes a unit for {} rounds; open ground or water freezes into ice.",
                d, 3);
            // The spread to neighbours is a separate sentence here, so the main one stays correct
            // without the upgrade.
            if (bot.blizzard()) s += " It freezes every unit beside that tile too.";
            return s;
        }
        // The dash length of 2 is a literal and isn't read from the robot's pattern.
        case Kind::Ram:
            return fmt::format(
                "Dashes up to {} tiles in a line, stopping before anything in its way, before the edge, and before "
                "water, lava, the abyss, or smoke, then punches the next tile. It deals {} damage to what stands there "
                "and pushes it 1 tile.",
                2, d);
        case Kind::FrostCannon:
            return fmt::format(
                "Fires a frost shot at the first unit or terrain in a line, which{} freezes a unit for {} rounds: it "
                "can't move or act but to repair, and its ice blocks the next damage.",
                clause_a(d), 3);
        // Has its own text, so the ShieldMortar check in classic_attack matters only to callers
        // that use that function directly.
        case Kind::ShieldMortar:
            return fmt::format(
                "Lobs a shell onto a tile it picks in a line, over anything between. An ally there gains a Shield; "
                "anything else takes {} damage.",
                d);
        // Appends to the generic sentence, so a change to this robot's pattern, damage or push
        // still shows in the text.
        case Kind::Siphon: return classic_attack(bot) + " Heals 1 whenever its action damages a unit.";
        case Kind::Flamethrower:
            return fmt::format(
                "Fires a jet of flame down a line to the board's edge, stopping at the first terrain. It deals {} damage "
                "to an adjacent unit or terrain and {} to each one past it, and sets {} on fire for {} rounds.",
                d, past_first,
                by_spread(bot, "each dry tile down its lane", "each dry tile down its lane and the dry tiles on either side"),
                rounds);
        // Relies on clause_a for grammar: without damage it reads "a shockwave that paralyzes",
        // and with 1 damage "a shockwave that deals 1 damage and paralyzes".
        case Kind::Shockwave:
            return fmt::format(
                "Sends out a shockwave that{} paralyzes every adjacent unit for {} rounds, allies too: it can't move or "
                "act but to repair.",
                clause_a(d), 3);
        case Kind::Scythe:
            return fmt::format(
                "Sweeps its scythe across the tile ahead and the two beside that one, dealing {} damage to whatever "
                "stands on each.",
                d);
        case Kind::Barricade:
            return fmt::format(
                "Raises a boulder on each open tile across its front: the tile ahead and the two beside that one. It "
                "deals {} damage to each unit standing on one of them, without a push, and leaves terrain there as it "
                "is.",
                d);
        case Kind::Crossbow:
            // The wording follows the current pattern, not the kind alone: once the pattern is no
            // longer diagonal, the generic sentence takes over. The Sniper works the same way.
            return bot.pattern().variant == Pattern::Diagonal ? marksman(bot, "Looses a bolt at") : classic_attack(bot);
        case Kind::Sniper:
            return bot.pattern().variant == Pattern::Diagonal ? marksman(bot, "Takes a shot at") : classic_attack(bot);
        case Kind::DualCannon:
            return fmt::format(
                "Fires a shell both ways along a line at once, north and south or east and west. Each deals {} damage "
                "to the first unit or terrain it meets and pushes it 1 tile.{}",
                d, bot.pierces() ? " Each flies on past the first unit it hits and strikes the next too." : "");
        // Damage and the second gust are optional parts. The second push is mentioned from 2 gusts
        // on, and always as 1 more tile, however high the count.
        case Kind::WindTunnel:
            return fmt::format(
                "Blows a wind down any row or column it picks. It pushes every unit in that line{} 1 tile the way the "
                "wind blows, the far end first, so a blocked unit slams into what stops it. It never moves itself or "
                "terrain.{}",
                d > 0 ? fmt::format(", dealing each {} damage,", d) : std::string(),
                bot.gusts() >= 2 ? " Then it blows again, pushing them 1 more tile." : "");
        case Kind::Swap: {
            const Pattern p = bot.pattern();
            // The range test comes last, since the pattern must be a lane with a range before it
            // can be dereferenced. From 2 tiles on the distance is named.
            const std::string target = p.variant == Pattern::Lane && p.range && *p.range >= 2
                                           ? fmt::format("the first unit or loose rock within {} tiles in a line", *p.range)
                                           : std::string("an adjacent unit or loose rock");
            return fmt::format("Trades places with {}{} ally or enemy.{}", target, clause_c(d),
                               bot.shields_on_swap() ? " It gains a Shield as it does." : "");
        }
        case Kind::Toss: {
            const std::uint8_t range = bot.throw_range();
            // Distance 1 reads "the tile behind it" and distance 2 reads "the tile 2 behind it".
            const std::string landing =
                range == 1 ? std::string("the tile behind it") : fmt::format("the tile {} behind it", range);
            return fmt::format(
                "Grabs an adjacent unit{} and throws it over itself onto {}, which must stand open or drop off the "
                "board.",
                clause_c(d), landing);
        }
        case Kind::ChainLightning:
            // Numbered placeholders let the damage appear twice from one argument. fmt doesn't
            // allow numbered and plain placeholders in the same string, so any addition here needs
            // a number too.
            return fmt::format(
                "Zaps the unit or terrain beside it for {0} damage. The lightning leaps on to every unit and terrain "
                "touching it, and on through each of those, for {0} damage each, {1}.",
                d,
                bot.ally_immune() ? "passing through its own squad's robots and tower without harming them"
                                  : "allies included");
        case Kind::Yoyo:
            return fmt::format(
                "Throws a yo-yo 2 tiles in a line and back, dealing {} damage to each unit or terrain on the two tiles "
                "going out and again to a unit on the tile beside it coming back. Terrain beside it snaps the yo-yo "
                "straight back.{}",
                d,
                bot.tugs() ? " A unit its second strike leaves standing is dragged back to the tile beside it, if that "
                             "tile is open, and struck there."
                           : "");
        // A kind without a case gets the generic pattern sentence, and because of this default the
        // compiler won't point out a new kind that needs its own text.
        default: return classic_attack(bot);
    }
}

}  // namespace

// The mask limits the index to the four table entries, so an odd value gives a wrong name but not
// an out-of-range read.
std::string_view direction_name(rules::Direction d) { return kDirections[static_cast<std::size_t>(d) & 3]; }
std::string_view diagonal_name(rules::Diagonal d) { return kDiagonals[static_cast<std::size_t>(d) & 3]; }

// Builds a sentence from pattern, damage and push alone. The checks run from most to least
// specific: shield kinds, damage with push, damage alone, push alone, then neither. Reordering
// them would lose information, since damage alone would also match a robot that pushes.
std::string classic_attack(Bot bot) {
    const Pattern p = bot.pattern();
    const std::string phrase = classic_phrase(p);
    const std::uint8_t d = bot.damage();
    // Burst is the one pattern whose push wording turns plural. A burst with 2 damage that pushes
    // reads "Deals 2 damage to every adjacent bot and pushes each one tile away."
    const bool burst = p.variant == Pattern::Burst;
    // Comes before the push tests, so a push on one of these two kinds goes unmentioned.
    if (bot.kind == Kind::Shield || bot.kind == Kind::ShieldMortar)
        return d > 0 ? fmt::format("Strikes {}. An ally gains a Shield; anything else takes {} damage.", phrase, d)
                     : fmt::format("Reaches {}, giving an ally there a Shield.", phrase);
    if (d > 0 && bot.pushes())
        return fmt::format("Deals {} damage to {} and pushes {}.", d, phrase, burst ? "each one tile away" : "it one tile");
    if (d > 0) return fmt::format("Deals {} damage to {}.", d, phrase);
    if (bot.pushes()) return fmt::format("Pushes {} {}, without damage.", phrase, burst ? "one tile away at once" : "one tile");
    return fmt::format("Strikes {} without damage.", phrase);
}

// Joins the main sentence with one sentence per trait, in the order tested. A trait already worded
// in main_sentence must be excluded here or it would be told twice.
std::string attack_description(Bot bot) {
    std::string s = main_sentence(bot);
    if (const std::uint8_t bonus = bot.ambush(); bonus > 0)
        s += fmt::format(" Deals {} more to a unit whose action has yet to resolve.", bonus);
    // Grapple and smack already say it in their main sentence.
    if (bot.disarms() && bot.kind != Kind::Grapple && bot.kind != Kind::Smack)
        s += " Takes away the actions still to resolve of the unit it hits.";
    // From here each trait is tested independently, so several can stack, as in "Acts in smoke.
    // Never catches Burn."
    if (bot.acts_twice()) s += " Acts twice when it stays put.";
    if (bot.heals_on_burst()) s += " Heals 1 when its burst hits 2 or more.";
    if (bot.shields_self()) s += " Shields itself when its action shields an ally.";
    if (bot.sees_in_smoke()) s += " Acts in smoke.";
    if (bot.fireproof()) s += " Never catches Burn.";
    return s;
}

// Gives the short capitalised label for an order, which the dock sets into text such as "Ordered:
// ATTACK NORTH, then REPAIR." An empty action gives "NONE". Each variant reads only the ability
// fields that matter to it.
std::string action_name(const std::optional<rules::Ability>& action) {
    if (!action) return "NONE";
    const rules::Ability& a = *action;
    switch (a.variant) {
        case rules::Ability::Lane: return fmt::format("ATTACK {}", direction_name(a.direction));
        // Direction and then distance, so a lob three tiles east reads "LOB EAST 3".
        case rules::Ability::Lob: return fmt::format("LOB {} {}", direction_name(a.direction), a.distance);
        case rules::Ability::Burst: return "BURST";
        case rules::Ability::Call: return fmt::format("CALL ON {}", a.target.name());
        case rules::Ability::Diagonal:
            return fmt::format("SHOOT {}", diagonal_name(a.diagonal));
        case rules::Ability::Repair: return "REPAIR";
        case rules::Ability::Gust:
            // The line's name is looked up from both the direction and the line number, then put
            // in capitals to match the rest of the label.
            return fmt::format("BLOW {} {}", direction_name(a.direction),
                               engine::text::to_upper(zorv_rules::ai::line_name(a.direction, a.line())));
    }
    // Covers a value outside the listed variants, with the same label as an empty action.
    return "NONE";
}

}  // namespace zorv_game::screen::dock
