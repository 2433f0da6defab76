/*
 * Lays out small trees of styles and compares the boxes with pixel values worked out by hand.
 * Tree::add gives each node an index, append links a child to its parent, and compute takes the
 * root indices and a 900 by 600 viewport and returns boxes found under the same indices. A box's
 * position is relative to its parent, not to the viewport. One test runs the table of one-level
 * trees from cases(); the others build their own trees for measured text, scrolling, nesting and a
 * drop-down.
 */
#include "engine/layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine::layout;

namespace {

struct Rect {
    float x, y, w, h;
};

// A small tree: a root and its direct children, with the children's expected rectangles.
struct Case {
    std::string name;
    Style root;
    std::vector<Style> children;
    std::vector<Rect> expected;  // root first, then each child, relative to its parent
};

// Fixes both sizes but leaves the rest at the defaults, so such an item can still shrink along the
// main axis when its line is too narrow.
Style sized(float w, float h) {
    Style s;
    s.width = px(w);
    s.height = px(h);
    return s;
}

// Takes the style by value, so the callback changes a copy and a style can be written inline in
// the table without touching the one passed in.
template <class F>
Style with(Style s, F&& f) {
    f(s);
    return s;
}

// The rows lean on the defaults of Style: children run in a row, stretch across it and may shrink.
// A width or height includes padding and border. A change to one of these defaults shifts many of
// the expected numbers.
std::vector<Case> cases() {
    std::vector<Case> c;
    // Each child starts 50 + 10 after the last, at 0, 60 and 120. With no height of their own they
    // stretch to the root's 100.
    c.push_back({"row gaps and stretch",
                 with(sized(300, 100), [](Style& s) { s.column_gap = px(10); }),
                 {with(Style{}, [](Style& s) { s.width = px(50); }), with(Style{}, [](Style& s) { s.width = px(50); }),
                  with(Style{}, [](Style& s) { s.width = px(50); })},
                 {{0, 0, 300, 100}, {0, 0, 50, 100}, {60, 0, 50, 100}, {120, 0, 50, 100}}});
    // Two items and a gap take 40 + 10 + 40 = 90 of the 100 px; a third would need 140, so it
    // wraps. The height follows from the two lines: 20 + 5 + 20 = 45.
    c.push_back({"wrap with both gaps, auto height",
                 with(Style{}, [](Style& s) {
                     s.width = px(100);
                     s.wrap = FlexWrap::Wrap;
                     s.row_gap = px(5);
                     s.column_gap = px(10);
                 }),
                 {sized(40, 20), sized(40, 20), sized(40, 20), sized(40, 20)},
                 {{0, 0, 100, 45}, {0, 0, 40, 20}, {50, 0, 40, 20}, {0, 25, 40, 20}, {50, 25, 40, 20}}});
    // Shares of 1 to 2 would give 100 and 200. The second is below its minimum, so it is fixed at
    // 250 and the space is shared out again, which leaves 50 for the first.
    c.push_back({"grow frozen at a min size",
                 sized(300, 10),
                 {with(Style{}, [](Style& s) { s.grow = 1; s.basis = px(0); }),
                  with(Style{}, [](Style& s) { s.grow = 2; s.basis = px(0); s.min_width = px(250); })},
                 {{0, 0, 300, 10}, {0, 0, 50, 10}, {50, 0, 250, 10}}});
    // The items are 100 px too wide together and would lose 50 each. The second may only go down
    // to 140, so the first has to give up the other 90 and ends at 60.
    c.push_back({"shrink frozen at a min size",
                 sized(200, 10),
                 {with(Style{}, [](Style& s) { s.width = px(150); }),
                  with(Style{}, [](Style& s) { s.width = px(150); s.min_width = px(140); })},
                 {{0, 0, 200, 10}, {0, 0, 60, 10}, {60, 0, 140, 10}}});
    // The 200 px too many are taken in proportion to 100 and 300, not evenly: 50 from the first,
    // 150 from the second.
    c.push_back({"shrink weighted by basis",
                 sized(200, 10),
                 {sized(100, 10), sized(300, 10)},
                 {{0, 0, 200, 10}, {0, 0, 50, 10}, {50, 0, 150, 10}}});
    // Padding of 10 on each side leaves 380 by 180, so 50 % is 190 and 25 % is 45. Percentages of
    // the outer box would give 200 and 50.
    c.push_back({"percentages of the content box",
                 with(sized(400, 200), [](Style& s) { s.padding = Sides::all(px(10)); }),
                 {with(Style{}, [](Style& s) { s.width = percent(50); s.height = percent(25); })},
                 {{0, 0, 400, 200}, {10, 10, 190, 45}}});
    // Inside the 2 px border the padding box is 196 by 96, and the 8 px of padding do not move the
    // children. The first lands at 2 + 10 and 2 + 5. For the second, 10 % of 196 is 19.6, so x is
    // 198 - 19.6 - 20 = 158.4.
    c.push_back({"absolute insets in px and percent inside the padding box",
                 with(sized(200, 100), [](Style& s) { s.border = Sides::all(px(2)); s.padding = Sides::all(px(8)); }),
                 {with(sized(30, 20), [](Style& s) {
                      s.position = PositionType::Absolute;
                      s.inset.left = px(10);
                      s.inset.top = px(5);
                  }),
                  with(sized(20, 20), [](Style& s) {
                      s.position = PositionType::Absolute;
                      s.inset.right = percent(10);
                      s.inset.bottom = px(0);
                  }),
                  with(Style{}, [](Style& s) {
                      s.position = PositionType::Absolute;
                      // The order is left, right, top, bottom. With opposite insets set and no
                      // size, the box fills what is between them: 196 wide and 96 - 20 = 76 high.
                      s.inset = {px(0), px(0), px(10), px(10)};
                  })},
                 {{0, 0, 200, 100}, {12, 7, 30, 20}, {158.4f, 78, 20, 20}, {2, 12, 196, 76}}});
    // With no inset to go by, the child is put where it would stand as the only item: (100 - 20) /
    // 2 = 40 across and 100 - 10 = 90 down.
    c.push_back({"absolute without insets takes the aligned static place",
                 with(sized(100, 100), [](Style& s) { s.justify = Justify::Center; s.align_items = Align::End; }),
                 {with(sized(20, 10), [](Style& s) { s.position = PositionType::Absolute; })},
                 {{0, 0, 100, 100}, {40, 90, 20, 10}}});
    // The margin pulls the second item back from 50 to 30; its width stays 50.
    c.push_back({"negative margin overlaps the previous item",
                 sized(300, 10),
                 {sized(50, 10), with(sized(50, 10), [](Style& s) { s.margin.left = px(-20); })},
                 {{0, 0, 300, 10}, {0, 0, 50, 10}, {30, 0, 50, 10}}});
    // The items leave 150 px free, shared by two gaps of 75, so they start at 0, 125 and 250.
    c.push_back({"space between",
                 with(sized(300, 10), [](Style& s) { s.justify = Justify::SpaceBetween; }),
                 {sized(50, 10), sized(50, 10), sized(50, 10)},
                 {{0, 0, 300, 10}, {0, 0, 50, 10}, {125, 0, 50, 10}, {250, 0, 50, 10}}});
    // One item has no gap beside it to take the 250 free pixels, and the share must not be divided
    // by zero gaps.
    c.push_back({"space between with one item starts it",
                 with(sized(300, 10), [](Style& s) { s.justify = Justify::SpaceBetween; }),
                 {sized(50, 10)},
                 {{0, 0, 300, 10}, {0, 0, 50, 10}}});
    // The items are 50 high together, so they start at 100 - 50 = 50. Each is centred by its own
    // width: (200 - 50) / 2 = 75 and (200 - 30) / 2 = 85.
    c.push_back({"column: centre across, end along",
                 with(sized(200, 100), [](Style& s) {
                     s.direction = FlexDirection::Column;
                     s.align_items = Align::Center;
                     s.justify = Justify::End;
                 }),
                 {sized(50, 20), sized(30, 30)},
                 {{0, 0, 200, 100}, {75, 50, 50, 20}, {85, 70, 30, 30}}});
    // Stretching fills the width less the margins, 200 - 5 - 5 = 190, and stops at a maximum
    // width, here 80.
    c.push_back({"column stretch respects max width and margins",
                 with(sized(200, 100), [](Style& s) { s.direction = FlexDirection::Column; }),
                 {with(Style{}, [](Style& s) { s.height = px(10); s.margin = Sides::axes(px(5), px(0)); }),
                  with(Style{}, [](Style& s) { s.height = px(10); s.max_width = px(80); })},
                 {{0, 0, 200, 100}, {5, 0, 190, 10}, {0, 10, 80, 10}}});
    // The hidden child still has an entry in the result, an empty box at 0, 0, so the indices of
    // the others hold. The third child starts at 50 as if the second were not there.
    c.push_back({"display none takes no room",
                 sized(300, 10),
                 {sized(50, 10), with(sized(50, 10), [](Style& s) { s.display = Display::None; }), sized(50, 10)},
                 {{0, 0, 300, 10}, {0, 0, 50, 10}, {0, 0, 0, 0}, {50, 0, 50, 10}}});
    // The root does not fill the 900 px viewport: it is 5 + 30 + 20 + 5 = 60 wide, and its height
    // comes from the taller child, 5 + 15 + 5 = 25.
    c.push_back({"auto root fits its content and padding",
                 with(Style{}, [](Style& s) { s.padding = Sides::all(px(5)); s.align_items = Align::Start; }),
                 {sized(30, 10), sized(20, 15)},
                 {{0, 0, 60, 25}, {5, 5, 30, 10}, {35, 5, 20, 15}}});
    // The single automatic margin on the left takes all 250 free pixels; the top and bottom ones
    // share 90, so the item stands at 45 and does not stretch.
    c.push_back({"auto margins take the free space before justify",
                 sized(300, 100),
                 {with(sized(50, 10), [](Style& s) { s.margin.left = auto_val; s.margin.top = auto_val; s.margin.bottom = auto_val; })},
                 {{0, 0, 300, 100}, {250, 45, 50, 10}}});
    // The offset is applied after the items are placed, so the second one still starts at 50, not
    // 57.
    c.push_back({"relative offsets move only the box",
                 sized(300, 10),
                 {with(sized(50, 10), [](Style& s) { s.inset.left = px(7); s.inset.top = px(-3); }), sized(50, 10)},
                 {{0, 0, 300, 10}, {7, -3, 50, 10}, {50, 0, 50, 10}}});
    // The viewport of 900 by 600 serves as the root's parent: x is 900 - 10 - 100 = 790, and with
    // 10 % of 600 below it, y is 600 - 60 - 50 = 490.
    c.push_back({"root insets place it in the viewport",
                 with(sized(100, 50), [](Style& s) { s.position = PositionType::Absolute; s.inset.right = px(10); s.inset.bottom = percent(10); }),
                 {},
                 {{790, 490, 100, 50}}});
    // Even shares would be 150 each. The first stops at 50 and the 100 it cannot take go to the
    // second.
    c.push_back({"grow frozen at a max size hands the rest on",
                 sized(300, 10),
                 {with(Style{}, [](Style& s) { s.grow = 1; s.max_width = px(50); }),
                  with(Style{}, [](Style& s) { s.grow = 1; })},
                 {{0, 0, 300, 10}, {0, 0, 50, 10}, {50, 0, 250, 10}}});
    // Each starts from 25 % of 400, which is 100. The 200 left are split 1 to 3, so they end at
    // 150 and 250.
    c.push_back({"percent basis with grow",
                 sized(400, 10),
                 {with(Style{}, [](Style& s) { s.basis = percent(25); s.grow = 1; }),
                  with(Style{}, [](Style& s) { s.basis = percent(25); s.grow = 3; })},
                 {{0, 0, 400, 10}, {0, 0, 150, 10}, {150, 0, 250, 10}}});
    // Two items of 20 fit in the 50 px height, a third would need 60. The two columns share the 80
    // px of spare width, 40 each, so the second starts at 10 + 40 = 50 while the items keep their
    // width of 10.
    c.push_back({"column wrap fills columns top to bottom",
                 with(Style{}, [](Style& s) {
                     s.height = px(50);
                     s.width = px(100);
                     s.direction = FlexDirection::Column;
                     s.wrap = FlexWrap::Wrap;
                     s.align_items = Align::Start;
                 }),
                 {sized(10, 20), sized(10, 20), sized(10, 20)},
                 {{0, 0, 100, 50}, {0, 0, 10, 20}, {0, 20, 10, 20}, {50, 0, 10, 20}}});
    // The free space is 100 - 160 = -60, and half of it puts the item at -30. Without the shrink
    // of 0 it would be cut down to 100 and never overflow.
    c.push_back({"centred content wider than its box overflows both sides",
                 with(sized(100, 10), [](Style& s) { s.justify = Justify::Center; }),
                 {with(sized(160, 10), [](Style& s) { s.shrink = 0; })},
                 {{0, 0, 100, 10}, {-30, 0, 160, 10}}});
    // The two limits contradict each other, so the order they are applied in decides: the maximum
    // first, then the minimum, which leaves 80.
    c.push_back({"min size wins over max size",
                 sized(300, 10),
                 {with(sized(50, 10), [](Style& s) { s.min_width = px(80); s.max_width = px(60); })},
                 {{0, 0, 300, 10}, {0, 0, 80, 10}}});
    // A box with a definite width and an automatic height takes width / ratio; an explicit
    // height wins, and a percentage width resolves first.
    c.push_back({"aspect ratio in a column",
                 with(Style{}, [](Style& s) {
                     // The first child is 214 wide and 214 * 95 / 107 = 190 high. The second keeps
                     // its height of 10 against its ratio, and the third is 40 / 0.5 = 80 high.
                     // Centring puts the narrower two at 82 and 87.
                     s.width = px(214);
                     s.direction = FlexDirection::Column;
                     s.align_items = Align::Center;
                 }),
                 {with(Style{}, [](Style& s) { s.width = percent(100); s.aspect_ratio = 107.0f / 95.0f; }),
                  with(Style{}, [](Style& s) { s.width = px(50); s.height = px(10); s.aspect_ratio = 2.0f; }),
                  with(Style{}, [](Style& s) { s.width = px(40); s.aspect_ratio = 0.5f; })},
                 {{0, 0, 214, 190 + 10 + 80}, {0, 0, 214, 190}, {82, 190, 50, 10}, {87, 200, 40, 80}}});
    // The ratio gives the child a height of 100 / 4 = 25, and the root's automatic height has to
    // follow it.
    c.push_back({"aspect ratio in a row",
                 with(Style{}, [](Style& s) { s.width = px(300); s.align_items = Align::Start; }),
                 {with(Style{}, [](Style& s) { s.width = px(100); s.aspect_ratio = 4.0f; })},
                 {{0, 0, 300, 25}, {0, 0, 100, 25}}});
    return c;
}

// Coordinates are floats and some come from percentages or ratios, so they are compared within a
// thousandth of a pixel.
void expect_rect(const Computed& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.width, want.w, 1e-3) << what;
    EXPECT_NEAR(got.height, want.h, 1e-3) << what;
}

// A leaf of text: words of 40 px, 120 px unbroken, 10 px per line.
Size measure_words(std::optional<float> width, std::optional<float>, Space ws, Space) {
    // A width already decided by the layout wins. Otherwise a min-content question gets the
    // longest word, a definite space is held between 40 and 120, and the unbroken 120 is the
    // answer to the rest.
    float w = 120.0f;
    if (width) w = *width;
    else if (ws.kind == Space::Kind::MinContent) w = 40.0f;
    else if (ws.kind == Space::Kind::Definite) w = std::min(120.0f, std::max(40.0f, ws.value));
    // At least one word goes on a line even when the width is below 40. At 100 px two words fit,
    // so three words need 2 lines and 20 px of height.
    const float per_line = std::max(1.0f, std::floor(w / 40.0f));
    const float lines = std::ceil(3.0f / per_line);
    return {std::min(w, 120.0f), lines * 10.0f};
}

}  // namespace

TEST(Layout, SmallTrees) {
    for (const auto& c : cases()) {
        Tree tree;
        const auto root = tree.add(c.root);
        std::vector<std::uint32_t> kids;
        for (const auto& s : c.children) {
            kids.push_back(tree.add(s));
            tree.append(root, kids.back());
        }
        const std::uint32_t roots[] = {root};
        const auto out = compute(tree, roots, {900, 600});
        // Stops before the loop below could read past the expected boxes when a row of the table
        // is incomplete.
        ASSERT_EQ(c.expected.size(), kids.size() + 1) << c.name;
        expect_rect(out[root], c.expected[0], c.name + " root");
        for (std::size_t i = 0; i < kids.size(); ++i)
            expect_rect(out[kids[i]], c.expected[i + 1], c.name + " child " + std::to_string(i));
    }
}

TEST(Layout, TextShrinksToItsRowButNotBelowItsLongestWord) {
    struct Row {
        float width;
        Rect text;
        float row_height;
    };
    const Row rows[] = {
        {300, {0, 0, 120, 10}, 10},  // fits unbroken
        {100, {0, 0, 100, 20}, 20},  // wraps onto two lines
        {30, {0, 0, 40, 30}, 30},    // overflows at its min-content width
    };
    for (const auto& r : rows) {
        Tree tree;
        Style row;
        row.width = px(r.width);
        row.align_items = Align::Start;
        const auto root = tree.add(row);
        // The text has no size in its style; the layout asks measure_words for it. In the 100 px
        // row it shrinks from 120 to 100 and must be measured again at that width to get its
        // second line. In the 30 px row its automatic minimum of 40 stops the shrinking.
        const auto text = tree.add(Style{}, measure_words);
        tree.append(root, text);
        const std::uint32_t roots[] = {root};
        const auto out = compute(tree, roots, {900, 600});
        expect_rect(out[text], r.text, "row " + std::to_string(r.width));
        EXPECT_FLOAT_EQ(out[root].height, r.row_height);
    }
}

TEST(Layout, ScrollContentSizeAndTheShrinkOfAnEmptyChild) {
    // An empty child's automatic minimum is zero, so it shrinks into the column unless told not to.
    for (const float shrink : {0.0f, 1.0f}) {
        Tree tree;
        Style column = sized(100, 50);
        column.direction = FlexDirection::Column;
        column.overflow_y = Overflow::Scroll;
        column.padding.bottom = px(4);
        const auto root = tree.add(column);
        Style content;
        content.height = px(200);
        content.shrink = shrink;
        const auto child = tree.add(content);
        tree.append(root, child);
        const std::uint32_t roots[] = {root};
        const auto out = compute(tree, roots, {900, 600});
        // The bottom padding leaves 46 of the column's 50 px. A child that may shrink goes from
        // 200 down to that; with a shrink of 0 it keeps its 200 and overflows.
        const float expected_height = shrink == 0.0f ? 200.0f : 46.0f;
        EXPECT_FLOAT_EQ(out[child].height, expected_height);
        // The content size counts the padding below the child, 200 + 4 = 204, and is not less than
        // the box itself: 46 + 4 gives just 50.
        EXPECT_FLOAT_EQ(out[root].content.height, std::max(50.0f, expected_height + 4.0f));
    }
}

TEST(Layout, NestedGrowFillsAndPercentagesFollow) {
    // root row 400 wide: a fixed 100 px side bar and a growing body whose child is 50 % wide.
    Tree tree;
    const auto root = tree.add(sized(400, 300));
    const auto bar = tree.add(with(Style{}, [](Style& s) { s.width = px(100); }));
    const auto body = tree.add(with(Style{}, [](Style& s) { s.grow = 1; s.padding = Sides::all(px(10)); }));
    // Half of the body's content box, 300 - 20 = 280, is 140 both ways. The body has no height in
    // its style, so the percentage height works only if the stretched 300 counts as a definite
    // height.
    const auto half = tree.add(with(Style{}, [](Style& s) { s.width = percent(50); s.height = percent(50); }));
    tree.append(root, bar);
    tree.append(root, body);
    tree.append(body, half);
    const std::uint32_t roots[] = {root};
    const auto out = compute(tree, roots, {900, 600});
    expect_rect(out[body], {100, 0, 300, 300}, "body");
    expect_rect(out[half], {10, 10, 140, 140}, "half");
    EXPECT_EQ(out[body].padding, (Edges{10, 10, 10, 10}));
}

TEST(Layout, AbsoluteAutoHeightFitsItsContentBelowAShortParent) {
    // A 36 px control whose drop-down starts 42 px down and holds 100 px of rows.
    Tree tree;
    const auto control = tree.add(sized(292, 36));
    const auto drop = tree.add(with(Style{}, [](Style& s) {
        s.position = PositionType::Absolute;
        // Left and right at 0 give the drop-down the control's width of 292. The bottom stays
        // automatic, so the height comes from the content, 12 + 100 + 12 = 124, and is not held to
        // the control's 36. The rows then stretch to 292 - 24 = 268.
        s.inset = {px(0), px(0), px(42), auto_val};
        s.padding = Sides::all(px(12));
        s.direction = FlexDirection::Column;
    }));
    const auto rows = tree.add(with(Style{}, [](Style& s) { s.height = px(100); }));
    tree.append(control, drop);
    tree.append(drop, rows);
    const std::uint32_t roots[] = {control};
    const auto out = compute(tree, roots, {900, 600});
    expect_rect(out[drop], {0, 42, 292, 124}, "drop-down");
    expect_rect(out[rows], {12, 12, 268, 100}, "rows");
}
