// History pages, entries and squads: optional keys, exact write order, and round trips.

#include <gtest/gtest.h>

#include <string>

#include "account_records/history.hpp"
#include "samples.hpp"
#include "server_records/json.hpp"

namespace zorv_server_api {
namespace {

using samples::with_member;

// Checks that match history JSON reads into entries and pages, and that writing them gives compact
// text in one fixed key order. The base is a squad text and an entry text that embeds it; the
// altered cases swap or drop members through with_member, so an expected text or error can be
// traced to one small change. Round trips go from text to record to text, then read the result
// again and compare the records. Refused inputs are matched by the start of their message, or by
// the whole message where the column matters.
const std::string kSquad =
    R"({"isWinner":true,"isYou":true,"name":"Ann's squad","placement":1,"primaryColor":"coral","score":5,"seatKind":"player","secondaryColor":"mint","tag":"ANN"})";
// The keys stand in the order the writer uses and there is no spare white space, because the tests
// compare written text byte for byte. kSquad has to be defined above, since this string is built
// from it when the program starts.
const std::string kEntry =
    R"({"ending":"points","finishedAt":"2026-03-04T05:06:07.5+01:00","height":8,"kind":"ranked","map":"wild_tundra","matchId":"m-1","mode":"capture_the_flag","placement":1,"replayAvailable":true,"result":"win","rounds":12,"scoreToWin":5,"squads":[)" +
    kSquad + R"(],"width":8})";

TEST(MatchHistoryEntry, WritesBackWhatItRead) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"full", kEntry},
        {"no ending, no squads", with_member(with_member(kEntry, "ending", ""), "squads", R"("squads":[])")},
        {"untagged squad", with_member(kEntry, "squads", "\"squads\":[" + with_member(kSquad, "tag", "") + "]")},
        {"unknown texts and a negative placement",
         with_member(with_member(kEntry, "result", R"("result":"abandoned")"), "placement", R"("placement":-3)")},
        {"escapes and unicode", with_member(kEntry, "map", R"("map":"tundra \"Ü\"\n\u0001/")")},
    };
    for (const auto& c : cases) {
        const auto entry = read_match_history_entry_json(c.text);
        ASSERT_TRUE(entry.has_value()) << c.name << ": " << entry.error();
        EXPECT_EQ(json::write(*entry), c.text) << c.name;
        // The second read compares records rather than text, so it also exercises the entry's
        // equality on optional and nested fields.
        const auto again = read_match_history_entry_json(json::write(*entry));
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(*again, *entry) << c.name;
    }
}

TEST(MatchHistoryEntry, NullOptionalsAndUnknownKeysDropOnWrite) {
    // with_member pastes its replacement as it is, so one call can turn ending into null and also
    // slip in a second, unknown key with a nested value.
    const auto entry = read_match_history_entry_json(
        with_member(with_member(kEntry, "ending", R"("ending":null,"seen":{"x":1})"), "squads",
                    "\"squads\":[" + with_member(kSquad, "tag", R"("tag":null)") + "]"));
    ASSERT_TRUE(entry.has_value()) << entry.error();
    EXPECT_FALSE(entry->ending.has_value());
    EXPECT_FALSE(entry->squads.at(0).tag.has_value());
    // A null optional leaves the same text as an absent one: the key is gone, not written as null.
    EXPECT_EQ(json::write(*entry), with_member(with_member(kEntry, "ending", ""), "squads",
                                               "\"squads\":[" + with_member(kSquad, "tag", "") + "]"));
}

TEST(MatchHistoryEntry, RequiredKeysAndWidths) {
    struct Case {
        const char* name;
        std::string text;
        const char* error_start;
    };
    // Only the start of each message is compared, as the position that follows depends on the
    // length of the text. 2147483648 is one past the largest i32. The array form takes values by
    // position in key order, from ending to width; this one stops after squads, at 13 of 14.
    const Case cases[] = {
        {"no squads", with_member(kEntry, "squads", ""), "missing field `squads`"},
        {"no finishedAt", with_member(kEntry, "finishedAt", ""), "missing field `finishedAt`"},
        {"height past i32", with_member(kEntry, "height", R"("height":2147483648)"),
         "invalid value: integer `2147483648`, expected i32"},
        {"null result", with_member(kEntry, "result", R"("result":null)"), "invalid type: null, expected a string"},
        {"squad without seatKind", with_member(kEntry, "squads", "\"squads\":[" + with_member(kSquad, "seatKind", "") + "]"),
         "missing field `seatKind`"},
        {"array form one short", R"([null,"f",8,"k","m","id","mode",1,true,"win",3,0,[]])",
         "invalid length 13, expected struct MatchHistoryEntry with 14 elements"},
    };
    for (const auto& c : cases) {
        const auto entry = read_match_history_entry_json(c.text);
        ASSERT_FALSE(entry.has_value()) << c.name;
        EXPECT_TRUE(entry.error().starts_with(c.error_start)) << c.name << ": " << entry.error();
    }

    // The fourteenth value is width. It is 9 while height, the third, is 8, so a mix-up of the two
    // would show.
    const auto array = read_match_history_entry_json(R"([null,"f",8,"k","m","id","mode",1,true,"win",3,0,[],9])");
    ASSERT_TRUE(array.has_value()) << array.error();
    EXPECT_EQ(array->width, 9);
}

TEST(MatchHistoryList, PagesAndTheirToken) {
    const auto last = read_match_history_list_json(R"({"matches":[]})");
    ASSERT_TRUE(last.has_value()) << last.error();
    EXPECT_TRUE(last->matches.empty());
    EXPECT_FALSE(last->nextPageToken.has_value());

    const auto page = read_match_history_list_json(R"({"matches":[)" + kEntry + "," + kEntry + R"(],"nextPageToken":"p2"})");
    ASSERT_TRUE(page.has_value()) << page.error();
    ASSERT_EQ(page->matches.size(), 2u);
    EXPECT_EQ(page->matches[1], *read_match_history_entry_json(kEntry));
    EXPECT_EQ(page->nextPageToken, "p2");

    const auto missing = read_match_history_list_json(R"({"nextPageToken":"p2"})");
    ASSERT_FALSE(missing.has_value());
    // The missing key is noticed only when the object closes: the brace is the 22nd character of
    // the text.
    EXPECT_EQ(missing.error(), "missing field `matches` at line 1 column 22");

    // A fault in one entry fails the whole page, and the entry's message comes first, without a
    // prefix naming the page.
    const auto bad_entry = read_match_history_list_json(R"({"matches":[)" + with_member(kEntry, "rounds", R"("rounds":1.5)") + "]}");
    ASSERT_FALSE(bad_entry.has_value());
    EXPECT_TRUE(bad_entry.error().starts_with("invalid type: floating point `1.5`, expected i32")) << bad_entry.error();
}

TEST(MatchHistoryList, WritesBackWhatItRead) {
    struct Case {
        const char* name;
        std::string text;
        const char* written;  // nullptr: the text itself
    };
    const std::string page = R"({"matches":[)" + kEntry + "," + kEntry + R"(],"nextPageToken":"p2"})";
    const Case cases[] = {
        {"last page", R"({"matches":[]})", nullptr},
        {"page with token", page, nullptr},
        {"null token", R"({"matches":[],"nextPageToken":null})", R"({"matches":[]})"},
        {"token first, unknown key", R"({"nextPageToken":"p\u00e9","x":[1],"matches":[]})",
         R"({"matches":[],"nextPageToken":"pé"})"},
        {"array form", "[[" + kEntry + R"(],"p2"])", nullptr},
    };
    for (const auto& c : cases) {
        const auto list = read_match_history_list_json(c.text);
        ASSERT_TRUE(list.has_value()) << c.name << ": " << list.error();
        const std::string written = json::write(*list);
        // The array form has no canonical text of its own.
        const std::string expected = c.written != nullptr ? c.written : c.text.front() == '{' ? c.text : written;
        EXPECT_EQ(written, expected) << c.name;
        const auto again = read_match_history_list_json(written);
        ASSERT_TRUE(again.has_value()) << c.name << ": " << again.error();
        EXPECT_EQ(*again, *list) << c.name;
    }
    // In the loop the array form is compared with its own output, so its text is pinned here: an
    // array of entries and a token come back as an object with both keys.
    EXPECT_EQ(json::write(*read_match_history_list_json("[[" + kEntry + R"(],"p2"])")),
              R"({"matches":[)" + kEntry + R"(],"nextPageToken":"p2"})");
}

}  // namespace
}  // namespace zorv_server_api
