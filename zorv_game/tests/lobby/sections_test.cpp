// The lobby's settings sections: slider stops, label forms, read-only rows, inert controls
// for guests and the creature toggles.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>

#include "bank_fixture.hpp"
#include "lobby/lobby_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"

namespace zorv_game::screen::lobby {
namespace {

namespace ui = engine::ui;
namespace fx = testing;
using screen::testing::UiHarness;
using testing::carries;
using testing::labels;
using testing::shows;
using slider::Slider;

// The tests check the lobby's sliders as plain values and its settings sections as built trees.
// lobby_in makes the record; Derived::of works out from a View what the sliders and sections need
// beyond the record itself, so it is always taken after the lobby has been changed. In the slider
// stops 0 stands for none and -1 for an automatic score. The section tests build the same lobby
// for a host or a guest and count actions, since a guest may read the values but only fold the
// sections.
std::size_t actions(UiHarness& h) { return h.with<Action>(h.root).size(); }

bool has(const Slider& s, std::int32_t v) { return std::ranges::find(s.stops, v) != s.stops.end(); }

// The score of 12 and the round limit of 15 turn up again in the expected rows and slider values
// below, so they change together.
api::Lobby lobby_in(std::string mode) {
    api::Lobby l = fx::hosted(2);
    l.mode = std::move(mode);
    l.scoreToWin = 12;
    l.roundLimit = 15;
    return l;
}

TEST(LobbySliders, TimerStops) {
    const auto timers = timer_sliders(lobby_in("elimination"));
    // None comes first and then 2 to 30 in ones; 1 is not a stop.
    std::vector<std::int32_t> ready{0};
    for (std::int32_t v = 2; v <= 30; ++v) ready.push_back(v);
    EXPECT_EQ(timers[0].stops, ready);
    // None, then 10 to 29 in ones and 30 to 300 in fives: 1 + 20 + 55 makes the 76 stops checked
    // below. The loop ends before 30 so that 30 is not listed twice.
    std::vector<std::int32_t> upgrade{0};
    for (std::int32_t v = 10; v < 30; ++v) upgrade.push_back(v);
    for (std::int32_t v = 30; v <= 300; v += 5) upgrade.push_back(v);
    EXPECT_EQ(timers[1].stops, upgrade);
    EXPECT_EQ(timers[1].stops.size(), 76u);
    EXPECT_EQ(timers[2].stops.size(), 45u);
    EXPECT_EQ(timers[2].stops[1], 5);
    EXPECT_EQ(timers[2].stops.back(), 120);
    // From a minute up the text splits into minutes and seconds, and a whole number of minutes
    // drops the seconds.
    EXPECT_EQ(timers[1].format(90), "1 min 30 s");
    EXPECT_EQ(timers[1].format(120), "2 min");
    EXPECT_EQ(timers[1].format(0), "NONE");
}

TEST(LobbySliders, WhenScoreAndRoundLimitOfferNone) {
    struct Case {
        const char* name;
        std::string mode;
        bool respawns;
        std::int32_t round_limit, score;
        bool automatic;
        // Whether each slider offers 0, its stop for none.
        bool score_none, rounds_none;
    };
    // Apart from elimination without respawns, something must end the match. A round limit of 0
    // therefore takes the none stop from the score, and a score of 0 takes it from the round
    // limit. An automatic score counts as a target even while the stored number is 0, so it leaves
    // both stops in place.
    const Case cases[] = {
        {"short elimination", "elimination", false, 0, 0, false, true, true},
        {"flags without a round limit", "capture_the_flag", false, 0, 3, false, false, true},
        {"flags with automatic score", "capture_the_flag", false, 10, 0, true, true, true},
        {"flags without a score target", "capture_the_flag", false, 10, 0, false, true, false},
        {"elimination with respawns", "elimination", true, 0, 5, false, false, true},
    };
    for (const Case& c : cases) {
        api::Lobby l = lobby_in(c.mode);
        l.respawns = c.respawns;
        l.roundLimit = c.round_limit;
        l.scoreToWin = c.score;
        l.scoreToWinAuto = c.automatic;
        const Derived d = Derived::of(View{l, "host"});
        EXPECT_EQ(has(score_slider(l, d), 0), c.score_none) << c.name;
        EXPECT_EQ(has(round_slider(l, d), 0), c.rounds_none) << c.name;
        // The automatic stop belongs to random mode alone, so it must be missing even in the case
        // where the score is automatic.
        EXPECT_FALSE(has(score_slider(l, d), -1)) << c.name;
    }
}

TEST(LobbySliders, RandomWithAutomaticScoreStandsOnByMode) {
    api::Lobby l = lobby_in("random");
    l.scoreToWinAuto = true;
    const Derived d = Derived::of(View{l, "host"});
    const Slider s = score_slider(l, d);
    // The stored 12 is passed over for -1, because no single score holds for a mode not yet drawn.
    // The text already says AUTO, so there is no note.
    EXPECT_EQ(s.value, -1);
    EXPECT_EQ(s.stops.front(), -1);
    EXPECT_EQ(s.format(s.value), "AUTO, BY MODE");
    EXPECT_FALSE(s.note.has_value());

    api::Lobby fixed = lobby_in("payload");
    // With a known mode the automatic score is a real number, so the slider stands on 12 and the
    // note says that it is automatic.
    fixed.scoreToWinAuto = true;
    const Slider f = score_slider(fixed, Derived::of(View{fixed, "host"}));
    EXPECT_EQ(f.value, 12);
    EXPECT_EQ(f.note, "AUTO");
    EXPECT_EQ(f.format(0), "NONE");
}

TEST(LobbySections, GuestsReadRows) {
    struct Case {
        const char* name;
        Section id;
        void (*change)(api::Lobby&);
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"base, automatic", Section::Base,
         [](api::Lobby& l) {
             l.scoreToWinAuto = true;
             l.respawns = true;
             // This row appears only while respawns are on; the next case has them off and expects
             // no such row.
             l.respawnRounds = 2;
         },
         {"SCORE TO WIN", "12, AUTO", "RESPAWNS", "ON", "ROUNDS UNTIL RESPAWN", "2", "ROUND LIMIT", "15"}},
        {"base, random", Section::Base,
         [](api::Lobby& l) {
             l.mode = "random";
             l.scoreToWinAuto = true;
             l.roundLimit = 0;
         },
         {"SCORE TO WIN", "AUTO, BY MODE", "RESPAWNS", "OFF", "ROUND LIMIT", "NONE"}},
        {"area, automatic for four", Section::AreaCapture,
         [](api::Lobby& l) {
             // Two more copies of the guest seat make four, the number that the expected default
             // area is worked out for.
             l.seats.resize(4, l.seats[1]);
             // With no size stored, the row shows the default for the seats and adds AUTO.
             l.areaSize.reset();
         },
         {"AREA SIZE", fmt::format("{0} BY {0}, AUTO", zorv_rules::rules::Settings::default_area(4)),
          "AREA MOVES WITH TIME", "OFF"}},
        {"flags", Section::CaptureTheFlag, [](api::Lobby& l) { l.flagsResetWithTime = true; l.flagResetRounds = 3; },
         {"STEP ON OWN FLAG TO RESET IT", "OFF", "FLAGS RESET WITH TIME", "ON", "ROUNDS UNTIL FLAG RESET", "3",
          "FLAG MUST BE AT HOME TO SCORE", "OFF"}},
        {"timers", Section::Timers, [](api::Lobby& l) { l.upgradeWaitSeconds = 90; l.actWaitSeconds = 4; },
         {"TIMERS", "END-OF-TURN READY TIMER", "4 s", "UPGRADE TIMER", "1 min 30 s", "TIMER PER ACTION", "NONE"}},
        {"size of one seat", Section::Size,
         [](api::Lobby& l) {
             // A lone seat is still sized as two players.
             l.seats.resize(1);
             l.map.autoSize = true;
         },
         {"SIZED FOR 2 PLAYERS", "SIZE", "8 BY 8"}},
    };
    for (const Case& c : cases) {
        api::Lobby l = lobby_in("elimination");
        c.change(l);
        const View view{l, "guest"};
        Lobby page;
        // Timers start closed, so one toggle opens them; the other sections in the table are open
        // from the start.
        if (c.id == Section::Timers) page.toggle(5);
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { section(p, page, c.id, screen::testing::numbered_sprites(), view, Derived::of(view)); });
        std::vector<std::string> got = labels(h);
        got.erase(got.begin());  // the title
        std::vector<std::string> want = c.rows;
        // The timers case lists the section's title as its first row. It is taken off here because
        // the title was just removed from the built labels too.
        if (want.front() == "TIMERS") want.erase(want.begin());
        EXPECT_EQ(got, want) << c.name;
        EXPECT_EQ(actions(h), 1u) << c.name;  // only the header's toggle
    }
}

TEST(LobbySections, ClosedSectionsBuildOnlyTheirHeader) {
    api::Lobby l = lobby_in("elimination");
    const View view{l, "host"};
    for (std::uint8_t id = 0; id <= 8; ++id) {
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { section(p, Lobby{}, Section(id), screen::testing::numbered_sprites(), view, Derived::of(view)); });
        const auto parts = h.children(h.only());
        // The default state decides the count: a header and a body for an open section, the header
        // alone for a closed one. The header has to be the first child and carry the toggle, or a
        // closed section could not be opened again.
        EXPECT_EQ(parts.size(), section_open({}, id) ? 2u : 1u) << int(id);
        EXPECT_EQ(*h.world().get<Action>(parts[0]), Action::ToggleSection(Section(id)));
    }
}

TEST(LobbySections, FeaturesAndCreaturesAreInertForGuests) {
    api::Lobby l = lobby_in("elimination");
    l.map.id = "volcanic_edge";
    l.disabledCreatures = {"cinder_crab"};
    l.stream = "random";
    l.terrain = "light";
    Lobby page;
    // Features and creatures start closed, and without these toggles there would be no rows to
    // look at.
    page.toggle(7);
    page.toggle(8);
    for (const std::string viewer : {"host", "guest"}) {
        const View view{l, viewer};
        const Derived d = Derived::of(view);
        UiHarness h;
        // Both sections share one tree, so the action count below is the sum of the two.
        h.build([&](engine::ChildSpawner& p) {
            section(p, page, Section::Features, screen::testing::numbered_sprites(), view, d);
            section(p, page, Section::Creatures, screen::testing::numbered_sprites(), view, d);
        });
        for (const char* name : {"ROCK GOLEM", "CINDER CRAB", "MAGMA TOAD", "The lava stream that crosses the board.",
                                 "The volcanic rocks scattered over the board."})
            EXPECT_TRUE(shows(h, name)) << viewer << name;
        const bool host = viewer == "host";
        // Two headers, then for the host 6 picker options, 3 toggles (and the creature slider's stand-in, none).
        EXPECT_EQ(actions(h), host ? 2u + 6u + 3u : 2u) << viewer;
        if (host) {
            // A creature that is switched off keeps its toggle, as that is how the host brings it
            // back.
            EXPECT_NE(h.button_with(Action::ToggleCreatureKind(zorv_rules::rules::CreatureKind::CinderCrab)),
                      engine::Entity::null());
        }
        // The disabled crab reads muted, the others cream.
        EXPECT_EQ(h.span(h.text_node("CINDER CRAB")).color, SAGE_INK);
        EXPECT_EQ(h.span(h.text_node("ROCK GOLEM")).color, CREAM_INK);
    }
    // With a random map the creature kinds are not known yet, so one sentence takes the place of
    // the list.
    l.map.id = "random";
    const View view{l, "host"};
    UiHarness h;
    h.build([&](engine::ChildSpawner& p) { section(p, page, Section::Creatures, screen::testing::numbered_sprites(), view, Derived::of(view)); });
    EXPECT_TRUE(shows(h, "From every creature kind of the map drawn."));
    EXPECT_FALSE(shows(h, "SLIME"));
}

TEST(LobbySections, CreatureTintAvoidsTheSeatsColours) {
    api::Lobby plain = lobby_in("elimination");
    api::Lobby coloured = plain;
    coloured.seats[0].primaryColor = "sky";
    coloured.seats[0].secondaryColor = "lemon";
    api::Lobby unknown = plain;
    // Two colours that cannot be read count as coral and mint, so this lobby must get the same
    // tint as the one that names them.
    unknown.seats[0].primaryColor = "#123456";
    unknown.seats[0].secondaryColor = "nope";
    api::Lobby coral = plain;
    coral.seats[0].primaryColor = "coral";
    coral.seats[0].secondaryColor = "mint";
    api::Lobby half = plain;
    // One colour without the other counts as no colours at all, the same as a seat that has
    // neither.
    half.seats[0].primaryColor = "sky";
    EXPECT_EQ(creature_tint(unknown), creature_tint(coral));
    EXPECT_EQ(creature_tint(half), creature_tint(plain));
    // The expected tint is the one farthest from sky and lemon, given here as fractions of red,
    // green and blue. The second seat has no colours and adds nothing to avoid. The result is in
    // bytes, hence the division by 255.
    const auto far = zorv_rules::palette::farthest({zorv_rules::palette::oklab(0.48, 0.79, 1.0),
                                                    zorv_rules::palette::oklab(1.0, 0.94, 0.4)});
    EXPECT_EQ(creature_tint(coloured), (ui::Color{far[0] / 255.0f, far[1] / 255.0f, far[2] / 255.0f, 1.0f}));
}

}  // namespace
}  // namespace zorv_game::screen::lobby
