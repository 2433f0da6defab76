// The way back from a squad built for a lobby seat: what one frame takes, queues and shows,
// and the seat request through the real worker: against the real game server, where the seat
// takes the squad or the refusal shows on the lobby page, and against the loopback peer for the
// request's exact path and body.

#include <gtest/gtest.h>

#include "hangar/hangar_fixture.hpp"
#include "net/game_server_fixture.hpp"
#include "zorv_game/net/client_replies.hpp"
#include "zorv_game/net/paths.hpp"
#include "zorv_game/screen/hangar/squads.hpp"
#include "zorv_game/screen/online/job.hpp"
#include "zorv_game/screen/sync/sync.hpp"
#include "zorv_game/testing/fixtures.hpp"

namespace zorv_game::screen::hangar {
namespace {

namespace api = zorv_server_api;
namespace fixtures = zorv_game::testing::fixtures;
using online::Job;
using online::LobbyEdit;
using title::Screen;

api::Lobby lobby_record(std::string_view id, std::string_view code = "ABC234") {
    return *api::json::read<api::Lobby>(fixtures::lobby(id, code));
}

// The app this system runs in, with its four resources.
struct Frames {
    engine::App app;
    void add(online::Online online, Hangar page, lobby::Lobby lobby) {
        app.insert_resource(std::move(online));
        app.insert_resource(std::move(page));
        app.insert_resource(Screen::Hangar);
        app.insert_resource(std::move(lobby));
        app.add_systems(engine::Update, engine::system(return_squad_to_seat));
    }
    template <class T>
    T& get() { return app.world().resource_mut<T>().get(); }
};

TEST(ReturnSquadToSeat, SeatAndLobbyDecideWhereThePlayerGoes) {
    struct Case {
        const char* name;
        std::optional<std::string> seat;
        bool in_lobby;
        bool sends;
    };
    const Case cases[] = {
        {"a seat and a lobby", "s-1", true, true},
        {"built from the hangar", std::nullopt, true, false},
        {"the lobby was left", "s-1", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = testing::session(api::Hangar{});
        session.online.saved_squad = "sq-9";
        if (c.in_lobby) session.online.lobby = lobby_record("L1");
        Hangar page;
        page.draft = std::vector<std::string>{"punch", "cannon"};
        page.editing_squad = "sq-9";
        page.for_seat = c.seat;
        lobby::Lobby lobby;
        lobby.editing = "s-1";
        Frames f;
        f.add(std::move(session.online), page, lobby);
        f.app.update();

        EXPECT_EQ(f.get<online::Online>().saved_squad, std::nullopt);
        const Hangar& after = f.get<Hangar>();
        EXPECT_EQ(after.draft, std::nullopt);
        EXPECT_EQ(after.editing_squad, std::nullopt);
        EXPECT_EQ(after.for_seat, std::nullopt);
        auto jobs = session.jobs.drain();
        if (c.sends) {
            ASSERT_EQ(jobs.size(), 1u);
            const auto* edit = std::get_if<Job::EditLobby>(&jobs[0].value);
            ASSERT_NE(edit, nullptr);
            const auto* seat = std::get_if<LobbyEdit::SetSeatSquad>(&edit->edit.value);
            ASSERT_NE(seat, nullptr);
            EXPECT_EQ(std::tie(seat->lobby_id, seat->seat_id, seat->squad_id), std::tuple("L1", "s-1", "sq-9"));
            EXPECT_EQ(f.get<online::Online>().in_flight, 1u);
            EXPECT_EQ(f.get<Screen>(), Screen::Lobby);
            EXPECT_EQ(f.get<lobby::Lobby>().editing, std::nullopt);
        } else {
            EXPECT_TRUE(jobs.empty());
            EXPECT_EQ(f.get<Screen>(), Screen::Hangar);
            EXPECT_EQ(f.get<lobby::Lobby>().editing, "s-1") << "the seat's picker is not the hangar's to close";
        }
    }
}

TEST(ReturnSquadToSeat, TheSavedIdIsTakenOnce) {
    auto session = testing::session(api::Hangar{});
    session.online.saved_squad = "sq-9";
    session.online.lobby = lobby_record("L1");
    Frames f;
    f.add(std::move(session.online), Hangar{.for_seat = "s-1"}, lobby::Lobby{});
    f.app.update();
    EXPECT_EQ(session.jobs.drain().size(), 1u);
    // Back on the hangar with a builder open again: nothing was saved since.
    f.get<Screen>() = Screen::Hangar;
    f.get<Hangar>().draft = std::vector<std::string>{"punch"};
    f.get<Hangar>().for_seat = "s-1";
    f.app.update();
    EXPECT_TRUE(session.jobs.drain().empty());
    EXPECT_EQ(f.get<Screen>(), Screen::Hangar);
    EXPECT_EQ(f.get<Hangar>().draft, std::vector<std::string>{"punch"});
}

// Frames of the sync until the worker has answered everything asked.
void sync_until_answered(Frames& f, State& state, online::Next& next, audio::Mixer& mixer, history::History& history) {
    ASSERT_TRUE(net::client::test::eventually([&] {
        online::sync_frame(f.get<online::Online>(), {state, f.get<Screen>(), next, mixer, f.get<lobby::Lobby>(), history});
        return f.get<online::Online>().in_flight == 0;
    }, std::chrono::seconds(60)));
}

// The hand-back through the worker against the real game server, with the sync taking the
// answer: the host's own seat of a lobby the host made, and a squad of the host's.
struct SeatOnTheServer : net::client::test::GameServerTest {
    static constexpr const char* kEmail = "ann@example.com";
    Frames f;
    State state;
    online::Next next;
    audio::Mixer mixer;
    history::History history;
    std::unique_ptr<net::client::Client> host;
    std::string account_id;
    api::Profile profile;
    api::Lobby made;  // the lobby as the server made it
    std::string seat;

    void SetUp() override {
        GameServerTest::SetUp();
        if (HasFatalFailure()) return;
        host = seeded_client(kEmail, "host");
        const auto created = host->create_profile("Ann", "coral", "mint");
        ASSERT_TRUE(created.has_value()) << created.error().log_text();
        profile = *created;
        const auto session = host->game_session();
        ASSERT_TRUE(session.has_value()) << session.error().log_text();
        account_id = session->accountId;
        const auto lobby = host->create_lobby(false);
        ASSERT_TRUE(lobby.has_value()) << lobby.error().log_text();
        made = *lobby;
        ASSERT_FALSE(made.seats.empty());
        seat = made.seats[0].id;
    }

    api::Lobby stored() {
        const auto got = host->call_json<api::Lobby>("GET", *net::client::paths::lobby(made.id));
        EXPECT_TRUE(got.has_value()) << got.error().log_text();
        return got.value_or(api::Lobby{});
    }

    // The squad saved in the hangar goes back to the seat through the worker's own client,
    // signed in as the host.
    void hand_back(std::string squad_id) {
        online::Online online = online::start_online_worker(
            net::client::test::settings_for(server->base_url(), folder.path, std::chrono::seconds(60)));
        online.client->keep(seeded_session(kEmail));
        online.started = true;  // no first requests: this test is about one call
        online.account_id = account_id;
        online.profile = profile;
        online.lobby = made;
        online.saved_squad = std::move(squad_id);
        lobby::Lobby lobby;
        lobby.editing = seat;
        f.add(std::move(online), Hangar{.for_seat = seat}, std::move(lobby));
        f.app.update();
        ASSERT_EQ(f.get<Screen>(), Screen::Lobby);
        sync_until_answered(f, state, next, mixer, history);
    }
};

TEST_F(SeatOnTheServer, TheSeatTakesTheSquadAndTheAnswerIsTheLobby) {
    const auto hangar = host->hangar();
    ASSERT_TRUE(hangar.has_value() && !hangar->bots.empty());
    const std::string bot = hangar->bots[0].definitionId;
    const auto saved = online::run_job(*host, Job{Job::CreateSquad{profile.id, {bot, bot}, "For the seat"}});
    const auto* squad = saved.get<online::Reply::SquadSaved>();
    ASSERT_NE(squad, nullptr) << saved.value.index();
    hand_back(squad->squad_id);
    const api::Lobby after = stored();
    ASSERT_FALSE(after.seats.empty());
    ASSERT_TRUE(after.seats[0].squad);
    EXPECT_EQ(after.seats[0].squad->id, squad->squad_id);
    EXPECT_GT(after.version, made.version);
    const online::Online& online = f.get<online::Online>();
    EXPECT_EQ(online.lobby, after);
    EXPECT_EQ(online.notice, std::nullopt);
    EXPECT_EQ(f.get<Screen>(), Screen::Lobby);
}

TEST_F(SeatOnTheServer, ARefusalShowsTheNoticeOnTheLobbyPage) {
    hand_back("no-such-squad");
    EXPECT_EQ(f.get<online::Online>().notice, "That squad does not belong to the seat's player.");
    EXPECT_EQ(f.get<Screen>(), Screen::Lobby);
    // The lobby held is the one before the refusal, as the server still has it.
    ASSERT_TRUE(f.get<online::Online>().lobby);
    EXPECT_EQ(f.get<online::Online>().lobby, made);
    EXPECT_EQ(stored(), made);
}

// The hand-back through the worker against the loopback server, for the request's exact path
// and body: a seat id the real server never makes, one that must stay one path segment.
struct SeatRequest : ::testing::Test {
    static constexpr const char* kPath = "/v1/api/lobbies/L1/seats/s%2F1";
    net::client::test::TempFolder folder;
    net::client::test::LoopbackServer server;
    Frames f;
    State state;
    online::Next next;
    audio::Mixer mixer;
    history::History history;

    void hand_back() {
        using namespace std::chrono_literals;
        online::Online online = online::start_online_worker(
            net::client::test::settings_for(server.base_url(), folder.path, 5s));
        online.client->keep(*api::json::read<auth_api::AuthenticatedSession>(fixtures::authenticated_session("a", "r")));
        online.started = true;  // no first requests: this test is about one call
        online.account_id = "acct-1";
        online.profile = testing::pilot();
        online.profile->id = "prof-1";
        online.lobby = lobby_record("L1");
        online.saved_squad = "sq-9";
        lobby::Lobby lobby;
        lobby.editing = "s/1";
        f.add(std::move(online), Hangar{.for_seat = "s/1"}, std::move(lobby));
        f.app.update();
        ASSERT_EQ(f.get<Screen>(), Screen::Lobby);
        sync_until_answered(f, state, next, mixer, history);
        ASSERT_EQ(server.count("PATCH", kPath), 1);
    }
};

TEST_F(SeatRequest, TheSeatIdIsOnePathSegmentAndTheAnswerIsTheLobby) {
    server.always("PATCH", kPath, zorv_game::testing::Reply::json(fixtures::lobby("L1", "BCD345")));
    hand_back();
    const auto request = server.requests().back();  // a copy: requests() answers by value
    EXPECT_EQ(request.method + " " + request.target, std::string("PATCH ") + kPath);
    EXPECT_EQ(request.body, R"({"squadId":"sq-9"})");
    const online::Online& online = f.get<online::Online>();
    ASSERT_TRUE(online.lobby);
    EXPECT_EQ(online.lobby->code, "BCD345");
    EXPECT_EQ(online.notice, std::nullopt);
}

}  // namespace
}  // namespace zorv_game::screen::hangar
