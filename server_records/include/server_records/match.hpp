#pragma once
// A match as the server hosts it, its seats, and the commands it accepted. Ids, kinds,
// statuses, colours and date-times stay texts; only their users give them meaning.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server_records/actions.hpp"
#include "server_records/board.hpp"
#include "server_records/json_fwd.hpp"
#include "server_records/match_state.hpp"

namespace zorv_server_api {

// One seat of a match.
struct MatchSeat {
    bool ai = false;
    std::int32_t coinsAwarded = 0;
    std::string controllerProfileId;
    std::string name;
    std::string primaryColor;  // kept as the server sends it
    std::optional<std::string> profileId;
    std::optional<std::int32_t> ratingChange;
    std::optional<std::string> seatId;
    std::string secondaryColor;  // kept as the server sends it
    std::optional<std::string> squadId;
    std::optional<std::string> tag;
    std::int32_t team = 0;
    friend bool operator==(const MatchSeat&, const MatchSeat&) = default;
    void serialize(std::string& out) const;
};

struct Match {
    std::optional<std::string> actDeadline;
    std::int32_t actWaitSeconds = 0;
    std::string createdAt;
    std::string creatureColor;  // hexadecimal colour text, kept as given
    std::string id;
    std::string kind;
    std::optional<std::string> lobbyId;
    std::optional<std::string> playlistId;
    std::vector<std::string> readyProfileIds;  // always written
    std::vector<MatchSeat> seats;              // always written
    std::string seed;
    MatchState state;
    std::string status;
    std::optional<std::string> turnDeadline;
    std::int32_t turnSeconds = 0;
    std::string updatedAt;
    std::int32_t upgradeWaitSeconds = 0;
    std::int64_t version = 0;
    friend bool operator==(const Match&, const Match&) = default;
    void serialize(std::string& out) const;
    // The same text, with `state_json` the state's own, as serialize() would write it; where in
    // `out` the state's text begins.
    std::size_t serialize(std::string& out, std::string_view state_json) const;
};

// One accepted command; `kind` is any text ("place", "order", "pass", "undo", "upgrade",
// "act", "next_round", "surrender" are the ones the client acts on).
struct MatchCommand {
    std::string actorProfileId;
    std::optional<std::string> aiSummary;
    std::string createdAt;
    std::optional<std::string> direction;
    std::optional<std::int32_t> distance;
    std::optional<FollowUpAction> followUp;
    std::string kind;
    std::optional<Position> position;
    std::optional<bool> repair;
    std::optional<std::int32_t> robot;
    std::int64_t sequence = 0;
    std::optional<Position> target;
    std::optional<std::int32_t> team;
    std::optional<std::string> upgrade;
    friend bool operator==(const MatchCommand&, const MatchCommand&) = default;
    void serialize(std::string& out) const;

    // The acting robot and squad; a negative number counts as none for every user.
    std::optional<std::int32_t> acting_robot() const;
    std::optional<std::int32_t> acting_team() const;
};

// The reply to a command request: the client reads it, the server writes it.
struct MatchCommandResult {
    MatchCommand command;
    MatchState state;
    std::int64_t version = 0;
    friend bool operator==(const MatchCommandResult&, const MatchCommandResult&) = default;
    void serialize(std::string& out) const;
    // The same text, with `state_json` the state's own, as serialize() would write it.
    void serialize(std::string& out, std::string_view state_json) const;
};

bool read_json(json::Reader& in, MatchSeat& out);
bool read_json(json::Reader& in, Match& out);
bool read_json(json::Reader& in, MatchCommand& out);
bool read_json(json::Reader& in, MatchCommandResult& out);

std::expected<MatchSeat, std::string> read_match_seat_json(std::string_view text);
std::expected<Match, std::string> read_match_json(std::string_view text);
std::expected<MatchCommand, std::string> read_match_command_json(std::string_view text);
std::expected<MatchCommandResult, std::string> read_match_command_result_json(std::string_view text);

}  // namespace zorv_server_api
