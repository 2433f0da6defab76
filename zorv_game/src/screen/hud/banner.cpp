/*
 * Builds the turn banner shown during a match and the panel shown when it ends. banner_face
 * reduces the match phase to a tab index, title, subtitle and colour, which are the values
 * turn_banner draws. end_panel stacks the title, the reason from victory_reason, one score_display
 * per squad, online rewards and two exit buttons. The functions read the State and spawn child
 * nodes but keep nothing between calls.
 */
#include "zorv_game/screen/hud/banner.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "zorv_game/screen/combat/staged.hpp"
#include "zorv_game/screen/widgets/controls.hpp"

namespace zorv_game::screen::hud {
namespace ui = engine::ui;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;
using rules::Phase;

namespace {

// Text spawned at the pixel size given, not through the kit's one-pixel step.
engine::EntityCommands plain(engine::ChildSpawner& parent, std::string label, float size, Color colour,
                             ui::FontId font = DISPLAY_FONT) {
    return parent.spawn(ui::Node{}, ui::Text::plain(std::move(label), size, colour, font));
}

// The gap is set on the axis the children run along: column_gap for a row, row_gap otherwise.
// Children are centred across that axis unless the caller changes align_items afterwards.
ui::Node flex(FlexDirection direction, float gap) {
    ui::Node n;
    n.direction = direction;
    n.align_items = Align::Center;
    if (direction == FlexDirection::Row) n.column_gap = px(gap);
    else n.row_gap = px(gap);
    return n;
}

ui::Node box(float width, float height) {
    ui::Node n;
    n.width = px(width);
    n.height = px(height);
    // Without this a crowded row could squeeze the box below the size asked for. Boxes with one
    // zero side also serve as spacers.
    n.shrink = 0.0f;
    return n;
}

// The order matters: banner_face returns indexes 0 to 3 into this list, and turn_banner compares
// them with the loop index.
constexpr std::array<std::string_view, 4> TABS{"DEPLOY", "COMMAND", "ACT", "UPGRADE"};

void tab(engine::ChildSpawner& row, std::string_view label, bool lit) {
    ui::Node n;
    n.padding = Sides::axes(px(6), px(2));
    // The 2 px edge is present on unlit tabs too, only transparent, so lighting a tab does not
    // shift the row.
    n.border = {px(0), px(0), px(0), px(2)};
    row.spawn(n, ui::BorderColor::all(lit ? GOLD_INK : ui::kTransparent)).with_children([&](engine::ChildSpawner& t) {
        text(t, label, 11.0f, lit ? GOLD_INK : SAGE_INK.with_alpha(0.6f));
    });
}

// Spawned hidden and with empty text. tick_turn_clock finds it by its TurnClock marker, then fills
// in the seconds and turns the display on while a deadline applies.
void turn_clock(engine::ChildSpawner& pill) {
    ui::Node n;
    n.padding = Sides::axes(px(7), px(1));
    n.border = Sides::all(px(1));
    n.display = engine::layout::Display::None;
    pill.spawn(n, ui::Text::plain("", 14.0f, CREAM_INK, MONO_FONT), TurnClock{}, ui::BackgroundColor{DARK_INK.with_alpha(0.4f)},
               ui::BorderColor::all(SAGE_INK.with_alpha(0.6f)), ui::BorderRadius::all(8.0f));
}

// The second number of "ACTION {} OF {}" is the round's queued actions; the first is 1 until
// one has resolved.
std::string action_count(const rules::Match& match) {
    const std::size_t queued = match.actions.size();
    if (queued == 0) return "NO ACTIONS QUEUED";
    // The cap keeps the first number from passing the second: with 3 queued, resolution 0 gives 1,
    // 2 gives 2 and 5 gives 3.
    const std::size_t done = match.resolution == 0 ? 1 : std::min(match.resolution, queued);
    return fmt::format("ACTION {} OF {}", done, queued);
}

// Coins are shown only above zero, but a rating change of zero still counts as a result and
// appears as "+0" in green. With neither present, no row is spawned, so the panel gets no empty
// gap.
void rewards(engine::ChildSpawner& panel, const online::OnlineMatch& online, const Sprites& sprites) {
    const bool coins = online.coins && *online.coins > 0;
    if (!coins && !online.rating_change) return;
    panel.spawn(flex(FlexDirection::Row, 8.0f)).with_children([&](engine::ChildSpawner& row) {
        if (coins) {
            plain(row, fmt::format("+{}", *online.coins), 25.0f, GOLD_INK, MONO_FONT);
            icon(row, sprites.icons.coin, 22.0f);
        }
        if (const auto change = online.rating_change) {
            // Separates the two rewards: with the row's 8 px gap on both sides, the coin icon and
            // the rating stand 8 + 14 + 8 = 30 px apart.
            row.spawn(box(14.0f, 0.0f));
            const Color colour = *change >= 0 ? READY_GREEN : SALMON;
            plain(row, fmt::format("{:+}", *change), 25.0f, colour, MONO_FONT);
            plain(row, "RATING", 16.0f, colour);
        }
    });
}

struct Exits {
    std::string_view first;
    Action first_action;
    std::string_view second;
    Action second_action;
};

// The first row that applies; lobby matches are asked before matchmaking ones.
Exits exits(const State& state) {
    // Must come before the online test. playback_state clears online, so a replay would otherwise
    // be offered "NEW MATCH".
    if (state.playback) return {"WATCH AGAIN", Action::ReplayPlay(), "EXIT REPLAY", Action::ExitToMenu()};
    if (!state.online) return {"NEW MATCH", Action::Restart(), "EXIT TO MAIN MENU", Action::ExitToMenu()};
    // Leaving a lobby match carries the same label as the other exits but sends ExitLobby rather
    // than ExitToMenu.
    if (state.online->lobby_match)
        return {"RETURN TO LOBBY", Action::ReturnToLobby(), "EXIT TO MAIN MENU", Action::ExitLobby()};
    if (state.online->matchmaking)
        return {"RETURN TO MATCHMAKING", Action::Matchmaking(), "EXIT TO MAIN MENU", Action::ExitToMenu()};
    return {"NEW MATCH", Action::Restart(), "EXIT TO MAIN MENU", Action::ExitToMenu()};
}

}  // namespace

// A squad without a scheme of its own gets the first default scheme, so the index never runs past
// the list.
ColorScheme squad_scheme(const State& state, rules::Team squad) {
    return squad < state.schemes.size() ? state.schemes[squad] : default_schemes(1).front();
}

// Takes the primary colour of the squad's scheme at full opacity, with a fixed fallback when the
// squad has none.
Color squad_colour(const State& state, rules::Team squad) {
    if (squad >= state.schemes.size()) return FALLBACK_PRIMARY;
    const auto& rgb = state.schemes[squad].primary.rgb;
    return Color::srgb(rgb[0], rgb[1], rgb[2], 1.0f);
}

// The first member is the tab to light, matching TABS; a finished match returns nullopt there so
// no tab is lit. Deploy and Command are coloured for the acting squad, while phases shared by all
// squads use neutral colours.
BannerFace banner_face(const State& state) {
    const rules::Match& m = state.match;
    // Kept as a lambda so the active team is asked for only in the two phases that name one.
    const auto acting = [&] { return m.active_team(); };
    switch (m.phase) {
    case Phase::Deploy:
        return {0, fmt::format("{} DEPLOYS", state.player(acting())), "", squad_colour(state, acting())};
    case Phase::Command:
        return {1, fmt::format("{} COMMANDS", state.player(acting())), m.must_redeploy() ? "REDEPLOY FIRST" : "",
                squad_colour(state, acting())};
    case Phase::AwaitAct:
        // Someone already out of the match is told so here and in Upgrade, rather than being shown
        // a prompt for the players still in it.
        if (state.out_of_match()) return {2, "OUT OF THE MATCH", "THE MATCH PLAYS ON", SAGE_INK};
        return {2, "ORDERS LOCKED", "READY TO ACT", GOLD_INK};
    case Phase::Resolving:
        return {2, state.restore ? "REPLAYING LAST ROUND" : "ACTING", action_count(m), GOLD_INK};
    case Phase::Upgrade:
        if (state.out_of_match()) return {3, "OUT OF THE MATCH", "THE MATCH PLAYS ON", SAGE_INK};
        return {3, "UPGRADES", fmt::format("+{} ENERGY EACH", 1), GOLD_INK};
    // Leaves the switch for the winner or draw text below.
    case Phase::Finished:
        break;
    }
    if (m.winner) return {std::nullopt, fmt::format("{} WINS", state.player(*m.winner)), "", squad_colour(state, *m.winner)};
    return {std::nullopt, "DRAW", "", READY_GREEN};
}

void turn_banner(engine::ChildSpawner& panel, std::optional<std::uint8_t> lit, Color colour, std::string_view title,
                 std::string_view subtitle, const rules::Match& match, const State& state) {
    panel.spawn(flex(FlexDirection::Row, 2.0f)).with_children([&](engine::ChildSpawner& row) {
        // An empty lit must be tested before it is read; it then leaves all four tabs unlit.
        for (std::size_t i = 0; i < TABS.size(); ++i) tab(row, TABS[i], lit && *lit == i);
    });
    ui::Node pill = flex(FlexDirection::Row, 10.0f);
    pill.padding = Sides::axes(px(12), px(5));
    pill.border = Sides::all(px(2));
    panel.spawn(pill, ui::BackgroundColor{colour.with_alpha(0.16f)}, ui::BorderColor::all(colour), ui::BorderRadius::all(16.0f))
        .with_children([&](engine::ChildSpawner& inside) {
            inside.spawn(box(8.0f, 8.0f), ui::BackgroundColor{colour}, ui::BorderRadius::all(4.0f));
            plain(inside, std::string(title), 18.0f, colour);
            if (!subtitle.empty()) plain(inside, std::string(subtitle), 12.0f, CREAM_INK.with_alpha(0.75f));
            // The countdown exists only for online matches in the Command phase, the same phase
            // tick_turn_clock requires before it shows the pill.
            if (match.phase == Phase::Command && state.online) turn_clock(inside);
        });
}

// Draws the mode's marker followed by the squad's score, all scaled from z. At z = 24 the square
// side is 31.2 px, the tower is 31.2 * 64 / 80 = 24.96 px wide, and the number is set at size 25.
void score_display(engine::ChildSpawner& row, const State& state, const Sprites& sprites, rules::Team squad, float z) {
    const float side = 1.3f * z;
    const SquadLook look{squad_scheme(state, squad), 1.0f, 0};
    switch (state.match.mode) {
    case rules::Mode::CaptureTheFlag:
        sprites.flag.spawn(row, look, box(side, side));
        break;
    case rules::Mode::AreaCapture:
        row.spawn(box(0.75f * z, 1.36f * z), ui::ImageNode{sprites.area_pennants[0].front()})
            .with_children([&](engine::ChildSpawner& marker) {
                ui::Node fill;
                // Absolute placement lays the tinted image over the whole base pennant without
                // taking up space of its own.
                fill.position = engine::layout::PositionType::Absolute;
                fill.width = percent(100);
                fill.height = percent(100);
                marker.spawn(fill, ui::ImageNode{.image = sprites.area_pennants[1].front(), .tint = state.second_creature_color});
            });
        break;
    case rules::Mode::TowerDefense:
        sprites.tower.spawn(row, look, box(side * 64.0f / 80.0f, side));
        break;
    case rules::Mode::Payload:
        row.spawn(box(side, side), ui::ImageNode{sprites.payload});
        break;
    case rules::Mode::Elimination:
        icon(row, sprites.icons.attack, z);
        break;
    }
    // The score comes from combat::staged_score rather than straight from the match, so it follows
    // whatever that function reports for this State.
    plain(row, fmt::format("{}", combat::staged_score(state, squad)), z + 1.0f, squad_colour(state, squad), MONO_FONT);
}

// The title and colour are supplied by the caller, while scores, rewards and exits are worked out
// here from the match and State.
void end_panel(engine::ChildSpawner& veil, std::string_view title, Color colour, const rules::Match& match,
               const State& state, const Sprites& sprites) {
    ui::Node layout = flex(FlexDirection::Column, 10.0f);
    layout.padding = Sides::axes(px(40), px(24));
    const Panel panel = panel_with(layout, ui::BorderColor::all(colour));
    veil.spawn(panel.node, panel.fill, panel.borders, panel.radius, panel.shadow).with_children([&](engine::ChildSpawner& p) {
        plain(p, "MATCH OVER", 14.0f, GOLD_INK);
        plain(p, std::string(title), 41.0f, colour);
        plain(p, victory_reason(match), 13.0f, SAGE_INK);
        ui::Node scores = flex(FlexDirection::Row, 22.0f);
        // Replaces the centring set by flex, so the squad columns share one height.
        scores.align_items = Align::Stretch;
        scores.margin.top = px(4);
        p.spawn(scores).with_children([&](engine::ChildSpawner& row) {
            // The number of entries in turns decides how many squads are listed, and the index
            // doubles as the squad's team value.
            for (std::size_t i = 0; i < match.turns.size(); ++i) {
                const auto squad = static_cast<rules::Team>(i);
                row.spawn(flex(FlexDirection::Column, 2.0f)).with_children([&](engine::ChildSpawner& column) {
                    // The gap scales with the score size passed below: 0.2 * 24 = 4.8 px. Change
                    // both together.
                    column.spawn(flex(FlexDirection::Row, 0.2f * 24.0f)).with_children([&](engine::ChildSpawner& score) {
                        score_display(score, state, sprites, squad, 24.0f);
                    });
                    plain(column, state.player(squad), 12.0f, squad_colour(state, squad));
                });
            }
        });
        // A replay has no online part, so watching one again never repeats the rewards.
        if (state.online) rewards(p, *state.online, sprites);
        p.spawn(box(0.0f, 6.0f));
        const Exits e = exits(state);
        p.spawn(flex(FlexDirection::Row, 12.0f)).with_children([&](engine::ChildSpawner& buttons) {
            spawn_button(buttons, e.first, std::nullopt, e.first_action, ButtonTone::Primary, std::nullopt, 44.0f);
            spawn_button(buttons, e.second, std::nullopt, e.second_action, ButtonTone::Secondary, std::nullopt, 44.0f);
        });
    });
}

// Words the target once for the endings that mention it: no set score gives "THE SCORE TO WIN", 1
// gives "1 POINT" and 3 gives "3 POINTS".
std::string victory_reason(const rules::Match& match) {
    const auto b = match.settings.score_to_win;
    const std::string target = !b ? "THE SCORE TO WIN" : *b == 1 ? "1 POINT" : fmt::format("{} POINTS", *b);
    const std::uint32_t r = match.round;
    const bool won = match.winner.has_value();
    // A match without a recorded ending is worded as last squad standing.
    switch (match.ending.value_or(rules::Ending::LastStanding)) {
    case rules::Ending::LastStanding:
        return fmt::format("LAST SQUAD STANDING IN ROUND {}", r);
    case rules::Ending::NoneStanding:
        return fmt::format("NO SQUAD LEFT STANDING IN ROUND {}", r);
    case rules::Ending::Points:
        // For a target of 3 reached in round 5, a winner gives "FIRST TO 3 POINTS, IN ROUND 5" and
        // no winner gives "TIED AT 3 POINTS, IN ROUND 5".
        return won ? fmt::format("FIRST TO {}, IN ROUND {}", target, r) : fmt::format("TIED AT {}, IN ROUND {}", target, r);
    case rules::Ending::RoundLimit:
        return won ? fmt::format("MOST POINTS AFTER ROUND {}", r) : fmt::format("TIED ON POINTS AFTER ROUND {}", r);
    case rules::Ending::Stalemate:
        return won ? fmt::format("NO SQUAD COULD STILL REACH {}; MOST POINTS IN ROUND {}", target, r)
                   : fmt::format("NO SQUAD COULD STILL REACH {}; TIED IN ROUND {}", target, r);
    case rules::Ending::Surrender:
        return fmt::format("THE LAST PLAYER SURRENDERED IN ROUND {}", r);
    }
    // Reached only by an ending value outside the cases above; the panel then gets an empty
    // reason.
    return {};
}

}  // namespace zorv_game::screen::hud
