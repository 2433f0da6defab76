/*
 * Keeps a lobby as one JSON record with a few columns copied out of it, and works out the fields
 * that follow from its seats and bounds. A handler gets the lobby through members_lobby or
 * hosts_lobby, changes the copy in memory and passes it to save, which refreshes the derived
 * fields, raises the version, writes the row and queues the live event. The version read is handed
 * to the update, so two writers cannot both build on the same record. Leaving and closing clear
 * the membership in storage first, then go through the same save.
 */
#include "api/lobbies/lobby.hpp"

namespace zorv_server::lobbies {

// ---- the stored lobby -----------------------------------------------------------------------

bool is(const api::Lobby& lobby, api::LobbyStatus status) { return lobby.status == api::wire_text(status); }
bool is(const api::Seat& seat, api::SeatKind kind) { return seat.kind == api::wire_text(kind); }

std::optional<api::Lobby> load(store::Tx& tx, std::string_view id) {
    const auto row = tx.lobby(id);
    if (!row) return std::nullopt;
    auto lobby = json::read<api::Lobby>(row->record);
    // A row that exists but cannot be parsed throws, so it is never taken for a missing lobby,
    // which the callers answer with kNoLobby.
    if (!lobby) throw store::Failure(fmt::format("lobby {} does not read back: {}", row->id, lobby.error()));
    return std::move(*lobby);
}

// The columns and the JSON come from the same object, so the version and status must be set before
// this is called.
store::LobbyRow row_of(const api::Lobby& lobby) {
    return {lobby.id, lobby.code, lobby.status, lobby.hostProfileId, lobby.version, json::write(lobby)};
}

std::string event(std::string_view type, const api::Lobby& lobby) {
    api::LiveEvent e;
    e.type = std::string(type);
    e.lobby = lobby;
    return json::write(e);
}

void tell(Call& call, std::string_view lobby_id, std::string text) {
    call.publish_after_commit(channel(lobby_id), std::move(text));
}

// ---- bounds ---------------------------------------------------------------------------------

std::optional<std::int32_t> combined(const std::vector<std::string>& ids) {
    // Refusing an empty list here also keeps the division below from dividing by zero.
    if (ids.empty() || ids.size() > kMostRobots) return std::nullopt;
    double stars = 0;
    for (const auto& id : ids) {
        const auto* definition = catalogue::find(id);
        // One unknown id voids the whole rating; leaving it out would shift the average of the
        // rest.
        if (definition == nullptr) return std::nullopt;
        stars += definition->stars;
    }
    // The rating is the mean, not the sum: robots of 2, 3 and 4 stars give 3.0, which half_stars
    // then converts.
    return api::half_stars(stars / static_cast<double>(ids.size()));
}

// A bound of zero or less means no bound, and both ends are inclusive: with a minimum of 6 and a
// maximum of 0, a rating of 6 or more passes.
bool within(const api::Lobby& lobby, std::int32_t half_stars) {
    return (lobby.minSquadHalfStars <= 0 || half_stars >= lobby.minSquadHalfStars) &&
           (lobby.maxSquadHalfStars <= 0 || half_stars <= lobby.maxSquadHalfStars);
}

bool squad_within(const api::Lobby& lobby, const std::optional<api::SeatSquad>& squad) {
    // A seat without a squad fails even when the lobby sets no bounds, and that is what later
    // stops the match from starting.
    if (!squad) return false;
    const auto rating = combined(squad->botDefinitionIds);
    return rating && within(lobby, *rating);
}

// Asks whether some squad of one to three robots from this hangar would meet the bounds. The inner
// loops start at the outer index, so each combination is tried once and a robot may be counted
// again: 2 and 4 stars allow 2+2+4, a mean of 2.67. Robots missing from the catalogue are skipped,
// and an empty hangar never fits, bounds or not.
bool hangar_within(const api::Lobby& lobby, const std::vector<api::Bot>& bots) {
    std::vector<double> stars;
    for (const auto& bot : bots)
        if (const auto* definition = catalogue::find(bot.definitionId)) stars.push_back(definition->stars);
    const auto fits = [&](double sum, int robots) { return within(lobby, api::half_stars(sum / robots)); };
    const std::size_t n = stars.size();
    for (std::size_t a = 0; a < n; ++a) {
        if (fits(stars[a], 1)) return true;
        for (std::size_t b = a; b < n; ++b) {
            if (fits(stars[a] + stars[b], 2)) return true;
            for (std::size_t c = b; c < n; ++c)
                if (fits(stars[a] + stars[b] + stars[c], 3)) return true;
        }
    }
    return false;
}

std::optional<std::uint64_t> seed_of(std::string_view text) {
    std::uint64_t seed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    // The whole text must be a number that fits 64 bits: "12x", "-1" and an empty text all give
    // nothing.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return seed;
}

// Draws whole squads, repeats allowed, until one meets the bounds. After kSquadDraws tries the
// last draw is returned even if it does not fit; refresh then marks the seat. The catalogue must
// hold at least one definition.
api::SeatSquad random_squad(const api::Lobby& lobby) {
    const auto& definitions = catalogue::definitions();
    api::SeatSquad squad;
    squad.name = std::string(kRandomSquadName);
    for (int draw = 0; draw < kSquadDraws; ++draw) {
        squad.botDefinitionIds.clear();
        for (std::size_t i = 0; i < kMostRobots; ++i)
            squad.botDefinitionIds.push_back(
                definitions[randombytes_uniform(static_cast<std::uint32_t>(definitions.size()))].id);
        if (squad_within(lobby, squad)) break;
    }
    return squad;
}

api::SeatSquad seat_squad(const api::Squad& squad) { return {squad.botDefinitionIds, squad.id, squad.name}; }

std::optional<api::SeatSquad> default_squad(store::Tx& tx, std::string_view profile_id) {
    for (const auto& s : tx.squads(profile_id))
        if (s.default_) return seat_squad(s);
    return std::nullopt;
}

// Recomputes what follows from the seats, bounds and mode, so it has to run after any change to
// them. Indexes are renumbered by position, which closes the gaps left by removed seats.
void refresh(store::Tx& tx, api::Lobby& lobby) {
    std::unordered_map<std::string, bool> hangars;
    for (std::size_t i = 0; i < lobby.seats.size(); ++i) {
        auto& seat = lobby.seats[i];
        seat.index = static_cast<std::int32_t>(i);
        seat.squadWithinBounds = squad_within(lobby, seat.squad);
        // Guests and computers share their controller's hangar, so it is read once per controller
        // rather than once per seat.
        auto [held, fresh] = hangars.try_emplace(seat.controllerProfileId, false);
        if (fresh) held->second = hangar_within(lobby, tx.bots(seat.controllerProfileId));
        seat.hangarMeetsBounds = held->second;
    }
    // A lobby with fewer seats than kFewestSeats is sized as if it had that many.
    const std::size_t squads = std::clamp(lobby.seats.size(), kFewestSeats, kMostSeats);
    if (lobby.map.autoSize) lobby.map.width = lobby.map.height = rules::Size::recommended(squads);
    // The automatic score follows the mode and the number of seats. A mode that does not parse
    // counts as Elimination, and a mode without a score to win stores 0.
    if (lobby.scoreToWinAuto) {
        const auto mode = wire::parse_mode_choice(lobby.mode);
        const auto defaults = rules::Settings::lobby_defaults(
            mode ? *mode : rules::ModeChoice::one(rules::Mode::Elimination), squads);
        lobby.scoreToWin = static_cast<std::int32_t>(defaults.score_to_win.value_or(0));
    }
}

void save(Call& call, api::Lobby& lobby) {
    auto& tx = call.tx();
    refresh(tx, lobby);
    const std::int64_t before = lobby.version;
    lobby.version = before + 1;
    lobby.updatedAt = rfc3339(call.clock.now());
    // The update is made against the version that was read. If another writer got there first this
    // throws before any event is queued.
    if (!tx.update_lobby(row_of(lobby), before))
        throw store::Failure(fmt::format("lobby {} moved on in storage", lobby.id));
    tell(call, lobby.id, event(api::live_type::lobby, lobby));
}

// ---- who asks -------------------------------------------------------------------------------

std::expected<api::Profile, ApiError> caller_profile(Call& call) {
    auto profile = call.tx().profile_of_account(call.caller->account_id);
    if (!profile) return std::unexpected(kNoProfile);
    return std::move(*profile);
}

std::expected<Asked, ApiError> members_lobby(Call& call) {
    auto profile = caller_profile(call);
    if (!profile) return std::unexpected(profile.error());
    auto& tx = call.tx();
    auto lobby = load(tx, call.params[0]);
    if (!lobby) return std::unexpected(kNoLobby);
    // Membership is read from storage, not from the seats, so a host who is not playing still
    // counts as a member.
    if (tx.lobby_of(profile->id) != lobby->id) return std::unexpected(kNotSeated);
    return Asked{std::move(*profile), std::move(*lobby)};
}

std::expected<Asked, ApiError> hosts_lobby(Call& call) {
    auto asked = members_lobby(call);
    if (!asked) return asked;
    if (asked->lobby.hostProfileId != asked->profile.id) return std::unexpected(kNotHost);
    if (asked->lobby.in_match()) return std::unexpected(kInMatch);
    return asked;
}

Reply written(const api::Lobby& lobby, int status) {
    return Response::json(json::write(lobby), status);
}

// ---- leaving --------------------------------------------------------------------------------

void close(Call& call, api::Lobby& lobby) {
    // The status is set before save so that both the stored record and the event carry it. The
    // seats stay in the record.
    lobby.status = std::string(api::wire_text(api::LobbyStatus::Closed));
    call.tx().empty_lobby(lobby.id);
    save(call, lobby);
    tell(call, lobby.id, event(api::live_type::lobby_closed, lobby));
    call.end_links(live::Ending::whole(channel(lobby.id)));
}

void end_member_links(Call& call, std::string_view lobby_id, std::string_view profile_id) {
    if (const auto profile = call.tx().profile(profile_id))
        call.end_links(live::Ending::member(profile->accountId, channel(lobby_id)));
}

void leave(Call& call, api::Lobby& lobby, std::string_view profile_id) {
    // A lobby does not outlive its host's leaving: it closes for everyone.
    if (lobby.hostProfileId == profile_id) return close(call, lobby);
    // A player's guests go with them.
    call.tx().unseat_from_lobby(profile_id);
    std::erase_if(lobby.seats, [&](const api::Seat& s) { return s.controllerProfileId == profile_id; });
    save(call, lobby);
    end_member_links(call, lobby.id, profile_id);
}

std::expected<void, ApiError> make_room(Call& call, std::string_view profile_id, std::string_view next_id,
                                        bool leave_flag) {
    const auto held = current(call.tx(), profile_id);
    // Nothing to do for a profile in no lobby, or already in the one it wants to enter. Otherwise
    // the caller must have agreed to leave.
    if (!held || *held == next_id) return {};
    if (!leave_flag) return std::unexpected(kElsewhere);
    return leave_current(call, profile_id);
}

}  // namespace zorv_server::lobbies
