// Profiles, squads and the session reply: every key required, integer widths, equality, and
// the session's optional parts.

#include <gtest/gtest.h>

#include <string>

#include "account_records/profile.hpp"
#include "account_records/session.hpp"
#include "samples.hpp"
#include "server_records/json.hpp"

namespace zorv_server_api {
namespace {

using samples::kProfile;
using samples::with_member;

// Checks how profiles, squads and session replies are read, and that what json::write produces
// reads back as the same record. Most profile cases start from the shared kProfile text and change
// one member, so a failure points at a single key. The key list drives the test that drops each
// key in turn and then sets it to null. Sessions embed a profile, so they are also used to show
// that a nested record reads the same as it does alone, and that its faults reach the outer
// result.
constexpr const char* kProfileKeys[] = {
    "accountId", "avatarBot", "avatarMap", "coins", "createdAt", "defaultAiDifficulty", "defaultAiSquad",
    "effectsVolume", "handle", "id", "musicVolume", "primaryColor", "secondaryColor", "showTutorial", "updatedAt",
};

TEST(Profile, ReadsEveryKey) {
    const auto profile = read_profile_json(kProfile);
    ASSERT_TRUE(profile.has_value()) << profile.error();
    EXPECT_EQ(profile->handle, "ann");
    EXPECT_EQ(profile->coins, 120);
    EXPECT_EQ(profile->effectsVolume, 7);
    EXPECT_EQ(profile->musicVolume, 5);
    EXPECT_TRUE(profile->showTutorial);
    EXPECT_EQ(profile->updatedAt, "2026-01-02T00:00:00Z");
}

TEST(Profile, EachKeyIsRequiredAndRefusesNull) {
    for (const char* key : kProfileKeys) {
        // The search text includes the opening quote, so looking for id does not hit the end of
        // accountId. Removing a member also takes one comma: the one after it for accountId, the
        // one before it for updatedAt, which is last.
        const auto without = read_profile_json(with_member(kProfile, key, ""));
        ASSERT_FALSE(without.has_value()) << key;
        EXPECT_TRUE(without.error().starts_with(std::string("missing field `") + key + "`")) << without.error();

        const auto null = read_profile_json(with_member(kProfile, key, std::string("\"") + key + "\":null"));
        ASSERT_FALSE(null.has_value()) << key;
        // Only the common start is checked, because the rest names the expected type, which
        // differs between text, number and boolean keys.
        EXPECT_TRUE(null.error().starts_with("invalid type: null")) << null.error();
    }
}

TEST(Profile, UnknownKeysAndUnknownColoursRead) {
    // Colours are kept as plain text, so a name outside the usual ones still reads. The
    // replacement also adds an unknown key with an object value, which has to be skipped as a
    // whole.
    const auto profile = read_profile_json(with_member(kProfile, "primaryColor", R"("primaryColor":"teal","rank":{"tier":3})"));
    ASSERT_TRUE(profile.has_value()) << profile.error();
    EXPECT_EQ(profile->primaryColor, "teal");
}

TEST(Profile, CoinsWithinI32) {
    struct Case {
        const char* coins;
        const char* error_start;  // empty: reads
    };
    // Both ends of the i32 range read, and one step past either end is an invalid value. A number
    // with a fraction part is an invalid type even when whole, as with 10.0, and so is a number in
    // quotes.
    const Case cases[] = {
        {"2147483647", ""},
        {"-2147483648", ""},
        {"2147483648", "invalid value: integer `2147483648`, expected i32"},
        {"-2147483649", "invalid value: integer `-2147483649`, expected i32"},
        {"10.0", "invalid type: floating point `10.0`, expected i32"},
        {"\"10\"", "invalid type: string \"10\", expected i32"},
    };
    for (const auto& c : cases) {
        const auto profile = read_profile_json(with_member(kProfile, "coins", std::string("\"coins\":") + c.coins));
        if (*c.error_start == '\0') {
            ASSERT_TRUE(profile.has_value()) << c.coins << ": " << profile.error();
            // Turning the value back into text allows a direct comparison with the input, sign
            // included.
            EXPECT_EQ(std::to_string(profile->coins), c.coins);
        } else {
            ASSERT_FALSE(profile.has_value()) << c.coins;
            EXPECT_TRUE(profile.error().starts_with(c.error_start)) << profile.error();
        }
    }
}

TEST(Profile, EqualityTakesEveryField) {
    const auto a = read_profile_json(kProfile);
    // White space around the value and an unknown key leave no trace in the record, so this
    // profile must still equal the first.
    const auto b = read_profile_json(with_member(kProfile, "coins", R"("coins": 120 , "extra":[])"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    for (const char* member : {R"("showTutorial":false)", R"("updatedAt":"2026-01-03T00:00:00Z")", R"("coins":121)"}) {
        // The key is cut out of the member text itself: in "coins":121 the closing quote is at
        // index 6, so five characters are taken from index 1, giving coins.
        const std::string key = std::string(member).substr(1, std::string(member).find('"', 1) - 1);
        const auto changed = read_profile_json(with_member(kProfile, key, member));
        ASSERT_TRUE(changed.has_value()) << changed.error();
        EXPECT_NE(*a, *changed) << member;
    }
}

// Values from -128 to 127 pass through unchanged and anything outside becomes 0. It is neither
// clamped nor wrapped: 128 gives 0, not 127 or -128.
TEST(Profile, MixerLevelsOutsideASignedByteCountAsZero) {
    struct Case {
        std::int32_t volume;
        std::int8_t level;
    };
    for (const auto& c : {Case{7, 7}, Case{0, 0}, Case{10, 10}, Case{127, 127}, Case{128, 0}, Case{200, 0},
                          Case{-128, -128}, Case{-129, 0}})
        EXPECT_EQ(mixer_level(c.volume), c.level) << c.volume;
}

TEST(Squad, ListsOfAnyLengthAndTextOnly) {
    const auto empty = read_squad_json(
        R"({"botDefinitionIds":[],"createdAt":"c","default":true,"id":"sq-1","name":"Alpha","updatedAt":"u"})");
    ASSERT_TRUE(empty.has_value()) << empty.error();
    EXPECT_TRUE(empty->botDefinitionIds.empty());
    // The field has a trailing underscore because default is a C++ keyword; the JSON key has none.
    EXPECT_TRUE(empty->default_);

    // In the array form the values follow key order: bot ids, createdAt, default, id, name,
    // updatedAt.
    const auto five = read_squad_json(R"([["a","b","c","d","e"],"c",false,"sq-2","Beta","u"])");
    ASSERT_TRUE(five.has_value()) << five.error();
    EXPECT_EQ(five->botDefinitionIds, (std::vector<std::string>{"a", "b", "c", "d", "e"}));

    const auto number = read_squad_json(
        R"({"botDefinitionIds":["a",2],"createdAt":"c","default":true,"id":"s","name":"n","updatedAt":"u"})");
    ASSERT_FALSE(number.has_value());
    // Column 26 is the 2 inside the list, so the error points at the faulty element and not at the
    // list or its key.
    EXPECT_EQ(number.error(), "invalid type: integer `2`, expected a string at line 1 column 26");

    const auto missing = read_squad_json(R"({"botDefinitionIds":[],"createdAt":"c","id":"s","name":"n","updatedAt":"u"})");
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().starts_with("missing field `default`")) << missing.error();
}

TEST(GameSession, OnlyTheAccountIdIsRequired) {
    const auto bare = read_game_session_json(R"({"accountId":"acc-1"})");
    ASSERT_TRUE(bare.has_value()) << bare.error();
    EXPECT_FALSE(bare->lastMap || bare->lobbyId || bare->profile);

    const auto empty = read_game_session_json("{}");
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error(), "missing field `accountId` at line 1 column 2");

    const auto full = read_game_session_json(R"({"accountId":"acc-1","lastMap":"wild_tundra","lobbyId":"lob-9","profile":)" +
                                             kProfile + "}");
    ASSERT_TRUE(full.has_value()) << full.error();
    EXPECT_EQ(full->lastMap, "wild_tundra");
    EXPECT_EQ(full->lobbyId, "lob-9");
    ASSERT_TRUE(full->profile.has_value());
    EXPECT_EQ(*full->profile, *read_profile_json(kProfile));

    const auto nulls = read_game_session_json(R"(["acc-1",null,null,null])");
    ASSERT_TRUE(nulls.has_value()) << nulls.error();
    // Null for an optional part gives the same record as leaving the key out.
    EXPECT_EQ(*nulls, *bare);
}

// The profile is optional, but once present it must be complete: a broken one is not treated as
// absent.
TEST(GameSession, AFaultInsideTheProfileFailsTheSession) {
    const auto session = read_game_session_json(R"({"accountId":"a","profile":)" +
                                                with_member(kProfile, "musicVolume", "") + "}");
    ASSERT_FALSE(session.has_value());
    EXPECT_TRUE(session.error().starts_with("missing field `musicVolume`")) << session.error();
}

}  // namespace
// The server writes what the client reads: every record reads back as itself.
TEST(ServerSide, ProfileSquadAndSessionReadBack) {
    const auto profile = read_profile_json(samples::kProfile);
    ASSERT_TRUE(profile.has_value()) << profile.error();
    EXPECT_EQ(json::write(*profile), samples::kProfile);

    // The values are given in field order. The quote inside the name has to be escaped on write
    // and restored on read, or the two squads would differ.
    const Squad squad{{"punch", "storm"}, "2026-01-01T00:00:00Z", true, "sq-1", "Na\"me", "2026-01-02T00:00:00Z"};
    EXPECT_EQ(read_squad_json(json::write(squad)), squad);

    const GameSession bare{"acc-1", {}, {}, {}};
    // Empty optionals leave no key at all, so only the account id is written.
    EXPECT_EQ(json::write(bare), R"({"accountId":"acc-1"})");
    const GameSession full{"acc-1", "tundra", "lob-1", *profile};
    EXPECT_EQ(read_game_session_json(json::write(full)), full);
}

}  // namespace zorv_server_api
