// Panels, buttons, chips, key caps and digit-aware labels, laid out without a window.

#include "engine/assets.hpp"
#include "zorv_game/screen/widgets/controls.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.hpp"

namespace zorv_game::screen::hud {
namespace {

namespace ui = engine::ui;
using engine::layout::px;
using engine::layout::Sides;
using testing::UiHarness;

// The height picks one of two looks, and the change lies just above 36: at 36 the padding is 12
// and the label 14, at 36.5 they are 22 and 19. The cases 24 and 52 show that the sizes do not
// grow with the height within a class.
TEST(HudButtons, SizeClassByHeight) {
    struct Case {
        float height, padding, drawn_label;
    };
    const Case cases[] = {{36.0f, 12.0f, 14.0f}, {36.5f, 22.0f, 19.0f}, {24.0f, 12.0f, 14.0f}, {52.0f, 22.0f, 19.0f}};
    for (const Case& c : cases) {
        UiHarness h;
        const auto button = h.build([&](engine::ChildSpawner& p) {
            return spawn_button(p, "BACK", std::nullopt, Action::Cancel(), ButtonTone::Secondary, std::nullopt, c.height);
        });
        EXPECT_EQ(h.size(button).y, c.height);
        // Only the sides are padded. The height is given by the caller, so padding above and below
        // would be a second source for it.
        EXPECT_EQ(h.get<ui::Node>(button).padding, Sides::axes(px(c.padding), px(0))) << c.height;
        EXPECT_EQ(h.span(h.text_node("BACK")).size, c.drawn_label) << c.height;
        EXPECT_EQ(h.span(h.text_node("BACK")).color, CREAM_INK);
    }
}

TEST(HudButtons, LabelIconAndKeyCapInARowCarryingTheAction) {
    UiHarness h;
    engine::Assets<engine::Image> images;
    // A plain filled image is enough, since the test looks at the handle and the size but not at
    // the pixels.
    const auto image = images.add(engine::Image::filled(12, 12, 255, 255, 255, 255));
    const auto button = h.build([&](engine::ChildSpawner& p) {
        return spawn_button(p, "READY", image, Action::Ready(), ButtonTone::Primary, "RETURN", 36.0f);
    });
    // The entity returned through build() must be the outer node, because callers attach to it and
    // read the action from it.
    EXPECT_EQ(h.only(), button);
    EXPECT_TRUE(h.world().has<Button>(button));
    EXPECT_EQ(h.get<Action>(button), Action::Ready());
    const auto& node = h.get<ui::Node>(button);
    EXPECT_EQ(node.border, Sides::all(px(2)));
    // No shrinking: in a crowded row the button keeps its width instead of squeezing its label.
    EXPECT_EQ(node.shrink, 0.0f);
    EXPECT_EQ(h.get<ui::BorderRadius>(button), ui::BorderRadius::all(3.0f));

    const auto parts = h.children(button);
    // The order is fixed as label, icon, key cap, and the indices below rely on it.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(h.span(parts[0]).text, "READY");
    EXPECT_EQ(h.get<ui::ImageNode>(parts[1]).image, image);
    EXPECT_EQ(h.size(parts[1]), (ui::Vec2{12, 12}));
    EXPECT_EQ(h.get<ui::Node>(parts[1]).shrink, 0.0f);
    // The cap is a bordered node around its text, so the text is one level further down than the
    // label.
    EXPECT_EQ(h.span(h.children(parts[2])[0]).text, "RETURN");
    // Each part is measured against its left neighbour, so the loop starts at 1. The distance from
    // right edge to left edge must be 8 px, whatever the widths of the parts.
    for (std::size_t i = 1; i < parts.size(); ++i) EXPECT_EQ(h.left(parts[i]) - h.right(parts[i - 1]), 8.0f);
    // Centred across: the label's middle is the button's.
    EXPECT_FLOAT_EQ(h.get<ui::UiGlobalTransform>(parts[0]).value.ty, h.get<ui::UiGlobalTransform>(button).value.ty);
}

TEST(HudButtons, ToneColours) {
    struct Case {
        ButtonTone tone;
        Color fill, light, dark;
    };
    // The secondary tone has translucent edges, alpha 0.16 and 0.4, so its bevel takes on the
    // colours beneath. The other two tones use opaque ones.
    const Case cases[] = {
        {ButtonTone::Primary, {0.16f, 0.47f, 0.35f, 1}, {0.46f, 0.8f, 0.56f, 1}, {0.05f, 0.2f, 0.14f, 1}},
        {ButtonTone::Secondary, {0.141f, 0.325f, 0.275f, 1}, {1.0f, 0.95f, 0.8f, 0.16f}, {0, 0, 0, 0.4f}},
        {ButtonTone::Danger, {0.5f, 0.17f, 0.16f, 1}, {0.9f, 0.47f, 0.42f, 1}, {0.24f, 0.06f, 0.06f, 1}},
    };
    for (const Case& c : cases) {
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) {
            content_button(p, Action::Restart(), c.tone, 64.0f, "PLAY AGAIN", "ROUND 2");
        });
        const auto button = h.button_with(Action::Restart());
        EXPECT_EQ(h.get<ui::BackgroundColor>(button).color, c.fill);
        // The light colour takes the first and last side and the dark one the two between, which
        // gives the raised edge. Swapping them would make the button look pressed in.
        EXPECT_EQ(h.get<ui::BorderColor>(button), (ui::BorderColor{c.light, c.dark, c.dark, c.light}));
        EXPECT_EQ(h.get<Action>(button), Action::Restart());
        EXPECT_TRUE(h.world().has<Button>(button));
    }
}

TEST(HudButtons, ContentButtonStacksTitleOverSubtitle) {
    UiHarness h;
    const auto button = h.build([&](engine::ChildSpawner& p) {
        return content_button(p, Action::PlayAgainstAI(), ButtonTone::Primary, 64.0f, "PLAY", "VS 3 BOTS");
    });
    // A height of 64 is above 36, so the wide padding of the larger size class applies here too.
    EXPECT_EQ(h.get<ui::Node>(button).padding.left, px(22));
    const auto column = h.children(button);
    // Title and subtitle share a single column child, so the button's own row layout does not set
    // them side by side.
    ASSERT_EQ(column.size(), 1u);
    EXPECT_EQ(h.get<ui::Node>(column[0]).direction, engine::layout::FlexDirection::Column);
    EXPECT_EQ(h.get<ui::Node>(column[0]).row_gap, px(2));
    const auto lines = h.children(column[0]);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(h.span(lines[0]).size, 19.0f);
    EXPECT_EQ(h.span(lines[0]).color, GOLD_INK);
    // The subtitle is split where digits begin and end, so "3" and "BOTS" are nodes of their own
    // and can be looked up by their exact text.
    EXPECT_EQ(h.span(h.text_node("3")).font, MONO_FONT);
    EXPECT_EQ(h.span(h.text_node("BOTS")).size, 12.0f);
    EXPECT_EQ(h.span(h.text_node("BOTS")).color, GOLD_INK.with_alpha(0.8f));
}

TEST(HudButtons, DisabledButtonIsNoButton) {
    UiHarness h;
    h.build([](engine::ChildSpawner& p) { disabled_button(p, "LOADING...", 40.0f); });
    const auto node = h.only();
    EXPECT_FALSE(h.world().has<Button>(node));
    // With neither Button nor Action there is nothing to press or to carry out. The node merely
    // looks like a button, in faded colours.
    EXPECT_FALSE(h.world().has<Action>(node));
    EXPECT_EQ(h.get<ui::Node>(node).column_gap, px(0));
    // The height of 40 puts it in the larger size class, so it takes the same room as the live
    // button that may replace it.
    EXPECT_EQ(h.get<ui::Node>(node).padding.left, px(22));
    EXPECT_EQ(h.get<ui::BackgroundColor>(node).color, PANEL_GREEN);
    EXPECT_EQ(h.get<ui::BorderColor>(node), ui::BorderColor::all(SAGE_INK.with_alpha(0.25f)));
    EXPECT_EQ(h.span(h.text_node("LOADING...")).color, SAGE_INK.with_alpha(0.5f));
    EXPECT_EQ(h.span(h.text_node("LOADING...")).size, 19.0f);
    EXPECT_TRUE(h.with<Button>(h.root).empty());
}

TEST(HudTags, ChipAndKeyCap) {
    UiHarness h;
    const Color red{1, 0, 0, 1};
    h.build([&](engine::ChildSpawner& p) {
        chip(p, "AI", red);
        keycap(p, "ESC");
    });
    const auto tags = h.children(h.root);
    ASSERT_EQ(tags.size(), 2u);
    const auto chip_node = tags[0], cap = tags[1];
    // The three shades come from one colour by alpha alone: 0.14 for the fill, 0.6 for the border
    // and the full colour for the text.
    EXPECT_EQ(h.get<ui::BackgroundColor>(chip_node).color, (Color{1, 0, 0, 0.14f}));
    EXPECT_EQ(h.get<ui::BorderColor>(chip_node), ui::BorderColor::all({1, 0, 0, 0.6f}));
    EXPECT_EQ(h.get<ui::BorderRadius>(chip_node), ui::BorderRadius::all(8.0f));
    EXPECT_EQ(h.get<ui::Node>(chip_node).padding, Sides::axes(px(6), px(1)));
    EXPECT_EQ(h.get<ui::Node>(chip_node).shrink, 0.0f);
    EXPECT_EQ(h.span(h.text_node("AI")).color, red);
    EXPECT_EQ(h.span(h.text_node("AI")).size, 11.0f);

    // A key cap has no fill component at all, so whatever it lies on shows through between border
    // and letters.
    EXPECT_FALSE(h.world().has<ui::BackgroundColor>(cap));
    EXPECT_EQ(h.get<ui::BorderColor>(cap), ui::BorderColor::all(CREAM_INK.with_alpha(0.4f)));
    EXPECT_EQ(h.get<ui::BorderRadius>(cap), ui::BorderRadius::all(2.0f));
    EXPECT_EQ(h.get<ui::Node>(cap).padding, Sides::axes(px(4), px(1)));
    // Unlike the chip, whose shrink is 0, a key cap may give way when its row gets tight.
    EXPECT_EQ(h.get<ui::Node>(cap).shrink, 1.0f);
    EXPECT_EQ(h.span(h.text_node("ESC")).color, CREAM_INK.with_alpha(0.8f));
    EXPECT_EQ(h.span(h.text_node("ESC")).size, 10.0f);
}

TEST(HudPanels, PanelKeepsTheLayoutButFixesBordersCornersAndShadow) {
    ui::Node layout;
    // Set to 6 on purpose, a value other than the panel's own 2, so that the test can see it being
    // replaced.
    layout.border = Sides::all(px(6));
    layout.padding = Sides::axes(px(8), px(4));
    layout.width = px(220);
    const Panel p = panel_with(layout, PANEL_BEVEL);
    // Starting from the caller's layout and changing the border alone means the comparison also
    // fails if padding, width or another field is altered.
    ui::Node expected = layout;
    expected.border = Sides::all(px(2));
    EXPECT_EQ(p.node, expected);
    EXPECT_EQ(p.radius, ui::BorderRadius::all(4.0f));
    EXPECT_EQ(p.fill.color, PANEL_GREEN);
    EXPECT_EQ(p.borders, PANEL_BEVEL);
    EXPECT_EQ(p.shadow, (ui::BoxShadow{DARK_INK.with_alpha(0.7f), 0.0f, 3.0f, 0.0f, 0.0f}));
}

// One expected piece of a label, with mono true for digits, which are set in the monospace face.
struct LabelRun {
    std::string text;
    bool mono;
};

TEST(HudLabels, TitleTextSetsDigitRunsInTheMonospaceFace) {
    struct Case {
        std::string label;
        std::vector<LabelRun> runs;  // empty: one plain text node
    };
    // Spaces separate pieces and are not kept, so the trailing ones in "12 BOTS" yield nothing. A
    // change between digits and other bytes splits as well, even without a space, as the last case
    // shows. Its literal is written in two parts because the hex escape would otherwise swallow
    // the 7.
    const Case cases[] = {
        {"ROUND 3 / 10", {{"ROUND", false}, {"3", true}, {"/", false}, {"10", true}}},
        {"BACK", {}},
        {"12 BOTS   ", {{"12", true}, {"BOTS", false}}},
        {"1 2", {{"1", true}, {"2", true}}},
        {"ROUND \xEF\xBC\x91", {}},  // a full-width digit is no digit
        {"\xFF" "7", {{"\xFF", false}, {"7", true}}},
    };
    for (const Case& c : cases) {
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { title_text(p, c.label, 20.0f, CREAM_INK); });
        const auto top = h.only();
        // A label without ASCII digits is not split at all: the top node itself carries the whole
        // text, spaces included, so there are no children to check.
        if (c.runs.empty()) {
            EXPECT_EQ(h.span(top).text, c.label);
            EXPECT_EQ(h.span(top).font, DISPLAY_FONT);
            continue;
        }
        // A split label has a container on top. If it held text as well, the label would be drawn
        // twice.
        EXPECT_FALSE(h.world().has<ui::Text>(top)) << c.label;
        // The gap replaces the spaces dropped in the split, here 8 px for a label of size 20.
        EXPECT_EQ(h.get<ui::Node>(top).column_gap, px(8.0f)) << c.label;
        EXPECT_EQ(h.get<ui::Node>(top).align_items, engine::layout::Align::Center);
        const auto kids = h.children(top);
        ASSERT_EQ(kids.size(), c.runs.size()) << c.label;
        // Counts over the whole tree: "ROUND 3 / 10" must give two monospace nodes, for "3" and
        // "10".
        EXPECT_EQ(h.in_font(MONO_FONT).size(), std::ranges::count(c.runs, true, &LabelRun::mono)) << c.label;
        for (std::size_t i = 0; i < kids.size(); ++i) {
            EXPECT_EQ(h.span(kids[i]).text, c.runs[i].text) << c.label;
            EXPECT_EQ(h.span(kids[i]).font, c.runs[i].mono ? MONO_FONT : DISPLAY_FONT) << c.label;
            // One more than the 20 asked for, in both faces, so digits and words of one label keep
            // the same size.
            EXPECT_EQ(h.span(kids[i]).size, 21.0f);
        }
    }
}

}  // namespace
}  // namespace zorv_game::screen::hud
