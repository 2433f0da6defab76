// The real API under hostile requests: every one is refused with its status and code, or
// stored and returned byte for byte, never executed; the server answers normally after each.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "account_records/auth.hpp"
#include "account_records/history.hpp"
#include "account_records/profile.hpp"
#include "front_client.hpp"
#include "served.hpp"
#include "temp_folder.hpp"
#include "zorv_server/base/crypto.hpp"
#include "zorv_server/front/server.hpp"

namespace zorv_server {
namespace {

using front_test::Client;
using front_test::with_body;
using front_test::code_of;
using front_test::WireReply;

using test_support::kJson;

// Tests build a request as text and pass it to the inherited `ask`, which gives an optional reply,
// empty when none came. Checks on replies can also look past the API: `store` reads and writes the
// same database directly, and `clock` is moved by hand.
class Api : public test_support::Served {
protected:
    Api() : Served("zorv-api") {}

    // Sends no sign-in header unless the caller puts one in `headers`, so it suits routes open to
    // strangers. Callers must test the optional before reading the reply.
    std::optional<WireReply> post(std::string_view target, std::string_view body, std::string_view headers = kJson) {
        return ask(with_body("POST", target, headers, body));
    }

    // A signed-in account made in the database; its "Bearer …" header.
    std::string sign_in(const std::string& id) { return header_of(Served::sign_in(id, 900)); }

    // False for a missing reply as well as for another status. As the route needs a sign-in, true
    // also shows that the session behind `bearer` is still good.
    bool still_serves(const std::string& bearer) {
        const auto reply = ask(front_test::get("/v1/app/session", bearer));
        return reply && reply->result_int() == 200;
    }

};

// Each request is built to have one fault, so the code it gets back names that fault. The valid
// password beside a bad e-mail and the valid colours beside a bad handle are there for this
// reason.
TEST_F(Api, HostileRequestsAreRefusedWithTheirCode) {
    // This is a whole header line. Its first 22 characters are the name and scheme, 15 for
    // "authorization: " and 7 for "Bearer ", so `substr(22)` is the token with the line's end
    // still on it, ready to close another header. `substr(22, 43)` is the token alone, for a query
    // or a body.
    const auto bearer = sign_in("ann");
    const auto json = std::string(kJson);
    struct Case {
        const char* what;
        // Owned, because most requests are joined at run time; `what` and `code` can merely point
        // at literals.
        std::string request;
        int status;
        std::string_view code;
    };
    // Sizes sit just past their limits: (1 << 20) + 1 = 1048577 bytes of body, and passwords of 7
    // and 257 characters. An unknown path expects 404, while a known path with the wrong method
    // expects 405. Odd profile ids expect 403, the answer for a profile that is not the caller's,
    // and the broken UTF-8 is refused as a bad body, not as a bad handle.
    const Case cases[] = {
        {"malformed JSON", with_body("POST", "/v1/auth/email/register", json, R"({"email":"a@b.io",)"), 400, "invalid_request"},
        {"JSON that is no record", with_body("POST", "/v1/auth/email/register", json, "[1,2]"), 400, "invalid_request"},
        {"no content type", with_body("POST", "/v1/auth/email/register", "", R"({"email":"a@b.io","password":"12345678"})"), 415, "unsupported_media_type"},
        {"a wrong content type", with_body("POST", "/v1/auth/email/register", "Content-Type: text/plain\r\n", "{}"), 415, "unsupported_media_type"},
        {"a body over 1 MiB", with_body("POST", "/v1/auth/email/register", json, std::string((1 << 20) + 1, ' ')), 413, "body_too_large"},
        {"SQL in the e-mail", with_body("POST", "/v1/auth/email/register", json, R"({"email":"'; DROP TABLE accounts; --@x.io","password":"12345678"})"), 400, "invalid_email"},
        {"a short password", with_body("POST", "/v1/auth/email/register", json, R"({"email":"a@b.io","password":"1234567"})"), 400, "invalid_password"},
        {"a password past 256 bytes", with_body("POST", "/v1/auth/email/register", json, R"({"email":"a@b.io","password":")" + std::string(257, 'x') + "\"}"), 400, "invalid_password"},
        {"the token in the query", front_test::get("/v1/app/session?access_token=" + bearer.substr(22, 43)), 401, "unauthorized"},
        {"the token without its scheme", front_test::get("/v1/app/session", "authorization: " + bearer.substr(22)), 401, "unauthorized"},
        {"the token as a basic credential", front_test::get("/v1/app/session", "authorization: Basic " + bearer.substr(22)), 401, "unauthorized"},
        {"the token in a body", with_body("POST", "/v1/api/profiles", json, R"({"accessToken":")" + bearer.substr(22, 43) + R"(","handle":"x"})"), 401, "unauthorized"},
        {"a refresh body for a sign-in", with_body("POST", "/v1/auth/email/login", json, R"({"refreshToken":"x"})"), 400, "invalid_request"},
        {"an unknown route", front_test::get("/v1/app/nothing", bearer), 404, "not_found"},
        {"a wrong method", with_body("PUT", "/v1/app/session", bearer + json, "{}"), 405, "method_not_allowed"},
        {"dots in the path", front_test::get("/v1/app/../app/session", bearer), 404, "not_found"},
        {"encoded slashes in an id", with_body("PATCH", "/v1/api/profiles/..%2F..%2Fetc%2Fpasswd", bearer + json, "{}"), 403, "forbidden"},
        {"SQL in an id", with_body("PATCH", "/v1/api/profiles/x'%20OR%20'1'='1", bearer + json, "{}"), 403, "forbidden"},
        {"SQL in a handle", with_body("POST", "/v1/api/profiles", bearer + json, R"({"handle":"x');DROP TABLE profiles;--","primaryColor":"coral","secondaryColor":"mint"})"), 400, "invalid_handle"},
        {"invalid UTF-8 in a handle", with_body("POST", "/v1/api/profiles", bearer + json, "{\"handle\":\"ann\xff\",\"primaryColor\":\"coral\",\"secondaryColor\":\"mint\"}"), 400, "invalid_request"},
    };
    for (const auto& c : cases) {
        const auto reply = ask(c.request);
        // A missing reply ends the test, since the lines below read it. The other checks let the
        // loop go on, so one run shows each case that fails.
        ASSERT_TRUE(reply.has_value()) << c.what;
        EXPECT_EQ(reply->result_int(), c.status) << c.what << ": " << reply->body();
        EXPECT_EQ(code_of(*reply), c.code) << c.what << ": " << reply->body();
        // A refusal must not repeat the password it was sent. Two cases carry this one: the
        // missing content type and the SQL in the e-mail.
        EXPECT_EQ(reply->body().find("12345678"), std::string::npos) << c.what;
        // The same session is used after each case, so a request that broke the server or ended
        // ann's session is named by the first failure here.
        EXPECT_TRUE(still_serves(bearer)) << "after " << c.what;
    }
}

// Texts the readers take are kept as they came, whatever they hold.
TEST_F(Api, OddTextsAreStoredAndReturnedUnchanged) {
    // The raw strings keep `\"` as two characters, so the body is valid JSON and the address
    // itself holds double quotes. Those are what is refused: the apostrophe, percent sign and
    // dashes are taken in the next address.
    const auto refused = post("/v1/auth/email/register", std::string(R"({"email":")") + R"(o'brien%27--+\"x\"@example.com","password":"12345678"})");
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->result_int(), 400) << "a quote is not taken in an address";

    // If `%27` were decoded on the way it would come back as an apostrophe, and the comparison
    // below would fail.
    const std::string odd = "o'brien%27--+x@example.com";
    const auto registered = post("/v1/auth/email/register", R"({"email":")" + odd + R"(","password":"'; DROP TABLE accounts; --"})");
    ASSERT_TRUE(registered.has_value());
    ASSERT_EQ(registered->result_int(), 201) << registered->body();
    EXPECT_EQ(auth_api::read_account_json(registered->body())->email, odd);
    // The password is never returned, so signing in with it is the way to show it was kept
    // exactly. It also shows that the accounts outlived the SQL in it.
    const auto login = post("/v1/auth/email/login", R"({"email":")" + odd + R"(","password":"'; DROP TABLE accounts; --"})");
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->result_int(), 200) << login->body();

    const auto bearer = sign_in("bo");
    const auto made = ask(with_body("POST", "/v1/api/profiles", bearer + std::string(kJson),
                                    R"({"handle":"Bo_1","primaryColor":"coral","secondaryColor":"mint"})"));
    ASSERT_TRUE(made && made->result_int() == 201) << (made ? made->body() : "no reply");
    const auto profile = zorv_server_api::read_profile_json(made->body());
    ASSERT_TRUE(profile.has_value());

    const std::string names[] = {R"(Robert'); DROP TABLE squads;--)", "\\\\ \\\" % _ *", "Ünïcødé ロボ"};
    for (const auto& name : names) {
        const auto squad = ask(with_body("POST", "/v1/api/profiles/" + profile->id + "/squads", bearer + std::string(kJson),
                                         R"({"botDefinitionIds":["punch"],"name":")" + name + "\"}"));
        ASSERT_TRUE(squad.has_value());
        ASSERT_EQ(squad->result_int(), 201) << squad->body();
        const auto record = zorv_server_api::read_squad_json(squad->body());
        ASSERT_TRUE(record.has_value());
        // The name is decoded by the JSON reader before comparing, as the stored name is the
        // decoded text and not the escaped form in the array.
        const auto expected = zorv_server_api::json::read<std::string>("\"" + name + "\"");
        EXPECT_EQ(record->name, *expected);
    }
    const auto hangar = ask(front_test::get("/v1/app/hangar", bearer));
    ASSERT_TRUE(hangar && hangar->result_int() == 200);
    // The searched words hold nothing that JSON escapes, so they appear in the raw body just as
    // they were sent.
    EXPECT_NE(hangar->body().find("DROP TABLE squads"), std::string::npos);
    // Three squads were added above; the fourth came with the profile. The count is read from the
    // database, not from a reply.
    EXPECT_EQ(store->begin(store::Mode::Read)->squads(profile->id).size(), 4u);
}

// A profile keeps at most 50 squads; the refusal says so, and deleting one makes room again.
TEST_F(Api, AProfilesSquadsAreBounded) {
    const auto bearer = sign_in("bo");
    const auto made = ask(with_body("POST", "/v1/api/profiles", bearer + std::string(kJson),
                                    R"({"handle":"Bo","primaryColor":"coral","secondaryColor":"mint"})"));
    ASSERT_TRUE(made && made->result_int() == 201) << (made ? made->body() : "no reply");
    const auto profile = *zorv_server_api::read_profile_json(made->body());
    const std::string squads = "/v1/api/profiles/" + profile.id + "/squads";
    const auto add = [&] {
        return ask(with_body("POST", squads, bearer + std::string(kJson), R"({"botDefinitionIds":["punch"]})"));
    };
    // Counting first keeps the test right however many squads a new profile starts with: with 1
    // held, the loop adds 49.
    const auto held = store->begin(store::Mode::Read)->squads(profile.id).size();
    for (std::size_t n = held; n < 50; ++n) ASSERT_EQ(add()->result_int(), 201) << n;
    const auto refused = add();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->result_int(), 409);
    const auto error = auth_api::Error::from_reply(refused->result_int(), refused->body());
    EXPECT_EQ(error.code, "too_many_squads");
    EXPECT_EQ(error.message, "A hangar holds at most 50 squads. Delete one before making another.");
    // Exactly 50 shows that the refused request stored nothing. The list also supplies a real id
    // to delete.
    const auto all = store->begin(store::Mode::Read)->squads(profile.id);
    ASSERT_EQ(all.size(), 50u);
    EXPECT_EQ(ask(with_body("DELETE", squads + "/" + all.back().id, bearer, ""))->result_int(), 204);
    // The deletion left 49, so one more fits.
    EXPECT_EQ(add()->result_int(), 201);
}

// History pages: newest first, a token that keeps its place when newer matches arrive, and
// refusals for sizes and tokens the server never gave.
TEST_F(Api, HistoryPagesAreStableAndRefuseWhatTheServerNeverGave) {
    const auto bearer = sign_in("cy");
    const auto made = ask(with_body("POST", "/v1/api/profiles", bearer + std::string(kJson),
                                    R"({"handle":"Cy_1","primaryColor":"coral","secondaryColor":"mint"})"));
    ASSERT_TRUE(made && made->result_int() == 201);
    const auto profile = *zorv_server_api::read_profile_json(made->body());
    // Writes a finished match and its history entry straight to the database in one transaction,
    // with no game played. A failed ASSERT in here leaves only this lambda, before the commit, and
    // the test itself runs on.
    const auto finish = [&](int n) {
        auto tx = store->begin(store::Mode::Write);
        const std::string id = "m" + std::to_string(n);
        ASSERT_TRUE(tx->insert_match({id, true, 0, "{}", "{}", std::nullopt}, "{}", std::vector<std::string>{profile.id}));
        zorv_server_api::MatchHistoryEntry entry;
        entry.matchId = id;
        entry.result = "win";
        ASSERT_TRUE(tx->insert_history(profile.id, id, zorv_server_api::json::write(entry)));
        tx->commit();
    };
    const auto page = [&](const std::string& query) { return ask(front_test::get("/v1/api/profiles/" + profile.id + "/matches" + query, bearer)); };
    // The order of these calls sets the age of the matches: m1 is the oldest and m5 the newest.
    for (int n = 1; n <= 5; ++n) finish(n);

    const auto first = page("?pageSize=2");
    ASSERT_TRUE(first && first->result_int() == 200) << (first ? first->body() : "no reply");
    // Of five matches, a page of two holds m5 and m4, and the token stands for what comes after
    // m4.
    const auto one = *zorv_server_api::json::read<zorv_server_api::MatchHistoryList>(first->body());
    ASSERT_EQ(one.matches.size(), 2u);
    EXPECT_EQ(one.matches[0].matchId, "m5");
    ASSERT_TRUE(one.nextPageToken.has_value());
    finish(6);  // a newer match moves nothing on the pages after the token
    // Expects m3, m2 and m1, and no token as nothing is left. Were the token a count of entries to
    // skip, m6 would push the list down by one and this page would start with m4 again, four
    // entries long.
    const auto second = page("?pageSize=10&pageToken=" + *one.nextPageToken);
    ASSERT_TRUE(second && second->result_int() == 200);
    const auto two = *zorv_server_api::json::read<zorv_server_api::MatchHistoryList>(second->body());
    ASSERT_EQ(two.matches.size(), 3u);
    EXPECT_EQ(two.matches[0].matchId, "m3");
    EXPECT_FALSE(two.nextPageToken.has_value()) << "the last page";

    struct Case {
        std::string query;
        int status;
    };
    // Sizes fail at 0 and 101, and when they are not a plain number. An empty token is refused
    // too, rather than taken as a request for the first page.
    const Case kRefused[] = {
        {"?pageSize=0", 400}, {"?pageSize=101", 400}, {"?pageSize=ten", 400}, {"?pageSize=-1", 400},
        {"?pageSize=2&pageToken=", 400}, {"?pageSize=2&pageToken=x5", 400}, {"?pageSize=2&pageToken=h5x", 400},
    };
    for (const auto& c : kRefused) {
        const auto reply = page(c.query);
        ASSERT_TRUE(reply.has_value()) << c.query;
        EXPECT_EQ(reply->result_int(), c.status) << c.query;
    }
    // The caller is properly signed in, so the answer is 403 and not 401.
    const auto theirs = ask(front_test::get("/v1/api/profiles/" + profile.id + "/matches", sign_in("dee")));
    ASSERT_TRUE(theirs.has_value());
    EXPECT_EQ(theirs->result_int(), 403) << "another player's history";
}

TEST_F(Api, SquadNamesHoldNoSeparatorsControlsOrFormatCharacters) {
    const auto bearer = sign_in("gil");
    const auto made = ask(with_body("POST", "/v1/api/profiles", bearer + std::string(kJson),
                                    R"({"handle":"Gil","primaryColor":"coral","secondaryColor":"mint"})"));
    ASSERT_TRUE(made && made->result_int() == 201);
    const auto profile = *zorv_server_api::read_profile_json(made->body());
    const auto add = [&](std::string_view name) {
        return ask(with_body("POST", "/v1/api/profiles/" + profile.id + "/squads", bearer + std::string(kJson),
                             R"({"botDefinitionIds":["punch"],"name":")" + std::string(name) + "\"}"));
    };
    // As JSON escapes, so the reader makes the characters.
    constexpr std::string_view kRefused[] = {
        R"(line\u2028break)", R"(para\u2029graph)", R"(turned\u202Earound)", R"(zero\u200Bwidth)",
        R"(\uFEFFmark)",      R"(soft\u00ADhyphen)", R"(next\u0085line)",   R"(del\u007F)",
        R"(tag\uDB40\uDC41)", R"(isolate\u2066x)",
    };
    for (const auto name : kRefused) {
        const auto reply = add(name);
        ASSERT_TRUE(reply.has_value()) << name;
        EXPECT_EQ(reply->result_int(), 400) << name;
        EXPECT_EQ(code_of(*reply), "invalid_squad_name") << name;
    }
    // Letters beyond ASCII and a character made from a surrogate pair, U+1F916, are still taken,
    // so the refusals above are not a ban on either.
    EXPECT_EQ(add(R"(Ünïcødé ロボ \u00E9 \uD83E\uDD16)")->result_int(), 201);
}

// Tighter limits than the program's, so a few requests reach them.
class Limited : public Api {
protected:
    // Starts from the usual test options, so nothing but these three limits differs from the `Api`
    // tests.
    ServerOptions options() const override {
        ServerOptions o = Api::options();
        o.limits.sign_ups_per_hour = 2;
        o.limits.match_burst = 2;
        o.limits.match_refill = std::chrono::seconds(3);
        return o;
    }
};

// With a burst of 2 and a refill of 3 seconds, two matches start at once and the third must wait.
// No time passes until the test moves the clock, so Retry-After is the full 3.
TEST_F(Limited, OneAccountMakesMatchesInABurstThenOneEveryFewSeconds) {
    const auto bearer = sign_in("eve");
    const auto made = ask(with_body("POST", "/v1/api/profiles", bearer + std::string(kJson),
                                    R"({"handle":"Eve","primaryColor":"coral","secondaryColor":"mint"})"));
    ASSERT_TRUE(made && made->result_int() == 201);
    const auto start = [&](const std::string& who) {
        return ask(with_body("POST", "/v1/api/matches", who + std::string(kJson), R"({"kind":"tutorial"})"));
    };
    for (int i = 0; i < 2; ++i) {
        const auto reply = start(bearer);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->result_int(), 201) << i << " " << reply->body();
    }
    const auto refused = start(bearer);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->result_int(), 429);
    EXPECT_EQ((*refused)[boost::beast::http::field::retry_after], "3");
    const auto error = auth_api::Error::from_reply(refused->result_int(), refused->body());
    EXPECT_EQ(error.code, "too_many_matches");
    EXPECT_EQ(error.message, "You are starting matches too quickly; wait a few seconds.");

    // Another account is not held up; the first one's next match comes with time.
    const auto other = sign_in("fay");
    ASSERT_EQ(ask(with_body("POST", "/v1/api/profiles", other + std::string(kJson),
                            R"({"handle":"Fay","primaryColor":"coral","secondaryColor":"mint"})"))
                  ->result_int(),
              201);
    EXPECT_EQ(start(other)->result_int(), 201);
    // Three seconds give back one match, not the whole burst: the next start succeeds and the one
    // after is refused.
    clock->advance(std::chrono::seconds(3));
    EXPECT_EQ(start(bearer)->result_int(), 201);
    EXPECT_EQ(start(bearer)->result_int(), 429);
}

TEST_F(Limited, OneAddressMakesAFewAccountsAnHour) {
    const auto sign_up = [&](int n, std::string_view from) {
        Client client(server->port(), from);
        const auto body = fmt::format(R"({{"email":"p{}@example.com","password":"a long password"}})", n);
        if (!client.send(with_body("POST", "/v1/auth/email/register", kJson, body))) return std::optional<WireReply>{};
        return client.reply();
    };
    EXPECT_EQ(sign_up(1, "127.0.0.1")->result_int(), 201);
    EXPECT_EQ(sign_up(2, "127.0.0.1")->result_int(), 201);
    const auto refused = sign_up(3, "127.0.0.1");
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->result_int(), 429);
    // Two sign-ups an hour make one every 3600 / 2 = 1800 seconds, and the clock has not moved
    // since the first two.
    EXPECT_EQ((*refused)[boost::beast::http::field::retry_after], "1800");
    EXPECT_EQ(code_of(*refused), "too_many_sign_ups");
    EXPECT_EQ(auth_api::Error::from_reply(429, refused->body()).message,
              "Too many accounts were made from this address; try again later.");
    EXPECT_EQ(sign_up(4, "127.0.0.2")->result_int(), 201) << "another address";
    // Thirty minutes are exactly those 1800 seconds, so one place is free again. The refused third
    // try did not lengthen the wait.
    clock->advance(std::chrono::minutes(30));
    EXPECT_EQ(sign_up(5, "127.0.0.1")->result_int(), 201);
}

}  // namespace
}  // namespace zorv_server
