/*
 * Turns a match of the rules engine into the contract's MatchState, and a single ability into the
 * contract's flat action record. to_state walks the match once and hands each piece to a small
 * converter in the unnamed namespace, which builds a fresh record and fills optional fields only
 * where the match has a value for them. Abilities pass through action, whose fields copy_action
 * spreads over queued actions and command slots. Enumerations leave as text through
 * rules::wire_name, and the wider counts and indices go through the range check in int32. The
 * match itself is read and left unchanged.
 */
#include <limits>

#include <engine/check.hpp>

#include "zorv_rules/wire.hpp"

namespace zorv_rules::wire {
namespace {

namespace api = zorv_server_api;

// Both sides are compared as unsigned 64-bit numbers, so one test covers both ends: 2147483647
// passes, 2147483648 fails, and a negative value such as -1 wraps to a huge number and fails too.
// The check has to come before the cast, which would otherwise change the number silently.
template <class T>
std::int32_t int32(T value) {
    engine::ensure(static_cast<std::uint64_t>(value) <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()),
                   "a match's numbers fit the contract's int32");
    return static_cast<std::int32_t>(value);
}

api::Position position(Pos p) { return {p.x, p.y}; }

std::optional<std::int32_t> team_of(std::optional<Team> team) {
    return team ? std::optional<std::int32_t>(*team) : std::nullopt;
}

// Zero means that nothing is running, so the field is left out, while 3 is sent as 3. The reading
// side mirrors this: rounds_left yields 0 for a status that does not last.
std::optional<std::int32_t> rounds(std::uint8_t value) {
    return value == 0 ? std::nullopt : std::optional<std::int32_t>(value);
}

template <class E>
std::optional<std::string> name_of(std::optional<E> value) {
    return value ? std::optional<std::string>(rules::wire_name(*value)) : std::nullopt;
}

api::Robot robot(const rules::Bot& bot) {
    api::Robot r;
    r.buff = name_of(bot.buff);
    r.buffRounds = rounds(bot.buff_rounds);
    r.burnTeam = team_of(bot.burn_team);
    r.debuff = name_of(bot.debuff);
    r.debuffRounds = rounds(bot.debuff_rounds);
    r.flag = team_of(bot.flag);
    r.hp = bot.hp;
    r.kind = rules::wire_name(bot.kind);
    r.moveBonus = rounds(bot.move_bonus);
    // This flag and repairHealed are written only when true; otherwise the field keeps its
    // default, which keeps the record sparse.
    if (bot.payload) r.payload = true;
    if (bot.position) r.position = position(*bot.position);
    if (bot.repair_healed) r.repairHealed = true;
    if (bot.respawn_round) r.respawnRound = int32(*bot.respawn_round);
    r.team = bot.team;
    const auto tree = rules::nodes(bot.kind);
    // Upgrades come out in tree order, not in the order they were bought, because the loop asks
    // for each node index in turn whether the robot owns it.
    for (std::size_t n = 0; n < tree.size(); ++n)
        if (bot.owns(n)) r.upgrades.emplace_back(tree[n].id);
    return r;
}

api::Creature creature(const rules::Creature& c) {
    api::Creature r;
    r.buff = name_of(c.buff);
    r.buffRounds = rounds(c.buff_rounds);
    r.burnTeam = team_of(c.burn_team);
    r.debuff = name_of(c.debuff);
    r.debuffRounds = rounds(c.debuff_rounds);
    r.hp = c.hp;
    r.kind = rules::wire_name(c.kind);
    if (c.position) r.position = position(*c.position);
    return r;
}

api::Terrain terrain(const rules::Terrain& t) {
    api::Terrain r;
    r.hp = t.hp;
    r.kind = rules::wire_name(t.kind.variant);
    r.position = position(t.pos);
    r.roundsLeft = 0;
    // Only a tower belongs to a squad here, so other terrain leaves the team unset even though the
    // kind has a team member.
    if (t.kind.variant == rules::TerrainKind::Tower) r.team = t.kind.team;
    return r;
}

api::Item item(const rules::Item& i) {
    api::Item r;
    r.kind = rules::wire_name(i.kind.variant);
    r.position = position(i.pos);
    if (i.returns_round) r.returnsRound = int32(*i.returns_round);
    // Heal and shield are read for a care package only, and the team for a flag only; for other
    // items those members of the kind are not sent.
    if (i.kind.variant == rules::ItemKind::CarePackage) {
        r.heal = i.kind.heal;
        if (i.kind.shield) r.shield = true;
    }
    if (i.kind.variant == rules::ItemKind::Flag) r.team = i.kind.team;
    return r;
}

api::TileEffect effect(const rules::TileEffect& e) {
    // The braces fill the record by position, so kind, position, rounds and team must keep the
    // order in which the contract declares them.
    return {std::string(rules::wire_name(e.kind)), position(e.pos), e.rounds_left, team_of(e.team)};
}

// A template because queued actions and command slots are separate types that share these four
// field names. All four are assigned, so a key that is absent in the source also clears the one in
// the record.
template <class Record>
void copy_action(Record& r, const api::FollowUpAction& keys) {
    r.direction = keys.direction;
    r.distance = keys.distance;
    r.repair = keys.repair;
    r.target = keys.target;
}

}  // namespace

// The set of filled fields tells the reader which ability is meant: direction alone is a lane, a
// diagonal or the burst's "all", direction with distance a lob, direction with target a gust,
// target alone a call. wire::ability decodes the same combinations, so the two must change
// together.
api::FollowUpAction action(Ability ability) {
    api::FollowUpAction r;
    switch (ability.variant) {
        case Ability::Lane: r.direction = std::string(rules::wire_name(ability.direction)); break;
        case Ability::Lob:
            r.direction = std::string(rules::wire_name(ability.direction));
            r.distance = ability.distance;
            break;
        case Ability::Burst: r.direction = "all"; break;
        case Ability::Call: r.target = position(ability.target); break;
        case Ability::Diagonal: r.direction = std::string(rules::wire_name(ability.diagonal)); break;
        case Ability::Repair: r.repair = true; break;
        case Ability::Gust: {
            r.direction = std::string(rules::wire_name(ability.direction));
            // The line travels as a coordinate, and pos refuses coordinates above 127 when reading
            // one back, so a line of 200 is sent as 127.
            const auto line = static_cast<std::int32_t>(ability.line() > 127 ? 127 : ability.line());
            const bool column = ability.direction == Direction::North || ability.direction == Direction::South;
            r.target = column ? api::Position{line, 0} : api::Position{0, line};
            break;
        }
    }
    return r;
}

api::MatchState to_state(const rules::Match& m) {
    api::MatchState s;
    for (const auto& queued : m.actions) {
        api::QueuedAction a;
        // Robots and creatures are numbered separately, so exactly one of the two fields is set
        // and the choice of field says which list the index refers to.
        if (queued.actor.is_robot()) {
            a.robot = int32(queued.actor.index);
        } else {
            a.creature = int32(queued.actor.index);
        }
        if (queued.command_slot) a.commandSlot = int32(*queued.command_slot);
        copy_action(a, action(queued.ability));
        s.actions.push_back(std::move(a));
    }
    if (m.area) s.area = api::Area{position(m.area->corner), m.area->size};
    s.areaMoveRounds = int32(m.settings.area_move_rounds);
    s.areaMoves = m.settings.area_moves;
    s.areaSize = m.settings.area_size;
    for (std::size_t n = 0; n < m.commands.size(); ++n) {
        // Empty slots are dropped, so the place in the list is not the slot number and each entry
        // carries its own. If only slot 1 of two is filled, the list has one entry with slot 1.
        if (!m.commands[n]) continue;
        const auto& used = *m.commands[n];
        api::CommandSlot c;
        c.robot = int32(used.robot);
        c.slot = int32(n);
        if (used.action) copy_action(c, action(*used.action));
        if (used.follow_up) c.followUp = action(*used.follow_up);
        if (used.redeploy) c.redeploy = true;
        s.commands.push_back(std::move(c));
    }
    for (const auto& c : m.creatures) s.creatures.push_back(creature(c));
    for (std::size_t n = 0; n < m.deployment.size(); ++n)
        if (m.deployment[n]) s.deployment.push_back({int32(*m.deployment[n]), int32(n)});
    for (const auto& e : m.effects) s.effects.push_back(effect(e));
    s.ending = name_of(m.ending);
    for (const auto e : m.energy) s.energy.push_back(int32(e));
    s.flagHomeToScore = m.settings.flag_home_to_score;
    s.flagResetRounds = int32(m.settings.flag_reset_rounds);
    s.flagsResetWithTime = m.settings.flags_reset_with_time;
    s.height = m.size.height;
    for (const auto& i : m.items) s.items.push_back(item(i));
    s.map = std::string(rules::wire_name(m.map));
    s.mode = std::string(rules::wire_name(m.mode));
    for (const auto t : m.order) s.order.push_back(t);
    s.orderBalance = m.order_balance.pairs;
    s.phase = rules::wire_name(m.phase);
    for (const auto& [robot_index, node] : m.purchases) {
        // The robot index has to be checked before it is used to find the tree, and the node is
        // then checked against that robot's own tree, since the bound depends on its kind.
        engine::ensure(robot_index < m.robots.size(), "a purchase names a robot of the match");
        const auto tree = rules::nodes(m.robots[robot_index].kind);
        engine::ensure(node < tree.size(), "a purchase names a node of the robot's tree");
        s.purchases.push_back({int32(robot_index), std::string(tree[node].id)});
    }
    s.resolution = int32(m.resolution);
    s.respawnRounds = int32(m.settings.respawn_rounds);
    s.respawns = m.settings.respawns;
    for (const auto& b : m.robots) s.robots.push_back(robot(b));
    s.round = int32(m.round);
    // A match without a round limit or a score to win sends 0 for it.
    s.roundLimit = int32(m.settings.round_limit.value_or(0));
    s.scoreToWin = int32(m.settings.score_to_win.value_or(0));
    for (const auto v : m.scores) s.scores.push_back(int32(v));
    s.seed = std::to_string(m.seed);
    s.slot = int32(m.slot);
    s.stepResetsFlag = m.settings.step_resets_flag;
    for (const auto& t : m.terrain) s.terrain.push_back(terrain(t));
    // A width of zero or less becomes 0 and stops the loop below from running, which keeps the
    // remainder and the division by width defined.
    const auto width = m.size.width > 0 ? static_cast<std::size_t>(m.size.width) : 0;
    for (std::size_t i = 0; i < m.tiles.size() && width > 0; ++i) {
        const auto& tile = m.tiles[i];
        if (tile.variant == rules::Tile::Ground) continue;
        api::Tile t;
        t.kind = rules::wire_name(tile.variant);
        // Tiles are stored row by row, so the index gives both coordinates: with a width of 8,
        // index 13 is column 5, row 1. Ground was skipped above, so a position missing from the
        // list is ground.
        t.position = {static_cast<std::int32_t>(i % width), static_cast<std::int32_t>(i / width)};
        if (tile.variant == rules::Tile::FlagBase) t.team = tile.team;
        s.tiles.push_back(std::move(t));
    }
    s.towerEliminates = m.settings.tower_eliminates;
    s.towerHealth = int32(m.settings.tower_health);
    for (const auto t : m.turns) s.turns.push_back(t);
    s.used.assign(m.used.begin(), m.used.end());
    s.width = m.size.width;
    s.winner = team_of(m.winner);
    return s;
}

}  // namespace zorv_rules::wire
