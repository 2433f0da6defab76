// The BOT SETTINGS section: the warning's names and sentences, and what a guest reads.

#include <gtest/gtest.h>

#include <algorithm>

#include "lobby/lobby_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"

namespace zorv_game::screen::lobby {
namespace {

namespace fx = testing;
using screen::testing::UiHarness;

// Checks how seats that miss the squad bounds turn into one warning sentence, and how a guest sees
// the bounds themselves. failing takes its seat by value and returns the copy with
// hangarMeetsBounds cleared, so fixture seats can be wrapped in place. The seats go into a lobby
// record, a View pairs that record with the viewer's id, and bot_warning or bot_settings reads the
// view.
api::Seat failing(api::Seat seat) {
    seat.hangarMeetsBounds = false;
    return seat;
}

TEST(BotWarning, NamesEachFailingControllerOnce) {
    struct Case {
        const char* name;
        std::string viewer;
        std::vector<api::Seat> seats;
        std::optional<std::string> warning;
    };
    // Seats are grouped by who controls them: a guest counts under its player and a computer seat
    // under the host, who is named even without a seat. Seat b and its guest B2 therefore give a
    // single B. The viewer reads "You" when alone and "YOU" in a list, and names are capitalised
    // by Unicode rules, so ß becomes SS.
    const Case cases[] = {
        {"nobody fails", "host", {fx::player_seat("host", "Rook"), fx::player_seat("ann", "Ann")}, std::nullopt},
        {"the viewer and its guest", "ann",
         {fx::player_seat("host", "Rook"), failing(fx::player_seat("ann", "Ann")), failing(fx::guest_seat("ann", "Pal"))},
         "You cannot satisfy these requirements with the bots in your hangar."},
        {"the host's computer seat", "ann", {fx::player_seat("ann", "Ann"), failing(fx::ai_seat("host", "Bot", "expert"))},
         "ROOK cannot satisfy these requirements with the bots in their hangar."},
        {"the viewer and one other", "ann",
         {failing(fx::player_seat("ann", "Ann")), failing(fx::player_seat("bea", "Straße"))},
         "YOU and STRASSE cannot satisfy these requirements with the bots in their hangars."},
        {"three controllers", "host",
         {failing(fx::player_seat("a", "A")), failing(fx::player_seat("b", "B")), failing(fx::guest_seat("b", "B2")),
          failing(fx::player_seat("c", "C"))},
         "A, B and C cannot satisfy these requirements with the bots in their hangars."},
    };
    for (const Case& c : cases) {
        api::Lobby record = fx::hosted(0);
        record.seats = c.seats;
        EXPECT_EQ(bot_warning(View{record, c.viewer}), c.warning) << c.name;
    }
}

TEST(BotSettings, GuestsReadTheStoredBoundsInStars) {
    struct Case {
        std::int32_t min, max;
        const char* min_text;
        const char* max_text;
    };
    // Bounds are stored in half stars: 9 reads 4.5 STARS, 2 reads 1 STAR in the singular, and a
    // minimum of 0 reads NONE.
    const Case cases[] = {{0, 9, "NONE", "4.5 STARS"}, {2, 4, "1 STAR", "2 STARS"}, {3, 8, "1.5 STARS", "4 STARS"}};
    for (const Case& c : cases) {
        api::Lobby record = fx::hosted(2);
        record.minSquadHalfStars = c.min;
        record.maxSquadHalfStars = c.max;
        record.seats[1] = failing(fx::player_seat("ann", "Ann"));
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { bot_settings(p, View{record, "ann"}, Sprites{}); });
        std::vector<std::string> texts;
        for (const engine::Entity e : h.with<engine::ui::Text>(h.root)) texts.push_back(h.span(e).text);
        // Comparing the whole list also fixes the order and rules out extra labels; the warning
        // comes last, because Ann's seat fails.
        EXPECT_EQ(texts, (std::vector<std::string>{"MINIMUM COMBINED RATING", c.min_text, "MAXIMUM COMBINED RATING",
                                                   c.max_text,
                                                   "You cannot satisfy these requirements with the bots in your hangar."}));
    }
}

}  // namespace
}  // namespace zorv_game::screen::lobby
