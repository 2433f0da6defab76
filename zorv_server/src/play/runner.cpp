// The match runner: matches cached in memory, each behind its own lock and checked against
// its stored row before it is used; a store write per accepted command, its events kept in the
// same transaction; a small pool that plays computer seats and fires the waits through the
// stored timers, which one server instance at a time holds.

#include <fmt/format.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "engine/log.hpp"
#include "engine/thread_name.hpp"
#include "play/runner_impl.hpp"
#include "server_records/json.hpp"
#include "server_records/live.hpp"
#include "server_records/lobby.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_server::matches {

namespace wire = zorv_rules::wire;
using namespace running;

namespace {

// Workers mostly wait, for their matches' write turns behind the requests': enough of them
// that the computers keep up on few cores.
constexpr unsigned kWorkers = 16;

const ApiError kFinished{409, "match_finished", "The match is over."};
const ApiError kNotWaiting{409, "not_waiting", "The match is not waiting for players to be ready."};
const ApiError kSurrendered{409, "surrendered", "You surrendered this match."};

ApiError stale(std::int64_t expected, std::int64_t version) {
    return {409, "version_mismatch",
            fmt::format("The match has moved on: it is at version {}, not {}.", version, expected)};
}
ApiError refused(const std::string& sentence) { return {422, "command_refused", sentence}; }
ApiError not_your_squad(std::int32_t team) {
    return {403, "not_your_squad", fmt::format("You do not command squad {}.", team)};
}

}  // namespace

Runner::Impl::Impl(std::shared_ptr<store::Store> store_, std::shared_ptr<const Clock> clock_, live::Hub& hub_,
                   RunnerOptions options_)
    : store(std::move(store_)), clock(std::move(clock_)), hub(hub_), options(options_), relay(*store, hub, clock),
      timers(*store, clock, options, instance, [this](const store::TimerRow& t) { return fire(t); },
             [this] { keep(); }) {
    listening = store->listen([this](std::string_view payload) {
        if (payload == kTimersDue) timers.ask_claim();
    });
}

Runner::Impl::~Impl() { store->unlisten(listening); }

void Runner::Impl::tell_finished() {
    std::vector<api::Match> out;
    {
        std::lock_guard lock(ended_mutex);
        out.swap(ended);
    }
    if (out.empty()) return;
    std::vector<std::function<void(const api::Match&)>> hooks;
    {
        std::lock_guard lock(hook_mutex);
        hooks = finished_hooks;
    }
    for (const auto& m : out)
        for (const auto& hook : hooks) hook(m);
}

// Runs `work` under the lock of a match the profile has a seat in, brought up to date
// first; where writes take turns at one writer, what it changed and what the match then does
// by itself at once are stored in one write before the reply (elsewhere each write goes at
// once, and a worker answers). Then tells who waits on ended matches. `open` refuses a finished
// match, and a seat the profile does not play.
template <class F>
auto Runner::Impl::for_player(std::string_view match_id, std::string_view profile_id, bool open, F&& work)
    -> decltype(work(*this, std::declval<Live&>())) {
    auto found = cache.seated(match_id, profile_id);
    if (!found) return std::unexpected(found.error());
    Live& l = **found;
    using Out = decltype(work(*this, l));
    Out out = cache.locked(l, [&]() -> Out {
        if (open && (l.done || l.match.phase == Phase::Finished)) return std::unexpected(kFinished);
        if (open && !l.has_player_seat(profile_id)) return std::unexpected(kNotYours);
        if (store->one_writer()) l.advancing.emplace();
        struct Answering {
            Live& l;
            ~Answering() { l.advancing.reset(); }
        } answering{l};
        Out out = work(*this, l);
        if (out && l.advancing) answer(l);
        return out;
    });
    tell_finished();
    return out;
}

Runner::Runner(std::shared_ptr<store::Store> store, std::shared_ptr<const Clock> clock, live::Hub& hub,
               RunnerOptions options)
    : impl_(std::make_unique<Impl>(std::move(store), std::move(clock), hub, options)) {}

Runner::~Runner() { stop(); }

std::string Runner::channel(std::string_view match_id) { return "match/" + std::string(match_id); }

void Runner::start() {
    Impl& s = *impl_;
    // Every unfinished match gets looked at once: a database from before the stored timers
    // holds matches that have none.
    s.with_write([&](store::Tx& tx) {
        const std::int64_t now = s.now_ms();
        for (const auto& id : tx.unfinished_matches()) tx.schedule_timer(running::timer_name(id), now);
    });
    unsigned n = s.options.workers ? s.options.workers : std::max(kWorkers, engine::thread::processors());
    s.timers.start(n);
}

void Runner::stop() {
    Impl& s = *impl_;
    if (!s.timers.stop()) return;
    // What this instance held is for the others to claim at once, not when the leases end; the
    // links it served are closed for them.
    s.waits.presence().close_all();
    try {
        const auto links = s.waits.presence().batch();
        s.with_write([&](store::Tx& tx) {
            tx.release_timers(s.instance);
            s.waits.write_presence(tx, links, s.now_ms());
        });
        s.waits.presence().written(links);
    } catch (const std::exception& e) {
        engine::log::error(kLogTarget, "the timers held could not be let go: {}", e.what());
    }
}

std::expected<api::Match, ApiError> Runner::create(NewMatch plan) {
    Impl& s = *impl_;
    auto l = std::make_shared<Live>();
    const std::string now = rfc3339(s.clock->now());
    api::Match& r = l->record;
    r.id = new_id();
    r.kind = plan.kind;
    r.lobbyId = plan.lobby_id;
    r.playlistId = plan.playlist_id;
    r.createdAt = r.updatedAt = now;
    r.seed = std::to_string(plan.seed);
    r.status = "active";
    r.turnSeconds = plan.turn_seconds;
    r.actWaitSeconds = plan.act_wait_seconds;
    r.upgradeWaitSeconds = plan.upgrade_wait_seconds;
    r.version = 0;
    r.state = wire::to_state(plan.match);
    // What the clients, storage and a restart rebuild is the match of the state, so that is
    // the one the rules play on: a field the state does not carry can never tell them apart.
    auto carried = wire::from_state(r.state);
    if (!carried)
        return std::unexpected(ApiError::bad_request("the match cannot be hosted: " + carried.error()));
    l->match = std::move(*carried);
    std::vector<std::string> profiles;
    for (auto& seat : plan.seats) {
        play::Seat p;
        p.record = seat.record;
        p.controller = seat.trainer    ? Controller::Trainer
                       : seat.computer ? Controller::Computer
                                       : Controller::Player;
        p.difficulty = static_cast<play::Difficulty>(std::min<std::uint8_t>(seat.difficulty, 2));
        r.seats.push_back(p.record);
        l->rt.seats.push_back({seat.account_id, std::string(controller_name(p.controller)),
                               std::string(kDifficulties[static_cast<std::size_t>(p.difficulty)]), false});
        if (p.controller == Controller::Player || seat.record.profileId) {
            const std::string profile =
                seat.record.profileId ? *seat.record.profileId : seat.record.controllerProfileId;
            if (!profile.empty() && std::find(profiles.begin(), profiles.end(), profile) == profiles.end())
                profiles.push_back(profile);
        }
        l->seats.push_back(std::move(p));
    }
    r.creatureColor = play::creature_color(l->seats);
    l->rt.startedAt = s.now_ms();
    if (plan.turn_seconds > 0 && l->match.phase == Phase::Deploy)
        l->rt.deploySince = l->rt.startedAt;
    l->rt.gateUntil =
        *l->rt.startedAt + std::chrono::duration_cast<std::chrono::milliseconds>(s.options.join_grace).count();
    // A lobby's players follow its link already, and that link carries the match.
    l->rt.joined = plan.lobby_id.has_value();
    std::string initial;
    r.state.serialize(initial);
    // The first state, stored once: the row and the events name it.
    l->state_json = initial;
    api::Match reply;
    std::vector<api::Match> replaced;
    {
        std::lock_guard lock(l->mutex);
        stamp(*l, *s.clock);
        const store::MatchRow row = row_of(*l);
        reply = l->record;
        // Told in the transaction that makes it, so no client hears a command of a match it
        // has not been told of; a lobby's players hear it on the lobby's link.
        const RecordEvent started = record_event(api::live_type::match_started, *l);
        s.starts.write(plan.one_per_player.value_or(""), [&](store::Tx& tx) {
            replaced.clear();
            if (plan.in_same_write) plan.in_same_write(tx, reply);
            if (plan.one_per_player) s.end_older(tx, *plan.one_per_player, plan.kind, replaced);
            if (!tx.insert_match(row, initial, profiles)) throw store::Failure("a match id came up twice");
            s.tell(tx, *l, started);
            for (const auto& seat : l->rt.seats)
                if (seat.accountId) s.post(tx, "matchmaking/" + *seat.accountId, *l, started);
            s.wake(tx, *l);
            if (plan.after_stored) plan.after_stored(tx, reply);
        });
        l->stored = row;
        s.take_claimed(*l);
    }
    // The matches it ended are read from storage from now on, as any finished match is.
    s.cache.add(reply.id, l, replaced);
    if (!replaced.empty()) {
        s.commands.fetch_add(replaced.size(), std::memory_order_relaxed);
        s.finished.fetch_add(replaced.size(), std::memory_order_relaxed);
        {
            std::lock_guard lock(s.ended_mutex);
            s.ended.insert(s.ended.end(), replaced.begin(), replaced.end());
        }
        s.tell_finished();
    }
    return reply;
}

std::expected<api::Match, ApiError> Runner::read(std::string_view match_id, std::string_view profile_id) {
    auto l = impl_->cache.seated(match_id, profile_id);
    if (!l) return std::unexpected(l.error());
    return impl_->cache.locked(**l, [&] { return (*l)->record; });
}

std::string CommandResult::json() const {
    api::MatchCommandResult result;
    result.command = command;
    result.version = version;
    std::string out;
    result.serialize(out, state_json);
    return out;
}

std::string MatchReply::json() const {
    std::string out;
    if (state_json.empty())
        match.serialize(out);
    else
        match.serialize(out, state_json);
    return out;
}

namespace {

// The record as a mark's reply carries it: its state left out where the text stands for it.
MatchReply reply_of(Live& l) {
    MatchReply out;
    if (l.state_json.empty()) {
        out.match = l.record;
        return out;
    }
    api::MatchState state = std::move(l.record.state);
    struct Back {
        Live& l;
        api::MatchState& state;
        ~Back() { l.record.state = std::move(state); }
    } back{l, state};
    out.match = l.record;
    out.state_json = l.state_json;
    return out;
}

}  // namespace

std::expected<CommandResult, ApiError> Runner::submit(
    std::string_view match_id, std::string_view profile_id, api::MatchCommand command,
    std::optional<std::int64_t> expected_version) {
    return impl_->for_player(
        match_id, profile_id, true,
        [&](Impl& s, Live& l) -> std::expected<CommandResult, ApiError> {
            if (l.surrendered(profile_id)) return std::unexpected(kSurrendered);
            if (expected_version && *expected_version != l.record.version)
                return std::unexpected(stale(*expected_version, l.record.version));
            constexpr std::string_view kVerbs[] = {"place", "order", "pass", "undo", "upgrade"};
            if (std::find(std::begin(kVerbs), std::end(kVerbs), command.kind) == std::end(kVerbs))
                return std::unexpected(
                    refused(fmt::format("players do not send {} commands", wire::quoted_form(command.kind))));
            command.actorProfileId = std::string(profile_id);
            const rules::Match& m = l.match;

            // The squad the command acts for, and that the caller plays it.
            std::optional<std::size_t> team;
            if (command.kind == "undo") {
                if (m.phase == Phase::Upgrade) {
                    const auto t = command.acting_team();
                    if (!t) return std::unexpected(refused("an undo in the upgrade phase names its squad"));
                    team = static_cast<std::size_t>(*t);
                } else {
                    team = m.active_team();
                }
            } else if (command.kind == "upgrade") {
                const auto robot = command.acting_robot();
                if (robot && static_cast<std::size_t>(*robot) < m.robots.size())
                    team = m.robots[static_cast<std::size_t>(*robot)].team;
            } else if (m.phase == Phase::Deploy || m.phase == Phase::Command) {
                team = m.active_team();
            }
            if (team && !l.controls(profile_id, *team))
                return std::unexpected(not_your_squad(static_cast<std::int32_t>(*team)));
            if (team) {
                if (const play::Seat* seat = l.seat_of(*team); seat && seat->surrendered)
                    return std::unexpected(refused(fmt::format("squad {} has surrendered", *team)));
            }

            std::optional<play::Applied> applied;
            if (command.kind == "undo" && m.phase != Phase::Upgrade) {
                // Takes back the last command of the squad's run in this command phase.
                const std::size_t slot = m.slot, length = m.order.size();
                const bool continues = m.phase == Phase::Command && slot > 0 &&
                                       (slot >= length || m.order[slot] == m.order[slot - 1]);
                if (!continues || !l.rt.can_undo())
                    return std::unexpected(refused("there is nothing of this turn to take back"));
                auto previous = l.rt.undo.empty() ? s.state_at(l, l.rt.undoVersions.back())
                                                  : wire::from_state(l.rt.undo.back());
                if (!previous) throw store::Failure("an undo state does not read back: " + previous.error());
                command.team = static_cast<std::int32_t>(*team);
                if (l.rt.undo.empty())
                    l.rt.undoVersions.pop_back();
                else
                    l.rt.undo.pop_back();
                // Copies: when another instance moved the match on first, this runs again.
                applied = play::Applied{command, std::move(*previous)};
            } else {
                auto result = play::apply(m, command);
                if (!result) return std::unexpected(refused(result.error()));
                applied = std::move(*result);
                applied->command.actorProfileId = std::string(profile_id);
                s.note_command(l, applied->command, applied->match);
            }
            CommandResult out;
            out.command = s.record_or_reload(l, std::move(applied->command), std::move(applied->match));
            out.version = l.record.version;
            // The command's own state, made as it was stored.
            out.state_json = l.state_json.empty() ? api::json::write(l.record.state) : l.state_json;
            return out;
        });
}

std::expected<MatchReply, ApiError> Runner::ready(std::string_view match_id, std::string_view profile_id,
                                                  std::optional<std::int64_t> expected_version) {
    return impl_->for_player(match_id, profile_id, true,
                             [&](Impl& s, Live& l) -> std::expected<MatchReply, ApiError> {
                                 // A squad given up has no say in when the round plays.
                                 if (l.surrendered(profile_id)) return std::unexpected(kSurrendered);
                                 if (expected_version && *expected_version != l.record.version)
                                     return std::unexpected(stale(*expected_version, l.record.version));
                                 if (l.match.phase != Phase::AwaitAct && l.match.phase != Phase::Upgrade)
                                     return std::unexpected(kNotWaiting);
                                 auto& marks = l.record.readyProfileIds;
                                 if (std::find(marks.begin(), marks.end(), profile_id) == marks.end()) {
                                     // The ready wait runs from the first mark: until then the
                                     // others may still be watching the orders play.
                                     if (l.match.phase == Phase::AwaitAct && marks.empty()) {
                                         l.rt.readyCap.reset();
                                         if (l.record.actWaitSeconds > 0)
                                             l.rt.actDeadline =
                                                 s.now_ms() + std::int64_t{l.record.actWaitSeconds} * 1000;
                                     }
                                     marks.emplace_back(profile_id);
                                     s.save(l, api::live_type::match_ready);
                                 }
                                 return reply_of(l);
                             });
}

std::expected<MatchReply, ApiError> Runner::watched(std::string_view match_id, std::string_view profile_id) {
    return impl_->for_player(
        match_id, profile_id, false, [&](Impl& s, Live& l) -> std::expected<MatchReply, ApiError> {
            if (!l.done && l.has_player_seat(profile_id) &&
                std::find(l.rt.watched.begin(), l.rt.watched.end(), profile_id) == l.rt.watched.end()) {
                l.rt.watched.emplace_back(profile_id);
                s.save(l);
            }
            return reply_of(l);
        });
}

std::expected<api::Match, ApiError> Runner::surrender(std::string_view match_id,
                                                      std::string_view profile_id) {
    return impl_->for_player(
        match_id, profile_id, true, [&](Impl& s, Live& l) -> std::expected<api::Match, ApiError> {
            if (l.surrendered(profile_id)) return std::unexpected(kSurrendered);
            auto [command, after] = surrendered(l, profile_id);
            s.record_or_reload(l, std::move(command), std::move(after));
            return l.record;
        });
}

std::expected<api::MatchReplay, ApiError> Runner::replay(std::string_view match_id,
                                                         std::string_view profile_id) {
    Impl& s = *impl_;
    auto found = s.cache.seated(match_id, profile_id);
    if (!found) return std::unexpected(found.error());
    api::MatchReplay out;
    out.match = s.cache.locked(**found, [&] { return (*found)->record; });
    auto tx = s.store->begin(store::Mode::Read);
    const auto initial = tx->initial_state(match_id);
    if (!initial) return std::unexpected(kNotYours);
    auto state = api::read_match_state_json(*initial);
    if (!state)
        throw store::Failure(
            fmt::format("match {}'s first state does not read back: {}", match_id, state.error()));
    out.initialState = std::move(*state);
    for (const auto& row : tx->commands(match_id)) {
        if (row.sequence > out.match.version) break;  // made after the record was read
        auto command = api::read_match_command_json(row.command);
        auto after = api::read_match_state_json(row.state);
        if (!command || !after)
            throw store::Failure(
                fmt::format("match {}'s step {} does not read back", match_id, row.sequence));
        out.steps.push_back({std::move(*command), std::move(*after)});
    }
    return out;
}

void Runner::joined(std::string_view channel_name) {
    Impl& s = *impl_;
    constexpr std::string_view kPrefix = "match/";
    if (!channel_name.starts_with(kPrefix)) return;
    // Kept with the match, so the instance that plays its computers knows, whichever it is; on
    // the runner's threads, as the link that joins waits for nothing of it.
    const auto keep = [&s, id = std::string(channel_name.substr(kPrefix.size()))] {
        try {
            auto l = s.cache.find_or_load(id);
            if (!l) return;
            s.cache.locked(*l, [&] {
                if (l->rt.joined || l->done) return;
                l->rt.joined = true;
                s.save(*l);
            });
        } catch (const std::exception& e) {
            engine::log::error(kLogTarget, "match {}: the join of a live link was not kept: {}", id, e.what());
        }
    };
    if (!s.timers.post(keep)) keep();
}

std::uint64_t Runner::link_opened(std::string_view channel_name, std::string_view account_id) {
    // Only the links a match's players follow it on tell whether they are still there.
    if (!channel_name.starts_with("match/") && !channel_name.starts_with("lobby/")) return 0;
    return impl_->waits.presence().opened(channel_name, account_id);
}

void Runner::link_closed(std::uint64_t handle) {
    if (handle != 0) impl_->waits.presence().closed(handle);
}

void Runner::on_finished(std::function<void(const api::Match&)> hook) {
    std::lock_guard lock(impl_->hook_mutex);
    impl_->finished_hooks.push_back(std::move(hook));
}

void Runner::on_timer(std::string prefix, TimerHook fire) {
    impl_->timers.on_timer(std::move(prefix), std::move(fire));
}

void Runner::poke() { impl_->timers.ask_claim(); }

bool Runner::settle(std::chrono::milliseconds limit) {
    Impl& s = *impl_;
    // The links closed meanwhile wake their matches, as the keeper would within a second.
    s.waits.flush_presence();
    return s.timers.settle(limit);
}

const RunnerOptions& Runner::options() const { return impl_->options; }
live::Relay& Runner::relay() { return impl_->relay; }
const std::string& Runner::instance() const { return impl_->instance; }

Counts Runner::counts() const {
    Counts c;
    c.commands = impl_->commands.load();
    c.finished = impl_->finished.load();
    c.live = impl_->cache.size();
    return c;
}

}  // namespace zorv_server::matches
