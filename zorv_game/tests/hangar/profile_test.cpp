// The PILOT panel: its save button ladder, the avatar pickers and the notice line.

#include "zorv_game/screen/hangar/profile.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "hangar/hangar_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen::hangar {
namespace {

namespace fx = testing;
namespace api = zorv_server_api;
using screen::testing::UiHarness;
using Lines = std::vector<std::string>;

// The catalogue order matters to the tests: punch is 0, cannon 1 and air 2. Only the last two are
// owned, so an index into the catalogue differs from a position among the owned robots.
api::Hangar record() {
    api::Hangar h;
    h.catalog = {fx::bot("punch", "Punch Bot"), fx::bot("cannon", "Cannon Bot"), fx::bot("air", "Air Bot")};
    fx::own(h, "cannon");
    fx::own(h, "air");
    return h;
}

// A form as it stands right after loading, with no edits, so whatever a test changes afterwards
// counts as an edit against the profile.
account::Form loaded(const online::Online& online) {
    account::Form form;
    load_profile(form, online);
    return form;
}

// Matches a whole text, not a part of one, so "SAVED" is not found in a longer line.
bool has_line(const Lines& lines, std::string_view line) { return std::ranges::count(lines, line) > 0; }

// The label and whether the button works are separate results: a handle that is too short still
// reads SAVE CHANGES but carries no action. With no profile there is nothing to compare with, so
// even an edited handle reads SAVED. The handle's minimum is two bytes, not two characters, which
// is why a lone accented letter passes and "a" does not.
TEST(PilotPanel, SaveButtonLadder) {
    struct Case {
        const char* name;
        void (*edit)(account::Form&, online::Online&);
        const char* label;
        bool live;
    };
    const Case cases[] = {
        {"no edits", [](account::Form&, online::Online&) {}, "SAVED", false},
        {"the profile's own colours picked back",
         [](account::Form& f, online::Online&) {
             // The primary colour is moved away and back, and the secondary is set to 15, the
             // value it already has. The form must therefore compare values with the profile, not
             // remember that it was touched.
             f.primary = 3;
             f.primary = 1;
             f.secondary = 7 + 8;
         },
         "SAVED", false},
        {"an edit while a hangar reload runs",
         [](account::Form& f, online::Online& o) {
             // The form has an unsaved edit here, yet the request in flight takes precedence and
             // the button waits.
             f.avatar_map = 2;
             o.in_flight = 1;
         },
         "SAVING...", false},
        {"a two-byte handle of one character", [](account::Form& f, online::Online&) { f.handle = "\u00e9"; },
         "SAVE CHANGES", true},
        {"a two-letter handle", [](account::Form& f, online::Online&) { f.handle = "ab"; }, "SAVE CHANGES", true},
        {"a one-byte handle", [](account::Form& f, online::Online&) { f.handle = "a"; }, "SAVE CHANGES", false},
        {"an empty handle", [](account::Form& f, online::Online&) { f.handle.clear(); }, "SAVE CHANGES", false},
        {"no profile", [](account::Form& f, online::Online& o) { f.handle = "Rooks"; o.profile.reset(); }, "SAVED",
         false},
    };
    for (const auto& c : cases) {
        auto s = fx::session(record());
        account::Form form = loaded(s.online);
        // The edit runs after loading; before it, load_profile would overwrite the changes to the
        // form.
        c.edit(form, s.online);
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { profile_panel(p, form, s.online, Sprites{}, true); });
        EXPECT_TRUE(has_line(h.texts(h.root), c.label)) << c.name;
        const auto buttons = h.with<Button>(h.root);
        // A button counts as live only if it carries the save action. The pointer is tested first
        // because the panel's other buttons need not have an action.
        const bool live = std::ranges::any_of(buttons, [&](engine::Entity e) {
            return h.world().get<Action>(e) && *h.world().get<Action>(e) == Action::SaveHangar();
        });
        EXPECT_EQ(live, c.live) << c.name;
        // The panel and the guard are checked against the same expectation, so a change to the
        // rule in one of them alone fails here.
        EXPECT_EQ(can_save_profile(form, s.online), c.live) << c.name << ": the dispatcher's guard agrees";
    }
}

TEST(PilotPanel, AvatarRobotCaptionAndChoices) {
    struct Case {
        const char* name;
        std::string avatar;
        const char* caption;
        std::optional<std::size_t> chosen;  // catalogue index of the gold choice
    };
    const Case cases[] = {
        {"an owned robot", "air", "AVATAR: AIR BOT", 2},
        {"a robot no longer owned", "punch", "AVATAR: PUNCH BOT", std::nullopt},
        {"no avatar", "", "AVATAR: ", std::nullopt},
    };
    for (const auto& c : cases) {
        const api::Hangar h = record();
        account::Form form;
        form.avatar_bot = c.avatar;
        UiHarness ui;
        ui.build([&](engine::ChildSpawner& p) { avatar_bots(p, h, form, Sprites{}); });
        // The caption finds the name in the whole catalogue, so a robot that is no longer owned is
        // still named, though no choice is gold.
        EXPECT_EQ(ui.texts(ui.root).front(), c.caption) << c.name;
        const auto choices = ui.with<Button>(ui.root);
        ASSERT_EQ(choices.size(), 2u) << "owned robots only, in catalogue order";
        for (const engine::Entity e : choices) {
            const Action a = ui.get<Action>(e);
            const bool gold = ui.get<engine::ui::BorderColor>(e).top == GOLD_INK;
            // An empty optional equals no index, so the cases without a choice expect every border
            // to be plain. For "air" only the button with index 2 may be gold.
            EXPECT_EQ(gold, c.chosen == a.index()) << c.name << " index " << a.index();
            EXPECT_EQ(ui.size(e).x, 52.0f);
        }
        // The first button is the cannon, which is 1 in the catalogue, so the action carries the
        // catalogue index and not the button's position.
        EXPECT_EQ(ui.get<Action>(choices[0]), Action::PickAvatarBot(1));
    }
}

TEST(PilotPanel, MapsNoticeAndRecordOnlyParts) {
    // A session without a hangar record: the map picker and the notice still show, but the robot
    // picker has no catalogue to draw from.
    auto s = fx::session(std::nullopt);
    s.online.notice = "The handle is taken.";
    account::Form form = loaded(s.online);
    form.avatar_map = 3;
    const auto texts = [&](bool show_notice) {
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { profile_panel(p, form, s.online, Sprites{}, show_notice); });
        const auto maps = h.with<Button>(h.root);
        // Exactly one button must be both gold and the Void Stage choice, which is what avatar_map
        // 3 selects. This is checked on both renderings, with and without the notice.
        EXPECT_EQ(std::ranges::count_if(maps,
                                        [&](engine::Entity e) {
                                            return h.get<engine::ui::BorderColor>(e).top == GOLD_INK &&
                                                   h.get<Action>(e) ==
                                                       Action::PickAvatarMap(zorv_rules::rules::Map::VoidStage);
                                        }),
                  1);
        return h.texts(h.root);
    };
    const Lines shown = texts(true);
    EXPECT_TRUE(has_line(shown, "BACKGROUND: VOID STAGE"));
    EXPECT_TRUE(has_line(shown, "The handle is taken."));
    EXPECT_FALSE(std::ranges::any_of(shown, [](const std::string& t) { return t.starts_with("AVATAR"); }))
        << "no robot picker without a record";
    EXPECT_FALSE(has_line(texts(false), "The handle is taken.")) << "hidden while a draft is open";
}

}  // namespace
}  // namespace zorv_game::screen::hangar
