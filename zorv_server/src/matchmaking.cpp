/*
 * Holds searching players in one line per playlist, takes out groups whose ratings lie close
 * enough, and has their matches stored. search() puts a player in line, takes the groups due under
 * the mutex and makes their matches with it released; the worker thread does the same for groups
 * that come due through waiting. A player taken from a line stays in `making` until the match is
 * stored, and after that usually has an entry in `announcements`, so joined() can answer a link
 * that arrives at any of these moments. Messages are gathered under the mutex and sent after it is
 * released.
 */
#include "matchmaking.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "engine/log.hpp"
#include "lobbies.hpp"
#include "match_play.hpp"
#include "server_records/json.hpp"
#include "server_records/live.hpp"
#include "server_records/requests.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_server::matchmaking {

namespace api = zorv_server_api;
namespace json = zorv_server_api::json;
namespace rules = zorv_rules::rules;
namespace wire = zorv_rules::wire;

namespace {

constexpr std::string_view kLogTarget = "zorv_server::matchmaking";
constexpr std::string_view kPrefix = "matchmaking/";

// Two players meet when their ratings differ by no more than both windows allow; a window opens
// at the base and widens every second of the wait.
constexpr std::int64_t kWindowBase = 100;
constexpr std::int64_t kWindowPerSecond = 25;
// A player whose link joins up to this long after their match was made still hears of it.
constexpr std::chrono::seconds kAnnounceFor{60};
// Computer seats play at this level in matchmaking.
constexpr std::uint8_t kComputerDifficulty = 1;

const ApiError kNoProfile{404, "no_profile", "Create a profile first."};
const ApiError kNoSquad{409, "no_squad", "Make a squad in the hangar first."};
const ApiError kNotYourSquad{403, "forbidden", "That squad is not yours."};
const ApiError kUnknownPlaylist{404, "unknown_playlist", "This server has no such playlist."};
const ApiError kBusy{503, "server_busy", "The server is busy; try again in a moment."};
const ApiError kInLobby{409, "already_in_lobby",
                        "You have a seat in a lobby; leave it to search for a match."};

struct Waiting {
    Seeker seeker;
    Time since;
    std::string started_at;
};

struct Line {
    // Not owned: it points at the row handed to search(), which must outlive the line.
    const playlists::Row* playlist = nullptr;
    std::vector<Waiting> waiting;  // in the order they came
};

// A match to make: the players taken from a line, the seats past them go to the computer.
struct Group {
    const playlists::Row* playlist = nullptr;
    std::vector<Waiting> players;
};

// Only whole seconds count, so after 10.9 seconds the window is 100 + 25 * 10 = 350. A clock set
// back counts as no wait, which keeps the window from falling below the base.
std::int64_t window(const Waiting& w, Time now) {
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(now - w.since).count();
    return kWindowBase + kWindowPerSecond * std::max<std::int64_t>(waited, 0);
}

// The narrower window decides. Ratings 1000 and 1180 lie 180 apart and meet once the later player
// has waited 4 seconds (100 + 25 * 4 = 200), however long the other has waited.
bool meet(const Waiting& a, const Waiting& b, Time now) {
    const std::int64_t apart = std::abs(static_cast<std::int64_t>(a.seeker.rating) - b.seeker.rating);
    return apart <= std::min(window(a, now), window(b, now));
}

// The players of the line's next match, by place in line: the first whose group fills, or else
// the first whose wait is over, with whoever meets them. None when no match is due.
std::optional<std::vector<std::size_t>> next_group(const Line& line, Time now, std::chrono::seconds wait) {
    const auto& w = line.waiting;
    const auto wanted = static_cast<std::size_t>(std::max(line.playlist->players, 1));
    std::optional<std::vector<std::size_t>> overdue;
    for (std::size_t anchor = 0; anchor < w.size(); ++anchor) {
        std::vector<std::size_t> group{anchor};
        // Starts at the front of the line, not behind the anchor, so those who came first are
        // tried first. A candidate must meet everyone already in the group: with fresh ratings
        // 1000, 1090, 1180 and 1050 and three wanted, the first takes the second, passes over the
        // third (180 from 1000) and is complete with the fourth.
        for (std::size_t j = 0; j < w.size() && group.size() < wanted; ++j) {
            if (j == anchor) continue;
            if (std::all_of(group.begin(), group.end(), [&](std::size_t g) { return meet(w[g], w[j], now); }))
                group.push_back(j);
        }
        // A full group wins at once, even over an earlier anchor whose wait has ended.
        if (group.size() == wanted) return group;
        // Only the first overdue anchor is kept, with the part of a group it could gather,
        // possibly itself alone. A wait of zero makes each search overdue at once.
        if (!overdue && w[anchor].since + wait <= now) overdue = std::move(group);
    }
    return overdue;
}

// A "matchmaking" event; without a search it tells the player there is none.
std::string search_text(const std::optional<api::MatchmakingSearch>& search) {
    api::LiveEvent event;
    event.type = std::string(api::live_type::matchmaking);
    event.search = search;
    std::string out;
    event.serialize(out);
    return out;
}

std::string started_text(const api::Match& match) {
    api::LiveEvent event;
    event.type = std::string(api::live_type::match_started);
    event.match = match;
    std::string out;
    event.serialize(out);
    return out;
}

// Seats the players in the group's order and the computers after them. `kinds` grows in step with
// the seats, so its entry i is the squad of seat i. Faults are thrown; make() catches them and
// ends the searches.
matches::NewMatch new_match(const Group& group) {
    const playlists::Row& row = *group.playlist;
    const auto rules = playlists::rules_of(playlists::record(row));
    // The playlists' own test holds every row to the client's preview; a miss is a fault here.
    if (!rules) throw std::logic_error(fmt::format("playlist {} does not read: {}", row.id, rules.error()));
    matches::NewMatch plan;
    plan.kind = "matchmaking";
    plan.playlist_id = std::string(row.id);
    plan.seed = play::fresh_seed();
    std::vector<std::array<rules::Kind, 3>> kinds;
    for (const auto& w : group.players) {
        auto seat = play::player_seat(w.seeker.profile, static_cast<std::int32_t>(plan.seats.size()), plan.seats);
        seat.record.squadId = w.seeker.squad_id;
        seat.account_id = w.seeker.account_id;
        plan.seats.push_back(std::move(seat));
        kinds.push_back(w.seeker.kinds);
    }
    // With four squads and two players this adds "Computer 1" as team 2 and "Computer 2" as team
    // 3: the names count from 1, the teams go on from the last player.
    for (std::size_t number = 1; plan.seats.size() < rules->squads; ++number) {
        const std::size_t team = plan.seats.size();
        auto seat = play::computer_seat(fmt::format("Computer {}", number), static_cast<std::int32_t>(team), plan.seats);
        seat.difficulty = kComputerDifficulty;
        plan.seats.push_back(std::move(seat));
        kinds.push_back(play::computer_squad(plan.seed, team));
    }
    auto match = playlists::build(*rules, plan.seed, kinds);
    if (!match) throw std::logic_error(fmt::format("playlist {} builds no match: {}", row.id, match.error()));
    plan.match = std::move(*match);
    plan.turn_seconds = rules->turn_seconds;
    plan.act_wait_seconds = rules->act_wait_seconds;
    plan.upgrade_wait_seconds = rules->upgrade_wait_seconds;
    return plan;
}

}  // namespace

// The state shared by the request threads and the worker. The helpers counts, take_out, due,
// any_due and next_wake expect the mutex to be held; make() locks it itself and must be called
// without it.
struct Matchmaker::Impl {
    Impl(std::shared_ptr<const Clock> clock_, live::Hub& hub_, matches::Runner& runner_,
         std::chrono::seconds wait_)
        : clock(std::move(clock_)), hub(hub_), runner(runner_), wait(wait_) {}

    std::shared_ptr<const Clock> clock;
    live::Hub& hub;
    matches::Runner& runner;
    std::chrono::seconds wait;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, Line, std::less<>> lines;  // by playlist id
    // Made matches not yet told to a player whose link was not there: the event and until when.
    std::map<std::string, std::pair<std::string, Time>, std::less<>> announcements;  // by account
    // Players whose match is being made, and those of them whose link joined meanwhile.
    std::set<std::string, std::less<>> making, joined_while_making;
    // Rounds of work() and calls of search() that may still be making matches. Players taken out
    // are in no line by then, so settle() needs this to know that work is left.
    unsigned busy = 0;
    bool stopping = false;
    std::thread thread;

    // The counts every player still in the line hears.
    std::vector<Event> counts(const Line& line) const {
        std::vector<Event> out;
        for (const auto& w : line.waiting) {
            const api::MatchmakingSearch s{std::nullopt, std::string(line.playlist->id),
                                           static_cast<std::int32_t>(line.waiting.size()), w.started_at};
            out.push_back({channel(w.seeker.account_id), search_text(s)});
        }
        return out;
    }

    // Takes the account out of every line; the lines it left, with their counts, go to `events`.
    std::optional<Waiting> take_out(std::string_view account, std::vector<Event>& events) {
        std::optional<Waiting> was;
        for (auto it = lines.begin(); it != lines.end();) {
            auto& w = it->second.waiting;
            const auto found = std::find_if(w.begin(), w.end(),
                                            [&](const Waiting& x) { return x.seeker.account_id == account; });
            if (found != w.end()) {
                was = std::move(*found);
                w.erase(found);
                auto more = counts(it->second);
                events.insert(events.end(), std::make_move_iterator(more.begin()),
                              std::make_move_iterator(more.end()));
            }
            // Empty lines are dropped, here and in due(), so a playlist found in the map has
            // somebody waiting.
            it = w.empty() ? lines.erase(it) : std::next(it);
        }
        return was;
    }

    // Every match due now, its players taken out of their lines; the counts of what is left go
    // to `events`.
    std::vector<Group> due(Time now, std::vector<Event>& events) {
        std::vector<Group> out;
        for (auto it = lines.begin(); it != lines.end();) {
            Line& line = it->second;
            bool took = false;
            // One line can give several matches: six close players in a playlist for two make
            // three. The search starts afresh each time, because taking players out shifts the
            // places.
            while (const auto group = next_group(line, now, wait)) {
                Group g{line.playlist, {}};
                for (const std::size_t i : *group) {
                    // Marked before the mutex is released, so joined() does not mistake a player
                    // who has left the line for one without a search.
                    making.insert(line.waiting[i].seeker.account_id);
                    g.players.push_back(std::move(line.waiting[i]));
                }
                auto sorted = *group;
                // Erased from the back, so the places still to be erased stay valid: an anchor at
                // 2 joined by 0 and 1 gives 2, 0, 1, erased as 2, 1, 0.
                std::sort(sorted.rbegin(), sorted.rend());
                for (const std::size_t i : sorted)
                    line.waiting.erase(line.waiting.begin() + static_cast<std::ptrdiff_t>(i));
                out.push_back(std::move(g));
                took = true;
            }
            if (took) {
                auto more = counts(line);
                events.insert(events.end(), std::make_move_iterator(more.begin()),
                              std::make_move_iterator(more.end()));
            }
            it = line.waiting.empty() ? lines.erase(it) : std::next(it);
        }
        return out;
    }

    bool any_due(Time now) const {
        return std::any_of(lines.begin(), lines.end(), [&](const auto& entry) {
            return next_group(entry.second, now, wait).has_value();
        });
    }

    // Makes the group's match. A failure ends the players' searches and tells them so, rather
    // than trying again at once for as long as storage fails.
    std::optional<api::Match> make(Group& group) {
        try {
            auto made = runner.create(new_match(group));
            if (!made) throw std::runtime_error(made.error().message);
            const std::string text = started_text(*made);
            std::vector<std::string> late;
            {
                std::lock_guard lock(mutex);
                for (const auto& w : group.players) {
                    const std::string& account = w.seeker.account_id;
                    making.erase(account);
                    // True when joined() saw the link arrive during the making; joined() sent
                    // nothing then, so the event is sent from here.
                    if (joined_while_making.erase(account)) {
                        late.push_back(account);
                    } else {
                        // Kept for everyone else, since it is not known here whose link already
                        // heard of the match. It goes when a link joins, when the player searches
                        // or cancels, or when its time is up.
                        announcements[account] = {text, clock->now() + kAnnounceFor};
                    }
                }
            }
            for (const auto& account : late) send(channel(account), text);
            return *made;
        } catch (const std::exception& e) {
            engine::log::error(kLogTarget, "a match of playlist {} could not be made: {}", group.playlist->id,
                               e.what());
            {
                std::lock_guard lock(mutex);
                for (const auto& w : group.players) {
                    making.erase(w.seeker.account_id);
                    joined_while_making.erase(w.seeker.account_id);
                }
            }
            const std::string ended = search_text(std::nullopt);
            for (const auto& w : group.players) send(channel(w.seeker.account_id), ended);
            return std::nullopt;
        }
    }

    // To the links of every instance; a fault costs the event, never the line.
    void send(std::string_view to, std::string_view text) {
        try {
            runner.relay().send(to, text);
        } catch (const std::exception& e) {
            engine::log::error(kLogTarget, "an event for {} was not sent: {}", to, e.what());
        }
    }

    void publish(const std::vector<Event>& events) {
        for (const auto& e : events) send(e.channel, e.text);
    }

    // The worker's loop. It holds the mutex except while it waits or makes matches, and reads the
    // clock anew each round, so an early or needless wake does no harm.
    void work() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            const Time now = clock->now();
            std::erase_if(announcements, [&](const auto& entry) { return entry.second.second <= now; });
            std::vector<Event> events;
            auto groups = due(now, events);
            if (groups.empty()) {
                // A line of two or more looks again each second, as the windows widen.
                changed.wait_for(lock, next_wake(now));
                continue;
            }
            ++busy;
            lock.unlock();
            for (auto& g : groups) make(g);
            publish(events);
            lock.lock();
            --busy;
            changed.notify_all();
        }
    }

    // Sleeps until the nearest wait ends, but between 1 millisecond and 1 second: with a wait of
    // 20 seconds and a player in line for 19.7, that is 300 milliseconds. An overdue player gives
    // a negative rest, which is raised to 1. The sleep runs in real time though it is reckoned on
    // the injected clock, so a clock moved by hand needs poke() to be noticed at once.
    std::chrono::milliseconds next_wake(Time now) const {
        auto wake = std::chrono::milliseconds(1000);
        for (const auto& [id, line] : lines)
            for (const auto& w : line.waiting) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(w.since + wait - now);
                wake = std::min(wake, std::max(left, std::chrono::milliseconds(1)));
            }
        return wake;
    }
};

Matchmaker::Matchmaker(std::shared_ptr<const Clock> clock, live::Hub& hub, matches::Runner& runner,
                       std::chrono::seconds wait)
    : impl_(std::make_unique<Impl>(std::move(clock), hub, runner, wait)) {}

Matchmaker::~Matchmaker() { stop(); }

std::string Matchmaker::channel(std::string_view account_id) {
    return std::string(kPrefix) + std::string(account_id);
}

void Matchmaker::start() {
    Impl& s = *impl_;
    std::lock_guard lock(s.mutex);
    if (s.thread.joinable()) return;
    s.stopping = false;
    s.thread = std::thread([&s] { s.work(); });
}

void Matchmaker::stop() {
    Impl& s = *impl_;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.changed.notify_all();
    // Joined without the mutex, because the worker needs it to leave its loop; a match it is
    // making is finished first. On a second call there is nothing to join.
    if (s.thread.joinable()) s.thread.join();
    std::lock_guard lock(s.mutex);
    s.lines.clear();
    s.announcements.clear();
    s.making.clear();
    s.joined_while_making.clear();
}

Outcome Matchmaker::search(const playlists::Row& playlist, Seeker seeker) {
    Impl& s = *impl_;
    Outcome out;
    std::vector<Group> groups;
    const std::string account = seeker.account_id;
    {
        std::lock_guard lock(s.mutex);
        const Time now = s.clock->now();
        // A new search makes the last match old news; its event must not reach a link that joins
        // later.
        s.announcements.erase(account);
        std::optional<Waiting> was;
        {
            // The same playlist keeps its place in line; another starts at the back of its own.
            auto it = s.lines.find(playlist.id);
            if (it != s.lines.end()) {
                auto& w = it->second.waiting;
                const auto found = std::find_if(
                    w.begin(), w.end(), [&](const Waiting& x) { return x.seeker.account_id == account; });
                if (found != w.end()) {
                    // The squad and rating are brought up to date while `since` stays, so the
                    // window keeps its width.
                    found->seeker = std::move(seeker);
                    was = *found;
                }
            }
        }
        if (!was) {
            s.take_out(account, out.events);
            Line& line = s.lines[std::string(playlist.id)];
            line.playlist = &playlist;
            line.waiting.push_back({std::move(seeker), now, rfc3339(now)});
            was = line.waiting.back();
        }
        const Line& line = s.lines.at(std::string(playlist.id));
        // The count includes the caller and is taken before due(), which may remove the line and
        // with it the reference.
        out.search = {std::nullopt, std::string(playlist.id), static_cast<std::int32_t>(line.waiting.size()),
                      was->started_at};
        std::vector<Event> heard;
        // due() looks at every line, so this call may also make matches of other playlists; `mine`
        // below tells the caller's own match apart.
        groups = s.due(now, heard);
        // When due() takes nobody it reports no counts and drops no line, so the counts are built
        // here and at() finds the playlist.
        if (groups.empty()) heard = s.counts(s.lines.at(std::string(playlist.id)));
        // The caller hears its own count in the reply.
        std::erase_if(heard, [&](const Event& e) { return e.channel == channel(account); });
        out.events.insert(out.events.end(), std::make_move_iterator(heard.begin()),
                          std::make_move_iterator(heard.end()));
        // Raised under the same lock that took the players out; otherwise settle() could find
        // nothing due and nothing busy while matches are still to be made.
        ++s.busy;
    }
    for (auto& g : groups) {
        const bool mine = std::any_of(g.players.begin(), g.players.end(),
                                      [&](const Waiting& w) { return w.seeker.account_id == account; });
        const auto made = s.make(g);
        if (mine && made) out.search.matchId = made->id;
        if (mine && !made) out.failed = true;
    }
    {
        std::lock_guard lock(s.mutex);
        --s.busy;
    }
    s.changed.notify_all();
    return out;
}

Outcome Matchmaker::cancel(std::string_view account_id) {
    Impl& s = *impl_;
    Outcome out;
    {
        std::lock_guard lock(s.mutex);
        // Also forgets a match already made, so a link that joins afterwards is told there is no
        // search.
        s.announcements.erase(std::string(account_id));
        s.take_out(account_id, out.events);
    }
    s.changed.notify_all();
    return out;
}

// Answers a new link in one of four ways: nothing yet while its match is being made, the stored
// announcement, nothing while the player still waits in a line, or else the event that says there
// is no search.
void Matchmaker::joined(std::string_view channel_name) {
    Impl& s = *impl_;
    if (!channel_name.starts_with(kPrefix)) return;
    const std::string account(channel_name.substr(kPrefix.size()));
    std::string text;
    {
        std::lock_guard lock(s.mutex);
        // Its match is being made: the announcement follows once it is.
        if (s.making.contains(account)) {
            s.joined_while_making.insert(account);
            return;
        }
        const auto found = s.announcements.find(account);
        if (found != s.announcements.end() && found->second.second > s.clock->now()) {
            text = std::move(found->second.first);
            s.announcements.erase(found);
        } else if (found != s.announcements.end()) {
            s.announcements.erase(found);
        }
        // A link that finds neither a search nor its match (the server restarted, say) is told
        // the search is over, so the client does not wait on it.
        const bool waiting = std::any_of(s.lines.begin(), s.lines.end(), [&](const auto& entry) {
            const auto& w = entry.second.waiting;
            return std::any_of(w.begin(), w.end(),
                               [&](const Waiting& x) { return x.seeker.account_id == account; });
        });
        if (text.empty() && !waiting) text = search_text(std::nullopt);
    }
    if (!text.empty()) s.hub.publish(channel_name, text);
}

std::size_t Matchmaker::searching(std::string_view playlist_id) const {
    std::lock_guard lock(impl_->mutex);
    const auto it = impl_->lines.find(playlist_id);
    return it == impl_->lines.end() ? 0 : it->second.waiting.size();
}

void Matchmaker::poke() { impl_->changed.notify_all(); }

bool Matchmaker::settle(std::chrono::milliseconds limit) {
    Impl& s = *impl_;
    // Measured on the steady clock, so the limit runs out even when the injected clock stands
    // still.
    const auto until = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(s.mutex);
    for (;;) {
        if (s.busy == 0 && !s.any_due(s.clock->now())) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        // Wakes the worker again each round; it can run once wait_for lets go of the mutex. After
        // the clock was moved, this saves it from sleeping out its second.
        s.changed.notify_all();
        s.changed.wait_for(lock, std::chrono::milliseconds(5));
    }
}

// ---- the routes ---------------------------------------------------------------------------

Reply search(Call& call) {
    auto body = read_body<api::MatchmakingSearchCreate>(call.request);
    if (!body) return std::unexpected(body.error());
    auto& tx = call.tx();
    auto profile = tx.profile_of_account(call.caller->account_id);
    if (!profile) return std::unexpected(kNoProfile);
    const playlists::Row* playlist = playlists::find(body->playlistId);
    if (!playlist) return std::unexpected(kUnknownPlaylist);

    std::optional<api::Squad> squad;
    if (body->squadId) {
        // Looked up among the profile's own squads, so an id of somebody else's squad and one that
        // does not exist get the same refusal.
        squad = tx.squad(profile->id, *body->squadId);
        if (!squad) return std::unexpected(kNotYourSquad);
    } else {
        const auto squads = tx.squads(profile->id);
        const auto chosen =
            std::find_if(squads.begin(), squads.end(), [](const api::Squad& s) { return s.default_; });
        if (chosen != squads.end()) squad = *chosen;
    }
    // A player without a default squad and a squad that yields no kinds are refused alike. Past
    // this check `squad` is set.
    const auto kinds = squad ? play::squad_kinds(squad->botDefinitionIds) : std::nullopt;
    if (!kinds) return std::unexpected(kNoSquad);

    // Comes after the other checks, so a request refused for its playlist or squad does not cost
    // the player the lobby seat.
    if (lobbies::current(tx, profile->id)) {
        if (!body->leaveCurrentLobby.value_or(false)) return std::unexpected(kInLobby);
        if (auto left = lobbies::leave_current(call, profile->id); !left)
            return std::unexpected(left.error());
    }
    Seeker seeker{call.caller->account_id, *profile, squad->id, *kinds, tx.rating(profile->id)};
    // The runner takes its own write transactions to store a match made now.
    call.commit();
    auto outcome = call.matchmaker->search(*playlist, std::move(seeker));
    if (outcome.failed) return std::unexpected(kBusy);
    for (auto& e : outcome.events) call.publish_after_commit(std::move(e.channel), std::move(e.text));
    return Response::json(json::write(outcome.search));
}

Reply cancel(Call& call) {
    call.commit();
    auto outcome = call.matchmaker->cancel(call.caller->account_id);
    for (auto& e : outcome.events) call.publish_after_commit(std::move(e.channel), std::move(e.text));
    return Response::blank(204);
}

}  // namespace zorv_server::matchmaking
