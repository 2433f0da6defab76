// Jobs against the real game server whose loopback tests scripted a reply only to get an answer:
// the playlists, a saved sign-in the server refuses, a sign-out, and a replay of no match. The
// calls each job makes, its labels and its bodies byte for byte stay in job_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>

#include "net/game_server_fixture.hpp"
#include "zorv_game/screen/online/job.hpp"

namespace zorv_game::screen::online {
namespace {

namespace api = zorv_server_api;
using net::client::NetError;
using JobServerTest = net::client::test::GameServerTest;
using namespace std::chrono_literals;

TEST_F(JobServerTest, PlaylistsAsTheServerListsThem) {
    auto c = seeded_client("ann@example.com");
    const auto listed = c->playlists();
    ASSERT_TRUE(listed.has_value()) << listed.error().log_text();
    const auto duel = std::find_if(listed->begin(), listed->end(), [](const api::Playlist& p) { return p.id == "duel"; });
    ASSERT_NE(duel, listed->end());
    EXPECT_EQ(duel->players, 2);
    for (const api::Playlist& p : *listed) {
        EXPECT_FALSE(p.title.empty()) << p.id;
        EXPECT_GE(p.players, 2) << p.id;
    }

    const Reply reply = run_job(*c, Job{Job::LoadPlaylists{}});
    const auto* playlists = reply.get<Reply::Playlists>();
    ASSERT_NE(playlists, nullptr) << reply.value.index();
    EXPECT_EQ(playlists->playlists, *listed);
}

TEST_F(JobServerTest, ResumeWithARefusedSavedSignInGivesNoSession) {
    std::filesystem::path file;
    {
        auto signed_in = seeded_client("bo@example.com");
        file = *signed_in->token_path();
    }
    ASSERT_TRUE(std::filesystem::exists(file));
    // The saved refresh token outlives nothing: past its life the server refuses it.
    clock->advance(24h * 31);
    auto again = client();
    const Reply reply = run_job(*again, Job{Job::Resume{}});
    ASSERT_TRUE(reply.is<Reply::Session>()) << reply.value.index();
    EXPECT_EQ(reply.get<Reply::Session>()->session, std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(again->access_token().has_value());
}

TEST_F(JobServerTest, SignOutEndsTheSignInAndAnswersSignedOut) {
    const auto session = seeded_session("cy@example.com");
    auto c = client();
    c->keep(session);
    ASSERT_TRUE(session_with(*c, session.accessToken).has_value());
    EXPECT_TRUE(run_job(*c, Job{Job::SignOut{}}).is<Reply::SignedOut>());
    EXPECT_FALSE(c->access_token().has_value());
    EXPECT_FALSE(std::filesystem::exists(*c->token_path()));
    // The server ended the sign-in: neither token of the pair is taken any more.
    EXPECT_TRUE(session_with(*c, session.accessToken).error().is<NetError::SignedOut>());
    EXPECT_TRUE(raw_refresh(*c, session.refreshToken).error().is<NetError::SignedOut>());
}

// The server tells a match that is not the player's, whether or not it exists, with one refusal.
TEST_F(JobServerTest, AReplayOfNoMatchCarriesItsRefusal) {
    auto c = seeded_client("di@example.com");
    ASSERT_TRUE(c->create_profile("Di", "coral", "mint").has_value());
    const Reply reply = run_job(*c, Job{Job::LoadReplay{"m404"}});
    const auto* replay = reply.get<Reply::Replay>();
    ASSERT_NE(replay, nullptr) << reply.value.index();
    EXPECT_EQ(replay->match_id, "m404");
    ASSERT_FALSE(replay->result.has_value());
    const auto* refused = replay->result.error().get<NetError::Server>();
    ASSERT_NE(refused, nullptr) << replay->result.error().log_text();
    EXPECT_GE(refused->status, 400);
    EXPECT_FALSE(refused->message.empty());
}

}  // namespace
}  // namespace zorv_game::screen::online
