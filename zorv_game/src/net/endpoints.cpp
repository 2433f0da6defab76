// Every call of the game server's API that has a name: build the path and the body, make the
// exchange through call_json or call, hand back the record.

#include "account_records/latest.hpp"
#include "zorv_game/net/client_replies.hpp"
#include "zorv_game/net/paths.hpp"

namespace zorv_game::net::client {
namespace {

namespace api = zorv_server_api;
using erased::Object;
using paths::fill;

// Takes the path as a Result so that callers can pass what fill returns directly; a path that
// couldn't be built comes back as the error and no request is made. The body is only pointed to,
// so it must outlive the call.
template <class R>
Result<R> json_at(Client& client, std::string_view method, const Result<std::string>& path,
                  const erased::Body* body = nullptr) {
    if (!path) return std::unexpected(path.error());
    return client.call_json<R>(method, *path, body);
}

// The same path check for deletions whose reply carries no record: call checks the reply and drops
// its content.
Result<void> delete_at(Client& client, const Result<std::string>& path) {
    if (!path) return std::unexpected(path.error());
    return client.call(*path);
}

}  // namespace

Result<api::GameSession> Client::game_session() { return call_json<api::GameSession>("GET", "/v1/app/session"); }

Result<api::Hangar> Client::hangar() { return call_json<api::Hangar>("GET", "/v1/app/hangar"); }

Result<api::MatchmakingSearch> Client::search(std::string_view playlist_id, std::optional<std::string> squad_id,
                                              bool leave_current_lobby) {
    // The values are matched to the record by position: the leave flag, the playlist, then the
    // squad. squad_id is moved from here and can't be read afterwards.
    const api::MatchmakingSearchCreate request{leave_current_lobby, std::string(playlist_id), std::move(squad_id)};
    const auto body = erased::record(request);
    return call_json<api::MatchmakingSearch>("PUT", api::request_path::matchmaking, &body);
}

Result<std::vector<api::Playlist>> Client::playlists() {
    auto list = call_json<api::PlaylistList>("GET", "/v1/api/playlists");
    if (!list) return std::unexpected(std::move(list.error()));
    // Callers get the bare vector, moved out of the wrapper record that the reply is parsed into.
    return std::move(list->playlists);
}

// Has three outcomes: an error, a lobby, or success holding nothing when the list comes back
// empty. Callers must therefore test both the Result and the optional inside it.
Result<std::optional<api::Lobby>> Client::find_lobby(std::string_view code) {
    auto list = json_at<api::LobbyList>(*this, "GET", fill("/v1/api/lobbies?code={}&status=open", {code}));
    if (!list) return std::unexpected(std::move(list.error()));
    if (list->lobbies.empty()) return std::optional<api::Lobby>{};
    // Should the list hold several lobbies, the first is taken and the rest are dropped.
    return std::optional<api::Lobby>(std::move(list->lobbies.front()));
}

Result<api::Lobby> Client::create_lobby(bool leave_current_lobby) {
    const Object body{{"leaveCurrentLobby", leave_current_lobby}};
    return call_json<api::Lobby>("POST", "/v1/api/lobbies", &body);
}

// Shares its path with delete_lobby through paths::lobby; the method and the body set the two
// apart.
Result<api::Lobby> Client::update_lobby(std::string_view lobby_id, const api::LobbyUpdate& update) {
    const auto body = erased::record(update);
    return json_at<api::Lobby>(*this, "PATCH", paths::lobby(lobby_id), &body);
}

Result<void> Client::delete_lobby(std::string_view lobby_id) { return delete_at(*this, paths::lobby(lobby_id)); }

// The lobby id goes into the path and the code into the body, so lobby L7 is joined by a POST to
// /v1/api/lobbies/L7:join.
Result<api::Lobby> Client::join_lobby(std::string_view lobby_id, std::string_view code, bool leave_current_lobby) {
    const Object body{{"code", std::string(code)}, {"leaveCurrentLobby", leave_current_lobby}};
    return json_at<api::Lobby>(*this, "POST", fill("/v1/api/lobbies/{}:join", {lobby_id}), &body);
}

Result<api::Lobby> Client::return_to_lobby(std::string_view lobby_id) {
    // No body is passed; exchange allows that for POST, though not for PUT or PATCH.
    return json_at<api::Lobby>(*this, "POST", fill("/v1/api/lobbies/{}:return", {lobby_id}));
}

Result<api::Lobby> Client::add_seat(std::string_view lobby_id, api::SeatKind kind) {
    // The enum is sent as its wire text, copied into a string that the body owns.
    const Object body{{"kind", std::string(api::wire_text(kind))}};
    return json_at<api::Lobby>(*this, "POST", fill("/v1/api/lobbies/{}/seats", {lobby_id}), &body);
}

Result<api::Lobby> Client::remove_seat(std::string_view lobby_id, std::string_view seat_id) {
    // Goes through json_at although it is a DELETE, because the reply is parsed as a lobby;
    // delete_at would discard it.
    return json_at<api::Lobby>(*this, "DELETE", fill("/v1/api/lobbies/{}/seats/{}", {lobby_id, seat_id}));
}

// This and the next two calls PATCH the same seat path and differ only in the one member they
// send: squadId, randomSquad or aiDifficulty.
Result<api::Lobby> Client::set_seat_squad(std::string_view lobby_id, std::string_view seat_id, std::string_view squad_id) {
    const Object body{{"squadId", std::string(squad_id)}};
    return json_at<api::Lobby>(*this, "PATCH", fill("/v1/api/lobbies/{}/seats/{}", {lobby_id, seat_id}), &body);
}

Result<api::Lobby> Client::set_seat_random_squad(std::string_view lobby_id, std::string_view seat_id) {
    const Object body{{"randomSquad", true}};
    return json_at<api::Lobby>(*this, "PATCH", fill("/v1/api/lobbies/{}/seats/{}", {lobby_id, seat_id}), &body);
}

Result<api::Lobby> Client::set_seat_difficulty(std::string_view lobby_id, std::string_view seat_id,
                                               std::string_view difficulty) {
    const Object body{{"aiDifficulty", std::string(difficulty)}};
    return json_at<api::Lobby>(*this, "PATCH", fill("/v1/api/lobbies/{}/seats/{}", {lobby_id, seat_id}), &body);
}

Result<api::Profile> Client::create_profile(std::string_view handle, std::string_view primary_color,
                                            std::string_view secondary_color) {
    // Fields are assigned by name, so whatever else ProfileCreate holds keeps its initial value.
    api::ProfileCreate request;
    request.handle = std::string(handle);
    request.primaryColor = std::string(primary_color);
    request.secondaryColor = std::string(secondary_color);
    const auto body = erased::record(request);
    return call_json<api::Profile>("POST", api::request_path::profiles, &body);
}

Result<api::Squad> Client::update_squad(std::string_view profile_id, std::string_view squad_id,
                                        const api::SquadUpdate& update) {
    const auto body = erased::record(update);
    // fill pairs values with placeholders by position, profile first and then squad. Both ids are
    // plain string views, so swapping them would still compile and address the wrong path.
    return json_at<api::Squad>(*this, "PATCH", fill(api::request_path::squad, {profile_id, squad_id}), &body);
}

Result<void> Client::delete_squad(std::string_view profile_id, std::string_view squad_id) {
    return delete_at(*this, fill(api::request_path::squad, {profile_id, squad_id}));
}

Result<api::Squad> Client::make_default_squad(std::string_view profile_id, std::string_view squad_id) {
    // An empty Object is sent as {}, so this POST does carry a body, unlike return_to_lobby.
    const Object body;
    return json_at<api::Squad>(*this, "POST", fill("/v1/api/profiles/{}/squads/{}:makeDefault", {profile_id, squad_id}),
                               &body);
}

Result<api::BotPurchaseResult> Client::purchase_bot(std::string_view profile_id, std::string_view bot_definition_id) {
    const api::BotPurchase request{std::string(bot_definition_id)};
    const auto body = erased::record(request);
    return json_at<api::BotPurchaseResult>(*this, "POST", fill(api::request_path::purchase_bot, {profile_id}), &body);
}

Result<api::MatchHistoryList> Client::match_history(std::string_view profile_id, std::uint64_t page_size,
                                                    const std::optional<std::string>& page_token) {
    // Profile p1 with a page size of 20 gives /v1/api/profiles/p1/matches?pageSize=20, and a page
    // token a+b then adds &pageToken=a%2Bb.
    auto path = fill("/v1/api/profiles/{}/matches?pageSize={}", {profile_id, std::to_string(page_size)});
    // A failed path skips the token step and is reported by json_at below, so the path is
    // dereferenced only when it holds a value.
    if (path && page_token) {
        // Encoded like any value: a base64 token's "+" would otherwise read as a space.
        auto token = fill("&pageToken={}", {*page_token});
        if (!token) return std::unexpected(std::move(token.error()));
        *path += *token;
    }
    return json_at<api::MatchHistoryList>(*this, "GET", path);
}

Result<api::Match> Client::start_tutorial() {
    // The kind member is all that separates this request from the one in play_against_ai, which
    // posts to the same path.
    const Object body{{"kind", "tutorial"}};
    return call_json<api::Match>("POST", "/v1/api/matches", &body);
}

Result<api::Match> Client::play_against_ai() {
    const Object body{{"kind", "matchmaking"}};
    return call_json<api::Match>("POST", "/v1/api/matches", &body);
}

Result<api::MatchReplay> Client::match_replay(std::string_view match_id) {
    return json_at<api::MatchReplay>(*this, "GET", fill("/v1/api/matches/{}/replay", {match_id}));
}

Result<api::MatchCommandResult> Client::submit(std::string_view match_id, const Command& command) {
    // The lambda is compiled for each alternative of Command, so a new command type needs a verb
    // that fill accepts and a form that erased::record can take. The verb picks the path and the
    // record itself becomes the body.
    return std::visit(
        [&](const auto& record) {
            const auto body = erased::record(record);
            return json_at<api::MatchCommandResult>(*this, "POST",
                                                    fill(api::request_path::match_command, {match_id, record.verb}), &body);
        },
        command);
}

Result<api::Match> Client::ready(std::string_view match_id, std::optional<std::int64_t> expected_version) {
    // An expected version of 12 sends {"expectedVersion":12}; without one the body is still sent,
    // as {}.
    const Object body = expected_version ? Object{{"expectedVersion", *expected_version}} : Object{};
    return json_at<api::Match>(*this, "POST", fill("/v1/api/matches/{}:ready", {match_id}), &body);
}

Result<api::Match> Client::watched(std::string_view match_id) {
    return json_at<api::Match>(*this, "POST", fill("/v1/api/matches/{}:watched", {match_id}));
}

Result<std::optional<std::string>> Client::latest_build() {
    // Calls exchange directly with no token, so it works while signed out and never triggers a
    // renewal.
    auto reply = exchange("GET", "/downloads/zorv/latest-windows.json", nullptr, nullptr);
    if (!reply) {
        // No build published yet.
        if (const auto* server = reply.error().get<NetError::Server>(); server && server->status == 404) {
            return std::optional<std::string>{};
        }
        return std::unexpected(std::move(reply.error()));
    }
    auto latest = parse<api::Latest>(reply->body);
    if (!latest) return std::unexpected(std::move(latest.error()));
    // A reply can parse well and still hold no build, which is reported like the 404 above:
    // success with an empty optional. Callers can thus tell that nothing is published from a check
    // that failed.
    if (!*latest) return std::optional<std::string>{};
    return std::optional<std::string>(std::move((*latest)->version));
}

}  // namespace zorv_game::net::client
