// Matches, seats, commands and command results.

#include <gtest/gtest.h>

#include "samples.hpp"
#include "server_records/match.hpp"

namespace zorv_server_api {
namespace {

// Builds the text when called, so it always matches the sample state the last test compares with.
std::string state_text() { return json::write(samples::full_state()); }

using samples::match_text;

// The argument of `match_text` is added after another member, so it starts with its own comma. The
// optional texts are sent as null.
TEST(MatchRecord, RoundTripAndOptionalTexts) {
    const auto plain = read_match_json(match_text(R"(,"actDeadline":null,"lobbyId":null,"turnDeadline":null)"));
    ASSERT_TRUE(plain.has_value()) << plain.error();
    EXPECT_EQ(plain->actDeadline, std::nullopt);
    EXPECT_EQ(plain->version, 4294967296);
    EXPECT_EQ(plain->state, samples::full_state());
    // The nulls are gone from the output, which must equal the sample without them byte for byte.
    // The sample therefore has to be in the writer's own form.
    EXPECT_EQ(json::write(*plain), match_text(""));

    Match full = *plain;
    // Times are carried as text and not parsed: the half second, the +01:00 offset and, further
    // down, the lower-case z all have to come back unchanged.
    full.actDeadline = "2026-01-01T00:00:20.5+01:00";
    full.lobbyId = "l/1";
    full.playlistId = "p1";
    full.turnDeadline = "2026-01-01T00:00:31z";
    full.readyProfileIds = {"a", "b"};
    // A played seat with every member set, then an AI seat with the five optional ones unset. The
    // expected text below shows those five keys missing from the second seat, while its 0 coins
    // are still written.
    full.seats = {MatchSeat{false, 40, "p-a", "Ann", "coral", "p-a", -12, "s1", "mint", "q1", "ANN", 0},
                  MatchSeat{true, 0, "p-a", "Bot", "#ff0000", std::nullopt, std::nullopt, std::nullopt, "fff",
                            std::nullopt, std::nullopt, 1}};
    const std::string text = json::write(full);
    EXPECT_EQ(read_match_json(text).value(), full);
    EXPECT_NE(text.find(R"("seats":[{"ai":false,"coinsAwarded":40,"controllerProfileId":"p-a","name":"Ann",)"
                        R"("primaryColor":"coral","profileId":"p-a","ratingChange":-12,"seatId":"s1",)"
                        R"("secondaryColor":"mint","squadId":"q1","tag":"ANN","team":0},)"
                        R"({"ai":true,"coinsAwarded":0,"controllerProfileId":"p-a","name":"Bot",)"
                        R"("primaryColor":"#ff0000","secondaryColor":"fff","team":1}])"),
              std::string::npos);
}

// The state written once and given as text makes the same bytes, wherever it falls among the
// fields around it.
TEST(MatchRecord, StateGivenAsTextWritesTheSameBytes) {
    Match match = read_match_json(match_text("")).value();
    match.actDeadline = "2026-01-01T00:00:20.5+01:00";
    match.readyProfileIds = {"a"};
    for (const MatchState& state : {samples::full_state(), MatchState{}}) {
        match.state = state;
        // Starts with a character already in the buffer, to show that `serialize` appends and
        // leaves what is there alone.
        std::string given = "[";
        match.serialize(given, json::write(state));
        EXPECT_EQ(given, "[" + json::write(match));
    }
}

// Edits the sample text one fault at a time. Some checks compare just the start of the message, so
// that they do not depend on a column that moves with the sample state.
TEST(MatchRecord, Failures) {
    std::string no_ready = match_text("");
    no_ready.erase(no_ready.find(R"("readyProfileIds":[],)"), 21);
    EXPECT_EQ(read_match_json(no_ready).error().substr(0, 33), "missing field `readyProfileIds` a");
    // The sample already has a `seats` key, so this second one is refused as a duplicate before
    // the incomplete seat inside it matters.
    const auto bad_seat = read_match_json(match_text(R"(,"seats":[{"coinsAwarded":0}])"));
    EXPECT_EQ(bad_seat.error().substr(0, 19), "duplicate field `se");
    std::string seat_without_ai = match_text("");
    // Replaces the empty list instead of adding a key, so this time the seat itself is read and
    // its missing `ai` is reported.
    seat_without_ai.replace(seat_without_ai.find(R"("seats":[])"), 10,
                            R"("seats":[{"coinsAwarded":0,"controllerProfileId":"c","name":"n",)"
                            R"("primaryColor":"p","secondaryColor":"s","team":0}])");
    EXPECT_EQ(read_match_json(seat_without_ai).error(), "missing field `ai` at line 1 column 247");
    // A fault deep inside the state fails the whole match.
    std::string bad_state = match_text("");
    bad_state.replace(bad_state.find(R"("phase":"command")"), 17, R"("phase":3)");
    EXPECT_EQ(read_match_json(bad_state).error().substr(0, 45), "invalid type: integer `3`, expected a string ");
    EXPECT_EQ(read_match_json("[]").error(),
              "invalid length 0, expected struct Match with 18 elements at line 1 column 2");
}

// The kind is plain text, so one like "teleport" is kept, and the sequence must hold the full
// 64-bit range.
TEST(MatchCommandRecord, RequiredKeysOnlyAndWideNumbers) {
    const auto plain = read_match_command_json(
        R"({"kind":"teleport","sequence":9223372036854775807,"createdAt":"t","actorProfileId":"a","aiSummary":null})");
    ASSERT_TRUE(plain.has_value()) << plain.error();
    EXPECT_EQ(json::write(*plain),
              R"({"actorProfileId":"a","createdAt":"t","kind":"teleport","sequence":9223372036854775807})");

    const MatchCommand order{"a", "moved up", "t", "east", 2, FollowUpAction{std::nullopt, std::nullopt, true, std::nullopt},
                             "order", Position{1, 2}, false, 3, 7, Position{4, 2}, 1, std::nullopt};
    EXPECT_EQ(json::write(order),
              R"({"actorProfileId":"a","aiSummary":"moved up","createdAt":"t","direction":"east","distance":2,)"
              R"("followUp":{"repair":true},"kind":"order","position":{"x":1,"y":2},"repair":false,"robot":3,)"
              R"("sequence":7,"target":{"x":4,"y":2},"team":1})");
    EXPECT_EQ(read_match_command_json(json::write(order)).value(), order);

    // -1 in robot and team stands for nobody, and the two accessors turn it into an empty
    // optional.
    MatchCommand undo{"a", std::nullopt, "t", {}, {}, {}, "undo", {}, {}, -1, 8, {}, -1, {}};
    EXPECT_EQ(undo.acting_team(), std::nullopt);
    EXPECT_EQ(undo.acting_robot(), std::nullopt);
    // Team 0 is a real team, so the accessor must not treat 0 as missing.
    undo.team = 0;
    EXPECT_EQ(undo.acting_team(), 0);
    EXPECT_EQ(read_match_command_json(R"({"actorProfileId":"a","createdAt":"t","kind":"pass"})").error(),
              "missing field `sequence` at line 1 column 52");
}

TEST(MatchCommandResultRecord, ReadsAllThreeKeys) {
    const std::string text = R"({"version":5,"command":{"actorProfileId":"a","createdAt":"t","kind":"pass","sequence":5},"state":)" +
                             state_text() + "}";
    const auto result = read_match_command_result_json(text);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->version, 5);
    EXPECT_EQ(result->command.kind, "pass");
    EXPECT_EQ(result->state, samples::full_state());
    // Both `command` and `state` are missing; the error names the first in declared order.
    EXPECT_EQ(read_match_command_result_json(R"({"version":5})").error(), "missing field `command` at line 1 column 13");
}

}  // namespace
}  // namespace zorv_server_api
