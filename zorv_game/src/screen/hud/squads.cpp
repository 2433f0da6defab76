/*
 * Builds the squad panels: a header with name, energy and score, then one card for each robot
 * index passed in, at a detail level from 0 (fullest) to 2 (tightest). squad_list draws the header
 * and hands each index to squad_card, which asks card_state for its flags and status word before
 * spawning nodes. The state is read through const references and nothing is kept between calls, so
 * a panel reflects the state it was built from. Nodes are spawned in the order they should appear.
 * stat_line and energy_amount also serve the upgrade screen.
 */
#include "zorv_game/screen/hud/squads.hpp"

#include <fmt/format.h>

#include "zorv_game/screen/board/marker.hpp"
#include "zorv_game/screen/combat/staged.hpp"
#include "zorv_game/screen/board/figures.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/hud/banner.hpp"
#include "zorv_game/screen/core/names.hpp"
#include "screen/hud/nodes.hpp"

namespace zorv_game::screen::hud {
namespace ui = engine::ui;
using engine::layout::Align;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;
using rules::Phase;

namespace {

using nodes::row;
using nodes::column;
using nodes::square;

// An empty node used as a gap. Zero shrink keeps its width when the row around it runs out of
// room.
ui::Node spacer(float width) {
    ui::Node n;
    n.width = px(width);
    n.shrink = 0.0f;
    return n;
}

// The bound is tested first because squad indexes both seat tables. A seat counts as a computer's
// if either the online session or the playback marks it.
bool computer_seat(const State& state, rules::Team squad) {
    if (squad >= 6) return false;
    return (state.online && state.online->ai[squad]) || (state.playback && state.playback->ai_seats[squad]);
}

// A squad with no entry in the energy list reads as 0 instead of indexing past the end.
std::uint32_t energy_of(const rules::Match& match, rules::Team squad) {
    return squad < match.energy.size() ? match.energy[squad] : 0;
}

void energy_row(engine::ChildSpawner& parent, const Sprites& sprites, float gap, float size, std::uint32_t amount) {
    parent.spawn(row(gap)).with_children([&](engine::ChildSpawner& r) { energy_amount(r, sprites, size, amount); });
}

// The energy figure has two possible places: in the summary line at levels 0 and 1, or beside the
// score at level 2, which has no summary line. During Deploy it is left out of both.
void header(engine::ChildSpawner& box, const SquadListArgs& args, const State& state, const Sprites& sprites) {
    const std::uint8_t level = args.level;
    const bool deploying = state.match.phase == Phase::Deploy;
    ui::Node n = row(8.0f);
    n.width = percent(100);
    n.padding = {px(level == 2 ? 8 : 10), px(level == 2 ? 8 : 10), px(level == 0 ? 6 : 4), px(level == 0 ? 6 : 4)};
    n.border = {px(4), px(0), px(0), px(0)};
    box.spawn(n, ui::BackgroundColor{args.colour.with_alpha(args.turn ? 0.2f : 0.07f)}, ui::BorderColor::all(args.colour),
              ui::BorderRadius::all(3.0f))
        .with_children([&](engine::ChildSpawner& h) {
            ui::Node names = column(2.0f);
            // A zero minimum lets this column become narrower than its text, so a long player name
            // gives way before the score does.
            names.min_width = px(0);
            h.spawn(names).with_children([&](engine::ChildSpawner& c) {
                c.spawn(row(6.0f)).with_children([&](engine::ChildSpawner& title) {
                    text(title, state.player(args.squad), args.title_size, args.colour);
                    if (computer_seat(state, args.squad)) chip(title, "AI", GOLD_INK);
                });
                // This leaves only the lambda that fills the name column. The energy and score
                // below are still spawned at level 2.
                if (level == 2) return;
                c.spawn(row(8.0f)).with_children([&](engine::ChildSpawner& summary) {
                    text(summary, args.summary, 10.0f, CREAM_INK.with_alpha(0.75f));
                    if (!deploying) energy_row(summary, sprites, 3.0f, 10.0f, energy_of(state.match, args.squad));
                });
            });
            ui::Node grow;
            // An empty node that takes all the spare width, which pushes the energy and score to
            // the far end of the header.
            grow.grow = 1.0f;
            h.spawn(grow);
            if (level == 2 && !deploying) energy_row(h, sprites, 3.3f, 11.0f, energy_of(state.match, args.squad));
            // The gap follows the score size: a score_size of 20 gives 4 px.
            h.spawn(row(0.2f * args.score_size)).with_children([&](engine::ChildSpawner& score) {
                score_display(score, state, sprites, args.squad, args.score_size);
            });
        });
}

// The robot the cards show as selected: the one being ordered, else the inspected one, else
// in Deploy the robot of the chosen kind the local player would place next.
std::optional<std::size_t> selected_robot(const State& state) {
    if (state.selected) return state.selected;
    const rules::Match& m = state.match;
    const auto inspected = [&]() -> std::optional<std::size_t> {
        // A focused unit need not be a robot, and its index means a place in match.robots only
        // when it is, so the kind is checked before the index is used.
        if (state.focused && state.focused->is_robot()) return state.focused->index;
        return std::nullopt;
    };
    // In Deploy any focus ends the search here. Focusing something other than a robot therefore
    // yields no selection, rather than falling through to the robot waiting to be placed.
    if (m.phase != Phase::Deploy || state.focused) return inspected();
    if (state.player_turn() && state.deploy_kind) return m.undeployed(*state.deploy_kind);
    return std::nullopt;
}

// A fallen robot shows no effects. The debuff is a single field, so at most one of BURNING, FROZEN
// and PARALYZED appears, while ANGRY comes from the separate buff field and can stand beside it.
// BURNING is the one chip here without a round count.
void status_chips(engine::ChildSpawner& parent, const rules::Bot& bot) {
    if (bot.hp == 0) return;
    if (bot.debuff == rules::Debuff::Burn) chip(parent, "BURNING", BURN_ORANGE);
    if (bot.buff == rules::Buff::Angry) rounds_chip(parent, "ANGRY", ANGRY_RED, bot.buff_rounds);
    if (bot.debuff == rules::Debuff::Frozen) rounds_chip(parent, "FROZEN", FROST_BLUE, bot.debuff_rounds);
    if (bot.debuff == rules::Debuff::Paralyzed) rounds_chip(parent, "PARALYZED", SHOCK_YELLOW, bot.debuff_rounds);
}

// Draws a gold square for each node of the robot's kind whose state is 0 and nothing for the
// others, so states 0, 2, 0 give two squares.
void upgrade_pips(engine::ChildSpawner& parent, const rules::Bot& bot) {
    parent.spawn(row(3.0f)).with_children([&](engine::ChildSpawner& pips) {
        const std::size_t count = rules::nodes(bot.kind).size();
        for (std::size_t n = 0; n < count; ++n)
            if (bot.node_state(n) == 0) pips.spawn(square(6.0f), ui::BackgroundColor{GOLD_INK});
    });
}

}  // namespace

// Returns indexes into match.robots in ascending order, the form squad_card and card_state expect.
// Fallen and undeployed robots are included, and a squad without robots gives an empty list.
std::vector<std::size_t> panel_rows(const rules::Match& match, rules::Team squad) {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < match.robots.size(); ++i)
        if (match.robots[i].team == squad) rows.push_back(i);
    return rows;
}

void squad_list(engine::ChildSpawner& box, const SquadListArgs& args, const State& state, const Sprites& sprites) {
    header(box, args, state, sprites);
    if (args.level == 2) {
        // At level 2 the cards share one full-width row side by side; at the other levels they go
        // straight into the box, one after another.
        ui::Node cards = row(4.0f);
        cards.width = percent(100);
        box.spawn(cards).with_children([&](engine::ChildSpawner& r) {
            for (const std::size_t i : args.robots) squad_card(r, state, sprites, i, args.level);
        });
        return;
    }
    for (const std::size_t i : args.robots) squad_card(box, state, sprites, i, args.level);
}

// Works out everything a card shows about a robot's standing. Health, team and position come from
// the staged robot, while the turn rules (can_take_slot, used, idle_at) are asked of the match
// itself, so the two sources should not be swapped casually.
CardState card_state(const State& state, std::size_t i) {
    const rules::Match& m = state.match;
    const rules::Bot bot = combat::staged_bot(state, i);
    const std::optional<std::size_t> chosen = selected_robot(state);
    CardState c;
    // Comparing the optional with i is false when nothing is chosen, so no separate check is
    // needed.
    c.selected = chosen == i;
    c.viewing = state.focused && state.focused->is_robot() && state.focused->index == i;
    c.deployable = m.phase == Phase::Deploy && state.player_turn() && bot.team == m.active_team() && !bot.position;
    c.able = m.can_take_slot(i);
    // The used list may be shorter than the robot list; a robot beyond its end counts as not yet
    // commanded.
    const bool commanded = i < m.used.size() && m.used[i];

    using Word = std::pair<std::string, Color>;
    // The first matching rule supplies the word, so the order of these lines is the priority of
    // the messages.
    c.word = [&]() -> std::optional<Word> {
        // This tests state.selected, not c.selected. A fallen robot that is merely being inspected
        // keeps its fallen status, but one that is being ordered goes on to VIEWING or SELECTED.
        if (bot.hp == 0 && state.selected != i) return fallen_status(m, i);
        if (c.viewing) return Word{"VIEWING", GOLD_INK};
        if (c.selected) return Word{"SELECTED", GOLD_INK};
        // Deploy ends here either way, so the words for later phases cannot appear. The explicit
        // optional gives both branches of the conditional a common type.
        if (m.phase == Phase::Deploy) return c.deployable ? std::optional<Word>{Word{"TO DEPLOY", READY_GREEN}} : std::nullopt;
        if (m.phase == Phase::Finished || commanded) return std::nullopt;
        // Tested before READY, so a robot standing in water or smoke is described by that even
        // when it could take a slot.
        if (bot.position) {
            const auto idle = m.idle_at(rules::Unit::robot(i), bot.position->x, bot.position->y);
            if (idle == rules::IdleReason::Stranded) return Word{"IN WATER", WATER_BLUE};
            if (idle == rules::IdleReason::Smoke) return Word{"IN SMOKE", SAGE_INK};
        }
        if (c.able) return Word{"READY", READY_GREEN};
        // Reached by a living robot of the active team that cannot take a slot now because a
        // redeploy has to come first.
        if (bot.hp > 0 && bot.team == m.active_team() && m.must_redeploy()) return Word{"AFTER REDEPLOY", SAGE_INK};
        return std::nullopt;
    }();
    // A fallen robot stays unmuted while it can still take a slot. Commanded robots are muted
    // until the match is Finished, when the used marks stop mattering.
    c.muted = (bot.hp == 0 && !c.able) || (commanded && m.phase != Phase::Finished);
    return c;
}

// Removes the first " BOT" and keeps what follows, so "RED BOT 2" becomes "RED 2". A name without
// it is returned unchanged. The parameter is a copy, so the caller's string is untouched.
std::string short_name(std::string name) {
    if (const auto at = name.find(" BOT"); at != std::string::npos) name.erase(at, 4);
    return name;
}

// One clickable card. The frame and its action are common to all levels; the lambda then fills one
// of three layouts, and the two smaller ones return early so that the full layout comes last.
void squad_card(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, std::size_t i, std::uint8_t level) {
    const rules::Match& m = state.match;
    const rules::Bot bot = combat::staged_bot(state, i);
    const CardState c = card_state(state, i);
    const Color colour = squad_colour(state, bot.team);
    const ColorScheme scheme = squad_scheme(state, bot.team);
    const Color name_colour = c.muted ? SAGE_INK : CREAM_INK;

    constexpr float PADDING[] = {4, 3, 3}, GAP[] = {10, 6, 4};
    // The clamp keeps both table lookups in range: a level of 3 or more uses the entries for level
    // 2.
    const std::size_t l = std::min<std::size_t>(level, 2);
    ui::Node n = row(GAP[l]);
    n.border = Sides::all(px(2));
    n.padding = Sides::all(px(PADDING[l]));
    if (l < 2) {
        n.width = percent(100);
    } else {
        n.min_width = px(0);
        // Zero basis with equal growth splits the row evenly whatever the cards contain. Three
        // cards in a 308 px row with two 4 px gaps get 100 px each.
        n.basis = px(0);
        n.grow = 1.0f;
    }
    // Selection outranks readiness. A card with neither still has its 2 px border, drawn
    // transparent, so the contents do not shift when the colour changes.
    const Color border = c.selected ? GOLD_INK : (c.deployable || c.able) ? colour.with_alpha(0.8f) : ui::kTransparent;
    // A robot waiting to be deployed is picked by kind, not by index, so two waiting robots of one
    // kind send the same action. selected_robot then asks the match which robot of that kind comes
    // next.
    const Action action = c.deployable ? Action::Kind(bot.kind) : Action::Bot(i);
    parent.spawn(n, ui::BackgroundColor{c.selected ? MOSS_GREEN : DARK_INK.with_alpha(0.55f)}, ui::BorderColor::all(border),
                 ui::BorderRadius::all(3.0f), Button{}, action)
        .with_children([&](engine::ChildSpawner& card) {
            if (l == 2) {
                sprite(card, sprites, bot.kind, scheme, 28.0f, c.muted ? Highlight::Faded : Highlight::None);
                ui::Node lines = column(1.0f);
                lines.min_width = px(0);
                card.spawn(lines).with_children([&](engine::ChildSpawner& col) {
                    col.spawn(row(2.0f)).with_children([&](engine::ChildSpawner& r) {
                        stat_line(r, sprites, bot, false, false, 10.0f, SAGE_INK);
                        carried_flag(r, state, sprites, bot, 12.0f);
                    });
                    // This smallest layout has no robot name and shows the word as plain text
                    // instead of a chip, to save width.
                    if (c.word) text(col, c.word->first, 8.0f, c.word->second);
                });
                return;
            }
            if (l == 1) {
                sprite(card, sprites, bot.kind, scheme, 30.0f, c.muted ? Highlight::Faded : Highlight::None);
                ui::Node lines = column(1.0f);
                lines.grow = 1.0f;
                card.spawn(lines).with_children([&](engine::ChildSpawner& col) {
                    text(col, short_name(robot_name(m, i)), 12.0f, name_colour);
                    stat_line(col, sprites, bot, false, false, 10.0f, SAGE_INK);
                });
                carried_flag(card, state, sprites, bot, 16.0f);
                if (c.word) chip(card, c.word->first, c.word->second);
                return;
            }
            ui::Node portrait = column(3.0f);
            portrait.align_items = Align::Center;
            card.spawn(portrait).with_children([&](engine::ChildSpawner& col) {
                sprite(col, sprites, bot.kind, scheme, 48.0f, c.muted ? Highlight::Faded : Highlight::None);
                health_bar(col, bot.max_health(), std::int32_t{bot.hp}, colour, sprites);
            });
            ui::Node lines = column(4.0f);
            lines.grow = 1.0f;
            card.spawn(lines).with_children([&](engine::ChildSpawner& col) {
                col.spawn(row(4.0f)).with_children([&](engine::ChildSpawner& r) {
                    text(r, robot_name(m, i), 14.0f, name_colour);
                    r.spawn(square(16.0f)).with_children([&](engine::ChildSpawner& box) {
                        attack_marker(box, bot.kind, false, 1, colour, 16.0f, 1.0f);
                    });
                    carried_flag(r, state, sprites, bot, 18.0f);
                });
                stat_line(col, sprites, bot, true, false, 11.0f, SAGE_INK);
                ui::Node statuses = row(6.0f);
                // Lets the chips and pips run onto a second line when the card is narrow, with
                // row_gap separating the lines.
                statuses.wrap = engine::layout::FlexWrap::Wrap;
                statuses.row_gap = px(3);
                col.spawn(statuses).with_children([&](engine::ChildSpawner& r) {
                    if (c.word) chip(r, c.word->first, c.word->second);
                    status_chips(r, bot);
                    upgrade_pips(r, bot);
                });
            });
        });
}

// One row of icons and figures, with health always present. Callers choose whether movement and
// damage are included. Icons are 3 px larger than the text size s.
void stat_line(engine::ChildSpawner& parent, const Sprites& sprites, const rules::Bot& bot, bool movement, bool damage,
               float s, Color colour) {
    const Icons& icons = sprites.icons;
    parent.spawn(row(4.0f)).with_children([&](engine::ChildSpawner& r) {
        if (movement) {
            icon(r, icons.move, s + 3.0f);
            const std::uint8_t speed = bot.speed();
            // Gold marks a speed above the base for the robot's kind; an unchanged or lower speed
            // keeps the normal colour.
            text(r, fmt::format("{}", speed), s, speed > rules::base_speed(bot.kind) ? GOLD_INK : colour);
            r.spawn(spacer(0.6f * s));
        }
        icon(r, icons.health, s + 3.0f);
        text(r, fmt::format("{}/{}", bot.hp, bot.max_health()), s, colour);
        if (bot.buff == rules::Buff::Shield) icon(r, icons.shield, s + 3.0f);
        if (bot.buff == rules::Buff::Angry) icon(r, icons.angry, s + 3.0f);
        if (bot.debuff == rules::Debuff::Burn) icon(r, icons.burn, s + 3.0f);
        if (bot.debuff == rules::Debuff::Frozen) icon(r, icons.frozen, s + 3.0f);
        if (bot.debuff == rules::Debuff::Paralyzed) icon(r, icons.paralyzed, s + 3.0f);
        // A robot whose damage is 0 gets no attack figure even when the caller asks for one.
        if (damage && bot.damage() != 0) {
            r.spawn(spacer(0.6f * s));
            icon(r, icons.attack, s + 3.0f);
            text(r, fmt::format("{}", bot.damage()), s, bot.damage() > rules::base_damage(bot.kind) ? GOLD_INK : colour);
        }
    });
}

// The flag is painted in the scheme of the squad stored in bot.flag, not in that of the robot
// carrying it. Without a flag nothing is spawned, so callers need no check of their own.
void carried_flag(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, const rules::Bot& bot, float size) {
    if (!bot.flag) return;
    sprites.flag.spawn(parent, SquadLook{squad_scheme(state, *bot.flag), 1.0f, 0}, square(size));
}

// Both parts scale from size: 10 gives a 12 px icon and 11 px digits. They are spawned directly
// into parent, which has to supply the row and the gap.
void energy_amount(engine::ChildSpawner& parent, const Sprites& sprites, float size, std::uint32_t amount) {
    icon(parent, sprites.icons.energy, size + 2.0f);
    parent.spawn(ui::Node{}, ui::Text::plain(fmt::format("{}", amount), size + 1.0f, GOLD_INK, MONO_FONT));
}

}  // namespace zorv_game::screen::hud
