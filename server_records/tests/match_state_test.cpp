// Board pieces, action records, robots and the whole match state.

#include <gtest/gtest.h>

#include "samples.hpp"
#include "server_records/match_state.hpp"

namespace zorv_server_api {
namespace {

// Pairs one input that must be refused with its complete message, column included.
struct Failure {
    const char* input;
    const char* error;
};

// Reads every input as T and compares the whole message. The assertion comes before `error()`
// because that may be asked for only after a failed read. When it fires it leaves this helper
// alone: the rest of the list is skipped, but the calling test carries on.
template <class T>
void expect_failures(std::initializer_list<Failure> cases) {
    for (const auto& c : cases) {
        const auto got = json::read<T>(c.input);
        ASSERT_FALSE(got.has_value()) << c.input;
        EXPECT_EQ(got.error(), c.error) << c.input;
    }
}

template <class T>
T must_read(std::string_view text) {
    // For inputs that are expected to read. A fatal assertion cannot be used in a function that
    // returns a value, so a failed read is recorded and a default T is returned, which lets the
    // caller's own checks run. T therefore needs a default constructor.
    auto got = json::read<T>(text);
    EXPECT_TRUE(got.has_value()) << text << ": " << (got ? "" : got.error());
    return got.value_or(T{});
}

// Input may be loose, output has one form. Unset members vanish, zeros and false stay.
TEST(BoardRecords, WriteInDeclaredOrderAndDropNoneAndNull) {
    EXPECT_EQ(json::write(Item{2, "care_package", {1, 4}, std::nullopt, true, std::nullopt}),
              R"({"heal":2,"kind":"care_package","position":{"x":1,"y":4},"shield":true})");
    // The position comes in as [0,1] and goes out as an object, the null team and the unknown key
    // disappear, and `kind` moves to the front.
    EXPECT_EQ(json::write(must_read<Tile>(R"({"team":null,"position":[0,1],"kind":"lava","extra":[{}]})")),
              R"({"kind":"lava","position":{"x":0,"y":1}})");
    // `hp` is a plain number and not optional, so 0 is written and not treated as unset.
    EXPECT_EQ(json::write(Creature{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, "yeti", std::nullopt}),
              R"({"hp":0,"kind":"yeti"})");
    EXPECT_EQ(must_read<Tile>(R"(["flag_base",{"x":1,"y":2},null])"), (Tile{"flag_base", {1, 2}, std::nullopt}));
    EXPECT_EQ(must_read<Terrain>(R"({"hp":1,"kind":"boulder","position":{"x":0,"y":0},"roundsLeft":0})").robot, std::nullopt);
    // Absent differs from false.
    EXPECT_NE(must_read<Item>(R"({"kind":"boots","position":[0,0],"shield":false})"),
              must_read<Item>(R"({"kind":"boots","position":[0,0]})"));
}

// An error names the record or value it arose in: a null position is refused by the position, a
// short array by the tile. The integer 1 is not accepted as true.
TEST(BoardRecords, Failures) {
    expect_failures<Tile>({
        {R"(["water",{"x":1,"y":2}])", "invalid length 2, expected struct Tile with 3 elements at line 1 column 23"},
        {R"({"kind":"water","position":null})", "invalid type: null, expected struct Position at line 1 column 31"},
    });
    expect_failures<Terrain>({
        {R"({"hp":1,"kind":"boulder","position":[0,0]})", "missing field `roundsLeft` at line 1 column 42"},
    });
    expect_failures<Item>({
        {R"({"kind":"boots","position":[0,0],"shield":1})", "invalid type: integer `1`, expected a boolean at line 1 column 43"},
    });
    expect_failures<Area>({
        {"5", "invalid type: integer `5`, expected struct Area at line 1 column 1"},
    });
}

// Every member of these two action records is optional, so {} is a valid input and also what an
// empty record writes.
TEST(ActionRecords, EmptyRecordsAndKeptFalse) {
    EXPECT_EQ(json::write(must_read<QueuedAction>("{}")), "{}");
    EXPECT_EQ(json::write(must_read<FollowUpAction>("{}")), "{}");
    // Robot 0 is a real robot index, so it has to be written; dropping zeros would lose whom the
    // action is for.
    EXPECT_EQ(json::write(QueuedAction{std::nullopt, std::nullopt, "north", std::nullopt, std::nullopt, 0, std::nullopt}),
              R"({"direction":"north","robot":0})");
    // Neither flag is dropped for being false, while the null follow-up reads as none and is not
    // written.
    const auto slot = must_read<CommandSlot>(R"({"slot":1,"robot":0,"redeploy":false,"repair":false,"followUp":null})");
    EXPECT_EQ(slot.followUp, std::nullopt);
    EXPECT_EQ(json::write(slot), R"({"redeploy":false,"repair":false,"robot":0,"slot":1})");
    // 300 does not fit in eight bits, so a distance stored in a single byte would fail here.
    EXPECT_EQ(must_read<QueuedAction>(R"({"distance":300})").distance, 300);
    EXPECT_EQ(must_read<UpgradePurchase>(R"([2,"move"])"), (UpgradePurchase{2, "move"}));
    // 2147483648 is one above the 32-bit maximum. In the last row the fault lies in the nested
    // follow-up, and the column still counts from the start of the whole text: "yes" ends at 46.
    expect_failures<CommandSlot>({
        {R"({"robot":0})", "missing field `slot` at line 1 column 11"},
        {R"({"robot":0,"slot":1,"distance":2147483648})",
         "invalid value: integer `2147483648`, expected i32 at line 1 column 41"},
        {R"({"robot":0,"slot":1,"followUp":{"repair":"yes"}})",
         "invalid type: string \"yes\", expected a boolean at line 1 column 46"},
    });
    expect_failures<UpgradePurchase>({
        {"[2]", "invalid length 1, expected struct UpgradePurchase with 2 elements at line 1 column 3"},
    });
}

// Presence is part of a robot's value, so 0 and false in optional members must survive both
// reading and writing.
TEST(RobotRecord, ExactBytesAndPresence) {
    // Filled by position: `hp` and `kind` are seventh and eighth, the position eleventh, `team`
    // and `upgrades` the last two. A new member shifts whatever follows it.
    const Robot deployed{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 3, "punch",
                         std::nullopt, std::nullopt, Position{2, 5}, std::nullopt, std::nullopt, 1, {}};
    // `upgrades` is a required key, so it is written as [] when empty. Leaving it out would make
    // the text unreadable, as the failure at the end of this test shows.
    const char* bytes = R"({"hp":3,"kind":"punch","position":{"x":2,"y":5},"team":1,"upgrades":[]})";
    EXPECT_EQ(json::write(deployed), bytes);
    EXPECT_EQ(must_read<Robot>(bytes), deployed);
    const auto zeros = must_read<Robot>(R"({"hp":3,"kind":"x","team":1,"upgrades":[],"buffRounds":0,"payload":false,"position":null})");
    EXPECT_EQ(zeros.buffRounds, 0);
    EXPECT_EQ(zeros.payload, false);
    EXPECT_EQ(zeros.position, std::nullopt);
    EXPECT_EQ(json::write(zeros), R"({"buffRounds":0,"hp":3,"kind":"x","payload":false,"team":1,"upgrades":[]})");
    expect_failures<Robot>({
        {R"({"hp":3,"kind":"punch","team":1})", "missing field `upgrades` at line 1 column 32"},
    });
}

// Goes from record to text and back, then to text again, so both the values and the bytes have to
// agree.
TEST(MatchStateRecord, FullRoundTrip) {
    const MatchState full = samples::full_state();
    const std::string text = json::write(full);
    const auto back = read_match_state_json(text);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, full);
    EXPECT_EQ(json::write(*back), text);
    // Every one of the 41 keys is written, in declared order.
    const char* keys[] = {"actions", "area", "areaMoveRounds", "areaMoves", "areaSize", "commands", "creatures",
                          "deployment", "effects", "ending", "energy", "flagHomeToScore", "flagResetRounds",
                          "flagsResetWithTime", "height", "items", "map", "mode", "order", "orderBalance", "phase",
                          "purchases", "resolution", "respawnRounds", "respawns", "robots", "round", "roundLimit",
                          "scoreToWin", "scores", "seed", "slot", "stepResetsFlag", "terrain", "tiles",
                          "towerEliminates", "towerHealth", "turns", "used", "width", "winner"};
    // Each search starts just after the previous hit, so a key that exists but comes too early is
    // not found. `at` is 0 for the first key alone, which follows the opening brace; later keys
    // follow a comma.
    std::size_t at = 0;
    for (const char* key : keys) {
        const std::string quoted = std::string(at == 0 ? "{\"" : ",\"") + key + "\":";
        const std::size_t found = text.find(quoted, at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found + 1;
    }
    // A copy is equal and independent.
    MatchState copy = full;
    // Changes a list nested two levels down, which would show in the original too if the copy
    // shared any storage. The sample must hold at least one robot.
    copy.robots[0].upgrades.push_back("extra");
    EXPECT_NE(copy, full);
}

// Serves as both input and expected output, so its keys must stay in declared order and without
// spaces. It is 225 characters long, a number the failure test relies on.
constexpr const char* kMinimal =
    R"({"actions":[],"commands":[],"creatures":[],"deployment":[],"energy":[],"height":8,"items":[],)"
    R"("order":[],"phase":"deploy","resolution":0,"robots":[],"round":0,"seed":"7","slot":0,"terrain":[],)"
    R"("turns":[0,1],"used":[],"width":8})";

TEST(MatchStateRecord, MinimalStateWritesOnlyRequiredKeys) {
    const auto state = must_read<MatchState>(kMinimal);
    EXPECT_EQ(json::write(state), kMinimal);
    // Absent energy reads as no energy, and is written back as an empty list.
    std::string no_energy = kMinimal;
    // Erases 12 characters, the key with its empty list and the comma, so the rest is still valid
    // JSON.
    no_energy.erase(no_energy.find("\"energy\":[],"), 12);
    EXPECT_EQ(must_read<MatchState>(no_energy), state);
}

// Covers refusals at the top level and inside nested lists, plus one input that must pass.
TEST(MatchStateRecord, Failures) {
    const std::string min = kMinimal;
    // Puts the extra member at the front, dropping the old opening brace. Its errors then fall at
    // small columns that do not depend on the rest of the text: {"effects":null ends at 15.
    const auto with = [&](const std::string& extra) { return "{" + extra + "," + min.substr(1); };
    // Returns the word "read" on success, so accepted and refused inputs can be checked the same
    // way.
    const auto failure = [](const std::string& text) {
        const auto got = read_match_state_json(text);
        return got ? std::string("read") : got.error();
    };
    EXPECT_EQ(failure("{}"), "missing field `actions` at line 1 column 2");
    EXPECT_EQ(failure(with(R"("effects":null)")), "invalid type: null, expected a sequence at line 1 column 15");
    EXPECT_EQ(failure(with(R"("energy":null)")), "invalid type: null, expected a sequence at line 1 column 14");
    EXPECT_EQ(failure(with(R"("area":null,"area":null)")), "duplicate field `area` at line 1 column 19");
    // Null is fine for optional members, and they may come in any order.
    EXPECT_EQ(failure(with(R"("winner":null,"area":null)")), "read");
    std::string capital = min;
    // Keys are case-sensitive: "Seed" is skipped as unknown, so `seed` is found missing at the
    // closing brace, column 225. The replacement has the same length, so no column moves.
    capital.replace(capital.find("\"seed\""), 6, "\"Seed\"");
    EXPECT_EQ(failure(capital), "missing field `seed` at line 1 column 225");
    EXPECT_EQ(failure(R"({"seed":7})"), "invalid type: integer `7`, expected a string at line 1 column 9");
    // The extra `round` comes first and fails on its value, so reading stops before the second
    // `round` could count as a duplicate.
    EXPECT_EQ(failure(with(R"("round":2147483648)")).substr(0, 40), "invalid value: integer `2147483648`, exp");
    EXPECT_EQ(failure(with(R"("robots":[{"hp":1,"kind":"punch","team":0,"upgrades":[1]}])")),
              "invalid type: integer `1`, expected a string at line 1 column 56");
    // The eight values are right for the first eight members, so it is the end of the array that
    // fails, not a type.
    EXPECT_EQ(failure("[[],null,null,null,null,[],[],[]]"),
              "invalid length 8, expected struct MatchState with 41 elements at line 1 column 33");
    EXPECT_EQ(failure("[]"), "invalid length 0, expected struct MatchState with 41 elements at line 1 column 2");
}

TEST(MatchStateRecord, ArrayForm) {
    // 41 elements read like the object form; a 42nd fails.
    std::string arr = "[[],null,null,null,null,[],[],[],[],null,[1],null,null,null,8,[],null,null,[],[],\"deploy\",[],0,"
                      "null,null,[],0,null,null,[],\"7\",0,null,[],[],null,null,[0],[],8,null]";
    const auto state = must_read<MatchState>(arr);
    // Energy is the eleventh member, where the array holds [1]. A value shifted by one place would
    // show up here.
    EXPECT_EQ(state.energy, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(state.width, 8);
    // Inserts before the closing bracket, making 42 elements. Too many is reported as trailing
    // characters, unlike too few, which is an invalid length.
    arr.insert(arr.size() - 1, ",1");
    EXPECT_EQ(read_match_state_json(arr).error(), "trailing characters at line 1 column 165");
}

// The array form follows the declared order, robot first and then slot, so [2,0] means robot 2 in
// slot 0.
TEST(DeploymentSlotRecord, BothForms) {
    EXPECT_EQ(must_read<DeploymentSlot>(R"({"robot":2,"slot":0})"), (DeploymentSlot{2, 0}));
    EXPECT_EQ(must_read<DeploymentSlot>("[2,0]"), (DeploymentSlot{2, 0}));
    expect_failures<DeploymentSlot>({
        {"{}", "missing field `robot` at line 1 column 2"},
        {"[2]", "invalid length 1, expected struct DeploymentSlot with 2 elements at line 1 column 3"},
    });
}

}  // namespace
}  // namespace zorv_server_api
