#include "api/matchmaking.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "api/lobbies/lobbies.hpp"
#include "engine/log.hpp"
#include "play/match_play.hpp"
#include "server_records/json.hpp"
#include "server_records/live.hpp"
#include "server_records/requests.hpp"
#include "zorv_rules/rules.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_server::matchmaking {

namespace api = zorv_server_api;
namespace json = zorv_server_api::json;
namespace rules = zorv_rules::rules;

namespace {

constexpr std::string_view kLogTarget = "zorv_server::matchmaking";
constexpr std::string_view kPrefix = "matchmaking/";
constexpr std::string_view kTimerPrefix = "matchmaking ";

// Two players meet when their ratings differ by no more than both windows allow; a window opens
// at the base and widens every second of the wait.
constexpr std::int64_t kWindowBase = 100;
constexpr std::int64_t kWindowPerSecond = 25;
// A player whose link joins up to this long after their match was made still hears of it.
constexpr std::chrono::seconds kAnnounceFor{60};
// Computer seats play at this level in matchmaking.
constexpr std::uint8_t kComputerDifficulty = 1;
// Matches one look at a line makes at most, and the tries of one match whose players another
// instance took meanwhile.
constexpr int kMostMatchesAtOnce = 64;
constexpr int kTakenTries = 4;

const ApiError kNoProfile{404, "no_profile", "Create a profile first."};
const ApiError kNoSquad{409, "no_squad", "Make a squad in the hangar first."};
const ApiError kNotYourSquad{403, "forbidden", "That squad is not yours."};
const ApiError kUnknownPlaylist{404, "unknown_playlist", "This server has no such playlist."};
const ApiError kBusy{503, "server_busy", "The server is busy; try again in a moment."};
const ApiError kInLobby{409, "already_in_lobby",
                        "You have a seat in a lobby; leave it to search for a match."};

// The player of a search as its row keeps them.
struct Kept {
    api::Profile profile;
    std::int32_t rating = 0;
    std::vector<std::string> robots;
    std::string squadId;
    void serialize(std::string& out) const;
};

constexpr auto kKept =
    json::record<Kept>("Seeker", json::required("profile", &Kept::profile), json::required("rating", &Kept::rating),
                       json::required("robots", &Kept::robots), json::required("squadId", &Kept::squadId));

void Kept::serialize(std::string& out) const { json::write_record(out, *this, kKept); }
bool read_json(json::Reader& in, Kept& out) { return json::read_record(in, out, kKept); }

std::string kept_text(const Seeker& s) { return json::write(Kept{s.profile, s.rating, s.robots, s.squad_id}); }

// One search of a line, read back.
struct Waiting {
    store::SearchRow row;
    Seeker seeker;
    std::array<rules::Kind, 3> kinds{};
    Time since;
};

Time from_ms(std::int64_t ms) { return Time(std::chrono::milliseconds(ms)); }

Waiting waiting_of(store::SearchRow row) {
    auto kept = json::read<Kept>(row.seeker);
    if (!kept) throw store::Failure(fmt::format("a matchmaking search does not read back: {}", kept.error()));
    const auto kinds = play::squad_kinds(kept->robots);
    if (!kinds) throw store::Failure("a matchmaking search names no robot the catalogue knows");
    Waiting w;
    w.seeker = {row.account_id, std::move(kept->profile), std::move(kept->squadId), std::move(kept->robots),
                kept->rating};
    w.kinds = *kinds;
    w.since = from_ms(row.since);
    w.row = std::move(row);
    return w;
}

std::vector<Waiting> line_of(store::Tx& tx, std::string_view playlist_id) {
    std::vector<Waiting> out;
    for (auto& row : tx.searches(playlist_id)) out.push_back(waiting_of(std::move(row)));
    return out;
}

std::int64_t window(const Waiting& w, Time now) {
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(now - w.since).count();
    return kWindowBase + kWindowPerSecond * std::max<std::int64_t>(waited, 0);
}

std::int64_t apart(const Waiting& a, const Waiting& b) {
    return std::abs(static_cast<std::int64_t>(a.seeker.rating) - b.seeker.rating);
}

bool meet(const Waiting& a, const Waiting& b, Time now) {
    return apart(a, b) <= std::min(window(a, now), window(b, now));
}

std::size_t wanted(const playlists::Row& playlist) { return static_cast<std::size_t>(std::max(playlist.players, 1)); }

// The players of the line's next match, by place in line: the first whose group fills, or else
// the first whose wait is over, with whoever meets them. None when no match is due.
std::optional<std::vector<std::size_t>> next_group(const std::vector<Waiting>& w, std::size_t want, Time now,
                                                   std::chrono::seconds wait) {
    std::optional<std::vector<std::size_t>> overdue;
    for (std::size_t anchor = 0; anchor < w.size(); ++anchor) {
        std::vector<std::size_t> group{anchor};
        for (std::size_t j = 0; j < w.size() && group.size() < want; ++j) {
            if (j == anchor) continue;
            if (std::all_of(group.begin(), group.end(), [&](std::size_t g) { return meet(w[g], w[j], now); }))
                group.push_back(j);
        }
        if (group.size() == want) return group;
        if (!overdue && w[anchor].since + wait <= now) overdue = std::move(group);
    }
    return overdue;
}

// When the line next needs a look: now when a match is due, else the first time a wait ends
// or two more players come to meet as their windows widen; none for an empty line.
std::optional<Time> next_look(const std::vector<Waiting>& w, std::size_t want, Time now, std::chrono::seconds wait) {
    if (w.empty()) return std::nullopt;
    if (next_group(w, want, now, wait)) return now;
    std::optional<Time> next;
    const auto consider = [&](Time t) {
        if (t > now && (!next || t < *next)) next = t;
    };
    for (std::size_t i = 0; i < w.size(); ++i) {
        consider(w[i].since + wait);
        for (std::size_t j = i + 1; j < w.size(); ++j) {
            const std::int64_t beyond = apart(w[i], w[j]) - kWindowBase;
            const std::int64_t seconds = beyond <= 0 ? 0 : (beyond + kWindowPerSecond - 1) / kWindowPerSecond;
            consider(std::max(w[i].since, w[j].since) + std::chrono::seconds(seconds));
        }
    }
    // Every wait ends after now, or a match would be due.
    return next ? next : std::optional<Time>(now);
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

// Who plays the seats no player fills.
struct Computers {
    std::uint8_t difficulty = kComputerDifficulty;
    std::optional<std::array<rules::Kind, 3>> squad{};  // every computer's; none: drawn from the seed
};

matches::NewMatch new_match(const playlists::Row& row, const std::vector<Waiting>& players, std::uint64_t seed,
                            const Computers& computers = {}) {
    const auto rules = playlists::rules_of(playlists::record(row));
    // The playlists' own test holds every row to the client's preview; a miss is a fault here.
    if (!rules) throw std::logic_error(fmt::format("playlist {} does not read: {}", row.id, rules.error()));
    matches::NewMatch plan;
    plan.kind = "matchmaking";
    plan.playlist_id = std::string(row.id);
    plan.seed = seed;
    std::vector<std::array<rules::Kind, 3>> kinds;
    for (const auto& w : players) {
        auto seat = play::player_seat(w.seeker.profile, static_cast<std::int32_t>(plan.seats.size()), plan.seats);
        seat.record.squadId = w.seeker.squad_id;
        // The matchmaker tells its players of the match itself, in the transaction that makes
        // it, and keeps the event for a link that joins later; the runner tells seats with an
        // account.
        seat.account_id.reset();
        plan.seats.push_back(std::move(seat));
        kinds.push_back(w.kinds);
    }
    for (std::size_t number = 1; plan.seats.size() < rules->squads; ++number) {
        const std::size_t team = plan.seats.size();
        auto seat = play::computer_seat(fmt::format("Computer {}", number), static_cast<std::int32_t>(team), plan.seats);
        seat.difficulty = computers.difficulty;
        plan.seats.push_back(std::move(seat));
        kinds.push_back(computers.squad ? *computers.squad : play::computer_squad(plan.seed, team));
    }
    auto match = playlists::build(*rules, plan.seed, kinds);
    if (!match) throw std::logic_error(fmt::format("playlist {} builds no match: {}", row.id, match.error()));
    plan.match = std::move(*match);
    plan.turn_seconds = rules->turn_seconds;
    plan.act_wait_seconds = rules->act_wait_seconds;
    plan.upgrade_wait_seconds = rules->upgrade_wait_seconds;
    return plan;
}

// One of a group's players left the line, or changed, after the group was read: another
// instance took them, or they searched again.
struct Taken : std::runtime_error {
    Taken() : std::runtime_error("a player of the match left the line meanwhile") {}
};

}  // namespace

struct Matchmaker::Impl {
    Impl(std::shared_ptr<store::Store> store_, std::shared_ptr<const Clock> clock_, live::Hub& hub_,
         matches::Runner& runner_, std::chrono::seconds wait_)
        : store(std::move(store_)), clock(std::move(clock_)), hub(hub_), runner(runner_), wait(wait_) {}

    std::shared_ptr<store::Store> store;
    std::shared_ptr<const Clock> clock;
    live::Hub& hub;
    matches::Runner& runner;
    std::chrono::seconds wait;
    std::atomic<bool> running{false};

    std::int64_t ms(Time t) const { return unix_ms(t); }

    // Kept in `tx`, for the links of every instance once it commits.
    std::int64_t tell(store::Tx& tx, std::string_view account, std::string_view text) {
        return runner.relay().emit(tx, channel(account), text);
    }

    // The count every player in the line hears, but `except`.
    void tell_counts(store::Tx& tx, const playlists::Row& playlist, const std::vector<Waiting>& line,
                     std::string_view except = {}) {
        for (const auto& w : line) {
            if (w.row.account_id == except) continue;
            const api::MatchmakingSearch s{std::nullopt, std::string(playlist.id),
                                           static_cast<std::int32_t>(line.size()), w.row.started_at};
            tell(tx, w.row.account_id, search_text(s));
        }
    }

    // The line's timer at its next look, or gone with the line.
    void schedule(store::Tx& tx, const playlists::Row& playlist, const std::vector<Waiting>& line, Time now) {
        const auto next = next_look(line, wanted(playlist), now, wait);
        if (next)
            tx.schedule_timer(timer_name(playlist.id), ms(*next));
        else
            tx.cancel_timer(timer_name(playlist.id));
    }

    // The account leaves its line and forgets the match made for its last search, in `tx`.
    void leave(store::Tx& tx, std::string_view account) {
        const Time now = clock->now();
        tx.take_announcement(account, ms(now));
        take_out(tx, account, now);
    }

    // Takes the account out of its line, in `tx`; the players left hear the new count.
    std::optional<store::SearchRow> take_out(store::Tx& tx, std::string_view account, Time now) {
        auto mine = tx.search(account);
        if (!mine) return std::nullopt;
        tx.delete_search(account);
        if (const playlists::Row* was = playlists::find(mine->playlist_id)) {
            const auto rest = line_of(tx, was->id);
            tell_counts(tx, *was, rest);
            schedule(tx, *was, rest, now);
        } else {
            tx.cancel_timer(timer_name(mine->playlist_id));
        }
        return mine;
    }

    // What one look at a line did for `caller`: the match made for them, or that it failed.
    struct Made {
        std::optional<std::string> match_id;
        bool failed = false;
    };

    // Makes every match of the line due now, each in the transaction that stores it: its players
    // leave the line there, and only while each is still in it as read, so a player another
    // instance took is never matched twice.
    Made make_due(const playlists::Row& playlist, std::string_view caller) {
        Made out;
        int taken = 0;
        for (int round = 0; round < kMostMatchesAtOnce; ++round) {
            std::vector<Waiting> line;
            {
                auto tx = store->begin(store::Mode::Read);
                line = line_of(*tx, playlist.id);
            }
            const Time now = clock->now();
            const auto group = next_group(line, wanted(playlist), now, wait);
            if (!group) break;
            std::vector<Waiting> players;
            for (const std::size_t i : *group) players.push_back(line[i]);
            const bool mine = std::any_of(players.begin(), players.end(),
                                          [&](const Waiting& w) { return w.row.account_id == caller; });
            auto plan = new_match(playlist, players, play::fresh_seed());
            plan.in_same_write = [&](store::Tx& tx, const api::Match& match) {
                const auto current = line_of(tx, playlist.id);
                std::vector<Waiting> rest;
                for (const auto& w : current) {
                    const bool chosen = std::any_of(players.begin(), players.end(), [&](const Waiting& p) {
                        return p.row.account_id == w.row.account_id;
                    });
                    if (!chosen) rest.push_back(w);
                }
                for (const auto& p : players) {
                    const auto still = std::find_if(current.begin(), current.end(),
                                                    [&](const Waiting& w) { return w.row == p.row; });
                    if (still == current.end()) throw Taken();
                }
                tx.delete_announcements_before(ms(now));
                const std::string text = started_text(match);
                for (const auto& p : players) {
                    tx.delete_search(p.row.account_id);
                    const std::int64_t sequence = tell(tx, p.row.account_id, text);
                    tx.put_announcement(p.row.account_id, {match.id, sequence, ms(now + kAnnounceFor)});
                }
                tell_counts(tx, playlist, rest);
                schedule(tx, playlist, rest, now);
            };
            try {
                auto made = runner.create(std::move(plan));
                if (!made) throw std::runtime_error(made.error().message);
                if (mine) out.match_id = made->id;
                taken = 0;
            } catch (const Taken&) {
                if (++taken >= kTakenTries) break;
            } catch (const std::exception& e) {
                engine::log::error(kLogTarget, "a match of playlist {} could not be made: {}", playlist.id, e.what());
                if (mine) out.failed = true;
                end_searches(playlist, players);
            }
        }
        return out;
    }

    // A match that could not be made ends its players' searches and tells them so, rather
    // than trying again at once for as long as storage fails.
    void end_searches(const playlists::Row& playlist, const std::vector<Waiting>& players) {
        try {
            store::with_write(*store, [&](store::Tx& tx) {
                const Time now = clock->now();
                bool any = false;
                for (const auto& p : players) {
                    const auto row = tx.search(p.row.account_id);
                    if (!row || *row != p.row) continue;
                    tx.delete_search(p.row.account_id);
                    tell(tx, p.row.account_id, search_text(std::nullopt));
                    any = true;
                }
                if (!any) return;
                const auto rest = line_of(tx, playlist.id);
                tell_counts(tx, playlist, rest);
                schedule(tx, playlist, rest, now);
            });
        } catch (const std::exception& e) {
            engine::log::error(kLogTarget, "the searches of a failed match of playlist {} stay: {}", playlist.id,
                               e.what());
        }
    }

    // A line's timer, claimed by this instance's runner: the matches due, then the next look.
    std::optional<std::int64_t> fire(const store::TimerRow& timer) {
        const Time now = clock->now();
        // Stopping: the timer goes to another instance, or to this one's next start.
        if (!running) return ms(now) + 1000;
        const std::string id = timer.name.substr(kTimerPrefix.size());
        const playlists::Row* playlist = playlists::find(id);
        if (!playlist) {
            // A playlist this server no longer has: its searches are over.
            store::with_write(*store, [&](store::Tx& tx) {
                for (const auto& row : tx.searches(id)) {
                    tx.delete_search(row.account_id);
                    tell(tx, row.account_id, search_text(std::nullopt));
                }
            });
            return std::nullopt;
        }
        make_due(*playlist, {});
        std::vector<Waiting> line;
        {
            auto tx = store->begin(store::Mode::Read);
            line = line_of(*tx, id);
        }
        const auto next = next_look(line, wanted(*playlist), clock->now(), wait);
        if (!next) return std::nullopt;
        return ms(*next);
    }
};

Matchmaker::Matchmaker(std::shared_ptr<store::Store> store, std::shared_ptr<const Clock> clock, live::Hub& hub,
                       matches::Runner& runner, std::chrono::seconds wait)
    : impl_(std::make_shared<Impl>(std::move(store), std::move(clock), hub, runner, wait)) {
    // The runner outlives no call into a matchmaker that is gone.
    std::weak_ptr<Impl> weak = impl_;
    runner.on_timer(std::string(kTimerPrefix), [weak](const store::TimerRow& timer) -> std::optional<std::int64_t> {
        const auto s = weak.lock();
        if (!s) return timer.due_at + 1000;
        return s->fire(timer);
    });
}

Matchmaker::~Matchmaker() { stop(); }

std::string Matchmaker::channel(std::string_view account_id) {
    return std::string(kPrefix) + std::string(account_id);
}

std::string Matchmaker::timer_name(std::string_view playlist_id) {
    return std::string(kTimerPrefix) + std::string(playlist_id);
}

void Matchmaker::start() { impl_->running = true; }

void Matchmaker::stop() { impl_->running = false; }

Outcome Matchmaker::search(const playlists::Row& playlist, Seeker seeker) {
    Impl& s = *impl_;
    Outcome out;
    const std::string account = seeker.account_id;
    const std::string kept = kept_text(seeker);
    bool due = false;
    store::with_write(*s.store, [&](store::Tx& tx) {
        const Time now = s.clock->now();
        // A new search forgets the match made for the one before.
        tx.take_announcement(account, s.ms(now));
        std::string started_at = rfc3339(now);
        const auto mine = tx.search(account);
        if (mine && mine->playlist_id == playlist.id) {
            // The same playlist keeps its place in line and its start.
            tx.update_search(account, kept);
            started_at = mine->started_at;
        } else {
            // Another starts at the back of its own.
            s.take_out(tx, account, now);
            tx.insert_search({account, std::string(playlist.id), kept, s.ms(now), started_at});
        }
        const auto line = line_of(tx, playlist.id);
        out.search = {std::nullopt, std::string(playlist.id), static_cast<std::int32_t>(line.size()), started_at};
        due = next_group(line, wanted(playlist), now, s.wait).has_value();
        // A match due now tells the players left once it is made; the caller hears its own
        // count in the reply.
        if (!due) s.tell_counts(tx, playlist, line, account);
        s.schedule(tx, playlist, line, now);
    });
    if (!due) return out;
    const auto made = s.make_due(playlist, account);
    out.search.matchId = made.match_id;
    out.failed = made.failed;
    if (!made.match_id && !made.failed) {
        // Matched meanwhile by another instance, or by this one's timer.
        auto tx = s.store->begin(store::Mode::Read);
        if (!tx->search(account)) {
            if (const auto told = tx->announcement(account, s.ms(s.clock->now())))
                out.search.matchId = told->match_id;
        }
    }
    return out;
}

void Matchmaker::cancel(std::string_view account_id) {
    Impl& s = *impl_;
    {
        // Most players who start a match against the computer never searched: no write then.
        auto tx = s.store->begin(store::Mode::Read);
        if (!tx->search(account_id) && !tx->announcement(account_id, s.ms(s.clock->now()))) return;
    }
    store::with_write(*s.store, [&](store::Tx& tx) {
        const Time now = s.clock->now();
        tx.take_announcement(account_id, s.ms(now));
        s.take_out(tx, account_id, now);
    });
}

std::optional<matches::NewMatch> Matchmaker::against_computer(store::Tx& tx, const api::Profile& profile,
                                                             std::uint64_t seed) {
    auto mine = tx.search(profile.accountId);
    if (!mine) return std::nullopt;
    const playlists::Row* playlist = playlists::find(mine->playlist_id);
    if (!playlist) return std::nullopt;
    const Waiting w = waiting_of(*mine);
    Computers computers;
    computers.difficulty = play::difficulty_of(profile.defaultAiDifficulty);
    if (profile.defaultAiSquad == "own") computers.squad = w.kinds;
    auto plan = new_match(*playlist, {w}, seed, computers);
    // Told on the player's matchmaking link by the runner, which ends the search in the client.
    plan.seats.front().account_id = profile.accountId;
    plan.in_same_write = [impl = impl_, row = std::move(*mine)](store::Tx& write, const api::Match&) {
        if (write.search(row.account_id) != std::optional<store::SearchRow>(row)) throw SearchOver();
        impl->leave(write, row.account_id);
    };
    return plan;
}

void Matchmaker::leave_line(store::Tx& tx, std::string_view account_id) { impl_->leave(tx, account_id); }

void Matchmaker::joined(std::string_view channel_name) {
    Impl& s = *impl_;
    if (!channel_name.starts_with(kPrefix)) return;
    const std::string account(channel_name.substr(kPrefix.size()));
    try {
        bool told = false, waiting = false;
        {
            auto tx = s.store->begin(store::Mode::Read);
            told = tx->announcement(account, s.ms(s.clock->now())).has_value();
            waiting = tx->search(account).has_value();
        }
        if (told) {
            // Its match was made before the link came: told once, through the relay, which
            // sends it only if it has not sent it to this link already (another link of the
            // player joining at the same time may take it first).
            std::optional<store::AnnouncementRow> taken;
            store::with_write(*s.store, [&](store::Tx& tx) {
                taken = tx.take_announcement(account, s.ms(s.clock->now()));
            });
            if (taken) s.runner.relay().catch_up(channel_name, taken->sequence - 1);
        } else if (!waiting) {
            // A link that finds neither a search nor its match (the search was cancelled, say)
            // is told the search is over, so the client does not wait on it.
            s.hub.publish(channel_name, search_text(std::nullopt));
        }
    } catch (const std::exception& e) {
        engine::log::error(kLogTarget, "the search of a joining link could not be read: {}", e.what());
    }
}

std::size_t Matchmaker::searching(std::string_view playlist_id) const {
    auto tx = impl_->store->begin(store::Mode::Read);
    return tx->searches(playlist_id).size();
}

void Matchmaker::poke() { impl_->runner.poke(); }

bool Matchmaker::settle(std::chrono::milliseconds limit) { return impl_->runner.settle(limit); }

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
        squad = tx.squad(profile->id, *body->squadId);
        if (!squad) return std::unexpected(kNotYourSquad);
    } else {
        const auto squads = tx.squads(profile->id);
        const auto chosen =
            std::find_if(squads.begin(), squads.end(), [](const api::Squad& s) { return s.default_; });
        if (chosen != squads.end()) squad = *chosen;
    }
    const auto kinds = squad ? play::squad_kinds(squad->botDefinitionIds) : std::nullopt;
    if (!kinds) return std::unexpected(kNoSquad);

    if (lobbies::current(tx, profile->id)) {
        if (!body->leaveCurrentLobby.value_or(false)) return std::unexpected(kInLobby);
        if (auto left = lobbies::leave_current(call, profile->id); !left)
            return std::unexpected(left.error());
    }
    Seeker seeker{call.caller->account_id, *profile, squad->id, squad->botDefinitionIds, tx.rating(profile->id)};
    // The line and the runner take their own write transactions.
    call.commit();
    auto outcome = call.matchmaker->search(*playlist, std::move(seeker));
    if (outcome.failed) return std::unexpected(kBusy);
    return Response::json(json::write(outcome.search));
}

Reply cancel(Call& call) {
    call.commit();
    call.matchmaker->cancel(call.caller->account_id);
    return Response::blank(204);
}

}  // namespace zorv_server::matchmaking
