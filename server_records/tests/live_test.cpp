// Live events and request bodies.

#include <gtest/gtest.h>

#include "samples.hpp"
#include "server_records/live.hpp"
#include "server_records/requests.hpp"

namespace zorv_server_api {
namespace {

// Spliced into the `match_command` rows of the first table. That test reads the command's sequence
// back as 6, so a changed sample means a changed check there.
const std::string& kCommand = samples::kPassCommand;

// Table-driven: every row gives an input, the type expected from it and one flag per optional
// field telling whether that field must hold a value afterwards. A type that carries no payload,
// and an unfamiliar one such as `something_new` with an extra key, must still read without error.
TEST(LiveEventRecord, EveryEventType) {
    // The state is written once and pasted into two rows as raw JSON, so those inputs carry a
    // whole state rather than a stub.
    const std::string state = json::write(samples::full_state());
    // The key is there but null, which must read as no lobby, hence a row of false flags. `type`
    // also comes last here, so the reader cannot rely on seeing it first.
    const std::string lobby = R"({"lobby":null,"type":"lobby"})";
    const struct {
        std::string input;
        std::string type;
        // Rows fill these flags by position, so a new flag has to go into every row at the same
        // place. The array-form row follows the same alphabetical order with `type` between state
        // and version: its "n" is fourth, the nonce, and its "pong" is seventh.
        bool command, lobby, match, nonce, search, state, version;
    } cases[] = {
        {R"({"type":"pong","nonce":"17"})", "pong", false, false, false, true, false, false, false},
        {lobby, "lobby", false, false, false, false, false, false, false},
        {R"({"type":"lobby_closed"})", "lobby_closed", false, false, false, false, false, false, false},
        {R"({"type":"matchmaking","search":{"playlistId":"p","searching":2,"startedAt":"t"}})", "matchmaking",
         false, false, false, false, true, false, false},
        {R"({"type":"matchmaking","search":null})", "matchmaking", false, false, false, false, false, false, false},
        {R"({"type":"match_command","command":)" + kCommand + R"(,"state":)" + state + R"(,"version":9223372036854775807})",
         "match_command", true, false, false, false, false, true, true},
        {R"({"type":"match_command","command":)" + kCommand + R"(,"state":)" + state + "}", "match_command", true,
         false, false, false, false, true, false},
        {R"({"type":"something_new","extra":{"deep":[[]]}})", "something_new", false, false, false, false, false,
         false, false},
        {R"([null,null,null,"n",null,null,"pong",null])", "pong", false, false, false, true, false, false, false},
    };
    for (const auto& c : cases) {
        const auto event = read_live_event_json(c.input);
        // Fatal on purpose: the lines below dereference the event, which must not happen after a
        // failed read.
        ASSERT_TRUE(event.has_value()) << c.input << ": " << event.error();
        EXPECT_EQ(event->type, c.type);
        EXPECT_EQ(event->command.has_value(), c.command) << c.input;
        EXPECT_EQ(event->lobby.has_value(), c.lobby) << c.input;
        EXPECT_EQ(event->match.has_value(), c.match) << c.input;
        EXPECT_EQ(event->nonce.has_value(), c.nonce) << c.input;
        EXPECT_EQ(event->search.has_value(), c.search) << c.input;
        EXPECT_EQ(event->state.has_value(), c.state) << c.input;
        EXPECT_EQ(event->version.has_value(), c.version) << c.input;
    }
    // Index 5 is the `match_command` row that carries a version. Inserting a row above it shifts
    // the index and breaks the three checks below.
    const auto command = read_live_event_json(cases[5].input).value();
    EXPECT_EQ(command.state, samples::full_state());
    // 9223372036854775807 is 2^63 - 1, the largest signed 64-bit value. One more is refused in the
    // next test.
    EXPECT_EQ(command.version, 9223372036854775807);
    EXPECT_EQ(command.command->sequence, 6);
}

// Pins the exact message and column. A column counts from 1 and points at the last character read:
// in {"type":null} the null fills columns 9 to 12, so the error says 12. A missing field is
// noticed at the closing brace of its object, which is why {} reports column 2. Array form needs
// all eight elements, even where the last one is optional.
TEST(LiveEventRecord, Failures) {
    const struct {
        const char* input;
        const char* error;
    } cases[] = {
        {"{}", "missing field `type` at line 1 column 2"},
        {R"({"type":null})", "invalid type: null, expected a string at line 1 column 12"},
        {R"({"type":"x","version":9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 41"},
        {R"({"type":"match_started","match":{"kind":"tutorial"}})", "missing field `actWaitSeconds` at line 1 column 51"},
        {R"({"type":"lobby","lobby":[]})", "invalid length 0, expected struct Lobby with 36 elements at line 1 column 26"},
        {R"([null,null,null,"n",null,null,"pong"])",
         "invalid length 7, expected struct LiveEvent with 8 elements at line 1 column 37"},
        {"\"pong\"", "invalid type: string \"pong\", expected struct LiveEvent at line 1 column 6"},
    };
    // `error()` is taken without a check, so a row belongs here only if its input is refused.
    for (const auto& c : cases) EXPECT_EQ(read_live_event_json(c.input).error(), c.error) << c.input;
}

// Checks the exact bytes of the bodies. An unset optional leaves its key out, while a set one is
// written whatever its value: `repair` false, robot 0, a volume of -1 and an empty bot list in an
// update all appear. The real line break inside the handle comes out as a backslash and an n.
TEST(RequestBodies, KeysInDeclaredOrder) {
    // Just the third member is set, so it writes as {"repair":true} with no other keys.
    const FollowUpAction repair{std::nullopt, std::nullopt, true, std::nullopt};
    const struct {
        // Holds finished text rather than a request, because the rows build different types that
        // could not share one column.
        std::string body;
        const char* expected;
    } cases[] = {
        {OrderCommand{{3, 4}, {}, {}, 12, {}, {}, 1, {}}.json(),
         R"({"destination":{"x":3,"y":4},"expectedVersion":12,"robot":1})"},
        {OrderCommand{{3, 4}, "north", 2, 12, repair, false, 1, Position{3, 0}}.json(),
         R"({"destination":{"x":3,"y":4},"direction":"north","distance":2,"expectedVersion":12,)"
         R"("followUp":{"repair":true},"repair":false,"robot":1,"target":{"x":3,"y":0}})"},
        {PlaceCommand{4294967296, {3, 4}, 2}.json(), R"({"expectedVersion":4294967296,"position":{"x":3,"y":4},"robot":2})"},
        {PassCommand{7}.json(), R"({"expectedVersion":7})"},
        {UndoCommand{7, {}}.json(), R"({"expectedVersion":7})"},
        {UndoCommand{{}, 1}.json(), R"({"team":1})"},
        {UndoCommand{}.json(), "{}"},
        {UpgradeCommand{{}, 0, "health_2"}.json(), R"({"robot":0,"upgrade":"health_2"})"},
        {ProfileCreate{{}, "Ann \"the\nbot\"", {}, "coral", "mint"}.json(),
         R"({"handle":"Ann \"the\nbot\"","primaryColor":"coral","secondaryColor":"mint"})"},
        {ProfileUpdate{}.json(), "{}"},
        {[] { ProfileUpdate u; u.effectsVolume = -1; u.musicVolume = 80; return u.json(); }(), R"({"effectsVolume":-1,"musicVolume":80})"},
        {SquadCreate{{"a", "b"}, {}}.json(), R"({"botDefinitionIds":["a","b"]})"},
        {SquadUpdate{std::vector<std::string>{}, "X"}.json(), R"({"botDefinitionIds":[],"name":"X"})"},
        {BotPurchase{"bot-7"}.json(), R"({"botDefinitionId":"bot-7"})"},
        {MatchmakingSearchCreate{true, "duel", "sq"}.json(), R"({"leaveCurrentLobby":true,"playlistId":"duel","squadId":"sq"})"},
        {[] { LobbyUpdate u; u.roundLimit = 12; return u.json(); }(), R"({"roundLimit":12})"},
        {[] {
             // Set by name rather than by position, since the update has many optional fields and
             // a positional list would be hard to keep right. `areaSizeAuto` is set to false and
             // must still be written: unset and false mean different things in an update.
             LobbyUpdate u;
             u.areaSize = 3;
             u.areaSizeAuto = false;
             u.disabledCreatures = std::vector<std::string>{"yeti"};
             u.width = 9;
             return u.json();
         }(),
         R"({"areaSize":3,"areaSizeAuto":false,"disabledCreatures":["yeti"],"width":9})"},
        {[] { LobbyUpdate u; u.resetModeSettings = true; return u.json(); }(), R"({"resetModeSettings":true})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.body, c.expected);
}

// What the client writes, the server reads back as the same body.
template <class R>
std::string read_back(std::string_view text) {
    // Folds both outcomes into one string. A refused body comes back as "refused: " plus the
    // reason, so it fails a comparison with the expected text and shows why.
    const auto body = json::read<R>(text);
    return body ? body->json() : "refused: " + body.error();
}

TEST(RequestBodies, ReadBackAsWritten) {
    // These texts have to be in exactly the form the writer produces, with the same key order and
    // no spaces, because they serve as both input and expected output.
    const std::string_view texts[] = {
        R"({"destination":{"x":3,"y":4},"direction":"north","distance":2,"expectedVersion":12,)"
        R"("followUp":{"repair":true},"repair":false,"robot":1,"target":{"x":3,"y":0}})",
        R"({"expectedVersion":4294967296,"position":{"x":3,"y":4},"robot":2})",
        R"({"expectedVersion":7})",
        R"({"team":1})",
        R"({"robot":0,"upgrade":"health_2"})",
        R"({"handle":"Ann \"the\nbot\"","primaryColor":"coral","secondaryColor":"mint"})",
        R"({"effectsVolume":-1,"musicVolume":80})",
        R"({"botDefinitionIds":["a","b"]})",
        R"({"botDefinitionIds":[],"name":"X"})",
        R"({"botDefinitionId":"bot-7"})",
        R"({"leaveCurrentLobby":true,"playlistId":"duel","squadId":"sq"})",
        R"({"areaSize":3,"areaSizeAuto":false,"disabledCreatures":["yeti"],"width":9})",
    };
    // Paired with `texts` by index: entry i reads text i as the type that text belongs to. A new
    // text needs its reader at the same place here, or the loop below compares the wrong pair.
    const std::string read[] = {
        read_back<OrderCommand>(texts[0]),   read_back<PlaceCommand>(texts[1]), read_back<PassCommand>(texts[2]),
        read_back<UndoCommand>(texts[3]),    read_back<UpgradeCommand>(texts[4]), read_back<ProfileCreate>(texts[5]),
        read_back<ProfileUpdate>(texts[6]),  read_back<SquadCreate>(texts[7]),  read_back<SquadUpdate>(texts[8]),
        read_back<BotPurchase>(texts[9]),    read_back<MatchmakingSearchCreate>(texts[10]),
        read_back<LobbyUpdate>(texts[11]),
    };
    for (std::size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(read[i], texts[i]);
    // A required key missing is refused, naming it.
    EXPECT_NE(read_back<ProfileCreate>(R"({"handle":"ann","primaryColor":"coral"})").find("secondaryColor"),
              std::string::npos);
}

// A value must stay inside the segment it fills, so characters with a meaning in URLs are
// percent-encoded: the slashes in "p/../admin" become %2F and the dots between them no longer form
// a segment of their own. Letters, digits and - _ . ~ pass through, and a non-ASCII letter is
// encoded byte by byte in UTF-8, as %C3%AB. A colon in the pattern stays, while one in a value
// becomes %3A.
TEST(RequestPaths, EachValueFillsOneSegment) {
    const struct {
        std::string_view pattern;
        std::vector<std::string_view> values;
        // Either the filled path or the error message. The last three rows are refusals: an empty
        // value would leave an empty segment, and "." or ".." would be taken as a step within the
        // path, which encoding cannot prevent because dots are not encoded.
        std::string expected;
    } cases[] = {
        {request_path::match_command, {"m-1_a.b~", "place"}, "/v1/api/matches/m-1_a.b~:place"},
        {request_path::squad, {"p/../admin", "s?x=1"}, "/v1/api/profiles/p%2F..%2Fadmin/squads/s%3Fx%3D1"},
        {request_path::lobby, {"100% sure#frag"}, "/v1/api/lobbies/100%25%20sure%23frag"},
        {request_path::profile, {"Zoë"}, "/v1/api/profiles/Zo%C3%AB"},
        {request_path::purchase_bot, {"p:1"}, "/v1/api/profiles/p%3A1:purchaseBot"},
        {"/v1/api/lobbies?code={}&status=open", {"AB&C=D"}, "/v1/api/lobbies?code=AB%26C%3DD&status=open"},
        {request_path::profiles, {}, "/v1/api/profiles"},
        {request_path::lobby, {""}, "a request path cannot hold an empty value"},
        {request_path::lobby, {"."}, "a request path cannot hold the value \".\""},
        {request_path::squad, {"p1", ".."}, "a request path cannot hold the value \"..\""},
    };
    for (const auto& c : cases) {
        std::expected<std::string, std::string> got("");
        // The values are passed as a braced list, whose length is fixed in the source, so each
        // count needs its own call. The default passes two; a row with three values would need a
        // new case.
        switch (c.values.size()) {
        case 0: got = fill_path(c.pattern, {}); break;
        case 1: got = fill_path(c.pattern, {c.values[0]}); break;
        default: got = fill_path(c.pattern, {c.values[0], c.values[1]}); break;
        }
        EXPECT_EQ(got ? *got : got.error(), c.expected) << c.pattern;
    }
    // Three dots have no special meaning in a path, so they pass where one or two are refused.
    EXPECT_EQ(fill_path(request_path::lobby, {"..."}).value(), "/v1/api/lobbies/...");
}

// A wrong number of values is a mistake in the calling code, not bad data, so it ends the process
// instead of returning an error. The suite name ends in DeathTest so that googletest runs it ahead
// of the other suites.
TEST(RequestPathsDeathTest, ValuesMatchPlaceholders) {
    EXPECT_DEATH((void)fill_path(request_path::lobby, {}), "a value for every placeholder");
    EXPECT_DEATH((void)fill_path(request_path::lobby, {"a", "b"}), "a placeholder for every value");
}

}  // namespace
}  // namespace zorv_server_api
