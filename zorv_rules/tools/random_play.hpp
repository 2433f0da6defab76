/*
 * Builds a random board and drives it phase by phase with random commands until it finishes or
 * gets stuck. `play()` takes the board from `build()` and calls `step()` in a loop; `step()` looks
 * at the phase and hands over to the deploy, command or upgrade choice, or advances the resolution
 * itself. The Match carries the game state, while RandomPlay holds just the generator and the
 * options. Adding, dropping or reordering a draw changes the later ones, and so the match a seed
 * gives.
 */
#pragma once
// Seeded random legal play of whole matches, for the fuzz test, the zorv_sim program and the
// benchmarks. A development aid: every command goes through the same calls a player's does,
// and every choice is drawn from one SplitMix64 state, so a seed replays exactly.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "zorv_rules/rules.hpp"
#include "zorv_rules/rules/random.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_rules::sim {

using namespace zorv_rules::rules;

// Both ends of each range are included, and a minimum must not exceed its maximum. Equal ends fix
// the value, as computer_board does for the squad count.
struct PlayOptions {
    std::uint32_t round_limit = 8;
    std::size_t min_squads = 2, max_squads = 4;
    std::int8_t min_side = 7, max_side = 10;
    std::uint64_t max_steps = 20000;  // a guard against a match that never ends
    bool check = true;                 // test the invariants after every step
};

struct PlayResult {
    Match final_match;
    std::uint64_t steps = 0;        // commands and resolution steps taken
    std::uint64_t events = 0;       // resolution events reported
    // Also takes the "stuck in phase" text when play stops before Finished, even with `check` off.
    std::string broken;             // the first invariant that failed, empty when none did
};

class RandomPlay {
public:
    explicit RandomPlay(std::uint64_t seed, PlayOptions options = {}) : draws_{seed ^ 0x2545f4914f6cdd1dULL}, options_(options) {}

    // Zero gives 0 without using a draw. Callers that index a list with the result must rule out
    // an empty list first.
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : draws_.below(n); }
    // True once in `in` draws on average: chance(4) is one in four.
    bool chance(std::uint64_t in) { return below(in) == 0; }

    // A generated board of a random map, size, squad count and mode, random kinds for every
    // robot, random settings within their ranges.
    Match build() {
        // Each draw has its own statement because C++ leaves the evaluation order of function
        // arguments open, and a seed must replay the same draws in the same order.
        const auto map = static_cast<Map>(below(4));
        // With sides 7 to 10 the span is 4, so below(span) adds 0 to 3 and both ends can occur.
        const auto span = static_cast<std::uint64_t>(options_.max_side - options_.min_side + 1);
        const auto width = static_cast<std::int8_t>(options_.min_side + below(span));
        const auto height = static_cast<std::int8_t>(options_.min_side + below(span));
        const std::size_t squads = options_.min_squads + below(options_.max_squads - options_.min_squads + 1);
        const std::uint64_t seed = draws_.next();
        const auto mode = static_cast<Mode>(below(5));

        // The defaults come first so that the random values below overwrite them; settings not
        // touched here keep their defaults.
        Settings settings = Settings::defaults(mode, squads);
        settings.round_limit = options_.round_limit;
        settings.respawns = chance(2);
        settings.respawn_rounds = static_cast<std::uint32_t>(1 + below(5));
        settings.flag_home_to_score = chance(2);
        settings.step_resets_flag = chance(2);
        settings.tower_eliminates = chance(2);
        settings.creatures = below(5);
        wire::BoardChoices choices;
        for (bool& allowed : choices.creatures) allowed = !chance(4);
        choices.stream = static_cast<StreamChoice>(below(3));
        choices.terrain = static_cast<TerrainAmount>(below(3));

        Match m = Match::generate(map, width, height, seed, squads, settings, choices);
        std::vector<std::array<Kind, 3>> kinds(squads);
        for (auto& squad : kinds)
            for (Kind& k : squad) k = static_cast<Kind>(below(kKinds));
        m = Match::with_squads(std::move(m), kinds);
        return Match::with_mode(std::move(m), mode);
    }

    // One command or one resolution step; false once the match is over or nothing can be done.
    bool step(Match& m, std::uint64_t* events = nullptr) {
        switch (m.phase) {
            case Phase::Deploy: return deploy(m);
            case Phase::Command: return command(m);
            case Phase::AwaitAct:
                // The act: the caller's own step between ordering and resolving.
                m.phase = Phase::Resolving;
                // Resolution starts again at the head of the action queue.
                m.resolution = 0;
                return true;
            case Phase::Resolving:
                // resolve_next() stands first so that it runs even when no counter was passed;
                // swapping the operands would stop the resolution for such callers.
                if (m.resolve_next() && events) ++*events;
                return true;
            case Phase::Upgrade: return upgrade(m);
            case Phase::Finished: return false;
        }
        return false;
    }

    // Plays a whole match, checking the invariants after every step.
    PlayResult play() {
        PlayResult result{build(), 0, 0, {}};
        Match& m = result.final_match;
        // The fresh board is tested too, so a fault in generation shows up with zero steps.
        if (options_.check) result.broken = broken_invariant(m);
        while (result.broken.empty() && result.steps < options_.max_steps && step(m, &result.events)) {
            ++result.steps;
            if (options_.check) result.broken = broken_invariant(m);
        }
        // Covers both a spent step limit and a step that returned false before the end.
        if (result.broken.empty() && m.phase != Phase::Finished) result.broken = fmt::format("stuck in phase {}", debug_name(m.phase));
        return result;
    }

    // The first invariant of the match model that does not hold, or an empty text.
    static std::string broken_invariant(const Match& m) {
        const auto w = static_cast<std::size_t>(m.size.width), h = static_cast<std::size_t>(m.size.height);
        if (m.tiles.size() != w * h) return "tiles do not cover the board";
        if (m.used.size() != m.robots.size()) return "used flags do not match the robots";
        if (m.energy.size() != m.turns.size() || m.scores.size() != m.turns.size()) return "energy or scores per squad";
        // A slot equal to the size is allowed: it stands just past the last entry. The same holds
        // for `resolution` below.
        if (m.slot > m.order.size()) return "slot past the order";
        if (m.resolution > m.actions.size()) return "resolution past the queue";
        // Fails in both directions: an ending before Finished, or Finished without an ending.
        if (m.ending.has_value() != (m.phase == Phase::Finished)) return "ending set exactly when finished";
        for (std::size_t i = 0; i < m.robots.size(); ++i) {
            const Bot& b = m.robots[i];
            if (b.team >= m.turns.size()) return fmt::format("robot {} has no squad", i);
            // The position is read without a test of its own, so living() must imply that one is
            // set.
            if (b.living() && !m.size.contains(b.position->x, b.position->y)) return fmt::format("robot {} lives off the board", i);
            if (b.hp > b.max_health()) return fmt::format("robot {} above its health", i);
            if (b.flag && *b.flag == b.team) return fmt::format("robot {} carries its own flag", i);
        }
        for (std::size_t i = 0; i < m.creatures.size(); ++i) {
            const Creature& c = m.creatures[i];
            if (c.hp > 0 && c.position && !m.size.contains(c.position->x, c.position->y))
                return fmt::format("creature {} lives off the board", i);
        }
        for (const Terrain& t : m.terrain)
            if (!m.size.contains(t.pos.x, t.pos.y)) return "terrain off the board";
        return {};
    }

private:
    std::optional<Pos> placeable(const Match& m) {
        const std::vector<Pos> tiles = m.placeable();
        if (tiles.empty()) return std::nullopt;
        return tiles[below(tiles.size())];
    }

    // Places one random unplaced robot of the active team. With no robot waiting, no free tile or
    // a refused placement it returns false, which ends the play as stuck.
    bool deploy(Match& m) {
        std::vector<std::size_t> waiting;
        for (std::size_t i = 0; i < m.robots.size(); ++i)
            if (m.robots[i].team == m.active_team() && !m.robots[i].position) waiting.push_back(i);
        const auto at = placeable(m);
        if (waiting.empty() || !at) return false;
        return m.place(waiting[below(waiting.size())], at->x, at->y);
    }

    bool command(Match& m) {
        std::vector<std::size_t> ready;
        for (std::size_t i = 0; i < m.robots.size(); ++i)
            if (m.can_take_slot(i)) ready.push_back(i);
        // The one-in-eight voluntary pass is not drawn when a redeployment is due.
        if (ready.empty() || (!m.must_redeploy() && chance(8))) return m.pass();
        const std::size_t r = ready[below(ready.size())];
        if (m.can_redeploy(r)) {
            const auto at = placeable(m);
            if (at && m.place(r, at->x, at->y)) return true;
            return m.pass();
        }
        const std::vector<Pos> tiles = m.reachable(r);
        if (tiles.empty()) return m.pass();
        const Pos to = tiles[below(tiles.size())];
        // Attacks are listed from the destination tile, not from where the robot stands now.
        std::vector<Ability> aims = m.attacks(r, to.x, to.y);
        // Repair keeps the list from being empty, so the indexing below is valid.
        aims.push_back(Ability::repair());
        std::optional<Ability> action;
        if (!chance(6)) action = aims[below(aims.size())];
        std::optional<Ability> follow_up;
        // Needs a first action and comes from the same list, so it can repeat that action.
        if (action && m.can_follow_up(r, to.x, to.y) && chance(2)) follow_up = aims[below(aims.size())];
        // A refused order is retried with less: first without the follow-up, then as a bare move,
        // and at last as a pass. The retries use no new draws.
        if (m.give_order(r, to.x, to.y, action, follow_up)) return true;
        if (m.give_order(r, to.x, to.y, action, std::nullopt)) return true;
        if (m.give_order(r, to.x, to.y, std::nullopt, std::nullopt)) return true;
        return m.pass();
    }

    // Tries up to three random purchases for robots of any squad. A success ends the step without
    // calling next_round(), so the next step can buy again if the phase is still Upgrade; three
    // refusals in a row, or no robots, move the match on.
    bool upgrade(Match& m) {
        for (int attempt = 0; attempt < 3 && !m.robots.empty(); ++attempt) {
            const std::size_t r = below(m.robots.size());
            const std::size_t n = below(nodes(m.robots[r].kind).size());
            if (m.upgrade(r, n)) return true;
        }
        m.next_round();
        return true;
    }

    SplitMix64 draws_;
    PlayOptions options_;
};

}  // namespace zorv_rules::sim
