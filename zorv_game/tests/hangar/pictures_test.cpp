// Roster rows and the hangar's pictures: what a row shows owned, locked, drafted and selected,
// and the two drop-down menus.

#include <gtest/gtest.h>

#include <algorithm>

#include "hangar/hangar_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/widgets/blockers.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"
#include "zorv_game/screen/widgets/slider.hpp"
#include "zorv_game/screen/widgets/tooltip.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::hangar {
namespace {

namespace ui = engine::ui;
namespace fx = testing;
namespace api = zorv_server_api;
using screen::testing::UiHarness;

// Distinct image ids, so that a test can tell the pictures apart.
Sprites numbered() {
    // The id ranges do not overlap: 1 to 3 stars, 4 and 5 locks, 6 the coin, 7 and 8 chevrons, 10
    // to 13 smears, 100 and up silhouettes. The tests below write these ids out as plain numbers,
    // so a change here must be carried through to them.
    Sprites s;
    s.icons.stars = {ImageId{1}, ImageId{2}, ImageId{3}};
    s.icons.locks = {ImageId{4}, ImageId{5}};
    s.icons.coin = ImageId{6};
    s.icons.chevron = ImageId{7};
    s.icons.chevron_up = ImageId{8};
    for (std::uint32_t i = 0; i < 4; ++i) s.smears[i] = ImageId{10 + i};
    for (std::uint32_t k = 0; k < ROBOT_KINDS; ++k) s.silhouettes[k] = ImageId{100 + k};
    return s;
}

const palette::ColorScheme SKY_LILAC = palette::scheme_of("sky", "lilac");

// Searches the whole tree under the harness root, so an empty result means the picture was drawn
// nowhere, and a size of one rules out a second copy.
std::vector<engine::Entity> images(UiHarness& h, ImageId id) {
    std::vector<engine::Entity> out;
    for (const engine::Entity e : h.with<ui::ImageNode>(h.root))
        if (h.get<ui::ImageNode>(e).image == id) out.push_back(e);
    return out;
}

// One roster row built in a harness of its own, so that the pictures and texts found belong to
// that row alone.
struct Row {
    UiHarness h;
    engine::Entity row;
    Row(std::size_t index, std::size_t in_draft, const api::BotDefinition& d, bool owned, bool selected) {
        const Sprites s = numbered();
        h.build([&](engine::ChildSpawner& p) { bot_row(p, index, in_draft, d, owned, selected, SKY_LILAC, s); });
        row = h.only();
    }
    // Gives the row's star pictures as indices into icons.stars, one entry per star drawn. Ids 1
    // to 3 become 0 to 2, where 0 is empty, 1 half and 2 full, so a rating of 2.5 reads {2, 2, 1,
    // 0, 0}.
    std::vector<std::size_t> stars() {
        std::vector<std::size_t> out;
        for (const engine::Entity e : h.with<ui::ImageNode>(row))
            if (const auto id = h.get<ui::ImageNode>(e).image.id; id >= 1 && id <= 3) out.push_back(id - 1);
        return out;
    }
};

TEST(RosterRow, LockedWithoutAPrice) {
    api::BotDefinition d = fx::bot("punch", "Punch", 0.4);
    d.price.reset();
    Row r(5, 0, d, false, false);
    EXPECT_EQ(r.h.get<Action>(r.row), Action::HangarBot(5));
    // A locked row is still a button with its own action, so a robot the player does not own can
    // be picked from the roster.
    EXPECT_TRUE(r.h.world().has<Button>(r.row));
    // The whole list is compared, so this also checks that a locked row shows neither the robot's
    // name nor its stats.
    EXPECT_EQ(r.h.texts(r.row), std::vector<std::string>{"NOT FOR SALE"});
    // The size comes to 11.4. It is spelled out in float arithmetic because EXPECT_EQ compares
    // exactly.
    EXPECT_EQ(r.h.span(r.h.text_node("NOT FOR SALE")).size, 13.0f * 0.8f + 1.0f);

    // The row index picks the smear, wrapping after four: index 5 gives 5 % 4 = 1, hence id 11.
    const auto smears = images(r.h, ImageId{10 + 5 % 4});
    ASSERT_EQ(smears.size(), 1u);
    EXPECT_EQ(r.h.get<ui::ImageNode>(smears[0]).tint, SAGE_INK.with_alpha(0.7f));
    EXPECT_EQ(r.h.size(smears[0]).x, 84.0f);

    // Silhouettes are indexed by the robot's kind, not by its row, so the expected id is looked up
    // from the wire name.
    const auto silhouette =
        images(r.h, ImageId{100 + static_cast<std::uint32_t>(*zorv_rules::wire::bot_kind("punch"))});
    ASSERT_EQ(silhouette.size(), 1u);
    EXPECT_EQ(r.h.get<ui::ImageNode>(silhouette[0]).tint, (Color{0.22f, 0.24f, 0.24f, 1.0f}));
    const auto lock = images(r.h, ImageId{4});
    ASSERT_EQ(lock.size(), 1u);
    EXPECT_EQ(r.h.size(lock[0]).x, 24.0f);
    // Absolute positioning takes the lock out of the flow, so it takes no room from the
    // silhouette.
    EXPECT_EQ(r.h.get<ui::Node>(lock[0]).position, engine::layout::PositionType::Absolute);

    // The left border is the ownership mark and the other sides are the frame, which is why the
    // two are checked apart.
    const auto& borders = r.h.get<ui::BorderColor>(r.row);
    EXPECT_EQ(borders.left, SAGE_INK) << "grey marks";
    EXPECT_EQ(borders.top, SAGE_INK.with_alpha(0.25f));
    // A rating of 0.4 falls short of half a star and draws five empty ones; rounding to the
    // nearest half would have given {1, 0, 0, 0, 0}.
    EXPECT_EQ(r.stars(), (std::vector<std::size_t>{0, 0, 0, 0, 0}));
}

TEST(RosterRow, PricedLockedRowShowsThePrice) {
    api::BotDefinition d = fx::bot("punch", "Punch");
    d.price = 120;
    Row r(0, 0, d, false, false);
    EXPECT_EQ(r.h.texts(r.row), std::vector<std::string>{"120"});
    EXPECT_EQ(r.h.span(r.h.text_node("120")).color, GOLD_INK);
    // Id 6 is the coin, which goes with the number.
    EXPECT_EQ(images(r.h, ImageId{6}).size(), 1u);
}

TEST(RosterRow, OwnedAndDraftedTwice) {
    Row r(1, 2, fx::bot("cannon", "Cannon bot", 2.5, 2), true, false);
    // The name is shown in capitals whatever its case in the catalogue, and the count after the
    // multiplication sign is the in_draft argument.
    EXPECT_EQ(r.h.texts(r.row), (std::vector<std::string>{"CANNON BOT", "3", "2", "1", "IN SQUAD \u00d72"}));
    EXPECT_EQ(r.h.span(r.h.text_node("CANNON BOT")).color, CREAM_INK);
    EXPECT_EQ(r.h.span(r.h.text_node("IN SQUAD \u00d72")).color, READY_GREEN);
    EXPECT_EQ(r.h.get<ui::BorderColor>(r.row).left, READY_GREEN);
    // An owned row takes its frame from the scheme's primary colour at a quarter alpha, where a
    // locked one uses grey at the same alpha.
    EXPECT_EQ(r.h.get<ui::BorderColor>(r.row).top, (Color{SKY_LILAC.primary.rgb[0], SKY_LILAC.primary.rgb[1],
                                                           SKY_LILAC.primary.rgb[2], 0.25f}));
    EXPECT_EQ(r.stars(), (std::vector<std::size_t>{2, 2, 1, 0, 0}));
    EXPECT_TRUE(images(r.h, ImageId{4}).empty()) << "no lock";
}

// Selection replaces the frame's colour and widens it for owned and locked rows alike. The left
// border keeps its 4 px, and its colour is left out of the check because it still tells ownership.
TEST(RosterRow, SelectionBordersWhateverTheOwnership) {
    for (const bool owned : {true, false}) {
        Row r(0, 0, fx::bot("air", "Air"), owned, true);
        const auto& n = r.h.get<ui::Node>(r.row);
        EXPECT_EQ(n.border.left, engine::layout::px(4));
        for (const auto side : {n.border.top, n.border.right, n.border.bottom}) EXPECT_EQ(side, engine::layout::px(2));
        const auto& c = r.h.get<ui::BorderColor>(r.row);
        for (const auto colour : {c.top, c.right, c.bottom}) EXPECT_EQ(colour, GOLD_INK);
        EXPECT_EQ(r.h.get<ui::BackgroundColor>(r.row).color, MOSS_GREEN);
    }
    // The same row unselected has a 1 px frame, which shows that the 2 px above come from the
    // selection.
    Row plain(0, 0, fx::bot("air", "Air"), true, false);
    EXPECT_EQ(plain.h.get<ui::Node>(plain.row).border.top, engine::layout::px(1));
}

// NaN fails every ordered comparison and 1e300 fits no integer type, so neither can be turned
// straight into a star count. The test fixes the number of stars at five and leaves open which
// pictures they are.
TEST(RosterRow, OddRatingsDrawStars) {
    for (const double stars : {std::nan(""), -0.25, 1e300}) {
        Row r(0, 0, fx::bot("air", "Air", stars), true, false);
        EXPECT_EQ(r.stars().size(), 5u) << stars;
    }
}

// A robot whose kind the client does not know still gets its portrait node, only with nothing
// inside, so the layout around it keeps its shape.
TEST(Portraits, UnknownKindsAndTooltips) {
    const Sprites s = numbered();
    UiHarness h;
    h.build([&](engine::ChildSpawner& p) {
        portrait(p, fx::bot("nonesuch", "X"), SKY_LILAC, s, 56, true);
        squad_portrait(p, fx::bot("nonesuch", "X"), SKY_LILAC, s, 44);
        squad_portrait(p, fx::bot("laser", "L"), SKY_LILAC, s, 44);
    });
    // Children come in the order they were spawned: the large portrait, the unknown squad
    // portrait, then the laser one.
    const auto made = h.children(h.root);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_TRUE(h.children(made[0]).empty()) << "no picture, no lock";
    EXPECT_TRUE(h.children(made[1]).empty());
    // The tooltip is keyed by kind, so without a kind there is none to attach.
    EXPECT_FALSE(h.world().has<tooltip::Tooltip>(made[1]));
    EXPECT_EQ(h.get<tooltip::Tooltip>(made[2]), tooltip::Tooltip::kind(*zorv_rules::wire::bot_kind("laser")));
    EXPECT_EQ(h.size(made[2]).x, 44.0f);

    const Stage stage = portrait_stage(GOLD_INK);
    EXPECT_EQ(stage.borders, ui::BorderColor::all(GOLD_INK.with_alpha(0.5f)));
    EXPECT_EQ(stage.node.width, engine::layout::px(128));
}

// ---- Menus ----

std::vector<std::string> control_texts(const Hangar& page, Menu which, UiHarness& h) {
    // The control stays in the caller's harness after the texts are returned, so a test can go on
    // to search the same tree for pictures and buttons.
    const Sprites s = numbered();
    h.build([&](engine::ChildSpawner& p) { menu_control(p, page, which, s); });
    return h.texts(h.root);
}

TEST(Menus, Captions) {
    Hangar page;
    // One harness per call keeps the trees apart, so c can still be searched after d has been
    // built.
    UiHarness a, b, c, d;
    EXPECT_EQ(control_texts(page, Menu::Sort, a).front(), "SORT: STARS, LOWEST FIRST");
    EXPECT_EQ(control_texts(page, Menu::Filter, b).front(), "FILTER: NONE");
    page.sort = {SortKey::Alphabetical, true};
    // Ratings are held in half stars, so 7 reads as 3.5.
    page.rating = 7;
    page.rating_filter = RatingFilter::Exactly;
    EXPECT_EQ(control_texts(page, Menu::Sort, c).front(), "SORT: ALPHABETICAL, Z TO A");
    // The button sets digit runs in the number face.
    EXPECT_EQ(control_texts(page, Menu::Filter, d), (std::vector<std::string>{"FILTER: EXACTLY", "3", ".", "5", "STARS"}));
    EXPECT_TRUE(c.with<SortMenu>(c.root).empty()) << "closed";
    EXPECT_EQ(images(c, ImageId{7}).size(), 1u);
}

TEST(Menus, OpenSortMenu) {
    Hangar page;
    page.menu = Menu::Sort;
    page.sort = {SortKey::Alphabetical, false};
    UiHarness h;
    const auto texts = control_texts(page, Menu::Sort, h);
    // The caption comes first, then the drop-down. The two order options are worded for the
    // current key, here A TO Z and Z TO A, as the stars key has its own wording such as LOWEST
    // FIRST.
    EXPECT_EQ(texts, (std::vector<std::string>{"SORT: ALPHABETICAL, A TO Z", "SORT BY", "STARS", "HEALTH", "MOVE",
                                               "DAMAGE", "ALPHABETICAL", "ORDER", "A TO Z", "Z TO A"}));
    EXPECT_EQ(images(h, ImageId{8}).size(), 1u) << "the open icon";
    const auto drop = h.with<SortMenu>(h.root);
    ASSERT_EQ(drop.size(), 1u);
    // The raised index draws the drop-down over the page content that it overlaps.
    EXPECT_EQ(h.get<ui::GlobalZIndex>(drop[0]).value, 1);
    EXPECT_TRUE(h.world().has<BlocksPointer>(drop[0]));
    const auto& n = h.get<ui::Node>(drop[0]);
    EXPECT_EQ(n.position, engine::layout::PositionType::Absolute);
    EXPECT_EQ(n.inset.top, engine::layout::px(42));
    const engine::Entity option = h.button_with(Action::SortHangarBy(SortKey::Move));
    EXPECT_EQ(h.size(option).y, 26.0f);
    // Options share one width although their labels differ in length.
    EXPECT_EQ(h.size(option).x, h.size(h.button_with(Action::SortHangarBy(SortKey::Stars))).x);
    h.button_with(Action::OrderHangar(true));
    // The gold background marks the current choice.
    EXPECT_EQ(h.get<ui::BackgroundColor>(h.button_with(Action::SortHangarBy(SortKey::Alphabetical))).color, GOLD_INK);
}

TEST(Menus, OpenFilterMenu) {
    Hangar page;
    page.menu = Menu::Filter;
    page.rating = 7;
    page.rating_filter = RatingFilter::AtMost;
    UiHarness h;
    const auto texts = control_texts(page, Menu::Filter, h);
    // Nine texts are the five pieces of the caption, the heading and the three options. Those
    // after them belong to the slider and are not compared.
    EXPECT_EQ(std::vector(texts.begin(), texts.begin() + 9),
              (std::vector<std::string>{"FILTER: AT MOST", "3", ".", "5", "STARS", "RATING", "AT LEAST", "AT MOST",
                                        "EXACTLY"}));
    EXPECT_EQ(h.get<ui::BackgroundColor>(h.button_with(Action::MatchHangarRating(RatingFilter::AtMost))).color,
              GOLD_INK);
    // The filter's drop-down carries the same SortMenu marker as the sort one.
    EXPECT_EQ(h.with<SortMenu>(h.root).size(), 1u);
    const auto track = h.with<slider::SliderTrack>(h.root);
    ASSERT_EQ(track.size(), 1u);
    const auto& t = h.get<slider::SliderTrack>(track[0]);
    // Eleven stops in half stars cover 0 to 5 stars, and the value 7 sits at 3.5.
    EXPECT_EQ(t.stops, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(t.value, 7);
    // The slider turns a stop into an action through this function, passing the half-star number
    // on unchanged.
    EXPECT_EQ(t.action(3), Action::FilterHangarRating(3));
}

}  // namespace
}  // namespace zorv_game::screen::hangar
