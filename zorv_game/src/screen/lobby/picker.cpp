// The squad picker: a seat's or a search's squad from the hangar, a random one, or a new one.

#include <algorithm>

#include <fmt/format.h>

#include "engine/text_case.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_game/screen/lobby/parts.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::lobby {

namespace ui = engine::ui;
namespace rules = zorv_rules::rules;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::Justify;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;
using hud::ButtonTone;

namespace {

// Indexed by the numeric value of rules::Difficulty, so the order has to follow that enum.
constexpr std::string_view DIFFICULTIES[] = {"NOVICE", "INTERMEDIATE", "EXPERT"};

}  // namespace

// Spawns an empty row and hands it back, so that the caller fills it with children. The row in use
// has a thicker gold border.
engine::EntityCommands squad_row(engine::ChildSpawner& parent, bool selected) {
    ui::Node n;
    n.width = percent(100);
    n.padding = Sides::axes(px(10), px(6));
    n.border = Sides::all(px(selected ? 2 : 1));
    n.column_gap = px(10);
    n.align_items = Align::Center;
    return parent.spawn(n, ui::BackgroundColor{DARK_INK.with_alpha(0.45f)},
                        ui::BorderColor::all(selected ? GOLD_INK : SAGE_INK.with_alpha(0.3f)), ui::BorderRadius::all(4.0f));
}

// Builds the picker from top to bottom: title and DONE button, difficulty if the setup has one,
// the current squad if it has no id, the hangar's squads, then the buttons for a new or random
// squad. Seats reach it through squad_card, and everything that differs between callers comes in
// through setup.
void squad_picker(engine::ChildSpawner& parent, const PickerSetup& setup, const online::Online& online,
                  const Sprites& sprites) {
    ui::Node layout;
    layout.width = percent(100);
    layout.padding = Sides::all(px(16));
    layout.direction = FlexDirection::Column;
    layout.row_gap = px(10);
    card_panel(parent, layout, [&](engine::ChildSpawner& card) {
        ui::Node header;
        header.width = percent(100);
        header.justify = Justify::SpaceBetween;
        header.align_items = Align::Center;
        card.spawn(header).with_children([&](engine::ChildSpawner& h) {
            text(h, setup.title, 14.0f, GOLD_INK);
            hud::spawn_button(h, "DONE", std::nullopt, setup.close, ButtonTone::Secondary, std::nullopt, 28.0f);
        });
        if (setup.difficulty) {
            ui::Node row;
            row.column_gap = px(10);
            row.align_items = Align::Center;
            card.spawn(row).with_children([&](engine::ChildSpawner& r) {
                text(r, "DIFFICULTY", 12.0f, SAGE_INK);
                for (std::size_t d = 0; d < 3; ++d) {
                    const auto level = static_cast<rules::Difficulty>(d);
                    hud::spawn_button(r, DIFFICULTIES[d], std::nullopt, Action::PickDifficulty(level),
                                      level == *setup.difficulty ? ButtonTone::Primary : ButtonTone::Secondary,
                                      std::nullopt, 28.0f);
                }
            });
        }
        // The header is already in place here, so the picker can still be closed while the hangar
        // loads. The squad rows and the new squad buttons are left out until it arrives.
        if (!online.hangar) {
            text(card, "LOADING...", 13.0f, SAGE_INK);
            return;
        }
        const api::Hangar& hangar = *online.hangar;
        // A current squad without an id cannot be matched by id in the list below, so it gets a
        // row of its own at the top, already marked as in use.
        if (setup.current && !setup.current->id) {
            squad_row(card, true).with_children([&](engine::ChildSpawner& r) {
                text(r, engine::text::to_upper(setup.current->name), 16.0f, CREAM_INK);
                spacer(r);
                // squad_kinds gives all three figures or nothing, so this row has no partial
                // squad. The hangar rows below instead judge their bots one at a time.
                if (const auto kinds = squad_kinds(setup.current->botDefinitionIds))
                    for (const auto kind : *kinds) sprite(r, sprites, kind, setup.colours, 32.0f);
                hud::disabled_button(r, "IN USE", 28.0f);
            });
        }
        for (std::size_t i = 0; i < hangar.squads.size(); ++i) {
            const api::Squad& squad = hangar.squads[i];
            const bool selected = setup.current && setup.current->id == squad.id;
            squad_row(card, selected).with_children([&](engine::ChildSpawner& r) {
                text(r, engine::text::to_upper(squad.name), 16.0f, CREAM_INK);
                if (squad.default_) hud::chip(r, "DEFAULT", GOLD_INK);
                spacer(r);
                for (const std::string& id : squad.botDefinitionIds) {
                    // A bot is drawn if the hangar's catalog lists its id and bot_kind can read
                    // it. One that fails either test is skipped, and the rest of the row stays
                    // usable.
                    const bool listed = std::ranges::any_of(hangar.catalog, [&](const auto& d) { return d.id == id; });
                    const auto kind = zorv_rules::wire::bot_kind(id);
                    if (listed && kind) sprite(r, sprites, *kind, setup.colours, 32.0f);
                }
                if (selected) {
                    hud::disabled_button(r, "IN USE", 28.0f);
                } else {
                    // The action carries the position in hangar.squads, not the squad's id, so i
                    // must keep counting the unfiltered list.
                    hud::spawn_button(r, "USE", std::nullopt, Action::PickSquad(i), ButtonTone::Primary, std::nullopt,
                                      28.0f);
                }
            });
        }
        if (setup.offer_new) {
            ui::Node row;
            row.column_gap = px(10);
            card.spawn(row).with_children([&](engine::ChildSpawner& r) {
                hud::spawn_button(r, "NEW SQUAD", std::nullopt, Action::NewSquadForSeat(), ButtonTone::Secondary,
                                  std::nullopt, 28.0f);
                hud::spawn_button(r, "RANDOM SQUAD", std::nullopt, Action::RandomSquadForSeat(), ButtonTone::Secondary,
                                  std::nullopt, 28.0f);
            });
        }
    });
}

PickerSetup seat_picker(const api::Seat& seat) {
    PickerSetup setup;
    setup.title = fmt::format("EDIT {}", engine::text::to_upper(seat.name));
    // DONE sends the same EditSquad action as the seat's EDIT button. The index is raised to 0
    // first, because a negative value such as -1 would turn into a huge number when cast to
    // size_t.
    setup.close = Action::EditSquad(static_cast<std::size_t>(std::max(seat.index, 0)));
    // A seat lacking either colour is drawn in coral and mint, so the figures have a scheme to
    // use.
    setup.colours = seat_colours(seat).value_or(palette::scheme_of("coral", "mint"));
    setup.current = seat.squad;
    setup.offer_new = true;
    // Without aiDifficulty the optional stays empty and squad_picker leaves out the difficulty
    // row. Text that cannot be parsed counts as Expert, the same fallback as in difficulty_label.
    if (seat.aiDifficulty)
        setup.difficulty = zorv_rules::wire::parse_optional_difficulty(seat.aiDifficulty).value_or(rules::Difficulty::Expert);
    return setup;
}

void squad_card(engine::ChildSpawner& parent, const api::Seat& seat, const online::Online& online,
                const Sprites& sprites) {
    squad_picker(parent, seat_picker(seat), online, sprites);
}

}  // namespace zorv_game::screen::lobby
