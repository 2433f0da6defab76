// The runner's writes of a match: a command stored with the state it made and its event, in one
// transaction; the runtime's saves; the results of the end; the wake that sets the match's
// timer in the same write.

#include <algorithm>
#include <utility>

#include "engine/log.hpp"
#include "play/runner_impl.hpp"
#include "server_records/json.hpp"
#include "server_records/live.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_server::matches {

namespace json = zorv_server_api::json;
namespace wire = zorv_rules::wire;
using namespace running;

void Runner::Impl::post(store::Tx& tx, std::string_view channel, const Live& l, const RecordEvent& event) {
    if (event.state)
        relay.post_record(tx, channel, l.record.id, event.version, event.text, *event.state);
    else
        relay.post(tx, channel, event.text);
}

// A match's events go to its own channel and, for a lobby's match, to the lobby's link,
// which its players follow instead; kept in the transaction that makes them.
void Runner::Impl::tell(store::Tx& tx, const Live& l, const RecordEvent& event) {
    for (const auto& channel : channels_of(l)) post(tx, channel, l, event);
}

// After a player's write. A match that waits on its players alone has its timer set to its
// next wait's end. Any other has work now: its timer comes due, and this instance claims it
// in the same transaction, so its own workers go on at once; one held by another instance
// goes to whoever claims it next. Other due timers are left to the workers' claims, so
// writers of different matches never meet on them.
void Runner::Impl::wake(store::Tx& tx, Live& l) {
    l.forget_wake();
    const std::string name = timer_name(l.record.id);
    if (const auto idle = waits.idle_until(tx, l)) {
        if (*idle)
            tx.schedule_timer(name, **idle);
        else
            tx.cancel_timer(name);
        return;
    }
    const std::int64_t now = now_ms();
    auto woken = tx.schedule_and_claim(name, instance, now, now + timers.lease_ms());
    switch (woken.hold) {
        // Taken here, it needs no other instance woken.
        case store::TimerHold::Claimed:
            l.claimed.push_back(std::move(woken.timer));
            break;
        // A worker of this instance moves the match on after this write.
        case store::TimerHold::Owner:
            l.woke_held = woken.timer.generation;
            break;
        case store::TimerHold::Other:
            tx.notify(kTimersDue);
            break;
    }
}

// The timers the last wake claimed, once its transaction is kept.
void Runner::Impl::take_claimed(Live& l) {
    if (l.woke_held)
        l.held_generation = std::max(l.held_generation, *std::exchange(l.woke_held, std::nullopt));
    auto got = std::move(l.claimed);
    l.claimed.clear();
    timers.take(std::move(got));
}

// In a worker's write: a match it leaves waiting on its players alone has its timer handed back
// with that wait's end here, so the worker needs no write of its own to do it. What it handed
// back, or none while the match has more to do. The writes of this instance that woke the timer
// meanwhile came before the worker's turn of the match, which has seen them: their generation
// is the worker's own. Another instance's write moved the row, which this write then refuses.
std::optional<std::optional<std::int64_t>> Runner::Impl::hand_back(store::Tx& tx, Live& l) {
    if (!l.advancing || l.advancing->back) return std::nullopt;
    auto idle = waits.idle_until(tx, l);
    if (!idle) return std::nullopt;
    const store::TimerRow& timer = *l.advancing->timer;
    tx.finish_timer(timer.name, instance, std::max(timer.generation, l.held_generation), *idle);
    return idle;
}

// Once the write that handed the timer back is kept.
void Runner::Impl::handed_back(Live& l, std::optional<std::optional<std::int64_t>> back) {
    if (!back || !l.advancing || !l.advancing->timer) return;
    l.advancing->back = back;
    timers.expect(*back);
}

// Stores the runtime and record without a command (ready marks, deadlines), with the
// event of that type when one is given.
void Runner::Impl::save(Live& l, std::optional<std::string_view> event) {
    if (l.answering()) {
        stamp(l, *clock);
        l.advancing->saved = true;
        if (event) l.advancing->told.push_back({record_event(*event, l), l.advancing->unwritten.size()});
        return;
    }
    // The row it stores is the one after them.
    write_commands(l, std::nullopt);
    stamp(l, *clock);
    const store::MatchRow row = row_of(l);
    const std::optional<RecordEvent> told = event ? std::optional(record_event(*event, l)) : std::nullopt;
    l.forget_wake();
    std::optional<std::optional<std::int64_t>> back;
    running::with_match_write(*store, [&](store::Tx& tx) {
        replace_stored(tx, l, row);
        if (!l.advancing || !l.advancing->timer)
            wake(tx, l);
        else
            back = hand_back(tx, l);
        if (told) tell(tx, l, *told);
    });
    l.stored = row;
    take_claimed(l);
    handed_back(l, back);
}

// Makes `command` the match's next command and `after` its match, in memory only.
Runner::Impl::Taken Runner::Impl::take(Live& l, api::MatchCommand command, rules::Match after) {
    Taken t;
    t.before = l.record.version;
    command.sequence = t.before + 1;
    command.createdAt = rfc3339(clock->now());
    api::MatchState state = wire::to_state(after);
    // The next state's text is about as long as the last: made in one piece, not grown.
    t.state_json.reserve(l.state_json.size() + l.state_json.size() / 8);
    state.serialize(t.state_json);
    command.serialize(t.command_json);

    l.match = std::move(after);
    l.record.state = std::move(state);
    l.state_json = t.state_json;
    l.record.version = t.before + 1;
    l.rt.turnDeadline.reset();
    stamp(l, *clock);
    t.ends = l.match.phase == Phase::Finished;
    if (t.ends) {
        l.record.status = "finished";
        l.rt.actDeadline.reset();
        l.rt.readyCap.reset();
        l.record.readyProfileIds.clear();
        stamp(l, *clock);
    }
    t.command = std::move(command);
    return t;
}

// The player's seat whose turn, in the command phase with a turn clock, the match waits on as a
// command left it: the wait step() would start, when that player is still there. None else.
const play::Seat* Runner::Impl::turn_clock_seat(Live& l) {
    const rules::Match& m = l.match;
    if (m.phase != Phase::Command || l.record.turnSeconds <= 0) return nullptr;
    const play::Seat* seat = l.seat_of(m.active_team());
    return seat && seat->controller == Controller::Player && !seat->surrendered ? seat : nullptr;
}

bool Runner::Impl::turn_clock_starts(store::Tx& tx, Live& l) {
    const play::Seat* seat = turn_clock_seat(l);
    return seat && waits.gone_of(&tx, l, {seat->record.controllerProfileId}).empty();
}

// Stores in `tx` what take() made, one command or a worker's run of them in order: the
// commands and their events, the row once, and for the end the results and the end's event.
// The row it stores ends up in `row`. One the caller made beforehand (`made`: no end, no turn
// clock to start) goes first, in place of the one `l` holds, checked and written in one step.
void Runner::Impl::write_taken(store::Tx& tx, Live& l, std::span<const Taken> taken, std::span<const Told> told,
                               store::MatchRow& row, bool made) {
    if (made) replace_stored(tx, l, row);
    const Taken& last = taken.back();
    std::vector<play::Result> results;
    std::vector<std::int32_t> changes;
    std::vector<std::string> profiles;
    if (last.ends) settle_results(l, tx, results, changes, profiles);
    l.done = last.ends;
    // The turn it gives a player starts that player's clock here, not in a write of its own.
    const bool turn = !made && !last.ends && turn_clock_starts(tx, l);
    if (turn) {
        l.rt.turnDeadline = now_ms() + std::int64_t{l.record.turnSeconds} * 1000;
        stamp(l, *clock);
    }
    if (!made) row = row_of(l);
    const auto channels = channels_of(l);
    auto next_told = told.begin();
    const auto tell_before = [&](std::size_t i) {
        for (; next_told != told.end() && next_told->before <= i; ++next_told) tell(tx, l, next_told->event);
    };
    for (std::size_t i = 0; i < taken.size(); ++i) {
        tell_before(i);
        const Taken& t = taken[i];
        tx.store_command(l.record.id, {t.command.sequence, t.command_json, t.state_json});
        // Named by its row, not copied: the state is stored once, with the command.
        for (const auto& channel : channels)
            relay.post_command(tx, channel, l.record.id, t.command.sequence, t.command_json, t.state_json);
    }
    tell_before(taken.size());
    if (!made) tx.store_match(row, taken.front().before);
    if (turn) tell(tx, l, record_event(api::live_type::match_turn, l));
    if (last.ends) {
        tell(tx, l, record_event(api::live_type::match_finished, l));
        tx.cancel_timer(timer_name(l.record.id));
    }
}

// Records one command: stored with its state and version, then sent. The match and the
// runtime are already the ones after it. Where writes take turns at one writer, a player's
// request stores what it made in one write before its reply, and the end at once, so a reply
// of the match has its results; a worker's commands other than the end wait for the end of its
// turn, which stores them in one write: they are answered to nobody, and nobody hears of them
// before they are stored. Where they do not, each goes at once, and its match's players hear
// it sooner.
api::MatchCommand Runner::Impl::record(Live& l, api::MatchCommand command, rules::Match after) {
    Taken t = take(l, std::move(command), std::move(after));
    api::MatchCommand told = t.command;
    if (l.advancing && !t.ends && store->one_writer())
        l.advancing->unwritten.push_back(std::move(t));
    else
        write_commands(l, std::move(t));
    return told;
}

// Stores the commands a worker's turn or a player's request left unwritten and then `last`,
// when given, in one write; with a request's saves, their events among the commands as they
// came, and the row.
void Runner::Impl::write_commands(Live& l, std::optional<Taken> last) {
    std::vector<Taken> taken;
    std::vector<Told> told;
    bool saved = false;
    if (l.advancing) {
        taken = std::exchange(l.advancing->unwritten, {});
        told = std::exchange(l.advancing->told, {});
        saved = std::exchange(l.advancing->saved, false);
    }
    if (last) taken.push_back(std::move(*last));
    if (taken.empty() && !saved) return;
    const bool ends = !taken.empty() && taken.back().ends;
    // The row's text is made here, before the write's turn, unless the write itself changes it
    // (an end's results, a turn clock it starts): every other writer waits while a turn is held.
    store::MatchRow row;
    const bool made = taken.empty() || (!ends && !l.done && !turn_clock_seat(l));
    if (made) row = row_of(l);
    l.forget_wake();
    std::optional<std::optional<std::int64_t>> back;
    const auto write = [&](store::Tx& tx) {
        if (taken.empty()) {
            replace_stored(tx, l, row);
            for (const Told& t : told) tell(tx, l, t.event);
        } else {
            if (!made) check_stored(tx, l);
            write_taken(tx, l, taken, told, row, made);
        }
        // The end cancels the timer in the same write.
        if (ends)
            back = std::optional<std::int64_t>();
        else if (!l.advancing || !l.advancing->timer)
            wake(tx, l);
        else
            back = hand_back(tx, l);
    };
    // The end's results reach profiles and history, which other writes share.
    if (ends)
        with_write(write);
    else
        running::with_match_write(*store, write);
    l.stored = row;
    take_claimed(l);
    handed_back(l, back);
    commands.fetch_add(taken.size(), std::memory_order_relaxed);
    if (ends) {
        finished.fetch_add(1, std::memory_order_relaxed);
        std::lock_guard lock(ended_mutex);
        ended.push_back(l.record);
    }
}

// Coins, ratings, history and the last map of every player seat, in the transaction that
// stores the last command.
void Runner::Impl::settle_results(Live& l, store::Tx& tx, std::vector<play::Result>& results,
                    std::vector<std::int32_t>& changes, std::vector<std::string>& profiles) {
    results = play::results(l.match, l.seats);
    std::vector<std::int32_t> ratings(l.seats.size(), store::kStartingRating);
    for (std::size_t i = 0; i < l.seats.size(); ++i)
        if (l.seats[i].controller == Controller::Player)
            ratings[i] = tx.rating(l.seats[i].record.controllerProfileId);
    changes = play::rating_changes(l.seats, ratings, results);
    const bool rated = std::count_if(l.seats.begin(), l.seats.end(), [](const play::Seat& s) {
                           return s.controller == Controller::Player;
                       }) >= 2;
    const std::string now = rfc3339(clock->now());
    for (std::size_t i = 0; i < l.seats.size(); ++i) {
        auto& seat = l.seats[i];
        seat.record.coinsAwarded = results[i].coins;
        if (rated && seat.controller == Controller::Player) seat.record.ratingChange = changes[i];
        l.record.seats[i] = seat.record;
    }
    for (std::size_t i = 0; i < l.seats.size(); ++i) {
        const auto& seat = l.seats[i];
        if (seat.controller != Controller::Player) continue;
        const std::string& profile = seat.record.controllerProfileId;
        if (results[i].coins > 0) tx.add_coins(profile, results[i].coins, now);
        if (rated) tx.set_rating(profile, ratings[i] + changes[i]);
        tx.set_last_map(profile, rules::wire_name(l.match.map));
        if (std::find(profiles.begin(), profiles.end(), profile) != profiles.end()) continue;
        profiles.push_back(profile);
        const auto entry = play::history_entry(l.record, l.match, l.seats, results, i, now);
        tx.insert_history(profile, l.record.id, json::write(entry));
    }
}

std::expected<rules::Match, std::string> Runner::Impl::state_at(const Live& l, std::int64_t version) {
    std::optional<std::string> text;
    {
        auto tx = store->begin(store::Mode::Read);
        text = tx->state_at(l.record.id, version);
    }
    if (!text) return std::unexpected(fmt::format("version {} of match {} is not stored", version, l.record.id));
    auto state = json::read<api::MatchState>(*text);
    if (!state) return std::unexpected(state.error());
    return wire::from_state(*state);
}

// A player's command recorded; a failed write puts the match back as storage holds it.
api::MatchCommand Runner::Impl::record_or_reload(Live& l, api::MatchCommand command, rules::Match after) {
    try {
        return record(l, std::move(command), std::move(after));
    } catch (...) {
        cache.reload(l);
        throw;
    }
}

// Ends, as its player's surrender would, each unfinished match of the profile of the kind
// `kind` that no other player plays, in `tx`: the write that makes its new one. Their
// final records go to `out`.
void Runner::Impl::end_older(store::Tx& tx, const std::string& profile, std::string_view kind, std::vector<api::Match>& out) {
    for (const auto& id : tx.unfinished_matches_of(profile)) {
        const auto row = tx.lock_match(id);
        if (!row || row->finished) continue;
        Live old;
        if (!load(old, *row)) {
            engine::log::error(kLogTarget, "match {} does not read back; a new one does not end it", id);
            continue;
        }
        if (old.record.kind != kind || old.match.phase == Phase::Finished || !old.has_player_seat(profile))
            continue;
        const bool alone = std::all_of(old.seats.begin(), old.seats.end(), [&](const play::Seat& seat) {
            return seat.controller != Controller::Player || seat.record.controllerProfileId == profile;
        });
        if (!alone) continue;
        auto [command, after] = surrendered(old, profile);
        const Taken t = take(old, std::move(command), std::move(after));
        store::MatchRow ended;
        write_taken(tx, old, std::span(&t, 1), {}, ended);
        out.push_back(old.record);
    }
}

}  // namespace zorv_server::matches
