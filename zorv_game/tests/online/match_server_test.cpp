// The client's own online session against the real game server, headless: a match against the
// computer, seeded boards of every mode and map, and the tutorial, each played to its end
// through the match screen's methods and the online synchronisation systems frame by frame,
// then read back from the server's replay. The player's moves are the rules' computer choices
// pushed through the methods a click reaches. The frame clock moves by a fixed step; the
// server's clock moves only by hand; the wall clock only bounds the polling.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <span>

#include "server_players.hpp"
#include "engine/tasks.hpp"
#include "zorv_game/screen/history/history.hpp"
#include "zorv_rules/palette.hpp"
#include "zorv_rules/rules/random.hpp"
#include "zorv_server/play/catalogue.hpp"

namespace zorv_game::screen::online {
namespace {

using namespace server_test;
namespace matches = zorv_server::matches;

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

    matches::NewMatch plan;
    plan.kind = "matchmaking";
    plan.seed = b.seed;
    plan.match = std::move(m);
    plan.turn_seconds = 60;
    plan.act_wait_seconds = 30;
    plan.upgrade_wait_seconds = 45;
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
        plan.seats.push_back(std::move(seat));
    }
    return plan;
}

// ---- the fixture ----
// ---- the fixture ----

class MatchServerTest : public ServerPlayersTest {
protected:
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

    // The history page, through the session's worker and sync, lists the match, fetches its
    // replay and reads it as playable.
    saved::SavedMatches saved;
    engine::IoTaskPool pool(1);
    history::History& page = p.history();
    page.open(p.online(), saved);
    ASSERT_TRUE(run(p, [&] {
        page.convert(pool);
        const history::HistoryView view = page.view(saved);
        return p.online().in_flight == 0 && view.replays.contains(id) &&
               !std::holds_alternative<history::ReplayStatus::Waiting>(view.replays.at(id).value);
    }));
    const history::HistoryView view = page.view(saved);
    ASSERT_EQ(view.list.entries.size(), 1u);
    EXPECT_EQ(view.replays.at(id), history::ReplayStatus{history::ReplayStatus::Playable{}});
    page.watch_recent(0);
    EXPECT_EQ(page.watch, id);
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
