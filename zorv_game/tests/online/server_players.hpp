#pragma once
// One player's client against the real game server, headless: the online session with its
// worker and links, the match screen's per-frame systems in the game's order on a frame clock
// moved by a fixed step, and a hand that plays the rules' computer choices through the match
// screen's own methods. The fixture signs players up and runs their frames until each is done;
// the server's clock moves only by hand, the wall clock only bounds the polling.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/app.hpp"
#include "engine/channel.hpp"
#include "net/game_server_fixture.hpp"
#include "zorv_game/screen/match/driver.hpp"
#include "zorv_game/screen/online/job.hpp"
#include "zorv_game/screen/online/match_sync.hpp"
#include "zorv_game/screen/sync/sync.hpp"
#include "zorv_game/screen/match/orders.hpp"
#include "zorv_rules/ai/fallback.hpp"
#include "zorv_rules/replay.hpp"
#include "zorv_rules/tutorial.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::online::server_test {

namespace api = zorv_server_api;
namespace wire = zorv_rules::wire;
namespace script = zorv_rules::tutorial;
namespace fallback = zorv_rules::ai::fallback;
using rules::Phase;
using namespace std::chrono_literals;

// A slow machine's frame: a paced command waits four of them.
constexpr engine::Duration kFrame = 100ms;
// Upgrades the player buys in one upgrade phase, as an intermediate computer does.
constexpr int kUpgradesPerRound = 2;
// Frames that change something, and wall time, one match may take before the test gives up on
// it: hang guards, not speed checks.
constexpr int kFramesPerMatch = 200'000;
constexpr auto kHangGuard = 300s;
// How long every player may see nothing change before the server's clock is looked at; long
// enough that a loaded machine's late event is not taken for a stuck match.
constexpr auto kQuiet = 10s;

// Every state the client was sent for the open match, by version: command replies and live
// events alike.
struct Sent {
    std::string match_id;
    std::map<std::int64_t, api::MatchState> states;
    // The version whose live event had not come yet when the reply to the player's own later
    // command, of the second version, was due to be applied.
    std::vector<std::pair<std::int64_t, std::int64_t>> overtaken{};
};

// Runs between the session's sync and the applier, so no command goes unseen.
inline void note_sent(engine::Res<State> state, engine::ResMut<Sent> sent) {
    if (!state->online || state->online->incoming.empty()) return;
    const OnlineMatch& o = *state->online;
    if (sent->match_id != o.id) sent.write() = Sent{o.id, {}};
    for (const Incoming& i : o.incoming) sent.write().states.try_emplace(i.version, i.state);
    const Incoming& next = o.incoming.front();
    const std::pair gap{o.version + 1, next.version};
    if (next.version > o.version + 1 && next.command.actorProfileId == o.me && !o.held_state &&
        (sent->overtaken.empty() || sent->overtaken.back() != gap))
        sent.write().overtaken.push_back(gap);
}

// The server waits the test had to end by moving its clock, and the moves the screen refused.
// A match whose player keeps playing needs none of them.
struct Tally {
    int turn_waits = 0;     // the player's turn ran out
    int act_waits = 0;      // a ready or upgrade wait ran out
    int grace_waits = 0;    // the computers' first-move grace ran out
    int refused_moves = 0;  // the rules' own choice, refused by the match screen
};

// An upgrade the hand asked for: in which match and round, for which robot, which node.
struct Purchase {
    std::uint32_t match = 0, round = 0;
    std::size_t robot = 0, node = 0;
};

// The player's hand: one move of the rules' computer through the match screen's own methods,
// on a frame the screen takes a click; during the tutorial, the script's next step.
struct Hand {
    std::optional<std::pair<std::uint32_t, std::uint32_t>> shopping{};  // (match number, round)
    int bought = 0;
    std::vector<Purchase> purchases{};  // every upgrade asked for, in order
    int upgrades_per_round = kUpgradesPerRound;

    void play(State& s, Tally& tally) {
        if (s.playback || s.match.phase == Phase::Finished) return;
        if (s.tutorial) {
            if (const auto step = script::next(s.match)) {
                follow_script(s, *step);
                return;
            }
        }
        switch (s.match.phase) {
            case Phase::Deploy:
            case Phase::Command: {
                if (!s.player_turn()) return;
                const auto before = s.online->pending.size();
                play_by_rules(s);
                if (s.online->pending.size() != before) return;
                // A player would skip the turn.
                ++tally.refused_moves;
                s.pass();
                return;
            }
            case Phase::AwaitAct: s.ready(); return;
            case Phase::Upgrade: shop(s); return;
            default: return;
        }
    }

    void shop(State& s) {
        if (s.command_outstanding()) return;
        const std::pair key{s.number, s.match.round};
        if (shopping != key) {
            shopping = key;
            bought = 0;
        }
        if (bought < upgrades_per_round) {
            for (const rules::Team team : s.collect_player_seats()) {
                if (!s.match.in_match(team)) continue;
                if (const auto u = fallback::upgrade(s.match, team)) {
                    ++bought;
                    purchases.push_back({s.number, s.match.round, u->first, u->second});
                    s.upgrade(u->first, u->second);
                    return;
                }
            }
        }
        s.ready();
    }

    static void follow_script(State& s, const script::Step& step) {
        std::visit(
            [&](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, zorv_rules::ai::Move::Place>) {
                    if (s.player_turn()) (void)s.place(a.robot, a.x, a.y);
                } else if constexpr (std::is_same_v<A, zorv_rules::ai::Move::Order>) {
                    if (!s.player_turn()) return;
                    s.select(a.robot);
                    s.destination = rules::Pos{a.x, a.y};
                    (void)commit_order(s, a.action, a.follow_up);
                } else if constexpr (std::is_same_v<A, zorv_rules::ai::Move::Pass>) {
                    if (s.player_turn()) s.pass();
                } else if constexpr (std::is_same_v<A, script::Upgrade>) {
                    if (s.match.phase == Phase::Upgrade && !s.command_outstanding()) s.upgrade(a.robot, a.node);
                } else {
                    s.ready();  // the act and the next round
                }
            },
            step.action);
    }
};

// What a finished match's checks allow of the client taking the server's whole state: never,
// or only where the reply to the player's own command came before an earlier command's live
// event (the client then takes the server's state rather than wait for the event).
enum class Takes : std::uint8_t { None, Overtaken };

// What changes when anything happens; a frame that changes none of it waited.
struct Progress {
    std::string id;
    std::int64_t version = 0;
    std::size_t incoming = 0, pending = 0, ready = 0;
    std::uint64_t in_flight = 0;
    bool sent = false, held = false, busy = false, coins = false;
    Phase phase = Phase::Deploy;
    friend bool operator==(const Progress&, const Progress&) = default;
};

// The player's ready mark is in the server's list.
inline bool ready_marked(const State& s) {
    return std::find(s.online->ready.begin(), s.online->ready.end(), s.online->me) != s.online->ready.end();
}

// One player's client: the session with its worker and links, and the match screen's
// per-frame systems in the game's order, on a frame clock only the frames move.
class Player {
public:
    // `latest`: the server's version of a match, for the player's reaction.
    Player(std::shared_ptr<net::client::Client> client, const std::filesystem::path& folder,
           std::function<std::optional<std::int64_t>(const std::string&)> latest)
        : client_(client), latest_(std::move(latest)) {
        auto [job_tx, job_rx] = engine::channel<Job>();
        auto [reply_tx, reply_rx] = engine::channel<Reply>();
        worker_ = std::thread(serve_jobs, client, std::move(job_rx), std::move(reply_tx));
        Online online(std::move(client), std::move(job_tx), std::move(reply_rx));
        online.bundle_folder = folder;  // no build label there: no update check
        app_.emplace();
        engine::App& app = *app_;
        app.insert_resource(engine::TimeStep{kFrame});
        app.insert_resource(std::move(online));
        app.insert_resource(State{});
        app.insert_resource(title::Screen::Title);
        app.insert_resource(Next{});
        app.insert_resource(audio::Mixer{});
        app.insert_resource(lobby::Lobby{});
        app.insert_resource(history::History{});
        app.insert_resource(Sent{});
        app.add_systems(engine::Update,
                        engine::chain(sync, note_sent, replay_commands, track_wait, run_bot_turn, step_resolution,
                                      open_pending_upgrades, send_match_commands));
    }
    ~Player() {
        app_.reset();  // closes the job channel: the worker ends after the job in hand
        worker_.join();
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    State& state() { return *app_->world().resource_mut<State>(); }
    Online& online() { return *app_->world().resource_mut<Online>(); }
    const Sent& sent() { return app_->world().resource<Sent>(); }
    title::Screen page() { return app_->world().resource<title::Screen>(); }
    history::History& history() { return *app_->world().resource_mut<history::History>(); }
    net::client::Client& client() { return *client_; }

    // One frame: the player's click, the game's systems, then the check of what they applied.
    // False when it changed nothing.
    bool frame() {
        if (caught_up()) hand_.play(state(), tally);
        app_->update();
        check();
        return moved();
    }

    // The open match is this one, over here as on the server, its coins announced.
    bool finished(const std::string& id) {
        const State& s = state();
        return s.online && s.online->id == id && s.match.phase == Phase::Finished && s.online->incoming.empty() &&
               !s.online->held_state && !busy(s) && s.online->coins.has_value();
    }

    // The server's version of the open match while it is ahead of all this client heard, with
    // no request of the client's unanswered: a command the client was never told.
    std::optional<std::int64_t> unheard() {
        const State& s = state();
        if (!s.online || online().in_flight != 0 || !s.online->incoming.empty() || s.online->held_state)
            return std::nullopt;
        const auto version = latest_(s.online->id);
        return version && *version > s.online->version ? version : std::nullopt;
    }

    // How many upgrades the player buys in one upgrade phase before marking ready.
    void set_upgrades_per_round(int upgrades) { hand_.upgrades_per_round = upgrades; }
    const std::vector<Purchase>& purchases() const { return hand_.purchases; }

    Tally tally{};
    // The first version whose applied state differed from the one the server sent with it.
    std::optional<std::int64_t> mismatch{};
    // How far through the tutorial's script the local match was seen, and whether it left it.
    std::size_t script_progress = 0;
    bool left_script = false;

private:
    // A player clicks once the screen shows the server's last word: no request unanswered,
    // every command heard applied, the round played out, nothing newer on the server.
    bool caught_up() {
        const State& s = state();
        if (online().in_flight != 0) return false;
        if (!s.online || !s.online->incoming.empty() || s.online->held_state || busy(s)) return false;
        if (!clicks(s)) return false;
        const auto version = latest_(s.online->id);
        return version && *version == s.online->version;
    }

    // The screen takes a click: the player's turn, or a wait the player is not ready in.
    static bool clicks(const State& s) {
        switch (s.match.phase) {
            case Phase::Deploy:
            case Phase::Command: return s.player_turn();
            case Phase::AwaitAct:
            case Phase::Upgrade: return !ready_marked(s);
            default: return false;
        }
    }

    // Whenever nothing is being resolved, the local match is the state the server sent with
    // the last applied command.
    void check() {
        const State& s = state();
        if (!s.online || busy(s) || s.online->held_state) return;
        if (s.tutorial && script_progress < script::kSteps) {
            if (const auto k = script::progress(s.match))
                script_progress = std::max(script_progress, *k);
            else
                left_script = true;
        }
        const std::int64_t version = s.online->version;
        if (version == checked_ && s.online->id == checked_id_) return;
        checked_ = version;
        checked_id_ = s.online->id;
        if (version == 0 || mismatch) return;
        const auto& states = sent().states;
        const auto it = states.find(version);
        if (it == states.end() || wire::to_state(s.match) != it->second) mismatch = version;
    }

    bool moved() {
        const State& s = state();
        Progress now;
        now.in_flight = online().in_flight;
        if (s.online) {
            const OnlineMatch& o = *s.online;
            now = {o.id, o.version, o.incoming.size(), o.pending.size(), o.ready.size(), now.in_flight,
                   o.sent.has_value(), o.held_state.has_value(), busy(s), o.coins.has_value(), s.match.phase};
        }
        const bool same = now == last_ && !now.busy;
        last_ = std::move(now);
        return !same;
    }

    std::shared_ptr<net::client::Client> client_;
    std::function<std::optional<std::int64_t>(const std::string&)> latest_;
    std::thread worker_;
    std::optional<engine::App> app_;
    Hand hand_;
    Progress last_;
    std::int64_t checked_ = -1;
    std::string checked_id_;
};

// Players on the real server, each with its own client, and the frame loop that plays them.
class ServerPlayersTest : public net::client::test::GameServerTest {
protected:
    struct Account {
        std::unique_ptr<Player> player;
        api::Profile profile;
        std::string account_id;
    };

    // A player whose session has resumed and holds its new profile and hangar; its client keeps
    // its files in `data` when given, else in the test's folder.
    Account sign_up(const std::string& handle, const std::filesystem::path& data = {}) {
        auto made = seeded_client(handle + "@example.com", handle, data);
        const auto profile = made->create_profile(handle, "sky", "lemon");
        EXPECT_TRUE(profile.has_value()) << profile.error().log_text();
        const auto session = made->game_session();
        EXPECT_TRUE(session.has_value());
        Account out{nullptr, profile.value_or(api::Profile{}), session ? session->accountId : std::string()};
        const auto latest = [this, me = out.profile.id](const std::string& id) -> std::optional<std::int64_t> {
            const auto record = server->runner().read(id, me);
            return record ? std::optional(record->version) : std::nullopt;
        };
        out.player = std::make_unique<Player>(std::shared_ptr<net::client::Client>(std::move(made)), folder.path, latest);
        Player& p = *out.player;
        EXPECT_TRUE(run(p, [&] { return p.online().profile.has_value() && p.online().hangar.has_value(); }));
        return out;
    }

    // One player's share of a run: what it waits for, and how its current match went so far.
    struct Lane {
        Player* player = nullptr;
        std::function<bool()> done;
        // What the player should have been told by now, besides the match's commands, once it is
        // quiet with the server settled; none when nothing is missing.
        std::function<std::optional<std::string>()> missing{};
        int frames = 0;  // frames that changed something
        std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point quiet_since = began;

        void restart() {
            frames = 0;
            began = quiet_since = std::chrono::steady_clock::now();
        }
    };

    // Frames for every lane in turn until each one's `done` holds. A round of frames that
    // changed nothing waits briefly for the network; a lane quiet for a while, with the server
    // settled, moves the server's clock to the deadline it waits on, or fails when the server's
    // match went on without telling it. A lane whose match passes its frame budget or the hang
    // guard fails. A failed lane ends the run, since the others may be waiting on its player.
    void run_lanes(std::span<Lane> lanes) {
        const auto fail = [&] {
            for (Lane& lane : lanes) lane.done = nullptr;
        };
        for (;;) {
            bool moved = false, open = false;
            for (Lane& lane : lanes) {
                if (!lane.done) continue;
                if (lane.done()) {
                    lane.done = nullptr;
                    continue;
                }
                open = true;
                const auto now = std::chrono::steady_clock::now();
                if (lane.frames > kFramesPerMatch || now - lane.began > kHangGuard) {
                    ADD_FAILURE() << "a match found no end in " << lane.frames << " frames";
                    return fail();
                }
                if (lane.player->frame()) {
                    ++lane.frames;
                    moved = true;
                    lane.quiet_since = now;
                } else if (now - lane.quiet_since > kQuiet && server->runner().settle()) {
                    std::optional<std::string> missed = lane.missing ? lane.missing() : std::nullopt;
                    if (const auto ahead = lane.player->unheard(); ahead && !missed)
                        missed = fmt::format("the server's match is at version {}, the client's at {}", *ahead,
                                             lane.player->state().online->version);
                    if (missed) {
                        ADD_FAILURE() << *missed << ", and nothing is on its way";
                        return fail();
                    }
                    move_server_clock(*lane.player);
                    lane.quiet_since = now;
                }
            }
            if (!open) return;
            if (!moved) std::this_thread::sleep_for(100us);
        }
    }

    template <class Done>
    bool run(Player& p, Done done) {
        Lane lane{&p, done};
        run_lanes(std::span(&lane, 1));
        return done();
    }

    // The player waits on a deadline the screen shows and nothing else can end the wait: the
    // server's clock goes past it. Every match shares the clock, so a wait that is only the
    // server being slow moves nothing.
    void move_server_clock(Player& p) {
        const State& s = p.state();
        if (!s.online || s.match.phase == Phase::Finished || busy(s) || !s.online->incoming.empty()) return;
        const OnlineMatch& o = *s.online;
        if (o.sent || !o.pending.empty() || p.online().in_flight != 0) return;
        const Phase phase = s.match.phase;
        std::optional<double> deadline;
        if ((phase == Phase::AwaitAct || phase == Phase::Upgrade) && ready_marked(s) && o.act_deadline) {
            deadline = o.act_deadline;
            ++p.tally.act_waits;
        } else if ((phase == Phase::Deploy || phase == Phase::Command) && s.player_turn() && o.turn_deadline &&
                   o.turn_version == o.version) {
            deadline = o.turn_deadline;
            ++p.tally.turn_waits;
        } else if ((phase == Phase::Deploy || phase == Phase::Command) &&
                   ((o.version == 0 && o.remote.at(s.match.active_team())) || o.ai.at(s.match.active_team()))) {
            // Computers wait out their grace until a player follows the match.
            ++p.tally.grace_waits;
        } else {
            return;
        }
        const double now = std::chrono::duration<double>(clock->now().time_since_epoch()).count();
        const double by = deadline ? std::max(*deadline - now, 0.0) + 1.0 : 11.0;
        clock->advance(std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(by)));
        server->runner().poke();
    }

    // The open match over and checked: the client never differed from the server nor took
    // its state (but where `takes` lets a reply overtake an earlier command's live event), and
    // the coins the end announced reached the held and the stored profile.
    void expect_finished_alike(Account& a, const std::string& id, std::int32_t coins_before, const std::string& what,
                               Takes takes = Takes::None) {
        Player& p = *a.player;
        const State& s = p.state();
        ASSERT_TRUE(p.finished(id)) << what;
        if (takes == Takes::None) {
            EXPECT_EQ(s.online->takes, 0u) << what << overtaken(p.sent());
        } else {
            EXPECT_LE(s.online->takes, p.sent().overtaken.size())
                << what << ": the client took the server's state where no reply overtook a live event";
        }
        EXPECT_FALSE(p.mismatch) << what << ": the local state differs from the server's at version "
                                 << p.mismatch.value_or(0);

        const auto record = server->runner().read(id, a.profile.id);
        ASSERT_TRUE(record.has_value()) << what;
        EXPECT_EQ(record->status, "finished") << what;
        EXPECT_EQ(s.online->version, record->version) << what;
        EXPECT_EQ(wire::to_state(s.match), record->state) << what;

        const auto seat = std::find_if(record->seats.begin(), record->seats.end(),
                                       [&](const api::MatchSeat& m) { return m.controllerProfileId == a.profile.id; });
        ASSERT_NE(seat, record->seats.end()) << what;
        EXPECT_GT(seat->coinsAwarded, 0) << what;
        EXPECT_EQ(s.online->coins, seat->coinsAwarded) << what;
        ASSERT_TRUE(p.online().profile) << what;
        EXPECT_EQ(p.online().profile->coins, coins_before + seat->coinsAwarded) << what;
        const auto stored = p.client().game_session();
        ASSERT_TRUE(stored.has_value() && stored->profile) << what;
        EXPECT_EQ(stored->profile->coins, p.online().profile->coins) << what;
    }

    // The finished match's replay, through the client's job and its replay reader, gives the
    // states the client was sent live, in order, and ends on the local match. Under
    // Takes::Overtaken a version whose live event came after a later reply was taken may be
    // missing.
    void expect_replay_as_seen(Account& a, const std::string& id, const std::string& what, Takes takes = Takes::None) {
        Player& p = *a.player;
        const Reply reply = run_job(p.client(), Job{Job::LoadReplay{id}});
        const auto* fetched = reply.get<Reply::Replay>();
        ASSERT_NE(fetched, nullptr) << what;
        ASSERT_TRUE(fetched->result.has_value()) << what << ": " << fetched->result.error().log_text();
        EXPECT_EQ(fetched->match_id, id) << what;
        const api::MatchReplay& replay = **fetched->result;
        const auto states = zorv_rules::replay::stored_states(replay);
        ASSERT_TRUE(states.has_value()) << what << ": " << states.error();
        ASSERT_EQ(states->size(), static_cast<std::size_t>(p.state().online->version) + 1) << what;
        const auto& live = p.sent().states;
        for (std::size_t v = 1; v < states->size(); ++v) {
            const auto seen = live.find(static_cast<std::int64_t>(v));
            if (seen == live.end() && takes == Takes::Overtaken && skipped(p.sent(), static_cast<std::int64_t>(v))) {
                continue;
            }
            ASSERT_NE(seen, live.end()) << what << ": version " << v << " never reached the client";
            ASSERT_EQ(wire::to_state((*states)[v]), seen->second) << what << ": version " << v;
            ASSERT_EQ(replay.steps[v - 1].command.sequence, static_cast<std::int64_t>(v)) << what;
        }
        EXPECT_EQ(states->back(), p.state().match) << what;
    }

    // The version lies in a gap a reply that overtook live events jumped over.
    static bool skipped(const Sent& sent, std::int64_t version) {
        return std::any_of(sent.overtaken.begin(), sent.overtaken.end(),
                           [&](const auto& gap) { return version >= gap.first && version < gap.second; });
    }

    // The takes a reply that came before an earlier command's live event explains.
    static std::string overtaken(const Sent& sent) {
        std::string out;
        for (const auto& [missing, own] : sent.overtaken)
            out += fmt::format("; the reply to the player's own command {} came before the live event of command {}, "
                               "and the client took the server's state rather than wait for it",
                               own, missing);
        return out;
    }

    static void expect_no_waits(const Tally& t, const std::string& what) {
        EXPECT_EQ(t.turn_waits, 0) << what << ": a turn of the player's ran out";
        EXPECT_EQ(t.act_waits, 0) << what << ": a ready or upgrade wait ran out";
        EXPECT_EQ(t.grace_waits, 0) << what << ": the computers waited out their grace";
        EXPECT_EQ(t.refused_moves, 0) << what << ": the match screen refused the rules' own move";
    }

};

}  // namespace zorv_game::screen::online::server_test
