/*
 * Keeps the local match in step with the server's records and commands. match_state turns a record
 * into a State, start_or_resync opens it or refreshes the match already shown, and apply_incoming
 * replays queued commands one at a time under the local rules, with resync replacing the result
 * where it differs from the server's. In the other direction, send_next_command takes jobs from
 * the pending queue, and `sent` holds back the next until it is cleared. The version in
 * OnlineMatch ties both directions together: it tells which entry comes next and goes out with
 * each command.
 */
#include "zorv_game/screen/online/match_sync.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

#include "engine/log.hpp"
#include "zorv_game/net/paths.hpp"
#include "zorv_game/net/wire.hpp"
#include "zorv_rules/palette.hpp"
#include "zorv_rules/replay.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::online {
namespace {

namespace api = zorv_server_api;
namespace palette = zorv_rules::palette;
namespace wire = zorv_rules::wire;
constexpr std::string_view kTarget = "zorv_game::screen::online";

// Paced kinds are the ones a squad gives one after another; the pause lets each be seen.
constexpr std::string_view kPaced[] = {"pass", "undo", "place", "order"};
constexpr float kPace = 0.4f;

bool paced(std::string_view kind) { return std::find(std::begin(kPaced), std::end(kPaced), kind) != std::end(kPaced); }

// An optional "#" and 3, 4, 6 or 8 hex digits; the short forms repeat each digit.
std::optional<engine::ui::Color> read_hex_color(std::string_view text) {
    if (text.starts_with('#')) text.remove_prefix(1);
    const std::size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    // The length check leaves 3 or 4 digits, one per channel, or 6 or 8, two per channel, so the
    // text divides evenly.
    const std::size_t width = n <= 4 ? 1 : 2;
    // Alpha starts at full and is overwritten only when the text has a fourth channel.
    std::array<float, 4> channels{1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 0; i * width < n; ++i) {
        unsigned value = 0;
        const char* first = text.data() + i * width;
        // from_chars stops at the first character that is no hex digit, so a pair such as "1g"
        // parses as 1 without an error; the check on `end` rejects it.
        const auto [end, ec] = std::from_chars(first, first + width, value, 16);
        if (ec != std::errc{} || end != first + width) return std::nullopt;
        // A single digit d means the pair dd, which is 16d + d: f gives 15 * 17 = 255 and 8 gives
        // 136, the same as 88.
        if (width == 1) value *= 17;
        channels[i] = static_cast<float>(value) / 255.0f;
    }
    return engine::ui::Color::srgb(channels[0], channels[1], channels[2], channels[3]);
}

using zorv_game::palette::color_of;
using zorv_game::palette::oklab_of;

std::int32_t clamped_sum(std::int64_t total) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(total, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The replay's match while one plays, else the live one.
rules::Phase shown_phase(const State& state) {
    // The index is used unchecked, so it has to stay within `states` for as long as a playback is
    // set.
    return state.playback ? state.playback->states[state.playback->index].phase : state.match.phase;
}

// track_wait and follow_wait share this test, so they agree on when a wait begins and ends.
bool shown_waiting(const State& state) {
    const rules::Phase phase = shown_phase(state);
    return phase == rules::Phase::AwaitAct || phase == rules::Phase::Upgrade;
}

// Goes by the controller and not by the seat's own profile, so one person can hold several seats;
// an AI seat fails even when `me` controls it.
bool is_human_of(const api::MatchSeat& seat, std::string_view me) { return !seat.ai && seat.controllerProfileId == me; }

// The player plays the squad himself from this client.
bool plays_himself(const State& state, std::size_t team) {
    // The bound comes first because team indexes both arrays. state.online is dereferenced, so
    // this needs an online match.
    return team < 6 && !state.autoplay.flags[team] && !state.online->remote[team];
}

// Applies one server command the way its kind asks; false when the local rules refused it.
// `compare` is cleared for the kinds whose result is taken as it is.
bool replay_kind(State& state, const Incoming& entry, float t, bool& compare) {
    const api::MatchCommand& command = entry.command;
    OnlineMatch& online = *state.online;
    rules::Match& match = state.match;
    const std::string_view kind = command.kind;
    if (kind == "act") {
        // An act is not settled here: the server's state is set aside while the local resolution
        // runs from the present match. apply_incoming takes the held state up on a later call,
        // once busy is false.
        online.held_state = entry.state;
        online.ready.clear();
        state.begin_local_resolution();
        compare = false;
        return true;
    }
    // Outside the upgrade phase an undo takes the server's state whole; during it, the command
    // goes to apply_command below.
    if (kind == "undo" && match.phase != rules::Phase::Upgrade) {
        compare = false;
        auto taken = wire::from_state(entry.state);
        if (!taken) return true;
        // The match before the undo is moved out and kept, since reselect_undone needs it after
        // the new state is in place.
        const rules::Match previous = std::move(match);
        match = std::move(*taken);
        if (state.player_turn()) state.reselect_undone(previous);
        return true;
    }
    if (kind == "pass" || kind == "place" || kind == "order" || kind == "undo")
        return zorv_rules::replay::apply_command(match, command);
    if (kind == "upgrade") {
        const auto robot = command.robot;
        // The robot number comes from the server, optional and signed, so presence, sign and range
        // are checked before it is used as an index. Returning false makes apply_incoming warn and
        // go on to resync.
        if (!robot || *robot < 0 || static_cast<std::size_t>(*robot) >= match.robots.size() || !command.upgrade)
            return false;
        const auto index = static_cast<std::size_t>(*robot);
        const auto node = wire::upgrade_node(match.robots[index].kind, *command.upgrade);
        if (!node || !match.upgrade(index, *node)) return false;
        // Purchases by AI, remote or autoplayed squads leave confirmed_purchase as it was.
        if (plays_himself(state, match.robots[index].team))
            state.confirmed_purchase = ConfirmedPurchase{.robot = index, .node = *node, .time = t};
        return true;
    }
    // Nothing is done locally; `compare` stays true, so the effect arrives through resync.
    if (kind == "surrender") return true;
    if (kind == "next_round") {
        // The ready marks count for one wait. If they stayed, follow_wait could find `me` among
        // them in the next upgrade phase and queue nothing.
        online.ready.clear();
        match.next_round();
        state.upgrades_shown = false;
        return true;
    }
    return false;
}

}  // namespace

std::optional<State> match_state(const api::Match& record, std::string_view me, std::int32_t number) {
    return match_state(record, me, number, autoplay::AUTOPLAY);
}

// Returns nullopt, after logging, when the record's state cannot be read. No existing State is
// touched, so start_or_resync can keep the one it has.
std::optional<State> match_state(const api::Match& record, std::string_view me, std::int32_t number,
                                 bool autoplay) {
    auto converted = wire::from_state(record.state);
    if (!converted) {
        engine::log::error(kTarget, "the server sent a match this client cannot read: {}", converted.error());
        return std::nullopt;
    }
    std::vector<api::MatchSeat> seats = record.seats;
    // Names and schemes are pushed in this order, so they run by ascending team; the stable sort
    // keeps seats of equal team in the record's order.
    std::stable_sort(seats.begin(), seats.end(),
                     [](const api::MatchSeat& a, const api::MatchSeat& b) { return a.team < b.team; });

    State state = State::new_match(static_cast<std::uint32_t>(number), Seats::of(seats, me, autoplay));
    state.tutorial = record.kind == "tutorial";
    state.match = std::move(*converted);
    state.default_kind();

    state.names.clear();
    state.schemes.clear();
    std::vector<palette::Oklab> taken;
    for (const api::MatchSeat& seat : seats) {
        state.names.push_back(seat.tag && !seat.ai ? fmt::format("{} ({})", seat.name, *seat.tag) : seat.name);
        // A colour the palette cannot resolve falls back to the first entry, so each seat still
        // gets a scheme.
        const ColorScheme scheme{palette::primary(seat.primaryColor).value_or(palette::PRIMARY[0]),
                                 palette::secondary(seat.secondaryColor).value_or(palette::SECONDARY[0])};
        taken.push_back(oklab_of(scheme.primary.rgb));
        taken.push_back(oklab_of(scheme.secondary.rgb));
        state.schemes.push_back(scheme);
    }
    const auto creature = read_hex_color(record.creatureColor);
    state.creature_color = creature ? *creature : color_of(palette::farthest(taken));
    std::vector<palette::Oklab> against = taken;
    // The second creature colour has to stand apart from the first as well as from the squads, so
    // the first joins the list before the search.
    against.insert(against.begin(),
                   palette::oklab(state.creature_color.r, state.creature_color.g, state.creature_color.b));
    state.second_creature_color = color_of(palette::farthest(std::move(against)));

    OnlineMatch online;
    for (const api::MatchSeat& seat : seats) {
        // The arrays are indexed by team 0 to 5, the bound plays_himself also uses; a seat outside
        // it is left out.
        if (seat.team < 0 || seat.team > 5) continue;
        online.remote[static_cast<std::size_t>(seat.team)] = !is_human_of(seat, me);
        online.ai[static_cast<std::size_t>(seat.team)] = seat.ai;
    }
    const auto first_human = std::find_if(seats.begin(), seats.end(), [](const api::MatchSeat& s) { return !s.ai; });
    // Among several humans only the client controlling the first human seat in team order gets the
    // flag: with humans on teams 1 and 3, it is the one on team 1.
    online.autoplay = autoplay && first_human != seats.end() && first_human->controllerProfileId == me;
    if (record.state.phase == "finished") {
        std::int64_t total = 0;
        for (const api::MatchSeat& seat : seats)
            if (is_human_of(seat, me)) total += seat.coinsAwarded;
        online.coins = clamped_sum(total);
    }
    // The rating change belongs to the seat's own profile, so this compares profileId, unlike the
    // controller test used for the coins.
    const auto mine = std::find_if(seats.begin(), seats.end(), [&](const api::MatchSeat& s) { return s.profileId == me; });
    if (mine != seats.end()) online.rating_change = mine->ratingChange;

    online.act_deadline = record.actDeadline ? net::wire::unix_seconds(*record.actDeadline) : std::nullopt;
    online.turn_deadline = record.turnDeadline ? net::wire::unix_seconds(*record.turnDeadline) : std::nullopt;
    online.turn_version = record.version;
    online.version = record.version;
    online.id = record.id;
    online.me = std::string(me);
    online.ready = record.readyProfileIds;
    online.lobby_match = record.lobbyId.has_value();
    online.matchmaking = record.kind == "matchmaking";
    state.online = std::move(online);
    return state;
}

// While this is true the local match is still playing something out, and neither apply_incoming
// nor start_or_resync replaces it.
bool busy(const State& state) { return state.staged() || state.match.phase == rules::Phase::Resolving; }

void start_or_resync(Online& online, State& state, title::Screen& page, const api::Match& record) {
    if (!online.profile) return;
    const std::string me = online.profile->id;
    const bool shown = page == title::Screen::Online || page == title::Screen::Replay;
    if (state.online && state.online->id == record.id && shown) {
        OnlineMatch& held = *state.online;
        held.take_turn(record);
        // The record's state is taken only when it is newer and nothing is left to play. Otherwise
        // queued commands or a held state would later be applied on top of a match that already
        // includes them.
        if (record.version > held.version && held.incoming.empty() && !busy(state) && !held.held_state) {
            if (auto taken = wire::from_state(record.state)) {
                held.version = record.version;
                held.sent.reset();
                held.takes += 1;
                state.match = std::move(*taken);
            }
        }
        return;
    }
    auto opened = match_state(record, me, static_cast<std::int32_t>(state.number) + 1);
    if (!opened) return;
    // A lobby match gets no link of its own, and an earlier match link is dropped; badge_for then
    // falls back to the lobby link.
    if (record.lobbyId)
        online.match_link.reset();
    else
        online.match_link = net::live::LiveLink::follow(online.client, net::client::paths::match_live(record.id),
                                                        online.link_timing);
    // Read before the next line moves the contents of `opened` away.
    online.last_map = opened->match.map;
    state = std::move(*opened);
    page = title::Screen::Online;
}

// Compares in the server's format, so a difference that to_state does not carry goes unnoticed.
// True means the local match was replaced; false covers both equal states and a server state that
// cannot be read, where the local one is kept.
bool resync(rules::Match& local, const api::MatchState& server) {
    if (wire::to_state(local) == server) return false;
    engine::log::warn(kTarget, "this client's rules state differs from the server's; taking the server's");
    auto taken = wire::from_state(server);
    if (!taken) {
        engine::log::error(kTarget, "the server's state cannot be read: {}", taken.error());
        return false;
    }
    local = std::move(*taken);
    return true;
}

void apply_incoming(State& state, float t) {
    if (!state.online || busy(state) || state.playback) return;
    OnlineMatch& online = *state.online;
    // Only a paced command that follows another too soon waits: after one at 10.0 seconds, a
    // "place" at 10.3 stays queued and passes at 10.5. Other kinds are not delayed.
    if (!online.incoming.empty() && paced(online.incoming.front().command.kind) && online.last_paced &&
        t - *online.last_paced < kPace)
        return;
    if (online.held_state) {
        const api::MatchState held = std::move(*online.held_state);
        // Moving the contents out leaves the optional engaged, so without this reset the same act
        // would count as held again. It is settled before the next command, which builds on the
        // state after the act.
        online.held_state.reset();
        if (resync(state.match, held)) online.takes += 1;
    }
    if (online.incoming.empty()) return;
    const Incoming entry = std::move(online.incoming.front());
    online.incoming.pop_front();
    if (paced(entry.command.kind)) online.last_paced = t;

    // Versions rise by one per command: at version 7 only 8 can be replayed. For an entry at 9 the
    // commands between are unknown here, so its own state is taken whole.
    if (entry.version != online.version + 1) {
        engine::log::warn(kTarget, "missed match commands; taking the server's state at version {}", entry.version);
        online.version = entry.version;
        // The answer to the command in flight is older now and would be dropped; without this
        // the player's further orders would wait for another squad's command.
        online.sent.reset();
        if (auto taken = wire::from_state(entry.state)) {
            state.match = std::move(*taken);
            online.takes += 1;
        }
        return;
    }
    online.version = entry.version;
    online.sent.reset();

    bool compare = true;
    // A refused command goes on to resync after the warning. Kinds that cleared `compare` leave
    // here, since an act is still resolving and an undo has already taken the server's state.
    if (!replay_kind(state, entry, t, compare))
        engine::log::warn(kTarget, "could not replay command {} ({}); taking the server's state", entry.version,
                          entry.command.kind);
    else if (!compare)
        return;
    if (resync(state.match, entry.state)) state.online->takes += 1;

    // Runs after resync so that the selection is judged against the final match.
    if (state.match.phase == rules::Phase::Deploy) {
        state.default_kind();
    } else if (state.selected && !state.match.can_take_slot(*state.selected)) {
        state.clear_selection();
    }
}

void follow_wait(State& state, double now) {
    if (!state.online) return;
    OnlineMatch& online = *state.online;
    const bool waiting = shown_waiting(state);
    // wait_started doubles as the mark that this wait was handled, so further calls during the
    // same wait end here and the job below is queued at most once per wait.
    if (waiting == online.wait_started.has_value()) return;
    if (!waiting) {
        online.wait_started.reset();
        return;
    }
    online.wait_started = std::max(now, 0.0);
    if (shown_phase(state) != rules::Phase::Upgrade) return;
    const auto is_ready = [](const MatchJob& job) { return job.variant == MatchJob::Ready; };
    if (state.collect_player_seats().empty() || state.out_of_match()) return;
    if (std::find(online.ready.begin(), online.ready.end(), online.me) != online.ready.end()) return;
    // A ready job may be queued or in flight before `me` appears in the ready list; looking in
    // both places avoids a second one.
    if ((online.sent && is_ready(*online.sent)) || std::any_of(online.pending.begin(), online.pending.end(), is_ready))
        return;
    online.pending.push_back(MatchJob::watched());
}

void send_next_command(State& state, Online& online) {
    if (!state.online || state.online->sent || state.online->pending.empty()) return;
    OnlineMatch& match = *state.online;
    MatchJob command = match.pending.front();
    match.pending.erase(match.pending.begin());
    // The copy in `sent` holds back the rest of the queue until an applied command or a newer
    // record clears it.
    match.sent = command;
    online.send(Job{Job::Command{.match_id = match.id, .command = std::move(command), .expected_version = match.version}});
}

void VolumeSaver::step(bool changed, double now, const audio::Mixer& mixer, Online& online) {
    // Each change pushes the deadline on, so changes at 5.0 and 5.6 lead to one save, on the first
    // call at 6.6 or later. step must therefore also be called when nothing changed.
    if (changed) deadline = now + 1.0;
    if (!deadline || now < *deadline) return;
    deadline.reset();
    if (!online.profile) return;
    api::Profile& profile = *online.profile;
    // A volume moved back to its stored value sends nothing. The profile is updated before any
    // reply, so the next comparison is with what was last sent.
    if (profile.musicVolume == mixer.music && profile.effectsVolume == mixer.effects) return;
    profile.musicVolume = mixer.music;
    profile.effectsVolume = mixer.effects;
    online.send(Job{Job::SaveVolumes{.profile_id = profile.id, .music_volume = mixer.music, .effects_volume = mixer.effects}});
}

void replay_commands(engine::Res<engine::Time> time, engine::ResMut<State> state) {
    // Most frames hold nothing to apply; those leave the State unmarked.
    if (!state->online || (state->online->incoming.empty() && !state->online->held_state)) return;
    apply_incoming(state.write(), time->elapsed_secs());
}

void track_wait(engine::ResMut<State> state) {
    if (!state->online) return;
    // Tested through read access first, so the State is marked as written only when a wait begins
    // or ends.
    if (shown_waiting(*state) == state->online->wait_started.has_value()) return;
    follow_wait(state.write(), wall_seconds());
}

void send_match_commands(engine::ResMut<State> state, engine::ResMut<Online> online) {
    if (!state->online || state->online->sent || state->online->pending.empty()) return;
    send_next_command(state.write(), online.write());
}

void save_volumes(engine::Res<audio::Mixer> mixer, engine::Res<engine::Time> time, engine::ResMut<Online> online,
                  engine::Local<VolumeSaver> saver) {
    // The mixer's first appearance also counts as a change, so is_added is excluded to keep it
    // from starting a save.
    saver->step(mixer.is_changed() && !mixer.is_added(), time->elapsed_secs_f64(), *mixer, *online);
}

}  // namespace zorv_game::screen::online
