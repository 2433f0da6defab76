/*
 * Plans a match from a lobby, starts it, and opens the lobby again when the match ends. start
 * reads the lobby, asks why_not_start, builds the plan with match_of and hands it to the runner;
 * the plan's after_stored hook marks the lobby inside the transaction that stores the match. When
 * the match finishes, the hook set by install reopens the lobby with its players marked away.
 * return_verb clears that mark for each player, and does the reopening itself if the hook did not.
 */
#include "api/lobbies/lobby.hpp"

namespace zorv_server::lobbies {

// ---- the match ------------------------------------------------------------------------------

std::expected<matches::NewMatch, ApiError> match_of(store::Tx& tx, const api::Lobby& lobby) {
    matches::NewMatch plan;
    plan.kind = "lobby";
    plan.lobby_id = lobby.id;
    // A seed text that does not read as a number counts as 0, so planning goes on.
    plan.seed = seed_of(lobby.map.seed).value_or(0);
    // The draws have their own generator derived from the seed, so the same lobby seed gives the
    // same random mode and map.
    rules::SplitMix64 draws{plan.seed ^ 0x6c6f626279ull};
    const auto mode_pick = mode_choice(lobby.mode);
    const auto map_pick = map_choice(lobby.map.id);
    if (!mode_pick || !map_pick)
        return std::unexpected(refused(!mode_pick ? mode_pick.error() : map_pick.error()));
    // The argument of value_or is evaluated even when the mode is fixed, so the first number is
    // always spent on the mode and the second on the map. Fixing the mode therefore does not
    // change which map a seed draws. A draw of 13 gives 13 % 5 = 3.
    const auto mode = mode_pick->value.value_or(static_cast<rules::Mode>(draws.next() % 5));
    const auto map = map_pick->value.value_or(static_cast<rules::Map>(draws.next() % 4));
    auto settings = checked(lobby, mode);
    if (!settings) return std::unexpected(settings.error());
    const auto fields = board_fields(lobby);
    // The board fields are adapted through for_random_map only when the map was drawn, not when
    // the host picked it.
    const auto board = map_pick->value ? fields.board(map) : fields.for_random_map().board(map);
    if (!board) return std::unexpected(refused(board.error()));

    // Not clamped here, as it must equal the number of squads built below; start has already
    // checked it with why_not_start.
    const std::size_t squads = lobby.seats.size();
    const auto side = static_cast<std::int8_t>(rules::Size::recommended(squads));
    const auto width = lobby.map.autoSize ? side : static_cast<std::int8_t>(lobby.map.width);
    const auto height = lobby.map.autoSize ? side : static_cast<std::int8_t>(lobby.map.height);
    std::vector<std::array<rules::Kind, 3>> kinds;
    for (const auto& seat : lobby.seats) {
        // Either no squad, or ids that squad_kinds cannot turn into three kinds, stops the plan.
        // Past this test seat.squad is known to be set.
        const auto k = seat.squad ? play::squad_kinds(seat.squad->botDefinitionIds) : std::nullopt;
        if (!k)
            return std::unexpected(
                ApiError{409, "no_squad", fmt::format("{} has no squad to play.", seat.name)});
        kinds.push_back(*k);

        matches::NewSeat s;
        // Teams follow the seat index, and kinds is filled in seat order, so entry i belongs to
        // team i.
        s.record.team = seat.index;
        s.record.name = seat.name;
        s.record.primaryColor = seat.primaryColor.value_or("");
        s.record.secondaryColor = seat.secondaryColor.value_or("");
        s.record.seatId = seat.id;
        s.record.squadId = seat.squad->id;
        if (is(seat, api::SeatKind::Ai)) {
            s.record.ai = true;
            // A computer is recorded under the shared computer id, not under the host who added
            // it.
            s.record.controllerProfileId = std::string(play::kComputerId);
            s.computer = true;
            s.difficulty = play::difficulty_of(seat.aiDifficulty.value_or(""));
        } else {
            s.record.controllerProfileId = seat.controllerProfileId;
            // A guest keeps only its controller's id. The profile and account are recorded for
            // players alone, so a guest is not mistaken for a second seat of that player.
            if (is(seat, api::SeatKind::Player)) {
                s.record.profileId = seat.profileId;
                if (const auto p = tx.profile(seat.controllerProfileId)) s.account_id = p->accountId;
            }
        }
        plan.seats.push_back(std::move(s));
    }
    auto m = rules::Match::generate(map, width, height, plan.seed, squads, *settings, *board);
    m = rules::Match::with_mode(rules::Match::with_squads(std::move(m), kinds), mode);
    // The match is turned into its state and read back, so the plan holds exactly what the stored
    // form can carry. Failing here is an error in the program, not in the host's settings, hence
    // the throw.
    auto canonical = wire::from_state(wire::to_state(m));
    if (!canonical)
        throw std::logic_error("a lobby's match does not read back from its state: " + canonical.error());
    plan.match = std::move(*canonical);
    plan.turn_seconds = lobby.turnSeconds;
    plan.act_wait_seconds = lobby.actWaitSeconds;
    plan.upgrade_wait_seconds = lobby.upgradeWaitSeconds;
    return plan;
}

// Gives the first reason found, seat by seat. It relies on the flags from the last save, and a
// seat without a squad is also caught here, because its squadWithinBounds is false.
std::optional<ApiError> why_not_start(const api::Lobby& lobby) {
    if (!is(lobby, api::LobbyStatus::Open)) return lobby.in_match() ? kInMatch : kClosed;
    if (lobby.seats.size() < kFewestSeats || lobby.seats.size() > kMostSeats)
        return ApiError{409, "cannot_start", "A match needs 2 to 6 seats."};
    for (const auto& seat : lobby.seats) {
        if (seat.away)
            return ApiError{409, "cannot_start",
                            fmt::format("{} has not returned from the last match.", seat.name)};
        if (!seat.squadWithinBounds)
            return ApiError{409, "cannot_start",
                            fmt::format("{}'s squad is outside the lobby's rating bounds.", seat.name)};
    }
    return std::nullopt;
}

// Changes the lobby in memory only; the caller has to store it. The new seed lets the next random
// mode and map differ, and only players are marked away, as guests and computers do not return by
// themselves.
void reopen(api::Lobby& lobby) {
    lobby.status = std::string(api::wire_text(api::LobbyStatus::Open));
    lobby.matchId.reset();
    lobby.map.seed = std::to_string(play::fresh_seed());
    for (auto& seat : lobby.seats)
        if (is(seat, api::SeatKind::Player)) seat.away = true;
}

void install(matches::Runner& runner, store::Store& store, live::Relay& relay) {
    // The hook holds the store and relay by reference, so both must live as long as the runner may
    // call it.
    runner.on_finished([&store, &relay](const api::Match& match) {
        if (match.kind != "lobby" || !match.lobbyId) return;
        std::optional<api::Lobby> told;
        for (int attempt = 0; attempt < 3 && !told; ++attempt) {
            try {
                auto tx = store.begin(store::Mode::Write);
                auto lobby = load(*tx, *match.lobbyId);
                // Comparing the match id keeps a late notice for an old match from reopening a
                // lobby that has since started another.
                if (!lobby || !lobby->in_match() || lobby->matchId != match.id) return;
                reopen(*lobby);
                refresh(*tx, *lobby);
                // Repeats the steps of save, which needs a Call and there is none here; the event
                // is posted through the relay in the same transaction.
                const std::int64_t before = lobby->version;
                lobby->version = before + 1;
                lobby->updatedAt = match.updatedAt;
                if (!tx->update_lobby(row_of(*lobby), before)) return;
                relay.post(*tx, channel(lobby->id), event(api::live_type::lobby, *lobby));
                tx->commit();
                // Set only after the commit, so a Busy thrown anywhere before it leads to another
                // attempt, up to three.
                told = std::move(*lobby);
            } catch (const store::Busy&) {
            } catch (const store::Failure& e) {
                // The lobby stays in its match; a player's return reopens it.
                engine::log::error(kLogTarget, "lobby {}: the end of match {} was not kept: {}",
                                   *match.lobbyId, match.id, e.what());
                return;
            }
        }
        if (!told) {
            engine::log::warn(kLogTarget, "lobby {}: the database stayed busy at the end of match {}",
                              *match.lobbyId, match.id);
            return;
        }
    });
}

// Read in the request's snapshot, the lobby is marked in the write that stores its match, as
// the version read: a lobby changed meanwhile (a second start, a seat taken or left) is read
// again, so a second start cannot make a second match.
Reply start(Call& call) {
    // Thrown inside the after_stored hook to get out of create, and caught only in this function,
    // so it means "read the lobby again" and nothing else.
    struct Moved {};
    constexpr int kTries = 3;
    for (int attempt = 0;; ++attempt) {
        auto asked = members_lobby(call);
        if (!asked) return std::unexpected(asked.error());
        const api::Profile& host = asked->profile;
        const api::Lobby& lobby = asked->lobby;
        if (lobby.hostProfileId != host.id) return std::unexpected(kNotHost);
        if (const auto refusal = why_not_start(lobby)) return std::unexpected(*refusal);
        auto plan = match_of(call.tx(), lobby);
        if (!plan) return std::unexpected(plan.error());
        // Ends the request's own transaction before the runner stores the match in another one.
        call.commit();

        // After the match is stored and told, so the lobby's link hears of it first.
        plan->after_stored = [&](store::Tx& tx, const api::Match& match) {
            auto current = load(tx, lobby.id);
            // If the plan was built from version 7 and the lobby is now at 8, its seats or
            // settings may differ from the plan, so the match must not be kept.
            if (!current || current->version != lobby.version) throw Moved{};
            current->status = std::string(api::wire_text(api::LobbyStatus::MatchInProgress));
            current->matchId = match.id;
            refresh(tx, *current);
            const std::int64_t before = current->version;
            current->version = before + 1;
            current->updatedAt = rfc3339(call.clock.now());
            if (!tx.update_lobby(row_of(*current), before)) throw Moved{};
            call.runner->relay().post(tx, channel(lobby.id), event(api::live_type::lobby, *current));
        };
        try {
            auto made = call.runner->create(std::move(*plan));
            if (!made) return std::unexpected(made.error());
            return Response::json(json::write(*made), 201);
        } catch (const Moved&) {
            // Attempts count from 0, so the third Moved in a row ends in Busy.
            if (attempt + 1 >= kTries) throw store::Busy("a lobby kept moving on while its match started");
        }
    }
}

Reply return_verb(Call& call) {
    auto asked = members_lobby(call);
    if (!asked) return std::unexpected(asked.error());
    const api::Profile& profile = asked->profile;
    api::Lobby& lobby = asked->lobby;
    if (lobby.in_match()) {
        // The end-of-match hook may not have run (the server stopped in between): a match
        // stored as finished reopens the lobby here.
        const auto match = lobby.matchId ? call.tx().match(*lobby.matchId) : std::nullopt;
        // Only a stored match that is still running refuses the return. A lobby whose match id is
        // unset or no longer found is reopened too, rather than staying stuck.
        if (match && !match->finished) return std::unexpected(kNotReturning);
        reopen(lobby);
    }
    // Must come after reopen, which marks every player away, the caller included. A host who is
    // not playing has no seat to clear, but the lobby is still saved.
    if (auto* seat = seat_of(lobby, profile.id)) seat->away = false;
    save(call, lobby);
    return written(lobby);
}

}  // namespace zorv_server::lobbies
