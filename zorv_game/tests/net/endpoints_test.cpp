// Every call of the server's API as it goes over the wire, ids and query values encoded, and
// the replies the real server never gives: find_lobby's first of two, blank records, renewal
// that fails, and the update check's odd answers. Deletes and their refusals against the real
// server are HangarServerTest's, the playlists JobServerTest's; blank and odd replies to calls
// are SessionTest.BlankAndNonJsonRepliesToCalls.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/log.hpp"
#include "net_fixture.hpp"
#include "zorv_game/net/client_replies.hpp"
#include "zorv_game/net/paths.hpp"
#include "zorv_game/testing/fixtures.hpp"

namespace zorv_game::net::client::test {
namespace {

namespace api = zorv_server_api;
namespace fixtures = testing::fixtures;
using testing::RefreshFault;

// Starts every test signed in, because most calls need a token. The server must know the account
// before the login is tried, and a failed ASSERT in SetUp makes GoogleTest skip the test body. The
// login is itself a request, so tests compare counts with an earlier value or clear the capture
// first.
struct EndpointsTest : ::testing::Test {
    TempFolder folder;
    LoopbackServer server;
    Client client{settings_for(server.base_url(), folder.path)};

    void SetUp() override {
        server.enable_auth({kEmail, kPassword});
        ASSERT_TRUE(client.login(kEmail, auth_api::Secret(kPassword)));
    }
};

// Pairs one client call with the request the server must have seen. What the call returns plays no
// part, so rows need no scripted replies.
struct Row {
    const char* name;
    // Takes the client as an argument, so the table only describes the calls; each is made when
    // the loop reaches its row.
    std::function<void(Client&)> call;
    std::string method;
    std::string target;
    bool authorised = true;
    std::optional<std::string> body = std::nullopt;  // none: no body and no content type
};

// Checks the requests alone: method, target, authorization, content type and body. Expected bodies
// have their keys in byte order, whatever order the fields were set in.
TEST_F(EndpointsTest, EveryCallOnTheWire) {
    using erased::record;
    const auth_api::Secret password(kPassword);
    // The update records set a single field, so their expected bodies also prove that fields left
    // unset are not sent, not even as null.
    api::ProfileUpdate volume;
    volume.musicVolume = 3;
    const api::SquadCreate new_squad{{"punch"}, "A"};
    api::SquadUpdate rename;
    rename.name = "B";
    api::LobbyUpdate mode;
    mode.mode = "elimination";
    api::OrderCommand order;
    order.destination = {3, 4};
    order.expectedVersion = 12;
    order.robot = 1;
    api::UndoCommand undo;
    undo.team = 1;
    api::UpgradeCommand upgrade;
    upgrade.robot = 2;
    upgrade.upgrade = "armor";
    // Serves the rows that have no client method of their own. The returned lambda copies the
    // method pointer, the path and the body pointer, but not the body behind it.
    auto json_step = [](const char* method, std::string path, const erased::Body* body = nullptr) {
        return [=](Client& c) { (void)c.call_json<AnyJson>(method, path, body); };
    };
    // Kept in named variables because the rows hold pointers to them; they must live until the
    // loop below has run.
    const auto update_body = record(volume);
    const auto squad_body = record(new_squad);

    // In the page token "a+b/c==" the "+", "/" and "=" become %2B, %2F and %3D, as a bare "+" in a
    // query is often read as a space. Paths are unwrapped with * since ids such as "l-1" are
    // always usable. A row with the body "{}" differs from one with none: it must also carry a
    // content type.
    const std::vector<Row> rows = {
        {"1 login", [&](Client& c) { (void)c.login(kEmail, password); }, "POST", "/v1/auth/email/login", false,
         R"({"email":"ann@example.com","password":")" + kPassword + "\"}"},
        {"2 register", [&](Client& c) { (void)c.register_(kEmail, password); }, "POST", "/v1/auth/email/register", false,
         R"({"email":"ann@example.com","password":")" + kPassword + "\"}"},
        {"5 game_session", [](Client& c) { (void)c.game_session(); }, "GET", "/v1/app/session"},
        {"6 hangar", [](Client& c) { (void)c.hangar(); }, "GET", "/v1/app/hangar"},
        {"7 search", [](Client& c) { (void)c.search("duel", "squad-1", true); }, "PUT", "/v1/app/matchmaking", true,
         R"({"leaveCurrentLobby":true,"playlistId":"duel","squadId":"squad-1"})"},
        {"8 cancel search", [](Client& c) { (void)c.call(paths::matchmaking); }, "DELETE", "/v1/app/matchmaking"},
        {"9 playlists", [](Client& c) { (void)c.playlists(); }, "GET", "/v1/api/playlists"},
        {"10 find_lobby", [](Client& c) { (void)c.find_lobby("ABC234"); }, "GET", "/v1/api/lobbies?code=ABC234&status=open"},
        {"11 create_lobby", [](Client& c) { (void)c.create_lobby(false); }, "POST", "/v1/api/lobbies", true,
         R"({"leaveCurrentLobby":false})"},
        {"12 read lobby", json_step("GET", *paths::lobby("l-1")), "GET", "/v1/api/lobbies/l-1"},
        {"13 update_lobby", [&](Client& c) { (void)c.update_lobby("l-1", mode); }, "PATCH", "/v1/api/lobbies/l-1", true,
         R"({"mode":"elimination"})"},
        {"14 delete_lobby", [](Client& c) { (void)c.delete_lobby("l-1"); }, "DELETE", "/v1/api/lobbies/l-1"},
        {"15 join_lobby", [](Client& c) { (void)c.join_lobby("l-1", "ABC234", false); }, "POST",
         "/v1/api/lobbies/l-1:join", true, R"({"code":"ABC234","leaveCurrentLobby":false})"},
        {"16 leave", json_step("POST", *paths::leave_lobby("l-1")), "POST", "/v1/api/lobbies/l-1:leave"},
        {"17 exit", json_step("POST", *paths::exit_lobby("l-1")), "POST", "/v1/api/lobbies/l-1:exit"},
        {"18 start", json_step("POST", *paths::start_lobby("l-1")), "POST", "/v1/api/lobbies/l-1:start"},
        {"19 return_to_lobby", [](Client& c) { (void)c.return_to_lobby("l-1"); }, "POST", "/v1/api/lobbies/l-1:return"},
        {"20 add_seat", [](Client& c) { (void)c.add_seat("l-1", api::SeatKind::Guest); }, "POST",
         "/v1/api/lobbies/l-1/seats", true, R"({"kind":"guest"})"},
        {"21 remove_seat", [](Client& c) { (void)c.remove_seat("l-1", "s-1"); }, "DELETE", "/v1/api/lobbies/l-1/seats/s-1"},
        {"22 set_seat_squad", [](Client& c) { (void)c.set_seat_squad("l-1", "s-1", "squad-1"); }, "PATCH",
         "/v1/api/lobbies/l-1/seats/s-1", true, R"({"squadId":"squad-1"})"},
        {"23 set_seat_random_squad", [](Client& c) { (void)c.set_seat_random_squad("l-1", "s-1"); }, "PATCH",
         "/v1/api/lobbies/l-1/seats/s-1", true, R"({"randomSquad":true})"},
        {"24 set_seat_difficulty", [](Client& c) { (void)c.set_seat_difficulty("l-1", "s-1", "expert"); }, "PATCH",
         "/v1/api/lobbies/l-1/seats/s-1", true, R"({"aiDifficulty":"expert"})"},
        {"25 create_profile", [](Client& c) { (void)c.create_profile("ann", "coral", "mint"); }, "POST",
         "/v1/api/profiles", true, R"({"handle":"ann","primaryColor":"coral","secondaryColor":"mint"})"},
        {"26 update profile", json_step("PATCH", *paths::profile("p-1"), &update_body), "PATCH", "/v1/api/profiles/p-1",
         true, R"({"musicVolume":3})"},
        {"27 create squad", json_step("POST", *paths::squads("p-1"), &squad_body), "POST", "/v1/api/profiles/p-1/squads",
         true, R"({"botDefinitionIds":["punch"],"name":"A"})"},
        {"28 update_squad", [&](Client& c) { (void)c.update_squad("p-1", "q-1", rename); }, "PATCH",
         "/v1/api/profiles/p-1/squads/q-1", true, R"({"name":"B"})"},
        {"29 delete_squad", [](Client& c) { (void)c.delete_squad("p-1", "q-1"); }, "DELETE", "/v1/api/profiles/p-1/squads/q-1"},
        {"30 make_default_squad", [](Client& c) { (void)c.make_default_squad("p-1", "q-1"); }, "POST",
         "/v1/api/profiles/p-1/squads/q-1:makeDefault", true, "{}"},
        {"31 purchase_bot", [](Client& c) { (void)c.purchase_bot("p-1", "zap"); }, "POST",
         "/v1/api/profiles/p-1:purchaseBot", true, R"({"botDefinitionId":"zap"})"},
        {"32 match_history", [](Client& c) { (void)c.match_history("p-1", 20, "a+b/c=="); }, "GET",
         "/v1/api/profiles/p-1/matches?pageSize=20&pageToken=a%2Bb%2Fc%3D%3D"},
        {"32 first page", [](Client& c) { (void)c.match_history("p-1", 10, std::nullopt); }, "GET",
         "/v1/api/profiles/p-1/matches?pageSize=10"},
        {"33 start_tutorial", [](Client& c) { (void)c.start_tutorial(); }, "POST", "/v1/api/matches", true,
         R"({"kind":"tutorial"})"},
        {"34 play_against_ai", [](Client& c) { (void)c.play_against_ai(); }, "POST", "/v1/api/matches", true,
         R"({"kind":"matchmaking"})"},
        {"35 read match", json_step("GET", *paths::match("m-1")), "GET", "/v1/api/matches/m-1"},
        {"36 match_replay", [](Client& c) { (void)c.match_replay("m-1"); }, "GET", "/v1/api/matches/m-1/replay"},
        {"37 place", [](Client& c) { (void)c.submit("m-1", api::PlaceCommand{12, {1, 2}, 0}); }, "POST",
         "/v1/api/matches/m-1:place", true, R"({"expectedVersion":12,"position":{"x":1,"y":2},"robot":0})"},
        {"37 order", [&](Client& c) { (void)c.submit("m-1", order); }, "POST", "/v1/api/matches/m-1:order", true,
         R"({"destination":{"x":3,"y":4},"expectedVersion":12,"robot":1})"},
        {"37 pass", [](Client& c) { (void)c.submit("m-1", api::PassCommand{12}); }, "POST", "/v1/api/matches/m-1:pass",
         true, R"({"expectedVersion":12})"},
        {"37 undo", [&](Client& c) { (void)c.submit("m-1", undo); }, "POST", "/v1/api/matches/m-1:undo", true,
         R"({"team":1})"},
        {"37 upgrade", [&](Client& c) { (void)c.submit("m-1", upgrade); }, "POST", "/v1/api/matches/m-1:upgrade", true,
         R"({"robot":2,"upgrade":"armor"})"},
        {"38 ready", [](Client& c) { (void)c.ready("m-1", std::nullopt); }, "POST", "/v1/api/matches/m-1:ready", true, "{}"},
        {"38 ready at 12", [](Client& c) { (void)c.ready("m-1", 12); }, "POST", "/v1/api/matches/m-1:ready", true,
         R"({"expectedVersion":12})"},
        {"39 watched", [](Client& c) { (void)c.watched("m-1"); }, "POST", "/v1/api/matches/m-1:watched"},
        {"40 surrender", json_step("POST", *paths::surrender("m-1")), "POST", "/v1/api/matches/m-1:surrender"},
        {"41 latest_build", [](Client& c) { (void)c.latest_build(); }, "GET", "/downloads/zorv/latest-windows.json", false},
    };
    for (const auto& row : rows) {
        // Taken anew for each row, as the count also holds the login from SetUp and the rows
        // before.
        const int before = server.request_count();
        row.call(client);
        // Exactly one request, so no call may retry or renew here. It also makes sure that the
        // last recorded request belongs to this row and not to an earlier one.
        ASSERT_EQ(server.request_count(), before + 1) << row.name;
        const testing::Request seen = server.requests().back();
        EXPECT_EQ(seen.method, row.method) << row.name;
        EXPECT_EQ(seen.target, row.target) << row.name;
        EXPECT_EQ(seen.header("authorization").has_value(), row.authorised) << row.name;
        if (row.authorised) {
            // The token is asked for after the call, since the first row logs in again and may
            // change it.
            EXPECT_EQ(seen.header("authorization"), "Bearer " + server.access_token()) << row.name;
        }
        EXPECT_EQ(seen.header("content-type"), row.body ? std::optional<std::string>("application/json") : std::nullopt)
            << row.name;
        EXPECT_EQ(seen.body, row.body.value_or("")) << row.name;
    }

    // 3 and 4 carry the refresh token, which changes as they go.
    const std::string before_refresh = server.refresh_token();
    // The body must hold the token from before the call, which is why it was saved first: by the
    // time of the checks the server may already have given out another.
    ASSERT_TRUE(client.refresh());
    EXPECT_EQ(server.requests().back().target, "/v1/auth/token/refresh");
    EXPECT_EQ(server.requests().back().body, R"({"refreshToken":")" + before_refresh + "\"}");
    EXPECT_FALSE(server.requests().back().header("authorization").has_value());
    // Read again after the renewal, as signing out has to send the token now in force.
    const std::string current = server.refresh_token();
    client.sign_out();
    EXPECT_EQ(server.requests().back().target, "/v1/auth/logout");
    EXPECT_EQ(server.requests().back().body, R"({"refreshToken":")" + current + "\"}");
    // Renewal and sign-out prove themselves by the refresh token in the body, so neither carries
    // an authorization header.
    EXPECT_FALSE(server.requests().back().header("authorization").has_value());
}

// An id has to stay one segment of the path. Characters that would end or split the segment are
// encoded; ids that encoding cannot help are refused before anything is sent.
TEST_F(EndpointsTest, IdsAreEncodedAndUnusableOnesRefused) {
    struct Case { std::string id; std::string encoded; };
    // Encoding works on the UTF-8 bytes, so one accented letter becomes two escapes, %C3%A9. A "%"
    // becomes %25, or the server would read it as the start of an escape. In "../admin" only the
    // slash changes, which is enough to keep it a single segment.
    const Case cases[] = {
        {"a/b", "a%2Fb"},  {"a?b", "a%3Fb"},  {"a#b", "a%23b"}, {"100%", "100%25"},
        {"a b", "a%20b"},  {"\xc3\xa9t\xc3\xa9", "%C3%A9t%C3%A9"}, {"Lobby-42-x", "Lobby-42-x"},
        {"../admin", "..%2Fadmin"},
    };
    for (const auto& c : cases) {
        (void)client.return_to_lobby(c.id);
        // The ":return" belongs to the path and not to the id, so its colon stays as it is.
        EXPECT_EQ(server.requests().back().target, "/v1/api/lobbies/" + c.encoded + ":return") << c.id;
        (void)client.delete_squad(c.id, c.id);
        // The same id is used for profile and squad, which shows that both places are encoded.
        EXPECT_EQ(server.requests().back().target, "/v1/api/profiles/" + c.encoded + "/squads/" + c.encoded) << c.id;
    }
    // Taken after the valid ids, so the comparison further down covers just the refused calls.
    const int before = server.request_count();
    // Dots are not changed by encoding, and a segment of "." or ".." has a meaning of its own in a
    // URL, so these are refused along with the empty id, which would leave the segment out.
    for (const std::string id : {"", ".", ".."}) {
        const auto got = client.match_replay(id);
        ASSERT_FALSE(got.has_value());
        EXPECT_TRUE(got.error().is<NetError::Unexpected>()) << got.error().log_text();
        EXPECT_FALSE(client.delete_lobby(id).has_value());
        // Here the first id is good and the second bad, so each id has to be checked and not only
        // the first.
        EXPECT_FALSE(client.set_seat_squad("l-1", id, "q").has_value());
        EXPECT_FALSE(client.match_history(id, 10, std::nullopt).has_value());
    }
    // The error quotes the refused value; an empty one gets its own wording, as there is nothing
    // to quote.
    EXPECT_EQ(client.match_replay("..").error(), unexpected_answer("a request path cannot hold the value \"..\""));
    EXPECT_EQ(client.match_replay("").error(), unexpected_answer("a request path cannot hold an empty value"));
    EXPECT_EQ(server.request_count(), before);
    // The live addresses are only built here and not called; they encode ids in the same way.
    EXPECT_EQ(paths::lobby_live("a/b"), "/v1/app/lobbies/a%2Fb/live");
    EXPECT_EQ(paths::match_live("m-1"), "/v1/app/matches/m-1/live");
}

TEST_F(EndpointsTest, FindLobbyGivesTheFirstOrNone) {
    const std::string target = "/v1/api/lobbies?code=ABC234&status=open";
    // One reply for each of the three calls below, in order: an empty list, two lobbies and a
    // blank body.
    server.script("GET", target, {Reply::json(fixtures::lobby_list({})), Reply::json(fixtures::lobby_list({"first", "second"})),
                                  Reply::json(" \n")});
    const auto none = client.find_lobby("ABC234");
    ASSERT_TRUE(none.has_value());
    // An empty list is a successful call that found nothing, so only the inner optional is empty.
    EXPECT_FALSE(none->has_value());
    const auto two = client.find_lobby("ABC234");
    ASSERT_TRUE(two.has_value() && two->has_value());
    EXPECT_EQ((*two)->id, "first");
    // A blank body is an error here, although send takes one as success without a record: this
    // call expects a list, and an empty list has a form of its own.
    EXPECT_EQ(client.find_lobby("ABC234").error(), unexpected_answer("GET " + target + " had no body"));
    // Three calls and three requests, so the blank answer was not asked for again.
    EXPECT_EQ(server.count("GET", target), 3);
}

// A 401 leads to one renewal and one repeat of the call. If that fails too, the player is signed
// out instead of the client trying again without end.
TEST_F(EndpointsTest, HangarRenewsOnceThenGivesUp) {
    server.always("GET", "/v1/app/hangar", Reply::json(fixtures::hangar()));
    server.expire_access();
    // Clears the requests made so far, such as the login, so the counts below start from 0.
    server.clear_capture();
    ASSERT_TRUE(client.hangar().has_value());
    // The refused call, the renewal and the repeated call.
    EXPECT_EQ(server.request_count(), 3);

    server.clear_capture();
    // Both the call and its repeat are refused. The count is again 3: the second 401 starts no
    // further renewal.
    server.script("GET", "/v1/app/session", {Reply::blank(401), Reply::blank(401)});
    EXPECT_EQ(client.game_session().error(), NetError{NetError::SignedOut{}});
    EXPECT_EQ(server.request_count(), 3);

    server.expire_access();
    // This time the renewal itself is refused, so there is no new token to repeat the call with.
    server.script_refreshes(RefreshFault::Refuse, 1);
    EXPECT_EQ(client.hangar().error(), NetError{NetError::SignedOut{}});
    // The saved token must go with the sign-in, or the next start would try one that the server
    // has already refused.
    EXPECT_FALSE(std::filesystem::exists(*client.token_path()));
}

// The label, "none", or the error's log text.
std::string label(const Result<std::optional<std::string>>& got) {
    // Turns the three outcomes into one text, so each can be checked by a single comparison that
    // prints what came instead. The prefix keeps an error apart from a build's label.
    if (!got) return "error: " + got.error().log_text();
    return got->value_or("none");
}

// The seven replies are used up in order by seven calls, so adding, removing or moving a call
// shifts every check after it.
TEST_F(EndpointsTest, LatestBuild) {
    engine::log::Capture capture;
    const std::string target = "/downloads/zorv/latest-windows.json";
    server.script("GET", target,
                  {Reply::error(404, "not_found", "None."), Reply::text(500, "down"), Reply::blank(401), Reply::json(" "),
                   Reply::json(R"(["1.4.2"])"), Reply::json(fixtures::latest("1.5.0")), Reply::json(R"({"v":1})")});
    // The login in SetUp is over by now; this value is compared again after the 401 to show that
    // no renewal took place.
    const int refreshes = server.auth_counts().refreshes;
    EXPECT_EQ(label(client.latest_build()), "none");
    // A 404 just means that no build is offered, so nothing may be logged. This is checked before
    // the next call, whose failure might log something.
    EXPECT_TRUE(capture.records().empty());
    EXPECT_EQ(client.latest_build().error(), (NetError{NetError::Server{500, "internal_error", "The server answered 500."}}));
    EXPECT_EQ(client.latest_build().error(), NetError{NetError::SignedOut{}});
    // The 401 is given back as SignedOut at once. The call does not use the sign-in, so a new
    // token could not change the answer.
    EXPECT_EQ(server.auth_counts().refreshes, refreshes);
    EXPECT_EQ(label(client.latest_build()), "none");
    // A list with a single text is accepted as the label, as is a record with a version, which the
    // next line checks.
    EXPECT_EQ(label(client.latest_build()), "1.4.2");
    EXPECT_EQ(label(client.latest_build()), "1.5.0");
    // Valid JSON in neither of the two accepted forms is an error and not "none", so a changed
    // answer does not pass for "no build".
    EXPECT_TRUE(client.latest_build().error().is<NetError::Unexpected>());
    // The client is signed in throughout, so a missing header shows that the token is held back on
    // purpose for this call. The login is recorded too and is passed over by its target.
    for (const auto& seen : server.requests())
        if (seen.target == target) {
            EXPECT_FALSE(seen.header("authorization").has_value());
        }
}

}  // namespace
}  // namespace zorv_game::net::client::test
