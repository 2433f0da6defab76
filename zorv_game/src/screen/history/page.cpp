// The match history page: the list column with its top bar, the match cards of both tabs, their
// squad lines and buttons, and the rows under the list.

#include <algorithm>

#include <fmt/format.h>

#include "engine/text_case.hpp"
#include "zorv_game/palette.hpp"
#include "zorv_game/screen/history/history.hpp"
#include "zorv_game/screen/history/words.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/lobby/parts.hpp"
#include "zorv_game/screen/hud/pickers.hpp"
#include "zorv_game/screen/history/view.hpp"

namespace zorv_game::screen::history {

namespace ui = engine::ui;
namespace api = zorv_server_api;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::Justify;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;
using hud::ButtonTone;

namespace {

constexpr ui::Color CARD = DARK_INK.with_alpha(0.45f);
// Shared by the working and the disabled buttons, so a card keeps its button height when a label
// changes from SAVE to SAVING... or SAVED.
constexpr float BUTTON_HEIGHT = 30.0f;

ui::Node column(float gap) {
    ui::Node n;
    n.direction = FlexDirection::Column;
    n.row_gap = px(gap);
    return n;
}

// A full-width row under the list: an error, a loading line or the end of the list.
void state_row(engine::ChildSpawner& parent, const std::function<void(engine::ChildSpawner&)>& fill) {
    ui::Node row;
    row.width = percent(100);
    row.min_height = px(48);
    row.align_items = Align::Center;
    row.justify = Justify::Center;
    row.column_gap = px(12);
    parent.spawn(row).with_children(fill);
}

void empty_state(engine::ChildSpawner& parent, std::string_view title, std::string_view explanation) {
    ui::Node n = column(8);
    n.width = percent(100);
    n.padding = Sides::axes(px(0), px(56));
    n.align_items = Align::Center;
    parent.spawn(n).with_children([&](engine::ChildSpawner& c) {
        text(c, title, 17.0f, CREAM_INK);
        text(c, explanation, 12.0f, SAGE_INK);
    });
}

using Buttons = std::function<void(engine::ChildSpawner&)>;

// One card layout serves both tabs: the caller supplies the last column through buttons and may
// pass null for failure. The time comes in as an argument, so all cards of one build are measured
// against the same clock.
void match_card(engine::ChildSpawner& parent, const api::MatchHistoryEntry& entry, double now,
                const std::string* failure, const Buttons& buttons) {
    const auto [result, colour] = result_words(entry);
    ui::Node card;
    card.width = percent(100);
    card.align_items = Align::Center;
    card.column_gap = px(20);
    card.padding = Sides{px(16), px(16), px(12), px(12)};
    card.border = Sides{px(4), px(1), px(1), px(1)};
    card.shrink = 0.0f;
    // Three edges take the result's colour at a quarter of its strength and the fourth takes it in
    // full, so a win or loss can be told from the edge of the card.
    const ui::Color edge = colour.with_alpha(0.25f);
    parent.spawn(card, ui::BackgroundColor{CARD}, ui::BorderColor{edge, edge, edge, colour}, ui::BorderRadius::all(4.0f))
        .with_children([&](engine::ChildSpawner& c) {
            // The first, third and fourth columns have fixed widths and do not shrink, while the
            // second takes the space left over. This keeps the columns aligned from card to card
            // however long the text is.
            ui::Node first;
            first.width = px(150);
            first.shrink = 0.0f;
            c.spawn(first).with_children([&](engine::ChildSpawner& r) { text(r, result, 21.0f, colour); });

            ui::Node second = column(6);
            second.grow = 1.0f;
            second.align_items = Align::Start;
            c.spawn(second).with_children([&](engine::ChildSpawner& lines) {
                ui::Node heading;
                heading.align_items = Align::Center;
                heading.column_gap = px(10);
                lines.spawn(heading).with_children([&](engine::ChildSpawner& h) {
                    text(h, mode_title(entry.mode), 17.0f, CREAM_INK);
                    // A stored score of 0 stands for a match without a score limit, so it gets its
                    // own words instead of "FIRST TO 0".
                    text(h, entry.scoreToWin != 0 ? fmt::format("FIRST TO {}", entry.scoreToWin) : "NO SCORE TO WIN",
                         12.0f, SAGE_INK);
                    if (entry.kind == "tutorial") hud::chip(h, "TUTORIAL", GOLD_INK);
                });
                // Width 12, height 8 and one round end the line with "12 × 8 · 1 ROUND"; any other
                // number of rounds takes the plural.
                text(lines,
                     fmt::format("{}  \u00b7  {} \u00d7 {}  \u00b7  {} {}", map_title(entry.map), entry.width,
                                 entry.height, entry.rounds, entry.rounds == 1 ? "ROUND" : "ROUNDS"),
                     13.0f, SAGE_INK);
                text(lines, finished(entry.finishedAt, now), 12.0f, SAGE_INK);
                if (failure) text(lines, *failure, 11.0f, SALMON);
            });

            ui::Node third = column(4);
            third.width = px(300);
            third.shrink = 0.0f;
            c.spawn(third).with_children([&](engine::ChildSpawner& squads) {
                // Pointers are sorted instead of the squads, which avoids copying them and leaves
                // the entry untouched. They stay valid because the entry's list does not change
                // here.
                std::vector<const api::MatchHistorySquad*> order;
                for (const auto& s : entry.squads) order.push_back(&s);
                // Highest score first, with ties in their stored order: scores 3, 5, 3 show the
                // second squad, then the first, then the third.
                std::ranges::stable_sort(order, std::greater{}, &api::MatchHistorySquad::score);
                for (const auto* s : order) squad_line(squads, *s);
            });

            ui::Node fourth = column(6);
            fourth.width = px(118);
            fourth.shrink = 0.0f;
            // The callback may add nothing. The column keeps its width all the same, so cards
            // without buttons still line up.
            c.spawn(fourth).with_children(buttons);
        });
}

}  // namespace

void history_card(engine::ChildSpawner& parent, const HistoryView& view, bool) {
    ui::Node outer;
    outer.width = percent(100);
    outer.max_width = px(1100);
    ui::Node content = column(12);
    // Slot 0 is the column that read_ahead looks for when it decides whether to request more
    // matches. With another number here, scrolling would no longer load further pages.
    scroll::scroll_column(parent, 0, outer, content, [&](engine::ChildSpawner& c) {
        // The bar is spawned inside the scrolling column, so it moves away with the list.
        hud::back_bar_with(c, view);
        ui::Node list = column(12);
        list.padding = Sides::all(px(16));
        const hud::Panel panel = hud::panel_with(list, PANEL_BEVEL);
        c.spawn(panel.node, panel.fill, panel.borders, panel.radius, panel.shadow)
            .with_children([&](engine::ChildSpawner& cards) {
                if (view.tab == Tab::Saved)
                    saved(cards, view);
                else
                    recent(cards, view);
            });
    });
}

// Cards come first and one row about the list's state follows. The order of the tests matters: an
// error hides the loading line, and the empty message shows only when there are no entries, no
// error and no request in flight.
void recent(engine::ChildSpawner& parent, const HistoryView& view) {
    const double now = online::wall_seconds();
    const HistoryList& list = view.list;
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const api::MatchHistoryEntry& entry = list.entries[i];
        const auto found = view.replays.find(entry.matchId);
        // A match has no status when no replay was requested for it, and its card then shows no
        // buttons.
        const ReplayStatus* status = found == view.replays.end() ? nullptr : &found->second;
        // A failed replay puts its reason on the card and gets no button, since neither branch
        // below applies to it.
        const auto* failed = status ? std::get_if<ReplayStatus::Failed>(&status->value) : nullptr;
        match_card(parent, entry, now, failed ? &failed->text : nullptr, [&](engine::ChildSpawner& buttons) {
            if (!status) return;
            if (std::holds_alternative<ReplayStatus::Waiting>(status->value))
                hud::disabled_button(buttons, "LOADING...", BUTTON_HEIGHT);
            else if (std::holds_alternative<ReplayStatus::Playable>(status->value))
                recent_buttons(buttons, view, entry, i);
        });
    }
    // Entries already loaded stay above the error. This row matters because read_ahead does not
    // try again by itself while an error is set.
    if (list.error) {
        state_row(parent, [&](engine::ChildSpawner& row) {
            text(row, *list.error, 12.0f, SALMON);
            hud::spawn_button(row, "RETRY", std::nullopt, Action::RetryHistory(), ButtonTone::Secondary, std::nullopt,
                              32.0f);
        });
    } else if (list.loading) {
        state_row(parent, [](engine::ChildSpawner& row) { text(row, "LOADING MATCHES...", 14.0f, SAGE_INK); });
    } else if (!list.entries.empty()) {
        // With a page token left, nothing is shown here; the next page is requested once the
        // reader scrolls near the end.
        if (list.loaded && !list.next_page_token)
            state_row(parent, [](engine::ChildSpawner& row) { text(row, "NO EARLIER MATCHES", 12.0f, SAGE_INK); });
    } else {
        empty_state(parent, "NO MATCHES YET", "Every match you finish, lobby or Tutorial, shows here.");
    }
}

// The same cards as under recent matches, built from the stored summary of each match, so this tab
// needs nothing from the online history.
void saved(engine::ChildSpawner& parent, const HistoryView& view) {
    const double now = online::wall_seconds();
    const auto& matches = view.saved.matches;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        const saved::SavedMatch& match = matches[i];
        const std::string* failure = nullptr;
        // The failure carries the path it belongs to, so only the card of the match that did not
        // open shows the text.
        if (view.open_failure && view.open_failure->first == match.path) failure = &view.open_failure->second;
        match_card(parent, match.summary, now, failure,
                   [&](engine::ChildSpawner& buttons) { saved_buttons(buttons, view, match, i); });
    }
    // Not part of the chain below, so an error can appear together with the listed matches or with
    // the reading line.
    if (view.saved.error)
        state_row(parent, [&](engine::ChildSpawner& row) { text(row, *view.saved.error, 12.0f, SALMON); });
    // An empty list means nothing is saved only after the listing has finished. Until then the
    // reading line shows instead of the empty message.
    if (!view.saved.listed) {
        state_row(parent, [](engine::ChildSpawner& row) { text(row, "READING SAVED MATCHES...", 14.0f, SAGE_INK); });
    } else if (matches.empty()) {
        empty_state(parent, "NO SAVED MATCHES",
                    "Save one of your 3 latest matches under Recent Matches to keep its replay here for good.");
    }
}

// One squad's line. The primary colour is used for both the swatch's frame and the name, and the
// secondary colour fills the swatch.
void squad_line(engine::ChildSpawner& parent, const api::MatchHistorySquad& squad) {
    const palette::ColorScheme scheme = palette::scheme_of(squad.primaryColor, squad.secondaryColor);
    const ui::Color primary = lobby::rgb(scheme.primary);
    ui::Node row;
    row.width = percent(100);
    row.align_items = Align::Center;
    row.column_gap = px(8);
    parent.spawn(row).with_children([&](engine::ChildSpawner& line) {
        ui::Node swatch;
        swatch.width = px(12);
        swatch.height = px(12);
        // Keeps the swatch square when a long squad name takes up the line.
        swatch.shrink = 0.0f;
        swatch.border = Sides::all(px(3));
        line.spawn(swatch, ui::BackgroundColor{lobby::rgb(scheme.secondary)}, ui::BorderColor::all(primary),
                   ui::BorderRadius::all(2.0f));
        text(line, engine::text::to_upper(squad.name), 14.0f, primary);
        if (squad.tag) hud::chip(line, *squad.tag, GOLD_INK);
        if (squad.isYou) hud::chip(line, "YOU", READY_GREEN);
        // A winner's score is gold. The mark comes from the squad's own flag and not from its
        // place in the sorted list, so a tie at the top is still shown correctly.
        number(line, fmt::format("{}", squad.score), 14.0f, squad.isWinner ? GOLD_INK : CREAM_INK);
        text(line, "PTS", 10.0f, SAGE_INK);
    });
}

// Called only for a playable replay, so REPLAY is offered without a further check. The index is
// the entry's place in the list, not its match id.
void recent_buttons(engine::ChildSpawner& parent, const HistoryView& view, const api::MatchHistoryEntry& entry,
                    std::size_t index) {
    hud::spawn_button(parent, "REPLAY", std::nullopt, Action::WatchReplay(index), ButtonTone::Primary, std::nullopt,
                      BUTTON_HEIGHT);
    // Compares match ids, because a saved match and a recent entry share no index. This test comes
    // before the saving one, so a match already in the list reads SAVED.
    const bool kept = std::ranges::any_of(view.saved.matches,
                                          [&](const saved::SavedMatch& m) { return m.summary.matchId == entry.matchId; });
    if (kept)
        hud::disabled_button(parent, "SAVED", BUTTON_HEIGHT);
    else if (view.saving == entry.matchId)
        hud::disabled_button(parent, "SAVING...", BUTTON_HEIGHT);
    else
        hud::spawn_button(parent, "SAVE", std::nullopt, Action::SaveReplay(index), ButtonTone::Secondary, std::nullopt,
                          BUTTON_HEIGHT);
}

void saved_buttons(engine::ChildSpawner& parent, const HistoryView& view, const saved::SavedMatch& match,
                   std::size_t index) {
    // While this match's delete question is open, the question and its two answers replace the
    // usual buttons. The match is recognised by its path, so at most the cards with that path ask.
    if (view.deleting == match.path) {
        text(parent, "DELETE FOR GOOD?", 12.0f, SALMON);
        // The action carries no index: History already holds the path in deleting, and
        // confirm_delete takes it from there.
        hud::spawn_button(parent, "DELETE", std::nullopt, Action::ConfirmDeleteSaved(), ButtonTone::Danger,
                          std::nullopt, BUTTON_HEIGHT);
        hud::spawn_button(parent, "KEEP", std::nullopt, Action::CancelDeleteSaved(), ButtonTone::Secondary,
                          std::nullopt, BUTTON_HEIGHT);
        return;
    }
    // Only the card being opened shows LOADING. Other cards keep their REPLAY button, but
    // open_saved ignores a request until the current one is finished.
    if (view.opening == match.path)
        hud::disabled_button(parent, "LOADING...", BUTTON_HEIGHT);
    else
        hud::spawn_button(parent, "REPLAY", std::nullopt, Action::WatchSaved(index), ButtonTone::Primary, std::nullopt,
                          BUTTON_HEIGHT);
    // This button only opens the question; nothing is deleted until the second button confirms it.
    hud::spawn_button(parent, "DELETE", std::nullopt, Action::DeleteSaved(index), ButtonTone::Danger, std::nullopt,
                      BUTTON_HEIGHT);
}

}  // namespace zorv_game::screen::history
