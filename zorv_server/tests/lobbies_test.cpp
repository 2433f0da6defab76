// Lobbies through the real front: who may do what, one lobby per player, and a lobby's match
// from its start to everyone coming back, with the lobby's live link listening.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../src/api/lobbies/lobbies.hpp"
#include "../src/limits/code_tries.hpp"
#include "../src/play/match_play.hpp"
#include "account_records/auth.hpp"
#include "account_records/profile.hpp"
#include "account_records/session.hpp"
#include "front_client.hpp"
#include "served.hpp"
#include "server_records/live.hpp"
#include "server_records/lobby.hpp"
#include "server_records/match.hpp"
#include "temp_folder.hpp"
#include "zorv_rules/wire.hpp"
#include "zorv_server/base/crypto.hpp"
#include "zorv_server/front/server.hpp"
#include "zorv_server/play/matches.hpp"

namespace zorv_server {
namespace {

namespace api = zorv_server_api;
using front_test::Client;
using front_test::LiveClient;
using front_test::code_of;
using front_test::WireReply;

using test_support::kJson;
constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// A signed-in player with a profile made through the API.
struct Member {
    // Ends in its own line break because it is handed over as a raw header line; the live links
    // take the bare value in bearer instead.
    std::string header;  // "authorization: Bearer …\r\n"
    std::string bearer;  // "Bearer …"
    api::Profile profile;
};

// GoogleTest builds a new fixture for each test, so every test signs in its own players and makes
// its own lobbies before it checks anything.
class Lobbies : public test_support::Served {
protected:
    Lobbies() : Served("zorv-lobbies") {}

    // Returns the reply unjudged, so the same helper serves requests that should succeed and those
    // that should be refused.
    WireReply call(std::string_view method, const std::string& target, const Member& who,
                   std::string_view body = {}) {
        return front_test::call(server->port(), method, target, who.header, body);
    }

    // Signs in before making the profile, since that request already needs the token. The id
    // doubles as the handle and is spliced into the JSON unescaped, so it must hold no quotes or
    // backslashes. A status other than 201 is recorded without stopping, as GoogleTest's ASSERT
    // macros cannot be used in a function that returns a value.
    Member player(const std::string& id) {
        Member p;
        const auto token = sign_in(id);
        p.bearer = "Bearer " + token;
        p.header = "authorization: " + p.bearer + "\r\n";
        const auto made =
            call("POST", "/v1/api/profiles", p,
                 R"({"handle":")" + id + R"(","primaryColor":"coral","secondaryColor":"mint"})");
        EXPECT_EQ(made.result_int(), 201) << made.body();
        p.profile = *api::read_profile_json(made.body());
        return p;
    }

    // For replies that should carry a lobby: 200 and 201 both pass. A body that cannot be read
    // marks the test failed and gives an empty lobby, so a caller that indexes the seats should
    // check their number first.
    api::Lobby lobby(const WireReply& reply) {
        EXPECT_LT(reply.result_int(), 300) << reply.body();
        auto read = api::read_lobby_json(reply.body());
        // The streamed text is evaluated only when the check fails, so error() is not asked of a
        // lobby that was read well.
        EXPECT_TRUE(read.has_value()) << read.error() << ": " << reply.body();
        return read ? std::move(*read) : api::Lobby{};
    }
    // With leave false, a host who is already in a lobby is refused with already_in_lobby. With
    // true they leave it first, and a lobby they host is closed by that.
    api::Lobby create(const Member& host, bool leave = false) {
        return lobby(call("POST", "/v1/api/lobbies", host,
                          leave ? R"({"leaveCurrentLobby":true})" : R"({"leaveCurrentLobby":false})"));
    }
    // The code is given apart from the lobby so that a test can send a wrong one, or the right one
    // spelled another way, to the same lobby id.
    WireReply join(const Member& who, const api::Lobby& l, std::string_view code, bool leave = false) {
        return call("POST", "/v1/api/lobbies/" + l.id + ":join", who,
                    R"({"code":")" + std::string(code) + R"(","leaveCurrentLobby":)" +
                        (leave ? "true" : "false") + "}");
    }
    // The reader has to belong to the lobby: an outsider gets 403, which fails the check inside
    // lobby().
    api::Lobby read(const Member& who, const api::Lobby& l) {
        return lobby(call("GET", "/v1/api/lobbies/" + l.id, who));
    }
    // Asks the player's session rather than the lobby's seats, so tests can check both sides of a
    // membership: a seat could be gone while the session still names the lobby, or the reverse.
    std::optional<std::string> session_lobby(const Member& who) {
        const auto reply = call("GET", "/v1/app/session", who);
        return api::read_game_session_json(reply.body())->lobbyId;
    }
    // Reads the store directly instead of going through the API. An empty string means that no
    // squad is marked as the default.
    std::string default_squad(const Member& who) {
        for (const auto& s : store->begin(store::Mode::Read)->squads(who.profile.id))
            if (s.default_) return s.id;
        return {};
    }

};

std::string message_of(const WireReply& reply) {
    return auth_api::Error::from_reply(reply.result_int(), reply.body()).message;
}

// The pointer leads into the given lobby's seats, so it lasts only until that lobby is reassigned
// or destroyed. A null result is how tests tell that a player has no seat.
const api::Seat* seat_of(const api::Lobby& l, std::string_view profile_id) {
    for (const auto& s : l.seats)
        if (s.profileId == profile_id) return &s;
    return nullptr;
}

// The next event of one of the types, skipping others; none within a few dozen frames.
std::optional<api::LiveEvent> next_event(LiveClient& link, std::string_view type) {
    // The limit keeps a busy link from holding a test forever. Frames passed over, including any
    // that cannot be read as an event, are used up, so events must be asked for in the order they
    // are expected.
    for (int frame = 0; frame < 40; ++frame) {
        const auto text = link.next_text();
        if (!text) return std::nullopt;
        auto event = api::read_live_event_json(*text);
        if (event && event->type == type) return std::move(*event);
    }
    return std::nullopt;
}

// Checks the new lobby from three sides: the reply to its creation, the host's session and a
// search by its code, which must give back an equal lobby.
TEST_F(Lobbies, ANewLobbyHasAJoinCodeAndItsHostSeated) {
    const auto ann = player("ann");
    const auto made = create(ann);
    ASSERT_EQ(made.code.size(), 6u);
    for (const char c : made.code) EXPECT_NE(kAlphabet.find(c), std::string_view::npos) << made.code;
    EXPECT_EQ(made.status, "open");
    EXPECT_EQ(made.hostProfileId, ann.profile.id);
    ASSERT_EQ(made.seats.size(), 1u);
    EXPECT_EQ(made.seats[0].kind, "player");
    EXPECT_EQ(made.seats[0].squad->id, default_squad(ann));
    EXPECT_TRUE(made.seats[0].squadWithinBounds);
    EXPECT_EQ(session_lobby(ann), made.id);

    const auto found = call("GET", "/v1/api/lobbies?code=" + made.code + "&status=open", ann);
    const auto list = api::read_lobby_list_json(found.body());
    ASSERT_TRUE(list.has_value()) << found.body();
    ASSERT_EQ(list->lobbies.size(), 1u);
    EXPECT_EQ(list->lobbies[0], made);
    const auto none = call("GET", "/v1/api/lobbies?code=ZZZZZZ&status=open", ann);
    // A searched code is read as it is drawn, so ZZZZZZ looks for 222222. That is a code the
    // server can draw, and when it is this lobby's own, one result is right instead of none.
    EXPECT_EQ(api::read_lobby_list_json(none.body())->lobbies.size(), made.code == "222222" ? 1u : 0u);
}

// In the game's font 5, 2 and 8 read as S, Z and B: codes hold none of those letters, and a
// code typed as it reads finds its lobby and opens it.
TEST_F(Lobbies, JoinCodesAreFoundAsTheyRead) {
    // Ten thousand draws give 60,000 characters. If one of the three letters were still drawn as
    // often as the others, it would be all but certain to turn up.
    for (int draw = 0; draw < 10'000; ++draw) {
        const std::string code = lobbies::fresh_code();
        ASSERT_EQ(code.size(), 6u);
        for (const char c : code) {
            ASSERT_NE(kAlphabet.find(c), std::string_view::npos) << code;
            ASSERT_EQ(std::string_view("SZB").find(c), std::string_view::npos) << code;
        }
    }
    // S becomes 5, Z becomes 2 and B becomes 8; the next check shows that digits and other letters
    // pass through as they are.
    EXPECT_EQ(lobbies::as_drawn("SZBSZB"), "528528");
    EXPECT_EQ(lobbies::as_drawn("A5C2D8"), "A5C2D8");

    // A lobby whose code holds a digit that reads as a letter; each new one closes the last.
    const auto ann = player("ann"), bo = player("bo");
    api::Lobby made = create(ann);
    // With 29 symbols drawn evenly, a code has none of 5, 2 and 8 about half the time, (26/29)^6
    // being near 0.52, so 64 more tries practically never run out. The leave flag is needed
    // because Ann is still in the lobby made before.
    for (int i = 0; i < 64 && made.code.find_first_of("528") == std::string::npos; ++i) made = create(ann, true);
    ASSERT_NE(made.code.find_first_of("528"), std::string::npos) << made.code;
    std::string typed = made.code;
    // Turns as_drawn around: a code A5C2D8 would be typed ASCZDB. Without such a digit in the
    // code, typed would equal it and the test would prove nothing.
    for (char& c : typed) c = c == '5' ? 'S' : c == '2' ? 'Z' : c == '8' ? 'B' : c;

    const auto found = call("GET", "/v1/api/lobbies?code=" + typed + "&status=open", bo);
    const auto list = api::read_lobby_list_json(found.body());
    ASSERT_TRUE(list.has_value()) << found.body();
    ASSERT_EQ(list->lobbies.size(), 1u) << typed << " for " << made.code;
    EXPECT_EQ(list->lobbies[0].id, made.id);
    // The search and the join each compare codes, so the respelled one is tried on both.
    const auto joined = join(bo, made, typed);
    EXPECT_EQ(joined.result_int(), 200) << joined.body();
    EXPECT_EQ(session_lobby(bo), made.id);
}

// Sets up one full lobby, one open one and one closed one, sends every refused request against
// them, and then compares the full lobby with its last good state.
TEST_F(Lobbies, RefusalsCarryTheirCodeAndChangeNothing) {
    const auto ann = player("ann"), bo = player("bo"), cy = player("cy"), dee = player("dee");
    // Reassigned with each seat added, so it ends as the lobby stood before the first refusal:
    // Ann, Bo and four computer seats make six.
    auto full = create(ann);
    ASSERT_EQ(join(bo, full, full.code).result_int(), 200);
    for (int i = 0; i < 4; ++i)
        full = lobby(call("POST", "/v1/api/lobbies/" + full.id + "/seats", ann, R"({"kind":"ai"})"));
    ASSERT_EQ(full.seats.size(), 6u);
    const auto other = create(dee);
    // Cy makes a lobby and closes it at once. That leaves a closed lobby to aim at and Cy in none,
    // so Cy's joins are not refused for being in another lobby.
    auto closed = create(cy);
    ASSERT_EQ(call("DELETE", "/v1/api/lobbies/" + closed.id, cy).result_int(), 204);
    // Swaps to a second guess in case the first is the lobby's real code, which would make the
    // wrong code case report a full lobby.
    const std::string wrong_code = full.code == "AAAAAA" ? "BBBBBB" : "AAAAAA";
    const std::string full_path = "/v1/api/lobbies/" + full.id;
    const std::string bo_seat = full_path + "/seats/" + seat_of(full, bo.profile.id)->id;
    const std::string join_other = R"({"code":")" + other.code + R"(","leaveCurrentLobby":false})";

    struct Case {
        const char* what;
        // A reference, so the players must outlive the table; they are locals declared before it.
        const Member& who;
        std::string_view method;
        std::string target;
        std::string body;
        int status;
        std::string_view code;
        // Left empty where only the status and the code matter; the loop then skips the text.
        std::string_view message = {};
    };
    // The cases share one state and rely on each refusal leaving it alone, so a case that
    // succeeded by mistake could upset those after it. The only wrong code is sent once, well
    // within an account's tries. Seat 5 is one of the computer seats Ann added, which shows that a
    // guest cannot remove a seat the host controls.
    const Case cases[] = {
        {"a wrong code", cy, "POST", full_path + ":join", R"({"code":")" + wrong_code + R"("})", 403,
         "wrong_code"},
        {"a full lobby", cy, "POST", full_path + ":join", R"({"code":")" + full.code + R"("})", 409,
         "lobby_full"},
        {"a closed lobby", cy, "POST", "/v1/api/lobbies/" + closed.id + ":join",
         R"({"code":")" + closed.code + R"("})", 409, "lobby_closed"},
        {"a guest changing the settings", bo, "PATCH", full_path, R"({"turnSeconds":30})", 403, "not_host"},
        {"a guest removing the host's seat", bo, "DELETE", full_path + "/seats/" + full.seats[5].id, "", 403,
         "not_your_seat"},
        {"a guest adding a computer seat", bo, "POST", full_path + "/seats", R"({"kind":"ai"})", 403,
         "not_host"},
        {"a guest starting", bo, "POST", full_path + ":start", "", 403, "not_host"},
        {"a guest closing", bo, "DELETE", full_path, "", 403, "not_host"},
        {"a second lobby without leaving", bo, "POST", "/v1/api/lobbies/" + other.id + ":join", join_other,
         409, "already_in_lobby"},
        {"a new lobby without leaving", bo, "POST", "/v1/api/lobbies", R"({"leaveCurrentLobby":false})", 409,
         "already_in_lobby"},
        {"the host giving a player another's squad", ann, "PATCH", bo_seat,
         R"({"squadId":")" + default_squad(ann) + "\"}", 403, "forbidden"},
        {"a player taking another's squad", bo, "PATCH", bo_seat,
         R"({"squadId":")" + default_squad(ann) + "\"}", 403, "forbidden"},
        {"a round limit the rules refuse", ann, "PATCH", full_path, R"({"roundLimit":3})", 422,
         "invalid_settings", "round limit 3 is out of range"},
        {"bounds the rules refuse", ann, "PATCH", full_path, R"({"minSquadHalfStars":2})", 422,
         "invalid_settings", "a minimum combined rating of 2 half stars is out of range"},
        {"a turn timer the rules refuse", ann, "PATCH", full_path, R"({"turnSeconds":3})", 422,
         "invalid_settings", "a turn timer of 3 seconds is out of range"},
        {"a board side past the largest", ann, "PATCH", full_path,
         R"({"autoSize":false,"width":19,"height":8})", 422, "invalid_settings",
         "a board side of 19 is out of range; sides run from 6 to 18"},
        {"an unknown map", ann, "PATCH", full_path, R"({"map":"moon_base"})", 422, "invalid_settings"},
        {"an unknown mode", ann, "PATCH", full_path, R"({"mode":"tag"})", 422, "invalid_settings"},
        {"a seventh seat", ann, "POST", full_path + "/seats", R"({"kind":"guest"})", 409, "lobby_full"},
        {"a seat of no kind", ann, "POST", full_path + "/seats", R"({"kind":"player"})", 400,
         "invalid_request"},
        {"a difficulty for a player", ann, "PATCH", bo_seat, R"({"aiDifficulty":"expert"})", 409,
         "not_computer"},
        {"an outsider reading", cy, "GET", full_path, "", 403, "forbidden"},
        {"an outsider leaving", cy, "POST", full_path + ":leave", "", 403, "forbidden"},
        {"a search among closed lobbies", cy, "GET", "/v1/api/lobbies?code=" + closed.code + "&status=closed",
         "", 400, "invalid_request"},
    };
    // Uses EXPECT throughout, so one failing case does not hide the rest, and each failure names
    // its case.
    for (const auto& c : cases) {
        const auto reply = call(c.method, c.target, c.who, c.body);
        EXPECT_EQ(reply.result_int(), c.status) << c.what << ": " << reply.body();
        EXPECT_EQ(code_of(reply), c.code) << c.what << ": " << reply.body();
        if (!c.message.empty()) {
            EXPECT_EQ(message_of(reply), c.message) << c.what;
        }
    }
    EXPECT_EQ(read(ann, full), full) << "a refusal leaves the lobby as it was";
    EXPECT_EQ(session_lobby(bo), full.id);
    // Cy closed their own lobby and was turned away from the others, so no join may have half
    // happened.
    EXPECT_EQ(session_lobby(cy), std::nullopt);
}

TEST_F(Lobbies, TheLeaveFlagMovesAPlayerAndAHostLeavingClosesTheLobby) {
    const auto ann = player("ann"), bo = player("bo"), dee = player("dee");
    const auto first = create(ann);
    ASSERT_EQ(join(bo, first, first.code).result_int(), 200);
    const auto second = create(dee);
    // Opened before the changes it should hear about. Status 101 is the switch to a WebSocket; a
    // refused link shows an ordinary HTTP status.
    LiveClient listening(server->port(), "/v1/app/lobbies/" + first.id + "/live", ann.bearer);
    ASSERT_EQ(listening.status(), 101);

    const auto with_guest =
        lobby(call("POST", "/v1/api/lobbies/" + first.id + "/seats", bo, R"({"kind":"guest"})"));
    ASSERT_EQ(with_guest.seats.size(), 3u);
    EXPECT_EQ(with_guest.seats[2].controllerProfileId, bo.profile.id)
        << "a guest plays from the machine of who added it";
    // Takes the event about the added guest off the link, so that the next "lobby" event read
    // below is the one about Bo leaving.
    ASSERT_TRUE(next_event(listening, "lobby").has_value());
    const auto moved = lobby(join(bo, second, second.code, true));
    EXPECT_NE(seat_of(moved, bo.profile.id), nullptr);
    const auto left = read(ann, first);
    EXPECT_EQ(seat_of(left, bo.profile.id), nullptr) << "the old seat is left";
    // Three seats less Bo's and the guest Bo controls leaves Ann's alone.
    EXPECT_EQ(left.seats.size(), 1u) << "with the guest Bo brought";
    EXPECT_EQ(session_lobby(bo), second.id);
    const auto told = next_event(listening, "lobby");
    ASSERT_TRUE(told && told->lobby);
    EXPECT_EQ(seat_of(*told->lobby, bo.profile.id), nullptr);

    // Dee hosts the second lobby: a new one of theirs closes it, and Bo is out with it.
    LiveClient bos_link(server->port(), "/v1/app/lobbies/" + second.id + "/live", bo.bearer);
    // Bo's link is opened before Dee makes the third lobby, because the closing has to reach a
    // listener who is put out by it.
    ASSERT_EQ(bos_link.status(), 101);
    const auto third = create(dee, true);
    EXPECT_EQ(session_lobby(dee), third.id);
    EXPECT_EQ(session_lobby(bo), std::nullopt);
    EXPECT_EQ(store->begin(store::Mode::Read)->lobby(second.id)->status, "closed");
    EXPECT_TRUE(next_event(bos_link, "lobby_closed").has_value());
    // The code is still the right one, so this shows that a closed lobby is refused for being
    // closed.
    const auto rejoin = join(bo, second, second.code);
    EXPECT_EQ(code_of(rejoin), "lobby_closed");

    LiveClient outsider(server->port(), "/v1/app/lobbies/" + first.id + "/live", dee.bearer);
    EXPECT_EQ(outsider.status(), 403);
}

// Whoever's seat goes, first, in the middle or last, the seats after it stay, and their players
// stay in the lobby.
TEST_F(Lobbies, RemovingASeatRemovesThatSeatOnly) {
    // Seats stand in the order of joining, with the host first, so an index into everyone is also
    // an index into the lobby's seats.
    const auto ann = player("ann"), bo = player("bo"), cy = player("cy"), dee = player("dee");
    const Member* everyone[] = {&ann, &bo, &cy, &dee};
    struct Case {
        const char* what;
        std::size_t seat;     // in [ann, bo, cy, dee]
        std::size_t remover;  // the same
    };
    constexpr Case kCases[] = {
        {"the host's own, first", 0, 0},
        {"a guest's own, just after the host", 1, 1},
        {"a guest's own, in the middle", 2, 2},
        {"a guest's own, last", 3, 3},
        {"the host taking out the one in the middle", 2, 0},
    };
    for (const auto& c : kCases) {
        // One player set serves all the cases: each new lobby closes the one before, and the leave
        // flag is harmless the first time, when Ann is in none.
        auto made = create(ann, true);
        for (const auto* guest : {&bo, &cy, &dee}) ASSERT_EQ(join(*guest, made, made.code, true).result_int(), 200);
        // The reply to the creation knows only the host's seat, so the lobby is read again to get
        // the ids of all four.
        made = read(ann, made);
        ASSERT_EQ(made.seats.size(), 4u) << c.what;
        const std::string path = "/v1/api/lobbies/" + made.id;
        const auto after =
            lobby(call("DELETE", path + "/seats/" + made.seats[c.seat].id, *everyone[c.remover]));
        // Compares ids in order, not just their number. Taking out seat 2 must leave the ids of
        // seats 0, 1 and 3, in that order.
        std::vector<std::string> left, expected;
        for (const auto& s : after.seats) left.push_back(s.id);
        for (std::size_t i = 0; i < made.seats.size(); ++i)
            if (i != c.seat) expected.push_back(made.seats[i].id);
        EXPECT_EQ(left, expected) << c.what;
        // Starts at 1 because the host is a case apart: giving up the seat does not take Ann out
        // of the lobby.
        for (std::size_t i = 1; i < 4; ++i) {
            const bool stays = i != c.seat;
            EXPECT_EQ(session_lobby(*everyone[i]), stays ? std::optional(made.id) : std::nullopt) << c.what << " " << i;
            if (!stays) continue;
            // Still seated: a seat of theirs can be changed, and their join is answered with the seat.
            const auto again = lobby(join(*everyone[i], made, made.code));
            EXPECT_NE(seat_of(again, everyone[i]->profile.id), nullptr) << c.what << " " << i;
        }
        // Ann can still read the lobby after removing her own seat: she goes on hosting without
        // playing, whereas a host who leaves closes it.
        EXPECT_EQ(read(ann, made).hostPlaying, c.seat != 0) << c.what;
    }
}

// Wrong codes, by lookup or by join, run out the account's tries: then even a right one waits,
// told how long, until the clock gives a try back.
TEST_F(Lobbies, WrongCodesAreRefusedForAWhileOnceTheyPileUp) {
    const auto ann = player("ann"), bo = player("bo"), cy = player("cy");
    const auto made = create(ann);
    const std::string wrong = made.code == "AAAAAA" ? "BBBBBB" : "AAAAAA";
    // A search with a wrong code is answered with 200 and an empty list, so the miss it costs is
    // not visible in the reply itself.
    const auto look = [&](const Member& who, std::string_view code) {
        return call("GET", "/v1/api/lobbies?code=" + std::string(code) + "&status=open", who);
    };
    for (int i = 0; i < 5; ++i) EXPECT_EQ(look(bo, wrong).result_int(), 200) << i;
    EXPECT_EQ(look(bo, made.code).result_int(), 200) << "a right code costs nothing";
    // Five misses by search and five by join make ten, taken from the same store of tries; the
    // right code between them took none.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(code_of(join(bo, made, wrong)), "wrong_code") << i;
    // Both requests carry the right code and are both sent before the loop body runs, so neither
    // way in may let a waiting account past.
    for (const auto& refused : {look(bo, made.code), join(bo, made, made.code)}) {
        EXPECT_EQ(refused.result_int(), 429) << refused.body();
        EXPECT_EQ(code_of(refused), "too_many_requests");
        EXPECT_EQ(message_of(refused), "Too many wrong lobby codes; wait a moment before trying another.");
        // Exactly 30 because the test's clock stands still until it is advanced.
        EXPECT_EQ(refused[boost::beast::http::field::retry_after], "30");
    }
    EXPECT_EQ(session_lobby(bo), std::nullopt);
    // Every player here calls from one address, so Bo's ten misses must not have used up that
    // address's larger allowance.
    EXPECT_EQ(look(cy, made.code).result_int(), 200) << "another account from the same address";
    clock->advance(std::chrono::seconds(15));
    EXPECT_EQ(look(bo, made.code)[boost::beast::http::field::retry_after], "15");
    // With the 15 seconds before, this makes the full 30, which gives back one try; that is enough
    // for Bo to be heard again.
    clock->advance(std::chrono::seconds(15));
    EXPECT_EQ(join(bo, made, made.code).result_int(), 200);
}

TEST(CodeTries, EachAccountAndEachAddressHasItsOwnBucket) {
    const Time start(std::chrono::seconds(1'800'000'000));
    // Two tries for an account, one returning every 30 seconds, and three for an address, one
    // every 10. The small numbers let either run out first.
    lobbies::CodeTries tries({2, std::chrono::seconds(30)}, {3, std::chrono::seconds(10)});
    EXPECT_FALSE(tries.missed("ann", "10.0.0.1", start));
    // missed() answers true when the miss uses up the last try of the account or of the address.
    // Ann's two misses also leave the address with one of its three.
    EXPECT_TRUE(tries.missed("ann", "10.0.0.1", start)) << "the account's last try";
    EXPECT_EQ(tries.wait("ann", "10.0.0.1", start), 30);
    EXPECT_EQ(tries.wait("ann", "10.0.0.2", start), 30) << "an account waits from every address";
    EXPECT_EQ(tries.wait("bo", "10.0.0.1", start), std::nullopt) << "one try of the address is left";
    // Bo has a try left, but this is the third miss from the address: 3 - 2 - 1 = 0. The wait
    // there is now the address's 10 seconds, even for an account that never missed.
    EXPECT_TRUE(tries.missed("bo", "10.0.0.1", start)) << "the address's last try";
    struct Case {
        const char* account;
        const char* address;
        std::optional<std::int64_t> wait;
    };
    const Case kCases[] = {
        {"cy", "10.0.0.1", 10},            // a fresh account on a spent address
        {"cy", "10.0.0.2", std::nullopt},  // served from another address
        {"bo", "10.0.0.2", std::nullopt},  // one miss of two
        {"ann", "10.0.0.2", 30},
    };
    for (const auto& c : kCases) EXPECT_EQ(tries.wait(c.account, c.address, start), c.wait) << c.account << " " << c.address;
    EXPECT_EQ(tries.wait("ann", "10.0.0.3", start + std::chrono::seconds(15)), 15) << "refilled by the clock";
    // The address has its first try back after 10 seconds, while Ann's account needs the full 30.
    EXPECT_EQ(tries.wait("cy", "10.0.0.1", start + std::chrono::seconds(10)), std::nullopt);
    EXPECT_EQ(tries.wait("ann", "10.0.0.3", start + std::chrono::seconds(30)), std::nullopt);
}

TEST_F(Lobbies, SettingsChangeAndResetToTheirDefaults) {
    const auto ann = player("ann");
    const auto made = create(ann);
    const std::string path = "/v1/api/lobbies/" + made.id;
    auto changed = lobby(call(
        "PATCH", path, ann,
        R"({"mode":"capture_the_flag","map":"random","roundLimit":10,"turnSeconds":45,"terrain":"light"})"));
    EXPECT_EQ(changed.mode, "capture_the_flag");
    EXPECT_EQ(changed.map.id, "random");
    EXPECT_EQ(changed.roundLimit, 10);
    EXPECT_EQ(changed.turnSeconds, 45);
    EXPECT_EQ(changed.terrain, "light");
    // The version grows with a change, so a client can tell a newer state from an older one.
    EXPECT_GT(changed.version, made.version);
    const auto reset =
        lobby(call("PATCH", path, ann, R"({"resetMapSettings":true,"resetModeSettings":true})"));
    EXPECT_EQ(reset.mode, "capture_the_flag") << "a reset keeps the mode chosen";
    EXPECT_EQ(reset.terrain, made.terrain);
    EXPECT_EQ(reset.turnSeconds, made.turnSeconds);
    EXPECT_EQ(reset.actWaitSeconds, made.actWaitSeconds);
    // The mode is still the changed one, so its round limit is checked only for having left 10,
    // not for matching the lobby as first made.
    EXPECT_NE(reset.roundLimit, 10);
}

// Starter robots are the cheapest: a lobby asking for four and a half stars shuts them out.
TEST_F(Lobbies, RatingBoundsJudgeEverySeatAndHoldTheStartBack) {
    const auto ann = player("ann");
    const auto made = create(ann);
    const std::string path = "/v1/api/lobbies/" + made.id;
    // Adds a second seat of another kind, so that the bounds are seen to judge more than the host.
    ASSERT_EQ(call("POST", path + "/seats", ann, R"({"kind":"guest"})").result_int(), 200);
    // Ratings are counted in half stars, so 9 is four and a half stars, here both the least and
    // the most allowed.
    const auto strict = lobby(call("PATCH", path, ann, R"({"minSquadHalfStars":9,"maxSquadHalfStars":9})"));
    ASSERT_EQ(strict.seats.size(), 2u);
    for (const auto& seat : strict.seats) {
        EXPECT_FALSE(seat.squadWithinBounds) << seat.name;
        EXPECT_FALSE(seat.hangarMeetsBounds) << seat.name;
    }
    EXPECT_EQ(code_of(call("POST", path + ":start", ann)), "cannot_start");
    // Zero at both ends lifts the bounds, and the seats pass again with their squads untouched.
    const auto loose = lobby(call("PATCH", path, ann, R"({"minSquadHalfStars":0,"maxSquadHalfStars":0})"));
    for (const auto& seat : loose.seats) {
        EXPECT_TRUE(seat.squadWithinBounds) << seat.name;
        EXPECT_TRUE(seat.hangarMeetsBounds) << seat.name;
    }
}

// A start reads the lobby before the write that marks it: starts sent at once make one match,
// and the others find it in progress.
TEST_F(Lobbies, StartsSentAtOnceMakeOneMatch) {
    const auto ann = player("ann"), bo = player("bo");
    const auto made = create(ann);
    ASSERT_EQ(join(bo, made, made.code).result_int(), 200);
    const std::string path = "/v1/api/lobbies/" + made.id;
    // Sized before the threads start and never grown, so each thread can write its own element
    // through a reference that stays good.
    std::vector<WireReply> replies(6);
    std::vector<std::thread> starts;
    for (auto& reply : replies) starts.emplace_back([&] { reply = call("POST", path + ":start", ann); });
    // All threads are joined before any reply is read; until then the replies may still be being
    // written.
    for (auto& t : starts) t.join();
    int matches = 0;
    for (const auto& reply : replies) {
        if (reply.result_int() == 201)
            ++matches;
        else
            EXPECT_EQ(code_of(reply), "match_in_progress") << reply.body();
    }
    EXPECT_EQ(matches, 1);
    const auto during = read(bo, made);
    EXPECT_EQ(during.status, "match_in_progress");
    // The store must hold the lobby's match and no other: a start that lost the race may not leave
    // a match of its own behind.
    EXPECT_EQ(store->begin(store::Mode::Read)->unfinished_matches(), std::vector<std::string>{*during.matchId});
}

TEST_F(Lobbies, AMatchWithAComputerSeatStartsEndsAndEveryoneReturns) {
    const auto ann = player("ann"), bo = player("bo");
    const auto made = create(ann);
    const std::string path = "/v1/api/lobbies/" + made.id;
    const auto found = api::read_lobby_list_json(
        call("GET", "/v1/api/lobbies?code=" + made.code + "&status=open", bo).body());
    ASSERT_TRUE(found && found->lobbies.size() == 1);
    // Joins with the id from the search result, the way a player who knows only the code gets in.
    ASSERT_EQ(join(bo, found->lobbies[0], made.code).result_int(), 200);
    LiveClient link(server->port(), "/v1/app/lobbies/" + made.id + "/live", bo.bearer);
    ASSERT_EQ(link.status(), 101);

    auto l = lobby(call("POST", path + "/seats", ann, R"({"kind":"ai"})"));
    ASSERT_EQ(l.seats.size(), 3u);
    // Refers into l's seats, so it is good only until l is next assigned. The request below is
    // built from its id before that happens.
    const auto& computer = l.seats[2];
    EXPECT_EQ(computer.kind, "ai");
    EXPECT_EQ(computer.controllerProfileId, ann.profile.id);
    l = lobby(call("PATCH", path + "/seats/" + computer.id, ann, R"({"aiDifficulty":"expert"})"));
    EXPECT_EQ(l.seats[2].aiDifficulty, "expert");
    l = lobby(call("PATCH", path + "/seats/" + seat_of(l, bo.profile.id)->id, bo, R"({"randomSquad":true})"));
    EXPECT_EQ(seat_of(l, bo.profile.id)->squad->botDefinitionIds.size(), 3u);
    const auto heard = next_event(link, "lobby");
    ASSERT_TRUE(heard && heard->lobby);

    const auto started = call("POST", path + ":start", ann);
    ASSERT_EQ(started.result_int(), 201) << started.body();
    const auto match = api::read_match_json(started.body());
    ASSERT_TRUE(match.has_value()) << started.body();
    EXPECT_EQ(match->kind, "lobby");
    EXPECT_EQ(match->lobbyId, made.id);
    ASSERT_EQ(match->seats.size(), 3u);
    EXPECT_TRUE(match->seats[2].ai);
    EXPECT_EQ(match->seats[1].profileId, bo.profile.id);
    // Passes over any "lobby" events still waiting on the link from the seat changes.
    const auto told = next_event(link, "match_started");
    ASSERT_TRUE(told && told->match);
    EXPECT_EQ(told->match->id, match->id);
    const auto during = read(bo, made);
    EXPECT_EQ(during.status, "match_in_progress");
    EXPECT_EQ(during.matchId, match->id);
    EXPECT_EQ(code_of(call("POST", path + ":start", ann)), "match_in_progress");
    // Neither a second start nor a return is taken while the match is being played.
    EXPECT_EQ(code_of(call("POST", path + ":return", bo)), "match_in_progress");

    // The players give up (the match may end at the first): the lobby waits for its players.
    const auto first = call("POST", "/v1/api/matches/" + match->id + ":surrender", ann);
    EXPECT_EQ(first.result_int(), 200) << first.body();
    const auto second = call("POST", "/v1/api/matches/" + match->id + ":surrender", bo);
    // Ann's surrender may already have ended the match, and then Bo's is refused with
    // match_finished; both outcomes are right.
    EXPECT_TRUE(second.result_int() == 200 || code_of(second) == "match_finished") << second.body();
    std::optional<api::Lobby> after;
    // Events sent while the match was on may still be waiting, so the loop reads until one shows
    // the lobby open again and keeps that one.
    for (int frame = 0; frame < 40 && !after; ++frame) {
        const auto event = next_event(link, "lobby");
        if (!event) break;
        if (event->lobby->status == "open") after = event->lobby;
    }
    ASSERT_TRUE(after.has_value()) << "the lobby reopens when its match ends";
    EXPECT_FALSE(after->matchId.has_value());
    EXPECT_TRUE(seat_of(*after, ann.profile.id)->away);
    EXPECT_TRUE(seat_of(*after, bo.profile.id)->away);
    EXPECT_FALSE(after->seats[2].away) << "a computer seat is never away";
    // The lobby is open, but a start is held back until each player marked away has come back.
    EXPECT_EQ(code_of(call("POST", path + ":start", ann)), "cannot_start");

    l = lobby(call("POST", path + ":return", ann));
    EXPECT_FALSE(seat_of(l, ann.profile.id)->away);
    EXPECT_TRUE(seat_of(l, bo.profile.id)->away);
    l = lobby(call("POST", path + ":return", bo));
    EXPECT_FALSE(seat_of(l, bo.profile.id)->away);
    EXPECT_EQ(l.status, "open");
    EXPECT_EQ(session_lobby(bo), made.id);
    const auto again = call("POST", path + ":start", ann);
    EXPECT_EQ(again.result_int(), 201) << "everyone back: the host may start again; " << again.body();

    // Bo exits from the end of a match; the host's exit closes the lobby.
    EXPECT_EQ(call("POST", path + ":exit", bo).result_int(), 200);
    EXPECT_EQ(session_lobby(bo), std::nullopt);
    // The reply to the host's exit already shows the lobby closed, and afterwards no session
    // points to it.
    EXPECT_EQ(lobby(call("POST", path + ":exit", ann)).status, "closed");
    EXPECT_EQ(session_lobby(ann), std::nullopt);
}


// A lobby's players follow its match on the lobby's link. A player whose link closed, with no
// turn clock in the lobby, holds the other a minute and no longer: the server then plays their
// seat.
TEST_F(Lobbies, APlayerWhoseLobbyLinkClosedHoldsTheMatchAMinute) {
    const auto ann = player("ann"), bo = player("bo");
    const auto made = create(ann);
    const std::string path = "/v1/api/lobbies/" + made.id;
    ASSERT_EQ(join(bo, made, made.code).result_int(), 200);
    LiveClient anns(server->port(), "/v1/app/lobbies/" + made.id + "/live", ann.bearer);
    // Held by pointer so that Bo's link can be closed and destroyed midway while Ann's stays open
    // to the end.
    auto bos = std::make_unique<LiveClient>(server->port(), "/v1/app/lobbies/" + made.id + "/live", bo.bearer);
    ASSERT_EQ(anns.status(), 101);
    ASSERT_EQ(bos->status(), 101);
    const auto started = call("POST", path + ":start", ann);
    ASSERT_EQ(started.result_int(), 201) << started.body();
    const auto match = *api::read_match_json(started.body());
    // A turn timer could make the server act for Bo before the minute is up, and the test would
    // then measure the wrong wait.
    ASSERT_EQ(match.turnSeconds, 0) << "the lobby's default: no timer per action";

    bos->close();
    bos.reset();
    const std::string channel = "lobby/" + made.id;
    // The server notices the closed link in its own time, which the test clock does not drive, so
    // this waits in real time: 500 rounds of 10 ms, about five seconds at most. The wait for Bo
    // should start only once Ann is the sole follower.
    for (int guard = 0; guard < 500 && server->hub().followers(channel) > 1; ++guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server->hub().followers(channel), 1u);

    matches::Runner& runner = server->runner();
    const auto now = [&] { return *runner.read(match.id, ann.profile.id); };
    // Advancing the clock alone does not make the runner act: it is poked to look at the time
    // again, then given the chance to finish before the caller reads the match.
    const auto pass = [&](std::chrono::seconds by) {
        clock->advance(by);
        runner.poke();
        ASSERT_TRUE(runner.settle());
    };
    // Ann deploys whenever it is her turn, until it is Bo's.
    auto record = now();
    // Ann is team 0, and the loop stops as soon as another team is to act. The computer's own
    // choice serves as a legal placement, and the record is read again after each one because a
    // submit names the version it was made against.
    for (int guard = 0; guard < 10; ++guard) {
        const auto m = *zorv_rules::wire::from_state(record.state);
        if (m.active_team() != 0) break;
        const auto place = play::computer_command(m, 0, play::Difficulty::Expert, 0);
        ASSERT_TRUE(place.has_value());
        ASSERT_TRUE(runner.submit(match.id, ann.profile.id, *place, record.version).has_value());
        record = now();
    }
    // The match must still be in deployment with Bo to act, or the wait measured below would not
    // be Bo's.
    ASSERT_EQ(record.state.phase, "deploy");
    const std::int64_t v = record.version;
    pass(std::chrono::seconds(59));
    // One second short of the minute nothing has moved, so the server has not played early.
    EXPECT_EQ(now().version, v);
    pass(std::chrono::seconds(1));
    // Greater than, not exactly one more, since further steps may follow once Bo's seat has been
    // played.
    ASSERT_GT(now().version, v);
    // The version counts the steps taken, so index v is the first command after the record Bo was
    // holding up. Reading that one shows who acted and why, whatever came later.
    const auto placed = runner.replay(match.id, ann.profile.id)->steps.at(static_cast<std::size_t>(v)).command;
    EXPECT_EQ(placed.kind, "place");
    EXPECT_EQ(placed.actorProfileId, bo.profile.id);
    EXPECT_EQ(placed.aiSummary, std::optional<std::string>("the player has gone"));
}

}  // namespace
}  // namespace zorv_server
