// Lobby views, resets, settings files into updates, seats and rewards, playlist previews and
// the timestamp reader.
#include "zorv_game/net/wire.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

namespace wire = zorv_game::net::wire;
namespace files = zorv_rules::settings_file;
namespace rules = zorv_rules::rules;
using zorv_server_api::Lobby;
using zorv_server_api::Seat;

// A tundra capture-the-flag lobby of two seats with every rule set by hand.
Lobby tundra_lobby() {
    Lobby lobby;
    lobby.id = "lobby-1";
    lobby.hostProfileId = "me";
    lobby.status = "open";
    lobby.mode = "capture_the_flag";
    // The sides differ from each other, so a swap of width and height would show in the checks
    // that expect 11 or 9. With autoSize off, both sides count as chosen by hand and go out in the
    // map file's update.
    lobby.map = {.autoSize = false, .height = 9, .id = "wild_tundra", .seed = "7", .width = 11};
    lobby.stream = "disabled";
    lobby.terrain = "light";
    lobby.creatures = 3;
    // One name off the creature list gives the board test a pattern to find: its three creature
    // flags come out as true, false, true.
    lobby.disabledCreatures = {"frost_wisp"};
    lobby.scoreToWin = 2;
    lobby.roundLimit = 15;
    lobby.respawns = true;
    lobby.respawnRounds = 2;
    lobby.flagResetRounds = 4;
    lobby.areaSize = 4;
    lobby.areaMoveRounds = 3;
    lobby.towerHealth = 8;
    lobby.actWaitSeconds = 6;
    lobby.upgradeWaitSeconds = 60;
    Seat own;
    own.kind = "player";
    own.profileId = "me";
    // The second seat is built with index 1, its place in the list, while the host's seat keeps
    // the index a fresh Seat has.
    lobby.seats = {own, wire::SeatExt::open(1)};
    return lobby;
}

// Comparing the whole JSON text also proves which keys are absent. A field left unset by mistake
// or set without need changes the text, which checks on single fields could miss.
std::string json_of(const zorv_server_api::LobbyUpdate& update) { return update.json(); }

// ---- timestamps ---------------------------------------------------------------------------

TEST(UnixSeconds, ReadsZonesFractionsAndRefusesBrokenTexts) {
    // An empty seconds value means the text must be refused, which differs from 0.0, the correct
    // answer for the first instant of 1970.
    struct Case {
        std::string_view text;
        std::optional<double> seconds;
    };
    // The offset is taken off the local time. For 01:00:00+01:00 on the first day of 1970 that is
    // 3600 - 3600 = 0, and for 23:00:00-01:00 on the day before it is -3600 + 3600 = 0. Month 13
    // of 2023 runs on to January 2024, and month 0 of 2024 runs back to December 2023.
    const Case cases[] = {
        {"1970-01-01T00:00:00Z", 0.0},
        {"1970-01-01T01:00:00+01:00", 0.0},
        {"1969-12-31T23:00:00-01:00", 0.0},
        {"2024-02-29T12:00:00Z", 1709208000.0},
        {"2024-02-29T12:00:00.25Z", 1709208000.25},
        {"2024-02-29T12:00:00z", 1709208000.0},
        {"2000-03-01T00:00:00+05:30", 951868800.0 - 19800.0},
        {"1600-01-01T00:00:00Z", -11676096000.0},
        // Fields past their range run on, as they are not range-checked.
        {"2023-13-01T00:00:00Z", 1704067200.0},
        {"2024-00-01T00:00:00Z", 1701388800.0},
        {"2024-02-30T00:00:00Z", 1709251200.0},
        {"2024-02-29T12:00:00", std::nullopt},    // no zone marker
        {"", std::nullopt},
        {"2024-02-29", std::nullopt},             // ten characters
        {"2024-02-29T12:00", std::nullopt},       // ends before the seconds
        {"2024-02-29T12:00:Z", std::nullopt},     // empty seconds
        {"2024-02-29T12:00:00+01", std::nullopt},  // short offset
        {"2024-0x-29T12:00:00Z", std::nullopt},
        {"\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa4-02-29T12:00:00Z", std::nullopt},  // Arabic-Indic digits
        {"2024-\xd9\xa2-29T12:00:00Z", std::nullopt},
    };
    // Comparing optionals checks presence and value together. The doubles are compared exactly,
    // which works here because whole seconds of this size and a fraction of .25 have exact binary
    // forms.
    for (const auto& c : cases) EXPECT_EQ(wire::unix_seconds(c.text), c.seconds) << c.text;
}

TEST(UnixSeconds, ShortTextsNeverReadPastTheirEnd) {
    // Each prefix lives in its own allocation, so a read past its end shows in the sanitizer.
    const std::string full = "2024-02-29T12:00:00.5+01:00";
    // The loop stops one short of the full text, so the longest prefix ends in +01:0. Each prefix
    // lacks a complete zone and must be refused, wherever the cut falls.
    for (std::size_t n = 0; n < full.size(); ++n) {
        const std::string prefix = full.substr(0, n);
        EXPECT_FALSE(wire::unix_seconds(prefix)) << prefix;
    }
    // Noon and a half second is 1709208000.5, and the one hour offset takes off 3600, which leaves
    // 1709204400.5. This shows the prefixes were refused for being cut and not for their form.
    EXPECT_EQ(wire::unix_seconds(full), 1709204400.5);
}

// ---- lobby views --------------------------------------------------------------------------

TEST(LobbyViews, BoardSizeAndMapFileDropSidesThatDoNotFit) {
    auto lobby = tundra_lobby();
    // A board side is an int8, which ends at 127, so 300 does not fit. The two views answer
    // differently: board_size puts 6 in place of the width, while the map file leaves the width
    // empty. The height of 9 stays in both, as each side is judged alone.
    lobby.map.width = 300;
    EXPECT_EQ(wire::LobbyExt::board_size(lobby), (std::pair<std::int8_t, std::int8_t>{6, 9}));
    const auto file = wire::LobbyExt::map_settings_file(lobby);
    EXPECT_FALSE(file.width);
    EXPECT_EQ(file.height, 9);
    EXPECT_EQ(file.auto_size, false);
    EXPECT_EQ(file.map, "wild_tundra");
    EXPECT_EQ(file.stream, "disabled");
    EXPECT_EQ(file.terrain, "light");
    EXPECT_EQ(file.creatures, 3u);
    EXPECT_EQ(file.disabled_creatures, std::vector<std::string>{"frost_wisp"});
    // The untouched lobby is used here, without the width of 300, so its file must pass validation
    // with both sides set.
    const auto saved = wire::LobbyExt::map_settings_file(tundra_lobby()).validated();
    EXPECT_TRUE(saved) << saved.error();
}

TEST(LobbyViews, MapFileFallbacks) {
    auto negative = tundra_lobby();
    // The file's creature count is unsigned, so -1 has no place in it. The fallback is 2, the same
    // count a map reset gives.
    negative.creatures = -1;
    EXPECT_EQ(wire::LobbyExt::map_settings_file(negative).creatures, 2u);

    // Random is a map choice of its own and must come back as that name, not as a map picked from
    // the list.
    auto random = tundra_lobby();
    random.map.id = "random";
    random.disabledCreatures = {};
    const auto random_file = wire::LobbyExt::map_settings_file(random);
    EXPECT_EQ(random_file.map, "random");
    EXPECT_TRUE(random_file.disabled_creatures.empty());

    // An unknown id makes map_choice fall back to the evergreen forest. The disabled creature must
    // still reach the file, so a bad map name does not empty the list.
    auto unknown_map = tundra_lobby();
    unknown_map.map.id = "moon_base";
    unknown_map.disabledCreatures = {"quillhog"};
    EXPECT_EQ(wire::LobbyExt::map_choice(unknown_map), rules::MapChoice::one(rules::Map::EvergreenForest));
    EXPECT_EQ(wire::LobbyExt::map_settings_file(unknown_map).disabled_creatures,
              std::vector<std::string>{"quillhog"});
}

TEST(LobbyViews, AnUnknownBoardNameGivesTheDefaultBoard) {
    // The unary plus turns each lambda into a plain function pointer. Without it the three lambdas
    // would have three different types and could not share one braced list.
    for (auto change : {+[](Lobby& l) { l.stream = "sideways"; }, +[](Lobby& l) { l.terrain = "lots"; },
                        +[](Lobby& l) { l.disabledCreatures = {"dragon"}; }}) {
        auto lobby = tundra_lobby();
        change(lobby);
        // One bad name replaces the whole board, not just its own field. With the stream set to
        // sideways, the light terrain and the disabled creature are dropped as well.
        EXPECT_EQ(wire::LobbyExt::board(lobby), zorv_rules::wire::BoardChoices{});
    }
    const auto board = wire::LobbyExt::board(tundra_lobby());
    EXPECT_EQ(board.creatures, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(board.stream, rules::StreamChoice::Disabled);
    EXPECT_EQ(board.terrain, rules::TerrainAmount::Light);
}

TEST(LobbyViews, ModeFileTakesTheLobbysRules) {
    auto lobby = tundra_lobby();
    auto file = wire::LobbyExt::mode_settings_file(lobby);
    EXPECT_EQ(file.mode, "capture_the_flag");
    EXPECT_EQ(file.score_to_win, 2u);
    EXPECT_EQ(file.round_limit, 15u);
    EXPECT_EQ(file.flag_reset_rounds, 4u);
    EXPECT_EQ(file.area_size, 4);
    EXPECT_EQ(file.act_wait_seconds, 6u);

    // The automatic flag wins over the number: scoreToWin is still 2 here, yet the file must carry
    // no score.
    lobby.scoreToWinAuto = true;
    // The value 300 is too large for the area size and -1 cannot be a round count. Both leave
    // their field empty instead of being clamped or wrapped to another number.
    lobby.areaSize = 300;
    lobby.roundLimit = -1;
    file = wire::LobbyExt::mode_settings_file(lobby);
    EXPECT_FALSE(file.score_to_win);
    EXPECT_FALSE(file.area_size);
    EXPECT_FALSE(file.round_limit);
}

TEST(LobbyViews, RandomModeSavesOnlyTheCommonRules) {
    auto lobby = tundra_lobby();
    lobby.mode = "random";
    const auto file = wire::LobbyExt::mode_settings_file(lobby);
    // With a random mode, the round limit and the act wait still come from the lobby as 15 and 6.
    // The flag, area and tower rules belong to particular modes, so the file takes them from the
    // random choice's defaults, whatever the lobby holds.
    const auto defaults = files::ModeSettingsFile::defaults(rules::ModeChoice::random());
    EXPECT_EQ(file.mode, "random");
    EXPECT_EQ(file.round_limit, 15u);
    EXPECT_EQ(file.act_wait_seconds, 6u);
    EXPECT_EQ(file.flag_reset_rounds, defaults.flag_reset_rounds);
    EXPECT_EQ(file.area_size, defaults.area_size);
    EXPECT_EQ(file.tower_health, defaults.tower_health);
    EXPECT_EQ(file.step_resets_flag, defaults.step_resets_flag);
}

TEST(LobbyViews, SettingsFallBackToTheModesDefaults) {
    const auto lobby = tundra_lobby();
    // The second argument is the same number that Settings::defaults takes. It matters when the
    // rules fall back, as the last check shows by passing 3 to both calls.
    const auto settings = wire::LobbyExt::settings(lobby, 2);
    EXPECT_EQ(settings.score_to_win, 2u);
    EXPECT_EQ(settings.round_limit, 15u);
    EXPECT_EQ(settings.creatures, 3u);
    EXPECT_EQ(settings.area_size, 4);

    auto broken = lobby;
    broken.respawnRounds = 99;  // out of range: the whole lobby's rules fall back
    EXPECT_EQ(wire::LobbyExt::settings(broken, 2), rules::Settings::defaults(rules::Mode::CaptureTheFlag, 2));
    // The lobby now has two faults, the respawn rounds and an unknown mode. An unknown mode falls
    // back to elimination, so the defaults expected are those of that mode and not of capture the
    // flag.
    broken.mode = "hide_and_seek";
    EXPECT_EQ(wire::LobbyExt::settings(broken, 3), rules::Settings::defaults(rules::Mode::Elimination, 3));
}

// ---- resets -------------------------------------------------------------------------------

TEST(LobbyResets, ModeResetRestoresTheDefaultsAndAsksForThem) {
    // The lobby is built anew for each mode because the reset changes it in place. A lobby reused
    // from the pass before would already hold the defaults and fail the first check.
    for (std::string_view mode : {"capture_the_flag", "elimination", "area_capture", "random"}) {
        auto lobby = tundra_lobby();
        lobby.mode = mode;
        EXPECT_FALSE(wire::LobbyExt::has_mode_defaults(lobby)) << mode;
        // The reset does two jobs at once. It writes the defaults into the lobby it is given, and
        // it returns an update that holds the request to reset but none of the values.
        const auto update = wire::LobbyExt::reset_mode_settings(lobby);
        EXPECT_EQ(json_of(update), R"({"resetModeSettings":true})");
        EXPECT_TRUE(wire::LobbyExt::has_mode_defaults(lobby)) << mode;
        EXPECT_TRUE(lobby.scoreToWinAuto);
        EXPECT_FALSE(lobby.areaSize);
        // The lobby started with 6 and 60 here, so 4 and 120 can come from nothing but the reset.
        EXPECT_EQ(lobby.actWaitSeconds, 4);
        EXPECT_EQ(lobby.upgradeWaitSeconds, 120);
        EXPECT_EQ(lobby.turnSeconds, 0);
    }
}

TEST(LobbyResets, MapResetKeepsTheMapAndSides) {
    auto lobby = tundra_lobby();
    // Automatic sizing goes back on, yet the width of 11 stays as it was. The creature count goes
    // from 3 to 2, the stream from disabled to enabled and the terrain from light to heavy.
    const auto update = wire::LobbyExt::reset_map_settings(lobby);
    EXPECT_EQ(json_of(update), R"({"resetMapSettings":true})");
    EXPECT_TRUE(lobby.map.autoSize);
    EXPECT_EQ(lobby.map.id, "wild_tundra");
    EXPECT_EQ(lobby.map.width, 11);
    EXPECT_EQ(lobby.creatures, 2);
    EXPECT_EQ(lobby.stream, "enabled");
    EXPECT_EQ(lobby.terrain, "heavy");
    EXPECT_TRUE(lobby.disabledCreatures.empty());
}

// ---- settings files into updates ----------------------------------------------------------

TEST(FileUpdates, MapFileSidesOnlyWhenNotAutomatic) {
    auto file = wire::LobbyExt::map_settings_file(tundra_lobby());
    auto update = wire::LobbyUpdateExt::applying_map_file(file);
    ASSERT_TRUE(update) << update.error();
    // The two literals join into one JSON text with its keys in alphabetical order. The reset
    // request travels in the same update as the file's own values.
    EXPECT_EQ(json_of(*update),
              R"({"autoSize":false,"creatures":3,"disabledCreatures":["frost_wisp"],"height":9,"map":"wild_tundra",)"
              R"("resetMapSettings":true,"stream":"disabled","terrain":"light","width":11})");

    // The file still holds 11 and 9, but with automatic sizing on the update must leave both sides
    // out.
    file.auto_size = true;
    update = wire::LobbyUpdateExt::applying_map_file(file);
    ASSERT_TRUE(update);
    EXPECT_FALSE(update->width);
    EXPECT_FALSE(update->height);
    EXPECT_EQ(update->autoSize, true);

    // A file that says nothing about automatic sizing is read as asking for it, so an empty value
    // gives the same answer as true.
    file.auto_size.reset();
    EXPECT_EQ(wire::LobbyUpdateExt::applying_map_file(file)->autoSize, true);
}

TEST(FileUpdates, RandomMapLeavesTheCreatureListOut) {
    auto file = files::MapSettingsFile::defaults(rules::MapChoice::random());
    const auto update = wire::LobbyUpdateExt::applying_map_file(file);
    ASSERT_TRUE(update) << update.error();
    EXPECT_EQ(update->map, "random");
    // The field must be unset, which is not the same as an empty list: an unset field leaves its
    // key out of the update, while an empty list would be a value.
    EXPECT_FALSE(update->disabledCreatures);
}

TEST(FileUpdates, UnknownNamesGiveTheirSentence) {
    // Each case starts from a valid file and breaks one name, so the error can have one cause. The
    // expected sentence is taken from the parser itself, which keeps the test right when the
    // wording changes.
    auto map = files::MapSettingsFile::defaults(rules::MapChoice::one(rules::Map::VoidStage));
    map.map = "moon_base";
    auto update = wire::LobbyUpdateExt::applying_map_file(map);
    ASSERT_FALSE(update);
    EXPECT_EQ(update.error(), zorv_rules::wire::parse_map_choice("moon_base").error());

    // The file is built again because its map name is still the bad one, and that would leave two
    // faults to report.
    map = files::MapSettingsFile::defaults(rules::MapChoice::one(rules::Map::VoidStage));
    map.terrain = "lots";
    update = wire::LobbyUpdateExt::applying_map_file(map);
    ASSERT_FALSE(update);
    EXPECT_EQ(update.error(), zorv_rules::wire::parse_terrain_amount("lots").error());

    auto mode = files::ModeSettingsFile::defaults(rules::ModeChoice::one(rules::Mode::Payload));
    mode.mode = "hide_and_seek";
    const auto mode_update = wire::LobbyUpdateExt::applying_mode_file(mode);
    ASSERT_FALSE(mode_update);
    EXPECT_EQ(mode_update.error(), zorv_rules::wire::parse_mode_choice("hide_and_seek").error());
}

TEST(FileUpdates, ModeFileCopiesEveryRuleAndNoLobbyKey) {
    auto file = wire::LobbyExt::mode_settings_file(tundra_lobby());
    const auto update = wire::LobbyUpdateExt::applying_mode_file(file);
    ASSERT_TRUE(update) << update.error();
    EXPECT_EQ(update->resetModeSettings, true);
    EXPECT_EQ(update->mode, "capture_the_flag");
    EXPECT_EQ(update->scoreToWin, 2);
    EXPECT_EQ(update->roundLimit, 15);
    EXPECT_EQ(update->areaSize, 4);
    EXPECT_EQ(update->actWaitSeconds, 6);
    EXPECT_EQ(update->respawns, true);
    // From here on the fields must stay unset, so that applying a mode file leaves the map, the
    // creature count and the host's own choice alone. The two automatic flags are unset too, as
    // the file gives real numbers for both.
    EXPECT_FALSE(update->creatures);
    EXPECT_FALSE(update->map);
    EXPECT_FALSE(update->autoSize);
    EXPECT_FALSE(update->areaSizeAuto);
    EXPECT_FALSE(update->scoreToWinAuto);
    EXPECT_FALSE(update->hostPlaying);
}

TEST(FileUpdatesDeathTest, ACountBeyondInt32IsABrokenInvariant) {
    auto file = files::ModeSettingsFile::defaults(rules::ModeChoice::one(rules::Mode::Payload));
    // This is 2 to the power of 31, one more than an int32 can hold, though it still fits the
    // file's unsigned field. The conversion must stop the program instead of wrapping to a
    // negative time.
    file.turn_seconds = 2147483648u;
    EXPECT_DEATH((void)wire::LobbyUpdateExt::applying_mode_file(file), "a match's numbers fit the contract's int32");
}

// ---- seats and rewards --------------------------------------------------------------------

Seat seat(std::string_view kind, std::optional<std::string> profile) {
    // A profile of nullopt makes a seat that nobody holds. The fields not set here keep their
    // defaults, so two seats made with the same arguments compare equal.
    Seat s;
    s.kind = kind;
    s.profileId = std::move(profile);
    return s;
}

TEST(Seats, HostedAlone) {
    struct Case {
        const char* name;
        std::string host;
        std::vector<Seat> seats;
        bool alone;
    };
    // Alone means that the asker is the host and that nothing but computers sits beside them. An
    // open player seat already breaks this, since someone may join, and so does a guest seat under
    // the host's own profile. With no seats there is nothing to break it.
    const Case cases[] = {
        {"own seat and a computer", "me", {seat("player", "me"), seat("ai", std::nullopt)}, true},
        {"an open player seat", "me", {seat("player", "me"), seat("player", std::nullopt)}, false},
        {"a guest", "me", {seat("player", "me"), seat("guest", "me")}, false},
        {"another player", "me", {seat("player", "me"), seat("player", "you")}, false},
        {"all computer seats", "me", {seat("ai", std::nullopt), seat("ai", std::nullopt)}, true},
        {"no seats", "me", {}, true},
        {"another host", "you", {seat("player", "me")}, false},
    };
    for (const auto& c : cases) {
        Lobby lobby;
        lobby.hostProfileId = c.host;
        lobby.seats = c.seats;
        EXPECT_EQ(wire::LobbyExt::hosted_alone(lobby, "me"), c.alone) << c.name;
    }
}

TEST(Seats, OpenSeatIsAnEmptyPlayerSeat) {
    // The two flags about bounds start out true, so an empty seat does not count as one that fails
    // the lobby's limits.
    const auto open = wire::SeatExt::open(3);
    EXPECT_EQ(open.kind, "player");
    EXPECT_EQ(open.index, 3);
    EXPECT_TRUE(open.controllerProfileId.empty() && open.id.empty() && open.name.empty());
    EXPECT_FALSE(open.profileId || open.squad || open.aiDifficulty || open.tag);
    EXPECT_TRUE(open.hangarMeetsBounds && open.squadWithinBounds);
    EXPECT_FALSE(open.away);
}

// The controller and the profile get the same id even for a computer seat. A test can thus give a
// player a computer seat and check that it is left out by its ai flag.
zorv_server_api::MatchSeat match_seat(bool ai, std::string controller, std::int32_t coins,
                                      std::optional<std::int32_t> rating = std::nullopt) {
    zorv_server_api::MatchSeat s;
    s.ai = ai;
    s.controllerProfileId = controller;
    s.profileId = controller;
    s.coinsAwarded = coins;
    s.ratingChange = rating;
    return s;
}

TEST(Rewards, CoinsAddUpOverOwnSeatsAndClamp) {
    zorv_server_api::Match match;
    // The coins of the two own seats give 30 + 15 = 45, while the 500 of the computer seat under
    // the same id are left out. The rating is not added up: the first own seat's 12 is the answer,
    // not 12 - 4 = 8.
    match.seats = {match_seat(false, "me", 30, 12), match_seat(true, "me", 500), match_seat(false, "you", 7),
                   match_seat(false, "me", 15, -4)};
    EXPECT_EQ(wire::MatchInfoExt::coins_for(match, "me"), 45);
    EXPECT_EQ(wire::MatchInfoExt::coins_for(match, "nobody"), 0);
    EXPECT_EQ(wire::MatchInfoExt::rating_change_for(match, "me"), 12);
    EXPECT_EQ(wire::MatchInfoExt::rating_change_for(match, "you"), std::nullopt);
    EXPECT_EQ(wire::MatchInfoExt::rating_change_for(match, "nobody"), std::nullopt);

    constexpr std::int32_t kNearMax = 2147483000;
    // The sum is 4294966000, beyond what an int32 holds, so it must be formed in a wider type or
    // checked before it is clamped to the largest value.
    match.seats = {match_seat(false, "me", kNearMax), match_seat(false, "me", kNearMax)};
    EXPECT_EQ(wire::MatchInfoExt::coins_for(match, "me"), 2147483647);
    match.seats = {match_seat(false, "me", -kNearMax), match_seat(false, "me", -kNearMax)};
    // The lowest int32 is written as a subtraction because 2147483648 does not fit an int, and the
    // minus sign is applied after the literal has its type.
    EXPECT_EQ(wire::MatchInfoExt::coins_for(match, "me"), -2147483647 - 1);
}

// ---- playlist previews --------------------------------------------------------------------

zorv_server_api::Playlist playlist() {
    zorv_server_api::Playlist p;
    p.id = "ranked-duel";
    p.players = 3;
    // The kind is checked when a preview is built, and a mode part labelled with the map's kind is
    // refused. Terrain, creature count and score are left unset here so that the preview has to
    // fill them in.
    p.mapSettings.kind = "zorv.map_settings";
    p.mapSettings.version = 1;
    p.mapSettings.map = "volcanic_edge";
    p.mapSettings.autoSize = false;
    p.mapSettings.width = 12;
    p.mapSettings.height = 10;
    p.mapSettings.stream = "random";
    p.mapSettings.disabledCreatures = {"magma_toad"};
    p.modeSettings.kind = "zorv.mode_settings";
    p.modeSettings.version = 1;
    p.modeSettings.mode = "area_capture";
    p.modeSettings.roundLimit = 12;
    p.modeSettings.areaSize = 5;
    p.modeSettings.turnSeconds = 30;
    return p;
}

TEST(PlaylistPreview, BuildsTheLobbyAMatchWouldHave) {
    Seat own = seat("player", "me");
    own.name = "ME";
    const auto lobby = wire::PlaylistExt::preview(playlist(), own);
    ASSERT_TRUE(lobby) << lobby.error();
    EXPECT_EQ(lobby->id, "ranked-duel");
    EXPECT_EQ(lobby->status, "open");
    ASSERT_EQ(lobby->seats.size(), 3u);
    // The caller's seat goes first and unchanged, name included. The open seats after it are
    // numbered by their place, so three players give own, open 1 and open 2.
    EXPECT_EQ(lobby->seats[0], own);
    EXPECT_EQ(lobby->seats[2], wire::SeatExt::open(2));
    EXPECT_EQ(lobby->map, (zorv_server_api::LobbyMap{
                              .autoSize = false, .height = 10, .id = "volcanic_edge", .seed = "0", .width = 12}));
    EXPECT_EQ(lobby->mode, "area_capture");
    EXPECT_EQ(lobby->stream, "random");
    EXPECT_EQ(lobby->terrain, "heavy");
    EXPECT_EQ(lobby->disabledCreatures, std::vector<std::string>{"magma_toad"});
    EXPECT_EQ(lobby->creatures, 2);
    EXPECT_EQ(lobby->areaSize, 5);
    EXPECT_EQ(lobby->turnSeconds, 30);
    EXPECT_EQ(lobby->actWaitSeconds, 4);
    EXPECT_EQ(lobby->upgradeWaitSeconds, 120);
    // The playlist names no score, so the flag is on and the number beside it is the mode's
    // default for three players. The round limit was given as 12 and is kept.
    EXPECT_TRUE(lobby->scoreToWinAuto);
    EXPECT_EQ(lobby->scoreToWin, static_cast<std::int32_t>(rules::Settings::default_score(rules::Mode::AreaCapture, 3)));
    EXPECT_EQ(lobby->roundLimit, 12);
}

TEST(PlaylistPreview, SquadCountAndAutomaticSize) {
    auto p = playlist();
    // A count of -1 cannot size the seat list, and the preview falls back to two seats: the
    // caller's and one open.
    p.players = -1;
    p.mapSettings.autoSize.reset();
    p.mapSettings.width.reset();
    p.mapSettings.height.reset();
    const auto lobby = wire::PlaylistExt::preview(p, seat("player", "me"));
    ASSERT_TRUE(lobby) << lobby.error();
    EXPECT_EQ(lobby->seats.size(), 2u);
    EXPECT_EQ(lobby->seats[1], wire::SeatExt::open(1));
    // With no sides and no sizing choice in the playlist, the preview works out the board itself
    // and marks it as automatic.
    EXPECT_EQ(lobby->map.width, 7);
    EXPECT_EQ(lobby->map.height, 7);
    EXPECT_TRUE(lobby->map.autoSize);
}

TEST(PlaylistPreview, InvalidCopiesGiveTheValidationSentence) {
    auto p = playlist();
    p.mapSettings.creatures = 99;
    files::MapSettingsFile file = files::MapSettingsFile::defaults(rules::MapChoice::one(rules::Map::VolcanicEdge));
    file.creatures = 99;
    const auto expected = file.validated();
    // This makes sure that 99 creatures really is invalid before error() is read, which a result
    // holding a value does not allow.
    ASSERT_FALSE(expected);
    const auto lobby = wire::PlaylistExt::preview(p, seat("player", "me"));
    ASSERT_FALSE(lobby);
    EXPECT_EQ(lobby.error(), expected.error());

    auto q = playlist();
    // The values are all still good and just the label is wrong, so the refusal must come from the
    // check on the kind.
    q.modeSettings.kind = "zorv.map_settings";
    EXPECT_FALSE(wire::PlaylistExt::preview(q, seat("player", "me")));
}

}  // namespace
