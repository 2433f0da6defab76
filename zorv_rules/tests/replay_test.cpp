// Replay files, stored states and server commands replayed on a rules match.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "error_text.hpp"
#include "platform/special_files.hpp"
#include "server_records/json.hpp"
#include "wire_sample.hpp"
#include "zorv_rules/replay.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_rules::replay {
namespace {

namespace api = zorv_server_api;
using namespace zorv_rules::rules;

using zorv_rules::testing::error_of;

// EXPECT_TRUE records a refused deployment but does not stop, so the match is still returned and
// the calling test goes on with it.
Match deployed() {
    Match m = wire::sample::fresh();
    EXPECT_TRUE(wire::sample::deploy_all(m));
    return m;
}

// Every slot passed: the round waits to act.
Match awaiting_act() {
    Match m = deployed();
    // A refused pass leaves the phase at Command, so without the break this loop would never end;
    // the expectation below then reports the wrong phase.
    while (m.phase == Phase::Command)
        if (!m.pass()) break;
    EXPECT_EQ(m.phase, Phase::AwaitAct);
    return m;
}

// Reaches the upgrade phase without an act command: the phase is set to Resolving by hand and
// resolve_all() runs on through the round end. Each squad then gets 60 energy, so the purchase
// under test does not depend on what the round paid.
Match upgrading() {
    Match m = awaiting_act();
    m.phase = Phase::Resolving;
    (void)m.resolve_all();
    EXPECT_EQ(m.phase, Phase::Upgrade);
    m.energy.assign(m.energy.size(), 60);
    return m;
}

api::MatchCommand command(std::string kind) {
    api::MatchCommand c;
    c.kind = std::move(kind);
    return c;
}

// Each step pairs a pass with a copy of the initial state, so the steps are well formed but do not
// describe a played match. That is enough for reading files and listing states, since neither
// replays the commands to compare the results.
api::MatchReplay replay_of(std::size_t steps) {
    api::MatchReplay r;
    r.initialState = wire::to_state(wire::sample::fresh());
    for (std::size_t i = 0; i < steps; ++i) r.steps.push_back({command("pass"), r.initialState});
    return r;
}

// ---- the file -----------------------------------------------------------------------------

TEST(ReplayFile, Check) {
    EXPECT_EQ(error_of(ReplayFile::check("zorv.map_settings", 1)),
              "this is not a match replay file: its kind is \"zorv.map_settings\", not \"zorv.match_replay\"");
    // Version 0 and a version above the current one are refused with different sentences: the
    // first never existed, the second belongs to a later game.
    EXPECT_EQ(error_of(ReplayFile::check("zorv.match_replay", 0)), "match replay version 0 does not exist");
    EXPECT_EQ(error_of(ReplayFile::check("zorv.match_replay", 3)),
              "this match replay file is version 3, from a later version of the game, which reads up to version 1");
    EXPECT_TRUE(ReplayFile::check("zorv.match_replay", 1));
    // make() stamps a version that passes, so raising it to 2 is the one thing validated() can
    // object to. A good file comes back from validated() unchanged.
    ReplayFile later = ReplayFile::make({}, replay_of(0));
    later.version = 2;
    EXPECT_FALSE(later.validated());
    EXPECT_EQ(ReplayFile::make({}, replay_of(0)).validated(), ReplayFile::make({}, replay_of(0)));
}

TEST(ReplayFile, ReadingAndWriting) {
    api::MatchHistoryEntry summary;
    summary.matchId = "m-1";
    summary.mode = "elimination";
    const ReplayFile file = ReplayFile::make(summary, replay_of(2));
    const std::string text = file.serialize();
    EXPECT_TRUE(text.starts_with(R"({"$schema":"https://)")) << text.substr(0, 40);
    EXPECT_EQ(ReplayFile::from_json(text), file);

    const std::string body = api::json::write(summary);
    const std::string replay = api::json::write(replay_of(0));
    // The members are kept without braces and without $schema, so each case below can put its own
    // text in front. Read bare, the file is accepted and its schema is filled in with schema_id(),
    // which serialize() then writes first.
    const std::string members = R"("kind":"zorv.match_replay","version":1,"summary":)" + body + R"(,"replay":)" + replay;
    const auto bare = ReplayFile::from_json("{" + members + "}");
    ASSERT_TRUE(bare) << bare.error();
    EXPECT_EQ(bare->schema, ReplayFile::schema_id());
    EXPECT_TRUE(bare->serialize().starts_with(R"({"$schema":")" + std::string(ReplayFile::schema_id()) + "\""));

    // An absent $schema is filled in, but one that is present and null is an error: the default
    // covers a missing member, not a wrong type.
    EXPECT_TRUE(error_of(ReplayFile::from_json(R"({"$schema":null,)" + members + "}"))
                    .starts_with("invalid type: null, expected a string at line 1 column "));
    EXPECT_TRUE(error_of(ReplayFile::from_json(R"({"kind":"zorv.match_replay","version":1,"replay":)" + replay + "}"))
                    .starts_with("missing field `summary`"));
    // Both kind and replay are absent here, and the error names kind.
    EXPECT_TRUE(error_of(ReplayFile::from_json(R"({"version":1,"summary":)" + body + "}"))
                    .starts_with("missing field `kind`"));
    const auto path = std::filesystem::temp_directory_path() / "zorv_replay_test.json";
    {
        // The inner scope closes the stream, which flushes the text before from_file() opens the
        // path. Binary mode keeps line ends from being translated on the way out.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    EXPECT_EQ(ReplayFile::from_file(path), file);
    std::filesystem::remove(path);

    // An array is measured against the five members ($schema, kind, version, summary and replay)
    // and fails on its length, not on being an array.
    EXPECT_TRUE(error_of(ReplayFile::from_json("[]")).starts_with("invalid length 0, expected struct ReplayFile with 5 elements"));
}

TEST(ReplayFile, SpecialFilesAreRefusedAtOnce) {
    const platform::testing::TempFolder dir;
    // Built after dir and therefore destroyed before it, so the folder outlives the special files
    // made inside it. Each row carries its own expected error.
    const platform::testing::SpecialFiles special(dir.path, kMaxReplayFileBytes);
    for (const auto& row : special.rows())
        EXPECT_EQ(error_of(ReplayFile::from_file(row.path)), row.error) << row.path.filename();
}

TEST(ReplayFile, StoredStates) {
    // The list holds the initial state followed by one state per step, so 0 steps give 1 state and
    // 2 steps give 3.
    const auto one = stored_states(replay_of(0));
    ASSERT_TRUE(one) << one.error();
    EXPECT_EQ(one->size(), 1u);
    const auto three = stored_states(replay_of(2));
    ASSERT_TRUE(three) << three.error();
    EXPECT_EQ(three->size(), 3u);

    // One bad state in the middle of three steps refuses the whole replay; no shorter list of the
    // good states is returned.
    auto broken = replay_of(3);
    broken.steps[1].state.map = "moon";
    EXPECT_EQ(error_of(stored_states(broken)), "unknown map \"moon\"");
}

// A saved file whose first state gives one squad four deployment slots is refused when its
// states are read, with the gate's sentence, before any place command could reach the rules.
TEST(ReplayFile, StoredStatesRefuseAnOrderTheRulesCannotPlay) {
    auto replay = replay_of(2);
    auto& first = replay.initialState;
    // Squad 0 appears four times in the order but has three robots. Slot 1, one deployment entry
    // and robot 0 standing on (0, 0) agree with each other as a first slot already played, which
    // leaves the slot count as the reason for refusal.
    first.order = {0, 0, 0, 0, 1, 1};
    first.slot = 1;
    first.deployment = {{0, 0}};
    first.robots[0].position = api::Position{0, 0};
    // Reading the JSON succeeds even with this state inside; the order is judged only when
    // stored_states() converts it.
    const auto read = ReplayFile::from_json(ReplayFile::make({}, replay).serialize());
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(error_of(stored_states(read->replay)), "squad 0 has 4 deployment slots for 3 robots");
}

// ---- commands -----------------------------------------------------------------------------

TEST(ApplyCommand, ActAndPass) {
    Match command_phase = deployed();
    const Match before = command_phase;
    EXPECT_FALSE(apply_command(command_phase, command("act")));
    EXPECT_EQ(command_phase, before);

    Match waiting = awaiting_act();
    auto act = command("act");
    // An act needs neither robot nor position, and filling them in does not make it fail.
    act.robot = 2;
    act.position = api::Position{1, 1};
    EXPECT_TRUE(apply_command(waiting, act));
    // One act command carries the match through the whole resolution: it must not stop in
    // Resolving and leave the caller to step the queue.
    EXPECT_NE(waiting.phase, Phase::Resolving);
    EXPECT_NE(waiting.phase, Phase::AwaitAct);

    Match passing = deployed();
    EXPECT_TRUE(apply_command(passing, command("pass")));
    EXPECT_EQ(passing.slot, 1u);

    // A robot of the active squad waiting to come back blocks the pass.
    Match respawning = deployed();
    for (std::size_t r = 0; r < respawning.robots.size(); ++r) {
        if (respawning.robots[r].team != respawning.active_team()) continue;
        respawning.robots[r].position.reset();
        respawning.robots[r].hp = 0;
        respawning.robots[r].respawn_round = respawning.round;
        break;
    }
    // Confirms that the edit above really produced a robot that can redeploy. Otherwise the
    // refused pass below could have some other cause.
    bool waiting_robot = false;
    for (std::size_t r = 0; r < respawning.robots.size(); ++r) waiting_robot |= respawning.can_redeploy(r);
    ASSERT_TRUE(waiting_robot);
    const Match held = respawning;
    EXPECT_FALSE(apply_command(respawning, command("pass")));
    EXPECT_EQ(respawning, held);

    // Kinds are matched exactly, including case, and an unknown or empty kind leaves the match as
    // it was.
    for (const char* kind : {"surrender", "PASS", ""}) {
        Match m = deployed();
        EXPECT_FALSE(apply_command(m, command(kind))) << kind;
        EXPECT_EQ(m, deployed()) << kind;
    }
}

TEST(ApplyCommand, Place) {
    const Match start = wire::sample::fresh();
    // The first robot of the squad whose turn it is; a robot of another squad would not suit the
    // one row that has to succeed.
    std::size_t mover = 0;
    while (start.robots[mover].team != start.active_team()) ++mover;
    struct Case {
        std::optional<std::int32_t> robot;
        std::optional<api::Position> position;
        bool applied;
    };
    // Each refused row differs from the first in a single value. The indexes -1 and robots.size()
    // lie just outside the valid range on either side.
    const Case cases[] = {
        {static_cast<std::int32_t>(mover), api::Position{0, 0}, true},
        {-1, api::Position{0, 0}, false},
        {static_cast<std::int32_t>(start.robots.size()), api::Position{0, 0}, false},
        {static_cast<std::int32_t>(mover), api::Position{200, 0}, false},
        {static_cast<std::int32_t>(mover), std::nullopt, false},
        {std::nullopt, api::Position{0, 0}, false},
    };
    for (const auto& c : cases) {
        Match m = start;
        auto place = command("place");
        place.robot = c.robot;
        place.position = c.position;
        // The -99 only labels the failure message for the row that has no robot.
        EXPECT_EQ(apply_command(m, place), c.applied) << c.robot.value_or(-99);
        if (!c.applied) {
            EXPECT_EQ(m, start);
        }
    }
}

TEST(ApplyCommand, Order) {
    const Match start = deployed();
    std::size_t mover = 0;
    while (!start.can_command(mover)) ++mover;
    // Taking a tile from reachable_steps() makes the move itself legal, so the refusals further
    // down come from the added direction, target or follow-up.
    const Pos to = start.reachable_steps(mover).front().pos;
    auto order = command("order");
    order.robot = static_cast<std::int32_t>(mover);
    order.position = api::Position{to.x, to.y};

    // An order with only a robot and a tile is complete: slot 0 gets a command whose action and
    // follow-up are both empty.
    Match plain = start;
    ASSERT_TRUE(apply_command(plain, order));
    ASSERT_TRUE(plain.commands[0]);
    EXPECT_EQ(plain.commands[0]->action, std::nullopt);
    EXPECT_EQ(plain.commands[0]->follow_up, std::nullopt);

    auto all_at = order;
    // A direction of "all" cannot be combined with a target tile. The order is refused as a whole,
    // so the move is not kept either.
    all_at.direction = "all";
    all_at.target = api::Position{1, 1};
    Match refused = start;
    EXPECT_FALSE(apply_command(refused, all_at));
    EXPECT_EQ(refused, start);

    // A follow-up that is present but left at its defaults is an error, unlike an absent one.
    auto bad_follow_up = order;
    bad_follow_up.followUp = api::FollowUpAction{};
    EXPECT_FALSE(apply_command(refused, bad_follow_up));
    EXPECT_EQ(refused, start);
}

TEST(ApplyCommand, UpgradeUndoAndNextRound) {
    const Match start = upgrading();
    const auto own_id = std::string(nodes(start.robots[0].kind)[0].id);
    // Looks for a Cannon node that robot 0's kind does not have; the assertion stops the test if
    // there is none, since the refusal below would then prove nothing.
    std::string foreign_id;
    for (const auto& n : nodes(Kind::Cannon))
        if (!wire::upgrade_node(start.robots[0].kind, n.id)) foreign_id = n.id;
    ASSERT_FALSE(foreign_id.empty());

    auto upgrade = command("upgrade");
    upgrade.robot = 0;
    upgrade.upgrade = foreign_id;
    Match m = start;
    EXPECT_FALSE(apply_command(m, upgrade));
    upgrade.upgrade.reset();
    EXPECT_FALSE(apply_command(m, upgrade));
    EXPECT_EQ(m, start);
    upgrade.upgrade = own_id;
    ASSERT_TRUE(apply_command(m, upgrade));
    ASSERT_EQ(m.purchases.size(), 1u);
    const Match bought = m;

    auto undo = command("undo");
    EXPECT_FALSE(apply_command(m, undo));  // no team
    // 256 would turn into 0 if it were cut to eight bits before the range check, and could then
    // undo squad 0's purchase.
    for (const std::int32_t team : {-1, 2, 256}) {
        undo.team = team;
        EXPECT_FALSE(apply_command(m, undo)) << team;
        EXPECT_EQ(m, bought) << team;
    }
    undo.team = static_cast<std::int32_t>(start.robots[0].team);
    // The same valid team is refused here because this match is still in its command phase.
    Match outside = deployed();
    EXPECT_FALSE(apply_command(outside, undo));

    // Comparing with the whole starting match shows that undo gives back the energy and the node
    // as well as dropping the purchase record.
    Match undone = bought;
    EXPECT_TRUE(apply_command(undone, undo));
    EXPECT_EQ(undone, start);

    EXPECT_FALSE(apply_command(outside, command("next_round")));
    Match next = bought;
    ASSERT_TRUE(apply_command(next, command("next_round")));
    // next_round empties the purchase list that undo works from, while the bought node stays with
    // the robot.
    EXPECT_TRUE(next.purchases.empty());
    EXPECT_EQ(next.round, start.round + 1);
    // The next upgrade phase cannot take back the earlier round's purchase.
    next.phase = Phase::Upgrade;
    EXPECT_FALSE(apply_command(next, undo));
    // Index 0 is the node whose id was taken as own_id above.
    EXPECT_TRUE(next.robots[0].owns(0));
}

}  // namespace
}  // namespace zorv_rules::replay
