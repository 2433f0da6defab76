// The match history over the real online worker and the loopback game server: a page, the
// replays it names fetched at their encoded paths (ids the real server never makes), and
// failures that mark only their card. The history against the real server is
// MatchServerTest.AMatchAgainstTheComputerPlayedToItsEndAndItsReplay.

#include <gtest/gtest.h>

#include "match_fixture.hpp"
#include "net/net_fixture.hpp"
#include "server_records/json.hpp"
#include "zorv_game/screen/history/history.hpp"
#include "zorv_game/testing/fixtures.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::history {
namespace {

namespace api = zorv_server_api;
using net::client::test::eventually;
using net::client::test::LoopbackServer;
using net::client::test::settings_for;
using net::client::test::TempFolder;
using net::client::test::Reply;
using namespace std::chrono_literals;

std::string history_page(const std::vector<std::string>& ids) {
    std::string out = "{\"matches\":[";
    for (const std::string& id : ids) {
        api::MatchHistoryEntry e;
        e.matchId = id;
        e.replayAvailable = true;
        e.result = "win";
        e.finishedAt = "2025-03-05T10:00:00Z";
        if (out.back() != '[') out += ',';
        e.serialize(out);
    }
    return out + "]}";
}

std::string replay_body() {
    api::MatchReplay r;
    r.initialState = zorv_rules::wire::to_state(screen::testing::deployed());
    r.match.id = "a/b?c";
    r.match.state = r.initialState;
    return api::json::write(r);
}

// What the reply sync hands to the history, for the two reply kinds this page asks for.
void deliver(online::Online& online, History& history) {
    for (auto& reply : online.take_replies()) {
        if (auto* page = std::get_if<online::Reply::History>(&reply.value))
            history.receive(online, page->request, std::move(page->result));
        else if (auto* replay = std::get_if<online::Reply::Replay>(&reply.value))
            history.receive_replay(std::move(replay->match_id), std::move(replay->result));
    }
}

TEST(HistoryFetch, ReplaysAtTheirEncodedPathsAndFailuresMarkOnlyTheirCard) {
    TempFolder folder;
    LoopbackServer server;
    server.always("GET", "/v1/api/profiles/prof-1/matches?pageSize=10",
                  Reply::json(history_page({"a/b?c", "broken", "cut"})));
    server.always("GET", "/v1/api/matches/a%2Fb%3Fc/replay", Reply::json(replay_body()));
    server.always("GET", "/v1/api/matches/broken/replay", Reply::error(500, "internal", "The server failed."));
    // An answer that breaks off: offline, as a time-out is (client_test's stall tests), without
    // waiting out the client's time limit.
    server.always("GET", "/v1/api/matches/cut/replay", Reply::cut_short(replay_body(), replay_body().size() + 100));
    online::Online online = online::start_online_worker(settings_for(server.base_url(), folder.path, 10s));
    online.client->keep(*api::json::read<auth_api::AuthenticatedSession>(
        zorv_game::testing::fixtures::authenticated_session("a", "r")));
    online.profile = api::Profile{};
    online.profile->id = "prof-1";
    saved::SavedMatches saved;
    History history;
    engine::IoTaskPool pool(1);
    history.open(online, saved);

    const auto settled = [&] {
        deliver(online, history);
        history.convert(pool);
        const HistoryView view = history.view(saved);
        if (view.replays.size() < 3) return false;
        for (const auto& [id, status] : view.replays)
            if (std::holds_alternative<ReplayStatus::Waiting>(status.value)) return false;
        return true;
    };
    ASSERT_TRUE(eventually(settled, 20s));

    const HistoryView view = history.view(saved);
    EXPECT_EQ(view.list.entries.size(), 3u);
    EXPECT_EQ(view.replays.at("a/b?c"), ReplayStatus{ReplayStatus::Playable{}});
    for (const char* failed : {"broken", "cut"})
        EXPECT_TRUE(std::holds_alternative<ReplayStatus::Failed>(view.replays.at(failed).value)) << failed;
    EXPECT_EQ(server.count("GET", "/v1/api/matches/a%2Fb%3Fc/replay"), 1);

    // The playable card can be watched; the failed ones cannot.
    history.watch_recent(0);
    EXPECT_EQ(history.watch, "a/b?c");
    history.watch_recent(1);
    EXPECT_EQ(history.watch, std::nullopt);
}

}  // namespace
}  // namespace zorv_game::screen::history
