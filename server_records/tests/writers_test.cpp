// The server's side of the replies: every reply text the client reads, read, written and read
// again. A canonical text (keys in declaration order, compact) must come back byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "samples.hpp"
#include "server_records/live.hpp"
#include "server_records/lobby.hpp"
#include "server_records/match.hpp"
#include "server_records/matchmaking.hpp"
#include "server_records/playlist.hpp"

namespace zorv_server_api {
namespace {

// "" when the written record reads back equal (and, for a canonical text, is that text), else
// what went wrong.
template <class T>
std::string write_back(std::string_view text, bool canonical) {
    // Takes the text through read, write and read, and stops at the first step that fails, so the
    // message names the earliest cause. The text must outlive the call, as only a view of it is
    // held.
    const auto first = json::read<T>(text);
    if (!first) return "unreadable: " + first.error();
    const std::string written = json::write(*first);
    const auto again = json::read<T>(written);
    if (!again) return "written text unreadable: " + again.error() + " in " + written;
    // Equal records are required of every sample. This runs before the text comparison, so a lost
    // value is reported as such and not as a mere difference in spelling.
    if (!(*again == *first)) return "written text reads as another record: " + written;
    // The exact comparison catches what equal records hide, such as a changed key order, added
    // spaces or a null written where the key should be left out.
    if (canonical && written != text) return "written as " + written;
    return "";
}

// Named flags keep the table below readable; a bare true or false there would not say what is
// being claimed about the text.
constexpr bool kCanonical = true;
// Makes no claim about the text: a loose sample that happens to come back unchanged passes as
// well.
constexpr bool kLoose = false;

// One row of the table. The record type appears only in the function pointer, so rows for lobbies,
// matches and events can stand in one vector.
struct Sample {
    const char* name;
    // Owned, because many rows are joined from temporary strings; the view passed to check points
    // into it.
    std::string text;
    bool canonical;
    // A plain pointer is enough, since each write_back<T> is an ordinary function with no state of
    // its own.
    std::string (*check)(std::string_view, bool);
};

// Builds every row anew on each call. A reply record gets a canonical row where its text can match
// the writer's, and loose rows for the other spellings a reader accepts: keys out of order,
// unknown keys, nulls, escapes and the array form.
std::vector<Sample> samples_of_every_reply() {
    using samples::kLobbyWithSquad;
    using samples::kPassCommand;
    using samples::lobby_text;
    using samples::match_text;
    // Written by the same writer that is under test, so it is canonical by construction wherever
    // it is pasted in.
    const std::string state = json::write(samples::full_state());
    // Used alone and again inside the live matchmaking event, so both rows depend on its key
    // order.
    const std::string search = R"({"playlistId":"p","searching":2,"startedAt":"t"})";
    // Used alone and inside a playlist list. The mode settings keep turnSeconds between mode and
    // version, the order the canonical rows count on.
    const std::string playlist =
        R"({"description":"d","id":"duel","mapSettings":{"kind":"zorv.map_settings","map":"random","version":1},)"
        R"("modeSettings":{"kind":"zorv.mode_settings","mode":"elimination","turnSeconds":30,"version":1},)"
        R"("players":2,"title":"Duel"})";
    return {
        {"lobby, no area size", lobby_text(R"("areaSize":null,)", "[]"), kCanonical, write_back<Lobby>},
        {"lobby, seat squad null", lobby_text(R"("areaSize":null,)"), kLoose, write_back<Lobby>},
        {"lobby, area size 4", lobby_text(R"("areaSize":4,)"), kLoose, write_back<Lobby>},
        {"lobby, area size 0", lobby_text(R"("areaSize":0,)", "[]"), kCanonical, write_back<Lobby>},
        {"lobby, match id null", lobby_text(R"("areaSize":null,)", "[]", R"(,"matchId":null)"), kLoose, write_back<Lobby>},
        {"lobby, match id last", lobby_text(R"("areaSize":null,)", "[]", R"(,"matchId":"m1")"), kLoose, write_back<Lobby>},
        {"lobby, seat with squad", kLobbyWithSquad, kCanonical, write_back<Lobby>},
        {"seat", samples::kSeat, kLoose, write_back<Seat>},
        {"seat squad", R"({"botDefinitionIds":["a","b"],"name":"Alpha"})", kCanonical, write_back<SeatSquad>},
        {"seat squad with id", R"({"botDefinitionIds":[],"id":"q1","name":"Alpha"})", kCanonical, write_back<SeatSquad>},
        {"lobby map, array form", R"([true,8,"random","s",8])", kLoose, write_back<LobbyMap>},
        {"lobby list, empty", R"({"lobbies":[]})", kCanonical, write_back<LobbyList>},
        {"lobby list, escaped token", R"({"lobbies":[)" + kLobbyWithSquad + R"(],"nextPageToken":"n\u00e9\ud83e\udd16"})",
         kLoose, write_back<LobbyList>},
        {"lobby list, token", R"({"lobbies":[)" + kLobbyWithSquad + R"(],"nextPageToken":"né🤖"})", kCanonical,
         write_back<LobbyList>},

        {"search", search, kCanonical, write_back<MatchmakingSearch>},
        {"search, found", R"({"matchId":"m1","playlistId":"p","searching":0,"startedAt":"t"})", kCanonical,
         write_back<MatchmakingSearch>},
        {"search, unknown key", R"({"playlistId":"p","searching":3,"startedAt":"t","x":[1]})", kLoose,
         write_back<MatchmakingSearch>},
        {"search, null match", R"({"matchId":null,"startedAt":"t","searching":3,"playlistId":"p"})", kLoose,
         write_back<MatchmakingSearch>},
        {"playlist", playlist, kCanonical, write_back<Playlist>},
        {"playlist list, empty", R"({"playlists":[]})", kCanonical, write_back<PlaylistList>},
        {"playlist list", R"({"playlists":[)" + playlist + "]}", kCanonical, write_back<PlaylistList>},
        {"playlist list, keys out of order", samples::kPlaylistList, kLoose, write_back<PlaylistList>},

        {"match", match_text(""), kCanonical, write_back<Match>},
        {"match, null deadlines", match_text(R"(,"actDeadline":null,"lobbyId":null,"turnDeadline":null)"), kLoose,
         write_back<Match>},
        {"match with a seat", samples::match_with_seat_text(), kCanonical, write_back<Match>},
        {"command, pass", kPassCommand, kCanonical, write_back<MatchCommand>},
        {"command, keys out of order",
         R"({"kind":"teleport","sequence":9223372036854775807,"createdAt":"t","actorProfileId":"a","aiSummary":null})",
         kLoose, write_back<MatchCommand>},
        {"command, array-form target", samples::kOrderCommand, kLoose, write_back<MatchCommand>},
        {"command result", R"({"command":)" + kPassCommand + R"(,"state":)" + state + R"(,"version":5})", kCanonical,
         write_back<MatchCommandResult>},
        {"command result, version first", R"({"version":5,"command":)" + kPassCommand + R"(,"state":)" + state + "}",
         kLoose, write_back<MatchCommandResult>},

        {"live pong", R"({"nonce":"17","type":"pong"})", kCanonical, write_back<LiveEvent>},
        {"live pong, type first", R"({"type":"pong","nonce":"17"})", kLoose, write_back<LiveEvent>},
        {"live lobby", R"({"lobby":)" + kLobbyWithSquad + R"(,"type":"lobby"})", kCanonical, write_back<LiveEvent>},
        {"live lobby, null", R"({"lobby":null,"type":"lobby"})", kLoose, write_back<LiveEvent>},
        {"live lobby closed", R"({"type":"lobby_closed"})", kCanonical, write_back<LiveEvent>},
        {"live search", R"({"search":)" + search + R"(,"type":"matchmaking"})", kCanonical, write_back<LiveEvent>},
        {"live search, null", R"({"type":"matchmaking","search":null})", kLoose, write_back<LiveEvent>},
        {"live match started", R"({"match":)" + match_text("") + R"(,"type":"match_started"})", kCanonical,
         write_back<LiveEvent>},
        {"live command",
         R"({"command":)" + kPassCommand + R"(,"state":)" + state + R"(,"type":"match_command","version":9223372036854775807})",
         kCanonical, write_back<LiveEvent>},
        {"live command, no version", R"({"type":"match_command","command":)" + kPassCommand + R"(,"state":)" + state + "}",
         kLoose, write_back<LiveEvent>},
        {"live unknown type", R"({"type":"something_new","extra":{"deep":[[]]}})", kLoose, write_back<LiveEvent>},
        {"live, array form", R"([null,null,null,"n",null,null,"pong",null])", kLoose, write_back<LiveEvent>},
    };
}

TEST(ReplyWriters, EverySampleReadsBackEqualAndCanonicalOnesByteForByte) {
    // The loop keeps the returned vector alive until it ends, so the views into its texts stay
    // valid. EXPECT_EQ does not stop at a failure, so one run reports every bad sample by name
    // with the message from write_back.
    for (const auto& s : samples_of_every_reply()) EXPECT_EQ(s.check(s.text, s.canonical), "") << s.name;
}

// Changes records in code and looks for pieces of the written text, which checks where a key
// stands and not only that it is there.
TEST(ReplyWriters, AbsentValuesAndTheOneKeptNull) {
    // The client refuses a lobby without `areaSize`, so a lobby that fixes none carries null;
    // every other none is left out, and the seats list is there even when empty.
    Lobby lobby = read_lobby_json(samples::kLobbyWithSquad).value();
    // The sample comes with one seat; removing it gives the empty list that the search for
    // "seats":[] needs.
    lobby.seats.clear();
    // The sample has no matchId to begin with; the reset keeps the test right should one be added
    // to it.
    lobby.matchId.reset();
    const std::string text = json::write(lobby);
    // The neighbouring keys are part of the search, so a null areaSize in any other place fails
    // too.
    EXPECT_NE(text.find(R"("areaMoves":false,"areaSize":null,"code":)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("scoreToWinAuto":true,"seats":[],"status":)"), std::string::npos) << text;
    // Searches for the bare name, so a matchId written as null would be found as well.
    EXPECT_EQ(text.find("matchId"), std::string::npos) << text;
    lobby.areaSize = 3;
    lobby.matchId = "m1";
    const std::string fixed = json::write(lobby);
    EXPECT_NE(fixed.find(R"("areaSize":3,)"), std::string::npos) << fixed;
    // matchId belongs directly after map. This is why the table's lobby with matchId at its end is
    // marked loose.
    EXPECT_NE(fixed.find(R"("map":{"autoSize":true,"height":10,"id":"random","seed":"s","width":10},"matchId":"m1",)"),
              std::string::npos)
        << fixed;
    // The searches above cover only a few keys; this shows that the whole changed lobby survives
    // the trip.
    EXPECT_EQ(read_lobby_json(fixed).value(), lobby);

    // An event holds only what it was given; an empty one is its type alone.
    LiveEvent event;
    event.type = live_type::lobby_closed;
    EXPECT_EQ(json::write(event), R"({"type":"lobby_closed"})");
    // An empty string is a value that was given, unlike the unset nonce of the event above, so its
    // key must be written.
    event.nonce = "";
    event.type = "";
    // type is written even when empty, and nonce stands before it although type was set first: the
    // order comes from the record, not from the assignments.
    EXPECT_EQ(json::write(event), R"({"nonce":"","type":""})");
}

}  // namespace
}  // namespace zorv_server_api
