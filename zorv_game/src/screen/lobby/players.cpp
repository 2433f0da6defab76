// The players card: header with the join code, one row per seat, the watching host, the
// explanation line, the add buttons and the bottom bar.

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "engine/text_case.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_game/screen/lobby/parts.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::lobby {

namespace ui = engine::ui;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::Justify;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;
using hud::ButtonTone;

namespace {

// Must agree with the upper bound of 6 in View::can_start, or a lobby could be filled here that
// cannot start.
constexpr std::size_t MAX_SEATS = 6;

// Tells whether the viewer plays in this lobby. The seat's kind has to be Player as well, so a
// seat of another kind with the same profile id does not count.
bool seated(const View& view) {
    return std::ranges::any_of(view.lobby.seats, [&](const api::Seat& s) {
        return s.kind == api::wire_text(api::SeatKind::Player) && s.profileId == view.profile_id;
    });
}
// The away flag matters only while the lobby is open; seat_row uses the same pair of conditions to
// grey out a seat.
bool someone_away(const api::Lobby& lobby) {
    return lobby.status == api::wire_text(api::LobbyStatus::Open) && std::ranges::any_of(lobby.seats, &api::Seat::away);
}
bool out_of_bounds(const api::Lobby& lobby) {
    return !std::ranges::all_of(lobby.seats, &api::Seat::squadWithinBounds);
}
bool room(const api::Lobby& lobby) { return lobby.seats.size() < MAX_SEATS; }

// Indexed by the numeric value of Difficulty, with Expert, the fallback of difficulty_label, as
// the last entry.
constexpr std::string_view DIFFICULTY_LABELS[] = {"NOVICE", "INTERMEDIATE", "EXPERT"};

// The fixed width that may not shrink makes the names in all rows start at the same place, with or
// without the out of bounds mark.
void seat_label_column(engine::ChildSpawner& row, std::string_view label, bool out_of_bounds_mark) {
    ui::Node column;
    column.width = px(64);
    column.shrink = 0.0f;
    column.direction = FlexDirection::Column;
    column.row_gap = px(2);
    row.spawn(column).with_children([&](engine::ChildSpawner& c) {
        text(c, label, 12.0f, SAGE_INK);
        if (out_of_bounds_mark) text(c, "OUT OF BOUNDS", 10.0f, SALMON);
    });
}

// Shows at most one line: a notice from the session comes first, then players who are away, then
// squads out of bounds. The last two follow the order of start_refusal, so without a notice the
// line explains the label on the disabled start button.
void explanation(engine::ChildSpawner& card, const View& view, const online::Online& online) {
    if (online.notice) {
        text(card, *online.notice, 12.0f, SALMON);
    } else if (someone_away(view.lobby)) {
        text(card,
             view.host() ? "Grayed-out players have not returned from the last match. Wait for them, or remove them to start."
                         : "Grayed-out players have not returned from the last match.",
             11.0f, SAGE_INK);
    } else if (out_of_bounds(view.lobby)) {
        text(card, "Squads marked OUT OF BOUNDS fall outside the Bot Settings. Each must change before the match can start.",
             12.0f, SALMON);
    }
}

// Gives the label for the disabled start button and is asked after can_start has said no. The
// order decides which reason wins when several hold. The last line is reached by a host whose
// seats are all fine, for instance with one seat taken, and then the greyed button just reads
// START GAME.
std::string_view start_refusal(const View& view) {
    if (someone_away(view.lobby)) return "WAITING FOR PLAYERS";
    if (out_of_bounds(view.lobby)) return "SQUADS OUT OF BOUNDS";
    if (!view.host()) return "WAITING FOR HOST";
    return "START GAME";
}

}  // namespace

ui::Color rgb(const palette::NamedColor& colour, float alpha) {
    return {colour.rgb[0], colour.rgb[1], colour.rgb[2], alpha};
}

// Absent and unreadable texts both come out as EXPERT, so a caller that wants no label for a
// missing difficulty has to test for it first, as seat_row does.
std::string_view difficulty_label(const std::optional<std::string>& text) {
    const auto parsed = zorv_rules::wire::parse_optional_difficulty(text);
    return DIFFICULTY_LABELS[static_cast<std::size_t>(parsed.value_or(zorv_rules::rules::Difficulty::Expert))];
}

// Returns the kinds in the order of the ids, or nothing unless exactly three are known. Unknown
// ids are dropped before the count: three ids with one unknown leave two and fail, while four ids
// with one unknown leave three and pass.
std::optional<std::array<zorv_rules::rules::Kind, 3>> squad_kinds(const std::vector<std::string>& ids) {
    std::vector<zorv_rules::rules::Kind> kinds;
    for (const auto& id : ids)
        if (const auto kind = zorv_rules::wire::bot_kind(id)) kinds.push_back(*kind);
    if (kinds.size() != 3) return std::nullopt;
    return std::array{kinds[0], kinds[1], kinds[2]};
}

// Spawns the framed panel shared by the lobby's cards and lets fill add the content. made is
// optional and is written after fill has run, so fill itself cannot rely on it.
void card_panel(engine::ChildSpawner& parent, ui::Node layout, const std::function<void(engine::ChildSpawner&)>& fill,
                engine::Entity* made) {
    const hud::Panel panel = hud::panel_with(layout, PANEL_BEVEL);
    auto card = parent.spawn(panel.node, panel.fill, panel.borders, panel.radius, panel.shadow);
    card.with_children(fill);
    if (made != nullptr) *made = card.id();
}

// An empty node that takes up the spare width of its row and so pushes whatever is added after it
// to the far end.
void spacer(engine::ChildSpawner& row) {
    ui::Node n;
    n.grow = 1.0f;
    row.spawn(n);
}

// A scheme needs both colours; a seat with just one is treated as having none.
std::optional<ColorScheme> seat_colours(const api::Seat& seat) {
    if (!seat.primaryColor || !seat.secondaryColor) return std::nullopt;
    return palette::scheme_of(*seat.primaryColor, *seat.secondaryColor);
}

// Returns the parts of a strip instead of spawning it, which lets seat_row recolour the fill and
// border first. Just one side of the border has a width, so the accent shows as a bar along that
// edge.
SeatStrip seat_strip(ui::Color accent, float background_alpha) {
    ui::Node n;
    n.width = percent(100);
    n.height = px(52);
    n.shrink = 0.0f;
    n.padding = Sides::axes(px(12), px(6));
    n.border = Sides{px(4), px(0), px(0), px(0)};
    n.column_gap = px(12);
    n.align_items = Align::Center;
    return {n, ui::BackgroundColor{accent.with_alpha(background_alpha)}, ui::BorderColor::all(accent),
            ui::BorderRadius::all(3.0f)};
}

void read_only(engine::ChildSpawner& parent, std::string_view label, std::string_view value) {
    ui::Node n;
    n.width = percent(100);
    n.justify = Justify::SpaceBetween;
    n.align_items = Align::Center;
    parent.spawn(n).with_children([&](engine::ChildSpawner& row) {
        text(row, label, 11.0f, SAGE_INK);
        text(row, value, 14.0f, CREAM_INK);
    });
}

// Draws the seat at index, or an open seat when index lies past the last one. players_card uses
// this to show the next free place.
void seat_row(engine::ChildSpawner& parent, const View& view, const Lobby& lobby, const Sprites& sprites,
              std::size_t index) {
    const std::string seat_label = fmt::format("SEAT {}", index + 1);
    if (index >= view.lobby.seats.size()) {
        const SeatStrip strip = seat_strip(SAGE_INK, 0.05f);
        parent.spawn(strip.node, strip.fill, strip.border, strip.radius).with_children([&](engine::ChildSpawner& row) {
            seat_label_column(row, seat_label, false);
            text(row, "OPEN SEAT", 17.0f, SAGE_INK);
        });
        return;
    }
    const api::Seat& seat = view.lobby.seats[index];
    const bool greyed = seat.away && view.lobby.status == api::wire_text(api::LobbyStatus::Open);
    const bool beyond = !seat.squadWithinBounds;
    const std::optional<ColorScheme> pair = seat_colours(seat);
    const ui::Color accent = pair ? rgb(pair->primary) : SAGE_INK;
    SeatStrip strip = seat_strip(accent, 0.16f);
    // The recolouring has to happen before the spawn below, which takes the parts of the strip.
    // The out of bounds fill comes second and wins: a seat that is both away and out of bounds
    // keeps the grey border but gets the salmon fill and outline.
    if (greyed) {
        strip.fill.color = SAGE_INK.with_alpha(0.06f);
        strip.border = ui::BorderColor::all(SAGE_INK.with_alpha(0.4f));
    }
    if (beyond) strip.fill.color = SALMON.with_alpha(0.14f);
    auto frame = parent.spawn(strip.node, strip.fill, strip.border, strip.radius);
    if (beyond) frame.insert(ui::Outline{2.0f, 0.0f, SALMON});

    // Control goes by controllerProfileId and not by profileId, so the viewer can have buttons on
    // a seat that is not marked YOU.
    const bool controls = seat.controllerProfileId == view.profile_id;
    frame.with_children([&](engine::ChildSpawner& row) {
        seat_label_column(row, seat_label, beyond);
        text(row, engine::text::to_upper(seat.name), 21.0f, greyed ? SAGE_INK.with_alpha(0.55f) : CREAM_INK);
        if (seat.profileId == view.profile_id) hud::chip(row, "YOU", GOLD_INK);
        if (seat.tag) hud::chip(row, *seat.tag, GOLD_INK);
        if (seat.profileId == view.lobby.hostProfileId) hud::chip(row, "HOST", SAGE_INK);
        if (seat.aiDifficulty) hud::chip(row, difficulty_label(seat.aiDifficulty), SAGE_INK);
        if (greyed) hud::chip(row, "NOT BACK YET", SAGE_INK);
        spacer(row);
        // Figures need both seat colours and three known bots; if either is missing the row simply
        // shows none.
        if (pair && seat.squad) {
            if (const auto kinds = squad_kinds(seat.squad->botDefinitionIds)) {
                ui::Node figures;
                figures.column_gap = px(4);
                figures.align_items = Align::Center;
                row.spawn(figures).with_children([&](engine::ChildSpawner& f) {
                    for (const auto kind : *kinds) sprite(f, sprites, kind, *pair, 40.0f);
                });
            }
        }
        if (controls) {
            const bool open = lobby.editing == seat.id;
            hud::spawn_button(row, "EDIT", std::nullopt, Action::EditSquad(index),
                              open ? ButtonTone::Primary : ButtonTone::Secondary, std::nullopt, 28.0f);
        }
        // The host may remove any seat, but EDIT above stays with the profile that controls it.
        if (controls || view.host())
            hud::spawn_button(row, "REMOVE", std::nullopt, Action::RemoveSeat(index), ButtonTone::Secondary,
                              std::nullopt, 28.0f);
    });
}

// The row for a host who watches without a player seat. The caller has checked both conditions, so
// the YOU and HOST chips are added without another test.
void host_row(engine::ChildSpawner& parent, const View& view, const online::Online& online) {
    if (!online.profile) return;
    const auto& profile = *online.profile;
    // A primary colour that the palette does not know falls back to its first entry.
    const SeatStrip strip =
        seat_strip(rgb(zorv_rules::palette::primary(profile.primaryColor).value_or(zorv_rules::palette::PRIMARY[0])), 0.08f);
    parent.spawn(strip.node, strip.fill, strip.border, strip.radius).with_children([&](engine::ChildSpawner& row) {
        seat_label_column(row, "WATCHING", false);
        text(row, engine::text::to_upper(profile.handle), 21.0f, CREAM_INK);
        hud::chip(row, "YOU", GOLD_INK);
        hud::chip(row, "HOST", SAGE_INK);
        spacer(row);
        if (room(view.lobby)) {
            hud::spawn_button(row, "JOIN AS PLAYER", std::nullopt, Action::AddHost(), ButtonTone::Secondary, std::nullopt,
                              28.0f);
        } else {
            hud::disabled_button(row, "NO OPEN SEAT", 28.0f);
        }
    });
}

// Builds the whole card and returns its entity. The order of the calls is the order on screen:
// header, seats, watching host, explanation, add buttons, bottom bar.
engine::Entity players_card(engine::ChildSpawner& parent, const View& view, const Lobby& lobby,
                            const online::Online& online, const Sprites& sprites) {
    ui::Node layout;
    layout.width = percent(100);
    layout.padding = Sides::all(px(16));
    layout.direction = FlexDirection::Column;
    layout.row_gap = px(8);
    // Filled in by card_panel through the pointer passed at the end of the call, and returned once
    // the card is built.
    engine::Entity made;
    card_panel(parent, layout, [&](engine::ChildSpawner& card) {
        ui::Node header;
        header.width = percent(100);
        header.justify = Justify::SpaceBetween;
        header.align_items = Align::End;
        card.spawn(header).with_children([&](engine::ChildSpawner& h) {
            text(h, fmt::format("PLAYERS {} / {}", view.lobby.seats.size(), MAX_SEATS), 14.0f, GOLD_INK);
            ui::Node column;
            column.direction = FlexDirection::Column;
            column.align_items = Align::End;
            column.row_gap = px(2);
            h.spawn(column).with_children([&](engine::ChildSpawner& c) {
                text(c, "JOIN CODE", 12.0f, SAGE_INK);
                ui::Node code_row;
                code_row.column_gap = px(10);
                code_row.align_items = Align::Center;
                c.spawn(code_row).with_children([&](engine::ChildSpawner& r) {
                    text(r, spaced(view.lobby.code), 31.0f, CREAM_INK);
                    // Compares the copied code with the current one, so the label goes back to
                    // COPY if the lobby's code changes.
                    hud::spawn_button(r, lobby.copied == view.lobby.code ? "COPIED" : "COPY", std::nullopt,
                                      Action::CopyCode(), ButtonTone::Secondary, std::nullopt, 28.0f);
                });
            });
        });

        // Shows the taken seats plus one open seat while there is room. With 2 seats last is 2, so
        // rows 0 to 2 are drawn and the third is open; with 6 seats last is capped at 5 and no
        // open row appears.
        const std::size_t last = std::min(view.lobby.seats.size(), MAX_SEATS - 1);
        for (std::size_t i = 0; i <= last; ++i) seat_row(card, view, lobby, sprites, i);

        // Worked out once for two uses: a host without a seat gets the watching row, and guests
        // can be added only by someone seated.
        const bool is_seated = seated(view);
        if (view.host() && !is_seated) {
            ui::Node divider;
            divider.width = percent(100);
            divider.height = px(1);
            divider.shrink = 0.0f;
            divider.margin = Sides::axes(px(0), px(2));
            card.spawn(divider, ui::BackgroundColor{SAGE_INK.with_alpha(0.3f)});
            host_row(card, view, online);
        }

        explanation(card, view, online);

        ui::Node adds;
        adds.column_gap = px(10);
        adds.justify = Justify::Center;
        adds.align_items = Align::Center;
        card.spawn(adds).with_children([&](engine::ChildSpawner& a) {
            // A full lobby leaves this row empty. Otherwise the two tests are independent: a
            // seated host gets both buttons, a watching host just ADD AI, and a seated player who
            // is not the host just ADD GUEST.
            if (!room(view.lobby)) return;
            if (is_seated)
                hud::spawn_button(a, "ADD GUEST", std::nullopt, Action::AddGuest(), ButtonTone::Secondary, std::nullopt,
                                  34.0f);
            if (view.host())
                hud::spawn_button(a, "ADD AI", std::nullopt, Action::AddAi(), ButtonTone::Secondary, std::nullopt, 34.0f);
        });

        bottom_bar(card, [&](engine::ChildSpawner& bar) {
            // The two exit buttons are wrapped in one node, because bottom_bar spreads its direct
            // children apart and would otherwise put the second button in the middle.
            ui::Node left;
            left.column_gap = px(10);
            left.align_items = Align::Center;
            bar.spawn(left).with_children([&](engine::ChildSpawner& l) {
                hud::spawn_button(l, "MAIN MENU", std::nullopt, Action::ExitToMenu(), ButtonTone::Secondary, "ESC", 44.0f);
                hud::spawn_button(l, view.host() ? "CLOSE LOBBY" : "LEAVE LOBBY", std::nullopt, Action::LeaveLobby(),
                                  ButtonTone::Danger, std::nullopt, 44.0f);
            });
            // The live button appears only if can_start passes; in all other cases the same place
            // holds a disabled button that names the reason.
            if (view.can_start()) {
                hud::spawn_button(bar, "START GAME", std::nullopt, Action::StartGame(), ButtonTone::Primary, "RETURN",
                                  44.0f);
            } else {
                hud::disabled_button(bar, start_refusal(view), 44.0f);
            }
        });
    }, &made);
    return made;
}

// Spreads the children that fill adds across the full width, so two children end up at opposite
// ends.
void bottom_bar(engine::ChildSpawner& card, const std::function<void(engine::ChildSpawner&)>& fill) {
    ui::Node bar;
    bar.width = percent(100);
    bar.margin.top = px(6);
    bar.justify = Justify::SpaceBetween;
    bar.align_items = Align::Center;
    card.spawn(bar).with_children(fill);
}

}  // namespace zorv_game::screen::lobby
