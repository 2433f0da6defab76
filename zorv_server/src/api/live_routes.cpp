/*
 * Ties each live address to the function that decides whether a caller may follow it and on which
 * channel, and answers the clients' text pings.
 */
#include "zorv_server/live/live.hpp"

#include "api/lobbies/lobbies.hpp"
#include "api/matches.hpp"
#include "server_records/live.hpp"

namespace zorv_server::live {

namespace {

// The caller's own search: nothing to check but the sign-in.
std::expected<std::string, ApiError> matchmaking_channel(store::Tx&, const Caller& caller,
                                                         const std::vector<std::string>&) {
    return "matchmaking/" + caller.account_id;
}

// For a lobby the path's {} arrives as params[0].
constexpr LiveRoute kLiveRoutes[] = {
    {"/v1/app/matchmaking/live", matchmaking_channel},
    {"/v1/app/matches/{}/live", matches::live_channel},
    {"/v1/app/lobbies/{}/live", lobbies::live_channel},
};

}  // namespace

std::span<const LiveRoute> live_routes() { return kLiveRoutes; }

std::optional<std::string> answer_ping(std::string_view text) {
    const auto event = zorv_server_api::read_live_event_json(text);
    // Unreadable text, another type of event and a ping without a nonce all go unanswered.
    if (!event || event->type != "ping" || !event->nonce) return std::nullopt;
    std::string out = "{\"nonce\":";
    zorv_server_api::json::write_string(out, *event->nonce);
    out += ",\"type\":\"pong\"}";
    return out;
}

}  // namespace zorv_server::live
