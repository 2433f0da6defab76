/*
 * Fills one dock panel from left to right: the squad's energy or a unit's card, tree and texts,
 * then a column of controls for the current moment. dock asks dock_subject which unit to show,
 * turns the room and the viewing flag into a Fit, and passes that Fit down so that prompts and
 * buttons agree on the compact form. controls then walks a fixed series of state checks and draws
 * the first case that applies. State is read through a const reference throughout; the buttons
 * carry an Action, and nothing here changes the match itself.
 */
#include "zorv_game/screen/hud/dock.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "zorv_game/screen/board/marker.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/hud/banner.hpp"
#include "zorv_game/screen/hud/narration.hpp"
#include "zorv_game/screen/hud/phase_controls.hpp"
#include "zorv_game/screen/hud/squads.hpp"
#include "zorv_game/screen/dock/abilities.hpp"
#include "zorv_game/screen/dock/unit_card.hpp"
#include "zorv_game/screen/replay/replay.hpp"
#include "zorv_game/screen/widgets/tree.hpp"
#include "screen/hud/nodes.hpp"

namespace zorv_game::screen::dock {
namespace ui = engine::ui;
using engine::layout::Align;
using engine::layout::Justify;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;
using rules::Phase;

namespace {

using hud::nodes::column;
using hud::nodes::row;
using hud::nodes::grow;
using hud::nodes::clip;

void secondary(engine::ChildSpawner& parent, std::string_view label, const Action& action,
               std::optional<std::string_view> key = std::nullopt) {
    hud::spawn_button(parent, label, std::nullopt, action, hud::ButtonTone::Secondary, key, 24.0f);
}

// A wide dock puts the buttons at the right end of the prompt's row; a compact one wraps them
// in rows under it.
template <class Buttons>
void prompt_with(const Fit& fit, engine::ChildSpawner& parent, std::string_view label, Buttons&& buttons) {
    if (fit.compact) {
        fit.prompt(parent, label, "");
        ui::Node under = row(8.0f);
        under.width = percent(100);
        // The row is as wide as its column, which dock fixes at 190 px when compact, so buttons
        // that do not fit go on to further rows 6 px apart.
        under.wrap = engine::layout::FlexWrap::Wrap;
        under.row_gap = px(6);
        parent.spawn(under).with_children(buttons);
        return;
    }
    ui::Node line = row(8.0f);
    line.width = percent(100);
    line.align_items = Align::Start;
    // The lambda holds this function's locals by reference, so it relies on with_children running
    // it before prompt_with returns.
    parent.spawn(line).with_children([&](engine::ChildSpawner& r) {
        fit.prompt(r, label, "");
        r.spawn(grow());
        buttons(r);
    });
}

ui::Node divider() {
    ui::Node n;
    n.width = px(2);
    n.height = percent(86);
    // Without this a crowded panel could squeeze the 2 px line away.
    n.shrink = 0.0f;
    return n;
}

void spawn_divider(engine::ChildSpawner& panel) { panel.spawn(divider(), ui::BackgroundColor{DARK_INK.with_alpha(0.6f)}); }

// Online, one autoplay flag answers for the player. Offline, the flags of at most the first six
// squads are checked and one unset flag is enough for false: three squads with true, true, false
// give false. With no squads the loop does not run and the result is true.
bool every_slot_set(const State& state) {
    if (state.online) return state.online->autoplay;
    const std::size_t squads = std::min<std::size_t>(state.match.turns.size(), 6);
    for (std::size_t i = 0; i < squads; ++i)
        if (!state.autoplay[i]) return false;
    return true;
}

// The order of the checks matters. Playback comes first, so a replay keeps its own controls in
// whatever phase the match is. Upgrade comes before the sending and turn checks, so its controls
// show even while orders are on their way or another player is active. Code in the switch can
// therefore count on it being the player's turn.
void controls(engine::ChildSpawner& column_of, const State& state, const Sprites& sprites, Fit fit) {
    const rules::Match& m = state.match;
    if (state.playback) {
        replay::controls(column_of, state, fit.compact ? 1 : 0);
        return;
    }
    if (m.phase == Phase::Upgrade) {
        upgrade_controls(column_of, state, sprites, fit);
        return;
    }
    if (sending_orders(state)) {
        column_of.spawn(column(3.0f)).with_children([&](engine::ChildSpawner& c) {
            text(c, "SENDING ORDERS...", fit.compact ? 13.0f : 15.0f, CREAM_INK);
        });
        return;
    }
    // This picks the prompt_row overload without the redeploy flag, so while someone else plans
    // the row offers at most the replay button and none of the command buttons.
    if (!state.player_turn()) {
        fit.prompt_row(column_of, fmt::format("{} IS PLANNING...", state.player(m.active_team())), state);
        return;
    }
    switch (m.phase) {
    case Phase::Deploy:
        deploy_controls(column_of, state, fit);
        return;
    case Phase::Command:
        // A selected robot gets its own controls: redeploying if the match allows it, orders
        // otherwise. The general prompt with NEXT BOT and PASS appears only while nothing is
        // selected.
        if (const std::optional<std::size_t> robot = state.selected) {
            if (m.can_redeploy(*robot)) redeploy_controls(column_of, state, *robot, fit);
            else order_controls(column_of, state, sprites, m.robot(*robot), fit);
            return;
        } else {
            // The same flag chooses the label and, inside prompt_row, removes PASS, so the text
            // and the buttons cannot disagree.
            const bool must = m.must_redeploy();
            const std::string who = state.player(m.active_team());
            fit.prompt_row(column_of, must ? who + ": REDEPLOY FIRST" : who + ": PICK A READY BOT", state, must);
        }
        return;
    case Phase::AwaitAct:
        // Being fully on autoplay is tested first, so a player who is also out of the match still
        // gets this prompt.
        if (every_slot_set(state)) fit.prompt(column_of, "EVERY SLOT IS SET", "");
        else if (state.out_of_match()) out_of_match(column_of, state, fit);
        else ready_controls(column_of, state, fit);
        return;
    case Phase::Resolving:
        resolving_controls(column_of, state, fit);
        return;
    // Upgrade has already returned above, and Finished adds no controls here.
    case Phase::Upgrade:
    case Phase::Finished:
        return;
    }
}

}  // namespace

// Compact mode shrinks the label from 15 to 13 and drops the sentence altogether, so nothing
// essential should be said only in the sentence.
void Fit::prompt(engine::ChildSpawner& parent, std::string_view label, std::string_view sentence) const {
    parent.spawn(column(3.0f)).with_children([&](engine::ChildSpawner& c) {
        text(c, label, compact ? 13.0f : 15.0f, CREAM_INK);
        if (!sentence.empty() && !compact) text(c, sentence, 11.0f, SAGE_INK);
    });
}

void Fit::prompt_row(engine::ChildSpawner& parent, std::string_view label, const State& state) const {
    // The button row is spawned even when no replay is offered; it is then simply empty.
    prompt_with(*this, parent, label, [&](engine::ChildSpawner& buttons) {
        if (replay_offered(state)) secondary(buttons, "REPLAY LAST ROUND", Action::Replay());
    });
}

void Fit::prompt_row(engine::ChildSpawner& parent, std::string_view label, const State& state, bool must_redeploy) const {
    prompt_with(*this, parent, label, [&](engine::ChildSpawner& buttons) {
        if (replay_offered(state)) secondary(buttons, "REPLAY LAST ROUND", Action::Replay());
        if (undo_offered(state)) secondary(buttons, "UNDO LAST COMMAND", Action::Undo());
        secondary(buttons, "NEXT BOT", Action::NextBot(), "TAB");
        // While a redeploy is compulsory the row leaves out PASS, so it offers no way to skip that
        // step.
        if (!must_redeploy) pass_button(buttons, "PASS", Action::Skip());
    });
}

// The offer is made at the very start of a round's commands or during Upgrade. Round 2 at slot 0
// qualifies, while round 1 at slot 0 and round 2 at slot 1 do not. It also needs a saved
// round_start to replay from, and is withheld while restore is set.
bool replay_offered(const State& state) {
    const rules::Match& m = state.match;
    const bool moment = (m.phase == Phase::Command && m.round >= 2 && m.slot == 0) || m.phase == Phase::Upgrade;
    return moment && state.round_start && !state.restore;
}

bool undo_offered(const State& state) {
    const rules::Match& m = state.match;
    if (!state.player_turn() || m.phase != Phase::Command) return false;
    const std::size_t s = m.slot;
    // Slot 0 has no command before it, and s - 1 below would wrap round to a huge unsigned value.
    if (s == 0) return false;
    // Undo is offered only if the previous slot belonged to the same squad. With the order 0, 0,
    // 1, 1, slot 1 qualifies, but slot 2 compares 0 with 1 and does not. Slot 4, just past the
    // end, fails as well, whereas from slot 5 on the first test is true and the list is not
    // indexed at all.
    const bool same_squad = s - 1 >= m.order.size() || (s < m.order.size() && m.order[s - 1] == m.order[s]);
    // Online play does not look at the local history; offline there must be at least one entry to
    // go back to.
    return same_squad && (state.online || !state.undo_history.empty());
}

void pass_button(engine::ChildSpawner& parent, std::string_view label, const Action& action) {
    ui::Node n = row(5.0f);
    n.height = px(24);
    n.padding = Sides::axes(px(7), px(0));
    n.border = Sides::all(px(1));
    n.shrink = 0.0f;
    parent
        .spawn(n, ui::BackgroundColor{Color::srgb(0.2f, 0.07f, 0.08f)},
               ui::BorderColor::all(Color::srgb(0.72f, 0.28f, 0.27f, 0.85f)), ui::BorderRadius::all(3.0f), Button{}, Action(action))
        .with_children([&](engine::ChildSpawner& inside) {
            ui::Node cross;
            cross.width = px(9);
            cross.height = px(9);
            cross.shrink = 0.0f;
            // The cross is two copies of one bar, turned 45 degrees each way. The offsets put the
            // bar's centre in the middle of the 9 px box: -1 + 11/2 = 4.5 across and 3.5 + 2/2 =
            // 4.5 down. Change the box or the bar and these offsets must be worked out again.
            inside.spawn(cross).with_children([&](engine::ChildSpawner& bars) {
                ui::Node bar;
                bar.position = engine::layout::PositionType::Absolute;
                bar.inset.left = px(-1);
                bar.inset.top = px(3.5f);
                bar.width = px(11);
                bar.height = px(2);
                for (const float degrees : {45.0f, -45.0f})
                    bars.spawn(bar, ui::BackgroundColor{SALMON}, ui::UiTransform{{}, radians(degrees), {1.0f, 1.0f}});
            });
            text(inside, label, 11.0f, SALMON);
        });
}

// A selected robot wins over a focused piece, and only the focused piece is marked as viewing.
// Both are checked before the Upgrade test, so either still shows in that phase; without them
// Upgrade has no subject, and that is what lets dock draw the energy summary instead.
std::optional<Subject> dock_subject(const State& state) {
    const rules::Match& m = state.match;
    if (state.selected) return Subject{rules::Unit::robot(*state.selected), false};
    if (state.focused) return Subject{*state.focused, true};
    if (m.phase == Phase::Upgrade) return std::nullopt;
    // While deploying, the card previews an undeployed robot of the chosen kind. If none of that
    // kind is left, there is no subject.
    if (m.phase == Phase::Deploy && state.player_turn() && state.deploy_kind)
        if (const auto robot = m.undeployed(*state.deploy_kind)) return Subject{rules::Unit::robot(*robot), false};
    return std::nullopt;
}

bool sending_orders(const State& state) {
    if (!state.online) return false;
    using Job = online::MatchJob;
    // This compares variant numbers, so the order of the job variants matters: one numbered below
    // Ready counts as an order, and Ready and those after it do not.
    const auto ordering = [](const Job& j) { return j.variant < Job::Ready; };
    // A job may be already sent or still waiting in the queue; either one keeps the prompt up.
    return (state.online->sent && ordering(*state.online->sent)) || std::ranges::any_of(state.online->pending, ordering);
}

void dock(engine::ChildSpawner& panel, const State& state, const Sprites& sprites, DockRoom room) {
    const rules::Match& m = state.match;
    const std::optional<Subject> subject = dock_subject(state);
    const bool viewing = subject && subject->viewing;
    // Only viewing a piece in a dock that is not Wide makes the controls compact, because the
    // texts then need the space. A selected robot leaves them at full size in every room.
    const Fit fit{viewing && room != DockRoom::Wide, room};

    if (!subject && m.phase == Phase::Upgrade)
        if (const auto squad = state.upgrade_team()) {
            ui::Node energy;
            energy.width = percent(34);
            energy.height = percent(100);
            energy.shrink = 0.0f;
            clip(energy);
            panel.spawn(energy).with_children([&](engine::ChildSpawner& c) { energy_summary(c, state, sprites, *squad); });
            spawn_divider(panel);
        }

    if (subject) {
        // The Deploy phase decides the mode before the room does. Outside it, Narrow and Regular
        // rooms share the Regular card and differ only in its width.
        const CardMode mode = m.phase == Phase::Deploy ? CardMode::Deploy : room == DockRoom::Wide ? CardMode::Wide : CardMode::Regular;
        // The room's enumerator value is the index, so the values must stay within 0 to 2 and a
        // new room needs a width here too.
        constexpr std::array<float, 3> CARD_WIDTHS{300.0f, 340.0f, 320.0f};
        ui::Node card;
        card.width = px(CARD_WIDTHS[static_cast<std::size_t>(room)]);
        card.height = percent(100);
        card.shrink = 0.0f;
        clip(card);
        panel.spawn(card).with_children([&](engine::ChildSpawner& c) { unit_card(c, state, sprites, !subject->unit.is_robot(), subject->unit.index, mode);
        });
        spawn_divider(panel);

        if (subject->unit.is_robot() && mode != CardMode::Deploy) {
            ui::Node tree;
            tree.height = percent(100);
            // In a Wide dock the tree, texts and controls start from zero width and share what the
            // card leaves in the ratio 1.4 : 1 : 1. With 680 px left over, the tree gets 280 and
            // the other two 200 each.
            if (mode == CardMode::Wide) {
                tree.min_width = px(0);
                tree.basis = px(0);
                tree.grow = 1.4f;
            } else {
                tree.width = px(128);
                tree.shrink = 0.0f;
            }
            clip(tree);
            panel.spawn(tree).with_children([&](engine::ChildSpawner& c) {
                tree::AttributeTree::of_match(state, subject->unit.index, false)
                    .spawn(c, sprites, mode == CardMode::Wide ? 2 : 3);
            });
            spawn_divider(panel);
        }
        // For a selected robot in a smaller dock the texts are left out, and the controls take
        // that space.
        if (room == DockRoom::Wide || viewing) {
            ui::Node texts = column(5.0f);
            texts.height = percent(100);
            texts.min_width = px(0);
            texts.basis = px(0);
            texts.grow = 1.0f;
            clip(texts);
            panel.spawn(texts).with_children([&](engine::ChildSpawner& c) {
                if (viewing) viewing_banner(c, state, sprites, subject->unit);
                abilities(c, state, sprites, !subject->unit.is_robot(), subject->unit.index);
            });
            spawn_divider(panel);
        }
    }

    ui::Node controls_column = column(10.0f);
    controls_column.justify = Justify::Center;
    controls_column.height = percent(100);
    // When compact, the controls keep a fixed 190 px and the growing texts column takes the rest.
    if (fit.compact) {
        controls_column.width = px(190);
        controls_column.shrink = 0.0f;
    } else {
        controls_column.min_width = px(0);
        controls_column.basis = px(0);
        controls_column.grow = 1.0f;
    }
    panel.spawn(controls_column).with_children([&](engine::ChildSpawner& c) { controls(c, state, sprites, fit); });
}

void energy_summary(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, rules::Team squad) {
    ui::Node n = row(14.0f);
    n.height = percent(100);
    n.padding.left = px(6);
    // A squad with no entry in the energy list is shown with 0 instead of reading past its end.
    const std::uint32_t energy = squad < state.match.energy.size() ? state.match.energy[squad] : 0;
    parent.spawn(n).with_children([&](engine::ChildSpawner& r) {
        ui::Node amount = row(0.3f * 34.0f);
        amount.shrink = 0.0f;
        r.spawn(amount).with_children([&](engine::ChildSpawner& a) { hud::energy_amount(a, sprites, 34.0f, energy); });
        text(r, fmt::format("{} ENERGY", state.player(squad)), 14.0f, hud::squad_colour(state, squad));
    });
}

void viewing_banner(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, rules::Unit piece) {
    // A robot takes its squad's colour and any other piece the shared creature colour. The alpha
    // is set anew at each use below, so the source colour's own alpha has no effect.
    const Color accent = piece.is_robot() ? hud::squad_colour(state, state.match.robot(piece.index).team) : state.creature_color;
    ui::Node n = column(2.0f);
    n.width = percent(100);
    n.padding = Sides::axes(px(6), px(3));
    // Just one edge has a width, so the border colour shows as a single 3 px stripe.
    n.border = {px(3), px(0), px(0), px(0)};
    n.shrink = 0.0f;
    parent.spawn(n, ui::BackgroundColor{accent.with_alpha(0.12f)}, ui::BorderColor::all(accent.with_alpha(1.0f)),
                 ui::BorderRadius::all(2.0f))
        .with_children([&](engine::ChildSpawner& banner) {
            ui::Node line = row(6.0f);
            // The line must span the banner, or the spacer would have no room with which to push
            // CLOSE to the far end.
            line.width = percent(100);
            banner.spawn(line).with_children([&](engine::ChildSpawner& r) {
                icon(r, sprites.icons.locks[0], 12.0f);
                text(r, "VIEW ONLY", 11.0f, accent.with_alpha(1.0f));
                r.spawn(grow());
                hud::spawn_button(r, "CLOSE", std::nullopt, Action::CloseInspection(), hud::ButtonTone::Secondary, "ESC", 20.0f);
            });
        });
}

}  // namespace zorv_game::screen::dock
