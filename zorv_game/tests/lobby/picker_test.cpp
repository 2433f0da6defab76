// The squad picker: its rows in order, what each carries, and the seat's set-up.

#include <gtest/gtest.h>

#include <algorithm>

#include "lobby/lobby_fixture.hpp"
#include "ui_fixture.hpp"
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


// The tests feed the squad picker a hangar record, or none, and compare its labels in tree order,
// its actions and its colours. This record has two squads, the second of which names a robot that
// the catalog lacks. picker_labels puts such a record into a host's session and returns the
// labels, so the row tests only vary the setup. The later tests start from a seat instead, through
// squad_card for the built card and seat_picker for the setup alone.
api::Hangar hangar() {
    api::Hangar h;
    for (const char* id : {"punch", "cannon", "air", "laser"}) {
        api::BotDefinition d;
        d.id = id;
        h.catalog.push_back(d);
    }
    api::Squad a;
    a.id = "s1";
    a.name = "Hammers";
    a.default_ = true;
    a.botDefinitionIds = {"punch", "cannon", "air"};
    api::Squad b;
    b.id = "s2";
    b.name = "Odd ones";
    b.botDefinitionIds = {"punch", "missing", "air"};
    h.squads = {a, b};
    return h;
}

// A null record stands for a hangar that has not come yet. Figures, if asked for, gets half the
// number of image nodes, as a robot figure is counted as two images.
std::vector<std::string> picker_labels(const PickerSetup& setup, std::optional<api::Hangar> record,
                                       std::size_t* figures = nullptr) {
    auto s = fx::session("host", std::nullopt);
    s.online.hangar = std::move(record);
    UiHarness h;
    h.build([&](engine::ChildSpawner& p) { squad_picker(p, setup, s.online, Sprites{}); });
    if (figures != nullptr) *figures = h.with<ui::ImageNode>(h.root).size() / 2;
    return labels(h);
}

TEST(SquadPicker, RowsInOrder) {
    PickerSetup setup{"EDIT SQUAD", Action::EditPlaylistSquad(), palette::scheme_of("coral", "mint"),
                      std::nullopt, false, std::nullopt};
    using V = std::vector<std::string>;
    EXPECT_EQ(picker_labels(setup, std::nullopt), (V{"EDIT SQUAD", "DONE", "LOADING..."}));

    // NEW SQUAD is offered from here on, yet it is absent from the next expectation: the squad
    // rows and the offers wait for the hangar, while the difficulty row does not.
    setup.difficulty = rules::Difficulty::Novice;
    setup.offer_new = true;
    EXPECT_EQ(picker_labels(setup, std::nullopt),
              (V{"EDIT SQUAD", "DONE", "DIFFICULTY", "NOVICE", "INTERMEDIATE", "EXPERT", "LOADING..."}));

    setup.difficulty.reset();
    // A squad without an id cannot match a saved one, so it gets a row of its own ahead of the
    // hangar's squads and is marked as in use there.
    setup.current = api::SeatSquad{{"air", "air", "air"}, std::nullopt, "Storm"};
    std::size_t figures = 0;
    EXPECT_EQ(picker_labels(setup, hangar(), &figures),
              (V{"EDIT SQUAD", "DONE", "STORM", "IN USE", "HAMMERS", "DEFAULT", "USE", "ODD ONES", "USE", "NEW SQUAD",
                 "RANDOM SQUAD"}));
    EXPECT_EQ(figures, 3u + 3u + 2u);  // the id-less squad, Hammers, and Odd ones without its missing robot

    // Matching goes by id: the empty robot list does not matter, and the saved squad's own row
    // turns from USE to IN USE with no extra row.
    setup.current = api::SeatSquad{{}, "s2", "Odd ones"};
    EXPECT_EQ(picker_labels(setup, hangar()),
              (V{"EDIT SQUAD", "DONE", "HAMMERS", "DEFAULT", "USE", "ODD ONES", "IN USE", "NEW SQUAD", "RANDOM SQUAD"}));
    // An id that is no longer in the hangar marks no row at all.
    setup.current = api::SeatSquad{{}, "gone", "Gone"};
    EXPECT_EQ(std::ranges::count(picker_labels(setup, hangar()), "IN USE"), 0);

    // An empty hangar is not a missing one: it has loaded, so the offers show in place of LOADING.
    EXPECT_EQ(picker_labels(setup, api::Hangar{}), (V{"EDIT SQUAD", "DONE", "NEW SQUAD", "RANDOM SQUAD"}));
}

TEST(SquadPicker, ActionsAndTheDifficultyMark) {
    auto s = fx::session("host", std::nullopt);
    s.online.hangar = hangar();
    api::Seat seat = fx::ai_seat("host", "Iron bot", "expert");
    // A negative index becomes 0 in the card's action, not a huge unsigned seat number.
    seat.index = -2;
    UiHarness h;
    h.build([&](engine::ChildSpawner& p) { squad_card(p, seat, s.online, Sprites{}); });
    EXPECT_EQ(h.span(h.text_node("EDIT IRON BOT")).color, GOLD_INK);
    h.button_with(Action::EditSquad(0));
    h.button_with(Action::PickSquad(0));
    h.button_with(Action::PickSquad(1));
    h.button_with(Action::NewSquadForSeat());
    h.button_with(Action::RandomSquadForSeat());
    // The fill is what marks the choice: tone 0 for the seat's difficulty and tone 1 for the other
    // two.
    const auto tone = [&](rules::Difficulty d) {
        return h.get<ui::BackgroundColor>(h.button_with(Action::PickDifficulty(d))).color;
    };
    EXPECT_EQ(tone(rules::Difficulty::Expert), hud::TONES[0].fill);
    EXPECT_EQ(tone(rules::Difficulty::Novice), hud::TONES[1].fill);
    EXPECT_EQ(tone(rules::Difficulty::Intermediate), hud::TONES[1].fill);
}

TEST(SquadPicker, SeatSetUp) {
    // The sharp s has no single capital in ordinary upper-casing and becomes SS, so the title
    // grows by a letter; a byte-wise conversion would leave it as it is.
    api::Seat seat = fx::player_seat("host", "Straße");
    seat.index = 3;
    PickerSetup setup = seat_picker(seat);
    EXPECT_EQ(setup.title, "EDIT STRASSE");
    EXPECT_EQ(setup.close, Action::EditSquad(3));
    // The fixture gives the seat no colours, and coral with mint is the fallback scheme.
    EXPECT_EQ(setup.colours, palette::scheme_of("coral", "mint"));
    EXPECT_FALSE(setup.difficulty.has_value());
    EXPECT_TRUE(setup.offer_new);
    seat.primaryColor = "sky";
    seat.secondaryColor = "lemon";
    // An unknown difficulty text still counts as a difficulty and reads as expert; only a seat
    // without the field has none.
    seat.aiDifficulty = "grandmaster";
    setup = seat_picker(seat);
    EXPECT_EQ(setup.colours, palette::scheme_of("sky", "lemon"));
    EXPECT_EQ(setup.difficulty, rules::Difficulty::Expert);
}

}  // namespace
}  // namespace zorv_game::screen::lobby
