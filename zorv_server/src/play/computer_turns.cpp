// The match moving by itself: its computer seats' moves, the server's own commands when a wait
// runs out, and the fired timer under whose claim a worker does them.

#include <algorithm>

#include "engine/log.hpp"
#include "play/runner_impl.hpp"
#include "server_records/live.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_server::matches {

namespace wire = zorv_rules::wire;
using namespace running;

namespace {
// Steps a worker takes in one match before that match goes to the back of the line.
constexpr int kStepsPerTurn = 4;
}  // namespace

// Plays the computer moves and due waits, a few per turn in line, and stores the commands
// they made in one write; returns when the match next has work, none when it waits on its
// players alone.
std::optional<std::int64_t> Runner::Impl::advance(Live& l) {
    bool more = false;
    for (int steps = 0; !l.done; ++steps) {
        // Computers alone would hold the worker to their match's end while the matches
        // queued behind it, a player's opponents among them, wait.
        if (steps == kStepsPerTurn) {
            more = true;
            break;
        }
        if (!step(l)) break;
        // Its timer went back in that write: it waits on its players alone.
        if (l.advancing && l.advancing->back) break;
    }
    write_commands(l, std::nullopt);
    if (l.done) return std::nullopt;
    if (more) return now_ms();
    return waits.next_wait_end(l);
}

// In a player's request, once its change is made in memory: what the match then does by itself
// at once (the computers' answer, the server's act once every player is ready), a few steps as
// a worker's turn takes, stored with the change in the request's one write. What is left
// wakes a worker in that write. A failed write puts the match back as storage holds it.
void Runner::Impl::answer(Live& l) {
    if (l.advancing->unwritten.empty() && !l.advancing->saved) return;
    try {
        for (int steps = 0; steps < kStepsPerTurn; ++steps)
            if (!step(l)) break;
        write_commands(l, std::nullopt);
    } catch (const Moved&) {
        throw;  // the match is read again, and the request made anew on it
    } catch (...) {
        cache.reload(l);
        throw;
    }
}

// One thing the match does by itself; false when it waits.
bool Runner::Impl::step(Live& l) {
    const std::int64_t now = now_ms();
    l.away_next.reset();
    rules::Match& m = l.match;
    switch (m.phase) {
        case Phase::Deploy:
        case Phase::Command: {
            const rules::Team team = m.active_team();
            play::Seat* seat = l.seat_of(team);
            // A squad given up is played by the computer, as the surrender prompt tells its player.
            const bool by_server = !seat || seat->controller != Controller::Player || seat->surrendered;
            if (by_server) {
                if (!waits.gate_open(l)) return false;
                auto command = seat && seat->controller == Controller::Trainer
                                   ? play::trainer_command(m, team)
                                   : play::computer_command(
                                         m, team, seat ? seat->difficulty : play::Difficulty::Novice, 0);
                if (!command) command = play::timeout_command(m);
                return run_automatic(l, std::move(*command), seat, "the computer plays");
            }
            if (!waits.gone_of(nullptr, l, {seat->record.controllerProfileId}).empty())
                return run_automatic(l, play::timeout_command(m), seat, "the player has gone");
            // The turn clock runs only while commanding: a deployment waits for its player,
            // in a match with a clock as long as the phase's allowance.
            if (m.phase == Phase::Deploy) {
                if (const auto due = waits.deploy_deadline(l); !due || *due > now) return false;
                return run_automatic(l, play::timeout_command(m), seat, "the deployment ran out");
            }
            if (l.record.turnSeconds <= 0) return false;
            if (!l.rt.turnDeadline) {
                // The write of the commands that gave the player the turn starts its clock.
                if (l.advancing && !l.advancing->unwritten.empty()) return false;
                l.rt.turnDeadline = now + std::int64_t{l.record.turnSeconds} * 1000;
                save(l, api::live_type::match_turn);
                return false;
            }
            if (*l.rt.turnDeadline > now) return false;
            return run_automatic(l, play::timeout_command(m), seat, "the turn ran out");
        }
        case Phase::AwaitAct: {
            if (waits.unmarked(nullptr, l, l.record.readyProfileIds).empty()) return server_command(l, "act");
            if (!l.record.readyProfileIds.empty()) {
                // The wait runs from the first mark, which sets it; a mark kept by an older
                // server set none.
                if (l.record.actWaitSeconds <= 0) return false;
                if (!l.rt.actDeadline) {
                    l.rt.actDeadline = now + std::int64_t{l.record.actWaitSeconds} * 1000;
                    save(l, api::live_type::match_ready);
                    return false;
                }
                if (*l.rt.actDeadline > now) return false;
                return server_command(l, "act");
            }
            // Nobody is ready: with a turn clock, the players wait one turn for each other.
            if (l.record.turnSeconds <= 0) return false;
            if (!l.rt.readyCap) {
                l.rt.readyCap = now + std::int64_t{l.record.turnSeconds} * 1000;
                save(l);
                return false;
            }
            if (*l.rt.readyCap > now) return false;
            return server_command(l, "act");
        }
        case Phase::Upgrade: {
            // Computer squads buy first, in squad order.
            if (l.rt.bought.size() < m.turns.size()) l.rt.bought.resize(m.turns.size(), 0);
            bool asked = false;  // a computer seat wanted something, refused or not
            for (auto& seat : l.seats) {
                if (seat.controller == Controller::Player) continue;
                const auto team = static_cast<rules::Team>(seat.record.team);
                if (!m.in_match(team)) continue;
                auto command = seat.controller == Controller::Trainer
                                   ? play::trainer_command(m, team)
                                   : play::computer_command(m, team, seat.difficulty,
                                                            static_cast<std::size_t>(l.rt.bought[team]));
                if (!command) continue;
                asked = true;
                ++l.rt.bought[team];
                if (run_automatic(l, std::move(*command), &seat, "the computer upgrades")) return true;
            }
            // Till the next command, the computer squads want nothing more: the wait is the players'.
            if (!asked) l.bought_up = l.record.version;
            if (waits.unmarked(nullptr, l, l.record.readyProfileIds).empty()) return server_command(l, "next_round");
            if (l.record.upgradeWaitSeconds <= 0) return false;
            if (!l.rt.actDeadline) {
                if (!waits.round_watched(nullptr, l)) return false;
                l.rt.actDeadline = now + std::int64_t{l.record.upgradeWaitSeconds} * 1000;
                save(l, api::live_type::match_ready);
                return false;
            }
            if (*l.rt.actDeadline > now) return false;
            return server_command(l, "next_round");
        }
        case Phase::Resolving:  // never held between requests: the act resolves the round whole
        case Phase::Finished:
            return false;
    }
    return false;
}

// A command the server makes for a seat; a refusal is the opponent's fault, so the seat
// passes or places instead, and the match never sticks.
bool Runner::Impl::run_automatic(Live& l, api::MatchCommand command, const play::Seat* seat, std::string_view summary) {
    command.actorProfileId = seat && seat->controller == Controller::Player
                                 ? seat->record.controllerProfileId
                                 : std::string(play::kComputerId);
    if (seat && seat->controller == Controller::Player) command.aiSummary = std::string(summary);
    auto applied = play::apply(l.match, command);
    if (!applied && l.match.phase != Phase::Upgrade) {
        engine::log::warn(kLogTarget, "match {}: the computer's {} was refused ({}); it passes",
                          l.record.id, command.kind, applied.error());
        applied = play::apply(l.match, play::timeout_command(l.match));
    }
    if (!applied) {
        engine::log::warn(kLogTarget, "match {}: the computer's {} was refused: {}", l.record.id,
                          command.kind, applied.error());
        return false;
    }
    applied->command.actorProfileId = command.actorProfileId;
    applied->command.aiSummary = command.aiSummary;
    note_command(l, applied->command, applied->match);
    record(l, std::move(applied->command), std::move(applied->match));
    return true;
}

bool Runner::Impl::server_command(Live& l, std::string_view kind) {
    api::MatchCommand command;
    command.kind = std::string(kind);
    command.actorProfileId = std::string(play::kServerId);
    auto applied = play::apply(l.match, command);
    if (!applied) {
        engine::log::error(kLogTarget, "match {}: {} refused: {}", l.record.id, kind, applied.error());
        return false;
    }
    note_command(l, applied->command, applied->match);
    record(l, std::move(applied->command), std::move(applied->match));
    return true;
}

// The runtime's bookkeeping for a command about to be recorded.
void Runner::Impl::note_command(Live& l, const api::MatchCommand& c, const rules::Match& after) {
    const rules::Match& before = l.match;
    if (c.kind == "act") {
        l.record.readyProfileIds.clear();
        l.rt.actDeadline.reset();
        l.rt.watched.clear();
        l.rt.watchUntil =
            now_ms() +
            std::chrono::duration_cast<std::chrono::milliseconds>(options.watch_allowance).count();
        l.rt.bought.assign(after.turns.size(), 0);
    } else if (c.kind == "next_round") {
        l.record.readyProfileIds.clear();
        l.rt.actDeadline.reset();
        l.rt.watched.clear();
        l.rt.watchUntil.reset();
    }
    // The undo stack holds the states of the running squad's run in this command phase.
    if ((c.kind == "place" || c.kind == "order" || c.kind == "pass") && before.phase == Phase::Command) {
        const std::size_t slot = before.slot, length = before.order.size();
        const bool starts_run =
            slot == 0 || slot >= length || before.order[slot] != before.order[slot - 1];
        if (starts_run) l.rt.forget_undo();
        if (l.rt.undo.empty())
            l.rt.undoVersions.push_back(l.record.version);
        else
            l.rt.undo.push_back(wire::to_state(before));
    } else if (c.kind != "undo") {
        l.rt.forget_undo();
    }
    if (after.phase != Phase::Command) l.rt.forget_undo();
    // Each squad's deployment spends its own allowance, from the phase's start.
    if (before.phase == Phase::Deploy && l.rt.deploySince) {
        const std::size_t team = before.active_team();
        if (team >= l.rt.deploySpent.size()) l.rt.deploySpent.resize(team + 1, 0);
        const std::int64_t now = now_ms();
        l.rt.deploySpent[team] += now - *l.rt.deploySince;
        l.rt.deploySince = now;
    }
    if (after.phase != Phase::Deploy) {
        l.rt.deploySince.reset();
        l.rt.deploySpent.clear();
    }
    // A round that comes to its ready wait: with a turn clock, nobody's lack of a mark holds
    // it past one turn.
    if (after.phase != Phase::AwaitAct)
        l.rt.readyCap.reset();
    else if (before.phase != Phase::AwaitAct && l.record.turnSeconds > 0)
        l.rt.readyCap = now_ms() + std::int64_t{l.record.turnSeconds} * 1000;
}

// Moves a match on under its timer's claim, then hands the timer back with the match's
// next due time; true, and the timer kept, when the match has more to do at once.
bool Runner::Impl::fire(const store::TimerRow& timer) {
    // Its commands are answered to nobody: their events go out once on disk, and the worker
    // goes on to the next match meanwhile instead of waiting for each sync.
    store::DeferredSyncs deferred(*store);
    std::optional<std::int64_t> next;
    bool done = true;
    bool back = false;  // handed back in the match's own last write
    std::string id;
    try {
        if (timer.name.starts_with(kTimerPrefix)) id = timer.name.substr(kTimerPrefix.size());
        if (auto l = id.empty() ? nullptr : cache.find_or_load(id)) {
            {
                std::lock_guard match_lock(l->mutex);
                l->advancing.emplace().timer = &timer;
                for (int attempt = 0; attempt < kMovedRetries; ++attempt) {
                    try {
                        cache.refresh(*l);
                        next = advance(*l);
                        break;
                    } catch (const Moved&) {
                        l->advancing->unwritten.clear();
                        cache.reload(*l);
                        next = now_ms();
                        if (l->advancing->back) break;
                    } catch (const std::exception& e) {
                        engine::log::error(kLogTarget, "match {} could not move on: {}", id, e.what());
                        l->advancing->unwritten.clear();
                        cache.reload(*l);
                        next = now_ms() + 1000;
                        break;
                    }
                }
                back = l->advancing->back.has_value();
                l->advancing.reset();
                done = l->done;
            }
            tell_finished();
            // A finished match is read from storage from now on.
            if (done) cache.forget(id);
        }
    } catch (const std::exception& e) {
        engine::log::error(kLogTarget, "match {} does not read back; it stays stopped: {}", id, e.what());
        next.reset();
        done = true;
    }
    deferred.leave();
    if (back) return false;
    if (!done && next && *next <= now_ms()) return true;
    timers.claim(&timer, done ? std::nullopt : next);
    return false;
}

// The keeper's write: the leases renewed well before they end, what this instance's links
// changed, and the live events every instance has read long since dropped.
void Runner::Impl::keep() {
    try {
        const std::int64_t now = now_ms();
        const auto links = waits.presence().batch();
        bool prune = false;
        with_write([&](store::Tx& tx) {
            tx.renew_leases(instance, now + timers.lease_ms());
            waits.write_presence(tx, links, now);
            prune = now - pruned >= 60'000;
            if (prune) {
                const std::int64_t before =
                    now - std::chrono::duration_cast<std::chrono::milliseconds>(live::Relay::kKeepFor).count();
                tx.delete_events_before(before);
                tx.delete_presence_before(before);
            }
        });
        if (prune) pruned = now;
        waits.presence().written(links);
    } catch (const std::exception& e) {
        engine::log::error(kLogTarget, "the timer leases could not be renewed: {}", e.what());
    }
}

}  // namespace zorv_server::matches
