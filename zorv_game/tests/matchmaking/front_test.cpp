// The menu's front card on the lobby and matchmaking pages: each page sits in the scrolling
// column of slot 0, whose offset the wheel system keeps across rebuilds.

#include <gtest/gtest.h>

#include <algorithm>

#include "matchmaking/playlist_fixture.hpp"
#include "title/menu_fixture.hpp"
#include "zorv_game/screen/hud/clock.hpp"
#include "zorv_game/screen/matchmaking/matchmaking.hpp"
#include "zorv_game/screen/widgets/scroll.hpp"
#include "zorv_game/screen/title/menu.hpp"

namespace zorv_game::screen::title {
namespace {

namespace ui = engine::ui;

class FrontCard : public testing::MenuTest {
protected:
    FrontCard() {
        app.init_resource<Sprites>();
        app.add_systems(engine::Update, refresh_menu);
        engine::CommandQueue queue;
        engine::Commands commands(app.world(), queue);
        const engine::Entity layer = spawn_menu_layer(commands);
        queue.apply(app.world());
        host = app.world().children(app.world().children(layer)[1])[1];
    }
    std::vector<std::string> texts(engine::Entity e) {
        std::vector<std::string> out;
        if (const auto* t = app.world().get<ui::Text>(e))
            for (const auto& span : t->spans) out.push_back(span.text);
        for (const engine::Entity child : app.world().children(e))
            for (auto& line : texts(child)) out.push_back(std::move(line));
        return out;
    }
    // The host holds one scrolling column of slot 0; the texts of the page inside it.
    std::vector<std::string> column_texts() {
        const auto under = app.world().children(host);
        if (under.size() != 1) {
            ADD_FAILURE() << under.size() << " nodes under the host";
            return {};
        }
        const auto* scroll = app.world().get<scroll::MenuScroll>(under[0]);
        EXPECT_TRUE(scroll != nullptr && scroll->slot == 0);
        EXPECT_TRUE(app.world().get<ui::ScrollPosition>(under[0]) != nullptr);
        return texts(under[0]);
    }
    static bool has(const std::vector<std::string>& lines, std::string_view text) {
        return std::ranges::find(lines, text) != lines.end();
    }
    engine::Entity host;
};

TEST_F(FrontCard, MatchmakingPageInTheScrollingColumn) {
    sign_in();
    session().resumed = true;
    zorv_server_api::Playlist duel;
    duel.id = "duel";
    duel.title = "Ranked duel";
    session().playlists = std::vector{duel};
    get<Screen>() = Screen::Matchmaking;
    app.update();
    const auto lines = column_texts();
    EXPECT_TRUE(has(lines, "PLAYLISTS"));
    EXPECT_TRUE(has(lines, "RANKED DUEL"));
}

// The searching page in the menu group with the wall clock replaced: a search that started
// before 1970 counts from its start like any other, and a clock that reads before 1970 reads 0.
TEST_F(FrontCard, TheSearchClockOfASearchStartedBefore1970) {
    static double now = 0.0;
    app.insert_resource(hud::WallClock{[] { return now; }});
    app.add_systems(engine::Update, matchmaking::tick_search_clock);
    sign_in();
    session().resumed = true;
    session().playlists = std::vector{matchmaking::testing::duel()};
    session().search_playlist = "duel";
    get<matchmaking::Matchmaking>().chosen_playlist = "duel";
    get<Screen>() = Screen::Matchmaking;
    app.update();  // the page is built once; the clock system keeps its text
    struct Case {
        double start, now;
        const char* shown;
    };
    const Case cases[] = {
        {-125.5, 4.0, "2:09"},
        {-0.5, 0.0, "0:00"},
        {-3600.0, 1e9, "16666726:40"},
        {0.0, 0.0, "0:00"},  // started and shown while the clock read before 1970
    };
    for (const Case& c : cases) {
        session().search_started = c.start;
        now = c.now;
        app.update();
        const auto clocks = app.world().storage<matchmaking::SearchClock>().entities();
        ASSERT_EQ(clocks.size(), 1u);
        EXPECT_EQ(app.world().get<ui::Text>(clocks[0])->spans.at(0).text, c.shown) << c.start << " " << c.now;
    }
}

TEST_F(FrontCard, LobbyPageInTheScrollingColumn) {
    sign_in();
    session().resumed = true;
    get<Screen>() = Screen::Lobby;
    app.update();
    EXPECT_TRUE(has(column_texts(), "OPENING LOBBY..."));

    lobby_record("p1", {{"player", "p1"}, {"ai", "p1"}});
    app.update();
    const auto lines = column_texts();
    EXPECT_TRUE(has(lines, "PLAYERS 2 / 6"));
    EXPECT_TRUE(has(lines, "GAME MODE"));
}

}  // namespace
}  // namespace zorv_game::screen::title
