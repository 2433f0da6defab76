// The join card, the switch prompt and the waiting card around the lobby page.

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_game/screen/lobby/parts.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::lobby {

namespace ui = engine::ui;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::Justify;
using engine::layout::px;
using engine::layout::Sides;
using hud::ButtonTone;

namespace {

// The two forms of one choice: action completes the sentence "if you ...", and word ends the label
// of the confirm button.
struct Phrase {
    std::string_view action;
    std::string_view word;
};
// By the switch's variant index.
constexpr Phrase PHRASES[] = {
    {"create a new one", "CREATE"},
    {"join this one", "JOIN"},
    {"search for a match", "SEARCH"},
};

// The width is fixed and the height is left to the contents. children sets how they sit across the
// card: centred, or stretched to its width.
ui::Node small_card(float width, Align children) {
    ui::Node n;
    n.width = px(width);
    n.padding = Sides::all(px(20));
    n.direction = FlexDirection::Column;
    n.row_gap = px(14);
    n.align_items = children;
    return n;
}

// An empty typed leaves the box blank but still spawns it, so the row keeps its width while the
// code is being entered.
void code_box(engine::ChildSpawner& row, std::optional<char> typed, bool next) {
    ui::Node n;
    n.width = px(48);
    n.height = px(58);
    n.shrink = 0.0f;
    n.border = Sides::all(px(2));
    n.justify = Justify::Center;
    n.align_items = Align::Center;
    row.spawn(n, ui::BackgroundColor{ui::Color{0, 0, 0, 0.25f}},
              ui::BorderColor::all(next ? GOLD_INK : SAGE_INK.with_alpha(0.5f)), ui::BorderRadius::all(3.0f))
        .with_children([&](engine::ChildSpawner& box) {
            if (typed) text(box, std::string(1, *typed), 31.0f, CREAM_INK);
        });
}

}  // namespace

// Shows the code as typed so far and offers JOIN once it is complete. The card reads its state
// afresh on each build and keeps none.
void join_card(engine::ChildSpawner& parent, const Lobby& lobby, const online::Online& online) {
    card_panel(parent, small_card(520, Align::Center), [&](engine::ChildSpawner& card) {
        text(card, "Type the six-character code from the host.", 14.0f, CREAM_INK);
        ui::Node boxes;
        boxes.column_gap = px(8);
        card.spawn(boxes).with_children([&](engine::ChildSpawner& row) {
            for (std::size_t i = 0; i < CODE_LENGTH; ++i) {
                const std::optional<char> typed = i < lobby.code.size() ? std::optional(lobby.code[i]) : std::nullopt;
                // The gold box is the one the next character will fill. With "AB4" typed, boxes 0
                // to 2 hold characters and box 3 is gold; with a full code no box is.
                code_box(row, typed, i == lobby.code.size());
            }
        });
        if (online.notice) text(card, *online.notice, 12.0f, SALMON);
        bottom_bar(card, [&](engine::ChildSpawner& bar) {
            hud::spawn_button(bar, "BACK", std::nullopt, Action::ExitToMenu(), ButtonTone::Secondary, "ESC", 44.0f);
            // A pending request is tested before the length, so a complete code cannot be
            // submitted again while the first attempt is unanswered.
            if (online.in_flight > 0) {
                hud::disabled_button(bar, "JOINING...", 44.0f);
            } else if (lobby.code.size() == CODE_LENGTH) {
                hud::spawn_button(bar, "JOIN", std::nullopt, Action::Join(), ButtonTone::Primary, "RETURN", 44.0f);
            } else {
                hud::disabled_button(bar, "JOIN", 44.0f);
            }
        });
    });
}

// Words the warning according to what the player would lose. A host of a waiting lobby who wants
// to join another reads "You will close your lobby for everyone if you join this one." on a card
// whose button says "CLOSE AND JOIN".
SwitchWords switch_words(const Switch& prompt, const online::Online& online) {
    // The variant's index selects the row, so PHRASES needs an entry for each alternative of the
    // switch, in the same order.
    const Phrase& phrase = PHRASES[prompt.value.index()];
    const api::Lobby* current = online.current_lobby();
    // The null test comes first, so neither the lobby nor the profile is dereferenced when there
    // is no current lobby.
    const bool host = current != nullptr && current->hostProfileId == online.profile->id;
    const bool in_match = current != nullptr && current->in_match();
    if (host) {
        const std::string_view loss = in_match ? "surrender the match in progress and leave your lobby, which stays with "
                                                 "any player still in the match"
                                               : "close your lobby for everyone";
        return {fmt::format("You will {} if you {}.", loss, phrase.action), fmt::format("CLOSE AND {}", phrase.word)};
    }
    // current_lobby is set only for its host or a seat's controller, so here the player is seated.
    const std::string whose = current != nullptr ? fmt::format("{}'s lobby", current->hostHandle) : "your current lobby";
    return {fmt::format("You will {}leave {} if you {}.", in_match ? "surrender the match in progress and " : "", whose,
                        phrase.action),
            fmt::format("LEAVE AND {}", phrase.word)};
}

// Both strings come from one switch_words call, so the sentence and the confirm button describe
// the same outcome. The confirm button uses the Danger tone because going ahead gives up the
// current lobby.
void switch_card(engine::ChildSpawner& parent, const Switch& prompt, const online::Online& online) {
    const SwitchWords words = switch_words(prompt, online);
    card_panel(parent, small_card(460, Align::Stretch), [&](engine::ChildSpawner& card) {
        text(card, "ONE LOBBY AT A TIME", 14.0f, GOLD_INK);
        text(card, words.sentence, 16.0f, CREAM_INK);
        bottom_bar(card, [&](engine::ChildSpawner& bar) {
            hud::spawn_button(bar, "CANCEL", std::nullopt, Action::CancelSwitch(), ButtonTone::Secondary, "ESC", 44.0f);
            hud::spawn_button(bar, words.confirm, std::nullopt, Action::ConfirmSwitch(), ButtonTone::Danger, "RETURN",
                              44.0f);
        });
    });
}

// A notice takes the place of the progress line, so the card does not claim to be opening a lobby
// while it reports a message. BACK is offered in both cases.
void waiting_card(engine::ChildSpawner& parent, const online::Online& online) {
    card_panel(parent, small_card(520, Align::Center), [&](engine::ChildSpawner& card) {
        if (online.notice) {
            text(card, *online.notice, 13.0f, SALMON);
        } else {
            text(card, "OPENING LOBBY...", 14.0f, GOLD_INK);
        }
        hud::spawn_button(card, "BACK", std::nullopt, Action::ExitToMenu(), ButtonTone::Secondary, "ESC", 44.0f);
    });
}

}  // namespace zorv_game::screen::lobby
