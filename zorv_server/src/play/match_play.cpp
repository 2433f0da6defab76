/*
 * Builds matches and their seats, turns moves into commands, applies commands, and works out
 * results, rating changes and history entries. Match states come in by const reference and new
 * values go out; the one thing shared between calls is a mutex-guarded store of creature colours.
 * Moves of computers, the trainer and squads out of time are made as the same MatchCommand that
 * `apply` takes, which checks it and runs it on a copy of the match. At the end `results` ranks
 * the seats, and `rating_changes` and `history_entry` read that ranking, with all lists indexed by
 * seat.
 */
#include "play/match_play.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "zorv_rules/ai.hpp"
#include "zorv_rules/ai/fallback.hpp"
#include "zorv_rules/palette.hpp"
#include "zorv_rules/replay.hpp"
#include "zorv_rules/rules/random.hpp"
#include "zorv_rules/tutorial.hpp"

namespace zorv_server::play {

namespace rules = zorv_rules::rules;
namespace wire = zorv_rules::wire;
namespace api = zorv_server_api;
using rules::Map;
using rules::Mode;
using rules::Phase;

namespace {

// Every mode on every map, small boards first, two to four squads.
constexpr Setup kSetups[] = {
    {Mode::Elimination, Map::EvergreenForest, 8, 8, 2}, {Mode::CaptureTheFlag, Map::VolcanicEdge, 9, 8, 2},
    {Mode::AreaCapture, Map::WildTundra, 8, 8, 3},      {Mode::TowerDefense, Map::VoidStage, 9, 9, 2},
    {Mode::Payload, Map::EvergreenForest, 10, 8, 2},    {Mode::Elimination, Map::VolcanicEdge, 10, 10, 4},
    {Mode::CaptureTheFlag, Map::WildTundra, 10, 9, 3},  {Mode::AreaCapture, Map::VoidStage, 9, 9, 2},
};

// Coins by outcome, as the shop tells them: every finished match earns a coin and a win one
// more; a surrender earns none. The tutorial pays as any match.
struct Pay {
    std::int32_t win, draw, loss;
};
constexpr Pay kPay{2, 1, 1};
// Elo's step for a two-player result; more players split it over every pair.
constexpr double kEloStep = 32.0;

// Upgrades a computer buys in one upgrade phase.
constexpr std::size_t kUpgradesByDifficulty[] = {0, 2, 99};

// Sends a new match through its wire state and back, so play starts from the form a match has
// after being read from its state, not from one holding details the wire form does not keep.
rules::Match canonical(const rules::Match& m) {
    auto back = wire::from_state(wire::to_state(m));
    // A state the rules just made always reads back; a miss is a fault of the rules' wire form.
    if (!back) throw std::logic_error("a new match does not read back from its state: " + back.error());
    return std::move(*back);
}

api::Position at(rules::Pos p) { return {p.x, p.y}; }

api::MatchCommand command_of(std::string_view kind) {
    api::MatchCommand c;
    c.kind = std::string(kind);
    return c;
}

std::string cell(std::int32_t x, std::int32_t y) { return fmt::format("({}, {})", x, y); }

// Why the rules refuse a command whose fields read; the reply's sentence.
std::string refusal(const rules::Match& m, const api::MatchCommand& c) {
    // `apply` calls this with the match as it was before the refused command. The phase is blamed
    // first and the robot or tile only when the phase fits: an order sent while deploying hears
    // about the phase, even if its robot could not have reached the tile anyway. For place and
    // order `apply` has already required a position, so reading it here is sound.
    const std::string_view phase = rules::debug_name(m.phase);
    if (m.phase == Phase::Finished) return "the match is over";
    if (c.kind == "place") {
        if (m.phase != Phase::Deploy && m.phase != Phase::Command)
            return fmt::format("robots are placed only while deploying or commanding, not in phase {}",
                               phase);
        return fmt::format("robot {} cannot be placed on {}", *c.robot, cell(c.position->x, c.position->y));
    }
    if (c.kind == "order") {
        if (m.phase != Phase::Command)
            return fmt::format("orders are given only in the command phase, not in phase {}", phase);
        return fmt::format("robot {} cannot take that order to {}", *c.robot,
                           cell(c.position->x, c.position->y));
    }
    if (c.kind == "pass") {
        if (m.phase != Phase::Command)
            return fmt::format("a squad passes only in the command phase, not in phase {}", phase);
        return "the squad must place a robot before it passes";
    }
    if (c.kind == "upgrade") {
        if (m.phase != Phase::Upgrade)
            return fmt::format("upgrades are bought only in the upgrade phase, not in phase {}", phase);
        return fmt::format("robot {} cannot buy upgrade {}", *c.robot,
                           wire::quoted_form(c.upgrade.value_or("")));
    }
    if (c.kind == "undo") return "the squad has no purchase of this round to take back";
    return fmt::format("a {} command does not fit phase {}", c.kind, phase);
}

}  // namespace

// The span views a constant array, so it stays valid for the life of the program.
std::span<const Setup> computer_setups() { return kSetups; }

std::uint64_t fresh_seed() {
    std::uint64_t seed = 0;
    // Fills all eight bytes, so any 64-bit value can come out, zero included. libsodium expects
    // sodium_init to have run in the process first.
    randombytes_buf(&seed, sizeof seed);
    return seed;
}

// The result is the name's index, and an unknown name counts as intermediate: "expert" gives 2,
// while "Expert" is not found and gives 1. The order must stay in step with kUpgradesByDifficulty,
// which is indexed by difficulty.
std::uint8_t difficulty_of(std::string_view name) {
    constexpr std::string_view kNames[] = {"novice", "intermediate", "expert"};
    const auto found = std::find(std::begin(kNames), std::end(kNames), name);
    return static_cast<std::uint8_t>(found == std::end(kNames) ? 1 : found - std::begin(kNames));
}

std::optional<std::array<rules::Kind, 3>> squad_kinds(std::span<const std::string> bot_definition_ids) {
    std::vector<rules::Kind> kinds;
    // Ids that name no known kind are passed over rather than failing the squad.
    for (const auto& id : bot_definition_ids)
        if (const auto k = wire::bot_kind(id)) kinds.push_back(*k);
    // Also keeps the remainder below from dividing by zero.
    if (kinds.empty()) return std::nullopt;
    std::array<rules::Kind, 3> out{};
    // Fills three places by going round the known kinds: two kinds A and B give A, B, A, and a
    // fourth or later one is left out.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = kinds[i % kinds.size()];
    return out;
}

namespace {
// Wraps new seats as Seat values so that `free_colors` can read them. Only the records matter
// there; the remaining fields are blank and say nothing about who plays the seat.
std::vector<Seat> taken_of(std::span<const matches::NewSeat> seats) {
    std::vector<Seat> taken;
    for (const auto& s : seats) taken.push_back(Seat{s.record, {}, {}, false});
    return taken;
}
}  // namespace

matches::NewSeat player_seat(const api::Profile& profile, std::int32_t team,
                             std::span<const matches::NewSeat> before) {
    matches::NewSeat seat;
    seat.record.team = team;
    seat.record.name = profile.handle;
    seat.record.controllerProfileId = profile.id;
    seat.record.profileId = profile.id;
    seat.record.primaryColor = profile.primaryColor;
    seat.record.secondaryColor = profile.secondaryColor;
    // One shared colour is enough for a clash, and then both colours are replaced: a profile whose
    // secondary alone is taken loses its own primary too. Earlier seats keep theirs, so the order
    // in which seats are made decides who changes.
    const bool clash = std::any_of(before.begin(), before.end(), [&](const matches::NewSeat& s) {
        return s.record.primaryColor == profile.primaryColor ||
               s.record.secondaryColor == profile.secondaryColor;
    });
    if (clash) std::tie(seat.record.primaryColor, seat.record.secondaryColor) = free_colors(taken_of(before));
    seat.account_id = profile.accountId;
    return seat;
}

matches::NewSeat computer_seat(std::string name, std::int32_t team,
                               std::span<const matches::NewSeat> before) {
    matches::NewSeat seat;
    // `before` must hold the seats already made, or two seats can end up with the same colours.
    std::tie(seat.record.primaryColor, seat.record.secondaryColor) = free_colors(taken_of(before));
    seat.record.ai = true;
    seat.record.team = team;
    seat.record.name = std::move(name);
    // All computer seats carry this same id, so it cannot tell two of them apart; the team does.
    seat.record.controllerProfileId = std::string(kComputerId);
    seat.computer = true;
    return seat;
}

rules::Match build(const Setup& setup, std::uint64_t seed,
                   std::span<const std::array<rules::Kind, 3>> squads) {
    rules::Settings settings = rules::Settings::defaults(setup.mode, setup.squads);
    // Replaces whatever round limit the mode's defaults carry.
    settings.round_limit = 12;
    wire::BoardChoices board;
    board.stream = rules::StreamChoice::Random;
    board.terrain = rules::TerrainAmount::Light;
    rules::Match m =
        rules::Match::generate(setup.map, setup.width, setup.height, seed, setup.squads, settings, board);
    m = rules::Match::with_mode(rules::Match::with_squads(std::move(m), squads), setup.mode);
    // Comes after the last change to the match, so that nothing set on it skips the round trip.
    return canonical(m);
}

rules::Match tutorial_start() { return canonical(zorv_rules::tutorial::start()); }

std::array<rules::Kind, 3> computer_squad(std::uint64_t seed, std::size_t seat) {
    // The same seed and seat always draw the same squad. The multiplier is odd, so different seats
    // give different products modulo 2^64 and start from different states; seat + 1 keeps seat 0
    // from starting at the bare seed.
    rules::SplitMix64 draws{seed ^ (0x9e3779b97f4a7c15ull * (seat + 1))};
    std::array<rules::Kind, 3> kinds{};
    // The remainder keeps the cast value below kKinds. Draws are independent, so a squad may hold
    // the same kind twice or three times.
    for (auto& k : kinds) k = static_cast<rules::Kind>(draws.next() % rules::kKinds);
    return kinds;
}

std::pair<std::string, std::string> free_colors(std::span<const Seat> taken) {
    namespace palette = zorv_rules::palette;
    const auto used = [&](std::string_view id, bool primary) {
        return std::any_of(taken.begin(), taken.end(), [&](const Seat& s) {
            return (primary ? s.record.primaryColor : s.record.secondaryColor) == id;
        });
    };
    // These first entries are the answer when every colour of a palette is taken, so a colour
    // always comes back but may then be a repeat. The two palettes are searched separately: with
    // the first primary taken and no secondary, the result is the second primary with the first
    // secondary.
    std::string primary(palette::PRIMARY[0].id), secondary(palette::SECONDARY[0].id);
    for (const auto& c : palette::PRIMARY)
        if (!used(c.id, true)) {
            primary = std::string(c.id);
            break;
        }
    for (const auto& c : palette::SECONDARY)
        if (!used(c.id, false)) {
            secondary = std::string(c.id);
            break;
        }
    return {primary, secondary};
}

std::string creature_color(std::span<const Seat> seats) {
    namespace palette = zorv_rules::palette;
    // The search over the colour space takes a millisecond or more of processor time, and the
    // seats' colours come from two short palettes: kept by the colours it was asked for.
    constexpr std::size_t kKeptAnswers = 4096;
    static std::mutex mutex;
    static std::map<std::string, std::string> kept;
    std::vector<palette::Oklab> taken;
    std::string key;
    for (const Seat& s : seats) {
        for (const auto& c :
             {palette::primary(s.record.primaryColor), palette::secondary(s.record.secondaryColor)}) {
            // An id the palette does not know is left out of both the list and the key, so equal
            // keys always mean equal lists of colours.
            if (!c) continue;
            taken.push_back(palette::oklab(c->rgb[0], c->rgb[1], c->rgb[2]));
            // The space ends each id, so "ab" then "c" cannot make the same key as "a" then "bc".
            // Seat order is part of the key: the same colours in another order make another entry.
            key.append(c->id).push_back(' ');
        }
    }
    {
        // The lock is let go before the search, so a slow one does not hold up callers whose
        // answer is kept. Two threads may then work out the same key; the later emplace changes
        // nothing.
        std::lock_guard lock(mutex);
        if (const auto found = kept.find(key); found != kept.end()) return found->second;
    }
    const auto rgb = palette::farthest(std::move(taken));
    // Two hex digits for each channel: 255, 0, 16 becomes "#ff0010".
    std::string color = fmt::format("#{:02x}{:02x}{:02x}", rgb[0], rgb[1], rgb[2]);
    std::lock_guard lock(mutex);
    // Bounds the memory by dropping everything at once; dropped answers are simply worked out
    // again when next asked for.
    if (kept.size() >= kKeptAnswers) kept.clear();
    kept.emplace(std::move(key), color);
    return color;
}

// Returns the command as completed here with the match it leads to, or a sentence for the reply.
// The checks go from the command's fields to the rules, since later steps index and dereference
// what earlier ones established.
std::expected<Applied, std::string> apply(const rules::Match& match, api::MatchCommand c) {
    if (match.phase == Phase::Finished) return std::unexpected(std::string("the match is over"));
    const bool needs_robot = c.kind == "place" || c.kind == "order" || c.kind == "upgrade";
    if (needs_robot) {
        const auto robot = c.acting_robot();
        if (!robot) return std::unexpected(std::string("the command names no robot"));
        // A negative number turns into a huge size_t and is refused here as well.
        if (static_cast<std::size_t>(*robot) >= match.robots.size())
            return std::unexpected(fmt::format("robot {} is not in this match", *robot));
        // The robot decides the squad, whatever team the command named: a command for team 1 with
        // a robot of team 0 goes on as team 0's.
        c.team = match.robots[static_cast<std::size_t>(*robot)].team;
    }
    if (c.kind == "place" || c.kind == "order") {
        if (!c.position) return std::unexpected(std::string("the command names no tile"));
        // Board coordinates are eight bits wide, so the range is tested before the cast. Without
        // it x = 256 would wrap to 0 and pass as a tile on the board.
        const auto fits = [](std::int32_t v) { return v >= -128 && v <= 127; };
        if (!fits(c.position->x) || !fits(c.position->y) ||
            !match.size.contains(static_cast<std::int8_t>(c.position->x),
                                 static_cast<std::int8_t>(c.position->y)))
            return std::unexpected(
                fmt::format("tile {} is off the board", cell(c.position->x, c.position->y)));
    }
    if (c.kind == "order") {
        // Both actions are read for their error sentence alone; the values are dropped, and
        // `apply_command` gets the command's own fields.
        const auto first = wire::ability(c.direction, c.distance, c.target, c.repair);
        if (!first) return std::unexpected(first.error());
        const auto second = wire::follow_up(c.followUp);
        if (!second) return std::unexpected(second.error());
    }
    // An upgrade missing from the tree of this robot's kind gets its own sentence. One that is in
    // the tree but cannot be bought now is left for the rules to refuse below.
    if (c.kind == "upgrade" &&
        !wire::upgrade_node(match.robots[static_cast<std::size_t>(*c.robot)].kind, c.upgrade.value_or("")))
        return std::unexpected(fmt::format("upgrade {} is not in robot {}'s tree",
                                           wire::quoted_form(c.upgrade.value_or("")), *c.robot));
    // Place and order took their robot's squad above, so in effect this gives a pass without a
    // team the active squad's. In the three phases named here the team stays empty.
    if ((c.kind == "place" || c.kind == "order" || c.kind == "pass") && match.phase != Phase::AwaitAct &&
        match.phase != Phase::Upgrade && match.phase != Phase::Resolving && !c.team)
        c.team = match.active_team();
    if ((c.kind == "place" || c.kind == "order") && c.team != match.active_team())
        return std::unexpected(
            fmt::format("it is squad {}'s turn, not squad {}'s", match.active_team(), *c.team));
    // The rules work on a copy, so a refusal leaves the caller's match untouched and `refusal` can
    // still read the phase the command met. `c` is moved from here on; use `out.command`.
    Applied out{std::move(c), match};
    if (!zorv_rules::replay::apply_command(out.match, out.command))
        return std::unexpected(refusal(match, out.command));
    return out;
}

// None means that the squad has nothing to do now: it is another squad's turn, nothing is left to
// place while deploying, its upgrades are used up, or the phase takes no command from it.
std::optional<api::MatchCommand> computer_command(const rules::Match& m, rules::Team team,
                                                  Difficulty difficulty, std::size_t upgrades_bought) {
    namespace fallback = zorv_rules::ai::fallback;
    if (m.phase == Phase::Deploy || m.phase == Phase::Command) {
        if (m.active_team() != team) return std::nullopt;
        // Placement comes before orders in the command phase too, because the rules refuse a pass
        // while the squad still has a robot it must place.
        if (const auto p = fallback::placement(m)) {
            auto c = command_of("place");
            c.robot = static_cast<std::int32_t>(p->robot);
            c.position = at({p->x, p->y});
            c.team = team;
            return c;
        }
        // A pass fits only the command phase, so a deploying squad with nothing to place sends
        // nothing.
        if (m.phase == Phase::Deploy) return std::nullopt;
        // A novice leaves every third slot unused, without working out an order for it, and
        // never takes a second action.
        const bool novice = difficulty == Difficulty::Novice;
        // The round shifts which slots are skipped: in round 1 slots 1 and 4 give remainder 2 and
        // are passed, in round 2 slots 0 and 3. At any difficulty, a missing order becomes a pass
        // below.
        auto decision = novice && (m.round + m.slot) % 3 == 2 ? std::nullopt : fallback::order(m);
        if (novice && decision) decision->follow_up.reset();
        if (!decision) {
            auto c = command_of("pass");
            c.team = team;
            return c;
        }
        auto c = command_of("order");
        c.robot = static_cast<std::int32_t>(decision->robot);
        c.position = at(decision->destination);
        c.team = team;
        // An order without an action leaves the action fields unset and only names a destination.
        if (decision->action) {
            const auto keys = wire::action(*decision->action);
            c.direction = keys.direction;
            c.distance = keys.distance;
            c.repair = keys.repair;
            c.target = keys.target;
        }
        if (decision->follow_up) c.followUp = wire::action(*decision->follow_up);
        return c;
    }
    if (m.phase == Phase::Upgrade) {
        // The caller counts the purchases of this phase. An intermediate squad buys at counts 0
        // and 1 and stops at 2; a novice stops at 0 and so never buys.
        if (upgrades_bought >= kUpgradesByDifficulty[static_cast<std::size_t>(difficulty)])
            return std::nullopt;
        const auto u = fallback::upgrade(m, team);
        if (!u) return std::nullopt;
        auto c = command_of("upgrade");
        c.robot = static_cast<std::int32_t>(u->first);
        c.upgrade = std::string(rules::node(m.robots[u->first].kind, u->second).id);
        c.team = team;
        return c;
    }
    return std::nullopt;
}

// The script's next step may belong to the player. Each branch therefore checks whose step it is
// and returns none when it is not the trainer's, which leaves the match waiting.
std::optional<api::MatchCommand> trainer_command(const rules::Match& m, rules::Team trainer) {
    namespace tutorial = zorv_rules::tutorial;
    // Off the script the count passed is 0, which already meets a novice's limit of 0, so the
    // trainer then buys no upgrades.
    const auto step = tutorial::next(m);
    // Past the script, or off it, the trainer plays on as a novice computer squad.
    if (!step) return computer_command(m, trainer, Difficulty::Novice, 0);
    return std::visit(
        [&](const auto& a) -> std::optional<api::MatchCommand> {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, zorv_rules::ai::Move::Place>) {
                if (m.active_team() != trainer) return std::nullopt;
                auto c = command_of("place");
                c.robot = static_cast<std::int32_t>(a.robot);
                c.position = at({a.x, a.y});
                c.team = trainer;
                return c;
            } else if constexpr (std::is_same_v<A, zorv_rules::ai::Move::Order>) {
                if (m.active_team() != trainer) return std::nullopt;
                auto c = command_of("order");
                c.robot = static_cast<std::int32_t>(a.robot);
                c.position = at({a.x, a.y});
                c.team = trainer;
                if (a.action) {
                    const auto keys = wire::action(*a.action);
                    c.direction = keys.direction;
                    c.distance = keys.distance;
                    c.repair = keys.repair;
                    c.target = keys.target;
                }
                if (a.follow_up) c.followUp = wire::action(*a.follow_up);
                return c;
            } else if constexpr (std::is_same_v<A, zorv_rules::ai::Move::Pass>) {
                if (m.active_team() != trainer) return std::nullopt;
                auto c = command_of("pass");
                c.team = trainer;
                return c;
            } else if constexpr (std::is_same_v<A, tutorial::Upgrade>) {
                // Upgrades go by the robot's owner rather than the active squad. The index is
                // tested first because the next condition reads that robot.
                if (a.robot >= m.robots.size() || m.robots[a.robot].team != trainer) return std::nullopt;
                auto c = command_of("upgrade");
                c.robot = static_cast<std::int32_t>(a.robot);
                c.upgrade = std::string(rules::node(m.robots[a.robot].kind, a.node).id);
                c.team = trainer;
                return c;
            } else {
                return std::nullopt;  // the act and the next round wait for the player
            }
        },
        step->action);
}

// Moves for the active squad without looking at the phase, so it is meant for a phase in which
// that squad can place or pass.
api::MatchCommand timeout_command(const rules::Match& m) {
    // A robot still to be placed goes first, since a pass would be refused until it is down.
    if (const auto p = zorv_rules::ai::fallback::placement(m)) {
        auto c = command_of("place");
        c.robot = static_cast<std::int32_t>(p->robot);
        c.position = at({p->x, p->y});
        c.team = m.active_team();
        return c;
    }
    auto c = command_of("pass");
    c.team = m.active_team();
    return c;
}

bool standing(const rules::Match& m, rules::Team team) {
    // Once deployment is over this answer stands alone; the test below adds only squads with a
    // living robot not yet placed.
    if (m.in_match(team)) return true;
    // Before its robots are down a squad has none on the board, yet it is in the match.
    return m.phase == Phase::Deploy &&
           std::any_of(m.robots.begin(), m.robots.end(),
                       [&](const rules::Bot& b) { return b.team == team && b.hp > 0 && !b.position; });
}

// Results come in seat order, one for each seat, whatever the placements are.
std::vector<Result> results(const rules::Match& m, std::span<const Seat> seats) {
    const Pay pay = kPay;
    std::vector<Result> out(seats.size());
    // A team beyond the score list counts as 0 instead of reading past its end.
    const auto score = [&](std::size_t team) { return team < m.scores.size() ? m.scores[team] : 0u; };
    const auto alive = [&](std::size_t team) {
        return std::any_of(m.robots.begin(), m.robots.end(),
                           [&](const rules::Bot& b) { return b.team == team && b.hp > 0; });
    };
    const auto team_of = [&](std::size_t seat) { return static_cast<std::size_t>(seats[seat].record.team); };
    const auto wins = [&](std::size_t seat) { return m.winner && *m.winner == team_of(seat); };
    // Whether seat j places ahead of seat i: a surrender places below everyone who stayed,
    // whatever its squad did after; then the winner, the score, and whether any robot stands.
    const auto ahead_of = [&](std::size_t j, std::size_t i) {
        // When just one of the two has surrendered, seat j is ahead exactly if seat i is the one
        // that did.
        if (seats[j].surrendered != seats[i].surrendered) return seats[i].surrendered;
        if (wins(j) != wins(i)) return wins(j);
        const auto sj = score(team_of(j)), si = score(team_of(i));
        if (sj != si) return sj > si;
        // Seats equal in every respect are ahead of each other in neither direction, which is what
        // lets them share a place.
        return alive(team_of(j)) && !alive(team_of(i));
    };
    for (std::size_t i = 0; i < seats.size(); ++i) {
        Result& r = out[i];
        // A seat that gave up is not the winner even when its squad is the one the rules name.
        r.winner = wins(i) && !seats[i].surrendered;
        std::int32_t ahead = 0;
        for (std::size_t j = 0; j < seats.size(); ++j)
            if (j != i && ahead_of(j, i)) ++ahead;
        // Ties share a place and the next place is skipped: with no winner, no surrender and
        // scores 5, 3, 3, 1 the placements are 1, 2, 2, 4.
        r.placement = ahead + 1;
        if (seats[i].surrendered)
            r.outcome = "surrendered";
        else if (r.winner)
            r.outcome = "win";
        else if (!m.winner)
            r.outcome = "draw";
        else
            r.outcome = "loss";
        const bool player = seats[i].controller == Controller::Player;
        // Computer and trainer seats earn nothing, and neither does a surrender. Otherwise a win
        // pays 2, and a match without a winner or a loss pays 1.
        r.coins = !player || seats[i].surrendered ? 0
                  : r.winner                      ? pay.win
                  : !m.winner                     ? pay.draw
                                                  : pay.loss;
    }
    return out;
}

// `ratings` and `results` must run parallel to `seats`, computer seats included, since seat
// indexes are used for all three. Seats not held by a player keep a change of 0.
std::vector<std::int32_t> rating_changes(std::span<const Seat> seats, std::span<const std::int32_t> ratings,
                                         std::span<const Result> results) {
    std::vector<std::int32_t> out(seats.size(), 0);
    std::vector<std::size_t> players;
    for (std::size_t i = 0; i < seats.size(); ++i)
        if (seats[i].controller == Controller::Player) players.push_back(i);
    // With one player or none there is no pair to compare, so a match against computers alone
    // moves no rating.
    if (players.size() < 2) return out;
    // Each player meets all the others, so the step is shared out: 32 for two players, 16 a pair
    // for three.
    const double step = kEloStep / static_cast<double>(players.size() - 1);
    for (const std::size_t i : players) {
        double change = 0.0;
        for (const std::size_t j : players) {
            if (i == j) continue;
            // Equal ratings expect 0.5, so beating an equal in a match of two brings 32 * 0.5 = 16
            // and costs the other 16. A player 400 points lower expects 1/11, and a win brings
            // about 29.
            const double expected = 1.0 / (1.0 + std::pow(10.0, (ratings[j] - ratings[i]) / 400.0));
            const double actual = results[i].placement < results[j].placement   ? 1.0
                                  : results[i].placement > results[j].placement ? 0.0
                                                                                : 0.5;
            change += step * (actual - expected);
        }
        // Rounded once, after the pairs are summed, so rounding does not build up from pair to
        // pair. With three or more players the rounded changes need not add up to zero.
        out[i] = static_cast<std::int32_t>(std::lround(change));
    }
    return out;
}

// An entry is written from one seat's view: `you` indexes both `seats` and `results` and must be
// in range. Another player of the same match needs an entry of their own.
api::MatchHistoryEntry history_entry(const api::Match& record, const rules::Match& m,
                                     std::span<const Seat> seats, std::span<const Result> results,
                                     std::size_t you, std::string finished_at) {
    api::MatchHistoryEntry e;
    // Left unset when the match carries no ending.
    if (m.ending) e.ending = std::string(rules::wire_name(*m.ending));
    e.finishedAt = std::move(finished_at);
    e.height = m.size.height;
    e.kind = record.kind;
    e.map = std::string(rules::wire_name(m.map));
    e.matchId = record.id;
    e.mode = std::string(rules::wire_name(m.mode));
    e.placement = results[you].placement;
    e.replayAvailable = true;
    e.result = results[you].outcome;
    e.rounds = static_cast<std::int32_t>(m.round);
    // 0 stands for a match that has no score to win.
    e.scoreToWin = static_cast<std::int32_t>(m.settings.score_to_win.value_or(0));
    e.width = m.size.width;
    for (std::size_t i = 0; i < seats.size(); ++i) {
        api::MatchHistorySquad s;
        const auto team = static_cast<std::size_t>(seats[i].record.team);
        s.isWinner = results[i].winner;
        s.isYou = i == you;
        s.name = seats[i].record.name;
        s.placement = results[i].placement;
        s.primaryColor = seats[i].record.primaryColor;
        // Scores are indexed by team, results by seat; a team without a score shows 0.
        s.score = static_cast<std::int32_t>(team < m.scores.size() ? m.scores[team] : 0);
        // The trainer's seat is told as "ai" as well, since only player seats are singled out.
        s.seatKind = seats[i].controller == Controller::Player ? "player" : "ai";
        s.secondaryColor = seats[i].record.secondaryColor;
        s.tag = seats[i].record.tag;
        e.squads.push_back(std::move(s));
    }
    return e;
}

}  // namespace zorv_server::play
