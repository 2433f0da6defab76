// Pickers, checkboxes, page tabs and the history bar, laid out without a window.

#include "zorv_game/screen/hud/pickers.hpp"
#include "zorv_game/screen/history/view.hpp"

#include <gtest/gtest.h>

#include "ui_fixture.hpp"
#include "zorv_game/screen/widgets/tabs.hpp"

namespace zorv_game::screen {
namespace {

namespace ui = engine::ui;
using testing::UiHarness;

// A fresh harness is made for each case, because only() expects the picker to be the single thing
// built. The picker is told the selected index rather than the selected action, so the two can be
// checked apart.
TEST(Picker, SharedWidthsAndTheSelectedOption) {
    const hud::PickerOption options[] = {
        {"SMALL", Action::SetRows(7)}, {"MEDIUM", Action::SetRows(9)}, {"LARGE", Action::SetRows(11)}};
    struct Case {
        std::size_t selected;
        std::vector<Color> fills;
        std::vector<Color> inks;
    };
    const Color moss{0.141f, 0.325f, 0.275f, 1.0f};
    // Index 1 turns MEDIUM gold with dark text. Index 7 lies past the three options and is
    // accepted: no option is highlighted, so a board size outside the list needs no special
    // handling by the caller.
    const Case cases[] = {
        {1, {moss, GOLD_INK, moss}, {CREAM_INK, DARK_INK, CREAM_INK}},
        {7, {moss, moss, moss}, {CREAM_INK, CREAM_INK, CREAM_INK}},
    };
    for (const Case& c : cases) {
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { hud::picker(p, "BOARD", std::nullopt, options, c.selected); });
        const auto parts = h.children(h.only());
        // The assertion stops the test before parts[1] is read. The row is at index 1 here because
        // nullopt adds no note; with "NOTE" further down the picker has three children.
        ASSERT_EQ(parts.size(), 2u) << "label and row without a note";
        const auto row = h.children(parts[1]);
        ASSERT_EQ(row.size(), 3u);
        for (std::size_t i = 0; i < row.size(); ++i) {
            EXPECT_EQ(h.get<ui::BackgroundColor>(row[i]).color, c.fills[i]);
            EXPECT_EQ(h.span(h.children(row[i]).front()).color, c.inks[i]);
            // The labels have 5, 6 and 5 letters, so widths fitted to the text would differ.
            // Comparing with the first option checks that they share one width, with a small
            // tolerance for layout rounding.
            EXPECT_NEAR(h.size(row[i]).x, h.size(row[0]).x, 0.01f);
        }
    }
    // An inert option is no button and reads sage, gold with dark text once selected.
    const hud::PickerOption inert[] = {{"LOCKED", std::nullopt}, {"PICKED", std::nullopt}};
    UiHarness h;
    h.build([&](engine::ChildSpawner& p) { hud::picker(p, "MODE", "NOTE", inert, 1); });
    EXPECT_EQ(h.children(h.only()).size(), 3u);
    // Searching from the root also covers the nested options, so neither inert option may carry a
    // Button, not even the selected one.
    EXPECT_TRUE(h.with<Button>(h.root).empty());
    EXPECT_EQ(h.span(h.text_node("LOCKED")).color, SAGE_INK);
    EXPECT_EQ(h.span(h.text_node("PICKED")).color, DARK_INK);
}

TEST(Checkbox, OnAndOff) {
    for (const bool on : {true, false}) {
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { hud::checkbox(p, "CREATURES", on, Action::SetRows(1)); });
        const engine::Entity row = h.only();
        EXPECT_TRUE(h.world().has<Button>(row));
        EXPECT_EQ(h.get<Action>(row), Action::SetRows(1));
        const engine::Entity box = h.children(row).front();
        // The mark is a child that exists only while the box is on. An unchecked box has no child,
        // which is why the text below is read under a condition.
        EXPECT_EQ(h.children(box).size(), on ? 1u : 0u);
        EXPECT_EQ(h.get<ui::BackgroundColor>(box).color, on ? READY_GREEN : DARK_INK.with_alpha(0.5f));
        if (on) {
            EXPECT_EQ(h.span(h.children(box).front()).text, "X");
        }
    }
}

TEST(PageTabs, CountsAndBordersThatNeverMove) {
    UiHarness h;
    h.build([&](engine::ChildSpawner& p) {
        // A count of 0 and a missing count are different inputs: the first tab must print "0", the
        // second must leave the count out.
        tabs::page_tabs(p, {{0, Action::SetRows(1), "ZERO", false}, {std::nullopt, Action::SetRows(2), "NONE", true}});
    });
    const auto tabs = h.children(h.only());
    ASSERT_EQ(tabs.size(), 2u);
    for (const engine::Entity t : tabs) {
        const auto& n = h.get<ui::Node>(t);
        // Both tabs, active or not, have the same border widths. Activity shows in the border
        // colour alone, so switching tabs cannot shift the labels by a pixel.
        EXPECT_EQ(n.border.bottom, engine::layout::px(3));
        EXPECT_EQ(n.border.top, engine::layout::px(1));
    }
    EXPECT_EQ(h.get<ui::BorderColor>(tabs[0]), ui::BorderColor{});
    EXPECT_EQ(h.get<ui::BorderColor>(tabs[1]).bottom, GOLD_INK);
    EXPECT_EQ(h.children(tabs[0]).size(), 3u);  // lamp, label, "0"
    EXPECT_EQ(h.span(h.children(tabs[0])[2]).text, "0");
    // Without a count the lamp and the label remain, so the label is still at index 1.
    EXPECT_EQ(h.children(tabs[1]).size(), 2u);
    EXPECT_EQ(h.span(h.children(tabs[1])[1]).color, GOLD_INK);
}

// The view of a tab with `saved` matches listed, or with the list not read yet.
history::HistoryView shown(history::Tab tab, std::optional<std::size_t> saved) {
    history::HistoryView view{.tab = tab};
    if (saved) {
        view.saved.listed = true;
        // The count comes from the length of the list, so default-made matches are enough.
        view.saved.matches.resize(*saved);
    }
    return view;
}

TEST(BackBar, TheSavedCountOnceRead) {
    struct Case {
        history::HistoryView view;
        std::optional<std::string> count;
    };
    // An unread list gives no number, while a list read and found empty gives "0". The last case
    // shows the count on the saved tab even while the recent tab is open.
    const Case cases[] = {{shown(history::Tab::Recent, std::nullopt), std::nullopt},
                          {shown(history::Tab::Saved, 0), "0"},
                          {shown(history::Tab::Recent, 4), "4"}};
    for (const Case& c : cases) {
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { hud::back_bar_with(p, c.view); });
        h.button_with(Action::ExitToMenu());
        const engine::Entity saved = h.button_with(Action::HistoryTab(history::Tab::Saved));
        const auto parts = h.children(saved);
        EXPECT_EQ(parts.size(), c.count ? 3u : 2u);
        // EXPECT_EQ does not end the test, so the size is checked again before parts[2] is read.
        if (c.count && parts.size() == 3) {
            EXPECT_EQ(h.span(parts[2]).text, *c.count);
        }
        const engine::Entity recent = h.button_with(Action::HistoryTab(history::Tab::Recent));
        // The recent label is gold while its own tab is open and sage once the saved tab is.
        EXPECT_EQ(h.span(h.children(recent)[1]).color, c.view.tab == history::Tab::Saved ? SAGE_INK : GOLD_INK);
    }
}

}  // namespace
}  // namespace zorv_game::screen
