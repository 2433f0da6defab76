/*
 * Builds seats for players, guests and computers, and handles the requests that add, remove or
 * change one. Each handler loads the lobby through members_lobby, refuses it while a match is on,
 * checks the caller's right to the seat, edits the seats in memory and ends with save and written.
 * New seats leave their index and bounds flags unset, because save refreshes them. Rights rest on
 * controllerProfileId, which for a guest or computer is the profile that added it.
 */
#include "api/lobbies/lobby.hpp"

namespace zorv_server::lobbies {

namespace {

struct SeatCreate {
    std::string kind;
};
// Each field is optional to the parser; update_seat is what demands exactly one of them.
struct SeatChange {
    std::optional<std::string> aiDifficulty;
    std::optional<bool> randomSquad;
    std::optional<std::string> squadId;
};

constexpr auto kSeatCreate =
    json::record<SeatCreate>("SeatCreate", json::required("kind", &SeatCreate::kind));
constexpr auto kSeatChange = json::record<SeatChange>(
    "SeatChange", json::optional("aiDifficulty", &SeatChange::aiDifficulty),
    json::optional("randomSquad", &SeatChange::randomSquad), json::optional("squadId", &SeatChange::squadId));

bool read_json(json::Reader& in, SeatCreate& out) { return json::read_record(in, out, kSeatCreate); }
bool read_json(json::Reader& in, SeatChange& out) { return json::read_record(in, out, kSeatChange); }

}  // namespace

// ---- seats ----------------------------------------------------------------------------------

std::pair<std::string, std::string> free_colors(const api::Lobby& lobby) {
    // Only the two colours are filled in, with an unset one passed as an empty string.
    std::vector<play::Seat> taken;
    for (const auto& s : lobby.seats) {
        play::Seat seat;
        seat.record.primaryColor = s.primaryColor.value_or("");
        seat.record.secondaryColor = s.secondaryColor.value_or("");
        taken.push_back(std::move(seat));
    }
    return play::free_colors(taken);
}

// The profile is both controller and player here. Removing by controller therefore takes the
// player's own seat together with their guests. The squad stays unset if they have no default one.
api::Seat player_seat(store::Tx& tx, const api::Profile& profile) {
    api::Seat seat;
    seat.id = new_id();
    seat.kind = std::string(api::wire_text(api::SeatKind::Player));
    seat.controllerProfileId = profile.id;
    seat.profileId = profile.id;
    seat.name = profile.handle;
    seat.primaryColor = profile.primaryColor;
    seat.secondaryColor = profile.secondaryColor;
    seat.squad = default_squad(tx, profile.id);
    return seat;
}

std::size_t count_of(const api::Lobby& lobby, api::SeatKind kind) {
    return static_cast<std::size_t>(std::count_if(lobby.seats.begin(), lobby.seats.end(),
                                                  [&](const api::Seat& s) { return is(s, kind); }));
}

// Leaves profileId unset, since nobody's own profile sits here. The lobby is read before the new
// seat joins it, so the colours and the number are worked out from the seats already there.
api::Seat controlled_seat(store::Tx& tx, const api::Lobby& lobby, const api::Profile& controller,
                          api::SeatKind kind) {
    api::Seat seat;
    seat.id = new_id();
    seat.kind = std::string(api::wire_text(kind));
    seat.controllerProfileId = controller.id;
    const auto [primary, secondary] = free_colors(lobby);
    seat.primaryColor = primary;
    seat.secondaryColor = secondary;
    // Each kind is numbered on its own: with one computer and two guests seated, the next guest is
    // "Guest 3" and the next computer "Computer 2".
    const std::size_t nth = count_of(lobby, kind) + 1;
    if (kind == api::SeatKind::Ai) {
        seat.name = fmt::format("Computer {}", nth);
        seat.aiDifficulty = controller.defaultAiDifficulty;
        // A random squad is drawn against this lobby's bounds, while a default squad is taken as
        // it is, inside them or not.
        seat.squad = controller.defaultAiSquad == kRandom ? std::optional(random_squad(lobby))
                                                          : default_squad(tx, controller.id);
    } else {
        seat.name = fmt::format("Guest {}", nth);
        seat.squad = default_squad(tx, controller.id);
    }
    return seat;
}

// Points into the seats vector, so it must not be used after a seat is added or erased.
api::Seat* find_seat(api::Lobby& lobby, std::string_view id) {
    const auto found =
        std::find_if(lobby.seats.begin(), lobby.seats.end(), [&](const api::Seat& s) { return s.id == id; });
    return found == lobby.seats.end() ? nullptr : &*found;
}

// The kind is tested as well as the profile, so only the seat the player holds in person is found,
// not the guests and computers they control. It is null for a host who is not playing.
api::Seat* seat_of(api::Lobby& lobby, std::string_view profile_id) {
    const auto found = std::find_if(lobby.seats.begin(), lobby.seats.end(), [&](const api::Seat& s) {
        return is(s, api::SeatKind::Player) && s.profileId == profile_id;
    });
    return found == lobby.seats.end() ? nullptr : &*found;
}

// The host adds computer seats; anyone seated adds a guest, who plays from their machine.
Reply add_seat(Call& call) {
    auto body = read_body<SeatCreate>(call.request);
    if (!body) return std::unexpected(body.error());
    api::SeatKind kind{};
    if (body->kind == api::wire_text(api::SeatKind::Guest))
        kind = api::SeatKind::Guest;
    else if (body->kind == api::wire_text(api::SeatKind::Ai))
        kind = api::SeatKind::Ai;
    else
        return std::unexpected(kBadKind);
    auto asked = members_lobby(call);
    if (!asked) return std::unexpected(asked.error());
    const api::Profile& adder = asked->profile;
    api::Lobby& lobby = asked->lobby;
    if (lobby.in_match()) return std::unexpected(kInMatch);
    // The two kinds need different rights. Hosting is enough for a computer, while a guest needs
    // the adder to have a player seat, so a host who is not playing can add computers but no
    // guests.
    if (kind == api::SeatKind::Ai && lobby.hostProfileId != adder.id) return std::unexpected(kNotHost);
    if (kind == api::SeatKind::Guest && !seat_of(lobby, adder.id)) return std::unexpected(kNotSeated);
    if (lobby.seats.size() >= kMostSeats) return std::unexpected(kFull);
    lobby.seats.push_back(controlled_seat(call.tx(), lobby, adder, kind));
    save(call, lobby);
    return written(lobby);
}

// The host removes any seat, a player the seats they control.
Reply remove_seat(Call& call) {
    auto asked = members_lobby(call);
    if (!asked) return std::unexpected(asked.error());
    const api::Profile& caller = asked->profile;
    api::Lobby& lobby = asked->lobby;
    if (lobby.in_match()) return std::unexpected(kInMatch);
    const auto* seat = find_seat(lobby, call.params[1]);
    if (seat == nullptr) return std::unexpected(kNoSeat);
    // The host passes for every seat; others pass for their own and for those of the guests they
    // brought.
    if (lobby.hostProfileId != caller.id && seat->controllerProfileId != caller.id)
        return std::unexpected(kNotYourSeat);
    // Copied now: the erasing below moves the seats behind this one into its place.
    const std::string id = seat->id;
    const std::optional<std::string> player =
        is(*seat, api::SeatKind::Player) ? seat->profileId : std::optional<std::string>{};
    seat = nullptr;
    if (player) {
        // The host's own seat is the host not playing; anyone else's leaves the lobby with it.
        if (*player == lobby.hostProfileId) {
            // Only this one seat goes. The host's guests and computers stay, and so does the
            // host's membership, which lets them go on running the lobby.
            lobby.hostPlaying = false;
        } else {
            // Membership in storage and the seats are two records of the same thing, so both are
            // cleared. The seats go by controller, which takes the player's guests too.
            call.tx().unseat_from_lobby(*player);
            std::erase_if(lobby.seats, [&](const api::Seat& s) { return s.controllerProfileId == *player; });
        }
    }
    // Finds nothing when a player other than the host was removed above; it does the work for
    // guests, computers and the host's own seat.
    std::erase_if(lobby.seats, [&](const api::Seat& s) { return s.id == id; });
    save(call, lobby);
    // The host is still a member after giving up their seat, so their links are kept.
    if (player && *player != lobby.hostProfileId) end_member_links(call, lobby.id, *player);
    return written(lobby);
}

Reply update_seat(Call& call) {
    auto body = read_body<SeatChange>(call.request);
    if (!body) return std::unexpected(body.error());
    // Counts the fields that are present, not their values: randomSquad set to false is still one
    // change, and sent with a squadId it makes two and is refused.
    const int changes = (body->squadId ? 1 : 0) + (body->randomSquad ? 1 : 0) + (body->aiDifficulty ? 1 : 0);
    if (changes != 1) return std::unexpected(kOneChange);
    // The host edits every seat; a player only the seat they play.
    auto asked = members_lobby(call);
    if (!asked) return std::unexpected(asked.error());
    auto& lobby = asked->lobby;
    if (lobby.in_match()) return std::unexpected(kInMatch);
    auto* seat = find_seat(lobby, call.params[1]);
    if (seat == nullptr) return std::unexpected(kNoSeat);
    // The test is on the controller, so a player may also edit the seats of their guests.
    if (lobby.hostProfileId != asked->profile.id && seat->controllerProfileId != asked->profile.id)
        return std::unexpected(kNotYourSeat);
    if (body->squadId) {
        // Squads come from the hangar of whoever plays the seat: the host's for guests and
        // computers, the player's own otherwise.
        const auto squad = call.tx().squad(seat->controllerProfileId, *body->squadId);
        if (!squad) return std::unexpected(kNotTheirSquad);
        seat->squad = seat_squad(*squad);
    } else if (body->randomSquad) {
        // False passes and leaves the squad as it was, though the lobby is still saved with a new
        // version.
        if (*body->randomSquad) seat->squad = random_squad(lobby);
    } else {
        // The kind of seat is checked before the value, so a player's or guest's seat is refused
        // whatever difficulty was sent.
        if (!is(*seat, api::SeatKind::Ai)) return std::unexpected(kNotComputer);
        if (std::find(std::begin(kDifficulties), std::end(kDifficulties), *body->aiDifficulty) ==
            std::end(kDifficulties))
            return std::unexpected(kBadDifficulty);
        seat->aiDifficulty = *body->aiDifficulty;
    }
    // A squad outside the bounds is not refused here: save marks the seat through refresh, and
    // why_not_start later holds back the match.
    save(call, lobby);
    return written(lobby);
}

}  // namespace zorv_server::lobbies
