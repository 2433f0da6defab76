// The history page built from views: the card's columns and texts, the squad lines, the
// buttons each replay state gives, and the rows under both tabs' lists.

#include "zorv_game/screen/history/history.hpp"

#include <gtest/gtest.h>

#include "ui_fixture.hpp"
#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen::history {
namespace {

namespace api = zorv_server_api;
namespace ui = engine::ui;
using screen::testing::UiHarness;
using Texts = std::vector<std::string>;

// The name, score and primary colour vary from test to test; `isYou`, `isWinner` and `tag` keep
// their defaults, so a test that wants those marks sets them on the entry afterwards.
api::MatchHistorySquad squad(std::string name, std::int32_t score, std::string primary = "coral") {
    api::MatchHistorySquad s;
    s.name = std::move(name);
    s.score = score;
    s.primaryColor = std::move(primary);
    s.secondaryColor = "mint";
    return s;
}

// Entries made here differ in their id alone, so tests with several cards tell them apart by
// position or id. The lower score comes first in `squads`, and no squad is marked as the winner.
api::MatchHistoryEntry won_entry(std::string id) {
    api::MatchHistoryEntry e;
    e.matchId = std::move(id);
    e.replayAvailable = true;
    e.result = "win";
    e.mode = "elimination";
    e.map = "evergreen_forest";
    e.width = 9;
    e.height = 11;
    e.rounds = 6;
    e.scoreToWin = 3;
    e.finishedAt = "2025-03-05T10:00:00Z";  // long past: a date, whatever today is
    e.squads = {squad("Ann", 1), squad("Bea", 3)};
    return e;
}

// Passing `read` as false together with an error gives a folder that was never listed, while an
// error with `read` left true gives one that failed at something later. The saved tab shows
// different rows for the two.
saved::SavedList listed(std::vector<saved::SavedMatch> matches, std::optional<std::string> error = std::nullopt,
                        bool read = true) {
    saved::SavedList list;
    list.matches = std::move(matches);
    list.error = std::move(error);
    list.listed = read;
    return list;
}

// Cards and rows as the builder put them under the root.
struct Built {
    // `parts` holds entities that belong to this harness, so they mean something only while the
    // same `Built` is alive.
    UiHarness h;
    std::vector<engine::Entity> parts;
    template <class F>
    explicit Built(F&& builder) {
        h.build(std::forward<F>(builder));
        // The root's direct children keep the order they were built in: the cards first, by list
        // index, then the row under the list if there is one. Every index the tests pass to the
        // helpers below counts on this.
        parts = h.children(h.root);
    }
    Texts texts(std::size_t part) { return h.texts(parts.at(part)); }
    // Only entities with a `Button` count, so a label drawn in the button column without being
    // pressable, such as LOADING..., appears in `buttons` but adds nothing here.
    std::vector<Action> actions(std::size_t part) {
        std::vector<Action> out;
        for (const engine::Entity e : h.with<Button>(parts.at(part))) out.push_back(h.get<Action>(e));
        return out;
    }
    // The card's button column: its fourth child.
    Texts buttons(std::size_t part) { return h.texts(h.children(parts.at(part)).at(3)); }
};

// The whole text must be equal, not a part of it, so looking for "DELETE" is not satisfied by
// "DELETE FOR GOOD?".
bool has(const Texts& texts, std::string_view text) { return std::ranges::find(texts, text) != texts.end(); }

// One entry carries most of the card's special cases at once: a kind, a tag, the player's own
// mark, a winner who is not the player, tied scores and a colour outside the palette.
TEST(HistoryCard, ColumnsTextsAndColours) {
    api::MatchHistoryEntry e = won_entry("m1");
    e.kind = "tutorial";
    e.result = "loss";
    // The literal is split before the "e" because a hex escape takes in every hex digit after it,
    // and "\x9Fe" would be one oversized character. The sharp s also checks upper-casing beyond
    // ASCII, as it grows into "SS". Scores of 2, 5 and 2 put the middle squad first and leave a
    // tie behind it.
    e.squads = {squad("ann", 2, "#ff0000"), squad("stra\xC3\x9F" "e", 5), squad("cy", 2)};
    e.squads[0].isYou = true;
    e.squads[1].tag = "ACE";
    e.squads[1].isWinner = true;
    e.placement = 2;
    HistoryView view;
    view.list.entries = {e};
    Built b([&](engine::ChildSpawner& p) { recent(p, view); });
    ASSERT_EQ(b.parts.size(), 1u);  // no replay status yet, no row: more pages may come
    const engine::Entity card = b.parts[0];
    const auto columns = b.h.children(card);
    // The columns are, in order, the placing, the match's facts, the squads and the buttons. The
    // second has no width check here, unlike the other three.
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(b.h.size(columns[0]).x, 150.0f);
    EXPECT_EQ(b.h.size(columns[2]).x, 300.0f);
    EXPECT_EQ(b.h.size(columns[3]).x, 118.0f);
    // A lost match has salmon edges: three at a quarter of full strength and the last one solid.
    EXPECT_EQ(b.h.get<ui::BackgroundColor>(card).color, DARK_INK.with_alpha(0.45f));
    EXPECT_EQ(b.h.get<ui::BorderColor>(card), (ui::BorderColor{SALMON.with_alpha(0.25f), SALMON.with_alpha(0.25f),
                                                               SALMON.with_alpha(0.25f), SALMON}));

    EXPECT_EQ(b.h.texts(columns[0]), Texts{"2ND PLACE"});
    EXPECT_EQ(b.h.texts(columns[1]),
              (Texts{"ELIMINATION", "FIRST TO 3", "TUTORIAL",
                     "EVERGREEN FOREST  \u00b7  9 \u00d7 11  \u00b7  6 ROUNDS", "MAR 5, 2025"}));
    // Highest score first; equal scores keep the server's order.
    EXPECT_EQ(b.h.texts(columns[2]), (Texts{"STRASSE", "ACE", "5", "PTS", "ANN", "YOU", "2", "PTS", "CY", "2", "PTS"}));
    // The lines follow the drawn order, not the entry's. After sorting, `lines[1]` is Ann's,
    // although she is `squads[0]` in the entry.
    const auto lines = b.h.children(columns[2]);
    // The winner's score in amber; a colour the palette lacks falls back to coral and mint.
    EXPECT_EQ(b.h.span(b.h.text_node("5")).color, GOLD_INK);
    // Ann and Cy both score 2 and neither is the winner, so cream is right for whichever of the
    // two texts is found.
    EXPECT_EQ(b.h.span(b.h.text_node("2")).color, CREAM_INK);
    // A line's first child is its swatch, filled with the secondary colour and bordered with the
    // primary one. The squad's name takes the primary colour too.
    const engine::Entity swatch = b.h.children(lines[1]).front();
    EXPECT_EQ(b.h.get<ui::BackgroundColor>(swatch).color, FALLBACK_SECONDARY);
    EXPECT_EQ(b.h.get<ui::BorderColor>(swatch), ui::BorderColor::all(FALLBACK_PRIMARY));
    EXPECT_EQ(b.h.span(b.h.text_node("ANN")).color, FALLBACK_PRIMARY);
}

// The odd values each have their own wording: a target of 0 is not "FIRST TO 0", a single round
// loses its S, and a time that does not parse leaves an empty text in its place, so the column
// still has four texts.
TEST(HistoryCard, ScoreAndRoundWords) {
    api::MatchHistoryEntry e = won_entry("m1");
    e.scoreToWin = 0;
    e.rounds = 1;
    e.mode = "king_of_the_hill";
    e.map = "moon_base";
    e.finishedAt = "not a time";
    HistoryView view;
    view.list.entries = {e};
    Built b([&](engine::ChildSpawner& p) { recent(p, view); });
    EXPECT_EQ(b.h.texts(b.h.children(b.parts.at(0)).at(1)),
              (Texts{"KING OF THE HILL", "NO SCORE TO WIN", "MOON BASE  \u00b7  9 \u00d7 11  \u00b7  1 ROUND", ""}));
}

TEST(HistoryRecent, ButtonsByReplayState) {
    HistoryView view;
    // The order here fixes the card numbers checked below: 0 is "waiting" and 5 is "kept".
    for (const char* id : {"waiting", "failed", "none", "playable", "saving", "kept"}) view.list.entries.push_back(won_entry(id));
    view.list.entries[2].replayAvailable = false;
    view.replays = {{"waiting", {ReplayStatus::Waiting{}}},
                    {"failed", {ReplayStatus::Failed{"The server failed."}}},
                    {"playable", {ReplayStatus::Playable{}}},
                    {"saving", {ReplayStatus::Playable{}}},
                    {"kept", {ReplayStatus::Playable{}}}};
    // "saving" and "kept" are as playable as card 3. Only the save in progress and the saved list
    // change what stands beside their REPLAY button.
    view.saving = "saving";
    view.saved.matches = {{"/r/kept.zorv.json", won_entry("kept")}};
    view.list.loaded = true;
    // With the list loaded and a token left, no row is added under it, so the six parts are
    // exactly the six cards.
    view.list.next_page_token = "more";
    Built b([&](engine::ChildSpawner& p) { recent(p, view); });
    ASSERT_EQ(b.parts.size(), 6u);
    EXPECT_EQ(b.buttons(0), Texts{"LOADING..."});
    EXPECT_TRUE(b.actions(0).empty());
    EXPECT_EQ(b.buttons(1), Texts{});
    EXPECT_TRUE(has(b.texts(1), "The server failed."));
    EXPECT_EQ(b.h.span(b.h.text_node("The server failed.")).color, SALMON);
    EXPECT_EQ(b.buttons(2), Texts{});
    EXPECT_EQ(b.buttons(3), (Texts{"REPLAY", "SAVE"}));
    // An action carries the card's index in the list, not the match id, so it has to be read
    // against the same list the page was built from.
    EXPECT_EQ(b.actions(3), (std::vector{Action::WatchReplay(3), Action::SaveReplay(3)}));
    EXPECT_EQ(b.buttons(4), (Texts{"REPLAY", "SAVING..."}));
    // SAVING... is a label without an action, so the same match cannot be queued twice from its
    // card.
    EXPECT_EQ(b.actions(4), std::vector{Action::WatchReplay(4)});
    EXPECT_EQ(b.buttons(5), (Texts{"REPLAY", "SAVED"}));
}

TEST(HistoryRecent, TheRowUnderTheList) {
    struct Case {
        const char* what;
        HistoryList list;
        Texts row;  // empty: no row
    };
    // The cases also fix which state wins: loading shows its line even with entries and a token
    // present, and an error shows even though there are entries above it. Only a list that is
    // loaded, not empty and without a token has reached its end.
    const Case cases[] = {
        {"nothing read", {}, {"NO MATCHES YET", "Every match you finish, lobby or Tutorial, shows here."}},
        {"loaded, none", {.loaded = true}, {"NO MATCHES YET", "Every match you finish, lobby or Tutorial, shows here."}},
        {"loading", {.loading = true}, {"LOADING MATCHES..."}},
        {"loading more", {.entries = {won_entry("a")}, .next_page_token = "t", .loaded = true, .loading = true},
         {"LOADING MATCHES..."}},
        {"failed", {.entries = {won_entry("a")}, .error = "No connection.", .loading = false}, {"No connection.", "RETRY"}},
        {"more to come", {.entries = {won_entry("a")}, .next_page_token = "t", .loaded = true}, {}},
        {"the end", {.entries = {won_entry("a")}, .loaded = true}, {"NO EARLIER MATCHES"}},
    };
    for (const Case& c : cases) {
        HistoryView view;
        view.list = c.list;
        Built b([&](engine::ChildSpawner& p) { recent(p, view); });
        const std::size_t cards = c.list.entries.size();
        // The row comes right after the cards, so its index equals their number. "the end" has one
        // card and therefore two parts, with the row at index 1; "more to come" has the card
        // alone.
        ASSERT_EQ(b.parts.size(), cards + (c.row.empty() ? 0 : 1)) << c.what;
        if (!c.row.empty()) {
            EXPECT_EQ(b.texts(cards), c.row) << c.what;
        }
        if (c.list.error) {
            EXPECT_EQ(b.actions(cards), std::vector{Action::RetryHistory()}) << c.what;
        }
    }
}

TEST(HistorySaved, ReadingEmptyAndTheListingError) {
    struct Case {
        const char* what;
        saved::SavedList saved;
        std::vector<Texts> rows;
    };
    const std::string empty_line = "Save one of your 3 latest matches under Recent Matches to keep its replay here for good.";
    // An error adds a row on top and does not replace the one for the list's state, so a failed
    // listing gives two rows and a plain one gives one.
    const Case cases[] = {
        {"not listed yet", {}, {{"READING SAVED MATCHES..."}}},
        {"listing failed", listed({}, "The folder could not open: denied.", false),
         {{"The folder could not open: denied."}, {"READING SAVED MATCHES..."}}},
        {"listed, none", listed({}), {{"NO SAVED MATCHES", empty_line}}},
        {"listed, a later error", listed({}, "The replay could not save: full."),
         {{"The replay could not save: full."}, {"NO SAVED MATCHES", empty_line}}},
    };
    for (const Case& c : cases) {
        HistoryView view{.tab = Tab::Saved};
        view.saved = c.saved;
        Built b([&](engine::ChildSpawner& p) { saved(p, view); });
        ASSERT_EQ(b.parts.size(), c.rows.size()) << c.what;
        for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(b.texts(i), c.rows[i]) << c.what;
    }
}

TEST(HistorySaved, ButtonsOfEachCard) {
    HistoryView view{.tab = Tab::Saved};
    // Each card gets a different state, all keyed by file path: "c" failed to open, "b" is asked
    // about for deletion and "a" is being opened.
    view.saved = listed({{"/r/c.zorv.json", won_entry("c")}, {"/r/b.zorv.json", won_entry("b")}, {"/r/a.zorv.json", won_entry("a")}});
    view.deleting = "/r/b.zorv.json";
    view.opening = "/r/a.zorv.json";
    view.open_failure = std::pair{std::filesystem::path("/r/c.zorv.json"), std::string("The file could not open: gone.")};
    Built b([&](engine::ChildSpawner& p) { saved(p, view); });
    ASSERT_EQ(b.parts.size(), 3u);  // no row once listed with matches
    EXPECT_EQ(b.buttons(0), (Texts{"REPLAY", "DELETE"}));
    EXPECT_EQ(b.actions(0), (std::vector{Action::WatchSaved(0), Action::DeleteSaved(0)}));
    EXPECT_EQ(b.buttons(1), (Texts{"DELETE FOR GOOD?", "DELETE", "KEEP"}));
    // Confirm and cancel carry no index, unlike DELETE: the file in question is the one already
    // held in `deleting`.
    EXPECT_EQ(b.actions(1), (std::vector{Action::ConfirmDeleteSaved(), Action::CancelDeleteSaved()}));
    // While a file opens, its REPLAY turns into a label without an action, but DELETE stays
    // pressable.
    EXPECT_EQ(b.buttons(2), (Texts{"LOADING...", "DELETE"}));
    EXPECT_EQ(b.actions(2), std::vector{Action::DeleteSaved(2)});
    // The failure line shows on the card of its own file only.
    EXPECT_TRUE(has(b.texts(0), "The file could not open: gone."));
    EXPECT_FALSE(has(b.texts(1), "The file could not open: gone."));
}

TEST(HistoryPage, TheColumnTheBarAndTheShownTab) {
    HistoryView view;
    view.list = {.entries = {won_entry("m1")}, .loaded = true};
    view.saved = listed({{"/r/x.zorv.json", won_entry("x")}});
    for (const Tab tab : {Tab::Recent, Tab::Saved}) {
        view.tab = tab;
        // The window is wider than the column's 1100 px, so the column keeps its full width here.
        // The 900 px window further down makes it shrink to the window.
        UiHarness h({1540, 980});
        h.build([&](engine::ChildSpawner& p) { history_card(p, view, false); });
        const auto columns = h.with<scroll::MenuScroll>(h.root);
        ASSERT_EQ(columns.size(), 1u);
        EXPECT_EQ(h.get<scroll::MenuScroll>(columns[0]).slot, 0);
        EXPECT_EQ(h.size(columns[0]).x, 1100.0f);
        const Texts texts = h.texts(columns[0]);
        EXPECT_TRUE(has(texts, "BACK"));
        // Each text can come from one tab's list only, so the pair shows that the chosen list was
        // built and the other was not.
        EXPECT_EQ(has(texts, "NO EARLIER MATCHES"), tab == Tab::Recent);
        EXPECT_EQ(has(texts, "DELETE"), tab == Tab::Saved);
        // The saved tab's button ends with the number of saved matches, and it does so whichever
        // tab is shown.
        const engine::Entity saved_tab = h.button_with(Action::HistoryTab(Tab::Saved));
        EXPECT_EQ(h.texts(saved_tab).back(), "1");
    }
    UiHarness narrow({900, 700});
    narrow.build([&](engine::ChildSpawner& p) { history_card(p, view, true); });
    EXPECT_EQ(narrow.size(narrow.with<scroll::MenuScroll>(narrow.root).at(0)).x, 900.0f);
}

}  // namespace
}  // namespace zorv_game::screen::history
