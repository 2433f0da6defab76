// The route table's matching, the bearer header's forms and the e-mail check.

#include <gtest/gtest.h>

#include "../src/api/accounts.hpp"
#include "zorv_server/api/routes.hpp"
#include "zorv_server/live/live.hpp"

namespace zorv_server {
namespace {

// Feeds plain strings to the request parsing and compares what comes back, with no server started
// and no store opened. Route matching runs first over a small table made here, whose handler
// merely fills the slot, and then over the API's own table from routes(), where limits and lanes
// are checked too. The remaining tests take query values, e-mail addresses and live pings the same
// way, mostly as lists of inputs with expected results.
Reply none(Call&) { return Response::blank(); }

// Between them the patterns hold no placeholder, one at the end, one before a fixed verb, two in
// separate segments and two in one segment parted by a colon.
constexpr Route kTable[] = {
    {"GET", "/v1/app/session", none},
    {"PATCH", "/v1/api/profiles/{}", none},
    {"POST", "/v1/api/profiles/{}:purchaseBot", none},
    {"DELETE", "/v1/api/profiles/{}/squads/{}", none},
    {"POST", "/v1/api/matches/{}:{}", none},
};

// A path that fits no pattern gives 404, while one that fits a route of another method gives 405.
// Methods compare by exact case, so "get" on the session path is a 405. A placeholder needs at
// least one character, which is why "m-1:" is a 404.
TEST(MatchRoute, PlaceholdersStopAtSlashesAndVerbs) {
    struct Case {
        std::string_view method, path;
        int status;  // 0: matched
        // Pattern and params stay empty in the refused cases, where they are not compared.
        std::string_view pattern;
        std::vector<std::string> params;
    };
    const Case cases[] = {
        {"GET", "/v1/app/session", 0, "/v1/app/session", {}},
        {"PATCH", "/v1/api/profiles/p-1", 0, "/v1/api/profiles/{}", {"p-1"}},
        {"POST", "/v1/api/profiles/p-1:purchaseBot", 0, "/v1/api/profiles/{}:purchaseBot", {"p-1"}},
        {"DELETE", "/v1/api/profiles/p-1/squads/s-2", 0, "/v1/api/profiles/{}/squads/{}", {"p-1", "s-2"}},
        {"POST", "/v1/api/matches/m-1:place", 0, "/v1/api/matches/{}:{}", {"m-1", "place"}},
        // Percent-encoding is never decoded: an encoded slash stays inside the id.
        {"PATCH", "/v1/api/profiles/%2F..%2Fx", 0, "/v1/api/profiles/{}", {"%2F..%2Fx"}},
        {"GET", "/v1/app/../app/session", 404, {}, {}},
        {"PATCH", "/v1/api/profiles/", 404, {}, {}},
        {"PATCH", "/v1/api/profiles/a/b", 404, {}, {}},
        {"POST", "/v1/api/matches/m-1:", 404, {}, {}},
        {"GET", "/v1/app/session/", 404, {}, {}},
        {"GET", "/", 404, {}, {}},
        {"POST", "/v1/app/session", 405, {}, {}},
        {"get", "/v1/app/session", 405, {}, {}},
        {"GET", "/v1/api/profiles/p-1:purchaseBot", 405, {}, {}},
    };
    for (const auto& c : cases) {
        const auto match = match_route(kTable, c.method, c.path);
        if (c.status == 0) {
            // ASSERT ends the test here, since the next lines read through match and need it to
            // hold a value.
            ASSERT_TRUE(match.has_value()) << c.method << " " << c.path;
            EXPECT_EQ(match->route->pattern, c.pattern) << c.path;
            EXPECT_EQ(match->params, c.params) << c.path;
        } else {
            ASSERT_FALSE(match.has_value()) << c.method << " " << c.path;
            EXPECT_EQ(match.error().status, c.status) << c.method << " " << c.path;
            EXPECT_FALSE(match.error().message.empty());
        }
    }
}

TEST(MatchRoute, EveryRouteOfTheApiIsReachable) {
    for (const auto& route : routes()) {
        std::string path(route.pattern);
        // Fills one placeholder a pass, so "/a/{}/b/{}" becomes "/a/id/b/id"; the loop ends
        // because "id" brings in no new braces.
        for (auto at = path.find("{}"); at != std::string::npos; at = path.find("{}")) path.replace(at, 2, "id");
        const auto match = match_route(routes(), route.method, path);
        ASSERT_TRUE(match.has_value()) << route.method << " " << route.pattern;
        // Compares addresses, so a route hidden behind another pattern that takes the same path
        // shows up. This needs routes() to give the same storage on both calls.
        EXPECT_EQ(match->route, &route) << route.pattern;
    }
}

// A returning player's refresh never queues behind password hashes, and the sign-in records take
// a few KiB, not the server's whole body limit.
TEST(MatchRoute, TheSignInRoutesTakeSmallBodiesAndARefreshIsNotHashed) {
    for (std::string_view path : {"/v1/auth/email/register", "/v1/auth/email/login", "/v1/auth/token/refresh",
                                  "/v1/auth/logout"}) {
        const auto found = match_route(routes(), "POST", path);
        ASSERT_TRUE(found.has_value()) << path;
        EXPECT_EQ(found->route->body_bytes, kCredentialBytes) << path;
    }
    // Read without a check, because the loop above has already asserted that this path matches.
    EXPECT_EQ(match_route(routes(), "POST", "/v1/auth/token/refresh")->route->lane, Lane::Io);
}

// A bare "flag" and "pageToken=" are both present with an empty value, unlike a missing key, which
// gives nullopt. Keys match whole: "cod" does not find "code".
TEST(Request, QueryValues) {
    Request request;
    request.query = "code=ABC234&status=open&flag&pageToken=";
    EXPECT_EQ(request.query_value("code"), "ABC234");
    EXPECT_EQ(request.query_value("status"), "open");
    EXPECT_EQ(request.query_value("flag"), "");
    EXPECT_EQ(request.query_value("pageToken"), "");
    EXPECT_EQ(request.query_value("cod"), std::nullopt);
}

TEST(Email, CheckedAsTheSignInFormTakesIt) {
    struct Case { std::string_view text; std::optional<std::string> expected; };
    const Case cases[] = {
        {"ann@example.com", "ann@example.com"},
        {"  Ann.Lee+zorv@Mail.Example.org \n", "Ann.Lee+zorv@Mail.Example.org"},
        {"o'brien@example.ie", "o'brien@example.ie"},
        {"ann@localhost", std::nullopt},
        {"ann@@example.com", std::nullopt},
        {"@example.com", std::nullopt},
        {"ann@", std::nullopt},
        {"ann example@example.com", std::nullopt},
        {"ann@exa mple.com", std::nullopt},
        {"ann@-example.com", std::nullopt},
        {"ann@example..com", std::nullopt},
        {"ann@example.com.", std::nullopt},
        {"ann\x01@example.com", std::nullopt},
        {"", std::nullopt},
        {"'; DROP TABLE accounts; --@x.io", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(accounts::checked_email(c.text), c.expected) << c.text;
    // The check trims the ends but keeps the letters' case; the key folds it, so spellings that
    // differ only in case share one key.
    EXPECT_EQ(accounts::email_key("Ann.Lee@Example.COM"), "ann.lee@example.com");
}

// The nonce comes back as the same string, escaped quote included. A ping without one, another
// type or text that is not JSON gets no answer.
TEST(Live, PingsAreAnsweredWithTheirNonce) {
    EXPECT_EQ(live::answer_ping(R"({"type":"ping","nonce":"17"})"), R"({"nonce":"17","type":"pong"})");
    EXPECT_EQ(live::answer_ping(R"({"nonce":"a\"b","type":"ping"})"), R"({"nonce":"a\"b","type":"pong"})");
    for (const std::string_view other : {R"({"type":"ping"})", R"({"type":"pong","nonce":"1"})", "ping", "", "{}"})
        EXPECT_EQ(live::answer_ping(other), std::nullopt) << other;
}

}  // namespace
}  // namespace zorv_server
