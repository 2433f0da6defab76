// The hangar card: its two build arguments from the previous and the new snapshot, its
// columns, slide and overlay.

#include "zorv_game/screen/hangar/layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "hangar/hangar_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/hangar/celebration.hpp"
#include "zorv_game/screen/widgets/scroll.hpp"

namespace zorv_game::screen::hangar {
namespace {

TEST(HangarSnapshots, SlideDirectionFollowsTheTabOrder) {
    struct Case {
        std::optional<Page> before;  // none: no previous hangar snapshot
        Page now;
        std::uint8_t slide;
    };
    // The tabs run BOTS, PILOT, SQUADS. Going to an earlier tab gives 1, to a later one 0, and 2
    // means no slide, either because the page is the same or because there is no previous
    // snapshot.
    const Case cases[] = {
        {Page::Squads, Page::Bots, 1},  {Page::Squads, Page::Pilot, 1}, {Page::Pilot, Page::Bots, 1},
        {Page::Bots, Page::Pilot, 0},   {Page::Bots, Page::Squads, 0},  {Page::Pilot, Page::Squads, 0},
        {Page::Pilot, Page::Pilot, 2},  {std::nullopt, Page::Squads, 2},
    };
    for (const auto& c : cases) {
        Hangar before;
        if (c.before) before.page = *c.before;
        // A null pointer stands for the missing snapshot; the untouched before object is not used
        // in that case.
        EXPECT_EQ(slide_direction(c.before ? &before : nullptr, Hangar{.page = c.now}), c.slide)
            << (c.before ? int(*c.before) : -1) << " to " << int(c.now);
    }
}

TEST(HangarSnapshots, SelectionChanged) {
    using Pick = std::optional<std::size_t>;
    struct Case {
        const char* name;
        // Kept apart from the selection, since a missing snapshot and a snapshot with nothing
        // selected are different inputs.
        bool had_previous;
        Pick before, now;
        bool changed;
    };
    // Only the same robot in both snapshots counts as unchanged. Nothing selected in the new one
    // counts as changed, even if nothing was selected before.
    const Case cases[] = {
        {"no previous snapshot", false, std::nullopt, 3, true},
        {"the new selection is empty", true, std::nullopt, std::nullopt, true},
        {"some to none", true, 3, std::nullopt, true},
        {"none to some", true, std::nullopt, 3, true},
        {"some to another", true, 3, 4, true},
        {"the same robot", true, 3, 3, false},
    };
    for (const auto& c : cases) {
        Hangar before;
        before.selected = c.before;
        Hangar now;
        now.selected = c.now;
        EXPECT_EQ(selection_changed(c.had_previous ? &before : nullptr, now), c.changed) << c.name;
    }
}


namespace card {

namespace fx = testing;
namespace api = zorv_server_api;
using screen::testing::UiHarness;

// The overlay cases depend on these ids: "cannon" is in the catalog but not owned, and "s1" is the
// one squad.
api::Hangar record() {
    api::Hangar h;
    h.catalog = {fx::bot("punch", "Punch"), fx::bot("cannon", "Cannon")};
    fx::own(h, "punch");
    h.squads = {fx::squad("s1", "Hammers", {"punch"})};
    return h;
}

struct Built {
    // Held by pointer, so moving a Built leaves the harness where it is and the entities in
    // columns stay valid for it.
    std::unique_ptr<UiHarness> ui = std::make_unique<UiHarness>();
    std::vector<engine::Entity> columns;  // in spawn order
    std::vector<std::string> texts;
};

// The session, form and sprites end with this function, so tests read only the entity tree and the
// values collected here. The default turn of 2 builds the card without a slide.
Built build(const Hangar& page, std::optional<api::Hangar> loaded, std::uint8_t turn = 2) {
    auto s = fx::session(std::move(loaded));
    account::Form form;
    // Fills the form from the session's profile before the card is built from it.
    load_profile(form, s.online);
    Built b;
    const Sprites sprites = b.ui->placeholder_bank();
    b.ui->build([&](engine::ChildSpawner& p) { hangar_card(p, form, s.online, page, sprites, true, turn); });
    // Finds columns by their scroll component; a column without one would be missing from the
    // counts.
    b.columns = b.ui->with<scroll::MenuScroll>(b.ui->root);
    b.texts = b.ui->texts(b.ui->root);
    return b;
}

bool has(const Built& b, std::string_view line) { return std::ranges::count(b.texts, line) > 0; }

TEST(HangarCard, ColumnsAndTheirScrollSlotsPerPage) {
    using Slots = std::vector<std::uint8_t>;
    struct Case {
        const char* name;
        Page page;
        bool drafting, loaded;
        Slots slots;
        bool menus;
    };
    // Slot 0 is the roster or the pilot form, 1 the squads, 2 the details. The details need a
    // record, so BOTS has one column until it is loaded. While drafting, the squad column comes
    // before the roster, giving {1, 0}.
    const Case cases[] = {
        {"BOTS without a record", Page::Bots, false, false, {0}, true},
        {"BOTS with a record", Page::Bots, false, true, {0, 2}, true},
        {"PILOT", Page::Pilot, false, true, {0}, false},
        {"SQUADS", Page::Squads, false, true, {1}, false},
        {"SQUADS while drafting", Page::Squads, true, true, {1, 0}, true},
    };
    for (const auto& c : cases) {
        Hangar page;
        page.page = c.page;
        if (c.drafting) page.draft = std::vector<std::string>{"punch"};
        const Built b = build(page, c.loaded ? std::optional(record()) : std::nullopt);
        Slots slots;
        for (const engine::Entity e : b.columns) slots.push_back(b.ui->get<scroll::MenuScroll>(e).slot);
        EXPECT_EQ(slots, c.slots) << c.name;
        // The filter menus go with the roster, not with slot 0: PILOT also uses slot 0 but has
        // none.
        const bool menus = std::ranges::any_of(b.texts, [](const std::string& t) { return t.starts_with("FILTER:"); });
        EXPECT_EQ(menus, c.menus) << c.name;
        for (const auto* tab : {"BOTS", "PILOT", "SQUADS", "BACK"}) EXPECT_TRUE(has(b, tab)) << c.name << " " << tab;
    }
    Hangar bots;
    const Built b = build(bots, record());
    ASSERT_EQ(b.columns.size(), 2u);
    // At least 16 px must lie between the two columns, which also rules out an overlap.
    EXPECT_GE(b.ui->left(b.columns[1]), b.ui->right(b.columns[0]) + 16.0f) << "details right of the roster";
    Hangar pilot;
    pilot.page = Page::Pilot;
    const Built p = build(pilot, record());
    ASSERT_EQ(p.columns.size(), 1u);
    EXPECT_EQ(p.ui->size(p.columns[0]).x, 520.0f);
    EXPECT_TRUE(has(p, "HANDLE"));
}

TEST(HangarCard, SlideInOnlyWhenThePageTurns) {
    for (const std::uint8_t turn : {0, 1, 2}) {
        const Built b = build(Hangar{.page = Page::Pilot}, record(), turn);  // no details panel sliding of its own
        const auto slides = b.ui->with<SlideIn>(b.ui->root);
        if (turn == 2) {
            EXPECT_TRUE(slides.empty());
            continue;
        }
        ASSERT_EQ(slides.size(), 1u);
        // A turn of 1 slides in from the left and 0 from the right, matching the values
        // slide_direction returns.
        EXPECT_EQ(b.ui->get<SlideIn>(slides[0]).from_left, turn == 1);
        // The sliding entity has to hold the column, so the content moves and not some other part
        // of the card.
        EXPECT_EQ(b.ui->with<scroll::MenuScroll>(slides[0]).size(), 1u) << "on the columns row";
    }
}

TEST(HangarCard, OverlayPrecedenceAndStaleIds) {
    struct Case {
        const char* name;
        std::optional<std::string> unlocked, buying, deleting;
        bool loaded;
        const char* shows;  // a text only that overlay has; none: no scrim
    };
    // Celebration comes before purchase, and purchase before delete. The choice is made before the
    // id is looked up: an unlock for "gone" shows nothing and still keeps the valid purchase from
    // appearing.
    const Case cases[] = {
        {"celebration over purchase", "cannon", "cannon", "s1", true, "CONTINUE"},
        {"purchase over delete", std::nullopt, "cannon", "s1", true, "UNLOCK THIS BOT?"},
        {"delete", std::nullopt, std::nullopt, "s1", true, "DELETE THIS SQUAD?"},
        {"a stale unlock hides the rest", "gone", "cannon", std::nullopt, true, nullptr},
        {"a stale squad", std::nullopt, std::nullopt, "s9", true, nullptr},
        {"no record", "cannon", std::nullopt, std::nullopt, false, nullptr},
    };
    for (const auto& c : cases) {
        Hangar page;
        if (c.unlocked) page.celebration = Celebration{.definition_id = *c.unlocked};
        page.purchase = c.buying;
        page.deleting_squad = c.deleting;
        const Built b = build(page, c.loaded ? std::optional(record()) : std::nullopt);
        std::vector<engine::Entity> scrims;
        // The scrim is recognised by its alpha of 0.78 alone, compared exactly.
        for (const engine::Entity e : b.ui->with<engine::ui::BackgroundColor>(b.ui->root))
            if (b.ui->get<engine::ui::BackgroundColor>(e).color.a == 0.78f) scrims.push_back(e);
        // Has to be an assertion, because scrims[0] is read next. It also shows that two overlays
        // are not stacked.
        ASSERT_EQ(scrims.size(), c.shows ? 1u : 0u) << c.name;
        if (!c.shows) continue;
        const auto inside = b.ui->texts(scrims[0]);
        // Searches inside each text, so the expected words may be part of a longer line.
        EXPECT_TRUE(std::ranges::any_of(inside, [&](const std::string& t) { return t.find(c.shows) != t.npos; }))
            << c.name;
        EXPECT_EQ(b.ui->size(b.ui->children(scrims[0]).at(0)).x, 480.0f) << c.name;
    }
}

// A wheel notch with the pointer over a column moves that column alone: every hangar column
// is a scrolling column the wheel system finds.
TEST(HangarCard, AWheelNotchMovesTheColumnUnderThePointer) {
    api::Hangar many = record();
    // Adds 37 robots, bot0 to bot36, to the two already there. The list has to be long enough to
    // scroll well past the window.
    for (int i = 0; many.catalog.size() < 39; ++i) many.catalog.push_back(fx::bot(fmt::format("bot{}", i), "Spare"));
    struct Case {
        const char* name;
        Page page;
        bool drafting;
        std::size_t under;  // the column, in spawn order, under the pointer
        std::uint8_t slot;
    };
    const Case cases[] = {
        {"the roster beside the details", Page::Bots, false, 0, 0},
        {"the roster beside a squad draft", Page::Squads, true, 1, 0},
    };
    for (const auto& c : cases) {
        Hangar page;
        page.page = c.page;
        if (c.drafting) page.draft = std::vector<std::string>{"punch"};
        auto s = fx::session(many);
        account::Form form;
        load_profile(form, s.online);
        UiHarness h;
        // The wheel system reads these messages and resources when the app updates, so they are in
        // place before the system is added and run.
        h.app.add_message<engine::input::MouseWheel>();
        h.app.init_resource<scroll::MenuScrolled>();
        h.app.insert_resource(title::Screen::Hangar);
        h.app.insert_resource(page);
        h.app.insert_resource(engine::PrimaryWindow{});
        h.app.add_systems(engine::Update, scroll::scroll_menus);
        const Sprites sprites = h.placeholder_bank();
        h.build([&](engine::ChildSpawner& p) { hangar_card(p, form, s.online, page, sprites, true, 2); });
        const auto columns = h.with<scroll::MenuScroll>(h.root);
        // Exactly two columns are required, because the other one is found below as 1 - c.under.
        ASSERT_EQ(columns.size(), 2u) << c.name;
        const engine::Entity roster = columns[c.under];
        ASSERT_EQ(h.get<scroll::MenuScroll>(roster).slot, c.slot) << c.name;
        // Leaves more than 1000 px to scroll, so the end of the list cannot cut the notch short.
        EXPECT_GT(h.get<engine::ui::ComputedNode>(roster).content_size.y, h.size(roster).y + 1000.0f)
            << c.name << ": the roster runs far past the window";

        auto& window = h.world().resource_mut<engine::PrimaryWindow>().get();
        window.state.physical_size = {1540, 980};
        // Puts the cursor 20 px inside the roster's left edge, so only that column is under it.
        window.state.cursor = engine::ui::Vec2{h.left(roster) + 20.0f, 600.0f};
        // One line with a y of -1 scrolls down: the offset grows by LINE_PX.
        h.world().resource_mut<engine::Messages<engine::input::MouseWheel>>().get().write(
            {0, engine::input::ScrollUnit::Line, 0.0f, -1.0f});
        h.app.update();
        // The offset is kept per slot in the shared resource and also written to the column's own
        // position; both have to agree.
        EXPECT_EQ(h.world().resource<scroll::MenuScrolled>().offsets[c.slot], scroll::LINE_PX) << c.name;
        EXPECT_EQ(h.get<engine::ui::ScrollPosition>(roster).y, scroll::LINE_PX) << c.name;
        const engine::Entity other = columns[1 - c.under];
        EXPECT_EQ(h.get<engine::ui::ScrollPosition>(other).y, 0.0f) << c.name << ": the other column stays";
    }
}

}  // namespace card

}  // namespace
}  // namespace zorv_game::screen::hangar
