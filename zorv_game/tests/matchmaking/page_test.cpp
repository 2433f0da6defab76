// The matchmaking page builders: the playlists, the player card's three states, the preview's
// failure line, the squad picker in place of the settings, and the search card.

#include <gtest/gtest.h>

#include <algorithm>

#include "lobby/lobby_fixture.hpp"
#include "matchmaking/playlist_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/matchmaking/matchmaking.hpp"

namespace zorv_game::screen::matchmaking {
namespace {

namespace ui = engine::ui;
using screen::testing::UiHarness;
using lobby::testing::carries;
using lobby::testing::labels;
using lobby::testing::shows;


using testing::duel;

// Builds each matchmaking card, and then the whole page, into a UiHarness and inspects the
// resulting nodes by label, Action, border and position. The tests start from this signed-in
// session, with a profile and one playlist, then change its fields before building. A harness
// holds the nodes of the state it was built from, so a later change to the session or page needs a
// new harness to show.
online::Online::ForTests signed_in() {
    auto s = online::Online::for_tests();
    s.online.profile = lobby::testing::profile("me", "Wren");
    s.online.playlists = std::vector<api::Playlist>{duel()};
    return s;
}

TEST(PlayerCard, ThreeSearchStates) {
    // `shown` lists labels that must appear, while `live` lists the actions that must be attached
    // to nodes. A label can appear without its action, which is how a disabled button looks to
    // these checks.
    struct Case {
        const char* name;
        std::optional<std::string> search;
        bool ai;
        std::vector<std::string> shown;
        std::vector<Action> live;
        bool edit_live;
    };
    const Case cases[] = {
        {"idle", std::nullopt, false, {"SEARCH FOR MATCH", "RETURN"}, {Action::SearchForMatch()}, true},
        {"searching", "duel", false, {"PLAY AGAINST AI", "CANCEL SEARCH"}, {Action::PlayAgainstAI(), Action::CancelSearch()},
         false},
        {"computer requested", "duel", true, {"PLAY AGAINST AI...", "CANCEL SEARCH"}, {}, false},
    };
    // A set search_playlist is what turns the idle card into the searching one, and ai_requested
    // then disables the buttons.
    for (const Case& c : cases) {
        auto s = signed_in();
        s.online.search_playlist = c.search;
        s.online.ai_requested = c.ai;
        const api::Seat seat = player_seat(*s.online.profile, nullptr);
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { player_card(p, seat, s.online, Sprites{}); });
        for (const auto& label : c.shown) EXPECT_TRUE(shows(h, label)) << c.name << label;
        for (const auto& action : c.live) EXPECT_TRUE(carries(h, action)) << c.name;
        EXPECT_EQ(carries(h, Action::EditPlaylistSquad()), c.edit_live) << c.name;
        EXPECT_TRUE(shows(h, "EDIT")) << c.name;
        // Counting all Actions catches an extra live button that the list above would miss. Idle
        // expects 1 + 1 = 2, searching 2 + 0 = 2, and a requested computer opponent 0, although
        // its two buttons and EDIT are still drawn.
        EXPECT_EQ(h.with<Action>(h.root).size(), c.live.size() + (c.edit_live ? 1 : 0)) << c.name;
        EXPECT_TRUE(h.with<ui::ImageNode>(h.root).empty()) << c.name;  // no squad, no portraits
    }
}

TEST(PlaylistsCard, LoadingThenButtonsWithTheChosenOneGold) {
    auto s = signed_in();
    Matchmaking page;
    // Without a playlist list the card shows its loading line, yet the session's notice and the
    // way back to the menu remain available.
    s.online.playlists.reset();
    s.online.notice = "Can't reach the game server.";
    UiHarness loading;
    loading.build([&](engine::ChildSpawner& p) { playlists_card(p, page, s.online); });
    EXPECT_TRUE(shows(loading, "LOADING..."));
    EXPECT_TRUE(shows(loading, "Can't reach the game server."));
    EXPECT_TRUE(carries(loading, Action::ExitToMenu()));

    // A fresh session brings the list back for the second half.
    s = signed_in();
    page.chosen_playlist = "duel";
    UiHarness listed;
    listed.build([&](engine::ChildSpawner& p) { playlists_card(p, page, s.online); });
    EXPECT_TRUE(shows(listed, "RANKED DUEL"));
    EXPECT_TRUE(shows(listed, "One on one."));
    // Playlist buttons carry the position in the list, not the id, so the only playlist is found
    // at 0. Its border is gold because its id equals chosen_playlist.
    EXPECT_EQ(listed.get<ui::BorderColor>(listed.button_with(Action::PickPlaylist(0))), ui::BorderColor::all(GOLD_INK));
}

TEST(PlaylistCards, PreviewSettingsOrThePickerOrTheFailure) {
    auto s = signed_in();
    Matchmaking page;
    page.chosen_playlist = "duel";
    // The lambda captures the page and session by reference, so each call builds from their
    // current values. That makes the order of the steps below matter: what one step changes stays
    // changed for the next.
    const auto build = [&](const api::Playlist& playlist) {
        auto h = std::make_unique<UiHarness>();
        h->build([&](engine::ChildSpawner& p) { playlist_cards(p, playlist, page, s.online, Sprites{}); });
        return h;
    };
    auto settings = build(duel());
    EXPECT_TRUE(shows(*settings, "WREN"));
    EXPECT_TRUE(shows(*settings, "GAME MODE"));
    // The session has no search, so the search card adds nothing beside the settings.
    EXPECT_FALSE(shows(*settings, "SEARCHING"));
    // The preview is read-only: no mode, map or footer controls.
    EXPECT_FALSE(std::ranges::any_of(settings->with<Action>(settings->root), [&](engine::Entity e) {
        const auto v = settings->world().get<Action>(e)->variant;
        return v == ActionVariant::PickGameMode || v == ActionVariant::SaveSettings;
    }));

    // Opening the editor swaps the settings for the squad picker. The picker here offers no
    // new-squad or difficulty controls.
    page.squad_editor_open = true;
    auto picker = build(duel());
    EXPECT_TRUE(shows(*picker, "EDIT SQUAD"));
    EXPECT_FALSE(shows(*picker, "GAME MODE"));
    EXPECT_FALSE(shows(*picker, "NEW SQUAD"));
    EXPECT_FALSE(shows(*picker, "DIFFICULTY"));
    EXPECT_TRUE(shows(*picker, "LOADING..."));

    // The editor is still open at this point, so an unreadable settings kind wins over the picker
    // as well: the failure line is the only label left.
    api::Playlist broken = duel();
    broken.mapSettings.kind = "zorv.something_else";
    auto failed = build(broken);
    const auto texts = labels(*failed);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].starts_with("This playlist's settings could not be read: ")) << texts[0];
    EXPECT_TRUE(texts[0].ends_with(".")) << texts[0];

    // A readable playlist is used again, so the empty result comes from the missing profile alone.
    s.online.profile.reset();
    auto nobody = build(duel());
    EXPECT_TRUE(nobody->children(nobody->root).empty());
}

TEST(SearchCard, CountReadsDashUntilARecordArrives) {
    auto s = signed_in();
    UiHarness idle;
    idle.build([&](engine::ChildSpawner& p) { search_card(p, s.online); });
    EXPECT_TRUE(idle.children(idle.root).empty());

    // A search has been asked for but no search record has arrived, so the count is a dash. No
    // start time is set here either, and the clock reads zero.
    s.online.search_playlist = "duel";
    UiHarness waiting;
    waiting.build([&](engine::ChildSpawner& p) { search_card(p, s.online); });
    EXPECT_TRUE(shows(waiting, "-"));
    EXPECT_TRUE(shows(waiting, "0:00"));
    EXPECT_EQ(waiting.with<SearchClock>(waiting.root).size(), 1u);

    // The record's third value is the number of players searching, and it replaces the dash.
    s.online.search = api::MatchmakingSearch{std::nullopt, "duel", 7, ""};
    UiHarness counted;
    counted.build([&](engine::ChildSpawner& p) { search_card(p, s.online); });
    EXPECT_TRUE(shows(counted, "7"));
    EXPECT_EQ(counted.span(counted.text_node("7")).font, MONO_FONT);
}

TEST(MatchmakingPage, OneRowOfThePlaylistsAndTheChosenPlaylist) {
    struct Case {
        const char* name;
        std::optional<std::string> chosen;
        bool listed;  // the session has its playlist list
        std::size_t cards;
    };
    // A second card needs both a chosen id and a playlist in the list with that id. An id that
    // matches nothing, or a list that has not been read, falls back to the playlists card alone.
    const Case cases[] = {
        {"nothing chosen", std::nullopt, true, 1},
        {"chosen", "duel", true, 2},
        // A chosen playlist the list no longer holds shows the playlists card alone.
        {"chosen gone", "weekly", true, 1},
        {"list not yet read", "duel", false, 1},
    };
    for (const Case& c : cases) {
        auto s = signed_in();
        if (!c.listed) s.online.playlists.reset();
        Matchmaking page;
        page.chosen_playlist = c.chosen;
        UiHarness h;
        h.build([&](engine::ChildSpawner& p) { matchmaking_page(p, page, s.online, Sprites{}); });
        // The page must add exactly one node under the root, and the cards are that row's
        // children.
        const engine::Entity row = h.only();
        const auto cards = h.children(row);
        ASSERT_EQ(cards.size(), c.cards) << c.name;
        EXPECT_EQ(h.texts(cards[0]).front(), "PLAYLISTS") << c.name;
        if (c.cards == 2) {
            // Side by side, tops aligned: the playlist's column starts right of the playlists card.
            EXPECT_GT(h.left(cards[1]), h.right(cards[0])) << c.name;
            // The transform gives a node's centre, so half the height is subtracted to reach its
            // top. Cards 400 and 200 high with centres at 200 and 100 both have their top at 0;
            // comparing centres would fail for cards of different heights.
            EXPECT_FLOAT_EQ(h.get<ui::UiGlobalTransform>(cards[0]).value.ty - h.size(cards[0]).y / 2,
                            h.get<ui::UiGlobalTransform>(cards[1]).value.ty - h.size(cards[1]).y / 2)
                << c.name;
            EXPECT_TRUE(shows(h, "SEARCH FOR MATCH")) << c.name;
        } else {
            EXPECT_FALSE(shows(h, "SEARCH FOR MATCH")) << c.name;
        }
    }
}

}  // namespace
}  // namespace zorv_game::screen::matchmaking
