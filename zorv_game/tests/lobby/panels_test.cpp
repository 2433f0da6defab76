// The settings tabs, the game-mode and map panels, and the footer.

#include <gtest/gtest.h>

#include <algorithm>

#include "bank_fixture.hpp"
#include "lobby/lobby_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/net/wire.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"

namespace zorv_game::screen::lobby {
namespace {

namespace ui = engine::ui;
namespace rules = zorv_rules::rules;
namespace fx = testing;
using screen::testing::UiHarness;
using testing::carries;
using testing::labels;
using testing::shows;

// The tests build one piece of the lobby's settings at a time into a fresh UiHarness and then read
// the texts, actions, colours and sizes out of the tree. settings_lobby supplies the starting
// record, which the tests alter on local copies. A View pairs that record with a viewer's id, so
// the same lobby can be seen by its host, whose id is "host", or by a guest. Here carries matches
// an action with its argument, while carries_any looks at the variant alone, which lets a test
// state that no button of that sort exists whatever it would pick.
bool carries_any(UiHarness& h, ActionVariant variant) {
    return std::ranges::any_of(h.with<Action>(h.root),
                               [&](engine::Entity e) { return h.world().get<Action>(e)->variant == variant; });
}

// This record must satisfy has_map_defaults as it stands: automatic size, two creatures, heavy
// terrain, an enabled stream and no disabled creature. The defaults test breaks these one at a
// time, and a new value here for any of them would make its first check fail. The score of 5 is
// what the summaries read as FIRST TO 5.
api::Lobby settings_lobby() {
    api::Lobby l = fx::hosted(2);
    l.scoreToWin = 5;
    l.roundLimit = 10;
    l.creatures = 2;
    l.stream = "enabled";
    l.terrain = "heavy";
    l.map.autoSize = true;
    return l;
}

TEST(LobbyTabs, Summaries) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(api::Lobby&);
        std::string mode, map;
    };
    // An unknown map id reads as evergreen forest and keeps the lobby's size. The width comes
    // first in the text: width 12 and height 9 give "12 BY 9".
    const Case cases[] = {
        {"random, automatic, respawns",
         [](api::Lobby& l) {
             l.mode = "random";
             // The stored score is still 5 here, so the expected SCORE BY MODE shows that the
             // automatic flag wins over the number in random mode.
             l.scoreToWinAuto = true;
             l.respawns = true;
         },
         "RANDOM, SCORE BY MODE, RESPAWNS", "EVERGREEN FOREST, 8 BY 8"},
        {"no score", [](api::Lobby& l) { l.scoreToWin = 0; }, "ELIMINATION, NO SCORE TO WIN", "EVERGREEN FOREST, 8 BY 8"},
        {"unparsable map", [](api::Lobby& l) { l.map.id = "moon_base"; }, "ELIMINATION, FIRST TO 5",
         "EVERGREEN FOREST, 8 BY 8"},
        {"random map", [](api::Lobby& l) { l.map.height = 9; l.map.id = "random"; l.map.width = 12; },
         "ELIMINATION, FIRST TO 5", "RANDOM, 12 BY 9"},
    };
    for (const Case& c : cases) {
        api::Lobby l = settings_lobby();
        c.change(l);
        // map_summary is handed nothing but this value, so it has to be derived after the case has
        // changed the lobby.
        const Derived d = Derived::of(View{l, "host"});
        EXPECT_EQ(mode_summary(l, d), c.mode) << c.name;
        EXPECT_EQ(map_summary(d), c.map) << c.name;
    }
}

TEST(LobbyTabs, TheOpenTabIsAmber) {
    api::Lobby l = settings_lobby();
    Lobby page;
    page.panel = LobbyPanel::Map;
    UiHarness h;
    h.build([&](engine::ChildSpawner& p) { settings_buttons(p, View{l, "host"}, page, screen::testing::numbered_sprites()); });
    const auto mode = h.button_with(Action::ToggleLobbyPanel(rules::SettingsFileKind::Mode));
    const auto map = h.button_with(Action::ToggleLobbyPanel(rules::SettingsFileKind::Map));
    // Amber marks the open tab by its border alone; the closed tab keeps the panel bevel, and
    // opening one must not alter the equal widths.
    EXPECT_EQ(h.get<ui::BorderColor>(map), ui::BorderColor::all(GOLD_INK));
    EXPECT_EQ(h.get<ui::BorderColor>(mode), PANEL_BEVEL);
    EXPECT_EQ(h.size(mode).x, h.size(map).x);
}

TEST(LobbyModePanel, SectionsFollowTheModeAndKeepTheirState) {
    struct Case {
        std::string mode;
        // The title of the section that belongs to the mode, or nothing for a mode without
        // settings of its own.
        std::optional<std::string> own;
    };
    const Case cases[] = {{"capture_the_flag", "CAPTURE THE FLAG SETTINGS"},
                          {"area_capture", "AREA CAPTURE SETTINGS"},
                          {"tower_defense", "TOWER DEFENSE SETTINGS"},
                          {"elimination", std::nullopt},
                          {"payload", std::nullopt},
                          {"random", std::nullopt}};
    for (const Case& c : cases) {
        api::Lobby l = settings_lobby();
        l.mode = c.mode;
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { mode_panel(p, View{l, "host"}, Lobby{}, screen::testing::numbered_sprites()); });
        // An empty optional equals no string, so for elimination, payload and random all three
        // titles must be absent. For the other modes exactly one matches, which also catches a
        // section shown under the wrong mode.
        for (const char* title : {"CAPTURE THE FLAG SETTINGS", "AREA CAPTURE SETTINGS", "TOWER DEFENSE SETTINGS"})
            EXPECT_EQ(shows(h, title), c.own == title) << c.mode << title;
        EXPECT_TRUE(shows(h, "BASE SETTINGS") && shows(h, "BOT SETTINGS") && shows(h, "TIMERS")) << c.mode;
    }
    // Area capture's section, closed by its toggle, stays closed across a change of mode.
    Lobby page;
    page.toggle(2);
    // The lobby and the harness are made anew in each round and only the page lives on, so the
    // page is what carries the closed state past the mode that has no such section.
    for (const std::string mode : {"area_capture", "elimination", "area_capture"}) {
        api::Lobby l = settings_lobby();
        l.mode = mode;
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { mode_panel(p, View{l, "host"}, page, screen::testing::numbered_sprites()); });
        EXPECT_FALSE(shows(h, "AREA TO CAPTURE MOVES WITH TIME")) << mode;
    }
}

TEST(LobbyModePanel, HostButtonsOrTheModeRow) {
    api::Lobby l = settings_lobby();
    l.mode = "tower_defense";
    UiHarness host;
    host.build([&](engine::ChildSpawner& p) { mode_panel(p, View{l, "host"}, Lobby{}, screen::testing::numbered_sprites()); });
    // The picked mode's button is filled with tone 0 and the other choices with tone 1. RANDOM is
    // checked as one of those others.
    const auto picked = host.button_with(Action::PickGameMode(rules::ModeChoice::one(rules::Mode::TowerDefense)));
    EXPECT_EQ(host.get<ui::BackgroundColor>(picked).color, hud::TONES[0].fill);
    EXPECT_EQ(host.get<ui::BackgroundColor>(host.button_with(Action::PickGameMode(rules::ModeChoice::random()))).color,
              hud::TONES[1].fill);
    // shows compares whole labels, so a longer text that merely contains MODE would not count as
    // the row.
    EXPECT_FALSE(shows(host, "MODE"));

    UiHarness guest;
    guest.build([&](engine::ChildSpawner& p) { mode_panel(p, View{l, "guest"}, Lobby{}, screen::testing::numbered_sprites()); });
    EXPECT_TRUE(shows(guest, "MODE"));
    EXPECT_TRUE(shows(guest, "TOWER DEFENSE"));
    // The variant alone is checked because a guest must get no mode button at all, not just none
    // for the current mode.
    EXPECT_FALSE(carries_any(guest, ActionVariant::PickGameMode));
    EXPECT_FALSE(carries_any(guest, ActionVariant::ModeDefaults));
    EXPECT_FALSE(carries_any(guest, ActionVariant::LoadSettings));
    // Saving only takes a copy of the settings, so a guest keeps that button while loading and
    // resetting are left out.
    EXPECT_TRUE(carries(guest, Action::SaveSettings(rules::SettingsFileKind::Mode)));
    EXPECT_FALSE(shows(guest, "RESET DEFAULTS"));
    EXPECT_FALSE(shows(guest, "LOAD SETTINGS"));
}

TEST(LobbyMapPanel, MapButtonsActOnlyForTheHost) {
    api::Lobby l = settings_lobby();
    l.map.id = "wild_tundra";
    for (const std::string viewer : {"host", "guest"}) {
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { map_panel(p, View{l, viewer}, Lobby{}, screen::testing::numbered_sprites()); });
        EXPECT_EQ(carries(h, Action::PickMap(rules::MapChoice::random())), viewer == "host");
        // The exact check above covers the random choice; this one makes sure that no single map
        // is pickable by the guest either.
        EXPECT_EQ(carries_any(h, ActionVariant::PickMap), viewer == "host");
        // The chosen map's name is cream and another map's is sage for both viewers, so a guest
        // can still tell which one is picked.
        EXPECT_EQ(h.span(h.text_node("WILD TUNDRA")).color, CREAM_INK);
        EXPECT_EQ(h.span(h.text_node("VOID STAGE")).color, SAGE_INK);
    }
}

TEST(LobbyMapButton, RandomShowsTheCroppedMosaicInTheFramesRatio) {
    Sprites sprites;
    // Handles 10 to 13 differ from map to map, so a quadrant that shows the wrong preview is
    // caught by its image.
    for (std::size_t i = 0; i < 4; ++i) sprites.maps[i].preview = engine::Handle<engine::Image>{static_cast<std::uint32_t>(10 + i)};
    UiHarness h;
    h.build([&](engine::ChildSpawner& p) {
        ui::Node row;
        // A fixed width gives the layout something definite to size the button in; the checks
        // below compare ratios and halves, not pixels.
        row.width = engine::layout::px(600);
        p.spawn(row).with_children([&](engine::ChildSpawner& r) { map_button(r, sprites, RANDOM_MAP, true, true); });
    });
    const auto images = h.with<ui::ImageNode>(h.root);
    // One base image and then four quadrants, in tree order. The indexes below depend on that
    // order, and the assert stops the test before they could run past the end.
    ASSERT_EQ(images.size(), 5u);
    const auto& base = h.get<ui::ImageNode>(images[0]);
    EXPECT_EQ(base.image, sprites.maps[0].preview);
    EXPECT_EQ(base.tint, (ui::Color{0.45f, 0.45f, 0.45f, 1.0f}));
    const auto frame = h.size(images[0]);
    // The frame keeps 107 to 95, about 1.126, at whatever size the layout gives it.
    EXPECT_NEAR(frame.x / frame.y, 107.0f / 95.0f, 0.01f);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& q = h.get<ui::ImageNode>(images[1 + i]);
        // The remainder gives the column and the integer division the row, so i = 2 is the left
        // quadrant of the lower row.
        const float x = float(i % 2), y = float(i / 2);
        EXPECT_EQ(q.image, sprites.maps[i].preview) << i;
        // Each quadrant is cut from its own place in a 107 by 95 area, half of which is 53.5 by
        // 47.5. For i = 3 the source runs from (53.5, 47.5) to (107, 95).
        EXPECT_EQ(q.source, (ui::Rect{53.5f * x, 47.5f * y, 53.5f * (x + 1), 47.5f * (y + 1)})) << i;
        EXPECT_NEAR(h.size(images[1 + i]).x, frame.x / 2, 0.01f) << i;
    }
    EXPECT_TRUE(shows(h, "?"));
}

TEST(LobbyFooter, ResetFilesAndReport) {
    struct Case {
        const char* name;
        std::string viewer;
        bool busy, at_defaults;
        std::optional<files::Report> report;
        std::uint8_t kind;
        // Live means that the button carries its action, shown means that its label is there. The
        // two differ for a button that is drawn but does nothing.
        bool reset_live, reset_shown, save_live, load_shown, report_shown;
    };
    // The 1 ties the report to the map panel: the same report is expected under kind 1 and must
    // stay hidden under kind 0.
    const files::Report map_failure{"The file could not open: denied.", 1, true};
    // At defaults the reset button is drawn without its action. A busy file stops saving and
    // loading but leaves the reset live, since that touches no file.
    const Case cases[] = {
        {"host at defaults", "host", false, true, std::nullopt, 0, false, true, true, true, false},
        {"host changed", "host", false, false, std::nullopt, 1, true, true, true, true, false},
        {"host busy", "host", true, false, std::nullopt, 0, true, true, false, true, false},
        {"guest", "guest", false, false, std::nullopt, 0, false, false, true, false, false},
        {"map failure under the map panel", "host", false, true, map_failure, 1, false, true, true, true, true},
        {"map failure not under the mode panel", "host", false, true, map_failure, 0, false, true, true, true, false},
    };
    for (const Case& c : cases) {
        api::Lobby l = settings_lobby();
        Lobby page;
        page.file_busy = c.busy;
        page.report = c.report;
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { panel_footer(p, View{l, c.viewer}, page, c.kind, c.at_defaults); });
        const auto kind = static_cast<rules::SettingsFileKind>(c.kind);
        // Kind 0 is the mode panel and kind 1 the map panel, and each resets only its own
        // settings.
        EXPECT_EQ(carries(h, c.kind == 0 ? Action::ModeDefaults() : Action::MapDefaults()), c.reset_live) << c.name;
        EXPECT_EQ(shows(h, "RESET DEFAULTS"), c.reset_shown) << c.name;
        EXPECT_EQ(carries(h, Action::SaveSettings(kind)), c.save_live) << c.name;
        EXPECT_TRUE(shows(h, "SAVE SETTINGS")) << c.name;
        EXPECT_EQ(shows(h, "LOAD SETTINGS"), c.load_shown) << c.name;
        EXPECT_EQ(carries(h, Action::LoadSettings(kind)), c.load_shown && !c.busy) << c.name;
        EXPECT_EQ(shows(h, map_failure.text), c.report_shown) << c.name;
        if (c.report_shown) {
            EXPECT_EQ(h.span(h.text_node(map_failure.text)).color, SALMON);
        }
    }
    // A preview view builds no footer.
    api::Lobby l = settings_lobby();
    UiHarness h;
    // The viewer is the host and the settings are not at their defaults, which would otherwise
    // give every button its action. Only the false in the View keeps the footer away.
    h.build([&](engine::ChildSpawner& p) { panel_footer(p, View{l, "host", false}, Lobby{}, 0, false); });
    EXPECT_TRUE(h.children(h.root).empty());
}

TEST(LobbyMapPanel, DefaultsNeedAutomaticSizeTwoCreaturesAndTheDefaultBoard) {
    api::Lobby l = settings_lobby();
    // The unchanged lobby has to pass first, or the failures below could have some other cause
    // than the one change.
    EXPECT_TRUE(has_map_defaults(l));
    // The unary plus turns each lambda into a function pointer. Without it the lambdas would all
    // have different types and the list could not be deduced.
    for (void (*change)(api::Lobby&) : {+[](api::Lobby& x) { x.map.autoSize = false; }, +[](api::Lobby& x) { x.creatures = 3; },
                                        +[](api::Lobby& x) { x.terrain = "light"; }, +[](api::Lobby& x) { x.stream = "random"; },
                                        +[](api::Lobby& x) { x.disabledCreatures = {"slime"}; }}) {
        // A fresh copy for each change, so every condition is shown to be enough on its own to
        // lose the defaults.
        api::Lobby changed = l;
        change(changed);
        EXPECT_FALSE(has_map_defaults(changed));
    }
}

TEST(LobbyPanels, APreviewWithoutAHostIsReadOnly) {
    api::Lobby l = settings_lobby();
    l.hostProfileId.clear();
    Lobby page;
    // Sections 5, 7 and 8 are closed until toggled; opening them puts their controls within reach
    // of the check below.
    for (std::uint8_t id = 5; id <= 8; ++id) page.toggle(id);
    UiHarness h;
    // Both panels go into one tree, so the loop below covers the actions of the two together.
    h.build([&](engine::ChildSpawner& p) {
        const View view{l, "player", false};
        mode_panel(p, view, page, screen::testing::numbered_sprites());
        map_panel(p, view, page, screen::testing::numbered_sprites());
    });
    // Folding a section changes only the page and not the lobby, so it is the one action a
    // read-only preview may keep.
    for (const engine::Entity e : h.with<Action>(h.root))
        EXPECT_EQ(h.world().get<Action>(e)->variant, ActionVariant::ToggleSection);
    EXPECT_FALSE(shows(h, "SAVE SETTINGS"));
}

}  // namespace
}  // namespace zorv_game::screen::lobby
