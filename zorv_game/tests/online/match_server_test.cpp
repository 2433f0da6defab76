// The client's own online session against the real game server, headless: a match against the
// computer, seeded boards of every mode and map, and the tutorial, each played to its end
// through the match screen's methods and the online synchronisation systems frame by frame,
// then read back from the server's replay. The player's moves are the rules' computer choices
// pushed through the methods a click reaches. The frame clock moves by a fixed step; the
// server's clock moves only by hand; the wall clock only bounds the polling.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <span>
#include <thread>

#include "engine/app.hpp"
#include "engine/channel.hpp"
#include "net/game_server_fixture.hpp"
#include "zorv_game/screen/driver.hpp"
#include "zorv_game/screen/online/job.hpp"
#include "zorv_game/screen/online/match_sync.hpp"
#include "zorv_game/screen/online/sync.hpp"
#include "zorv_game/screen/orders.hpp"
#include "zorv_rules/ai/fallback.hpp"
#include "zorv_rules/palette.hpp"
#include "zorv_rules/replay.hpp"
#include "zorv_rules/rules/random.hpp"
#include "zorv_rules/tutorial.hpp"
#include "zorv_rules/wire.hpp"
#include "zorv_server/catalogue.hpp"

namespace zorv_game::screen::online {
namespace {

namespace api = zorv_server_api;
namespace wire = zorv_rules::wire;
namespace script = zorv_rules::tutorial;
namespace fallback = zorv_rules::ai::fallback;
namespace matches = zorv_server::matches;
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
// How long every player may see nothing change before the server's clock is looked at.
constexpr auto kQuiet = 2s;

// Every state the client was sent for the open match, by version: command replies and live
// events alike.
struct Sent {
    std::string match_id;
    std::map<std::int64_t, api::MatchState> states;
};

// Runs between the session's sync and the applier, so no command goes unseen.
void note_sent(engine::Res<State> state, engine::ResMut<Sent> sent) {
    if (!state->online || state->online->incoming.empty()) return;
    if (sent->match_id != state->online->id) sent.write() = Sent{state->online->id, {}};
    for (const Incoming& i : state->online->incoming) sent.write().states.try_emplace(i.version, i.state);
}

// The server waits the test had to end by moving its clock, and the moves the screen refused.
// A match whose player keeps playing needs none of them.
struct Tally {
    int turn_waits = 0;     // the player's turn ran out
    int act_waits = 0;      // a ready or upgrade wait ran out
    int grace_waits = 0;    // the computers' first-move grace ran out
    int refused_moves = 0;  // the rules' own choice, refused by the match screen
};

// The player's hand: one move of the rules' computer through the match screen's own methods,
// on a frame the screen takes a click; during the tutorial, the script's next step.
struct Hand {
    std::optional<std::pair<std::uint32_t, std::uint32_t>> shopping{};  // (match number, round)
    int bought = 0;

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
        if (bought < kUpgradesPerRound) {
            for (const rules::Team team : s.collect_player_seats()) {
                if (!s.match.in_match(team)) continue;
                if (const auto u = fallback::upgrade(s.match, team)) {
                    ++bought;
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
bool ready_marked(const State& s) {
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

// ---- seeded boards of every mode and map ----

constexpr rules::Mode kModes[] = {rules::Mode::Elimination, rules::Mode::CaptureTheFlag, rules::Mode::AreaCapture,
                                  rules::Mode::TowerDefense, rules::Mode::Payload};
constexpr rules::Map kMaps[] = {rules::Map::EvergreenForest, rules::Map::VolcanicEdge, rules::Map::WildTundra,
                                rules::Map::VoidStage};
constexpr std::size_t kSquadCounts = 5;  // two to six
// Board sizes by squad count.
constexpr std::pair<std::int8_t, std::int8_t> kSizes[] = {{0, 0}, {0, 0}, {8, 8}, {9, 9}, {10, 10}, {11, 10}, {12, 11}};

struct Board {
    rules::Mode mode;
    rules::Map map;
    std::size_t squads;
    std::uint64_t seed;

    std::string name() const {
        return fmt::format("{} on {}, {} squads, seed {}", rules::debug_name(mode), rules::debug_name(map), squads, seed);
    }
};

// Each pass of 25 boards puts every mode with every squad count, on maps chosen so every mode
// and every squad count also meets every map; the next pass moves each map one further, so
// four passes hold every mode, map and squad count together. Every board has its own seed.
std::vector<Board> boards(std::size_t count) {
    constexpr std::size_t kPass = std::size(kModes) * kSquadCounts;
    std::vector<Board> out;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t mode = i % std::size(kModes), squads = (i / std::size(kModes)) % kSquadCounts;
        out.push_back({kModes[mode], kMaps[(mode + squads + i / kPass) % std::size(kMaps)], 2 + squads,
                       7'001 + i * 7'919});
    }
    return out;
}

// The board as the rules build it, a drawn squad of kinds in every seat, the player in seat 0
// and computers of each difficulty in turn in the others, on the clocks of a match against the
// computer.
matches::NewMatch seeded_match(const Board& b, const api::Profile& me, const std::string& account_id) {
    rules::Settings settings = rules::Settings::defaults(b.mode, b.squads);
    settings.round_limit = 12;
    wire::BoardChoices choices;
    choices.stream = rules::StreamChoice::Random;
    choices.terrain = b.seed % 2 ? rules::TerrainAmount::Light : rules::TerrainAmount::Heavy;
    const auto [width, height] = kSizes[b.squads];
    rules::Match m = rules::Match::generate(b.map, width, height, b.seed, b.squads, settings, choices);
    rules::SplitMix64 draws{b.seed};
    std::vector<std::array<rules::Kind, 3>> kinds(b.squads);
    for (auto& squad : kinds)
        for (auto& k : squad) k = static_cast<rules::Kind>(draws.next() % rules::kKinds);
    m = rules::Match::with_mode(rules::Match::with_squads(std::move(m), kinds), b.mode);

    matches::NewMatch spec;
    spec.kind = "matchmaking";
    spec.seed = b.seed;
    spec.match = std::move(m);
    spec.turn_seconds = 60;
    spec.act_wait_seconds = 30;
    spec.upgrade_wait_seconds = 45;
    for (std::size_t t = 0; t < b.squads; ++t) {
        matches::NewSeat seat;
        seat.record.team = static_cast<std::int32_t>(t);
        if (t == 0) {
            seat.record.name = me.handle;
            seat.record.controllerProfileId = me.id;
            seat.record.profileId = me.id;
            seat.record.primaryColor = me.primaryColor;
            seat.record.secondaryColor = me.secondaryColor;
            seat.account_id = account_id;
        } else {
            seat.record.ai = true;
            seat.record.name = fmt::format("Computer {}", t);
            seat.record.controllerProfileId = "computer";
            seat.record.primaryColor = std::string(zorv_rules::palette::PRIMARY[t].id);
            seat.record.secondaryColor = std::string(zorv_rules::palette::SECONDARY[t].id);
            seat.computer = true;
            seat.difficulty = static_cast<std::uint8_t>((t + b.seed) % 3);
        }
        spec.seats.push_back(std::move(seat));
    }
    return spec;
}

// ---- the fixture ----

class MatchServerTest : public net::client::test::GameServerTest {
protected:
    struct Account {
        std::unique_ptr<Player> player;
        api::Profile profile;
        std::string account_id;
    };

    // A player whose session has resumed and holds its new profile and hangar.
    Account sign_up(const std::string& handle) {
        auto made = seeded_client(handle + "@example.com", handle);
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
    // settled, moves the server's clock to the deadline it waits on. A lane whose match passes
    // its frame budget or the hang guard fails.
    void run_lanes(std::span<Lane> lanes) {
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
                    lane.done = nullptr;
                    continue;
                }
                if (lane.player->frame()) {
                    ++lane.frames;
                    moved = true;
                    lane.quiet_since = now;
                } else if (now - lane.quiet_since > kQuiet && server->runner().settle()) {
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
        } else if (o.version == 0 && o.remote.at(s.match.active_team())) {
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
    // its state, and the coins the end announced reached the held and the stored profile.
    void expect_finished_alike(Account& a, const std::string& id, std::int32_t coins_before, const std::string& what) {
        Player& p = *a.player;
        const State& s = p.state();
        ASSERT_TRUE(p.finished(id)) << what;
        EXPECT_EQ(s.online->takes, 0u) << what;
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
    // states the client was sent live, in order, and ends on the local match.
    void expect_replay_as_seen(Account& a, const std::string& id, const std::string& what) {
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
            ASSERT_NE(seen, live.end()) << what << ": version " << v << " never reached the client";
            ASSERT_EQ(wire::to_state((*states)[v]), seen->second) << what << ": version " << v;
            ASSERT_EQ(replay.steps[v - 1].command.sequence, static_cast<std::int64_t>(v)) << what;
        }
        EXPECT_EQ(states->back(), p.state().match) << what;
    }

    static void expect_no_waits(const Tally& t, const std::string& what) {
        EXPECT_EQ(t.turn_waits, 0) << what << ": a turn of the player's ran out";
        EXPECT_EQ(t.act_waits, 0) << what << ": a ready or upgrade wait ran out";
        EXPECT_EQ(t.grace_waits, 0) << what << ": the computers waited out their grace";
        EXPECT_EQ(t.refused_moves, 0) << what << ": the match screen refused the rules' own move";
    }

    // Plays the boards on `players` accounts at once, each its share one after another, every
    // match opened through the client's job, played out and read back from its replay.
    void play_seeded(std::span<const Board> table, std::size_t players) {
        struct Share {
            Account account;
            std::vector<Board> boards;
            std::size_t next = 0;
            std::string id, what;
            std::int32_t coins = 0;
        };
        std::vector<Share> shares;
        for (std::size_t i = 0; i < players; ++i) {
            shares.emplace_back();
            shares.back().account = sign_up(fmt::format("seat_{}", i));
        }
        for (std::size_t i = 0; i < table.size(); ++i) shares[i % players].boards.push_back(table[i]);

        std::vector<Lane> lanes(shares.size());
        // Ends the match in hand, then opens the share's next one; true once none is left.
        const auto advance = [&](Share& share, Lane& lane) {
            Player& p = *share.account.player;
            if (!share.id.empty()) {
                if (!p.finished(share.id)) return false;
                expect_finished_alike(share.account, share.id, share.coins, share.what);
                expect_replay_as_seen(share.account, share.id, share.what);
                share.id.clear();
                if (HasFailure()) return true;
            }
            if (share.next == share.boards.size()) return true;
            const Board& b = share.boards[share.next++];
            const auto made = server->runner().create(seeded_match(b, share.account.profile, share.account.account_id));
            EXPECT_TRUE(made.has_value()) << b.name() << ": " << made.error().message;
            if (!made) return true;
            share.id = made->id;
            share.what = b.name();
            share.coins = p.online().profile->coins;
            p.online().send(Job{Job::LoadMatch{share.id}});
            lane.restart();
            return false;
        };
        for (std::size_t i = 0; i < shares.size(); ++i) {
            lanes[i].player = shares[i].account.player.get();
            lanes[i].done = [&advance, &share = shares[i], &lane = lanes[i]] { return advance(share, lane); };
        }
        run_lanes(lanes);
        for (Share& share : shares) {
            EXPECT_EQ(share.next, share.boards.size());
            expect_no_waits(share.account.player->tally, share.account.profile.handle);
        }
        EXPECT_EQ(server->runner().counts().finished, table.size());
    }
};

// ---- a match against the computer, asked for by the client ----

TEST_F(MatchServerTest, AMatchAgainstTheComputerPlayedToItsEndAndItsReplay) {
    auto ann = sign_up("ann");
    Player& p = *ann.player;
    const std::int32_t coins = p.online().profile->coins;
    ASSERT_EQ(coins, zorv_server::catalogue::kStartingCoins);
    p.online().send(Job{Job::PlayAgainstAi{}});
    ASSERT_TRUE(run(p, [&] { return p.state().online.has_value(); }));
    const std::string id = p.state().online->id;
    EXPECT_EQ(p.page(), title::Screen::Online);
    EXPECT_TRUE(p.state().online->matchmaking);
    EXPECT_TRUE(p.online().match_link.has_value());

    ASSERT_TRUE(run(p, [&] { return p.finished(id); }));
    expect_finished_alike(ann, id, coins, "against the computer");
    expect_no_waits(p.tally, "against the computer");
    expect_replay_as_seen(ann, id, "against the computer");

    const auto history = p.client().match_history(ann.profile.id, 10, std::nullopt);
    ASSERT_TRUE(history.has_value()) << history.error().log_text();
    ASSERT_EQ(history->matches.size(), 1u);
    EXPECT_EQ(history->matches[0].matchId, id);
    EXPECT_TRUE(history->matches[0].replayAvailable);
}

// ---- seeded boards, made by the server's runner ----

// By default every mode, map and squad count meet in pairs, twice over, which a loaded
// two-core machine plays well within a minute; the disabled test plays 200 boards, which hold
// every mode, map and squad count together twice.
constexpr std::size_t kSeededMatches = 50;
constexpr std::size_t kAllSeededMatches = 200;
constexpr std::size_t kSeededPlayers = 4;

TEST_F(MatchServerTest, SeededBoardsOfEveryModeMapAndSquadCountPlayedToTheirEnd) {
    play_seeded(boards(kSeededMatches), kSeededPlayers);
}

TEST_F(MatchServerTest, DISABLED_TwoHundredSeededBoardsPlayedToTheirEnd) {
    play_seeded(boards(kAllSeededMatches), kSeededPlayers);
}

// ---- the tutorial ----

TEST_F(MatchServerTest, TheTutorialPlayedByItsScriptThenToItsEnd) {
    auto cy = sign_up("cy");
    Player& p = *cy.player;
    const std::int32_t coins = p.online().profile->coins;
    p.online().start_tutorial();
    ASSERT_TRUE(run(p, [&] { return p.state().online.has_value(); }));
    const std::string id = p.state().online->id;
    EXPECT_TRUE(p.state().tutorial);
    EXPECT_EQ(script::progress(p.state().match), 0u);

    ASSERT_TRUE(run(p, [&] { return p.finished(id); }));
    EXPECT_EQ(p.script_progress, script::kSteps);
    EXPECT_FALSE(p.left_script) << "the match left the script before its end";
    expect_finished_alike(cy, id, coins, "the tutorial");
    expect_no_waits(p.tally, "the tutorial");
    expect_replay_as_seen(cy, id, "the tutorial");
}

}  // namespace
}  // namespace zorv_game::screen::online
