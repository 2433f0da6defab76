// The recent matches tab with two cards, one of them saved, drawn in a window, written as
// history_recent.png and compared with the reviewed golden image.

#include <gtest/gtest.h>

#include "window_fixture.hpp"
#include "zorv_game/screen/history/history.hpp"

namespace zorv_game::screen::history {
namespace {

namespace api = zorv_server_api;

// Builds a won and a lost match, puts them in a history view and compares the drawn card with a
// golden image. The squad helper fills name, score and colours, and the two flags and the tag are
// set afterwards on the squads that need them. The view keeps entries, replay states and saved
// matches separately, joined by the match id.
api::MatchHistorySquad squad(std::string name, std::int32_t score, std::string primary, std::string secondary) {
    api::MatchHistorySquad s;
    s.name = std::move(name);
    s.score = score;
    s.primaryColor = std::move(primary);
    s.secondaryColor = std::move(secondary);
    return s;
}

HistoryView two_cards() {
    api::MatchHistoryEntry won;
    won.matchId = "m-won";
    won.replayAvailable = true;
    won.result = "win";
    won.kind = "tutorial";
    won.mode = "capture_the_flag";
    won.map = "volcanic_edge";
    won.width = 12;
    won.height = 10;
    won.rounds = 1;
    won.scoreToWin = 3;
    won.finishedAt = "2025-03-05T10:00:00Z";
    // The list is assigned before the flags below, which index into it.
    won.squads = {squad("Ann", 3, "sky", "lemon"), squad("Computer", 1, "crimson", "white")};
    won.squads[0].isYou = true;
    won.squads[0].isWinner = true;

    // Starts as a copy, so the available replay and the 12 by 10 size carry over. Any other field
    // that should differ has to be overwritten here.
    api::MatchHistoryEntry lost = won;
    lost.matchId = "m-lost";
    lost.result = "loss";
    lost.placement = 3;
    lost.kind = "lobby";
    lost.mode = "elimination";
    lost.map = "wild_tundra";
    lost.rounds = 7;
    lost.scoreToWin = 0;
    lost.finishedAt = "2024-11-23T18:30:00Z";
    // A new list of four replaces the copied two, which also drops their flags: Ann is marked as
    // the player again, and the win goes to Bea. Cy's colours are hex values where the others are
    // names.
    lost.squads = {squad("Ann", 1, "sky", "lemon"), squad("Bea", 4, "violet", "mint"),
                   squad("Cy", 2, "#ff8800", "#000000"), squad("Dee", 0, "amber", "cyan")};
    lost.squads[0].isYou = true;
    lost.squads[1].isWinner = true;
    lost.squads[1].tag = "ACE";

    HistoryView view;
    view.list.entries = {won, lost};
    view.list.loaded = true;
    // Keyed by match id, so these keys have to equal the matchId of the entries.
    view.replays = {{"m-won", {ReplayStatus::Playable{}}}, {"m-lost", {ReplayStatus::Playable{}}}};
    // Only the won match is listed, under a file path and not its id, which gives one saved card
    // and one unsaved.
    view.saved.matches = {{"/saved/m-won.zorv.json", won}};
    view.saved.listed = true;
    return view;
}

TEST(HistoryPicture, RecentTabWithTwoCards) {
    testing::WindowHarness window(1200, 560);
    ASSERT_TRUE(window.opened());
    window.build([&](engine::ChildSpawner& screen) { history_card(screen, two_cards(), false); });
    const testing::Picture picture = window.capture("history_recent.png");
    // Only a band starting 100 pixels down is compared, though the whole window is written to the
    // file.
    testing::expect_golden(picture, 0, 100, 1200, 400, "history_recent.png");
}

}  // namespace
}  // namespace zorv_game::screen::history
