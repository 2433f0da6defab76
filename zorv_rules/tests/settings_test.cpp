/*
 * Pins down the default match settings, the ranges the rules accept, the exact wording of
 * refusals, and the narrowing of signed counts. Most tests walk a table: they take settings known
 * to be valid, change a little, and pass them to a check that returns either the same settings or
 * an error text. Messages are compared as whole strings, so rewording one means changing it here
 * as well. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "zorv_rules/rules.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_rules::rules {
namespace {

TEST(Settings, DefaultScoreAndArea) {
    struct Case {
        Mode mode;
        std::size_t squads;
        std::uint32_t score;
    };
    // Scores depend on the squad count in some modes. Area capture levels off at both ends of the
    // table: 0 squads score like 2, with 8, and 9 squads score like 6, with 23.
    const Case cases[] = {
        {Mode::Elimination, 1, 3},    {Mode::Elimination, 4, 5},    {Mode::Elimination, 9, 7},
        {Mode::CaptureTheFlag, 6, 1}, {Mode::AreaCapture, 0, 8},    {Mode::AreaCapture, 2, 8},
        {Mode::AreaCapture, 3, 17},   {Mode::AreaCapture, 6, 23},   {Mode::AreaCapture, 9, 23},
        {Mode::TowerDefense, 4, 8},   {Mode::Payload, 2, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Settings::default_score(c.mode, c.squads), c.score) << debug_name(c.mode) << " " << c.squads;
    // The index is the squad count. The side grows at 3 squads and again at 5, then stays at 5.
    const std::uint8_t areas[] = {3, 3, 3, 4, 4, 5, 5, 5};  // 0 to 7 squads
    for (std::size_t squads = 0; squads < std::size(areas); ++squads)
        EXPECT_EQ(Settings::default_area(squads), areas[squads]) << squads;
}

TEST(Settings, Defaults) {
    // Four squads give a score of 5 and an area of 4, matching the tables above. Fields the mode
    // has no use for are filled as well, such as the tower health, so every default passes the
    // range checks.
    const Settings elimination = Settings::defaults(Mode::Elimination, 4);
    EXPECT_EQ(elimination.score_to_win, 5u);
    EXPECT_EQ(elimination.round_limit, 20u);
    EXPECT_FALSE(elimination.respawns);
    EXPECT_EQ(elimination.area_size, 4);
    EXPECT_EQ(elimination.creatures, 2u);
    EXPECT_EQ(elimination.respawn_rounds, 3u);
    EXPECT_EQ(elimination.tower_health, 8u);
    EXPECT_TRUE(elimination.tower_eliminates);
    EXPECT_FALSE(elimination.flag_home_to_score);

    const Settings flags = Settings::defaults(Mode::CaptureTheFlag, 2);
    EXPECT_TRUE(flags.respawns);
    EXPECT_EQ(flags.score_to_win, 1u);
    EXPECT_EQ(flags.area_size, 3);

    // A random choice has defaults of its own, with respawns on. A single mode gives exactly what
    // defaults() gives for it.
    const Settings random = Settings::lobby_defaults(ModeChoice::random(), 3);
    EXPECT_EQ(random.score_to_win, 4u);
    EXPECT_TRUE(random.respawns);
    EXPECT_EQ(Settings::lobby_defaults(ModeChoice::one(Mode::AreaCapture), 5), Settings::defaults(Mode::AreaCapture, 5));

    // Every mode with 0 to 7 squads must produce settings that its own check accepts. The table in
    // the Checks test relies on this, since its rows start from defaults.
    for (std::size_t squads = 0; squads <= 7; ++squads)
        for (const auto mode : {Mode::Elimination, Mode::CaptureTheFlag, Mode::AreaCapture, Mode::TowerDefense, Mode::Payload})
            EXPECT_TRUE(Settings::checked(Settings::defaults(mode, squads), mode)) << debug_name(mode) << squads;

    EXPECT_EQ(debug_form(ModeChoice::one(Mode::Payload)), "One(Payload)");
    EXPECT_EQ(debug_form(MapChoice::random()), "Random");
    EXPECT_EQ(debug_form(MapChoice::one(Map::WildTundra)), "One(WildTundra)");
    EXPECT_EQ(debug_name(SettingsFileKind::Map), "Map");
}

TEST(Settings, Checks) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(Settings&);
        ModeChoice mode;
        const char* error;  // nullptr: accepted
    };
    const auto elimination = ModeChoice::one(Mode::Elimination);
    const auto payload = ModeChoice::one(Mode::Payload);
    // Limits are tried on both sides, for example a score of 40 against 41 and a round limit of 5
    // against 4. An unset score or round limit means there is none, while 0 is out of range,
    // unlike in a settings file. Ranges hold even when the rule is switched off: a respawn wait of
    // 6 fails without respawns, and a tower health of 21 fails in elimination. When two values are
    // wrong, the score is reported first.
    const Case cases[] = {
        {"score 40", [](Settings& s) { s.score_to_win = 40; }, payload, nullptr},
        {"score 41", [](Settings& s) { s.score_to_win = 41; }, payload, "score to win 41 is out of range"},
        {"score 0", [](Settings& s) { s.score_to_win = 0; }, payload, "score to win 0 is out of range"},
        {"round limit 5", [](Settings& s) { s.round_limit = 5; }, payload, nullptr},
        {"round limit 30", [](Settings& s) { s.round_limit = 30; }, payload, nullptr},
        {"round limit 4", [](Settings& s) { s.round_limit = 4; }, payload, "round limit 4 is out of range"},
        {"round limit 31", [](Settings& s) { s.round_limit = 31; }, payload, "round limit 31 is out of range"},
        {"score checked before round limit",
         [](Settings& s) { s.score_to_win = 0; s.round_limit = 99; }, payload, "score to win 0 is out of range"},
        {"score checked first", [](Settings& s) { s.score_to_win = 0; s.respawn_rounds = 9; }, payload,
         "score to win 0 is out of range"},
        {"no end, elimination without respawns",
         [](Settings& s) { s.score_to_win.reset(); s.round_limit.reset(); s.respawns = false; }, elimination, nullptr},
        {"no end, elimination with respawns",
         [](Settings& s) { s.score_to_win.reset(); s.round_limit.reset(); s.respawns = true; }, elimination,
         "a match needs a score to win or a round limit, unless it plays Elimination without respawns"},
        {"no end, another mode",
         [](Settings& s) { s.score_to_win.reset(); s.round_limit.reset(); s.respawns = false; }, payload,
         "a match needs a score to win or a round limit, unless it plays Elimination without respawns"},
        {"no end, random mode",
         [](Settings& s) { s.score_to_win.reset(); s.round_limit.reset(); s.respawns = false; }, ModeChoice::random(),
         "a match needs a score to win or a round limit, unless it plays Elimination without respawns"},
        {"only a round limit", [](Settings& s) { s.score_to_win.reset(); }, payload, nullptr},
        {"respawn wait 0", [](Settings& s) { s.respawn_rounds = 0; }, payload, "0 rounds until respawn is out of range"},
        {"respawn wait 6 without respawns", [](Settings& s) { s.respawn_rounds = 6; s.respawns = false; }, elimination,
         "6 rounds until respawn is out of range"},
        {"4 creatures", [](Settings& s) { s.creatures = 4; }, payload, nullptr},
        {"5 creatures", [](Settings& s) { s.creatures = 5; }, payload, "5 creatures is out of range"},
        {"area 1", [](Settings& s) { s.area_size = 1; }, payload, "area size 1 is out of range"},
        {"area 7", [](Settings& s) { s.area_size = 7; }, payload, "area size 7 is out of range"},
        {"flag reset 6", [](Settings& s) { s.flag_reset_rounds = 6; }, payload, "6 rounds until flag reset is out of range"},
        {"area moves 0", [](Settings& s) { s.area_move_rounds = 0; }, payload,
         "0 rounds until the area moves is out of range"},
        {"tower 21 in elimination", [](Settings& s) { s.tower_health = 21; }, elimination, "tower health 21 is out of range"},
        {"tower 0", [](Settings& s) { s.tower_health = 0; }, payload, "tower health 0 is out of range"},
        {"tower 20", [](Settings& s) { s.tower_health = 20; }, payload, nullptr},
    };
    for (const auto& c : cases) {
        // Built anew for each row, from payload defaults even if the row checks another mode. The
        // mode under test is the one handed to checked().
        Settings s = Settings::defaults(Mode::Payload, 2);
        c.change(s);
        const auto result = Settings::checked(s, c.mode);
        if (c.error) {
            // Must be an ASSERT: it leaves the test before the next line asks for an error that a
            // successful result does not hold.
            ASSERT_FALSE(result) << c.what;
            EXPECT_EQ(result.error(), c.error) << c.what;
        } else {
            ASSERT_TRUE(result) << c.what << ": " << result.error();
            // Accepted settings come back unchanged; the check does not clamp or fill in values.
            EXPECT_EQ(*result, s) << c.what;
        }
    }
    // The single-mode form agrees with the choice form.
    Settings open = Settings::defaults(Mode::Elimination, 2);
    open.score_to_win.reset();
    open.round_limit.reset();
    EXPECT_TRUE(Settings::checked(open, Mode::Elimination));
    // Only elimination without respawns may go without both limits, so the same settings fail for
    // tower defense.
    EXPECT_FALSE(Settings::checked(open, Mode::TowerDefense));
}

TEST(RatingBounds, Checks) {
    struct Case {
        std::uint32_t min, max;
        std::optional<RatingBounds> accepted;
        const char* error;
    };
    // A bound is either 0, meaning no bound, or 3 to 9. That is why 9 with 0 passes although the
    // minimum is the larger number. The ranges are checked first, the minimum before the maximum,
    // and only then the order: 5 with 2 complains about the maximum, 5 with 4 about the order.
    const Case cases[] = {
        {0, 0, RatingBounds{0, 0}, nullptr},
        {0, 9, RatingBounds{0, 9}, nullptr},
        {9, 0, RatingBounds{9, 0}, nullptr},
        {3, 3, RatingBounds{3, 3}, nullptr},
        {5, 4, std::nullopt, "the minimum combined rating lies above the maximum"},
        {2, 0, std::nullopt, "a minimum combined rating of 2 half stars is out of range"},
        {10, 99, std::nullopt, "a minimum combined rating of 10 half stars is out of range"},
        {0, 10, std::nullopt, "a maximum combined rating of 10 half stars is out of range"},
        {5, 2, std::nullopt, "a maximum combined rating of 2 half stars is out of range"},
    };
    for (const auto& c : cases) {
        const auto result = RatingBounds::checked(c.min, c.max);
        if (c.accepted) {
            ASSERT_TRUE(result) << c.min << "," << c.max;
            EXPECT_EQ(*result, *c.accepted);
        } else {
            ASSERT_FALSE(result) << c.min << "," << c.max;
            EXPECT_EQ(result.error(), c.error);
        }
    }
    EXPECT_EQ(RatingBounds::range().low, 3u);
    EXPECT_EQ(RatingBounds::range().high, 9u);
}

// Turns a signed count into an unsigned one. Zero and the largest 32-bit signed value pass, and a
// negative count is refused with the given label in the message instead of wrapping to a huge
// number.
TEST(Wire, Narrow) {
    EXPECT_EQ(wire::narrow(0, "players"), 0u);
    EXPECT_EQ(wire::narrow(2147483647, "players"), 2147483647u);
    ASSERT_FALSE(wire::narrow(-1, "players"));
    EXPECT_EQ(wire::narrow(-1, "players").error(), "players -1 is out of range");
}

}  // namespace
}  // namespace zorv_rules::rules
