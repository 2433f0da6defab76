/*
 * Merges server match records into the local online match. Records for another match or older than
 * the local version are ignored, while newer commands wait in incoming, sorted by version without
 * duplicates.
 */
#include "zorv_game/screen/core/online_match.hpp"

#include <algorithm>

#include "zorv_game/net/wire.hpp"

namespace zorv_game::screen::online {
namespace {

std::optional<double> read_time(const std::optional<std::string>& text) {
    return text ? net::wire::unix_seconds(*text) : std::nullopt;
}

}  // namespace

void OnlineMatch::take_ready(const zorv_server_api::Match& record) {
    if (record.id != id || record.version < version) return;
    ready = record.readyProfileIds;
    // A record with no readable act deadline leaves the known one in place.
    if (auto deadline = read_time(record.actDeadline)) act_deadline = deadline;
}

void OnlineMatch::take_turn(const zorv_server_api::Match& record) {
    if (record.id != id || record.version < version) return;
    // Unlike the act deadline, this is overwritten even when empty, so a record without one clears
    // it.
    turn_deadline = read_time(record.turnDeadline);
    turn_version = record.version;
}

void OnlineMatch::accept(zorv_server_api::MatchCommand command, zorv_server_api::MatchState state,
                         std::int64_t at_version) {
    // With version 5 and 6 and 8 queued, 5 and 8 are dropped and 7 goes between.
    if (at_version <= version) return;
    if (std::any_of(incoming.begin(), incoming.end(), [&](const Incoming& i) { return i.version == at_version; })) return;
    // After the last entry not newer: the same place a stable sort would give.
    const auto at = std::upper_bound(incoming.begin(), incoming.end(), at_version,
                                     [](std::int64_t v, const Incoming& i) { return v < i.version; });
    incoming.insert(at, Incoming{std::move(command), std::move(state), at_version});
}

}  // namespace zorv_game::screen::online
