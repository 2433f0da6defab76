/*
 * Turns a match state from the wire into a rules Match, or returns a text for the first breach it
 * meets. The order of reading matters, as later fields are checked against earlier ones: the board
 * size bounds the pieces' positions, the squad count bounds squad numbers, the robots and the
 * order bound the slots, and the mode picks defaults for the settings. Helpers return a Parsed
 * value, and ZORV_TRY leaves the enclosing function on an error, so a half-filled Match never
 * reaches the caller. The finished Match passes through playable last, which looks at it as a
 * whole.
 */
#include <algorithm>
#include <charconv>
#include <span>

#include <fmt/format.h>

#include "zorv_rules/wire.hpp"

namespace zorv_rules::wire {
namespace {

namespace api = zorv_server_api;
using rules::Match;
using rules::Size;

using Fail = std::unexpected<std::string>;

// Early return of the error of a failed step.
#define ZORV_TRY(var, expr)                                    \
    auto var##_result = (expr);                                \
    if (!var##_result) return Fail(std::move(var##_result).error()); \
    auto var = std::move(*var##_result)

// Two separate failures: a position that pos cannot convert keeps that error, while one that
// converts but misses the board gets its own text.
Parsed<Pos> on_board(const api::Position& wire, Size size) {
    const auto p = pos(wire);
    if (!p) return p;
    if (!size.contains(p->x, p->y))
        return Fail(fmt::format("position {} is off the board", rules::debug_form(*p)));
    return p;
}

// Squads are numbered from 0, so with 3 squads the value 3 is refused. The message is a callable,
// so its text is formatted just on failure. The sign is tested first because a negative value cast
// to size_t would be huge.
Parsed<Team> squad_of(std::int32_t value, std::size_t squads, auto&& message) {
    if (value < 0 || static_cast<std::size_t>(value) >= squads) return Fail(message());
    return static_cast<Team>(value);
}

// "None", or "Some(3)".
std::string team_form(std::optional<std::int32_t> team) {
    // Keeps a missing squad apart from a number in error texts, as in "flag names squad None"
    // against "boots names squad Some(1)".
    return team ? fmt::format("Some({})", *team) : std::string("None");
}

// A flag, tower or flag base needs a squad; every other kind names none.
Parsed<std::optional<Team>> kind_squad(std::string_view kind, bool needs_squad, std::optional<std::int32_t> team,
                                       std::size_t squads) {
    const auto breach = [&] { return Fail(fmt::format("{} names squad {}", kind, team_form(team))); };
    // A squad on a kind that takes none is an error, not ignored. Callers run this before they
    // look the kind up, so an unknown kind that names a squad fails here with the squad text.
    if (!needs_squad) {
        if (team) return breach();
        return std::optional<Team>{};
    }
    if (!team || *team < 0 || static_cast<std::size_t>(*team) >= squads) return breach();
    return std::optional<Team>(static_cast<Team>(*team));
}

Parsed<std::uint64_t> parse_seed(const std::string& text) {
    std::uint64_t value = 0;
    // from_chars stops quietly at the first character it cannot use, so "12a" would give 12; the
    // digit test and the end test both refuse it. A number beyond 64 bits fails through ec, and an
    // empty text through digits. Leading zeros pass: "007" reads as 7.
    const bool digits = !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!digits || ec != std::errc{} || end != text.data() + text.size())
        return Fail(fmt::format("seed {} is not a decimal seed", quoted_form(text)));
    return value;
}

Parsed<std::vector<Team>> squad_list(const std::vector<std::int32_t>& list, std::string_view name, std::size_t squads) {
    std::vector<Team> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // ZORV_TRY expands to several statements and declares t, so it needs a braced body and a
        // name not yet used in that scope.
        ZORV_TRY(t, squad_of(list[i], squads,
                             [&] { return fmt::format("{}[{}] = {} is not a squad", name, i, list[i]); }));
        out.push_back(t);
    }
    return out;
}

// Counts that grow in play (energy, scores, the round) are bounded well below the contract's
// int32: a round adds at most a few hundred to any of them, so no match outgrows the wire.
constexpr std::uint32_t kLargestCount = 1'000'000;

Parsed<std::uint32_t> count_of(std::int32_t value, std::string_view label) {
    // The limit itself is allowed: 1000000 passes and 1000001 is refused. The sign test comes
    // first so that the cast cannot turn a negative value into a large count.
    if (value < 0 || static_cast<std::uint32_t>(value) > kLargestCount) return Fail(out_of_range(label, value));
    return static_cast<std::uint32_t>(value);
}

// A deploy or command phase needs a slot to take, and a deployment needs a robot and an open
// tile for every slot left; without them no step is legal and the match cannot go on.
Parsed<Match> playable(Match m) {
    // read_slots lets slot equal the order's size, meaning all slots are taken; in these two
    // phases that is refused here. The test also keeps the subspan below within the order.
    if ((m.phase == Phase::Deploy || m.phase == Phase::Command) && m.slot >= m.order.size())
        return Fail(fmt::format("the {} phase has no slot left to take", rules::wire_name(m.phase)));
    if (m.phase != Phase::Deploy) return m;
    // Just the slots still to come count: with order 0, 1, 0, 1 and slot 2, squads 0 and 1 each
    // need one robot without a position.
    const auto left = std::span(m.order).subspan(m.slot);
    // turns holds each squad number once, so its indices are the squad numbers.
    for (std::size_t t = 0; t < m.turns.size(); ++t) {
        const auto slots = std::ranges::count(left, static_cast<Team>(t));
        const auto waiting = std::ranges::count_if(
            m.robots, [t](const rules::Bot& b) { return b.team == t && !b.position; });
        if (waiting < slots)
            return Fail(fmt::format("squad {} has {} robots to place for {} deployment slots", t, waiting, slots));
    }
    // Squads share the open tiles, so the count is held against all slots left together, not squad
    // by squad.
    std::size_t open = 0;
    for (std::int8_t y = 0; y < m.size.height; ++y)
        for (std::int8_t x = 0; x < m.size.width; ++x) open += m.open_to_place(x, y);
    if (open < left.size()) return Fail(fmt::format("{} open tiles for {} robots to place", open, left.size()));
    return m;
}

Parsed<std::vector<std::uint32_t>> per_squad(const std::vector<std::int32_t>& list, std::string_view counts,
                                             std::string_view label, std::size_t squads) {
    // A missing list means a fresh start at zero for each squad. A list that is present must have
    // one entry per squad: 2 scores for 3 squads is an error, not padded.
    if (list.empty()) return std::vector<std::uint32_t>(squads, 0);
    if (list.size() != squads) return Fail(fmt::format("{} {} for {} squads", list.size(), counts, squads));
    std::vector<std::uint32_t> out;
    for (const auto v : list) {
        ZORV_TRY(n, count_of(v, label));
        out.push_back(n);
    }
    return out;
}

}  // namespace

// Reads the robots in wire order, which must be kept: deployments, commands, queued actions and
// purchases name a robot by its index in this list.
Parsed<std::vector<rules::Bot>> parse_robots(const std::vector<api::Robot>& robots, Size size, std::size_t squads) {
    std::vector<rules::Bot> out;
    for (std::size_t i = 0; i < robots.size(); ++i) {
        const auto& r = robots[i];
        rules::Bot b;
        ZORV_TRY(team, squad_of(r.team, squads,
                                [&] { return fmt::format("robot {} has unknown squad {}", i, r.team); }));
        b.team = team;
        // The kind has to be read before the upgrades, because an upgrade id is looked up in that
        // kind's tree.
        ZORV_TRY(kind, parse_kind(r.kind));
        b.kind = kind;
        for (const auto& id : r.upgrades) {
            const auto node = upgrade_node(kind, id);
            if (!node) return Fail(fmt::format("unknown upgrade {}", quoted_form(id)));
            // A repeated id would set the same bit again and vanish without trace, so it is
            // refused before the bit is set.
            if (b.owns(*node)) return Fail(fmt::format("robot {} repeats upgrade {}", i, quoted_form(id)));
            // The node index becomes the bit number: nodes 0 and 5 give 1 + 32 = 33.
            b.upgrades |= 1u << *node;
        }
        // No position means the robot stands nowhere; in the deploy phase playable counts it as
        // waiting to be placed.
        if (r.position) {
            ZORV_TRY(at, on_board(*r.position, size));
            b.position = at;
        }
        ZORV_TRY(hp, narrow<std::uint8_t>(r.hp, "hp"));
        b.hp = hp;
        if (r.moveBonus) {
            ZORV_TRY(bonus, narrow<std::uint8_t>(*r.moveBonus, "moveBonus"));
            b.move_bonus = bonus;
        }
        // Buff, debuff, their rounds and the burning squad are read together by the helper that
        // creatures use too, so both kinds of unit follow the same rules.
        ZORV_TRY(st, statuses(r.buff, r.debuff, r.burnTeam, r.buffRounds, r.debuffRounds, squads));
        b.burn_team = st.burn_team;
        b.buff = st.buff;
        b.debuff = st.debuff;
        b.buff_rounds = st.buff_rounds;
        b.debuff_rounds = st.debuff_rounds;
        if (r.flag) {
            // A robot may carry just another squad's flag. r.team has passed squad_of by now, so
            // comparing the raw numbers is enough.
            if (*r.flag == r.team || *r.flag < 0 || static_cast<std::size_t>(*r.flag) >= squads)
                return Fail(fmt::format("robot {} carries flag {}, not an opponent's", i, *r.flag));
            b.flag = static_cast<Team>(*r.flag);
        }
        if (r.respawnRound) {
            ZORV_TRY(round, narrow<std::uint32_t>(*r.respawnRound, "respawnRound"));
            b.respawn_round = round;
        }
        // These flags may be left out on the wire, and missing reads as false.
        b.payload = r.payload.value_or(false);
        b.repair_healed = r.repairHealed.value_or(false);
        out.push_back(b);
    }
    return out;
}

// Creatures carry no squad or upgrades here. As with robots, the list order is kept because queued
// actions name a creature by index.
Parsed<std::vector<rules::Creature>> parse_creatures(const std::vector<api::Creature>& creatures, Size size,
                                                     std::size_t squads) {
    std::vector<rules::Creature> out;
    for (const auto& c : creatures) {
        rules::Creature m;
        ZORV_TRY(kind, parse_creature_kind(c.kind));
        m.kind = kind;
        if (c.position) {
            ZORV_TRY(at, on_board(*c.position, size));
            m.position = at;
        }
        ZORV_TRY(hp, narrow<std::uint8_t>(c.hp, "hp"));
        m.hp = hp;
        ZORV_TRY(st, statuses(c.buff, c.debuff, c.burnTeam, c.buffRounds, c.debuffRounds, squads));
        m.burn_team = st.burn_team;
        m.buff = st.buff;
        m.debuff = st.debuff;
        m.buff_rounds = st.buff_rounds;
        m.debuff_rounds = st.debuff_rounds;
        out.push_back(m);
    }
    return out;
}

Parsed<std::vector<rules::Item>> parse_items(const std::vector<api::Item>& items, Size size, std::size_t squads) {
    using rules::ItemKind;
    std::vector<rules::Item> out;
    for (const auto& i : items) {
        rules::Item item;
        const auto goes_home = [&] { return Fail(fmt::format("{} names a round to go home", i.kind)); };
        if (i.kind == "care_package") {
            // heal has no default and must be given, while a missing shield reads as no shield.
            if (!i.heal) return Fail(std::string("a care package needs heal"));
            ZORV_TRY(heal, narrow<std::uint8_t>(*i.heal, "heal"));
            if (i.team) return Fail(fmt::format("{} names squad {}", i.kind, team_form(i.team)));
            if (i.returnsRound) return goes_home();
            item.kind = ItemKind::care_package(i.shield.value_or(false), heal);
        } else {
            // Tests whether the fields are present, not their values: boots sent with shield set
            // to false are refused as well.
            if (i.heal || i.shield) return Fail(fmt::format("{} names what a care package holds", i.kind));
            const bool flag = i.kind == "flag";
            // Yields a squad for a flag and an empty optional for other kinds, so the dereference
            // below is reached just when a squad is there.
            ZORV_TRY(team, kind_squad(i.kind, flag, i.team, squads));
            if (flag) {
                item.kind = ItemKind::flag(*team);
            } else {
                if (i.kind == "boots") {
                    item.kind = {ItemKind::Boots};
                } else if (i.kind == "shield") {
                    item.kind = {ItemKind::Shield};
                } else if (i.kind == "payload") {
                    item.kind = {ItemKind::Payload};
                } else {
                    return Fail(fmt::format("unknown item kind {}", quoted_form(i.kind)));
                }
                // Of the kinds in this branch, just a flag may name a round to go home; it skips
                // this check and its round is stored below.
                if (i.returnsRound) return goes_home();
            }
        }
        ZORV_TRY(at, on_board(i.position, size));
        item.pos = at;
        if (i.returnsRound) {
            ZORV_TRY(round, narrow<std::uint32_t>(*i.returnsRound, "returnsRound"));
            item.returns_round = round;
        }
        out.push_back(item);
    }
    return out;
}

Parsed<std::vector<rules::Terrain>> parse_terrain(const std::vector<api::Terrain>& terrain, Size size,
                                                  std::size_t squads) {
    using rules::TerrainKind;
    std::vector<rules::Terrain> out;
    for (const auto& t : terrain) {
        // Wrecks are dropped before anything else about them is read, so even a position off the
        // board goes unchecked. The result can therefore be shorter than the wire list, and
        // indices into the two need not agree.
        if (t.kind == "wreck") continue;
        rules::Terrain piece;
        const bool tower = t.kind == "tower";
        ZORV_TRY(team, kind_squad(t.kind, tower, t.team, squads));
        if (tower) {
            piece.kind = TerrainKind::tower(*team);
        } else {
            static constexpr TerrainKind::Variant kPlain[] = {TerrainKind::Boulder, TerrainKind::VolcanicRock,
                                                              TerrainKind::IceBlock, TerrainKind::VoidCrystal};
            // Compares with the rules' own wire names, so reading follows the names wire_name
            // gives. A new plain kind has to be added to kPlain to be accepted.
            const auto* found = std::ranges::find_if(kPlain, [&](auto v) { return rules::wire_name(v) == t.kind; });
            if (found == std::end(kPlain)) return Fail(fmt::format("unknown terrain {}", quoted_form(t.kind)));
            piece.kind = {*found};
        }
        ZORV_TRY(at, on_board(t.position, size));
        piece.pos = at;
        ZORV_TRY(hp, narrow<std::uint8_t>(t.hp, "hp"));
        piece.hp = hp;
        out.push_back(piece);
    }
    return out;
}

// Two shapes are accepted: a robot's action with a command slot, or a creature's Lane attack
// without one. The counts passed in bound the indices, so robots, creatures and command slots must
// be read first.
Parsed<std::vector<rules::QueuedAction>> parse_queued_actions(const std::vector<api::QueuedAction>& actions,
                                                              std::size_t robots, std::size_t creatures,
                                                              std::size_t command_slots) {
    std::vector<rules::QueuedAction> out;
    for (std::size_t j = 0; j < actions.size(); ++j) {
        const auto& a = actions[j];
        ZORV_TRY(read, ability(a.direction, a.distance, a.target, a.repair));
        // ability can succeed and still hold nothing. That is fine for a command that just moves,
        // but a queued action must do something.
        if (!read) return Fail(std::string("a queued action needs a direction, a target, or a repair"));
        std::optional<std::size_t> slot, robot, creature;
        if (a.commandSlot) {
            ZORV_TRY(n, narrow<std::size_t>(*a.commandSlot, "command slot"));
            slot = n;
        }
        if (a.robot) {
            ZORV_TRY(n, narrow<std::size_t>(*a.robot, "action robot"));
            robot = n;
        }
        if (a.creature) {
            ZORV_TRY(n, narrow<std::size_t>(*a.creature, "action creature"));
            creature = n;
        }
        rules::QueuedAction q;
        q.ability = *read;
        if (robot && slot && !creature) {
            if (*robot >= robots) return Fail(out_of_range("action robot", *robot));
            // In the deploy phase there are no command slots, so command_slots is 0 and no robot
            // action gets past this line.
            if (*slot >= command_slots) return Fail(fmt::format("action {} needs a command slot in range", j));
            q.actor = rules::Unit::robot(*robot);
            q.command_slot = slot;
        } else if (!robot && creature && !slot && read->variant == Ability::Lane) {
            if (*creature >= creatures) return Fail(fmt::format("action creature {} is out of range", *creature));
            q.actor = rules::Unit::creature(*creature);
        } else {
            return Fail(std::string("a queued action is a robot's from a command slot, or a creature's attack from none"));
        }
        out.push_back(q);
    }
    return out;
}

namespace {

// The tiles: every cell plain ground but those listed, each listed once.
Parsed<void> read_tiles(const api::MatchState& s, Match& m) {
    // Starts from a full board of default tiles, so the wire needs to list just the cells that
    // differ.
    const std::size_t squads = s.turns.size();
    const auto width = static_cast<std::size_t>(m.size.width);
    m.tiles.assign(width * static_cast<std::size_t>(m.size.height), rules::Tile{});
    std::vector<bool> listed(m.tiles.size(), false);
    for (const auto& t : s.tiles) {
        ZORV_TRY(at, on_board(t.position, m.size));
        // Row by row, the same layout that Match::tile reads: on a board 8 wide, (3, 2) is cell
        // 19.
        const std::size_t cell = static_cast<std::size_t>(at.y) * width + static_cast<std::size_t>(at.x);
        // Without this a second entry for a cell would silently replace the first.
        if (listed[cell]) return Fail(fmt::format("tile {} is listed twice", at.name()));
        listed[cell] = true;
        const bool base = t.kind == "flag_base";
        ZORV_TRY(team, kind_squad(t.kind, base, t.team, squads));
        if (base) {
            m.tiles[cell] = rules::Tile::flag_base(*team);
        } else {
            ZORV_TRY(variant, parse_tile(t.kind));
            // The second member is the squad of a flag base; kind_squad has made sure that no
            // other kind names one, so 0 is just a filler.
            m.tiles[cell] = rules::Tile{variant, 0};
        }
    }
    return {};
}

// The phase, the slot, the used flags and the deployment and command slots.
Parsed<void> read_slots(const api::MatchState& s, Match& m) {
    // Needs m.robots and m.order filled in already, since the checks below measure the slots
    // against both.
    const std::size_t squads = s.turns.size();
    const std::size_t robot_count = m.robots.size();
    ZORV_TRY(phase, parse_phase(s.phase));
    m.phase = phase;
    const bool deploying = phase == Phase::Deploy;
    if (deploying && m.order.size() != robot_count)
        return Fail(fmt::format("{} deployment slots for {} robots", m.order.size(), robot_count));
    // The order balance weighs a squad's deployment by its slot count, one slot per robot.
    if (deploying)
        for (std::size_t t = 0; t < squads; ++t) {
            const auto slots = std::ranges::count(m.order, static_cast<Team>(t));
            if (slots != 3) return Fail(fmt::format("squad {} has {} deployment slots for 3 robots", t, slots));
        }
    ZORV_TRY(slot, narrow<std::size_t>(s.slot, "slot"));
    // Equal to the size is allowed and means that no slot is left; with 6 slots, 6 passes and 7
    // does not.
    if (slot > m.order.size()) return Fail(fmt::format("slot {} is out of range", slot));
    m.slot = slot;
    if (s.used.size() != robot_count)
        return Fail(fmt::format("{} used flags for {} robots", s.used.size(), robot_count));
    // 18. Deployment slots.
    m.deployment.assign(robot_count, std::nullopt);
    // Starting at -1 lets slot 0 through. Requiring each slot to be above the one before refuses
    // repeats as well as disorder: 0, 2, 2 fails at the third entry.
    std::int64_t previous = -1;  // the slot of the entry before
    for (const auto& d : s.deployment) {
        ZORV_TRY(n, narrow<std::size_t>(d.slot, "deployment slot"));
        ZORV_TRY(robot, narrow<std::size_t>(d.robot, "deployment robot"));
        if (n >= robot_count) return Fail(fmt::format("deployment slot {} is out of range", n));
        if (static_cast<std::int64_t>(n) <= previous) return Fail(fmt::format("deployment slot {} is out of order", n));
        if (robot >= robot_count) return Fail(fmt::format("deployment robot {} is out of range", robot));
        // Compared with the order just while deploying, when the order has one slot per robot and
        // n is sure to lie within it. In other phases its length may differ from the robot count.
        if (deploying && m.robots[robot].team != m.order[n])
            return Fail(fmt::format("deployment slot {} holds robot {} of another squad", n, robot));
        m.deployment[n] = robot;
        previous = static_cast<std::int64_t>(n);
    }
    // 19. Command slots.
    m.commands.assign(deploying ? 0 : m.order.size(), std::nullopt);
    previous = -1;
    for (const auto& c : s.commands) {
        ZORV_TRY(n, narrow<std::size_t>(c.slot, "command slot"));
        ZORV_TRY(robot, narrow<std::size_t>(c.robot, "command robot"));
        if (n >= m.commands.size()) return Fail(fmt::format("command slot {} is out of range", n));
        if (static_cast<std::int64_t>(n) <= previous) return Fail(fmt::format("command slot {} is out of order", n));
        if (robot >= robot_count) return Fail(fmt::format("command robot {} is out of range", robot));
        // Both actions may be absent, which leaves a command that just names its robot.
        ZORV_TRY(first, ability(c.direction, c.distance, c.target, c.repair));
        ZORV_TRY(second, follow_up(c.followUp));
        const bool redeploy = c.redeploy.value_or(false);
        // A redeployment takes the whole slot, so neither a first nor a second action may come
        // with it.
        if (redeploy && (first || second)) return Fail(fmt::format("command slot {} redeploys and queues an action", n));
        m.commands[n] = rules::CommandSlot{robot, first, second, redeploy};
        previous = static_cast<std::int64_t>(n);
    }
    return {};
}

// The rules' settings, each missing one at the mode's default.
Parsed<rules::Settings> read_settings(const api::MatchState& s, Mode mode, std::size_t squads) {
    SettingsFields fields;
    // Passes a missing value on as an empty optional rather than 0, so that a default can still be
    // told apart from a zero that was sent.
    const auto count = [](std::optional<std::int32_t> v, std::string_view label) -> Parsed<std::optional<std::uint32_t>> {
        if (!v) return std::optional<std::uint32_t>{};
        const auto n = narrow<std::uint32_t>(*v, label);
        if (!n) return Fail(n.error());
        return std::optional<std::uint32_t>(*n);
    };
    ZORV_TRY(score_to_win, count(s.scoreToWin, "scoreToWin"));
    ZORV_TRY(round_limit, count(s.roundLimit, "roundLimit"));
    ZORV_TRY(respawn_rounds, count(s.respawnRounds, "respawnRounds"));
    if (s.areaSize) {
        ZORV_TRY(area_size, narrow<std::uint8_t>(*s.areaSize, "areaSize"));
        fields.area_size = area_size;
    }
    ZORV_TRY(flag_reset_rounds, count(s.flagResetRounds, "flagResetRounds"));
    ZORV_TRY(area_move_rounds, count(s.areaMoveRounds, "areaMoveRounds"));
    ZORV_TRY(tower_health, count(s.towerHealth, "towerHealth"));
    const bool flags = mode == Mode::CaptureTheFlag;
    // Tests presence, not value: a scoreToWin of 0 is kept. When it is missing, capture the flag
    // gets 3 and other modes pass on an empty field.
    fields.score_to_win = score_to_win ? score_to_win : flags ? std::optional<std::uint32_t>(3) : std::nullopt;
    fields.round_limit = round_limit;
    fields.respawn_rounds = respawn_rounds;
    fields.flag_reset_rounds = flag_reset_rounds;
    fields.area_move_rounds = area_move_rounds.value_or(1);
    fields.tower_health = tower_health;
    // Respawns are on by default in capture the flag and off in other modes; a value on the wire
    // wins over both.
    fields.respawns = s.respawns.value_or(flags);
    fields.step_resets_flag = s.stepResetsFlag;
    fields.flags_reset_with_time = s.flagsResetWithTime;
    fields.flag_home_to_score = s.flagHomeToScore;
    fields.area_moves = s.areaMoves;
    fields.tower_eliminates = s.towerEliminates;
    // Fields still empty are settled here from the mode and the squad count, so the mode must be
    // read before this function is called.
    return fields.settings(mode, squads);
}

// The capture area, the scores, the tile effects and the upgrades bought.
Parsed<void> read_area_to_purchases(const api::MatchState& s, Match& m) {
    // Runs after the robots and tiles are read: purchases are checked against the robots'
    // upgrades, and the effect marks take their size from the tiles.
    const std::size_t squads = s.turns.size();
    const std::size_t robot_count = m.robots.size();
    const auto width = static_cast<std::size_t>(m.size.width);
    if (s.area) {
        ZORV_TRY(corner, on_board(s.area->position, m.size));
        ZORV_TRY(side, narrow<std::uint8_t>(s.area->size, "area size"));
        // The corner is the area's lowest x and y. On a board 10 wide, side 3 fits at x 7, as 7 +
        // 3 = 10, but not at x 8. The sums are made in int, so they cannot wrap.
        if (side < 1 || corner.x + side > m.size.width || corner.y + side > m.size.height)
            return Fail(fmt::format("the capture area at {} runs off the board", corner.name()));
        m.area = rules::Area{side, corner};
    }
    ZORV_TRY(scores, per_squad(s.scores, "scores", "score", squads));
    m.scores = std::move(scores);
    std::vector<bool> affected(m.tiles.size(), false);
    for (const auto& e : s.effects) {
        ZORV_TRY(at, on_board(e.position, m.size));
        const std::size_t cell = static_cast<std::size_t>(at.y) * width + static_cast<std::size_t>(at.x);
        // One effect per tile is a rule the queries lean on: Match::idle_at looks just at the
        // first effect it finds on a tile.
        if (affected[cell]) return Fail(fmt::format("tile {} holds two tile effects", at.name()));
        affected[cell] = true;
        rules::TileEffect effect;
        effect.pos = at;
        if (e.team) {
            // An effect need not belong to a squad, but a squad that is named must exist.
            ZORV_TRY(team, squad_of(*e.team, squads, [&] {
                return fmt::format("the tile effect on {} names no squad", at.name());
            }));
            effect.team = team;
        }
        ZORV_TRY(kind, parse_tile_effect(e.kind));
        effect.kind = kind;
        ZORV_TRY(rounds, narrow<std::uint8_t>(e.roundsLeft, "roundsLeft"));
        effect.rounds_left = rounds;
        m.effects.push_back(effect);
    }
    for (const auto& p : s.purchases) {
        ZORV_TRY(robot, narrow<std::size_t>(p.robot, "purchase robot"));
        if (robot >= robot_count) return Fail(fmt::format("purchase robot {} is not a robot", robot));
        const auto& bot = m.robots[robot];
        const auto node = upgrade_node(bot.kind, p.upgrade);
        // A purchase records an upgrade the robot already has in its bits; it does not grant one.
        // The lookup is tested first because an unknown id gives no node to ask about.
        if (!node || !bot.owns(*node)) return Fail(fmt::format("robot {} holds no upgrade {}", robot, quoted_form(p.upgrade)));
        const rules::Purchase purchase{robot, *node};
        // Compares robot and node together, so two robots may buy the same upgrade but one robot
        // may not buy it twice.
        if (std::ranges::find(m.purchases, purchase) != m.purchases.end())
            return Fail(fmt::format("robot {} buys upgrade {} twice", robot, quoted_form(p.upgrade)));
        m.purchases.push_back(purchase);
    }
    return {};
}

}  // namespace

Parsed<Match> from_state(const api::MatchState& s) {
    Match m;
    // 1. The board's sides.
    if (s.width < -128 || s.width > 127) return Fail(out_of_range("width", s.width));
    if (s.height < -128 || s.height > 127) return Fail(out_of_range("height", s.height));
    if (s.width < 6 || s.width > 18 || s.height < 6 || s.height > 18)
        return Fail(fmt::format("board size {}x{} is out of range", s.width, s.height));
    m.size = {static_cast<std::int8_t>(s.width), static_cast<std::int8_t>(s.height)};
    // 2. to 3.
    ZORV_TRY(seed, parse_seed(s.seed));
    m.seed = seed;
    // Without a map name the match keeps its default map.
    if (s.map) {
        ZORV_TRY(map, parse_map(*s.map));
        m.map = map;
    }
    // 4. to 7. Squads and their orders.
    const std::size_t squads = s.turns.size();
    // The length of turns sets the squad count for all that follows.
    if (squads < 2 || squads > 6) return Fail(fmt::format("{} squads is out of range", squads));
    ZORV_TRY(turns, squad_list(s.turns, "turns", squads));
    // Looks for each entry among those before it. As the entries are all below the squad count and
    // none repeats, turns holds each squad once: 2, 0, 1 passes and 2, 0, 2 fails.
    for (std::size_t i = 0; i < turns.size(); ++i)
        if (std::find(turns.begin(), turns.begin() + static_cast<std::ptrdiff_t>(i), turns[i]) !=
            turns.begin() + static_cast<std::ptrdiff_t>(i))
            return Fail(fmt::format("turns repeat squad {}", turns[i]));
    m.turns = std::move(turns);
    // Unlike turns, the order may name a squad more than once, since a squad takes several slots.
    ZORV_TRY(order, squad_list(s.order, "order", squads));
    m.order = std::move(order);
    ZORV_TRY(balance, command_order::OrderBalance::from_pairs(squads, s.orderBalance));
    m.order_balance = std::move(balance);
    // 8. to 9. Robots, three per squad.
    if (s.robots.size() != 3 * squads) return Fail(fmt::format("{} robots for {} squads", s.robots.size(), squads));
    ZORV_TRY(robots, parse_robots(s.robots, m.size, squads));
    for (std::size_t t = 0; t < squads; ++t) {
        const auto count = std::ranges::count_if(robots, [t](const rules::Bot& b) { return b.team == t; });
        if (count != 3) return Fail(fmt::format("squad {} has {} robots, not three", t, count));
    }
    m.robots = std::move(robots);
    // Taken from m.robots, since the local list has just been moved from.
    const std::size_t robot_count = m.robots.size();
    // 10. to 12. Pieces.
    ZORV_TRY(creatures, parse_creatures(s.creatures, m.size, squads));
    m.creatures = std::move(creatures);
    ZORV_TRY(items, parse_items(s.items, m.size, squads));
    m.items = std::move(items);
    ZORV_TRY(terrain, parse_terrain(s.terrain, m.size, squads));
    m.terrain = std::move(terrain);
    // 13. Tiles.
    if (auto read = read_tiles(s, m); !read) return Fail(std::move(read).error());
    // 14. to 19.
    if (auto read = read_slots(s, m); !read) return Fail(std::move(read).error());
    // 20. to 22.
    ZORV_TRY(actions, parse_queued_actions(s.actions, robot_count, m.creatures.size(), m.commands.size()));
    m.actions = std::move(actions);
    ZORV_TRY(resolution, narrow<std::size_t>(s.resolution, "resolution"));
    // May equal the number of actions, so an empty queue goes with resolution 0.
    if (resolution > m.actions.size()) return Fail(fmt::format("resolution {} is out of range", resolution));
    m.resolution = resolution;
    if (s.winner) {
        ZORV_TRY(winner, squad_of(*s.winner, squads, [&] { return fmt::format("winner {} is not a squad", *s.winner); }));
        m.winner = winner;
    }
    // 23. to 26. Energy, mode, ending and the rules.
    ZORV_TRY(energy, per_squad(s.energy, "energy counts", "energy", squads));
    m.energy = std::move(energy);
    // A missing mode leaves the Match's default, and the settings below then take their defaults
    // from that.
    if (s.mode) {
        ZORV_TRY(mode, parse_mode(*s.mode));
        m.mode = mode;
    }
    if (s.ending) {
        ZORV_TRY(ending, parse_ending(*s.ending));
        m.ending = ending;
    }
    ZORV_TRY(settings, read_settings(s, m.mode, squads));
    m.settings = settings;
    // 27. to 31.
    if (auto read = read_area_to_purchases(s, m); !read) return Fail(std::move(read).error());
    ZORV_TRY(round, count_of(s.round, "round"));
    m.round = round;
    // 32.
    m.used.assign(s.used.begin(), s.used.end());
    // Comes last because it needs the phase, the slots, the robots and the whole board in place to
    // count open tiles.
    return playable(std::move(m));
}

#undef ZORV_TRY

}  // namespace zorv_rules::wire
