/*
 * Opens, shows, closes and leaves lobbies, and decides who may follow a lobby's live channel.
 * Membership is held twice, as the store's link from profile to lobby and as a seat inside the
 * lobby itself, and the two must change together in the call's transaction. Path verbs arrive
 * through act, while read and remove first pass members_lobby.
 */
#include "api/lobbies/lobby.hpp"

namespace zorv_server::lobbies {

namespace {

struct LobbyCreate {
    std::optional<bool> leaveCurrentLobby;
};

constexpr auto kLobbyCreate = json::record<LobbyCreate>(
    "LobbyCreate", json::optional("leaveCurrentLobby", &LobbyCreate::leaveCurrentLobby));

bool read_json(json::Reader& in, LobbyCreate& out) { return json::read_record(in, out, kLobbyCreate); }

}  // namespace

std::string channel(std::string_view lobby_id) { return fmt::format("lobby/{}", lobby_id); }

std::optional<std::string> current(store::Tx& tx, std::string_view profile_id) {
    return tx.lobby_of(profile_id);
}

std::expected<void, ApiError> leave_current(Call& call, std::string_view profile_id) {
    auto& tx = call.tx();
    const auto held = tx.lobby_of(profile_id);
    if (!held) return {};
    auto lobby = load(tx, *held);
    if (!lobby) {
        // The link points to a lobby that no longer loads. Dropping it keeps the profile from
        // counting as seated there.
        tx.unseat_from_lobby(profile_id);
        return {};
    }
    leave(call, *lobby, profile_id);
    return {};
}

Reply create(Call& call) {
    auto body = read_body<LobbyCreate>(call.request);
    if (!body) return std::unexpected(body.error());
    auto host = caller_profile(call);
    if (!host) return std::unexpected(host.error());
    // The new lobby has no id yet, so none is passed. An absent leaveCurrentLobby counts as false.
    if (auto room = make_room(call, host->id, "", body->leaveCurrentLobby.value_or(false)); !room)
        return std::unexpected(room.error());
    auto& tx = call.tx();

    const auto now = rfc3339(call.clock.now());
    api::Lobby lobby;
    lobby.id = new_id();
    lobby.createdAt = lobby.updatedAt = now;
    lobby.hostHandle = host->handle;
    lobby.hostProfileId = host->id;
    lobby.hostPlaying = true;
    lobby.status = std::string(api::wire_text(api::LobbyStatus::Open));
    lobby.mode = std::string(kFirstMode);
    lobby.map.id = std::string(rules::wire_name(wire::map_or_default(tx.last_map(host->id))));
    lobby.map.seed = std::to_string(play::fresh_seed());
    lobby.seats.push_back(player_seat(tx, *host));
    reset_map(lobby);
    reset_mode(lobby);
    // Works from the seats, so it has to follow the host's push_back and come before the row is
    // stored.
    refresh(tx, lobby);
    // Only the code changes between attempts. Draws 0 to 15 each try an insert, and the check at
    // 16 gives up before a seventeenth.
    for (int draw = 0;; ++draw) {
        if (draw == kCodeDraws) return std::unexpected(kNoCodeLeft);
        lobby.code = fresh_code();
        if (tx.insert_lobby(row_of(lobby))) break;
    }
    // The lobby already lists the host's seat; this adds the matching link that lobby_of reads.
    // False would mean make_room left the host seated elsewhere.
    if (!tx.seat_in_lobby(host->id, lobby.id)) throw store::Failure("a host sat in two lobbies");
    tell(call, lobby.id, event(api::live_type::lobby, lobby));
    return written(lobby, 201);
}

Reply read(Call& call) {
    auto asked = members_lobby(call);
    if (!asked) return std::unexpected(asked.error());
    return written(asked->lobby);
}

Reply remove(Call& call) {
    auto asked = members_lobby(call);
    if (!asked) return std::unexpected(asked.error());
    // members_lobby lets seated players through as well, so the host is checked separately.
    if (asked->lobby.hostProfileId != asked->profile.id) return std::unexpected(kNotHost);
    close(call, asked->lobby);
    return Response::blank(204);
}

namespace {

// Leave and exit both take the caller out: leave from the lobby page, exit from the end of
// the lobby's match; the host doing either closes the lobby. A caller already out is told
// how the lobby stands.
Reply leave_verb(Call& call) {
    auto profile = caller_profile(call);
    if (!profile) return std::unexpected(profile.error());
    auto& tx = call.tx();
    auto lobby = load(tx, call.params[0]);
    if (!lobby) return std::unexpected(kNoLobby);
    // Holds both for a caller in no lobby and for one seated in another. Only a closed lobby is
    // still shown to them; otherwise they get kNotSeated.
    if (tx.lobby_of(profile->id) != lobby->id) {
        if (is(*lobby, api::LobbyStatus::Closed)) return written(*lobby);
        return std::unexpected(kNotSeated);
    }
    // Changes the lobby in place, so the reply shows it as it stands after the caller has left.
    leave(call, *lobby, profile->id);
    return written(*lobby);
}

}  // namespace

// Verbs must match exactly, and an unknown one is answered as not found.
Reply act(Call& call) {
    const std::string& verb = call.params[1];
    if (verb == "join") return join(call);
    if (verb == "leave" || verb == "exit") return leave_verb(call);
    if (verb == "return") return return_verb(call);
    return std::unexpected(ApiError::not_found());
}

std::expected<std::string, ApiError> live_channel(store::Tx& tx, const Caller& caller,
                                                  const std::vector<std::string>& params) {
    // One refusal serves a missing profile, an unknown lobby and a lobby the caller has no part
    // in, so the answer does not reveal whether the id exists.
    const ApiError refusal{403, "forbidden", "You have no seat in that lobby."};
    const auto profile = tx.profile_of_account(caller.account_id);
    if (!profile) return std::unexpected(refusal);
    if (tx.lobby_of(profile->id) == params[0]) return channel(params[0]);
    const auto row = tx.lobby(params[0]);
    // A host without a seat link to this lobby may still follow it.
    if (row && row->host_profile_id == profile->id) return channel(params[0]);
    return std::unexpected(refusal);
}

}  // namespace zorv_server::lobbies
