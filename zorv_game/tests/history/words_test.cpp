// The words of a history card: results and ordinals, titles, and the finish time.

#include "zorv_game/screen/history/words.hpp"

#include <gtest/gtest.h>

#include "zorv_game/net/wire.hpp"
#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen::history {
namespace {

namespace api = zorv_server_api;

TEST(HistoryWords, Results) {
    struct Case {
        std::string result;
        std::size_t squads;
        std::int32_t placement;
        std::string text;
        engine::ui::Color colour;
    };
    // With two squads a loss reads LOSS; with three or more the placement becomes an ordinal. The
    // suffix follows the last digit except for 11, 12 and 13, so 22 gives 22ND and 101 gives
    // 101ST, but 11 gives 11TH. A placement of -1 still yields text, with TH. The last row is a
    // result without wording of its own: it is upper-cased, ß widening to SS, and coloured like a
    // forfeit.
    const Case cases[] = {
        {"win", 2, 1, "WIN", READY_GREEN},          {"draw", 2, 1, "DRAW", GOLD_INK},
        {"loss", 2, 2, "LOSS", SALMON},             {"loss", 4, 3, "3RD PLACE", SALMON},
        {"loss", 4, 2, "2ND PLACE", SALMON},        {"loss", 3, 11, "11TH PLACE", SALMON},
        {"loss", 3, 12, "12TH PLACE", SALMON},      {"loss", 3, 13, "13TH PLACE", SALMON},
        {"loss", 3, 22, "22ND PLACE", SALMON},      {"loss", 3, 101, "101ST PLACE", SALMON},
        {"loss", 3, -1, "-1TH PLACE", SALMON},      {"surrendered", 2, 2, "SURRENDERED", SALMON},
        {"forfeit", 2, 2, "FORFEIT", SAGE_INK},     {"gro\xC3\x9F", 2, 2, "GROSS", SAGE_INK},
    };
    for (const Case& c : cases) {
        api::MatchHistoryEntry entry;
        entry.result = c.result;
        entry.placement = c.placement;
        // The squads stay default-constructed, because their number is what picks between LOSS and
        // a placement.
        entry.squads.resize(c.squads);
        EXPECT_EQ(result_words(entry), std::pair(c.text, c.colour)) << c.result << c.placement;
    }
}

TEST(HistoryWords, Titles) {
    EXPECT_EQ(words("king_of_the_hill"), "KING OF THE HILL");
    EXPECT_EQ(mode_title("capture_the_flag"), "CAPTURE THE FLAG");
    EXPECT_EQ(mode_title("king_of_the_hill"), "KING OF THE HILL");
    EXPECT_EQ(map_title("void_stage"), "VOID STAGE");
    EXPECT_EQ(map_title("moon_base"), "MOON BASE");
}

TEST(HistoryWords, FinishTime) {
    const std::string at = "2025-03-05T10:00:00Z";
    // The finish time doubles as the origin for the ages below, so an age of 60 means the card is
    // drawn one minute after the finish.
    const double t = *net::wire::unix_seconds(at);
    struct Case {
        double age;
        const char* text;
    };
    // Ages round down to the largest whole unit: 119 s is still 1 minute, and 604799 s is 6 days.
    // From 604800 s, seven full days, the date replaces the age. A finish in the future, as with
    // clocks that disagree, reads JUST NOW.
    const Case cases[] = {{0, "JUST NOW"},           {-500, "JUST NOW"},          {59.9, "JUST NOW"},
                          {60, "1 MINUTE AGO"},      {119, "1 MINUTE AGO"},       {120, "2 MINUTES AGO"},
                          {3599, "59 MINUTES AGO"},  {3600, "1 HOUR AGO"},        {86400, "1 DAY AGO"},
                          {604799, "6 DAYS AGO"},    {604800, "MAR 5, 2025"},     {1e30, "MAR 5, 2025"}};
    for (const Case& c : cases) EXPECT_EQ(finished(at, t + c.age), c.text) << c.age;
    // A time that doesn't parse gives empty text, not an error.
    EXPECT_EQ(finished("yesterday", t), "");
    EXPECT_EQ(finished("", t), "");
}

}  // namespace
}  // namespace zorv_game::screen::history
