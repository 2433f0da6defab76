/*
 * Supplies sample match states, matches, lobbies, commands and playlists, partly as a record built
 * in code and partly as JSON text. full_state() is the root of the match samples: the match
 * functions write it with json::write and splice the result into handwritten text, so a change to
 * it reaches every one of them. The other texts are fixed strings or are joined from pieces the
 * caller passes, with no check that the result is valid JSON. Some callers expect a text back byte
 * for byte, so key order and the lack of spaces matter here as much as the values.
 */
#pragma once
// Records with every key filled and reply texts as a server sends them, shared by the
// round-trip, writer and mutation tests.

#include <string>

#include "server_records/json.hpp"
#include "server_records/match_state.hpp"

namespace zorv_server_api::samples {

// Builds the state from scratch on each call, so a caller may change its copy. The lists mix
// entries with a value set and entries with it absent, and many set values are 0 or false, which a
// writer must not confuse with absent.
inline MatchState full_state() {
    MatchState s;
    // Between them the two actions set each optional value exactly once: whatever is std::nullopt
    // in one has a value in the other. The initialisers go by position, so a new field in the
    // struct shifts the meaning of what follows it.
    s.actions = {QueuedAction{0, std::nullopt, "north", 2, std::nullopt, 1, Position{3, 4}},
                 QueuedAction{std::nullopt, 0, "west", std::nullopt, false, std::nullopt, std::nullopt}};
    // The size 3 here agrees with areaSize below.
    s.area = Area{{2, 2}, 3};
    s.areaMoveRounds = 3;
    s.areaMoves = true;
    s.areaSize = 3;
    s.commands = {CommandSlot{"all", std::nullopt, FollowUpAction{std::nullopt, std::nullopt, true, std::nullopt},
                              std::nullopt, std::nullopt, 1, 0, std::nullopt},
                  CommandSlot{std::nullopt, std::nullopt, std::nullopt, true, std::nullopt, 0, 1, std::nullopt}};
    // The first creature has everything set, the second only the two values it cannot do without
    // in this list, 0 and "yeti".
    s.creatures = {Creature{"angry", 2, 1, "burn", 0, 3, "slime", Position{5, 6}},
                   Creature{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, "yeti", std::nullopt}};
    s.deployment = {DeploymentSlot{2, 0}, DeploymentSlot{0, 1}};
    s.effects = {TileEffect{"fire", {1, 1}, 2, 0}, TileEffect{"smoke", {0, 7}, 1, std::nullopt}};
    s.ending = "points";
    // The negative entry takes a minus sign through the writer and the reader, as does the one in
    // orderBalance.
    s.energy = {3, -1};
    s.flagHomeToScore = false;
    s.flagResetRounds = 2;
    s.flagsResetWithTime = true;
    s.height = 8;
    s.items = {Item{2, "care_package", {1, 4}, std::nullopt, true, std::nullopt},
               Item{std::nullopt, "flag", {0, 0}, 5, std::nullopt, 1}};
    s.map = "wild_tundra";
    s.mode = "capture_the_flag";
    s.order = {0, 1, 1, 0};
    s.orderBalance = {0, 1, -1, 0};
    s.phase = "command";
    s.purchases = {UpgradePurchase{1, "health_2"}};
    s.resolution = 1;
    s.respawnRounds = 2;
    s.respawns = true;
    // Three degrees of filling: a robot with most values set and a filled list at the end, one
    // with few set and an empty list, and one left entirely at its defaults.
    s.robots = {Robot{"shield", 0, std::nullopt, "frozen", 1, 1, 3, "punch", 1, true, Position{2, 5}, true,
                      std::nullopt, 0, {"health", "move"}},
                Robot{std::nullopt, std::nullopt, 0, "burn", std::nullopt, std::nullopt, 0, "zap", std::nullopt,
                      std::nullopt, std::nullopt, std::nullopt, 4, 1, {}},
                Robot{}};
    // Needs the third robot from the list above. The text holds letters outside ASCII, quotes, a
    // line break and a tab, and JSON requires the last three to be escaped.
    s.robots[2].kind = "Ünïcode \"quoted\"\n\t";
    s.round = 4;
    s.roundLimit = 0;
    s.scoreToWin = 5;
    s.scores = {1, 2};
    // The largest unsigned 64-bit value, 2^64 - 1, kept as text; a JSON number read into a double
    // would lose its last digits.
    s.seed = "18446744073709551615";
    s.slot = 2;
    s.stepResetsFlag = true;
    s.terrain = {Terrain{2, "boulder", {3, 3}, "r1", 0, std::nullopt}, Terrain{5, "tower", {7, 0}, std::nullopt, 1, 1}};
    s.tiles = {Tile{"flag_base", {0, 0}, 0}, Tile{"water", {4, 4}, std::nullopt}};
    s.towerEliminates = false;
    s.towerHealth = 6;
    s.turns = {0, 1};
    s.used = {true, false, false};
    // With the height of 8 this makes a square board, and the positions above stay within 0 to 7,
    // reaching the edge at {0, 7} and {7, 0}.
    s.width = 8;
    s.winner = 1;
    return s;
}


// A lobby seat whose squad is given as null.
inline const std::string kSeat =
    R"({"away":false,"controllerProfileId":"p1","hangarMeetsBounds":true,"id":"s1","index":0,"kind":"player",)"
    R"("name":"Ann","primaryColor":"#ff8800","squad":null,"squadWithinBounds":true})";

// A lobby; `area_size` is the whole `"areaSize":...,` member or nothing.
inline std::string lobby_text(const std::string& area_size, const std::string& seats = "[" + kSeat + "]",
                              const std::string& extra = "") {
    // The pieces are pasted in as they are: area_size must end with a comma, seats must be a whole
    // array, and extra must begin with a comma, as in ,"matchId":"m1". The default seat has a null
    // squad, which the writer leaves out, so only a call with other seats can come back byte for
    // byte. The version is 2^32, one more than 32 bits can hold.
    return R"({"actWaitSeconds":20,"areaMoveRounds":3,"areaMoves":false,)" + area_size +
           R"("code":"ABC123","createdAt":"t0","creatures":2,"disabledCreatures":[],"flagHomeToScore":true,)"
           R"("flagResetRounds":2,"flagsResetWithTime":false,"hostHandle":"ann","hostPlaying":true,"hostProfileId":"p1",)"
           R"("id":"l1","map":{"autoSize":true,"height":10,"id":"random","seed":"s","width":10},)"
           R"("maxSquadHalfStars":30,"minSquadHalfStars":0,"mode":"elimination","respawnRounds":2,"respawns":false,)"
           R"("roundLimit":12,"scoreToWin":3,"scoreToWinAuto":true,"seats":)" + seats +
           R"(,"status":"closed","stepResetsFlag":false,"stream":"random","terrain":"light","towerEliminates":true,)"
           R"("towerHealth":5,"turnSeconds":30,"updatedAt":"t1","upgradeWaitSeconds":15,"version":4294967296)" + extra +
           "}";
}

// A lobby in canonical form whose seat has a squad.
inline const std::string kLobbyWithSquad =
    R"({"actWaitSeconds":20,"areaMoveRounds":3,"areaMoves":false,"areaSize":null,"code":"ABC","createdAt":"t",)"
    R"("creatures":2,"disabledCreatures":["yeti"],"flagHomeToScore":true,"flagResetRounds":2,)"
    R"("flagsResetWithTime":false,"hostHandle":"h","hostPlaying":true,"hostProfileId":"p","id":"l",)"
    R"("map":{"autoSize":true,"height":10,"id":"random","seed":"s","width":10},"maxSquadHalfStars":30,)"
    R"("minSquadHalfStars":0,"mode":"m","respawnRounds":2,"respawns":false,"roundLimit":12,"scoreToWin":3,)"
    R"("scoreToWinAuto":true,"seats":[{"away":false,"controllerProfileId":"p","hangarMeetsBounds":true,"id":"s",)"
    R"("index":0,"kind":"ai","name":"N","squad":{"botDefinitionIds":["b"],"name":"q"},"squadWithinBounds":true}],)"
    R"("status":"open","stepResetsFlag":false,"stream":"random","terrain":"light","towerEliminates":true,)"
    R"("towerHealth":5,"turnSeconds":30,"updatedAt":"u","upgradeWaitSeconds":15,"version":1})";

// A match without seats over the full state; `extra` is appended as members.
inline std::string match_text(const std::string& extra) {
    // As in lobby_text, extra must begin with a comma. Left empty, the text is in the writer's own
    // form; members added here land after version, whatever their place in the record.
    return R"({"actWaitSeconds":20,"createdAt":"2026-01-01T00:00:00Z","creatureColor":"#8a2be2","id":"m1",)"
           R"("kind":"matchmaking","readyProfileIds":[],"seats":[],"seed":"42","state":)" +
           json::write(full_state()) +
           R"(,"status":"active","turnSeconds":30,"updatedAt":"2026-01-01T00:00:01Z","upgradeWaitSeconds":15,)"
           R"("version":4294967296)" +
           extra + "}";
}

// A match with one seat over the full state.
inline std::string match_with_seat_text() {
    // Serves both as a text that must come back byte for byte and as a seed for mutations, so its
    // keys have to stay in the writer's order.
    return R"({"actWaitSeconds":20,"createdAt":"c","creatureColor":"#abc","id":"m","kind":"matchmaking",)"
           R"("readyProfileIds":["p"],"seats":[{"ai":false,"coinsAwarded":3,"controllerProfileId":"p","name":"N",)"
           R"("primaryColor":"coral","secondaryColor":"mint","team":0}],"seed":"1","state":)" +
           json::write(full_state()) +
           R"(,"status":"s","turnSeconds":30,"updatedAt":"u","upgradeWaitSeconds":9,"version":2})";
}

// Pasted into larger samples that must come back byte for byte, so a space or a moved key here
// would fail those too.
inline const std::string kPassCommand = R"({"actorProfileId":"a","createdAt":"t","kind":"pass","sequence":6})";

// An order whose follow-up target comes in the array form.
inline const std::string kOrderCommand =
    R"({"actorProfileId":"a","createdAt":"t","direction":"east","followUp":{"target":[1,2]},"kind":"order",)"
    R"("position":{"x":1,"y":2},"robot":0,"sequence":3})";

// Both settings objects have a key after version that the writer places elsewhere, so this text
// can only be compared as a record.
inline const std::string kPlaylistList =
    R"({"playlists":[{"description":"d","id":"i","mapSettings":{"kind":"k","map":"m","version":1,)"
    R"("$schema":"s"},"modeSettings":{"kind":"k","mode":"m","version":1,"areaSize":3},"players":2,"title":"t"}]})";

}  // namespace zorv_server_api::samples
