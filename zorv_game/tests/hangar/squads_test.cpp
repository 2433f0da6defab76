// The roster and squads panels, the squad builder and the delete confirmation: what each shows
// and carries for a record, a draft and a job in flight.

#include <gtest/gtest.h>

#include <algorithm>

#include "hangar/hangar_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/hangar/squads.hpp"

namespace zorv_game::screen::hangar {
namespace {

namespace fx = testing;
namespace api = zorv_server_api;
using screen::testing::UiHarness;
using Lines = std::vector<std::string>;

// Punch and cannon are owned and air is not. The only squad is the default one and holds an id
// that the catalogue lacks, so panels meet a robot they can't look up. Its name, Squad 2, makes
// Squad 3 the next free default name.
api::Hangar squads_record() {
    api::Hangar h;
    h.catalog = {fx::bot("punch", "Punch", 1.0), fx::bot("cannon", "Cannon", 2.5), fx::bot("air", "Air", 4.0)};
    fx::own(h, "punch");
    fx::own(h, "cannon");
    h.squads = {fx::squad("s1", "Squad 2", {"punch", "cannon", "gone"}, true)};
    return h;
}

// The first text of each child of a row under the root.
Lines panel_texts(UiHarness& h) { return h.texts(h.root); }

TEST(RosterPanel, LoadingHeaderAndFilter) {
    const Sprites s;
    const auto colours = palette::scheme_of("sky", "lilac");
    {
        // A session without a hangar record: the panel shows the loading text and nothing else.
        auto session = fx::session(std::nullopt);
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { bots_panel(p, session.online, Hangar{}, colours, s); });
        EXPECT_EQ(panel_texts(h), Lines{"LOADING..."});
    }
    auto session = fx::session(squads_record());
    Hangar page;
    // An open draft puts the panel into picking mode, and each robot's row counts its own copies:
    // punch twice, cannon once, air without a mark.
    page.draft = {"punch", "punch", "cannon"};
    page.selected = 7;  // clamped to the last robot
    page.sort = {SortKey::Move, false};
    UiHarness h;
    h.build([&](engine::ChildSpawner& p) { bots_panel(p, session.online, page, colours, s); });
    const Lines texts = panel_texts(h);
    // Only the first two texts are the header; those of the robot rows follow.
    EXPECT_EQ(std::vector(texts.begin(), texts.begin() + 2), (Lines{"2 OF 3 OWNED", "PICKING A SQUAD"}));
    EXPECT_EQ(std::ranges::count(texts, "IN SQUAD \u00d72"), 1);
    EXPECT_EQ(std::ranges::count(texts, "IN SQUAD \u00d71"), 1);
    const auto rows = h.with<Button>(h.root);
    // Must stop the test on a wrong count, because rows[2] is read next.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(h.get<Action>(rows[2]), Action::HangarBot(2)) << "the robot not owned comes last";
    // Selection 7 is past the end of a catalogue of three, so it falls back to index 2, which is
    // air, and the gold border belongs on that row.
    EXPECT_EQ(h.get<engine::ui::BorderColor>(rows[2]).top, GOLD_INK) << "the clamped selection";

    // The rating counts half-stars, so 10 asks for five stars. The best robot here has 4.0, which
    // is 8, so no row is left.
    page.rating = 10;
    UiHarness none;
    none.build([&](engine::ChildSpawner& p) { bots_panel(p, session.online, page, colours, s); });
    EXPECT_TRUE(none.with<Button>(none.root).empty());
    EXPECT_EQ(panel_texts(none).back(), "NO BOTS MATCH THE FILTER.");
}

// Builds the squad builder in a fresh harness and returns its texts in order. The draft is
// dereferenced without a check, so the page must have one open. An in_flight of 1 puts the builder
// into its busy state.
Lines builder_texts(const Hangar& page, const account::Form& form, std::uint64_t in_flight,
                    const api::Hangar& h = squads_record()) {
    auto session = fx::session(h);
    session.online.in_flight = in_flight;
    UiHarness ui;
    ui.build([&](engine::ChildSpawner& p) { squad_builder(p, h, *page.draft, form, session.online, page, Sprites{}); });
    return panel_texts(ui);
}

// One page and one form are changed step by step, so each expectation depends on the edits above
// it: the draft grows from one robot to three, then the page moves from a new squad to an edited
// one and back.
TEST(SquadBuilder, HintsInstructionsAndButtons) {
    Hangar page;
    account::Form form;
    page.draft = std::vector<std::string>{"punch"};
    form.squad_name = "   ";
    const Lines two_left = builder_texts(page, form, 0);
    EXPECT_EQ(two_left[0], "NEW SQUAD");
    EXPECT_EQ(std::ranges::count(two_left, "Left blank, it becomes Squad 3."), 1) << "spaces count as blank";
    // The hint counts the slots still open: three less the one picked leaves 2, and after the next
    // pick the wording turns singular.
    EXPECT_EQ(std::ranges::count(two_left, "Click 2 bots at the right. Bots can repeat."), 1);
    EXPECT_EQ(two_left.back(), "CREATE SQUAD") << "disabled until three";

    page.draft->push_back("air");
    EXPECT_EQ(std::ranges::count(builder_texts(page, form, 0), "Click 1 more bot at the right. Bots can repeat."), 1);
    // The third pick is an id without a catalogue entry. It fills its slot like the others, so the
    // draft is full. Setting editing_squad then turns the same builder from creating to editing.
    page.draft->push_back("gone");
    page.editing_squad = "s1";
    form.squad_name = "Hammers";
    const Lines full = builder_texts(page, form, 0);
    EXPECT_EQ(full[0], "EDIT SQUAD");
    EXPECT_EQ(std::ranges::count(full, "Ready. Click a slot to empty it."), 1) << "an unknown id still counts";
    // Slots are numbered from 1 on screen, so the draft's index 2 shows as 3.
    EXPECT_EQ(std::ranges::count(full, "3"), 1) << "the unknown id's slot shows its number";
    EXPECT_EQ(std::ranges::count_if(full, [](const auto& t) { return t.starts_with("Left blank"); }), 0);
    EXPECT_EQ(builder_texts(page, form, 1).back(), "SAVING...");
    form.squad_name.clear();
    EXPECT_EQ(std::ranges::count(builder_texts(page, form, 0), "Left blank, it keeps its name."), 1);
    // With editing_squad gone the same draft is a new squad again, so the busy label changes from
    // SAVING to CREATING.
    page.editing_squad.reset();
    EXPECT_EQ(builder_texts(page, form, 1).back(), "CREATING...");

    auto session = fx::session(squads_record());
    session.online.notice = "That squad could not save.";
    UiHarness ui;
    ui.build([&](engine::ChildSpawner& p) {
        squad_builder(p, squads_record(), *page.draft, form, session.online, page, Sprites{});
    });
    ui.text_node("That squad could not save.");
    ui.button_with(Action::CreateSquad());
    ui.button_with(Action::CancelSquad());
    // Each slot's action carries its own draft index, 0 to 2, so a click can empty just that slot.
    for (std::size_t i = 0; i < 3; ++i) ui.button_with(Action::ClearDraftSlot(i));
}

TEST(SquadsPanel, ModesAndTheLastSquad) {
    auto session = fx::session(squads_record());
    account::Form form;
    Hangar page;
    page.editing_squads = true;
    // Captures the page by reference, so the mode changes made further down show in the next
    // build.
    const auto build = [&](const api::Hangar& h) {
        auto ui = std::make_unique<UiHarness>();
        ui->build([&](engine::ChildSpawner& p) { squads_panel(p, h, form, session.online, page, Sprites{}); });
        return ui;
    };
    auto one = build(squads_record());
    // DELETE is still drawn when only one squad is left, but the three buttons are DONE, NEW SQUAD
    // and EDIT. With a single squad there is also no control for changing the default.
    EXPECT_EQ(panel_texts(*one), (Lines{"DONE", "NEW SQUAD", "SQUAD 2", "DEFAULT", "EDIT", "DELETE"}));
    EXPECT_TRUE(one->with<Button>(one->root).size() == 3u) << "DELETE is disabled";

    api::Hangar two = squads_record();
    two.squads.push_back(fx::squad("s2", "Alpha", {"air", "air", "air"}));
    auto both = build(two);
    // A second squad brings in the choice of a default and makes deleting possible. The actions
    // carry the squad's index in the record, so 1 is Alpha.
    both->button_with(Action::ChangeDefault());
    both->button_with(Action::DeleteSquad(1));
    both->button_with(Action::ReviseSquad(0));

    page.choosing_default = true;
    auto choosing = build(two);
    choosing->button_with(Action::MakeDefault(1));
    EXPECT_EQ(std::ranges::count(panel_texts(*choosing), "MAKE DEFAULT"), 1) << "not on the default squad";

    // An open draft counts as building even while it is empty. Both mode flags are still set here,
    // and the draft takes precedence over them.
    page.draft = std::vector<std::string>{};
    auto building = build(two);
    const Lines texts = panel_texts(*building);
    EXPECT_EQ(texts.front(), "NEW SQUAD") << "no EDIT or DONE while building";
}

// While the job runs, the busy label stands where the confirming one would be, and cancelling
// stays available. The squad is the default one, so the text also says which squad takes its
// place.
TEST(DeleteConfirmation, TextsAndTheBusyLabel) {
    api::Hangar h = squads_record();
    auto session = fx::session(h);
    session.online.in_flight = 1;
    UiHarness ui;
    ui.build([&](engine::ChildSpawner& p) {
        delete_confirmation(p, h.squads[0], h, session.online, palette::scheme_of("sky", "lilac"), Sprites{});
    });
    EXPECT_EQ(panel_texts(ui), (Lines{"DELETE THIS SQUAD?", "SQUAD 2",
                                      "Its bots stay yours. Your oldest other squad becomes the default.", "CANCEL",
                                      "ESC", "DELETING..."}));
    ui.button_with(Action::CancelDelete());
}

}  // namespace
}  // namespace zorv_game::screen::hangar
