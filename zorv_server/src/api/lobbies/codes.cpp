/*
 * Looks lobbies up by join code and seats callers who give the right one, while holding back
 * repeated wrong guesses. find and join both ask code_wait before comparing a code and report a
 * miss through missed_code, so guesses made either way reach the same call.code_tries. New codes
 * come from fresh_code, and typed ones are folded by as_drawn before the second comparison.
 */
#include "api/lobbies/lobby.hpp"

namespace zorv_server::lobbies {

namespace {

struct LobbyJoin {
    std::string code;
    std::optional<bool> leaveCurrentLobby;
};

constexpr auto kLobbyJoin =
    json::record<LobbyJoin>("LobbyJoin", json::required("code", &LobbyJoin::code),
                            json::optional("leaveCurrentLobby", &LobbyJoin::leaveCurrentLobby));

bool read_json(json::Reader& in, LobbyJoin& out) { return json::read_record(in, out, kLobbyJoin); }

}  // namespace

// An empty result means the caller may go on, which is also the answer when there is no limiter or
// no signed-in caller to count against.
std::optional<Response> code_wait(Call& call) {
    if (call.code_tries == nullptr || !call.caller) return std::nullopt;
    const auto wait = call.code_tries->wait(call.caller->account_id, address_key(call.request.peer), call.clock.now());
    if (!wait) return std::nullopt;
    call.refused("a lobby code: too many wrong ones tried");
    auto response =
        Response::json(auth_api::Error{kTooManyCodes.code, kTooManyCodes.message}.json(), kTooManyCodes.status);
    response.headers.emplace_back("Retry-After", std::to_string(*wait));
    return response;
}

void missed_code(Call& call) {
    if (call.code_tries == nullptr || !call.caller) return;
    // A true result only adds a refusal record; the answer to this guess stays with find or join.
    if (call.code_tries->missed(call.caller->account_id, address_key(call.request.peer), call.clock.now()))
        call.refused("lobby codes for a while: too many wrong ones tried");
}

// randombytes_uniform picks each of the 29 characters with equal chance, which a raw byte modulo
// 29 would not. Nothing here checks that the code is unused; create does that through
// insert_lobby.
std::string fresh_code() {
    std::string code;
    for (std::size_t i = 0; i < kCodeLength; ++i)
        code += kAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kAlphabet.size()))];
    return code;
}

// "SZB4AC" becomes "5284AC". Only these capitals change, so a lowercase letter stays as typed.
std::string as_drawn(std::string_view typed) {
    std::string code(typed);
    for (char& c : code)
        for (const auto& [letter, digit] : kLookAlikes)
            if (c == letter) c = digit;
    return code;
}

namespace {

// The live lobby of a typed code: the code as typed, which a lobby drawn before the look-alikes
// were left out may hold, else the code as it reads.
std::optional<store::LobbyRow> lobby_typed(store::Tx& tx, std::string_view typed) {
    if (auto row = tx.lobby_by_code(typed)) return row;
    const std::string drawn = as_drawn(typed);
    // Nothing was folded, so a second lookup would repeat the first.
    if (drawn == typed) return std::nullopt;
    return tx.lobby_by_code(drawn);
}

}  // namespace

Reply find(Call& call) {
    const auto code = call.request.query_value("code");
    if (!code || code->empty()) return std::unexpected(kNoCode);
    // A missing status is accepted and means open.
    if (const auto status = call.request.query_value("status");
        status && *status != api::wire_text(api::LobbyStatus::Open))
        return std::unexpected(kOnlyOpen);
    if (auto wait = code_wait(call)) return std::move(*wait);
    if (auto profile = caller_profile(call); !profile) return std::unexpected(profile.error());
    api::LobbyList list;
    if (const auto row = lobby_typed(call.tx(), *code);
        row && row->status == api::wire_text(api::LobbyStatus::Open))
        if (auto lobby = load(call.tx(), row->id)) list.lobbies.push_back(std::move(*lobby));
    // A code whose lobby is no longer open counts as a miss just like an unknown one, and both get
    // an empty list.
    if (list.lobbies.empty()) missed_code(call);
    return Response::json(json::write(list));
}

Reply join(Call& call) {
    auto body = read_body<LobbyJoin>(call.request);
    if (!body) return std::unexpected(body.error());
    // Before the transaction: a refused guess does not wait for the write lock.
    if (auto wait = code_wait(call)) return std::move(*wait);
    auto profile = caller_profile(call);
    if (!profile) return std::unexpected(profile.error());
    auto& tx = call.tx();
    auto lobby = load(tx, call.params[0]);
    if (!lobby) return std::unexpected(kNoLobby);
    // The stored code is never folded: "5AC234" opens to a typed "SAC234", and an older "SAC234"
    // opens only as typed.
    if (body->code != lobby->code && as_drawn(body->code) != lobby->code) {
        missed_code(call);
        return std::unexpected(kWrongCode);
    }
    // Joining again changes nothing, and is answered before the closed, match and full checks that
    // would otherwise refuse a seated player.
    if (tx.lobby_of(profile->id) == lobby->id) return written(*lobby);
    if (is(*lobby, api::LobbyStatus::Closed)) return std::unexpected(kClosed);
    if (lobby->in_match()) return std::unexpected(kInMatch);
    if (lobby->seats.size() >= kMostSeats) return std::unexpected(kFull);
    // Comes after the other refusals, because it may give up the caller's seat elsewhere; a full
    // lobby must not cost them that.
    if (auto room = make_room(call, profile->id, lobby->id, body->leaveCurrentLobby.value_or(false)); !room)
        return std::unexpected(room.error());
    // make_room has cleared the way, so a profile still seated here is a broken invariant, not a
    // refusal to answer with.
    if (!tx.seat_in_lobby(profile->id, lobby->id)) throw store::Failure("a player sat in two lobbies");
    lobby->seats.push_back(player_seat(tx, *profile));
    save(call, *lobby);
    return written(*lobby);
}

}  // namespace zorv_server::lobbies
