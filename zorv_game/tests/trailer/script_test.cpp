// The trailer script's lines and the demonstration set-up's words.

#include <gtest/gtest.h>

#include <cmath>

#include "zorv_game/screen/match/demo_setup.hpp"
#include "zorv_game/screen/trailer/script.hpp"

namespace zorv_game::screen::trailer {
namespace {

using engine::input::ButtonState;
namespace rules = zorv_rules::rules;

// One row of the step table: a script line and what parse_step must make of it. An empty step
// doesn't stand for a failure: the line parses well and simply gives nothing to do. Lines that
// must fail are kept in the next test.
struct LineCase {
    const char* line;
    std::optional<Step> step;
};

TEST(TrailerScript, LinesGiveTheirSteps) {
    // A known word with a missing or unreadable argument gives no step, as "wait 1x" shows. Extra
    // words after a complete step are ignored. "until phase" waits 600 unless a number follows, so
    // "soon" leaves 600, while "until screen Hangar 1" takes the 1. The menus word is
    // case-sensitive: "On" reads as false.
    const LineCase cases[] = {
        {"wait 1.5 # the title settles", step::Wait{1.5f}},
        {"   \t# only a comment", std::nullopt},
        {"", std::nullopt},
        {"wait", std::nullopt},
        {"wait x", std::nullopt},
        {"wait 1x", std::nullopt},
        {"wait +2", step::Wait{2.0f}},
        {"wait +-2", std::nullopt},
        {"wait inf", step::Wait{INFINITY}},
        {"wait 1e-3", step::Wait{1e-3f}},
        {"\u3000wait\u00a02\u2003", step::Wait{2.0f}},  // Unicode blanks trim and split
        {"click SearchForMatch extra words", step::Click{"SearchForMatch"}},
        {"click", std::nullopt},
        {"click? Quit", step::MaybeClick{"Quit"}},
        {"hover OpenHangar", step::Hover{"OpenHangar"}},
        {"scroll -3", step::Scroll{-3.0f}},
        {"pointer 10 20", step::Pointer{10.0f, 20.0f}},
        {"pointer 10", std::nullopt},
        {"press", step::Button{ButtonState::Pressed}},
        {"release", step::Button{ButtonState::Released}},
        {"until phase Upgrade", step::UntilPhase{"Upgrade", 600.0f}},
        {"until phase Upgrade soon", step::UntilPhase{"Upgrade", 600.0f}},
        {"until screen Hangar 1", step::UntilScreen{"Hangar", 1.0f}},
        {"until screen", std::nullopt},
        {"until foo", std::nullopt},
        {"menus On", step::Menus{false}},
        {"menus off", step::Menus{false}},
        {"menus on", step::Menus{true}},
        {"menus", std::nullopt},
        {"record {session}_a", step::Record{"_a"}},
        {"record", std::nullopt},
        {"stop", step::Stop{}},
        {"quit", step::Quit{}},
    };
    for (const auto& c : cases) {
        const auto got = parse_step(c.line, "");
        // The result has two layers, an error or an optional step. The assertion stops at an
        // error, so the next line never dereferences a failed result.
        ASSERT_TRUE(got.has_value()) << c.line << ": " << got.error();
        EXPECT_EQ(*got, c.step) << c.line;
    }
    // NaN is unequal even to itself, so this line can't sit in the table and is checked with
    // isnan.
    const auto nan = parse_step("wait nan", "");
    ASSERT_TRUE(nan && *nan);
    EXPECT_TRUE(std::isnan(std::get<step::Wait>(**nan).seconds));
}

TEST(TrailerScript, UnknownWordsAndUnsafeClipNamesAreErrors) {
    // Each message quotes the line with its comment and outer blanks removed. Words are
    // case-sensitive, so "Wait" is unknown. "until foo x" is an error here, though "until foo"
    // alone gives no step.
    const std::pair<const char*, const char*> cases[] = {
        {"  Wait 1  ", "unknown trailer step: Wait 1"},
        {"jump", "unknown trailer step: jump"},
        {"until foo x # late", "unknown trailer condition: until foo x"},
        {"record ../x", "unsafe trailer clip name: record ../x"},
        {"record a/b", "unsafe trailer clip name: record a/b"},
        {"record ..", "unsafe trailer clip name: record .."},
    };
    for (const auto& [line, message] : cases) {
        const auto got = parse_step(line, "");
        ASSERT_FALSE(got.has_value()) << line;
        EXPECT_EQ(got.error(), message);
    }
    // The session is joined in before the check.
    EXPECT_EQ(parse_step("record {session}", "a/b").error(), "unsafe trailer clip name: record {session}");
    // The message shows the placeholder as it was written, not the joined name.
    EXPECT_EQ(parse_step("record {session}", "").error(), "unsafe trailer clip name: record {session}");
    // Each placeholder in the name is replaced, not just the first.
    EXPECT_EQ(*parse_step("record {session}-{session}", "day2"), Step{step::Record{"day2-day2"}});
}

TEST(TrailerScript, AScriptKeepsItsStepsInOrderAndCrlfReadsLikeLf) {
    // The input mixes CRLF and LF on purpose: four line ends, of which the comment and the blank
    // line leave no entry.
    const auto steps = parse_script("# intro\r\nwait 1\r\n\r\nclick Quit\nrecord x", "");
    ASSERT_TRUE(steps);
    EXPECT_EQ(*steps, (std::vector<Step>{step::Wait{1.0f}, step::Click{"Quit"}, step::Record{"x"}}));
    EXPECT_EQ(parse_script("wait 1\n\n# nothing\n", "")->size(), 1u);
    EXPECT_TRUE(parse_script("  \n# a\n", "")->empty());
    // One bad line fails the whole script, and the good steps around it are not returned.
    EXPECT_EQ(parse_script("wait 1\nfly\nwait 2", "").error(), "unknown trailer step: fly");
}

TEST(TrailerScript, DebugTexts) {
    // Floats print in short form, 0.1f as 0.1 and 20.0f as 20. Steps without a payload print as
    // the bare name.
    const std::pair<Step, const char*> cases[] = {
        {step::Click{"SearchForMatch"}, "Click(\"SearchForMatch\")"},
        {step::MaybeClick{"Quit"}, "MaybeClick(\"Quit\")"},
        {step::Wait{0.1f}, "Wait(0.1)"},
        {step::Pointer{10.5f, 20.0f}, "Pointer(10.5, 20)"},
        {step::Button{ButtonState::Released}, "Button(Released)"},
        {step::UntilScreen{"Hangar", 1.0f}, "UntilScreen(\"Hangar\", 1)"},
        {step::Menus{false}, "Menus(false)"},
        {step::Stop{}, "Stop"},
        {step::Quit{}, "Quit"},
    };
    for (const auto& [s, text] : cases) EXPECT_EQ(debug_text(s), text);
}

TEST(DemoSetup, WordsGiveTheSetUp) {
    // The single size word sets both columns and rows, so size=10 gives a 10 by 10 board.
    const auto full = read_demo_setup("teams=4 size=10 map=WildTundra mode=Payload score=3 respawns=1");
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (DemoSetup{.score = 3u, .squads = 4, .columns = 10, .rows = 10, .respawns = true,
                                .map = rules::Map::WildTundra, .mode = rules::Mode::Payload}));
    EXPECT_EQ(read_demo_setup(""), DemoSetup{});

    // Any one of these refuses the whole set-up. Among team counts 0, 1, 7 and 40 fail where 2 and
    // 4 pass; among sizes 5 and 19 fail where 6 and 12 pass.
    const char* absent[] = {"size=200", "mode=payload", "teams=4 oops", "size=", "size=x", "teams=-2",
                            "teams=99999999999999999999", "teams=0", "teams=1", "teams=7", "teams=40",
                            "size=0", "size=-3", "size=5", "size=19"};
    for (const char* words : absent) EXPECT_EQ(read_demo_setup(words), std::nullopt) << words;

    // A map, score or respawns value that can't be read is milder than a bad size: the set-up
    // still stands and the field stays unset or false.
    const auto no_map = read_demo_setup("map=wild_tundra score=-1 respawns=yes");
    ASSERT_TRUE(no_map);
    EXPECT_EQ(no_map->map, std::nullopt);
    EXPECT_EQ(no_map->score, std::nullopt);
    EXPECT_FALSE(no_map->respawns);

    // A leading plus is accepted, and an unknown key with a value is skipped, unlike the bare word
    // "oops" above.
    const auto signs = read_demo_setup("teams=+2 size=+6 score=+7 other=1");
    ASSERT_TRUE(signs);
    EXPECT_EQ(signs->squads, 2u);
    EXPECT_EQ(signs->columns, 6);
    EXPECT_EQ(signs->score, 7u);

    // The last word for a key wins even when it can't be read: score=x clears the 4 set before it.
    const auto later = read_demo_setup("size=7 mode=Payload size=12 mode=AreaCapture score=4 score=x");
    ASSERT_TRUE(later);
    EXPECT_EQ(later->columns, 12);
    EXPECT_EQ(later->rows, 12);
    EXPECT_EQ(later->mode, rules::Mode::AreaCapture);
    EXPECT_EQ(later->score, std::nullopt);
}

}  // namespace
}  // namespace zorv_game::screen::trailer
