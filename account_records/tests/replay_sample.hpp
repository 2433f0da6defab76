/*
 * Builds replays of a chosen length from plain arithmetic on the step number, so the same length
 * gives the same replay on every call. One function makes the state for a step, another the
 * command, and the last joins them so that each command is paired with the state that follows it.
 * Steps are expected to be zero or more, as the remainders would otherwise turn negative.
 */
#pragma once
// A replay of any length whose states change from step to step, for tests and the benchmark.

#include <string>

#include "account_records/replay.hpp"

namespace zorv_server_api::samples {

inline MatchState state_at(int step) {
    MatchState s;
    s.width = 8;
    s.height = 8;
    s.phase = step % 2 == 0 ? "command" : "resolving";
    s.round = 1 + step / 4;
    s.seed = "1234567890123";
    s.map = "evergreen_forest";
    s.mode = "elimination";
    s.energy = {3, 3};
    s.order = {0, 1};
    s.turns = {step % 2, (step + 1) % 2};
    s.used = {step % 3 == 0, false, true};
    s.scores = {step / 3, step / 5};
    for (int r = 0; r < 6; ++r) {
        Robot robot;
        // Hit points stay between 1 and 3, and both coordinates below stay on the 8 by 8 board. At
        // step 5, robot 5 has 2 points and stands at (2, 4).
        robot.hp = 3 - (step + r) % 3;
        robot.kind = r % 2 == 0 ? "punch" : "zap";
        robot.team = r % 2;
        robot.position = Position{(r + step) % 8, (r * 3 + step) % 8};
        robot.upgrades = {"health"};
        // One robot per state carries a debuff, moving on by one each step, so the optional field
        // occurs both set and unset.
        if (r == step % 6) robot.debuff = "frozen";
        s.robots.push_back(robot);
    }
    s.tiles = {Tile{"water", {2, 3}, std::nullopt}, Tile{"lava", {5, 5}, std::nullopt}};
    s.terrain = {Terrain{2, "boulder", {4, 4}, std::nullopt, 0, std::nullopt}};
    s.creatures = {Creature{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 2, "slime",
                            Position{step % 8, 7}}};
    s.commands = {CommandSlot{"north", 1, std::nullopt, std::nullopt, std::nullopt, step % 6, 0, std::nullopt}};
    return s;
}

inline MatchCommand command_at(int step) {
    MatchCommand c;
    c.actorProfileId = step % 2 == 0 ? "prof-1" : "prof-2";
    // Seconds run from 10 to 59, so they keep two digits; step 50 starts again at 10.
    c.createdAt = "2026-03-04T05:06:" + std::to_string(10 + step % 50) + "Z";
    c.kind = step % 3 == 0 ? "order" : "pass";
    c.sequence = step + 1;
    // Every third command, from step 0, fills the optional fields; the others leave them unset.
    if (c.kind == "order") {
        c.robot = step % 6;
        c.direction = "east";
        c.distance = 2;
        c.target = Position{3, step % 8};
    }
    c.team = step % 2;
    return c;
}

inline MatchReplay replay(int steps) {
    MatchReplay r;
    r.initialState = state_at(0);
    r.match.id = "m-1";
    r.match.kind = "ranked";
    r.match.createdAt = "2026-03-04T05:00:00Z";
    r.match.updatedAt = "2026-03-04T05:30:00Z";
    r.match.creatureColor = "#88cc44";
    r.match.seed = "1234567890123";
    r.match.status = "finished";
    r.match.state = state_at(steps);
    // Too large for 32 bits, so a narrower version field would not keep it.
    r.match.version = 9'000'000'000;
    r.match.readyProfileIds = {"prof-1"};
    for (int seat = 0; seat < 2; ++seat) {
        MatchSeat s;
        s.controllerProfileId = seat == 0 ? "prof-1" : "prof-2";
        s.name = seat == 0 ? "Ann" : "Bot";
        s.ai = seat == 1;
        s.primaryColor = seat == 0 ? "coral" : "ice";
        s.secondaryColor = seat == 0 ? "mint" : "lemon";
        s.team = seat;
        r.match.seats.push_back(s);
    }
    for (int i = 0; i < steps; ++i) r.steps.push_back({command_at(i), state_at(i + 1)});
    return r;
}

}  // namespace zorv_server_api::samples
