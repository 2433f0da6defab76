// Replays: required keys, faults inside nested states, and round trips of whole replays.

#include <gtest/gtest.h>

#include <string>

#include "account_records/replay.hpp"
#include "replay_sample.hpp"
#include "server_records/json.hpp"

namespace zorv_server_api {
namespace {

// Writes generated replays to JSON, reads them back, and checks both whole round trips and the
// faults that must stop a read. The texts come from the shared sample builder, and the failing
// cases are put together from its written parts or by editing its output.
TEST(MatchReplay, RoundTripsWithAndWithoutSteps) {
    for (const int steps : {0, 1, 5}) {
        const MatchReplay replay = samples::replay(steps);
        const std::string text = json::write(replay);
        const auto back = read_match_replay_json(text);
        ASSERT_TRUE(back.has_value()) << steps << ": " << back.error();
        EXPECT_EQ(*back, replay) << steps;
        EXPECT_EQ(json::write(*back), text) << steps;
        // An empty list must still be written, since the reader refuses a replay without the steps
        // key.
        if (steps == 0) {
            EXPECT_TRUE(text.ends_with(R"("steps":[]})")) << text;
        }
    }
}

TEST(MatchReplay, WritesKeysInOrder) {
    const std::string text = json::write(samples::replay(1));
    const auto initial = text.find(R"({"initialState":{)");
    const auto match = text.find(R"(},"match":{)");
    const auto steps = text.find(R"(},"steps":[{"command":{)");
    // The search starts at the steps key, so a state that appears earlier in the text cannot be
    // taken for the step's own.
    const auto state = text.find(R"(},"state":{)", steps);
    EXPECT_EQ(initial, 0u);
    // npos is the largest value, so with the chain rising, checking that state was found proves
    // the others were too.
    EXPECT_TRUE(initial < match && match < steps && steps < state && state != std::string::npos) << text;
}

TEST(MatchReplay, MissingKeys) {
    const std::string state = json::write(samples::replay(0).initialState);
    const std::string match = json::write(samples::replay(0).match);
    // The command comes from a one-step replay, because a replay of length 0 has none.
    const std::string command = json::write(samples::replay(1).steps.at(0).command);
    struct Case {
        std::string text;
        const char* error_start;
    };
    const Case cases[] = {
        {R"({"match":)" + match + R"(,"steps":[]})", "missing field `initialState`"},
        {R"({"initialState":)" + state + R"(,"steps":[]})", "missing field `match`"},
        {R"({"initialState":)" + state + R"(,"match":)" + match + "}", "missing field `steps`"},
        {R"({"initialState":)" + state + R"(,"match":)" + match + R"(,"steps":[{"state":)" + state + "}]}",
         "missing field `command`"},
        {R"({"initialState":)" + state + R"(,"match":)" + match + R"(,"steps":[{"command":)" + command + "}]}",
         "missing field `state`"},
        {"[" + state + "," + match + "]", "invalid length 2, expected struct MatchReplay with 3 elements"},
    };
    for (const auto& c : cases) {
        const auto replay = read_match_replay_json(c.text);
        ASSERT_FALSE(replay.has_value()) << c.error_start;
        EXPECT_TRUE(replay.error().starts_with(c.error_start)) << replay.error();
    }

    // Array forms nest: the innermost brackets hold one step as command and state, the next pair
    // the list of steps.
    const auto array = read_match_replay_json("[" + state + "," + match + ",[[" + command + "," + state + "]]]");
    ASSERT_TRUE(array.has_value()) << array.error();
    EXPECT_EQ(array->steps.size(), 1u);
    // The array form is written back as objects, keys in order.
    EXPECT_EQ(json::write(*array), R"({"initialState":)" + state + R"(,"match":)" + match + R"(,"steps":[{"command":)" +
                                       command + R"(,"state":)" + state + "}]}");
}

TEST(MatchReplay, AFaultInTheThirdStepFailsTheWhole) {
    MatchReplay replay = samples::replay(4);
    // The marker text makes the third step's phase unique, so the search below finds exactly that
    // one.
    replay.steps[2].state.phase = "BROKEN";
    std::string text = json::write(replay);
    const auto at = text.find(R"("phase":"BROKEN")");
    ASSERT_NE(at, std::string::npos);
    // 16 is the length of "phase":"BROKEN" with its quotes.
    text.replace(at, 16, R"("phase":7)");
    const auto read = read_match_replay_json(text);
    ASSERT_FALSE(read.has_value());
    // Columns count from 1, so the offset of the member plus its nine characters gives the column
    // of the 7.
    EXPECT_EQ(read.error(), "invalid type: integer `7`, expected a string at line 1 column " +
                                std::to_string(at + std::string(R"("phase":7)").size()));
}

}  // namespace
}  // namespace zorv_server_api
