/*
 * Draws the turn queue as one row per section and animates its action cards. queue_row takes one
 * set of sizes from queue_geometry and fills a lane through queue_card or creature_card, which
 * both start from card_frame; next_round adds the coming order to the Commands row. The layout
 * number in the geometry decides how much a card shows: 0 includes the player name, 1 drops it,
 * and 2 stacks a few items upright. slide_action_queue recomputes the geometry to move spawned
 * ActionCard nodes, so it has to work from the same match and strip width as the spawning code.
 */
#include "zorv_game/screen/hud/queue.hpp"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "zorv_game/screen/board/marker.hpp"
#include "zorv_game/screen/board/figures.hpp"
#include "zorv_game/screen/hud/banner.hpp"
#include "zorv_game/screen/hud/squads.hpp"
#include "zorv_game/screen/core/names.hpp"
#include "screen/hud/nodes.hpp"

namespace zorv_game::screen::hud {
namespace ui = engine::ui;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::Justify;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;
using rules::Phase;

namespace {

using nodes::clip;
using nodes::square;

// queue_row indexes this by the numeric value of Section, so the order must follow that enum.
constexpr std::string_view TITLES[] = {"DEPLOY ORDER", "COMMANDS", "ACTIONS"};

ui::Node lines_column() {
    ui::Node n;
    n.direction = FlexDirection::Column;
    n.row_gap = px(1);
    // A zero minimum lets the column become narrower than its text, so a long name doesn't push
    // the ability markers aside.
    n.min_width = px(0);
    n.grow = 1.0f;
    clip(n);
    return n;
}

// Two digits at least: 7 becomes 07, while 123 stays as it is.
std::string padded(std::size_t n) { return fmt::format("{:02}", n); }

bool current_slot(const rules::Match& m, std::size_t slot) {
    return slot == m.slot && (m.phase == Phase::Deploy || m.phase == Phase::Command);
}

// resolution is compared one-based: 1 marks action 0, and 0 marks no action.
bool current_action(const State& state, std::size_t action) {
    return state.match.resolution == action + 1 && state.staged();
}

// The marker's direction for a call: toward the target, along the larger offset.
std::uint8_t call_direction(const rules::Bot& bot, rules::Pos target) {
    // The codes are 0 for smaller y, 1 for larger x, 2 for larger y and 3 for smaller x. From (2,
    // 3) to (4, 4) the offsets are 2 and 1, giving 1. Ties go to the x axis, so a target on the
    // bot's own cell also gives 1; a bot without a position gives 0.
    if (!bot.position) return 0;
    const int dx = target.x - bot.position->x, dy = target.y - bot.position->y;
    if (std::abs(dx) >= std::abs(dy)) return dx >= 0 ? 1 : 3;
    return dy >= 0 ? 2 : 0;
}

void ability_marker(engine::ChildSpawner& card, const Sprites& sprites, const rules::Bot& bot, const rules::Ability& a,
                    Color colour) {
    using A = rules::Ability;
    if (a.variant == A::Repair) {
        icon(card, sprites.icons.repair, 16.0f);
        return;
    }
    // The number passed on can come from a.direction or a.diagonal, so the flag has to travel with
    // it to tell the two apart. Burst keeps direction 0.
    bool diagonal = false;
    std::uint8_t direction = 0;
    switch (a.variant) {
    case A::Lane:
    case A::Lob:
    case A::Gust:
        direction = static_cast<std::uint8_t>(a.direction);
        break;
    case A::Burst:
        break;
    case A::Call:
        direction = call_direction(bot, a.target);
        break;
    case A::Diagonal:
        diagonal = true;
        direction = static_cast<std::uint8_t>(a.diagonal);
        break;
    case A::Repair:
        break;
    }
    card.spawn(square(16.0f)).with_children([&](engine::ChildSpawner& box) {
        attack_marker(box, bot.kind, diagonal, direction, colour, 16.0f, 1.0f);
    });
}

// A title width of 64 is how queue_geometry signals its tight form, and the exact float comparison
// holds because both sides use the same literal. The tight form narrows the label block from 64 to
// 40 px and drops the word ROUND. Numbering restarts at 01 for the coming order.
void next_round(engine::ChildSpawner& row, const State& state, const std::vector<rules::Team>& order, const CardGeometry& g) {
    ui::Node n;
    n.direction = FlexDirection::Column;
    n.width = px(g.title == 64.0f ? 40.0f : 64.0f);
    n.height = percent(100);
    n.padding.left = px(6);
    n.border.left = px(1);
    n.justify = Justify::Center;
    n.row_gap = px(2);
    n.shrink = 0.0f;
    row.spawn(n, ui::BorderColor::all(SAGE_INK.with_alpha(0.6f))).with_children([&](engine::ChildSpawner& c) {
        if (g.title == 64.0f) {
            text(c, "NEXT", 10.0f, GOLD_INK);
        } else {
            text(c, "NEXT", 11.0f, GOLD_INK);
            text(c, "ROUND", 11.0f, GOLD_INK);
        }
    });
    ui::Node lane;
    lane.height = percent(100);
    lane.column_gap = px(g.gap);
    lane.shrink = 0.0f;
    row.spawn(lane).with_children([&](engine::ChildSpawner& l) {
        for (std::size_t k = 0; k < order.size(); ++k) {
            const Color colour = squad_colour(state, order[k]);
            const engine::Entity card = card_frame(l, g.width, g.layout == 2, false, colour, std::nullopt);
            engine::ChildSpawner inside(l.commands(), card);
            if (g.layout == 0) {
                ui::Node r;
                r.min_width = px(0);
                r.align_items = Align::Center;
                r.column_gap = px(5);
                clip(r);
                inside.spawn(r).with_children([&](engine::ChildSpawner& rr) {
                    number(rr, padded(k + 1), 12.0f, colour);
                    text(rr, state.player(order[k]), 12.0f, colour);
                });
            } else {
                number(inside, padded(k + 1), g.layout == 1 ? 14.0f : 13.0f, colour);
            }
        }
    });
}

}  // namespace

// Sizes cards by the longer of the slot list (this round plus next) and the action list, so rows
// of different sections share one card width; the minimum of 1 avoids dividing by zero. Strips
// under 1 px count as 900. With 900 px, five slots and no next order, l is (900 - 110 - 24) / 5 =
// 153.2, which selects layout 0; six slots give about 126.7 and layout 2.
CardGeometry queue_geometry(const rules::Match& match, float strip_width,
                            const std::optional<std::vector<rules::Team>>& next_order) {
    const float w = strip_width < 1.0f ? 900.0f : strip_width;
    const std::size_t slots = match.order.size() + (next_order ? next_order->size() : 0);
    const auto n = static_cast<float>(std::max({slots, match.actions.size(), std::size_t{1}}));
    const float a = next_order ? 180.0f : 110.0f;
    const float b = next_order ? 117.0f : 74.0f;
    const float l = (w - a - 6.0f * (n - 1.0f)) / n;
    // Below 44 px the title and gaps shrink to win back card width: 600 px with ten slots
    // including a next order gives 36.6, and the tight form raises that to 45.6. The 26 px floor
    // can make the cards wider in total than the strip.
    if (l < 44.0f) return {std::max((w - b - 3.0f * (n - 1.0f)) / n, 26.0f), 3.0f, 64.0f, 2};
    const std::uint8_t layout = l >= 150.0f ? 0 : l >= 140.0f ? 1 : 2;
    return {std::min(l, 200.0f), 6.0f, 100.0f, layout};
}

// Ease-out from one card pitch left of the resting place: with width 100 and gap 6 the offset is
// -106 at the start, -26.5 at half time and 0 at the end. No timer means no shift.
float slide_offset(const State& state, const CardGeometry& g) {
    if (!state.order_timer) return 0.0f;
    const float p = state.order_timer->fraction();
    return -(g.width + g.gap) * (1.0f - p) * (1.0f - p);
}

engine::Entity card_frame(engine::ChildSpawner& parent, float width, bool vertical, bool highlighted, Color accent,
                          std::optional<float> left) {
    ui::Node n;
    n.shrink = 0.0f;
    n.height = percent(100);
    n.width = px(width);
    clip(n);
    n.padding = {px(vertical ? 2 : 6), px(vertical ? 2 : 6), px(2), px(2)};
    const float edge = highlighted ? 2.0f : 1.0f;
    // The 4 px edge comes first among the widths, but its accent colour comes last in BorderColor
    // below; the two lists don't share one side order.
    n.border = {px(4), px(edge), px(edge), px(edge)};
    n.column_gap = px(6);
    n.row_gap = px(6);
    n.direction = vertical ? FlexDirection::Column : FlexDirection::Row;
    n.align_items = Align::Center;
    if (vertical) n.justify = Justify::Center;
    if (left) n.inset.left = px(*left);
    const Color side = highlighted ? GOLD_INK : accent.with_alpha(0.25f);
    return parent
        .spawn(n, ui::BackgroundColor{highlighted ? MOSS_GREEN : DARK_INK.with_alpha(0.55f)}, ui::BorderColor{side, side, side, accent},
               ui::BorderRadius::all(3.0f))
        .id();
}

void queue_row(engine::ChildSpawner& panel, const State& state, const Sprites& sprites, Section section, float strip_width,
               const std::optional<std::vector<rules::Team>>& next_order) {
    const rules::Match& m = state.match;
    const CardGeometry g = queue_geometry(m, strip_width, next_order);
    ui::Node row;
    row.width = percent(100);
    row.height = px(section == Section::Deploy ? 64 : 46);
    row.align_items = Align::Center;
    row.column_gap = px(10);
    panel.spawn(row).with_children([&](engine::ChildSpawner& r) {
        ui::Node title;
        title.width = px(g.title);
        title.shrink = 0.0f;
        r.spawn(title).with_children([&](engine::ChildSpawner& t) {
            text(t, TITLES[static_cast<std::size_t>(section)], g.title == 64.0f ? 11.0f : 13.0f, GOLD_INK);
        });
        ui::Node lane;
        lane.height = percent(100);
        // Lets the card lane give way when space is short, since the title and the next-round
        // blocks refuse to shrink.
        lane.min_width = px(0);
        lane.grow = 1.0f;
        lane.column_gap = px(g.gap);
        lane.align_items = Align::Center;
        clip(lane);
        r.spawn(lane).with_children([&](engine::ChildSpawner& l) {
            std::size_t cards = 0;
            if (section == Section::Actions) {
                for (std::size_t i = 0; i < m.actions.size(); ++i) {
                    const rules::QueuedAction& a = m.actions[i];
                    if (a.actor.is_robot()) queue_card(l, state, sprites, section, i, g);
                    else creature_card(l, state, sprites, i, a.actor.index, g);
                    ++cards;
                }
            } else {
                for (std::size_t slot = 0; slot < m.order.size(); ++slot, ++cards) queue_card(l, state, sprites, section, slot, g);
            }
            if (cards == 0) text(l, "NO ACTIONS QUEUED", 12.0f, SAGE_INK.with_alpha(0.6f));
        });
        if (section == Section::Commands && next_order) next_round(r, state, *next_order, g);
    });
}

// index is a slot in m.order for Deploy and Commands, but a position in m.actions for Actions. The
// switch reduces the three sources to robot, abilities and slot, and the drawing below works from
// those. A slot not yet filled leaves robot empty, which yields a placeholder card without a
// Button.
void queue_card(engine::ChildSpawner& lane, const State& state, const Sprites& sprites, Section section, std::size_t index,
                const CardGeometry& g) {
    const rules::Match& m = state.match;
    std::optional<std::size_t> robot;
    std::vector<rules::Ability> abilities;
    bool redeploy = false;
    std::size_t slot = index;
    switch (section) {
    case Section::Deploy:
        if (index < m.deployment.size()) robot = m.deployment[index];
        break;
    case Section::Commands:
        if (index < m.commands.size() && m.commands[index]) {
            const rules::CommandSlot& c = *m.commands[index];
            robot = c.robot;
            redeploy = c.redeploy;
            if (c.action) abilities.push_back(*c.action);
            if (c.follow_up) abilities.push_back(*c.follow_up);
        }
        break;
    case Section::Actions: {
        const rules::QueuedAction& a = m.actions.at(index);
        if (!a.actor.is_robot()) return;
        robot = a.actor.index;
        abilities.push_back(a.ability);
        // The card shows the squad and number of the command the action came from: action 3 with
        // command_slot 1 is labelled 02. Without a command_slot the action index is used, and must
        // then be a valid position in m.order.
        slot = a.command_slot.value_or(index);
        break;
    }
    }
    const rules::Team squad = m.order.at(slot);
    const Color colour = squad_colour(state, squad);
    const bool compact = g.layout == 2;
    const bool current = section == Section::Actions ? current_action(state, index) : current_slot(m, slot);
    // A slot counts as passed once m.slot has moved beyond it with no robot assigned: with m.slot
    // at 3, an empty slot 1 reads PASS, while an empty slot 4 stays blank.
    const bool passed = section != Section::Actions && slot < m.slot && !robot;
    const float portrait = compact ? (section == Section::Deploy ? std::min(g.width - 9.0f, 34.0f) : 24.0f)
                                   : (section == Section::Deploy ? 44.0f : 32.0f);
    const std::optional<float> left = section == Section::Actions ? std::optional<float>{slide_offset(state, g)} : std::nullopt;
    const engine::Entity card = card_frame(lane, g.width, compact, current, colour, left);
    auto node = lane.commands().entity(card);
    // The tag by which slide_action_queue finds the card after spawning; slide_offset above only
    // supplies the starting position.
    if (section == Section::Actions) node.insert(ActionCard{});
    if (section != Section::Deploy && robot) node.insert(Button{}, Action::Bot(*robot));

    engine::ChildSpawner inside(lane.commands(), card);
    const rules::Bot* bot = robot ? &m.robot(*robot) : nullptr;
    if (bot) {
        sprite(inside, sprites, bot->kind, squad_scheme(state, bot->team), portrait);
    } else if (!compact) {
        ui::Node box = square(portrait);
        box.border = Sides::all(px(1));
        box.justify = Justify::Center;
        box.align_items = Align::Center;
        inside.spawn(box, ui::BorderColor::all(colour.with_alpha(0.5f)), ui::BorderRadius::all(3.0f))
            .with_children([&](engine::ChildSpawner& b) { number(b, fmt::format("{}", slot + 1), 16.0f, colour.with_alpha(0.8f)); });
    }
    if (compact) {
        if (passed) text(inside, "PASS", 10.0f, CREAM_INK);
        number(inside, padded(slot + 1), 13.0f, current ? GOLD_INK : colour);
        return;
    }
    const bool wide = g.layout == 0;
    inside.spawn(lines_column()).with_children([&](engine::ChildSpawner& col) {
        ui::Node header;
        header.align_items = Align::Center;
        header.column_gap = px(5);
        const float size = wide ? 14.0f : 12.0f;
        // Without a bot the number already stands in the portrait box, so the header is needed
        // only for the player name of the wide layout.
        if (bot || wide)
            col.spawn(header).with_children([&](engine::ChildSpawner& h) {
                if (bot) number(h, padded(slot + 1), size, colour);
                if (wide) text(h, state.player(squad), size, colour);
            });
        // Each marker takes 22 px, its own 16 plus the 6 px card gap. A 193 px Commands card with
        // a 32 px portrait, one ability and a redeploy leaves 193 - 32 - 25 - 44 = 92 px for the
        // name.
        const float parts = static_cast<float>(abilities.size() + (section == Section::Commands && redeploy ? 1 : 0));
        const float width = g.width - portrait - 25.0f - 22.0f * parts;
        const Color ink = current ? GOLD_INK : CREAM_INK;
        if (bot) {
            const std::string name = robot_name(m, *robot);
            line_text(col, wide && section == Section::Deploy ? name : short_name(name), 12.0f, width, ink);
        } else if (passed) {
            line_text(col, "PASS", 12.0f, width, ink);
        } else if (current) {
            line_text(col, "NOW", 12.0f, width, ink);
        }
    });
    if (!bot) return;
    if (section == Section::Commands && redeploy) icon(inside, sprites.icons.sparkle, 16.0f);
    for (const rules::Ability& a : abilities) ability_marker(inside, sprites, *bot, a, colour);
}

void creature_card(engine::ChildSpawner& lane, const State& state, const Sprites& sprites, std::size_t action,
                   std::size_t creature, const CardGeometry& g) {
    const rules::Match& m = state.match;
    const rules::Creature& c = m.creature(creature);
    const bool compact = g.layout == 2;
    const bool current = current_action(state, action);
    const Color colour = state.creature_color;
    const engine::Entity card = card_frame(lane, g.width, compact, current, colour, std::nullopt);
    engine::ChildSpawner inside(lane.commands(), card);
    // A creature off the board or at zero hp keeps its card, but its portrait is tinted SAGE_INK
    // instead of white.
    const bool gone = !c.position || c.hp == 0;
    creature_portrait(inside, sprites, c.kind, colour, gone ? SAGE_INK : ui::kWhite, compact ? std::min(g.width - 9.0f, 24.0f) : 32.0f);
    const std::string name = creature_name(m, creature);
    if (compact) {
        // substr from position 0 is valid even for an empty name and then gives an empty label.
        text(inside, name.substr(0, 1), 13.0f, current ? GOLD_INK : colour);
        return;
    }
    inside.spawn(lines_column()).with_children([&](engine::ChildSpawner& col) {
        if (g.layout == 0) text(col, "CREATURE", 12.0f, colour);
        text(col, name, 12.0f, current ? GOLD_INK : CREAM_INK);
    });
}

}  // namespace zorv_game::screen::hud

namespace zorv_game::screen {

namespace ui = engine::ui;

void slide_action_queue(engine::Res<State> state, engine::Res<hud::StripWidth> width,
                        engine::Query<ui::Node&, engine::With<ActionCard>> cards) {
    // The timer is part of State, so its progress reaches the cards only in runs where State is
    // flagged as changed.
    if (!state.is_changed()) return;
    const State& s = *state;
    const hud::CardGeometry g = hud::queue_geometry(s.match, width->value, s.match.next_order());
    const float pitch = g.width + g.gap;
    float offset = 0.0f;
    if (s.order_timer) {
        const auto duration = s.order_timer->duration();
        // Same curve as slide_offset; a zero duration counts as finished, which avoids the
        // division and puts the cards at rest.
        const float f = duration.count() == 0 ? 1.0f : s.order_timer->elapsed_secs() / engine::seconds_f32(duration);
        offset = -pitch * (1.0f - f) * (1.0f - f);
    }
    // Compares through read access first, so write() is called only for nodes whose offset really
    // differs.
    for (auto node : cards)
        if (node->inset.left != engine::layout::px(offset)) node.write().inset.left = engine::layout::px(offset);
}

}  // namespace zorv_game::screen
