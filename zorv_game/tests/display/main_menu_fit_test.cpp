// The longest main menu (a newer build, a notice, the lobby button and the tutorial) in the
// smallest window and the default one: every entry lies inside the window at the menu's top or
// once the wheel has scrolled it to its end; and on every entry that carries the RETURN hint,
// for both labels of the lobby button, the label keeps the key cap's gap from the hint.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "longest_menu.hpp"
#include "window_fixture.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/widgets/scroll.hpp"
#include "zorv_game/screen/title/menu.hpp"

namespace zorv_game::screen::title {
namespace {

namespace ui = engine::ui;

// Measures the laid-out title page against its window in two tests. A helper rebuilds the page
// under the window's root, app updates lay it out, and rectangles are then read from the buttons'
// computed sizes and global transforms. The first test takes those readings before and after wheel
// input; the second reads the words inside the focused button. Nothing can be measured until an
// update has followed a build, and entities gathered before a rebuild must not be used after it.
struct EntryRect {
    float left, top, right, bottom;
};

EntryRect entry_rect(engine::World& world, engine::Entity e) {
    const ui::Vec2 size = world.get<ui::ComputedNode>(e)->size;
    const auto& at = world.get<ui::UiGlobalTransform>(e)->value;
    // The transform holds the node's centre, so half the size goes off each way: centre 100 with
    // width 40 gives left 80 and right 120.
    return {at.tx - size.x / 2.0f, at.ty - size.y / 2.0f, at.tx + size.x / 2.0f, at.ty + size.y / 2.0f};
}

// Edges count as inside, so an entry flush with the window's border passes; one cut off on any
// side does not.
bool in_window(const EntryRect& r, float width, float height) {
    return r.left >= 0.0f && r.top >= 0.0f && r.right <= width && r.bottom <= height;
}

std::string words_of(engine::World& world, engine::Entity e) {
    std::string out;
    if (const auto* t = world.get<ui::Text>(e))
        for (const auto& span : t->spans) out += span.text;
    return out;
}

// Visits a parent before its children and leaves out e itself. The visitor must not spawn or
// despawn below e, since the child lists are being walked.
template <class F>
void each_descendant(engine::World& world, engine::Entity e, const F& visit) {
    for (const engine::Entity child : world.children(e)) {
        visit(child);
        each_descendant(world, child, visit);
    }
}

// Signed in as the host of an open lobby of three, with everything the menu can show.
struct LongestMenu {
    online::Online::ForTests session = online::Online::for_tests();
    // Refers into session, so session must be declared first; a copied LongestMenu would still
    // refer to the source's session.
    online::Online& online = session.online;
    LongestMenu() { testing::show_everything_on_the_menu(online); }
};

void build_title_page(testing::WindowHarness& window, const online::Online& online, std::optional<MenuItem> focused) {
    // Without this a second build in the same window would leave the old buttons beside the new
    // ones, and menu_buttons would gather both.
    window.world().despawn_descendants(window.root);
    MenuView view;
    view.focused = focused;
    window.build([&](engine::ChildSpawner& screen) {
        screen.spawn(host_layout(Screen::Title)).with_children([&](engine::ChildSpawner& host) {
            title_page(host, view, online);
        });
    });
}

// Buttons come in tree order, which lets the fit test take front() and back() as the first and
// last entries and pair each index with menu_items.
std::vector<engine::Entity> menu_buttons(engine::World& world, engine::Entity root) {
    std::vector<engine::Entity> out;
    each_descendant(world, root, [&](engine::Entity e) {
        if (world.get<Button>(e)) out.push_back(e);
    });
    return out;
}

void wheel_to_the_end(testing::WindowHarness& window) {
    auto& input = window.world().resource_mut<engine::InputQueue>().get().translator;
    // The wheel event has to be queued between begin_frame and end_batch and before the update, so
    // that scroll_menus finds it. A fresh input frame then opens for a second update, and
    // positions are read only after that.
    input.begin_frame();
    testing::wheel_down(input, 40);
    input.end_batch();
    window.app.update();
    window.world().resource_mut<engine::InputQueue>().get().translator.begin_frame();
    window.app.update();
}

struct MenuWindow {
    std::uint32_t width, height;
};

TEST(MainMenuFit, EveryEntryOfTheLongestMenuComesIntoTheWindow) {
    for (const MenuWindow size : {MenuWindow{1280, 800}, MenuWindow{1540, 980}}) {
        SCOPED_TRACE(std::to_string(size.width) + " by " + std::to_string(size.height));
        testing::WindowHarness window(size.width, size.height);
        ASSERT_TRUE(window.opened());
        auto& world = window.world();
        world.init_resource<scroll::MenuScrolled>();
        window.app.insert_resource(Screen::Title);
        window.app.init_resource<hangar::Hangar>();
        // Turns wheel input into scrolling; without this system wheel_to_the_end would leave the
        // page where it is.
        window.app.add_systems(engine::Update, scroll::scroll_menus);
        LongestMenu menu;
        build_title_page(window, menu.online, MenuItem::Lobby);
        window.app.update();
        window.app.update();

        const std::vector<engine::Entity> all = menu_buttons(world, window.root);
        // Fatal on a mismatch because the loop below uses one index for both lists.
        ASSERT_EQ(all.size(), menu_items(menu.online).size());
        // Measures afresh at each call over the same entities, so the readings before and after
        // the wheel line up by index.
        const auto shown = [&] {
            std::vector<bool> out;
            for (const engine::Entity e : all) out.push_back(in_window(entry_rect(world, e), size.width, size.height));
            return out;
        };
        const std::vector<bool> at_top = shown();
        EXPECT_TRUE(at_top.front()) << "the first entry shows at the top";
        wheel_to_the_end(window);
        const std::vector<bool> at_end = shown();
        // Each entry needs just one of the two positions. An entry visible only part-way through
        // the scroll fails, as neither reading sees it.
        for (std::size_t i = 0; i < all.size(); ++i)
            EXPECT_TRUE(at_top[i] || at_end[i]) << label(menu_items(menu.online)[i]) << " never comes into the window";
        // The panel is the menu column's one piece of content: its lower edge comes into view too.
        const engine::Entity panel = *world.parent(all.back());
        EXPECT_LE(entry_rect(world, panel).bottom, float(size.height)) << "the panel's lower edge";
        EXPECT_EQ(at_end.back(), true) << "QUIT at the end";
        window.capture("main_menu_" + std::to_string(size.width) + "_scrolled.png");
    }
}

TEST(MainMenuFit, EveryLabelKeepsClearOfItsReturnHint) {
    testing::WindowHarness window(1280, 800);
    ASSERT_TRUE(window.opened());
    auto& world = window.world();
    LongestMenu menu;
    for (const std::string status : {"open", "match_in_progress"}) {
        menu.online.lobby->status = status;
        // The page is rebuilt with each entry focused in turn, and the list is taken again for
        // each status.
        for (const MenuItem item : menu_items(menu.online)) {
            SCOPED_TRACE(status + " " + std::string(label(item)));
            build_title_page(window, menu.online, item);
            window.app.update();
            std::vector<engine::Entity> hinted;
            for (const engine::Entity button : menu_buttons(world, window.root)) {
                bool hint = false;
                // The whole text must equal RETURN, so a longer label that merely contains the
                // word is not taken for the hint.
                each_descendant(world, button, [&](engine::Entity e) { hint = hint || words_of(world, e) == "RETURN"; });
                if (hint) hinted.push_back(button);
            }
            ASSERT_EQ(hinted.size(), 1u) << "only the focused entry carries the hint";
            const EntryRect button = entry_rect(world, hinted[0]);
            std::optional<EntryRect> cap;
            // Starts inside out, left at the button's right edge and right at its left, so the
            // first label text replaces both. Several texts then widen the span to cover them all.
            float label_left = button.right, label_right = button.left;
            each_descendant(world, hinted[0], [&](engine::Entity e) {
                const std::string words = words_of(world, e);
                if (words == "RETURN") {
                    // The cap is the box around the hint's text, so the gap is measured from the
                    // parent's edge and not from the letters.
                    cap = entry_rect(world, *world.parent(e));
                } else if (!words.empty()) {
                    label_left = std::min(label_left, entry_rect(world, e).left);
                    label_right = std::max(label_right, entry_rect(world, e).right);
                }
            });
            ASSERT_TRUE(cap);
            EXPECT_FLOAT_EQ(cap->right, button.right - 2.0f - hud::EDGE_KEY_INSET) << "the hint keeps its place";
            EXPECT_GE(cap->left - label_right, hud::KEY_GAP) << "label and hint apart";
            EXPECT_GE(label_left, button.left + 2.0f) << "the label stays on the button";
            // Positive when the label sits left of the middle: a button from 0 to 200 with a label
            // from 50 to 140 gives 100 - 95 = 5.
            const float off_centre = (button.left + button.right) / 2.0f - (label_left + label_right) / 2.0f;
            // Centring is asked only of labels with more than the minimum gap plus half a pixel; a
            // label right at the gap may sit off centre to stay clear of the cap.
            if (cap->left - label_right > hud::KEY_GAP + 0.5f) {
                EXPECT_NEAR(off_centre, 0.0f, 0.5f) << "a label with room stays centred";
            }
            if (item == MenuItem::Lobby && status == "open")
                window.capture("main_menu_return_to_lobby.png");
        }
    }
}

}  // namespace
}  // namespace zorv_game::screen::title
