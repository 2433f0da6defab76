/*
 * Turns a lobby's settings into the forms the rules and settings files take, checks them, and
 * handles the host's update. An update is applied to the lobby in memory, refreshed, checked as a
 * whole and only then saved, so a refused combination leaves the stored lobby unchanged. checked
 * runs the plain range tests before it builds the map and mode files, because those conversions
 * narrow the numbers. The same check runs again when a match is planned, then with the mode that
 * was drawn.
 */
#include "api/lobbies/lobby.hpp"

namespace zorv_server::lobbies {

// ---- settings -------------------------------------------------------------------------------

std::optional<std::uint32_t> count(std::int32_t value) {
    // A negative count becomes an absent one instead of wrapping: -1 gives nothing, where a bare
    // cast would give 4294967295.
    if (value < 0) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// Out-of-range numbers are dropped here without an error, leaving their fields unset. A caller
// that must refuse them has to run out_of_reach first, as checked does.
wire::SettingsFields settings_fields(const api::Lobby& lobby) {
    wire::SettingsFields fields;
    if (lobby.creatures >= 0) fields.creatures = static_cast<std::uint64_t>(lobby.creatures);
    fields.score_to_win = count(lobby.scoreToWin);
    fields.round_limit = count(lobby.roundLimit);
    fields.respawns = lobby.respawns;
    fields.respawn_rounds = count(lobby.respawnRounds);
    // The field holds eight bits: 300 would turn into 44 if it were cast, so it is left unset.
    if (lobby.areaSize && *lobby.areaSize >= 0 && *lobby.areaSize <= 255)
        fields.area_size = static_cast<std::uint8_t>(*lobby.areaSize);
    fields.step_resets_flag = lobby.stepResetsFlag;
    fields.flags_reset_with_time = lobby.flagsResetWithTime;
    fields.flag_reset_rounds = count(lobby.flagResetRounds);
    fields.flag_home_to_score = lobby.flagHomeToScore;
    fields.area_moves = lobby.areaMoves;
    fields.area_move_rounds = count(lobby.areaMoveRounds);
    fields.tower_health = count(lobby.towerHealth);
    fields.tower_eliminates = lobby.towerEliminates;
    return fields;
}

wire::BoardFields board_fields(const api::Lobby& lobby) {
    return {lobby.disabledCreatures, lobby.stream, lobby.terrain};
}

wire::Parsed<rules::ModeChoice> mode_choice(std::string_view text) {
    // The random choice is taken out before parsing, and comes back as a choice with no fixed
    // mode; the mode is drawn when the match is planned.
    if (text == kRandom) return rules::ModeChoice::random();
    const auto mode = wire::parse_mode(text);
    if (!mode) return std::unexpected(mode.error());
    return rules::ModeChoice::one(*mode);
}

wire::Parsed<rules::MapChoice> map_choice(std::string_view text) {
    if (text == kRandom) return rules::MapChoice::random();
    const auto map = wire::parse_map(text);
    if (!map) return std::unexpected(map.error());
    return rules::MapChoice::one(*map);
}

ApiError refused(std::string sentence) { return {422, "invalid_settings", std::move(sentence)}; }

// The casts expect numbers that have passed out_of_reach: a side of 200 would become -56 and a
// creature count of -1 a huge unsigned one.
files::MapSettingsFile map_file(const api::Lobby& lobby, rules::MapChoice choice) {
    auto file = files::MapSettingsFile::defaults(choice);
    file.auto_size = lobby.map.autoSize;
    file.width = static_cast<std::int8_t>(lobby.map.width);
    file.height = static_cast<std::int8_t>(lobby.map.height);
    file.stream = lobby.stream;
    file.terrain = lobby.terrain;
    file.creatures = static_cast<std::uint64_t>(lobby.creatures);
    file.disabled_creatures = lobby.disabledCreatures;
    return file;
}

files::ModeSettingsFile mode_file(const api::Lobby& lobby, rules::ModeChoice choice) {
    auto file = files::ModeSettingsFile::defaults(choice);
    const auto fields = settings_fields(lobby);
    // An automatic score is left out of the file rather than written as the number refresh worked
    // out.
    file.score_to_win = lobby.scoreToWinAuto ? std::nullopt : fields.score_to_win;
    file.round_limit = fields.round_limit;
    file.respawns = fields.respawns;
    file.respawn_rounds = fields.respawn_rounds;
    file.act_wait_seconds = count(lobby.actWaitSeconds);
    file.upgrade_wait_seconds = count(lobby.upgradeWaitSeconds);
    file.turn_seconds = count(lobby.turnSeconds);
    file.min_squad_half_stars = count(lobby.minSquadHalfStars);
    file.max_squad_half_stars = count(lobby.maxSquadHalfStars);
    // With a random mode the flag, area and tower fields keep the file's defaults, as they belong
    // to particular modes and none is chosen yet. The shared fields above are still carried over.
    if (choice.is_random()) return file;
    file.flag_reset_rounds = fields.flag_reset_rounds;
    file.step_resets_flag = fields.step_resets_flag;
    file.flags_reset_with_time = fields.flags_reset_with_time;
    file.flag_home_to_score = fields.flag_home_to_score;
    file.area_size = fields.area_size;
    file.area_moves = fields.area_moves;
    file.area_move_rounds = fields.area_move_rounds;
    file.tower_health = fields.tower_health;
    file.tower_eliminates = fields.tower_eliminates;
    return file;
}

// Gives the sentence for the first number out of range, or nothing when all pass. These tests come
// before the narrowing casts in map_file and settings_fields, which would hide a bad number by
// wrapping or dropping it. An unset area size is tested as kSmallestArea.
std::optional<std::string> out_of_reach(const api::Lobby& lobby) {
    const std::pair<std::string_view, std::int32_t> counts[] = {
        {"score to win", lobby.scoreToWin},
        {"round limit", lobby.roundLimit},
        {"rounds until respawn", lobby.respawnRounds},
        {"rounds until flag reset", lobby.flagResetRounds},
        {"rounds until the area moves", lobby.areaMoveRounds},
        {"tower health", lobby.towerHealth},
        {"creature count", lobby.creatures},
        {"ready timer", lobby.actWaitSeconds},
        {"upgrade timer", lobby.upgradeWaitSeconds},
        {"turn timer", lobby.turnSeconds},
        {"minimum combined rating", lobby.minSquadHalfStars},
        {"maximum combined rating", lobby.maxSquadHalfStars},
        {"area size", lobby.areaSize.value_or(kSmallestArea)},
    };
    for (const auto& [name, value] : counts)
        if (value < 0) return fmt::format("a {} of {} is out of range", name, value);
    // The sides are tested even when the size is automatic, which is why refresh should have
    // filled them in first.
    for (const auto side : {lobby.map.width, lobby.map.height})
        if (side < kSmallestSide || side > kLargestSide)
            return fmt::format("a board side of {} is out of range; sides run from {} to {}", side,
                               kSmallestSide, kLargestSide);
    // Negative sizes were caught above; this is the upper end of the eight bits the area size is
    // later stored in.
    if (lobby.areaSize && *lobby.areaSize > 255)
        return fmt::format("area size {} is out of range", *lobby.areaSize);
    return std::nullopt;
}

std::expected<rules::Settings, ApiError> checked(const api::Lobby& lobby,
                                                 std::optional<rules::Mode> drawn) {
    const auto mode = mode_choice(lobby.mode);
    if (!mode) return std::unexpected(refused(mode.error()));
    const auto map = map_choice(lobby.map.id);
    if (!map) return std::unexpected(refused(map.error()));
    if (const auto sentence = out_of_reach(lobby)) return std::unexpected(refused(*sentence));
    // The range tests come first, then the files judge their own fields, then settings_for judges
    // the mode and squad count together. The first refusal is the one returned.
    if (const auto file = map_file(lobby, *map).validated(); !file)
        return std::unexpected(refused(file.error()));
    if (const auto file = mode_file(lobby, *mode).validated(); !file)
        return std::unexpected(refused(file.error()));
    // A lobby still waiting for players is checked as if it had kFewestSeats, so the host can
    // change settings before anyone joins.
    const std::size_t squads = std::clamp(lobby.seats.size(), kFewestSeats, kMostSeats);
    // A fixed mode wins over a drawn one. A random mode is checked as the drawn mode when a match
    // is planned, and as Elimination during an update, when nothing has been drawn.
    const rules::Mode played = mode->value.value_or(drawn.value_or(rules::Mode::Elimination));
    auto settings = settings_fields(lobby).settings_for(*mode, played, squads);
    if (!settings) return std::unexpected(refused(settings.error()));
    return std::move(*settings);
}

// The chosen map, its seed and the old sides are left alone; with the size automatic again,
// refresh overwrites the sides.
void reset_map(api::Lobby& lobby) {
    lobby.map.autoSize = true;
    lobby.creatures = kDefaultCreatures;
    lobby.stream = std::string(rules::wire_name(rules::StreamChoice::Enabled));
    lobby.terrain = std::string(rules::wire_name(rules::TerrainAmount::Heavy));
    lobby.disabledCreatures.clear();
}

// Takes its defaults from lobby.mode and the seat count, so a new mode must already be in place.
// It also clears the timers and rating bounds back to their defaults, not only the mode's own
// rules.
void reset_mode(api::Lobby& lobby) {
    const auto mode = wire::parse_mode_choice(lobby.mode);
    const auto d =
        rules::Settings::lobby_defaults(mode ? *mode : rules::ModeChoice::one(rules::Mode::Elimination),
                                        std::clamp(lobby.seats.size(), kFewestSeats, kMostSeats));
    lobby.scoreToWinAuto = true;
    lobby.areaSize.reset();
    // A default that is absent is stored as 0, since these fields have no unset state.
    lobby.scoreToWin = static_cast<std::int32_t>(d.score_to_win.value_or(0));
    lobby.roundLimit = static_cast<std::int32_t>(d.round_limit.value_or(0));
    lobby.respawns = d.respawns;
    lobby.respawnRounds = static_cast<std::int32_t>(d.respawn_rounds);
    lobby.stepResetsFlag = d.step_resets_flag;
    lobby.flagsResetWithTime = d.flags_reset_with_time;
    lobby.flagResetRounds = static_cast<std::int32_t>(d.flag_reset_rounds);
    lobby.flagHomeToScore = d.flag_home_to_score;
    lobby.areaMoves = d.area_moves;
    lobby.areaMoveRounds = static_cast<std::int32_t>(d.area_move_rounds);
    lobby.towerHealth = static_cast<std::int32_t>(d.tower_health);
    lobby.towerEliminates = d.tower_eliminates;
    lobby.actWaitSeconds = kDefaultActWait;
    lobby.turnSeconds = 0;
    lobby.upgradeWaitSeconds = kDefaultUpgradeWait;
    lobby.minSquadHalfStars = 0;
    lobby.maxSquadHalfStars = 0;
}

// The order decides who wins: the resets run before the single fields, and the mode is set before
// its reset. A body with a new mode, resetModeSettings and roundLimit 5 gets the new mode's
// defaults with a round limit of 5. A scoreToWin turns the automatic score off, but scoreToWinAuto
// is applied after it, so true in the same body turns it on again and refresh replaces the number.
void apply(api::Lobby& lobby, const api::LobbyUpdate& u) {
    if (u.resetMapSettings.value_or(false)) reset_map(lobby);
    if (u.mode) lobby.mode = *u.mode;
    if (u.resetModeSettings.value_or(false)) reset_mode(lobby);
    // An absent change leaves the field as it is, so a body needs only what it alters.
    const auto set = [](auto& field, const auto& change) {
        if (change) field = *change;
    };
    set(lobby.actWaitSeconds, u.actWaitSeconds);
    set(lobby.areaMoveRounds, u.areaMoveRounds);
    set(lobby.areaMoves, u.areaMoves);
    if (u.areaSize) lobby.areaSize = *u.areaSize;
    // Clearing comes last, so areaSizeAuto wins over an areaSize sent with it.
    if (u.areaSizeAuto.value_or(false)) lobby.areaSize.reset();
    set(lobby.map.autoSize, u.autoSize);
    set(lobby.creatures, u.creatures);
    set(lobby.disabledCreatures, u.disabledCreatures);
    set(lobby.flagHomeToScore, u.flagHomeToScore);
    set(lobby.flagResetRounds, u.flagResetRounds);
    set(lobby.flagsResetWithTime, u.flagsResetWithTime);
    set(lobby.map.height, u.height);
    set(lobby.map.width, u.width);
    set(lobby.map.id, u.map);
    set(lobby.maxSquadHalfStars, u.maxSquadHalfStars);
    set(lobby.minSquadHalfStars, u.minSquadHalfStars);
    set(lobby.respawnRounds, u.respawnRounds);
    set(lobby.respawns, u.respawns);
    set(lobby.roundLimit, u.roundLimit);
    // A score given by hand ends the automatic one.
    if (u.scoreToWin) lobby.scoreToWinAuto = false;
    set(lobby.scoreToWin, u.scoreToWin);
    set(lobby.scoreToWinAuto, u.scoreToWinAuto);
    set(lobby.stepResetsFlag, u.stepResetsFlag);
    set(lobby.stream, u.stream);
    set(lobby.terrain, u.terrain);
    set(lobby.towerEliminates, u.towerEliminates);
    set(lobby.towerHealth, u.towerHealth);
    set(lobby.turnSeconds, u.turnSeconds);
    set(lobby.upgradeWaitSeconds, u.upgradeWaitSeconds);
}

Reply update(Call& call) {
    auto body = read_body<api::LobbyUpdate>(call.request);
    if (!body) return std::unexpected(body.error());
    auto asked = hosts_lobby(call);
    if (!asked) return std::unexpected(asked.error());
    const api::Profile& host = asked->profile;
    api::Lobby& lobby = asked->lobby;
    apply(lobby, *body);
    // Sending the value the lobby already has touches no seat.
    if (body->hostPlaying && *body->hostPlaying != lobby.hostPlaying) {
        lobby.hostPlaying = *body->hostPlaying;
        if (!lobby.hostPlaying) {
            // Only the host's own seat goes; the guests and computers they control stay.
            std::erase_if(lobby.seats, [&](const api::Seat& s) {
                return is(s, api::SeatKind::Player) && s.profileId == host.id;
            });
        } else if (!seat_of(lobby, host.id)) {
            // The lobby in memory is already changed at this point, but returning before save
            // means none of it is stored.
            if (lobby.seats.size() >= kMostSeats) return std::unexpected(kFull);
            // The host goes to the front, and refresh renumbers the seats behind.
            lobby.seats.insert(lobby.seats.begin(), player_seat(call.tx(), host));
        }
    }
    // The check needs the automatic sides and score for the seats as they now stand. save
    // refreshes again, since its other callers do not.
    refresh(call.tx(), lobby);
    if (auto settings = checked(lobby); !settings) return std::unexpected(settings.error());
    save(call, lobby);
    return written(lobby);
}

}  // namespace zorv_server::lobbies
