/*
 * Puts the step being resolved into words for the dock. resolving_controls shows a round end
 * first, then a repair, then the volley, and a waiting line when there is none of these. For a
 * volley, volley_narration gives a verb until the step timer reaches the impact time and the
 * result from then on; outcome sends one directed strike to single and other volleys to multi. The
 * text is rebuilt from State on each call, and nothing is stored between calls.
 */
#include "zorv_game/screen/hud/narration.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "zorv_game/screen/core/volley.hpp"
#include "zorv_game/screen/hud/banner.hpp"
#include "zorv_game/screen/core/names.hpp"
#include "screen/hud/nodes.hpp"

namespace zorv_game::screen::dock {
namespace ui = engine::ui;
using engine::layout::px;
using rules::AttackEvent;

namespace {

using hud::nodes::column;

// By robot kind.
constexpr std::array<std::string_view, 39> ROBOT_VERBS{
    "WINDS UP", "FIRES", "BLASTS AIR", "SWINGS", "SLAMS OUT", "LOBS A BOMB", "RAISES ITS SHIELD", "FIRES A NAIL",
    "LOBS SMOKE", "BREATHES FIRE", "SMACKS", "STABS", "CASTS ITS HOOK", "THROWS A BOULDER", "FIRES ITS LASER",
    "BLASTS FROST", "CALLS THE STORM", "FIRES A FIREBALL", "CLEAVES", "JOLTS", "CALLS A DROP", "LOBS A MAGMA BOMB",
    "LOBS AN ICE BOMB", "DASHES IN", "FIRES FROST", "LOBS A SHIELD", "DRAINS", "BREATHES A JET OF FLAME",
    "SENDS A SHOCKWAVE", "SWEEPS ITS SCYTHE", "RAISES A WALL", "LOOSES A BOLT", "TAKES THE SHOT", "FIRES BOTH WAYS",
    "BLOWS A GALE", "SWAPS PLACES", "TOSSES", "UNLEASHES CHAIN LIGHTNING", "THROWS ITS YO-YO"};
// By creature kind.
constexpr std::array<std::string_view, 12> CREATURE_VERBS{"OOZES",       "THROWS",         "CHARGES", "LASHES",
                                                          "FLINGS A QUILL", "PUFFS SPORES", "PINCHES", "SPITS MAGMA",
                                                          "BREATHES FROST", "LEAPS",        "SHIFTS",  "BRISTLES"};
// Indexed by the terrain variant without a bounds check, so a new variant in the rules needs a
// name here at the same position.
constexpr std::array<std::string_view, 5> TERRAIN_NAMES{"BOULDER", "VOLCANIC ROCK", "ICE BLOCK", "VOID CRYSTAL", "TOWER"};
// Indexed by the value of the applied debuff, also unchecked, so the order must follow
// rules::Debuff.
constexpr std::array<std::string_view, 3> STATUS_WORDS{"BURN", "FROZEN", "PARALYZED"};

// A creature kind number, at the same place as BREATHES FROST in CREATURE_VERBS. Robots use the
// same kind field with their own numbering, so it may only be compared once the attacker is known
// not to be a robot.
constexpr std::uint8_t FROST_WISP = 8;

// Chooses which set of lines multi builds. Only Plain also allows the fuller wording of single.
enum class Mode : std::uint8_t { Plain, Burned, HitList, Zapped, StruckUnique, StruckAndRaised };

// The narration mode the staging gave the volley, from the event it came from.
Mode mode_of(const combat::Volley& v) {
    // The first field that is set wins, so a volley carrying both chain and shots would be told as
    // Zapped. Reordering these tests changes the wording of such volleys.
    if (v.beam_end) return Mode::Burned;
    if (v.chain) return Mode::Zapped;
    if (v.yoyo_apex) return Mode::StruckUnique;
    if (v.shots) return Mode::HitList;
    if (v.sweep) return Mode::StruckAndRaised;
    return Mode::Plain;
}

// Puts the separator between lines only: two lines A and B become A / B, one line stays as it is,
// and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines, std::string_view with = " / ") {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += with;
        out += lines[i];
    }
    return out;
}

std::string unit_name(const rules::Match& m, rules::Unit unit) {
    return unit.is_robot() ? robot_name(m, unit.index) : creature_name(m, unit.index);
}

// Collects the filled strike slots as pointers into the volley. They stay valid only while the
// volley lives and its strikes are not changed, so the list must not be kept beyond the call.
std::vector<const AttackEvent*> entries(const combat::Volley& v) {
    std::vector<const AttackEvent*> out;
    for (const auto& s : v.strikes)
        if (s) out.push_back(&*s);
    return out;
}

bool cracked_ice(const AttackEvent& a) {
    const auto tiles = a.cracked_tiles();
    return tiles[0].has_value() || tiles[1].has_value();
}

bool slammed(const AttackEvent& a) { return a.collided.has_value() || a.wall_hit; }

// The list holds pointers, but the test receives a reference, which lets slammed and the short
// lambdas in multi be passed directly.
std::size_t count(const std::vector<const AttackEvent*>& list, auto test) {
    return static_cast<std::size_t>(std::ranges::count_if(list, [&](const AttackEvent* a) { return test(*a); }));
}

// Adds nothing for a count of zero, so callers need no check of their own. fmt::runtime is needed
// because the format arrives as a parameter and cannot be checked at compile time; a malformed one
// fails only when it is used.
void counted(std::vector<std::string>& lines, std::size_t n, std::string_view format) {
    if (n > 0) lines.push_back(fmt::format(fmt::runtime(format), n));
}

// Names of three or fewer targets, else their count.
std::string names_or_count(std::string_view word, const std::vector<std::string>& names) {
    // Three names are still listed, as in BURNED A, B, C, while four become BURNED 4.
    if (names.size() > 3) return fmt::format("{} {}", word, names.size());
    return fmt::format("{} {}", word, joined(names, ", "));
}

// Strikes that hit nothing are left out. With unique set, a piece struck twice is named once, at
// its first hit; without it, the name appears once per strike and each one counts towards the
// limit in names_or_count.
std::vector<std::string> struck_names(const State& state, const std::vector<const AttackEvent*>& list, bool unique) {
    std::vector<std::string> names;
    std::vector<rules::Piece> seen;
    for (const AttackEvent* a : list) {
        if (!a->struck) continue;
        if (unique) {
            if (std::ranges::find(seen, *a->struck) != seen.end()) continue;
            seen.push_back(*a->struck);
        }
        names.push_back(target_label(state, a->struck));
    }
    return names;
}

// Tells one strike in two stages. The first part handles results that need just one message and
// returns at the first match, so the order of those tests is the priority. Past them the attack
// has struck something, and the rest gathers a line for each effect in the order the player reads
// them.
std::string single(const State& state, const combat::Volley& volley, const AttackEvent& a) {
    const rules::Match& m = state.match;
    const bool robot = a.attacker.is_robot();
    // Tested before STAYS PUT, because a creature that moved onto its target tile would also
    // satisfy that comparison.
    if (a.moved_from && !a.struck)
        return robot ? fmt::format("HOOKED THE WALL / REELED TO {}", a.target.name()) : fmt::format("MOVES TO {}", a.target.name());
    // An attack on the attacker's own tile that laid smoke or fire is not idle, so it goes on to
    // be described by laid_line.
    if (a.attacker_end() == a.target && !a.laid) return "STAYS PUT";
    if (a.package) return fmt::format("CARE PACKAGE ON {}", a.package->name());
    if (a.mended) return fmt::format("REPAIRED {}", robot_name(m, a.mended->robot));
    // Lava is the only tile change with its own wording; any other value is told as ice.
    if (a.tile_changed) {
        std::vector<std::string> lines{*a.tile_changed == rules::Tile::Lava ? "GROUND MELTED INTO LAVA" : "ICE FORMED"};
        if (const auto chilled = chilled_line(a.frozen_around)) lines.push_back(*chilled);
        return joined(lines);
    }
    // A delivered package has already returned above, so a CarePackage attack that gets here put
    // nothing down.
    if (robot && a.attacker_kind.kind == static_cast<std::uint8_t>(rules::Kind::CarePackage)) return "THE TILE WAS TAKEN";
    // Every path in this block returns, which is why the code after it may dereference a.struck.
    if (!a.struck) {
        if (a.dashed) return fmt::format("DASHED TO {}", a.attacker_end().name());
        if (a.cracked) return "ICE CRACKED";
        if (a.boulder) return "BOULDER LANDED";
        if (robot && a.attacker_kind.kind == static_cast<std::uint8_t>(rules::Kind::Boulder)) {
            // The tile is read from the match as it stands now: water, lava and abyss swallow the
            // boulder, and on other ground it shatters.
            const auto v = m.tile(a.target.x, a.target.y).variant;
            return v == rules::Tile::Water || v == rules::Tile::Lava || v == rules::Tile::Abyss ? "BOULDER SANK" : "BOULDER SHATTERED";
        }
        if (const auto laid = laid_line(a)) return *laid;
        if (std::ranges::any_of(a.iced, [](const auto& p) { return p.has_value(); })) return "WATER FROZE";
        if (const auto chilled = chilled_line(a.frozen_around)) return *chilled;
        return "NO TARGET";
    }
    // Here the struck piece is the ally being protected, so this has to return before the HIT line
    // is added.
    if (a.shielded_ally) return fmt::format("SHIELDS {}{}", target_label(state, a.struck), a.shielded_self ? " AND ITSELF" : "");

    std::vector<std::string> lines;
    if (a.dashed) lines.push_back(fmt::format("DASHED TO {}", a.attacker_end().name()));
    lines.push_back(fmt::format("HIT {}", target_label(state, a.struck)));
    // At most one of these is shown: broken ice outranks a shield, and a shield outranks damage. A
    // hit for 0 damage adds no line.
    if (a.ice_broken) lines.push_back("ICE SHATTERED");
    else if (a.shielded) lines.push_back("SHIELD BLOCKED");
    else if (a.damage > 0) lines.push_back(fmt::format("{} DAMAGE", a.damage));
    // emplace_back is required, since std::string converts from a string_view only explicitly and
    // push_back would not compile.
    if (a.debuff_applied) lines.emplace_back(STATUS_WORDS[static_cast<std::size_t>(*a.debuff_applied)]);
    if (a.enraged) lines.push_back("TURNED ANGRY");
    counted(lines, a.present_arcs().size(), "ARCED TO {}");
    if (const auto chilled = chilled_line(a.frozen_around)) lines.push_back(*chilled);
    if (a.pushed) lines.push_back("PUSHED");
    if (a.pulled) lines.push_back("PULLED");
    // Only robots reel. One that was reeled in without striking anything has already returned with
    // HOOKED THE WALL.
    if (robot && a.moved_from) lines.push_back(fmt::format("REELED TO {}", a.attacker_end().name()));
    if (a.collided) lines.push_back(fmt::format("SLAMMED INTO {}", target_label(state, a.collided)));
    if (a.collided_ice_broken) lines.push_back("ITS ICE SHATTERED");
    if (a.wall_hit) lines.push_back("SLAMMED INTO THE WALL");
    if (a.pierced) lines.push_back(fmt::format("PIERCED {}", target_label(state, a.pierced->piece)));
    if (a.swapped) lines.push_back("SWAPPED PLACES");
    // The kind test keeps a Toss attack counted as a throw even when thrown_to is empty.
    const bool tossed = a.thrown_to || (robot && a.attacker_kind.kind == static_cast<std::uint8_t>(rules::Kind::Toss));
    if (tossed && a.pushed_off) lines.push_back("THROWN OFF THE BOARD");
    else if (a.thrown_to) lines.push_back(fmt::format("THROWN TO {}", a.thrown_to->name()));
    if (a.actions_turned) lines.push_back("TURNED AROUND");
    if (a.actions_cancelled)
        lines.push_back(!robot && a.attacker_kind.kind == FROST_WISP ? "FROZEN" : "DISARMED");
    if (a.recoil > 0) lines.push_back("STRUCK BACK");
    if (a.boulder) lines.push_back("BOULDER ROLLED ON");
    if (a.healed) lines.push_back("HEALED 1");
    if (const auto laid = laid_line(a)) lines.push_back(*laid);
    // The edge is checked first, so a piece that left the board is not also looked up as sinking.
    // Sinking is mentioned only for the abyss; other tiles add no line.
    if (a.pushed_off) {
        lines.push_back("FELL OFF THE EDGE");
    } else if (const auto sink = combat::sinking_in(m, volley, *a.struck); sink && sink->tile.variant == rules::Tile::Abyss) {
        lines.push_back("FELL INTO THE ABYSS");
    }
    if (a.picked) lines.push_back(fmt::format("PICKED UP {}", item_name(state, a.picked->kind)));
    if (const auto scored = scored_line(state, a)) lines.push_back(*scored);
    if (cracked_ice(a)) lines.push_back("ICE CRACKED");
    return joined(lines);
}

// Summarises a volley of several strikes, or one that single does not cover. The shield count and
// the ice flag are worked out once before the switch, and each case decides whether and where to
// mention them.
std::string multi(const State& state, const combat::Volley& v, Mode mode) {
    const auto list = entries(v);
    std::vector<std::string> lines;
    const std::size_t shields = count(list, [](const AttackEvent& a) { return a.shielded; });
    const bool ice = std::ranges::any_of(list, [](const AttackEvent* a) { return cracked_ice(*a); });
    switch (mode) {
    case Mode::Burned: {
        const auto names = struck_names(state, list, false);
        lines.push_back(names.empty() ? "NO TARGETS" : names_or_count("BURNED", names));
        counted(lines, shields, "{} SHIELD BLOCKED");
        if (v.mends_self) lines.push_back("HEALED 1");
        if (ice) lines.push_back("ICE CRACKED");
        break;
    }
    // Names are always written out here, even beyond three, unlike in the cases that use
    // names_or_count.
    case Mode::HitList: {
        const auto names = struck_names(state, list, false);
        lines.push_back(names.empty() ? "NO TARGETS" : fmt::format("HIT {}", joined(names, ", ")));
        counted(lines, count(list, [](const AttackEvent& a) { return a.pushed; }), "PUSHED {}");
        counted(lines, count(list, slammed), "{} SLAMMED");
        if (v.mends_self) lines.push_back("HEALED 1");
        break;
    }
    // Both modes can reach the same piece more than once, so names are made unique. They differ
    // only in the leading word.
    case Mode::Zapped:
    case Mode::StruckUnique: {
        const auto names = struck_names(state, list, true);
        lines.push_back(names.empty() ? "NO TARGETS" : names_or_count(mode == Mode::Zapped ? "ZAPPED" : "STRUCK", names));
        // Said once, however many strikes pulled.
        if (std::ranges::any_of(list, [](const AttackEvent* a) { return a->pulled; })) lines.push_back("TUGGED IN");
        counted(lines, shields, "{} SHIELD BLOCKED");
        if (v.mends_self) lines.push_back("HEALED 1");
        if (ice) lines.push_back("ICE CRACKED");
        break;
    }
    case Mode::StruckAndRaised: {
        const auto names = struck_names(state, list, false);
        if (!names.empty()) lines.push_back(fmt::format("STRUCK {}", joined(names, ", ")));
        counted(lines, count(list, [](const AttackEvent& a) { return a.boulder.has_value(); }), "RAISED {} BOULDERS");
        counted(lines, shields, "{} SHIELD BLOCKED");
        if (v.mends_self) lines.push_back("HEALED 1");
        if (ice) lines.push_back("ICE CRACKED");
        // Has to come last: raised boulders, blocked shields, a heal or cracked ice each count as
        // something to report even when no piece was struck.
        if (lines.empty()) lines.push_back("NO TARGETS");
        break;
    }
    // Reports effects rather than names. NO TARGETS is again decided last, once every effect has
    // had its chance to add a line.
    case Mode::Plain: {
        counted(lines, count(list, [](const AttackEvent& a) { return a.pushed; }), "PUSHED {}");
        counted(lines, count(list, slammed), "{} SLAMMED");
        counted(lines, count(list, [](const AttackEvent& a) { return a.pushed_off; }), "{} OFF THE EDGE");
        // An empty optional never equals a value, so strikes without a debuff are not counted.
        counted(lines, count(list, [](const AttackEvent& a) { return a.debuff_applied == rules::Debuff::Paralyzed; }),
                "PARALYZED {}");
        if (v.mends_self) lines.push_back("HEALED 1");
        for (const AttackEvent* a : list)
            if (const auto scored = scored_line(state, *a)) lines.push_back(*scored);
        if (ice) lines.push_back("ICE CRACKED");
        if (lines.empty()) lines.push_back("NO TARGETS");
        break;
    }
    }
    return joined(lines);
}

// The step timer's clock as the impact test reads it.
float step_seconds(const State& state) {
    // Whole seconds and the remainder are converted separately. The division by 1e9 relies on the
    // timer counting in nanoseconds: 1.25 s splits into 1 and 250,000,000, which gives 1.25.
    const auto elapsed = state.step_timer.elapsed();
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    return static_cast<float>(whole.count()) + static_cast<float>((elapsed - whole).count()) / 1e9f;
}

void round_end_block(engine::ChildSpawner& parent, const State& state, const rules::RoundEndEvent& event, Fit fit) {
    const rules::Match& m = state.match;
    std::vector<std::string> lines;
    // Each burn gets one line, with a shield outranking destruction and destruction outranking
    // plain damage.
    for (const rules::BurnRecord& burn : event.burns) {
        const std::string name = unit_name(m, burn.unit);
        if (burn.shielded) lines.push_back(fmt::format("{}'S SHIELD BLOCKED ITS BURN", name));
        else if (burn.destroyed) lines.push_back(fmt::format("{} BURNED UP", name));
        else lines.push_back(fmt::format("{} BURNS FOR {}", name, burn.damage));
    }
    // Goes through the squads in team order, taking their number from the size of m.turns. Each
    // entry in scorers is a point for that robot's squad, so two robots of one squad give a single
    // line with +2.
    if (!event.scorers.empty())
        for (std::size_t i = 0; i < m.turns.size(); ++i) {
            const auto squad = static_cast<rules::Team>(i);
            const auto points = std::ranges::count_if(event.scorers, [&](const rules::Scorer& s) { return m.robot(s.robot).team == squad; });
            if (points > 0)
                lines.push_back(fmt::format("{} +{} {}", state.player(squad), points,
                                            m.mode == rules::Mode::Payload ? "FOR THE PAYLOAD" : "IN THE AREA"));
        }
    const std::string detail = joined(lines);
    parent.spawn(column(3.0f)).with_children([&](engine::ChildSpawner& c) {
        text(c, "ROUND ENDS", fit.compact ? 13.0f : 15.0f, CREAM_INK);
        if (!fit.compact && !detail.empty()) text(c, detail, 11.0f, SAGE_INK);
    });
}

void repair_block(engine::ChildSpawner& parent, const State& state, const rules::RepairEvent& event, Fit fit) {
    const rules::Match& m = state.match;
    const std::string health = event.healed ? "+1 HEALTH" : "ALREADY AT FULL HEALTH";
    std::string detail = health;
    // Frozen is tested first because it has its own wording. A robot that was both frozen and
    // burning shows only the ice line.
    if (event.debuff_cleared == rules::Debuff::Frozen) detail = health + " / BROKE OUT OF THE ICE";
    else if (event.debuff_cleared || event.burn_cleared) detail = health + " / BROKE FREE";
    const std::string heading = fmt::format("{} {} REPAIRS", state.player(m.robot(event.robot).team), robot_name(m, event.robot));
    fit.prompt(parent, heading, detail);
}

}  // namespace

// The point is credited to the squad of the struck robot, not to the attacker. Captures without a
// struck robot give no line.
std::optional<std::string> scored_line(const State& state, const AttackEvent& attack) {
    if (!attack.captured || !attack.struck || attack.struck->variant != rules::Piece::Robot) return std::nullopt;
    return fmt::format("{} SCORES", state.player(state.match.robot(attack.struck->index).team));
}

std::optional<std::string> chilled_line(const std::array<std::optional<rules::Pos>, 4>& frozen) {
    const auto n = std::ranges::count_if(frozen, [](const auto& p) { return p.has_value(); });
    if (n == 0) return std::nullopt;
    return fmt::format("FROZE {} BESIDE IT", n);
}

// Gives the bare word for one tile and a count for more, such as FIRE ON 3 TILES. No tiles gives
// nullopt, which lets single try its next explanation. Effects other than smoke are told as fire.
std::optional<std::string> laid_line(const AttackEvent& attack) {
    if (!attack.laid) return std::nullopt;
    const std::string_view word = attack.laid->kind == rules::EffectKind::Smoke ? "SMOKE" : "FIRE";
    const auto n = std::ranges::count_if(attack.laid->tiles, [](const auto& p) { return p.has_value(); });
    if (n == 0) return std::nullopt;
    if (n == 1) return std::string(word);
    return fmt::format("{} ON {} TILES", word, n);
}

std::string item_name(const State& state, rules::ItemKind kind) {
    switch (kind.variant) {
    case rules::ItemKind::CarePackage:
        return "CARE PACKAGE";
    case rules::ItemKind::Boots:
        return "BOOTS";
    case rules::ItemKind::Shield:
        return "SHIELD";
    case rules::ItemKind::Flag:
        return fmt::format("{}'S FLAG", state.player(kind.team));
    case rules::ItemKind::Payload:
        return "THE PAYLOAD";
    }
    return {};
}

// An absent target gives an empty string, so callers that need a real name must check first.
std::string target_label(const State& state, const std::optional<rules::Piece>& target) {
    if (!target) return {};
    switch (target->variant) {
    case rules::Piece::Robot:
        return robot_name(state.match, target->index);
    case rules::Piece::Creature:
        return creature_name(state.match, target->index);
    case rules::Piece::Terrain:
        return std::string(TERRAIN_NAMES[static_cast<std::size_t>(target->terrain.variant)]);
    }
    return {};
}

std::string outcome(const State& state, const combat::Volley& v) {
    const Mode mode = mode_of(v);
    // strikes is tested for emptiness before front is read, as front on an empty container is
    // undefined. The narrow wording also needs a direction, a filled first slot, no special mode
    // and no gale.
    const bool single_attack = !v.strikes.empty() && v.direction.has_value() && v.strikes.front().has_value() &&
                               mode == Mode::Plain && !v.gale;
    if (single_attack) return single(state, v, *v.strikes.front());
    return multi(state, v, mode);
}

std::optional<Narration> volley_narration(const State& state) {
    if (!state.volley) return std::nullopt;
    const combat::Volley& v = *state.volley;
    const rules::Match& m = state.match;
    Narration n;
    const std::string name = unit_name(m, v.attacker);
    // A volley without a team is headed by the unit's name alone.
    n.heading = v.team ? fmt::format("{} {}", state.player(*v.team), name) : name;
    // Holds the result back until the impact moment, so the text does not give it away early.
    if (step_seconds(state) >= combat::impact_seconds(v.kind)) {
        n.detail = outcome(state, v);
    } else {
        // One number covers both tables: 0 to 38 are robots, the next twelve are creatures, and
        // anything beyond reads ACTS. For example 47 is past the robots, and 47 - 39 = 8 gives
        // BREATHES FROST. The subtraction cannot wrap, because it is reached only when kind is at
        // least 39.
        const std::size_t kind = v.kind.value;
        const std::string_view verb = kind < ROBOT_VERBS.size() ? ROBOT_VERBS[kind]
                                      : kind - ROBOT_VERBS.size() < CREATURE_VERBS.size() ? CREATURE_VERBS[kind - ROBOT_VERBS.size()]
                                                                                          : "ACTS";
        n.detail = fmt::format("{}...", verb);
    }
    return n;
}

void resolving_controls(engine::ChildSpawner& parent, const State& state, Fit fit) {
    // Round end comes before repair, and repair before a volley, so if several are set only the
    // first is shown.
    if (state.round_end) {
        round_end_block(parent, state, *state.round_end, fit);
        return;
    }
    if (state.repair) {
        repair_block(parent, state, *state.repair, fit);
        return;
    }
    const std::optional<Narration> n = volley_narration(state);
    if (!n) {
        parent.spawn(column(3.0f)).with_children([&](engine::ChildSpawner& c) {
            text(c, "NEXT ORDER...", fit.compact ? 13.0f : 15.0f, CREAM_INK);
        });
        return;
    }
    // volley may be dereferenced here because volley_narration returns a value only when it is
    // set.
    const Color colour = state.volley->team ? hud::squad_colour(state, *state.volley->team) : state.creature_color;
    parent.spawn(column(4.0f)).with_children([&](engine::ChildSpawner& c) {
        text(c, n->heading, 15.0f, colour);
        text(c, n->detail, 13.0f, CREAM_INK);
    });
}

}  // namespace zorv_game::screen::dock
