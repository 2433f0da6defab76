/*
 * Builds the match HUD's top bar and the contents of its menu box. match_bar puts the toggle
 * button beside three rows of match facts, and match_menu fills the box with either the normal
 * menu or the leave confirmation, as state.surrender_asked decides. Nothing here changes the
 * match: the buttons carry an Action, and the builders read State, Match and Mixer through const
 * references. Several child lambdas capture locals by reference, so with_children has to run them
 * before the builder returns.
 */
#include "zorv_game/screen/hud/menu.hpp"

#include <fmt/format.h>

#include <array>

#include "zorv_game/screen/widgets/slider.hpp"

namespace zorv_game::screen::hud {
namespace {

namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;

constexpr Color MENU_RIM{0.3f, 0.27f, 0.17f, 1.0f};
constexpr Color MENU_BARS{0.24f, 0.2f, 0.1f, 1.0f};

// Indexed by the numeric value of match.mode, so the order here has to follow the mode enum in the
// rules.
constexpr std::array<std::string_view, 5> kModeNames{"ELIMINATION", "CAPTURE THE FLAG", "AREA CAPTURE",
                                                     "TOWER DEFENSE", "PAYLOAD"};

ui::Node line(float gap) {
    ui::Node n;
    n.align_items = engine::layout::Align::Center;
    n.column_gap = px(gap);
    return n;
}

// Where leaving goes: a confirmation when leaving surrenders, a lobby exit once a lobby match
// has finished, otherwise straight out.
Action exit_action(const State& state, bool lobby) {
    // A lobby match that can still be surrendered goes on to the plain exit below, because
    // match_menu gives lobbies a separate SURRENDER item.
    if (state.can_surrender() && !lobby) return Action::Surrender();
    if (lobby) return state.match.phase == rules::Phase::Finished ? Action::ExitLobby() : Action::ExitToMenu();
    return Action::ExitToMenu();
}

}  // namespace

void menu_button(engine::ChildSpawner& parent) {
    ui::Node n;
    n.width = px(32);
    n.height = px(30);
    n.border = Sides::all(px(2));
    n.direction = engine::layout::FlexDirection::Column;
    n.justify = engine::layout::Justify::Center;
    n.align_items = engine::layout::Align::Center;
    // Three 2 px bars with two 4 px gaps make a stack 14 px high, centred in the 30 px button.
    n.row_gap = px(4);
    parent
        .spawn(n, ui::BackgroundColor{GOLD_INK}, ui::BorderColor::all(MENU_RIM), ui::BorderRadius::all(3.0f), Button{},
               Action::ToggleMenu())
        .with_children([](engine::ChildSpawner& bars) {
            for (int i = 0; i < 3; ++i) {
                ui::Node bar;
                bar.width = px(16);
                bar.height = px(2);
                bars.spawn(bar, ui::BackgroundColor{MENU_BARS});
            }
        });
}

void menu_item(engine::ChildSpawner& parent, std::string_view label, const Action& action, Color colour) {
    ui::Node n;
    n.width = percent(100);
    n.height = px(34);
    n.padding = Sides::axes(px(10), px(0));
    n.border = Sides::all(px(1));
    n.align_items = engine::layout::Align::Center;
    parent.spawn(n, ui::BackgroundColor{MOSS_GREEN}, PANEL_BEVEL, ui::BorderRadius::all(3.0f), Button{}, action)
        .with_children([&](engine::ChildSpawner& inside) { text(inside, label, 13.0f, colour); });
}

void volume_sliders(engine::ChildSpawner& parent, const audio::Mixer& mixer) {
    const auto percent_of = [](std::int32_t level) { return fmt::format("{}%", level * 10); };
    const std::pair<std::string_view, std::int32_t> rows[] = {{"MUSIC", mixer.music}, {"SOUND EFFECTS", mixer.effects}};
    for (const auto& [caption, level] : rows) {
        slider::Slider s;
        s.label = std::string(caption);
        // Levels run from 0 to 10, which gives eleven stops. percent_of shows level 7 as 70%.
        for (std::int32_t v = 0; v <= 10; ++v) s.stops.push_back(v);
        s.format = percent_of;
        // The caption text picks the setter, so rewording MUSIC in rows but not here would send
        // both sliders to SetEffects.
        s.action = caption == "MUSIC" ? slider::MakeAction(Action::SetMusic) : slider::MakeAction(Action::SetEffects);
        s.value = level;  // widened from the mixer's signed byte
        std::move(s).spawn(parent);
    }
}

void match_bar(engine::ChildSpawner& bar, const rules::Match& match) {
    menu_button(bar);
    ui::Node column;
    // Lets the column shrink below the width of its text when the bar is narrow.
    column.min_width = px(0);
    column.direction = engine::layout::FlexDirection::Column;
    column.row_gap = px(2);
    bar.spawn(column).with_children([&](engine::ChildSpawner& rows) {
        rows.spawn(line(6)).with_children([&](engine::ChildSpawner& r) {
            // The return leaves only this row's lambda, so the mode and score rows are still built
            // before the battle.
            if (match.round == 0) {
                text(r, "PRE-BATTLE", 14.0f, CREAM_INK);
                return;
            }
            text(r, "ROUND", 14.0f, CREAM_INK);
            // Only the round is padded: round 3 with a limit of 12 reads 03 / 12, and without a
            // limit just 03.
            std::string round = fmt::format("{:02}", match.round);
            if (match.settings.round_limit) round += fmt::format(" / {}", *match.settings.round_limit);
            number(r, round, 15.0f, CREAM_INK);
        });
        rows.spawn(line(6)).with_children([&](engine::ChildSpawner& r) {
            // The modulo keeps the index inside the table, so a mode value of 5 would show the
            // first name instead of reading past the end.
            text(r, kModeNames[static_cast<std::size_t>(match.mode) % kModeNames.size()], 10.0f, SAGE_INK);
            if (match.area) number(r, fmt::format("{0}\u00d7{0}", match.area->size), 10.0f, GOLD_INK);
        });
        rows.spawn(line(6)).with_children([&](engine::ChildSpawner& r) {
            if (match.settings.score_to_win) {
                text(r, "FIRST TO", 10.0f, SAGE_INK);
                number(r, fmt::format("{}", *match.settings.score_to_win), 11.0f, GOLD_INK);
            } else {
                text(r, "NO SCORE TO WIN", 10.0f, SAGE_INK);
            }
            if (match.settings.respawns) text(r, "RESPAWNS ON", 10.0f, SAGE_INK);
        });
    });
}

void match_menu(engine::ChildSpawner& box, const State& state, bool lobby, bool matchmaking, const audio::Mixer& mixer) {
    if (state.surrender_asked) {
        // Lobby is tested before matchmaking, and a match that is neither gets the Tutorial
        // wording. Each std::pair deduces to two const char pointers, so the three branches share
        // one type although their texts differ in length.
        const auto [title, explanation] =
            lobby ? std::pair{"SURRENDER?",
                              "AI players take over your squads, and the match plays on without you. Your match "
                              "history records a surrender."}
            : matchmaking ? std::pair{"LEAVE THE MATCH?",
                                      "Leaving surrenders the match. An AI player takes over your squad, and your "
                                      "match history records a surrender."}
                          : std::pair{"LEAVE THE TUTORIAL?",
                                      "Leaving surrenders the Tutorial, and your match history records it."};
        text(box, title, 11.0f, GOLD_INK);
        text(box, explanation, 13.0f, CREAM_INK);
        menu_item(box, "SURRENDER", Action::ConfirmSurrender(), SALMON);
        menu_item(box, "KEEP PLAYING", Action::KeepPlaying(), CREAM_INK);
        return;
    }
    text(box, "MENU", 11.0f, SAGE_INK);
    volume_sliders(box, mixer);
    // Outside a lobby this item would be a duplicate, since exit_action already turns the exit
    // item into Surrender while surrendering is possible.
    if (state.can_surrender() && lobby) menu_item(box, "SURRENDER", Action::Surrender(), SALMON);
    menu_item(box, state.playback ? "EXIT REPLAY" : "EXIT TO MAIN MENU", exit_action(state, lobby), CREAM_INK);
}

}  // namespace zorv_game::screen::hud
