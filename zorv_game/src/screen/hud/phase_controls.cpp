/*
 * Builds the dock's controls for each phase: deploying, giving orders, redeploying, getting ready
 * and buying upgrades. The order phase is split in two: order_prompt turns State and the bot into
 * text and a flag, and order_controls lays that text out beside the aiming widgets and the action
 * buttons. Input leaves as the Action attached to a button, so nothing here changes State. The
 * whole picture follows from the arguments, and the choice shown as selected is read back from
 * State on every build.
 */
#include "zorv_game/screen/hud/phase_controls.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "engine/text_case.hpp"
#include "zorv_game/screen/board/marker.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/dock/attack_text.hpp"
#include "zorv_game/screen/hud/banner.hpp"
#include "zorv_game/screen/hud/clock.hpp"
#include "zorv_game/screen/core/names.hpp"
#include "zorv_game/screen/hud/upgrades.hpp"
#include "screen/hud/nodes.hpp"
#include "zorv_rules/ai.hpp"

namespace zorv_game::screen::dock {
namespace ui = engine::ui;
using engine::layout::Align;
using engine::layout::Justify;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;
using hud::ButtonTone;
using rules::Direction;
using rules::Kind;

namespace {

using hud::nodes::row;
using hud::nodes::column;

constexpr Color CHOSEN_MODE = Color::srgb(0.42f, 0.40f, 0.25f);
// Border of the aiming buttons that are not chosen; the low alpha lets the squad colour on the
// chosen one stand out.
constexpr Color FAINT_CREAM = Color::srgb(1.0f, 0.95f, 0.8f, 0.16f);
constexpr Color REPAIR_FILL = Color::srgb(0.07f, 0.2f, 0.1f);
constexpr Color REPAIR_BORDER = Color::srgb(0.36f, 0.78f, 0.42f, 0.85f);

// The gap applies between neighbours on a line; wrapped lines are kept 6 px apart whatever the gap
// is.
ui::Node wrapping_row(float gap) {
    ui::Node n = row(gap);
    n.wrap = engine::layout::FlexWrap::Wrap;
    n.row_gap = px(6);
    return n;
}

// A column that grows and may shrink below its content, its children centred along it.
ui::Node prompt_column() {
    ui::Node n = column(10.0f);
    n.grow = 1.0f;
    n.min_width = px(0);
    n.justify = Justify::Center;
    return n;
}

// A column that keeps its width, its children at the right.
ui::Node action_column() {
    ui::Node n = column(6.0f);
    n.shrink = 0.0f;
    n.align_items = Align::End;
    n.justify = Justify::Center;
    return n;
}

// Fills the dock in both directions. Stretch replaces the centring that row sets, so the columns
// inside get the full height and can centre their own children.
ui::Node block() {
    ui::Node n = row(10.0f);
    n.align_items = Align::Stretch;
    n.width = percent(100);
    n.height = percent(100);
    return n;
}

// Without a key no shortcut hint is passed on, which is how callers drop the hint in tight
// layouts.
void button(engine::ChildSpawner& parent, std::string_view label, const Action& action, ButtonTone tone, float height,
            std::optional<std::string_view> key = std::nullopt) {
    hud::spawn_button(parent, label, std::nullopt, action, tone, key, height);
}

// The marker sits in its own box: it places itself absolutely inside its parent.
void marker(engine::ChildSpawner& parent, Kind kind, Heading heading, Color colour, float opacity) {
    // The box has the same 13 px as the marker and may not shrink, so the marker keeps its room
    // beside the label.
    ui::Node box;
    box.width = px(13);
    box.height = px(13);
    box.shrink = 0.0f;
    parent.spawn(box).with_children([&](engine::ChildSpawner& b) {
        attack_marker(b, kind, heading.diagonal, heading.index, colour, 13.0f, opacity);
    });
}

bool lob_kind(Kind kind) { return attack_style(kind) == AttackStyle::Lob; }

// The tile a call or a lob from the destination lands on.
std::optional<rules::Pos> target_tile(const State& state) {
    // A call carries its own target tile. A lob is measured from the planned destination, not from
    // where the bot stands now, so it has no tile until a destination is set. Other abilities give
    // nullopt.
    const auto aimed = state.aimed_attack();
    if (!aimed) return std::nullopt;
    if (aimed->variant == rules::Ability::Call) return aimed->target;
    if (aimed->variant == rules::Ability::Lob && state.destination)
        return state.match.lob_target(state.destination->x, state.destination->y, aimed->direction, aimed->distance);
    return std::nullopt;
}

std::string tile_name(const std::optional<rules::Pos>& tile) { return tile ? tile->name() : std::string{}; }

constexpr std::string_view PICK_A_LINE = "Click any tile for its line, then pick the way the wind blows.";

// The order matters: something standing on the tile is reported before the ground under it, and
// ice before the general question whether a boulder can rest there. No tile and unsuitable ground
// share the same answer.
std::string boulder_sentence(const State& state, const std::optional<rules::Pos>& tile) {
    if (!tile) return "No boulder can stay there.";
    const rules::Match& m = state.match;
    if (m.blocked(tile->x, tile->y)) return "It hits what stands there.";
    if (m.tile(tile->x, tile->y).variant == rules::Tile::Ice) return "It cracks the ice and sinks.";
    if (m.boulder_rests(tile->x, tile->y)) return "The boulder stays there.";
    return "No boulder can stay there.";
}

// Words the prompt once a straight direction is chosen; diagonals are dealt with in order_prompt
// before this is reached.
OrderPrompt aimed_prompt(const State& state, const rules::Bot& bot, Direction d) {
    const std::string_view name = direction_name(d);
    switch (bot.kind) {
    case Kind::WindTunnel:
        // A direction alone does not settle the gust, as the line must be known too. Until then
        // the player sees the same request as before aiming.
        if (const auto gust = state.aimed_gust())
            return {fmt::format("BLOW {} {}", name, engine::text::to_upper(zorv_rules::ai::line_name(d, gust->second))),
                    "Click another tile to move the line, or the line again to queue."};
        return {"PICK A ROW OR COLUMN", std::string(PICK_A_LINE)};
    case Kind::DualCannon:
        // The cannon fires both ways along its axis, so the opposite direction is named as well.
        return {fmt::format("FIRE {} AND {}", name, direction_name(rules::opposite(d))), ""};
    case Kind::Boulder: {
        const auto tile = target_tile(state);
        return {fmt::format("THROW {} ONTO {}", name, tile_name(tile)), boulder_sentence(state, tile)};
    }
    case Kind::Barricade:
        return {fmt::format("WALL {}", name), ""};
    default:
        // Lobbing kinds without a case of their own also name the landing tile, while the
        // remaining kinds show only the direction.
        if (lob_kind(bot.kind)) return {fmt::format("LOB {} ONTO {}", name, tile_name(target_tile(state))), ""};
        return {fmt::format("AIMED {}", name), ""};
    }
}

}  // namespace

// The first matching state decides the prompt, from what stops the bot entirely down to the
// details of aiming. The cases that pass false switch off the mode and aim controls in
// order_controls, because the bot has nothing to choose there; the action column with PASS and
// CANCEL stays.
OrderPrompt order_prompt(const State& state, const rules::Bot& bot) {
    if (bot.debuff == rules::Debuff::Frozen) return {"FROZEN", "", false};
    if (bot.debuff == rules::Debuff::Paralyzed) return {"PARALYZED", "", false};
    if (const auto idle = state.idle()) {
        // Any idle reason other than smoke is told as water.
        if (*idle == rules::IdleReason::Smoke) return {"IN SMOKE", "", false};
        return {"IN WATER", "", false};
    }
    if (state.carries_payload()) return {"CARRYING THE PAYLOAD", "It moves 1 tile and cannot act.", false};
    // Comes before the mode check, so during a second action this heading stays the same whether
    // the player is moving or aiming.
    if (state.first_ability) return {fmt::format("SECOND ACTION, AFTER {}", action_name(state.first_ability)), ""};
    if (!state.attack_mode) return {"MOVE", ""};
    const AttackStyle style = attack_style(bot.kind);
    // A burst needs no direction, so it must be answered before the aim checks, which would
    // otherwise ask for one.
    if (style == AttackStyle::Burst) return {"BURST", ""};
    // Call-ins are aimed by picking a tile, so they never reach the direction prompts below.
    if (style == AttackStyle::CallIn) {
        if (const auto tile = target_tile(state)) return {fmt::format("CALL DOWN ON {}", tile->name()), ""};
        return {"PICK A TILE", ""};
    }
    // Nothing is aimed yet. The two kinds that aim along a line or an axis get their own request.
    if (!state.aim_direction && !state.aimed_diagonal) {
        if (bot.kind == Kind::WindTunnel) return {"PICK A ROW OR COLUMN", std::string(PICK_A_LINE)};
        if (bot.kind == Kind::DualCannon) return {"AIM AN AXIS", ""};
        return {"AIM", ""};
    }
    // With no straight direction set, the check above guarantees a diagonal, so it may be
    // dereferenced. When both are set, the straight direction wins.
    if (!state.aim_direction) return {fmt::format("AIMED {}", diagonal_name(*state.aimed_diagonal)), ""};
    return aimed_prompt(state, bot, *state.aim_direction);
}

// Lays out the prompt, the controls and the action buttons side by side and returns the block's
// entity, so the caller can refer to it later.
engine::Entity order_controls(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, const rules::Bot& bot,
                              Fit fit) {
    const OrderPrompt prompt = order_prompt(state, bot);
    const bool roomy = fit.roomy();
    auto made = parent.spawn(block());
    made.with_children([&](engine::ChildSpawner& b) {
        b.spawn(prompt_column()).with_children([&](engine::ChildSpawner& c) { fit.prompt(c, prompt.label, prompt.sentence); });
        ui::Node controls = wrapping_row(10.0f);
        controls.justify = Justify::Start;
        b.spawn(controls).with_children([&](engine::ChildSpawner& r) {
            // Leaves only this row empty. The row node itself and the action column are still
            // built, so a frozen bot can be passed or cancelled.
            if (!prompt.controls) return;
            mode_toggle(r, state.attack_mode, sprites, bot, roomy);
            // Moving is done without further widgets here, so the rest appears only in attack
            // mode.
            if (!state.attack_mode) return;
            const AttackStyle style = attack_style(bot.kind);
            // One aiming widget at most: an axis picker for the DualCannon, a pad with line steps
            // for the WindTunnel, a plain pad for other directed styles. Bursts and call-ins get
            // none, as they take no direction.
            if (bot.kind == Kind::DualCannon) {
                axis_picker(r, state, bot);
            } else if (bot.kind == Kind::WindTunnel) {
                aim_pad(r, state, bot);
                // The line can be shifted only once there is both a direction and a line to shift.
                if (state.aim_direction && state.target_step) line_steps(r, *state.aim_direction, roomy);
            } else if (style != AttackStyle::Burst && style != AttackStyle::CallIn) {
                aim_pad(r, state, bot);
            }
            // target_tile also answers for call-ins, so the style is tested first to keep the
            // distance buttons for lobs.
            if (style == AttackStyle::Lob && target_tile(state)) lob_steps(r, roomy);
            // Offered only when the aim adds up to a complete attack. The RETURN hint is dropped
            // when space is short.
            if (state.aimed_attack())
                button(r, style == AttackStyle::Burst ? "QUEUE BURST" : "QUEUE ATTACK", Action::Queue(), ButtonTone::Primary, 32.0f,
                       roomy ? std::optional<std::string_view>{"RETURN"} : std::nullopt);
        });
        b.spawn(action_column()).with_children([&](engine::ChildSpawner& c) {
            if (state.can_repair()) repair_button(c, sprites);
            // Before the first action the bot can be passed. A pending move is kept by sending
            // MoveOnly, while without one Skip is sent. Once a first action exists, the button
            // instead settles for that one through GiveFirst.
            if (!state.first_ability) {
                if (state.has_pending_move()) pass_button(c, "PASS ACTION", Action::MoveOnly());
                else pass_button(c, "PASS", Action::Skip());
            } else {
                button(c, "ONE ACTION", Action::GiveFirst(), ButtonTone::Secondary, 24.0f);
            }
            button(c, "CANCEL", Action::Cancel(), ButtonTone::Secondary, 24.0f, "ESC");
        });
    });
    // The id stays usable after the builder handle made goes out of scope.
    return made.id();
}

// Draws both modes as segments of one frame and highlights the current one. In tight layouts the
// words and the key hint disappear, but the icons and the bot's speed stay.
void mode_toggle(engine::ChildSpawner& parent, bool attack_mode, const Sprites& sprites, const rules::Bot& bot, bool roomy) {
    ui::Node frame = row(0.0f);
    frame.border = Sides::all(px(2));
    frame.shrink = 0.0f;
    parent.spawn(frame, ui::BorderColor::all(DARK_INK), ui::BorderRadius::all(4.0f), ui::BackgroundColor{DARK_INK.with_alpha(0.6f)})
        .with_children([&](engine::ChildSpawner& f) {
            // false comes first, which puts MOVE to the left of ATTACK.
            for (const bool attack : {false, true}) {
                const bool current = attack == attack_mode;
                const Color ink = current ? CREAM_INK : SAGE_INK;
                ui::Node segment = row(6.0f);
                segment.height = px(28);
                segment.padding = Sides::axes(px(10), px(0));
                segment.justify = Justify::Center;
                // Each segment sets its own mode outright instead of flipping the current one, so
                // clicking the chosen segment asks for the mode already shown.
                f.spawn(segment, ui::BackgroundColor{current ? CHOSEN_MODE : ui::kTransparent}, ui::BorderRadius::all(2.0f), Button{},
                        Action::SetMode(attack ? OrderMode::Attack : OrderMode::Move))
                    .with_children([&](engine::ChildSpawner& s) {
                        icon(s, attack ? sprites.icons.attack : sprites.icons.move, 14.0f);
                        if (roomy) text(s, attack ? "ATTACK" : "MOVE", 13.0f, ink);
                        if (!attack) number(s, fmt::format("{}", bot.speed()), 13.0f, ink);
                    });
            }
            if (roomy) {
                ui::Node key;
                key.padding = Sides::axes(px(6), px(0));
                f.spawn(key).with_children([](engine::ChildSpawner& k) { hud::keycap(k, "SPACE"); });
            }
        });
}

// Returns the pad as rows of cells, where an empty cell is a gap. The compass is turned by an
// eighth: north is at the top right and east at the bottom right, which puts northeast at the
// middle of the right side.
std::vector<std::vector<std::optional<Heading>>> aim_rows(const rules::Pattern& pattern) {
    const auto straight = [](Direction d) { return std::optional<Heading>{Heading{false, static_cast<std::uint8_t>(d)}}; };
    const auto diagonal = [](rules::Diagonal d) { return std::optional<Heading>{Heading{true, static_cast<std::uint8_t>(d)}}; };
    if (!rules::Ability::diagonal_shot(rules::Diagonal::NorthEast).fits(pattern))
        return {{straight(Direction::West), straight(Direction::North)}, {straight(Direction::South), straight(Direction::East)}};
    // A pattern with diagonals but no lanes leaves its corners empty, so only the four diagonal
    // cells can be clicked.
    const auto corner = [&](Direction d) { return pattern.lanes ? straight(d) : std::nullopt; };
    using D = rules::Diagonal;
    return {{corner(Direction::West), diagonal(D::NorthWest), corner(Direction::North)},
            {diagonal(D::SouthWest), std::nullopt, diagonal(D::NorthEast)},
            {corner(Direction::South), diagonal(D::SouthEast), corner(Direction::East)}};
}

void aim_pad(engine::ChildSpawner& parent, const State& state, const rules::Bot& bot) {
    // Both label tables are indexed by the heading's number, so they must keep the order of the
    // Direction and Diagonal enums.
    constexpr std::array<std::string_view, 4> STRAIGHT{"N", "E", "S", "W"};
    constexpr std::array<std::string_view, 4> DIAGONAL{"NE", "SE", "SW", "NW"};
    const Color colour = hud::squad_colour(state, bot.team);
    ui::Node pad = column(3.0f);
    pad.shrink = 0.0f;
    parent.spawn(pad).with_children([&](engine::ChildSpawner& rows) {
        for (const auto& cells : aim_rows(bot.pattern())) {
            rows.spawn(row(3.0f)).with_children([&](engine::ChildSpawner& r) {
                for (const std::optional<Heading>& cell : cells) {
                    ui::Node n = row(3.0f);
                    n.width = px(46);
                    n.height = px(22);
                    n.shrink = 0.0f;
                    // The blank node has the same size as a button, so the cells after it stay in
                    // their columns.
                    if (!cell) {
                        r.spawn(n);
                        continue;
                    }
                    const Heading h = *cell;
                    // Straight and diagonal headings share the numbers 0 to 3, so the flag decides
                    // which aim is compared. Index 1 means E in one table and SE in the other.
                    const bool chosen = h.diagonal
                                            ? state.aimed_diagonal && static_cast<std::uint8_t>(*state.aimed_diagonal) == h.index
                                            : state.aim_direction && static_cast<std::uint8_t>(*state.aim_direction) == h.index;
                    // Applies only to the straight lanes of a Toss bot that is selected and has a
                    // destination. It dims the cell, and the button keeps its action.
                    const bool disabled = bot.kind == Kind::Toss && !h.diagonal && state.selected && state.destination &&
                                          !state.can_aim_lane(static_cast<Direction>(h.index));
                    const float alpha = disabled ? 0.3f : 1.0f;
                    n.justify = Justify::Center;
                    n.border = Sides::all(px(chosen ? 2.0f : 1.0f));
                    const Action action = h.diagonal ? Action::Diagonal(static_cast<rules::Diagonal>(h.index))
                                                     : Action::Direction(static_cast<Direction>(h.index));
                    r.spawn(n, ui::BackgroundColor{(chosen ? DARK_INK : MOSS_GREEN).with_alpha(alpha)},
                            ui::BorderColor::all(chosen ? colour : FAINT_CREAM), ui::BorderRadius::all(3.0f), Button{}, action)
                        .with_children([&](engine::ChildSpawner& c) {
                            // 0.21 is the usual 0.7 times the disabled alpha of 0.3. A chosen cell
                            // keeps a fully opaque marker even when it is disabled.
                            marker(c, bot.kind, h, colour, chosen ? 1.0f : disabled ? 0.21f : 0.7f);
                            // The mask keeps the index within the four labels.
                            text(c, (h.diagonal ? DIAGONAL : STRAIGHT)[h.index & 3], 11.0f, CREAM_INK.with_alpha(alpha));
                        });
                }
            });
        }
    });
}

// Offers two axes instead of four directions, since the bot fires both ways at once. Each button
// sends the first direction of its axis, north or east.
void axis_picker(engine::ChildSpawner& parent, const State& state, const rules::Bot& bot) {
    const Color colour = hud::squad_colour(state, bot.team);
    ui::Node picker = column(3.0f);
    picker.shrink = 0.0f;
    parent.spawn(picker).with_children([&](engine::ChildSpawner& c) {
        for (const Direction axis : {Direction::North, Direction::East}) {
            const auto d = state.aim_direction;
            // The lowest bit of a direction tells its axis: north 0 and south 2 give 0, east 1 and
            // west 3 give 1. An aim of south therefore highlights N-S. This depends on the
            // numbering running clockwise from north.
            const bool chosen = d && (static_cast<int>(*d) & 1) == static_cast<int>(axis);
            ui::Node n = row(3.0f);
            // As wide as two cells of aim_pad with their gap: 46 + 3 + 46 = 95.
            n.width = px(95);
            n.height = px(22);
            n.justify = Justify::Center;
            n.border = Sides::all(px(chosen ? 2.0f : 1.0f));
            c.spawn(n, ui::BackgroundColor{chosen ? DARK_INK : MOSS_GREEN}, ui::BorderColor::all(chosen ? colour : FAINT_CREAM),
                    ui::BorderRadius::all(3.0f), Button{}, Action::Direction(axis))
                .with_children([&](engine::ChildSpawner& b) {
                    marker(b, bot.kind, Heading{false, static_cast<std::uint8_t>(axis)}, colour, chosen ? 1.0f : 0.7f);
                    text(b, axis == Direction::North ? "N\u2013S" : "E\u2013W", 11.0f, CREAM_INK);
                });
        }
    });
}

// Moves the chosen line sideways. A wind blowing east or west runs along a row, which shifts north
// or south; otherwise it runs along a column, which shifts west or east. Step -1 is the north or
// west neighbour, and the action is the same LobStep that lob_steps sends.
void line_steps(engine::ChildSpawner& parent, Direction direction, bool roomy) {
    const bool rows = direction == Direction::East || direction == Direction::West;
    const std::string_view first = rows ? (roomy ? "ROW NORTH" : "ROW N") : (roomy ? "COLUMN WEST" : "COL W");
    const std::string_view second = rows ? (roomy ? "ROW SOUTH" : "ROW S") : (roomy ? "COLUMN EAST" : "COL E");
    parent.spawn(column(3.0f)).with_children([&](engine::ChildSpawner& c) {
        button(c, first, Action::LobStep(-1), ButtonTone::Secondary, 22.0f);
        button(c, second, Action::LobStep(1), ButtonTone::Secondary, 22.0f);
    });
}

// Step 1 lengthens the throw and -1 shortens it. The positive step is on top here, the reverse of
// line_steps.
void lob_steps(engine::ChildSpawner& parent, bool roomy) {
    parent.spawn(column(3.0f)).with_children([&](engine::ChildSpawner& c) {
        button(c, roomy ? "FARTHER" : "FAR", Action::LobStep(1), ButtonTone::Secondary, 22.0f);
        button(c, roomy ? "NEARER" : "NEAR", Action::LobStep(-1), ButtonTone::Secondary, 22.0f);
    });
}

// Built by hand rather than through button, because it has its own colours and a sprite in front
// of the label. It makes no check itself; order_controls adds it only when a repair is possible.
void repair_button(engine::ChildSpawner& parent, const Sprites& sprites) {
    ui::Node n = row(5.0f);
    n.height = px(24);
    n.padding = Sides::axes(px(7), px(0));
    n.border = Sides::all(px(1));
    n.shrink = 0.0f;
    parent.spawn(n, ui::BackgroundColor{REPAIR_FILL}, ui::BorderColor::all(REPAIR_BORDER), ui::BorderRadius::all(3.0f), Button{},
                 Action::Repair())
        .with_children([&](engine::ChildSpawner& b) {
            icon(b, sprites.icons.repair, 12.0f);
            text(b, "REPAIR", 11.0f, CREAM_INK);
            hud::keycap(b, "R");
        });
}

// ---- Deploy, redeploy, ready, upgrade and out of the match --------------------------------

void deploy_controls(engine::ChildSpawner& parent, const State& state, Fit fit) {
    // Names the squad whose turn it is, so players sharing a screen can see who places next.
    const std::string who = state.player(state.match.active_team());
    const std::string label = state.deploy_kind ? fmt::format("{}: PLACE {}", who, rules::name(*state.deploy_kind))
                                                : fmt::format("{}: CHOOSE A BOT TO PLACE", who);
    placement_prompt(parent, state, fit, label, "CONFIRM PLACEMENT");
}

// Shared by deploying and redeploying, which differ only in label and confirm text. Without a
// chosen tile it shows the label with any notice, such as a reason left in State, and no buttons.
// With a tile it adds the tile's name and the buttons to confirm or clear, and the notice is not
// shown.
void placement_prompt(engine::ChildSpawner& parent, const State& state, Fit fit, std::string_view label, std::string_view confirm) {
    if (!state.placement_tile) {
        fit.prompt(parent, label, state.notice.value_or(""));
        return;
    }
    fit.prompt(parent, fmt::format("{} AT {}", label, state.placement_tile->name()), "");
    ui::Node buttons = wrapping_row(8.0f);
    // Takes the full width so that the buttons have a definite line to wrap in.
    buttons.width = percent(100);
    parent.spawn(buttons).with_children([&](engine::ChildSpawner& r) {
        button(r, confirm, Action::ConfirmPlace(), ButtonTone::Primary, 32.0f,
               fit.roomy() ? std::optional<std::string_view>{"RETURN"} : std::nullopt);
        button(r, "CLEAR", Action::ClearPlacement(), ButtonTone::Secondary, 32.0f);
    });
}

engine::Entity redeploy_controls(engine::ChildSpawner& parent, const State& state, std::size_t robot, Fit fit) {
    const rules::Match& m = state.match;
    const std::string label = fmt::format("REDEPLOY {}", robot_name(m, robot));
    std::size_t waiting = 0;
    // Counts every robot that can be redeployed now. NEXT BOT needs at least two, as with one
    // there is nothing to switch to.
    for (std::size_t i = 0; i < m.robots.size(); ++i) waiting += m.can_redeploy(i) ? 1 : 0;
    auto made = parent.spawn(block());
    made.with_children([&](engine::ChildSpawner& b) {
        b.spawn(prompt_column()).with_children([&](engine::ChildSpawner& c) {
            placement_prompt(c, state, fit, label, "CONFIRM REDEPLOY");
        });
        b.spawn(action_column()).with_children([&](engine::ChildSpawner& c) {
            // Undo depends only on undo_offered, so it can appear with or without a chosen tile.
            if (undo_offered(state)) button(c, "UNDO LAST COMMAND", Action::Undo(), ButtonTone::Secondary, 24.0f);
            if (waiting >= 2) button(c, "NEXT BOT", Action::NextBot(), ButtonTone::Secondary, 24.0f, "TAB");
        });
    });
    return made.id();
}

void ready_controls(engine::ChildSpawner& parent, const State& state, Fit fit) {
    // Waiting counts only in online play; elsewhere the text stays EVERY SLOT IS SET.
    const bool ready = state.online && hud::waiting(state);
    parent.spawn(column(3.0f)).with_children([&](engine::ChildSpawner& c) {
        text(c, ready ? "READY" : "EVERY SLOT IS SET", fit.compact ? 13.0f : 15.0f, CREAM_INK);
    });
    parent.spawn(ui::Node{}).with_children([&](engine::ChildSpawner& holder) { hud::ready_button(holder, state); });
}

void out_of_match(engine::ChildSpawner& parent, const State& state, Fit fit) { fit.prompt_row(parent, "OUT OF THE MATCH", state); }

// Being out of the match is checked first, then whether there is a squad to buy for. Either way
// only a prompt is shown, with no ready or upgrade buttons from this function.
void upgrade_controls(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, Fit fit) {
    if (state.out_of_match()) {
        out_of_match(parent, state, fit);
        return;
    }
    const std::optional<rules::Team> squad = state.upgrade_team();
    if (!squad) {
        fit.prompt_row(parent, "UPGRADES", state);
        return;
    }
    parent.spawn(column(3.0f)).with_children([&](engine::ChildSpawner& c) {
        text(c, "BUY UPGRADES", fit.compact ? 13.0f : 15.0f, CREAM_INK);
    });
    ui::Node buttons = wrapping_row(8.0f);
    buttons.width = percent(100);
    // A squad without an entry in the energy list is shown with 0 instead of being read past the
    // end.
    const std::uint32_t energy = *squad < state.match.energy.size() ? state.match.energy[*squad] : 0;
    parent.spawn(buttons).with_children([&](engine::ChildSpawner& r) {
        hud::ready_button(r, state);
        upgrades::upgrade_button(r, sprites, energy, 34.0f);
        if (replay_offered(state)) button(r, "REPLAY LAST ROUND", Action::Replay(), ButtonTone::Secondary, 24.0f);
    });
}

}  // namespace zorv_game::screen::dock
