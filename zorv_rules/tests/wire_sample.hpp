/*
 * Builds whole Match values for tests, partly through the rules and partly by writing fields
 * directly. fresh fills the fields by hand, deploy_all carries such a match through deployment
 * with can_place and place, and played starts from fresh or a generated board, makes random moves
 * and then overwrites fields with decorations. The random choices in played come from a single
 * SplitMix64 stream, so a seed fixes the match, and adding or moving a draw changes what later
 * draws give. The decorations come after the moves and keep to what from_state accepts, since the
 * tests convert these matches and compare them.
 */
#pragma once
// Matches for the wire tests: a fresh open board, and randomly played and decorated matches
// that reach every key of the match state.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "zorv_rules/rules.hpp"
#include "zorv_rules/rules/random.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_rules::wire::sample {

using namespace zorv_rules::rules;

// An open ground board with three robots per squad, ready to deploy.
inline Match fresh(std::size_t squads = 2, Mode mode = Mode::Elimination, std::int8_t side = 8,
                   std::array<Kind, 3> kinds = {Kind::Punch, Kind::Cannon, Kind::Air}) {
    Match m;
    m.seed = 77;
    m.size = {side, side};
    // Tiles lie in one flat vector in row order, so (x, y) is at y * width + x; an 8 by 8 board
    // has 64 entries.
    m.tiles.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), Tile{});
    for (std::size_t s = 0; s < squads; ++s) m.turns.push_back(static_cast<Team>(s));
    // Robots are grouped by squad, three in a row: i = 4 gives squad 1 and kinds[1].
    for (std::size_t i = 0; i < 3 * squads; ++i) {
        Bot b;
        b.team = static_cast<Team>(i / 3);
        b.kind = kinds[i % 3];
        b.hp = base_health(b.kind);
        m.robots.push_back(b);
    }
    m.mode = mode;
    m.settings = Settings::defaults(mode, squads);
    m.order_balance = command_order::OrderBalance::make(squads);
    // Reads turns and order_balance, so both must be filled before this line.
    m.order = m.order_balance.deployment(m.turns, mode);
    m.used.assign(m.robots.size(), false);
    m.deployment.assign(m.robots.size(), std::nullopt);
    m.energy.assign(squads, 0);
    m.scores.assign(squads, 0);
    return m;
}

// Places every robot of the active squad in turn on the first tile open to it.
inline bool deploy_all(Match& m) {
    while (m.phase == Phase::Deploy) {
        bool placed = false;
        for (std::size_t r = 0; r < m.robots.size() && !placed; ++r) {
            if (m.robots[r].team != m.active_team() || m.robots[r].position) continue;
            for (std::int8_t y = 0; y < m.size.height && !placed; ++y)
                for (std::int8_t x = 0; x < m.size.width && !placed; ++x)
                    if (m.can_place(x, y)) placed = m.place(r, x, y);
        }
        // A pass that places nothing would repeat unchanged for ever, so a full board ends in
        // false instead.
        if (!placed) return false;
    }
    return true;
}

// A match played at random from a seed, then given statuses, pieces and objectives so that
// every key of its state carries something.
inline Match played(std::uint64_t seed) {
    SplitMix64 rng{seed};
    // Results are used directly as indexes into lists of size n, so n must not be zero; the empty
    // lists are ruled out before each such call.
    const auto pick = [&](std::uint64_t n) { return static_cast<std::size_t>(rng.below(n)); };
    const std::size_t squads = 2 + pick(3);
    const auto mode = static_cast<Mode>(pick(5));
    std::array<Kind, 3> kinds{};
    for (auto& k : kinds) k = static_cast<Kind>(pick(kKinds));
    Match m;
    if (pick(2) == 0) {
        m = fresh(squads, mode, static_cast<std::int8_t>(8 + pick(6)), kinds);
        m.seed = rng.next();
        m.terrain.push_back({5, TerrainKind{TerrainKind::Boulder}, {3, 3}});
        m.tiles[static_cast<std::size_t>(m.size.width) + 4] = Tile{Tile::Water};
    } else {
        // A generated board with its stream, obstacles, creatures and the mode's pieces.
        wire::BoardChoices board;
        board.stream = static_cast<StreamChoice>(pick(3));
        board.terrain = static_cast<TerrainAmount>(pick(3));
        const std::array squad_kinds{kinds, kinds, kinds, kinds};
        m = Match::generate(static_cast<Map>(pick(4)), static_cast<std::int8_t>(8 + pick(7)),
                            static_cast<std::int8_t>(8 + pick(7)), rng.next(), squads, Settings::defaults(mode, squads),
                            board);
        m = Match::with_mode(Match::with_squads(std::move(m), squad_kinds), mode);
    }

    // Deploy at random, then give a few orders.
    // Most samples finish deploying; some stop part way.
    const std::size_t deploy_moves = pick(4) == 0 ? pick(3 * squads) : 6 * squads;
    // With two squads a partial run makes 0 to 5 moves, too few for six robots. A full run gets
    // 12, which leaves room for moves whose 40 tries find no tile.
    for (std::size_t move = 0; move < deploy_moves && m.phase == Phase::Deploy; ++move) {
        std::vector<std::size_t> waiting;
        for (std::size_t r = 0; r < m.robots.size(); ++r)
            if (m.robots[r].team == m.active_team() && !m.robots[r].position) waiting.push_back(r);
        if (waiting.empty()) break;
        const std::size_t r = waiting[pick(waiting.size())];
        for (int tries = 0; tries < 40; ++tries) {
            const auto x = static_cast<std::int8_t>(pick(static_cast<std::uint64_t>(m.size.width)));
            const auto y = static_cast<std::int8_t>(pick(static_cast<std::uint64_t>(m.size.height)));
            if (m.can_place(x, y) && m.place(r, x, y)) break;
        }
    }
    for (int move = 0; move < 8 && m.phase == Phase::Command; ++move) {
        std::vector<std::size_t> ready;
        for (std::size_t r = 0; r < m.robots.size(); ++r)
            if (m.can_command(r)) ready.push_back(r);
        if (ready.empty() || pick(6) == 0) {
            if (!m.pass()) break;
            continue;
        }
        const std::size_t r = ready[pick(ready.size())];
        const auto steps = m.reachable_steps(r);
        if (steps.empty()) continue;
        const Pos to = steps[pick(steps.size())].pos;
        // Aims are asked for from the destination tile, not from where the robot stands now.
        const auto aims = m.attacks(r, to.x, to.y);
        std::optional<Ability> aim;
        if (!aims.empty() && pick(4) != 0) aim = aims[pick(aims.size())];
        m.give_order(r, to.x, to.y, aim, std::nullopt);
    }

    if (m.phase == Phase::AwaitAct && pick(2) == 0) {
        m.phase = Phase::Resolving;
        m.resolution = 0;
        (void)m.resolve_all();
    }

    // Decorations, each a state the rules can hold.
    const auto team = [&] { return static_cast<Team>(pick(squads)); };
    for (auto& b : m.robots) {
        if (pick(3) == 0) b.move_bonus = static_cast<std::uint8_t>(1 + pick(3));
        if (pick(4) == 0) {
            b.buff = Buff::Angry;
            b.buff_rounds = static_cast<std::uint8_t>(1 + pick(3));
        } else if (pick(4) == 0) {
            // A shield carries no rounds; statuses() refuses one that names them.
            b.buff = Buff::Shield;
            b.buff_rounds = 0;
        }
        // Burn goes without rounds, with or without a squad that set it, while frozen needs at
        // least one round and no burn team. Other pairings would be refused on the way back.
        switch (pick(5)) {
            case 0: b.debuff = Debuff::Burn; b.debuff_rounds = 0; b.burn_team = team(); break;
            case 1: b.debuff = Debuff::Burn; b.debuff_rounds = 0; b.burn_team.reset(); break;
            case 2: b.debuff = Debuff::Frozen; b.burn_team.reset(); b.debuff_rounds = static_cast<std::uint8_t>(1 + pick(2)); break;
            default: break;
        }
        // One bit per upgrade node. A tree of 5 nodes gives the mask 31, so no bit without a node
        // can be set.
        if (pick(5) == 0) b.upgrades = static_cast<std::uint32_t>(rng.next()) & ((1u << nodes(b.kind).size()) - 1);
        // With at least two squads this is always an opponent; a robot carrying its own squad's
        // flag is refused.
        if (pick(6) == 0) b.flag = static_cast<Team>((b.team + 1) % squads);
        b.payload = pick(8) == 0;
        b.repair_healed = pick(6) == 0;
        if (!b.position && pick(2) == 0) b.respawn_round = static_cast<std::uint32_t>(pick(9));
    }
    // The bound is drawn again at each test: c = 0 always passes, c = 1 passes on a draw of 1 or
    // 2, c = 2 only on 2. That gives one to three creatures, and the action queued below needs
    // creature 0.
    for (std::size_t c = 0; c < 1 + pick(3); ++c) {
        Creature cr;
        cr.kind = static_cast<CreatureKind>(pick(kCreatureKinds));
        cr.hp = creature_health(cr.kind);
        if (pick(4) != 0) cr.position = Pos{static_cast<std::int8_t>(c), 5};
        if (pick(3) == 0) {
            cr.debuff = Debuff::Paralyzed;
            cr.debuff_rounds = 2;
        }
        m.creatures.push_back(cr);
    }
    m.actions.push_back({Unit::creature(0), Ability::lane(Direction::West), std::nullopt});
    m.items.push_back({ItemKind::care_package(pick(2) == 0, static_cast<std::uint8_t>(pick(4))), {1, 6}, {}});
    m.items.push_back({ItemKind::flag(team()), {2, 6}, std::optional<std::uint32_t>(pick(2) ? 4u : 0u)});
    m.items.push_back({ItemKind{ItemKind::Boots}, {3, 6}, {}});
    m.terrain.push_back({static_cast<std::uint8_t>(pick(9)), TerrainKind::tower(team()), {5, 5}});
    m.tiles[static_cast<std::size_t>(m.size.width) * 6 + 6] = Tile::flag_base(team());
    // Skips a tile that already has an effect, since from_state refuses two on one tile.
    const auto lay = [&](TileEffect e) {
        for (const auto& there : m.effects)
            if (there.pos == e.pos) return;
        m.effects.push_back(e);
    };
    lay({static_cast<std::uint8_t>(pick(4)), EffectKind::Fire, {0, 1}, team()});
    lay({2, EffectKind::Smoke, {1, 1}, std::nullopt});
    if (pick(2) == 0) m.area = Area{static_cast<std::uint8_t>(2 + pick(2)), {2, 2}};
    // Only robots that own node 0 get a purchase, because a purchase of an upgrade the robot lacks
    // is refused.
    if (m.phase != Phase::Deploy && pick(3) == 0) {
        m.phase = Phase::Upgrade;
        for (std::size_t r = 0; r < m.robots.size(); ++r)
            if (m.robots[r].owns(0)) m.purchases.push_back({r, 0});
    }
    // This can replace the Upgrade phase set just above; the purchases then stay in a finished
    // match.
    if (m.phase != Phase::Deploy && pick(5) == 0) {
        m.phase = Phase::Finished;
        m.ending = static_cast<Ending>(pick(6));
        m.winner = team();
    }
    m.energy[0] = static_cast<std::uint32_t>(pick(20));
    m.scores[squads - 1] = static_cast<std::uint32_t>(pick(5));
    // from_state fills in 2, so another value here would make the round trip compare unequal.
    m.settings.creatures = 2;  // the state carries no creature count
    return m;
}

}  // namespace zorv_rules::wire::sample
