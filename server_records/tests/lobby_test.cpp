// Lobbies, seats, lobby lists, matchmaking searches and playlists.

#include <gtest/gtest.h>

#include "samples.hpp"
#include "server_records/lobby.hpp"
#include "server_records/matchmaking.hpp"
#include "server_records/playlist.hpp"

namespace zorv_server_api {
namespace {

using samples::kSeat;
using samples::lobby_text;

// Three cases are kept apart: a number, null, and no key at all. The first two read, the last is
// refused. The first argument of `lobby_text` is pasted in as it stands, with its own trailing
// comma, so passing an empty string leaves the key out.
TEST(LobbyRecord, AreaSizeMustBePresentButMayBeNull) {
    const auto none = read_lobby_json(lobby_text(R"("areaSize":null,)"));
    ASSERT_TRUE(none.has_value()) << none.error();
    EXPECT_EQ(none->areaSize, std::nullopt);
    // 4294967296 is 2^32, so a version squeezed into 32 bits would not survive this check.
    EXPECT_EQ(none->version, 4294967296);
    EXPECT_FALSE(none->in_match());
    EXPECT_EQ(none->seats.at(0).primaryColor, "#ff8800");
    EXPECT_EQ(none->seats.at(0).squad, std::nullopt);
    const auto four = read_lobby_json(lobby_text(R"("areaSize":4,)"));
    EXPECT_EQ(four.value().areaSize, 4);
    // null and 0 differ, and so do lobbies that differ in one seat flag.
    EXPECT_NE(*none, read_lobby_json(lobby_text(R"("areaSize":0,)")).value());
    std::string away = kSeat;
    // 12 is the length of "away":false with its quotes. If the sample no longer held that text,
    // `find` would return npos and `replace` would throw, so the test could not pass by accident.
    away.replace(away.find("\"away\":false"), 12, "\"away\":true");
    EXPECT_NE(*none, read_lobby_json(lobby_text(R"("areaSize":null,)", "[" + away + "]")).value());
    // Two separate reads of the same text must compare equal; without this, an equality that
    // always said no would satisfy the checks above.
    EXPECT_EQ(*none, read_lobby_json(lobby_text(R"("areaSize":null,)")).value());

    // The duplicate is caught as soon as the second key has been read, at columns 75 to 84, before
    // its value. The seat row keeps the opening brace and skips the 13 characters of "away":false
    // and its comma, so it depends on `away` being the first key of the sample seat.
    const struct {
        std::string input;
        const char* error;
    } failures[] = {
        {lobby_text(""), "missing field `areaSize` at line 1 column 877"},
        {lobby_text(R"("areaSize":nul,)"), "expected ident at line 1 column 73"},
        {lobby_text(R"("areaSize":null,"areaSize":1,)"), "duplicate field `areaSize` at line 1 column 84"},
        {lobby_text(R"("areaSize":null,)", "[" + kSeat.substr(0, 1) + kSeat.substr(14) + "]"),
         "missing field `away` at line 1 column 683"},
    };
    for (const auto& c : failures) EXPECT_EQ(read_lobby_json(c.input).error(), c.error) << c.input;
    // 64 bits for the version, 32 for everything else.
    std::string wide = lobby_text(R"("areaSize":null,)");
    // The value is 2^32, far above the 32-bit maximum of 2147483647. It must be refused, not
    // wrapped round to 0.
    wide.replace(wide.find("\"creatures\":2"), 13, "\"creatures\":4294967296");
    EXPECT_EQ(read_lobby_json(wide).error(), "invalid value: integer `4294967296`, expected i32 at line 1 column 129");
}

// One text is edited step by step, and each replacement searches for what the previous one left,
// so the steps cannot be reordered.
TEST(LobbyRecord, StatusesAndOptionalMatch) {
    std::string text = lobby_text(R"("areaSize":null,)", "[]", R"(,"matchId":null)");
    auto lobby = read_lobby_json(text).value();
    EXPECT_EQ(lobby.matchId, std::nullopt);
    EXPECT_TRUE(lobby.seats.empty());
    // The quotes are part of the match, giving a length of 8 here and 19 below. They keep the edit
    // to a whole JSON string.
    text.replace(text.find("\"closed\""), 8, "\"match_in_progress\"");
    EXPECT_TRUE(read_lobby_json(text).value().in_match());
    text.replace(text.find("\"match_in_progress\""), 19, "\"paused\"");
    // The status is held as text, so it comes back exactly as it was sent.
    EXPECT_EQ(read_lobby_json(text).value().status, "paused");
    // The enums are turned into the spelling used in the JSON, which is what the status text has
    // to be compared with.
    EXPECT_EQ(wire_text(LobbyStatus::MatchInProgress), "match_in_progress");
    EXPECT_EQ(wire_text(SeatKind::Ai), "ai");
    EXPECT_EQ(wire_text(AiSquad::Random), "random");
}

TEST(LobbyRecord, SmallRecords) {
    const auto list = read_lobby_list_json(R"({"lobbies":[]})").value();
    EXPECT_TRUE(list.lobbies.empty());
    // The last page has no token, and the missing key is not an error.
    EXPECT_EQ(list.nextPageToken, std::nullopt);
    EXPECT_EQ(read_seat_squad_json(R"({"botDefinitionIds":["a","b"],"name":"Alpha"})").value(),
              (SeatSquad{{"a", "b"}, std::nullopt, "Alpha"}));
    // The squad's second member is optional and missing here too, but the error names just the
    // required key.
    EXPECT_EQ(read_seat_squad_json(R"({"name":"Alpha"})").error(), "missing field `botDefinitionIds` at line 1 column 16");
    EXPECT_EQ(read_lobby_map_json("{}").error(), "missing field `autoSize` at line 1 column 2");
    EXPECT_EQ(read_lobby_map_json(R"([true,8,"random","s",8])").value(), (LobbyMap{true, 8, "random", "s", 8}));
    // The one element is an empty list of lobbies. In array form the optional page token still
    // needs its place, so one element out of two is refused.
    EXPECT_EQ(read_lobby_list_json("[[]]").error(),
              "invalid length 1, expected struct LobbyList with 2 elements at line 1 column 4");
}

// Two inputs that differ in key order, in an unknown key `x` and in an explicit null `matchId`
// must give equal records.
TEST(MatchmakingSearchRecord, ReadAndCompare) {
    const auto a = read_matchmaking_search_json(R"({"playlistId":"p","searching":3,"startedAt":"t","x":[1]})").value();
    const auto b = read_matchmaking_search_json(R"({"matchId":null,"startedAt":"t","searching":3,"playlistId":"p"})").value();
    EXPECT_EQ(a, b);
    EXPECT_NE(a, read_matchmaking_search_json(R"({"playlistId":"p","searching":4,"startedAt":"t"})").value());
    EXPECT_EQ(read_matchmaking_search_json(R"({"playlistId":"p","startedAt":"t"})").error(),
              "missing field `searching` at line 1 column 34");
    // Array form goes by position: match id, playlist, searching, start time. The fourth is
    // missing, and it is the count that is reported, not the field's name.
    EXPECT_EQ(read_matchmaking_search_json(R"([null,"p",3])").error(),
              "invalid length 3, expected struct MatchmakingSearch with 4 elements at line 1 column 12");
}

// A settings record reads from keys in any order but writes them in one fixed order, leaving out
// what is unset.
TEST(PlaylistRecords, SettingsCopiesWriteOnlyWhatTheyHold) {
    const auto mode = read_mode_settings_file_json(R"({"version":1,"mode":"random","kind":"zorv.mode_settings","areaSize":null})");
    ASSERT_TRUE(mode.has_value()) << mode.error();
    EXPECT_EQ(mode->areaSize, std::nullopt);
    EXPECT_EQ(json::write(*mode), R"({"kind":"zorv.mode_settings","mode":"random","version":1})");
    ModeSettingsFile ordered = *mode;
    ordered.roundLimit = 10;
    // Written under the key $schema, yet placed where the member name `schema` sorts, between
    // `roundLimit` and `scoreToWin`.
    ordered.schema = "https://example.org/mode.json";
    ordered.scoreToWin = 3;
    EXPECT_EQ(json::write(ordered),
              R"({"kind":"zorv.mode_settings","mode":"random","roundLimit":10,"$schema":"https://example.org/mode.json",)"
              R"("scoreToWin":3,"version":1})");
    EXPECT_EQ(read_mode_settings_file_json(json::write(ordered)).value(), ordered);

    // The plain key "schema" is not the one the record reads, so it is skipped as unknown and the
    // member stays unset below.
    const auto map = read_map_settings_file_json(R"({"kind":"zorv.map_settings","map":"random","version":1,"height":12,"schema":"x"})");
    ASSERT_TRUE(map.has_value()) << map.error();
    // A missing list reads as an empty one, and an empty one is left out when written, so the two
    // cannot be told apart. An explicit null is refused, as the table below shows.
    EXPECT_TRUE(map->disabledCreatures.empty());
    EXPECT_EQ(map->schema, std::nullopt);
    EXPECT_EQ(json::write(*map), R"({"height":12,"kind":"zorv.map_settings","map":"random","version":1})");
    MapSettingsFile full = *map;
    full.disabledCreatures = {"yeti"};
    full.schema = "s";
    EXPECT_EQ(read_map_settings_file_json(json::write(full)).value(), full);

    // 1.0 is refused even though it is a whole number: an integer field takes no decimal point.
    const struct {
        const char* input;
        const char* error;
    } failures[] = {
        {R"({"kind":"k","map":"m","version":1,"disabledCreatures":null})",
         "invalid type: null, expected a sequence at line 1 column 58"},
        {R"({"kind":"k","map":"m","version":1.0})", "invalid type: floating point `1.0`, expected i32 at line 1 column 35"},
        {R"({"kind":"k","version":1})", "missing field `map` at line 1 column 24"},
    };
    for (const auto& c : failures) EXPECT_EQ(read_map_settings_file_json(c.input).error(), c.error) << c.input;
    EXPECT_EQ(read_mode_settings_file_json(R"({"kind":"k","version":1})").error(), "missing field `mode` at line 1 column 24");
}

TEST(PlaylistRecords, Lists) {
    EXPECT_TRUE(read_playlist_list_json(R"({"playlists":[]})").value().playlists.empty());
    const auto list = read_playlist_list_json(
        R"({"playlists":[{"description":"d","id":"duel","players":2,"title":"Duel",)"
        R"("mapSettings":{"kind":"zorv.map_settings","map":"random","version":1},)"
        R"("modeSettings":{"kind":"zorv.mode_settings","mode":"elimination","version":1,"turnSeconds":30}}]})");
    ASSERT_TRUE(list.has_value()) << list.error();
    EXPECT_EQ(list->playlists.at(0).modeSettings.turnSeconds, 30);
    // Column 103 is the outer closing brace. The inner mode settings are complete and end at
    // column 78, so the error belongs to the playlist itself.
    EXPECT_EQ(read_playlist_json(R"({"description":"d","id":"i","modeSettings":{"kind":"k","mode":"m","version":1},)"
                                 R"("players":2,"title":"t"})")
                  .error(),
              "missing field `mapSettings` at line 1 column 103");
}

}  // namespace
}  // namespace zorv_server_api
