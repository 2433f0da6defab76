/*
 * Builds the replay bar from the State's playback: a caption row, an optional summary line, a
 * strip of round segments and a row of buttons. caption() puts into words the step that led to the
 * state being shown. The bar only reads the playback; its segments and buttons carry Actions, and
 * State::control_replay() applies the replay ones. The code relies on steps[i] leading from
 * states[i] to states[i + 1], so the step behind the shown state is at index - 1.
 */
#include <fmt/format.h>

#include "engine/text_case.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/core/names.hpp"
#include "zorv_game/screen/replay/replay.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::replay {
namespace {

namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::px;

constexpr ui::Color kPast = READY_GREEN.with_alpha(0.55f);
constexpr ui::Color kSegmentEdge = DARK_INK.with_alpha(0.6f);
// Indexed by Playback::speed, and must keep the same order as the factors in speed_for(), or the
// button would show a speed other than the one applied.
constexpr std::string_view kSpeeds[] = {"1X", "2X", "4X"};

ui::Node full_row(float gap) {
    ui::Node n;
    n.width = percent(100);
    n.direction = engine::layout::FlexDirection::Row;
    n.align_items = engine::layout::Align::Center;
    n.column_gap = px(gap);
    return n;
}

void label(engine::ChildSpawner& parent, std::string text, float size, ui::Color colour, ui::FontId font) {
    parent.spawn(ui::Node{}, ui::Text::plain(std::move(text), size, colour, font));
}

std::string actor(const State& s, const Step& step) {
    // A step without a team gets an empty name. A team with no stored name is numbered from one,
    // so team 0 reads "SQUAD 1".
    if (!step.team) return "";
    const std::size_t t = *step.team;
    if (t < s.names.size() && !s.names[t].empty()) return s.names[t];
    return fmt::format("SQUAD {}", t + 1);
}

}  // namespace

std::string caption(const State& s) {
    // The caller must have checked that a playback exists, as controls() does; it is dereferenced
    // here without a test.
    const Playback& p = *s.playback;
    // State 0 has no step before it, so this return also keeps the index - 1 reads below in range.
    if (p.index == 0) return "THE MATCH BEGINS";
    const Step& step = p.steps[p.index - 1];
    // The robot is looked up in the state before the step. At index 3 that is steps[2] with
    // states[2].
    const rules::Match& before = p.states[p.index - 1];
    // The robot number comes from the recorded command, so it is checked against the list before
    // use; a missing or too large one leaves the name empty.
    const bool names_robot = step.robot && *step.robot < before.robots.size();
    const std::string robot = names_robot ? robot_name(before, *step.robot) : std::string();
    const std::string who = actor(s, step);
    const std::string_view kind = step.kind;
    if (kind == "act") return "THE ROUND'S ACTIONS PLAY";
    if (kind == "pass") return fmt::format("{} PASSES", who);
    if (kind == "undo") return fmt::format("{} TAKES BACK A COMMAND", who);
    if (kind == "place") return fmt::format("{} DEPLOYS {}", who, robot);
    if (kind == "order") return fmt::format("{} ORDERS {}", who, robot);
    if (kind == "upgrade") {
        // The default kind is only a filler: without a named robot no node is looked up, and the
        // caption returns before the kind is used for a title.
        const rules::Kind robot_kind = names_robot ? before.robots[*step.robot].kind : rules::Kind{};
        const auto node = names_robot && step.upgrade ? zorv_rules::wire::upgrade_node(robot_kind, *step.upgrade)
                                                      : std::nullopt;
        if (!node) return fmt::format("{} UPGRADES {}", who, robot);
        return fmt::format("{} UPGRADES {}: {}", who, robot, engine::text::to_upper(rules::node(robot_kind, *node).title));
    }
    if (kind == "surrender") return "THE LAST PLAYER SURRENDERS";
    // Here the state after the step is read, because the caption announces the round that the step
    // opened.
    if (kind == "next_round") return fmt::format("ROUND {} BEGINS", p.states[p.index].round);
    // Any other kind is shown as its own words, so "some_kind" would read "SOME KIND".
    std::string words(kind);
    std::replace(words.begin(), words.end(), '_', ' ');
    return engine::text::to_upper(words);
}

void controls(engine::ChildSpawner& parent, const State& s, std::uint8_t compact) {
    if (!s.playback) return;
    const Playback& p = *s.playback;
    // Only the value 1 selects the narrow layout, which shrinks the caption and drops the summary
    // and key hints.
    const bool narrow = compact == 1;

    parent.spawn(full_row(8)).with_children([&](engine::ChildSpawner& row) {
        hud::chip(row, "REPLAY", GOLD_INK);
        ui::Node holder;
        holder.grow = 1.0f;
        // With no minimum width the holder can shrink below its text, so a long caption is clipped
        // and does not push the step counter out of the row.
        holder.min_width = px(0);
        holder.overflow_x = holder.overflow_y = engine::layout::Overflow::Clip;
        row.spawn(holder).with_children([&](engine::ChildSpawner& inside) {
            label(inside, caption(s), narrow ? 14.0f : 16.0f, CREAM_INK, DISPLAY_FONT);
        });
        label(row, "STEP", 11.0f, SAGE_INK, DISPLAY_FONT);
        // The total counts steps, one fewer than the states: five states run from "0 / 4" to "4 /
        // 4".
        label(row, fmt::format("{} / {}", p.index, p.states.size() - 1), 13.0f, CREAM_INK, MONO_FONT);
    });

    if (p.index > 0 && p.steps[p.index - 1].summary && !narrow) {
        ui::Node line;
        line.width = percent(100);
        parent.spawn(line).with_children([&](engine::ChildSpawner& inside) {
            label(inside, *p.steps[p.index - 1].summary, 12.0f, SAGE_INK, DISPLAY_FONT);
        });
    }

    ui::Node strip = full_row(2);
    strip.height = px(12);
    // Overrides the centring from full_row() so the segments fill the strip's height.
    strip.align_items = engine::layout::Align::Stretch;
    const std::uint32_t last = p.states.back().round;
    const std::uint32_t current = p.states[p.index].round;
    parent.spawn(strip).with_children([&](engine::ChildSpawner& row) {
        // Round 0 has a segment too, so a last round of 3 makes four. With round 2 shown, 0 and 1
        // take the past colour, 2 is gold and 3 is moss green. Pressing one asks for that round's
        // first state.
        for (std::uint32_t r = 0; r <= last; ++r) {
            ui::Node segment;
            segment.grow = 1.0f;
            segment.height = percent(100);
            segment.border = engine::layout::Sides::all(px(1));
            const ui::Color fill = r == current ? GOLD_INK : r < current ? kPast : MOSS_GREEN;
            row.spawn(segment, ui::BackgroundColor{fill}, ui::BorderColor::all(kSegmentEdge), ui::BorderRadius::all(2.0f),
                      Button{}, Action::ReplayToRound(r));
        }
    });

    parent.spawn(full_row(6)).with_children([&](engine::ChildSpawner& row) {
        using hud::ButtonTone;
        const auto button = [&](std::string_view text, const Action& action, ButtonTone tone,
                                std::optional<std::string_view> key) {
            hud::spawn_button(row, text, std::nullopt, action, tone, key, 28.0f);
        };
        button("<<", Action::ReplayRound(-1), ButtonTone::Secondary, std::nullopt);
        button("<", Action::ReplayStep(-1), ButtonTone::Secondary, std::nullopt);
        // The label names what a press will do, so it reads "PAUSE" while the replay runs.
        button(p.playing ? "PAUSE" : "PLAY", Action::ReplayPlay(), ButtonTone::Primary,
               narrow ? std::nullopt : std::optional<std::string_view>("SPACE"));
        button(">", Action::ReplayStep(1), ButtonTone::Secondary, std::nullopt);
        button(">>", Action::ReplayRound(1), ButtonTone::Secondary, std::nullopt);
        // The remainder keeps the index inside the three labels.
        button(kSpeeds[p.speed % 3], Action::ReplaySpeed(), ButtonTone::Secondary, std::nullopt);
        // The empty growing node takes up the spare width and pushes the exit button to the far
        // end.
        ui::Node spacer;
        spacer.grow = 1.0f;
        row.spawn(spacer);
        button("EXIT REPLAY", Action::ExitToMenu(), ButtonTone::Secondary,
               narrow ? std::nullopt : std::optional<std::string_view>("ESC"));
    });
}

}  // namespace zorv_game::screen::replay
