// Jobs against the loopback server: the calls each makes, the reply, the label when a step
// fails, and the bodies byte for byte. Jobs that only need a working answer run against the real
// server in job_server_test.cpp.

#include "zorv_game/screen/online/job.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "net/net_fixture.hpp"
#include "zorv_game/testing/fixtures.hpp"

namespace zorv_game::screen::online {
namespace {

namespace api = zorv_server_api;
namespace fixtures = zorv_game::testing::fixtures;
using net::client::Client;
using net::client::test::LoopbackServer;
using net::client::test::settings_for;
using net::client::test::TempFolder;
using Served = zorv_game::testing::Reply;
using Answer = online::Reply;

using net::client::test::kEmail;

// Labels are checked through the variant's index, so each kind of job meets its expected label by
// position. The loop covers every index from 0 to 33 with a default-built job, and three hand-made
// commands follow because the label of a command also depends on which match job it carries.
TEST(JobLabel, EveryKind) {
    const auto command = [](MatchJob c) { return Job{Job::Command{"m", c, 0}}; };
    struct Case {
        Job job;
        std::optional<std::string_view> label;
    };
    std::vector<Case> cases;
    // Position here is the index in Job::value, so the order must follow the variant's own:
    // "resume" is 0, "command" 31 and "surrender" 33. A nullptr marks a kind without a label. When
    // a kind is added or moved, this list, its size and the index sequence below must change with
    // it; with fewer than 34 alternatives the pack no longer compiles.
    const std::array<const char*, 34> by_index = {
        "resume", "update", "register", "sign_in", nullptr, "profile", "settings", "settings", "settings",
        "hangar", nullptr, nullptr, "squad", "squad", "squad", "squad", "purchase", "profile", "create", "join",
        "find", "lobby", "leave", "leave", "leave", "start", "tutorial", "playlists", "search", "cancel", "ai",
        "command", "match", "surrender"};
    // One job of every kind, built from the variant's index.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (cases.push_back({Job{std::variant_alternative_t<I, decltype(Job::value)>{}},
                          by_index[I] ? std::optional<std::string_view>(by_index[I]) : std::nullopt}),
         ...);
    }(std::make_index_sequence<34>{});
    // These share one variant alternative but not one label: ready and watched have their own,
    // while an undo falls back to "command", as the default command at index 31 does. A mismatch
    // in any of the three prints the same index, so look at the expected label to tell them apart.
    cases.push_back({command(MatchJob::ready(std::nullopt)), "ready"});
    cases.push_back({command(MatchJob::watched()), "watched"});
    cases.push_back({command(MatchJob::undo_team(2)), "command"});
    for (const auto& c : cases) EXPECT_EQ(label(c.job), c.label) << c.job.value.index();
}

// EXPECT_DEATH runs the block in a child process and matches the text against what that process
// writes to stderr, so rewording the check's message in the job code breaks this test.
TEST(JobDeath, ARobotIndexPastTheContractsInt32) {
    // The index is 2147483648, one more than the largest int32, 2147483647. Shifting a std::size_t
    // and not a plain int keeps the value positive on its way into place().
    EXPECT_DEATH(
        {
            Client client(net::client::ClientSettings{});
            (void)run_job(client, Job{Job::Command{"m1", MatchJob::place(std::size_t{1} << 31, 0, 0), 1}});
        },
        "a match's numbers fit the contract's int32");
}

// Gives each test a client that is already signed in to a loopback server of its own, with its
// data in a temporary folder. Tests script the routes they need, run one job at a time, and then
// look at the reply and at the requests the server captured.
struct JobTest : ::testing::Test {
    TempFolder folder;
    LoopbackServer server;
    // Declared last on purpose: its initializer reads the server's URL and the folder's path, and
    // members are destroyed in reverse, so the client goes before the server and folder it uses.
    std::unique_ptr<Client> client = std::make_unique<Client>(settings_for(server.base_url(), folder.path));

    // The login is a request too, so the capture is cleared after it; otherwise every request
    // count and call list in the tests would start with the sign-in. A failed login is fatal here,
    // and GoogleTest then skips the test body.
    void SetUp() override {
        server.enable_auth({kEmail, net::client::test::kPassword});
        ASSERT_TRUE(client->login(kEmail, auth_api::Secret(net::client::test::kPassword)));
        server.clear_capture();
    }
    // The job is taken by value and moved on, so a test that wants to run the same job twice has
    // to build it twice.
    Answer run(Job job) { return run_job(*client, std::move(job)); }
    // Gives the captured requests in order as method and target, the query included, for example
    // "GET /v1/api/lobbies?code=ABC234&status=open". It covers what came in since the last
    // clear_capture().
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests()) out.push_back(r.method + " " + r.target);
        return out;
    }
    // Needs at least one captured request, since back() on an empty list is undefined; check the
    // count first.
    std::string last_body() const { return server.requests().back().body; }
};

// The ASSERT returns from this helper alone, so a reply of another kind marks the test as failed
// but the caller carries on with its next line.
void expect_failed(const Answer& reply, std::string_view label) {
    const auto* failed = reply.get<Answer::Failed>();
    ASSERT_NE(failed, nullptr) << reply.value.index();
    EXPECT_EQ(failed->label, label);
}

// The two scripted replies are used up in order. The empty list gives NoLobby with the code echoed
// back, after a single GET and no attempt to take a seat; the 500 then turns the same lookup into
// a failure labelled "join".
TEST_F(JobTest, JoinByCode) {
    const std::string lookup = "/v1/api/lobbies?code=ABC234&status=open";
    server.script("GET", lookup, {Served::json(fixtures::lobby_list({})), Served::error(500, "boom", "Boom.")});
    const auto none = run(Job{Job::JoinByCode{"ABC234", false}});
    ASSERT_TRUE(none.is<Answer::NoLobby>());
    EXPECT_EQ(none.get<Answer::NoLobby>()->code, "ABC234");
    EXPECT_EQ(calls(), (std::vector<std::string>{"GET " + lookup}));
    expect_failed(run(Job{Job::JoinByCode{"ABC234", false}}), "join");
    // A code that finds its lobby joins it: LobbyServerTest, against the real server.
}

// The session reply names no lobby, so the job ends after one request with an empty lobby and not
// with a failure. In EveryJobsCallsAndReply the session does lead to a lobby, and a second GET
// follows.
TEST_F(JobTest, FindSessionLobbyWithoutOneAsksOnce) {
    server.always("GET", "/v1/app/session", Served::json(R"({"accountId":"acct-1"})"));
    const auto reply = run(Job{Job::FindSessionLobby{}});
    ASSERT_TRUE(reply.is<Answer::SessionLobby>());
    EXPECT_EQ(reply.get<Answer::SessionLobby>()->lobby, std::nullopt);
    EXPECT_EQ(server.request_count(), 1);
}

// A saved sign-in the server refuses: JobServerTest.ResumeWithARefusedSavedSignInGivesNoSession.
TEST_F(JobTest, ResumeWithoutASavedSignInSendsNothing) {
    // The fixture's client has signed in and uses the fixture's folder, so this test needs a
    // second client on an empty one. Both share the server, whose capture SetUp cleared, which
    // makes a count of 0 mean that resuming sent nothing at all.
    TempFolder empty;
    Client fresh(settings_for(server.base_url(), empty.path));
    const auto reply = run_job(fresh, Job{Job::Resume{}});
    ASSERT_TRUE(reply.is<Answer::Session>());
    EXPECT_EQ(reply.get<Answer::Session>()->session, std::nullopt);
    EXPECT_EQ(server.request_count(), 0);
}

// Each job here gets through its first request and fails on the second, and the reply must still
// carry the label of the whole job. Registering succeeds with 201, but the login that follows is
// refused because the server knows just the one account from SetUp.
TEST_F(JobTest, TwoStepJobsCarryTheirOneLabel) {
    server.always("POST", "/v1/auth/email/register", Served::blank(201));
    expect_failed(run(Job{Job::Register{"bob@example.com", auth_api::Secret("wrong")}}), "register");

    server.always("POST", "/v1/api/profiles/prof-1/squads", Served::json(fixtures::squad("squad-7")));
    server.always("GET", "/v1/app/hangar", Served::error(500, "boom", "Boom."));
    expect_failed(run(Job{Job::CreateSquad{"prof-1", {"punch"}, std::nullopt}}), "squad");
    // The squad was created, and created once: the failure comes from reading the hangar
    // afterwards, and the job doesn't repeat the POST. A "squad" failure therefore doesn't mean
    // that the server holds no new squad.
    EXPECT_EQ(server.count("POST", "/v1/api/profiles/prof-1/squads"), 1);
}

// A login the server takes, then a session reply that is no session: the sign-in fails as a
// whole, and nothing is left for the next start to resume.
TEST_F(JobTest, ASignInWhoseSessionFailsKeepsNoSavedSignIn) {
    const auth_api::Secret password(net::client::test::kPassword);
    // Builds a new job on each call, because running one consumes it, and copies the password so
    // that both rounds can use it.
    const auto job_of = [&](bool sign_up) {
        return sign_up ? Job{Job::Register{kEmail, password}} : Job{Job::SignIn{kEmail, password}};
    };
    server.always("POST", "/v1/auth/email/register", Served::blank(201));
    // The body breaks off after the colon, so it is not valid JSON. The login before it has gone
    // through by then, which is the state this test is about: tokens received but no session to go
    // with them.
    server.always("GET", "/v1/app/session", Served::json(R"({"accountId":)"));
    for (const bool sign_up : {false, true}) {
        // A new folder for each round, so that a sign-in saved by the first could not be mistaken
        // for one left by the second.
        TempFolder data;
        {
            // This client lives in a block of its own so that it is gone before next_start opens
            // the same folder, as when the game is closed and started again.
            Client fresh(settings_for(server.base_url(), data.path));
            server.clear_capture();
            expect_failed(run_job(fresh, job_of(sign_up)), sign_up ? "register" : "sign_in");
            EXPECT_EQ(server.count("GET", "/v1/app/session"), 1) << "the login itself succeeded";
            EXPECT_EQ(fresh.access_token(), std::nullopt);
        }
        Client next_start(settings_for(server.base_url(), data.path));
        server.clear_capture();
        const auto resumed = run_job(next_start, Job{Job::Resume{}});
        ASSERT_TRUE(resumed.is<Answer::Session>());
        EXPECT_EQ(resumed.get<Answer::Session>()->session, std::nullopt);
        // Zero requests is the stronger half of the check. An empty session alone could also come
        // from a saved token that was sent and refused; no traffic shows that there was nothing on
        // disk to try.
        EXPECT_EQ(server.request_count(), 0);
    }
}

// A signed-in client's: JobServerTest.SignOutEndsTheSignInAndAnswersSignedOut.
TEST_F(JobTest, SignOutAnswersSignedOutWhenTheServerIsGone) {
    // Held by pointer so that the server can be destroyed while the client that was given its URL
    // lives on. The URL has to be read before the delete.
    LoopbackServer* gone = new LoopbackServer();
    Client elsewhere(settings_for(gone->base_url(), folder.path / "other"));
    delete gone;
    EXPECT_TRUE(run_job(elsewhere, Job{Job::SignOut{}}).is<Answer::SignedOut>());
}

// Two ways for a command to fail, taken in order from the script: a complete error answer, and a
// reply that ends in the middle of its JSON. Both must come out as the same "command" failure, so
// the broken body may not escape as another kind of reply.
TEST_F(JobTest, FailedCommandsSayCommand) {
    server.script("POST", "/v1/api/matches/m1:pass",
                  {Served::error(503, "busy", "Busy."), Served::cut_short(R"({"command":)", 400)});
    expect_failed(run(Job{Job::Command{"m1", MatchJob::pass(), 4}}), "command");
    expect_failed(run(Job{Job::Command{"m1", MatchJob::pass(), 4}}), "command");
}

// Bodies are compared as whole strings, so key order and spacing count. The expected keys stand in
// alphabetical order whatever the order of the job's arguments, and optional values that are not
// set are left out, not sent as null.
TEST_F(JobTest, BodiesAsSent) {
    server.always("PATCH", "/v1/api/profiles/prof-1", Served::json(fixtures::profile()));
    for (const char* verb : {"place", "order", "pass", "undo", "upgrade"}) {
        server.always("POST", std::string("/v1/api/matches/m1:") + verb, Served::json(fixtures::match_command_result()));
    }
    // Ready has a route of its own because it is answered with a match, while the other verbs are
    // answered with a command result.
    server.always("POST", "/v1/api/matches/m1:ready", Served::json(fixtures::match()));
    // Every command here is built with version 7, which makes it easy to see which verbs send it:
    // a plain undo, an order and a place carry expectedVersion, while an undo for a team, an
    // upgrade and a ready do not.
    const auto command = [](MatchJob c, std::int64_t version = 7) { return Job{Job::Command{"m1", std::move(c), version}}; };
    struct Case {
        const char* name;
        Job job;
        std::string target;
        std::string body;
    };
    std::vector<Case> cases;
    // Music comes first in the job and effects first in the body, so 3 and -1 change places. The
    // -1 also shows that a negative value is sent as it is.
    cases.push_back({"volumes", Job{Job::SaveVolumes{"prof-1", 3, -1}}, "/v1/api/profiles/prof-1",
                     R"({"effectsVolume":-1,"musicVolume":3})"});
    cases.push_back({"tutorial", Job{Job::SaveTutorialChoice{"prof-1", true}}, "/v1/api/profiles/prof-1",
                     R"({"showTutorial":true})"});
    cases.push_back({"ai defaults", Job{Job::SaveAiDefaults{"prof-1", api::AiSquad::Random, AiDifficulty::Expert}},
                     "/v1/api/profiles/prof-1", R"({"defaultAiDifficulty":"expert","defaultAiSquad":"random"})"});
    cases.push_back({"profile", Job{Job::UpdateProfile{"prof-1", "ann", "coral", "mint", "punch", "tundra"}},
                     "/v1/api/profiles/prof-1",
                     R"({"avatarBot":"punch","avatarMap":"tundra","handle":"ann","primaryColor":"coral","secondaryColor":"mint"})"});
    cases.push_back({"undo for a team", command(MatchJob::undo_team(3)), "/v1/api/matches/m1:undo", R"({"team":3})"});
    cases.push_back({"undo", command(MatchJob::undo()), "/v1/api/matches/m1:undo", R"({"expectedVersion":7})"});
    cases.push_back({"upgrade", command(MatchJob::upgrade_node(1, "armor")), "/v1/api/matches/m1:upgrade",
                     R"({"robot":1,"upgrade":"armor"})"});
    // The arguments are robot 2, then x 3 and y 4. The two empty options leave no trace in the
    // body.
    cases.push_back({"bare order", command(MatchJob::order(2, 3, 4, std::nullopt, std::nullopt)),
                     "/v1/api/matches/m1:order", R"({"destination":{"x":3,"y":4},"expectedVersion":7,"robot":2})"});
    // Robot 0 must appear in the body even though it is zero, and x may be negative.
    cases.push_back({"place", command(MatchJob::place(0, -1, 5)), "/v1/api/matches/m1:place",
                     R"({"expectedVersion":7,"position":{"x":-1,"y":5},"robot":0})"});
    cases.push_back({"ready", command(MatchJob::ready(std::nullopt)), "/v1/api/matches/m1:ready", "{}"});
    // Not const, because each job is moved out of its case; after that just the name, target and
    // body are read.
    for (auto& c : cases) {
        server.clear_capture();
        const auto reply = run(std::move(c.job));
        EXPECT_FALSE(reply.is<Answer::Failed>()) << c.name;
        // Fatal, because the next lines read the first and last captured request, which must exist
        // and, with a count of one, are the same.
        ASSERT_EQ(server.request_count(), 1) << c.name;
        EXPECT_EQ(server.requests()[0].target, c.target) << c.name;
        EXPECT_EQ(last_body(), c.body) << c.name;
    }
}

// Runs a table of jobs against routes that all succeed, checking the exact calls and the kind of
// reply, then runs each labelled job again with its first call failing. To add a job, give every
// call it makes a route, and list those calls in the order they are sent.
TEST_F(JobTest, EveryJobsCallsAndReply) {
    struct Route {
        const char* method;
        const char* target;
        std::string body;
    };
    const std::vector<Route> routes = {
        {"GET", "/v1/app/session", fixtures::game_session()},
        {"GET", "/v1/app/hangar", fixtures::hangar()},
        {"POST", "/v1/api/profiles", fixtures::profile()},
        {"PATCH", "/v1/api/profiles/p-1", fixtures::profile()},
        {"GET", "/v1/api/profiles/p-1/matches?pageSize=10", fixtures::match_history_list(1)},
        {"POST", "/v1/api/profiles/p-1/squads", fixtures::squad("q-2")},
        {"PATCH", "/v1/api/profiles/p-1/squads/q-1", fixtures::squad("q-1")},
        {"POST", "/v1/api/profiles/p-1/squads/q-1:makeDefault", fixtures::squad("q-1")},
        {"POST", "/v1/api/profiles/p-1:purchaseBot", fixtures::bot_purchase_result()},
        {"POST", "/v1/api/lobbies", fixtures::lobby("l-1")},
        {"GET", "/v1/api/lobbies/lobby-1", fixtures::lobby("lobby-1")},
        {"POST", "/v1/api/lobbies/l-1/seats", fixtures::lobby("l-1")},
        {"PATCH", "/v1/api/lobbies/l-1/seats/s-1", fixtures::lobby("l-1")},
        {"PATCH", "/v1/api/lobbies/l-1", fixtures::lobby("l-1")},
        {"POST", "/v1/api/lobbies/l-1:leave", fixtures::lobby("l-1")},
        {"POST", "/v1/api/lobbies/l-1:exit", fixtures::lobby("l-1")},
        {"POST", "/v1/api/lobbies/l-1:start", fixtures::match("m-1")},
        {"POST", "/v1/api/matches", fixtures::match("m-1")},
        {"GET", "/v1/api/playlists", fixtures::playlist_list()},
        {"PUT", "/v1/app/matchmaking", fixtures::matchmaking_search()},
        {"GET", "/v1/api/matches/m-1", fixtures::match("m-1")},
        {"POST", "/v1/api/matches/m-1:surrender", fixtures::match("m-1")},
        {"POST", "/v1/api/matches/m-1:watched", fixtures::match("m-1")},
        {"POST", "/v1/api/matches/m-1:pass", fixtures::match_command_result()},
    };
    // Standing replies, not scripted ones, because several cases share a route and labelled jobs
    // run twice.
    for (const auto& r : routes) server.always(r.method, r.target, Served::json(r.body));
    for (const char* t : {"/v1/api/lobbies/l-1", "/v1/app/matchmaking", "/v1/api/profiles/p-1/squads/q-1"}) {
        server.always("DELETE", t, Served::blank(204));
    }
    // Turns a reply type into its position in the variant, so the table can hold a plain number.
    // The loop compares kinds alone; what a reply contains is left to other tests.
    const auto index = [](auto alternative) { return Answer{std::move(alternative)}.value.index(); };
    struct Case {
        std::function<Job()> make;  // a fresh job per run: jobs move into run_job
        std::vector<std::string> calls;
        std::size_t reply;
    };
    const Case cases[] = {
        {[] { return Job{Job::SignIn{kEmail, auth_api::Secret(net::client::test::kPassword)}}; },
         {"POST /v1/auth/email/login", "GET /v1/app/session"}, index(Answer::Session{})},
        {[] { return Job{Job::CreateProfile{"ann", "coral", "mint"}}; }, {"POST /v1/api/profiles"}, index(Answer::Profile{})},
        {[] { return Job{Job::SaveTutorialChoice{"p-1", false}}; }, {"PATCH /v1/api/profiles/p-1"},
         index(Answer::SettingsSaved{})},
        {[] { return Job{Job::LoadHangar{}}; }, {"GET /v1/app/hangar"}, index(Answer::Hangar{})},
        {[] { return Job{Job::LoadHistory{"p-1", std::nullopt, 10, 4}}; },
         {"GET /v1/api/profiles/p-1/matches?pageSize=10"}, index(Answer::History{})},
        {[] { return Job{Job::CreateSquad{"p-1", {"punch"}, "A"}}; },
         {"POST /v1/api/profiles/p-1/squads", "GET /v1/app/hangar"}, index(Answer::SquadSaved{})},
        {[] { return Job{Job::UpdateSquad{"p-1", "q-1", {"punch"}, std::nullopt}}; },
         {"PATCH /v1/api/profiles/p-1/squads/q-1", "GET /v1/app/hangar"}, index(Answer::SquadSaved{})},
        {[] { return Job{Job::DeleteSquad{"p-1", "q-1"}}; },
         {"DELETE /v1/api/profiles/p-1/squads/q-1", "GET /v1/app/hangar"}, index(Answer::Hangar{})},
        {[] { return Job{Job::MakeDefaultSquad{"p-1", "q-1"}}; },
         {"POST /v1/api/profiles/p-1/squads/q-1:makeDefault", "GET /v1/app/hangar"}, index(Answer::Hangar{})},
        {[] { return Job{Job::PurchaseBot{"p-1", "zap"}}; },
         {"POST /v1/api/profiles/p-1:purchaseBot", "GET /v1/app/hangar"}, index(Answer::Purchased{})},
        {[] { return Job{Job::UpdateProfile{"p-1", "a", "b", "c", "d", "e"}}; }, {"PATCH /v1/api/profiles/p-1"},
         index(Answer::Profile{})},
        {[] { return Job{Job::CreateLobby{true}}; }, {"POST /v1/api/lobbies"}, index(Answer::Lobby{})},
        {[] { return Job{Job::FindSessionLobby{}}; }, {"GET /v1/app/session", "GET /v1/api/lobbies/lobby-1"},
         index(Answer::SessionLobby{})},
        {[] { return Job{Job::EditLobby{{LobbyEdit::AddSeat{"l-1", "ai"}}}}; }, {"POST /v1/api/lobbies/l-1/seats"},
         index(Answer::Lobby{})},
        {[] { return Job{Job::EditLobby{{LobbyEdit::SetSeatDifficulty{"l-1", "s-1", AiDifficulty::Novice}}}}; },
         {"PATCH /v1/api/lobbies/l-1/seats/s-1"}, index(Answer::Lobby{})},
        {[] { return Job{Job::EditLobby{{LobbyEdit::UpdateSettings{"l-1", std::make_unique<api::LobbyUpdate>()}}}}; },
         {"PATCH /v1/api/lobbies/l-1"}, index(Answer::Lobby{})},
        {[] { return Job{Job::LeaveLobby{"l-1"}}; }, {"POST /v1/api/lobbies/l-1:leave"}, index(Answer::Done{})},
        {[] { return Job{Job::ExitLobby{"l-1"}}; }, {"POST /v1/api/lobbies/l-1:exit"}, index(Answer::Done{})},
        {[] { return Job{Job::CloseLobby{"l-1"}}; }, {"DELETE /v1/api/lobbies/l-1"}, index(Answer::Done{})},
        {[] { return Job{Job::StartLobbyMatch{"l-1"}}; }, {"POST /v1/api/lobbies/l-1:start"}, index(Answer::Match{})},
        {[] { return Job{Job::StartTutorial{}}; }, {"POST /v1/api/matches"}, index(Answer::Match{})},
        {[] { return Job{Job::LoadPlaylists{}}; }, {"GET /v1/api/playlists"}, index(Answer::Playlists{})},
        {[] { return Job{Job::Search{"duel", std::nullopt, false}}; }, {"PUT /v1/app/matchmaking"},
         index(Answer::Search{})},
        {[] { return Job{Job::CancelSearch{}}; }, {"DELETE /v1/app/matchmaking"}, index(Answer::Done{})},
        {[] { return Job{Job::PlayAgainstAi{}}; }, {"POST /v1/api/matches"}, index(Answer::Match{})},
        {[] { return Job{Job::Command{"m-1", MatchJob::pass(), 3}}; }, {"POST /v1/api/matches/m-1:pass"},
         index(Answer::CommandResult{})},
        {[] { return Job{Job::Command{"m-1", MatchJob::watched(), 3}}; }, {"POST /v1/api/matches/m-1:watched"},
         index(Answer::MatchUpdated{})},
        {[] { return Job{Job::LoadMatch{"m-1"}}; }, {"GET /v1/api/matches/m-1"}, index(Answer::Match{})},
        {[] { return Job{Job::Surrender{"m-1"}}; }, {"POST /v1/api/matches/m-1:surrender"}, index(Answer::Done{})},
    };
    // make() is called up to three times per case, for the good run, the label and the failing
    // run, since a job can't be used again once it has run.
    for (const auto& c : cases) {
        const auto& name = c.calls.front();
        server.clear_capture();
        const auto reply = run(c.make());
        EXPECT_EQ(reply.value.index(), c.reply) << name;
        EXPECT_EQ(calls(), c.calls) << name;
        const auto expected_label = label(c.make());
        // A job without a label has no Failed reply to check. LoadHistory, for one, hands its
        // error back inside its own reply, as HistoryCarriesItsError shows.
        if (!expected_label) continue;
        // The first call failing gives the job's label.
        server.fault_next(1, Served::error(500, "boom", "Boom."));
        // The single fault is spent on this run's first call, so it doesn't reach the next case,
        // and the calls captured here are cleared before that case starts.
        const auto failed = run(c.make());
        ASSERT_TRUE(failed.is<Answer::Failed>()) << name;
        EXPECT_EQ(failed.get<Answer::Failed>()->label, *expected_label) << name;
    }
}

// A replay's: JobServerTest.AReplayOfNoMatchCarriesItsRefusal.
TEST_F(JobTest, HistoryCarriesItsError) {
    server.always("GET", "/v1/api/profiles/prof-1/matches?pageSize=10", Served::error(500, "boom", "Boom."));
    // A failed load still answers History, with the error in its result and the caller's request
    // number beside it. The number comes back unchanged, here -3, so a caller can tell which
    // request the reply belongs to.
    const auto history = run(Job{Job::LoadHistory{"prof-1", std::nullopt, 10, -3}});
    ASSERT_TRUE(history.is<Answer::History>());
    EXPECT_EQ(history.get<Answer::History>()->request, -3);
    EXPECT_FALSE(history.get<Answer::History>()->result);
}

}  // namespace
}  // namespace zorv_game::screen::online
