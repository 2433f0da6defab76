/*
 * Builds the settings sidebar and stores the choices tied to a player's profile. The sidebar's
 * controls carry actions, and the Navigation methods here change the local profile and send a job
 * with the new values. AI defaults travel as small indices that serve as label positions, enum
 * values and positions in the tables of stored names, so all of these must keep the same order.
 * Without a profile, the AI rows are left out and both save methods do nothing.
 */
#include "zorv_game/screen/title/settings.hpp"

#include <array>
#include <string_view>

#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/hud/menu.hpp"
#include "zorv_game/screen/hud/pickers.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/title/navigation.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::title {

namespace ui = engine::ui;
using engine::layout::FlexDirection;
using engine::layout::px;
using engine::layout::Sides;

namespace {

// The position is cast straight to rules::Difficulty, so reordering the labels would make a button
// pick a different level from the one it shows.
constexpr std::array<std::string_view, 3> kDifficultyLabels = {"NOVICE", "INTERMEDIATE", "EXPERT"};
constexpr std::array<std::string_view, 2> kSquadLabels = {"USE MY SQUAD", "USE A RANDOM SQUAD"};

void heading(engine::ChildSpawner& parent, std::string_view label) { text(parent, label, 14.0f, GOLD_INK); }

// Exactly one button is highlighted while selected is below N; a larger value would highlight
// none. The plain function pointer means pick cannot capture anything and must build its action
// from the index alone.
template <std::size_t N>
void choice_row(engine::ChildSpawner& parent, std::string_view label, const std::array<std::string_view, N>& options,
                std::size_t selected, Action (*pick)(std::size_t)) {
    ui::Node column;
    column.direction = FlexDirection::Column;
    column.row_gap = px(6);
    parent.spawn(column).with_children([&](engine::ChildSpawner& inside) {
        text(inside, label, 11.0f, SAGE_INK);
        ui::Node row;
        row.column_gap = px(8);
        inside.spawn(row).with_children([&](engine::ChildSpawner& buttons) {
            for (std::size_t i = 0; i < N; ++i)
                hud::spawn_button(buttons, options[i], std::nullopt, pick(i),
                                  i == selected ? hud::ButtonTone::Primary : hud::ButtonTone::Secondary, std::nullopt,
                                  30.0f);
        });
    });
}

Action pick_difficulty(std::size_t i) { return Action::PickDefaultDifficulty(static_cast<rules::Difficulty>(i)); }
// Index 0, the player's own squad, gives false and index 1 gives true.
Action pick_squad(std::size_t i) { return Action::PickDefaultSquad(i != 0); }

}  // namespace

// A difficulty that is missing or does not parse reads as 1, INTERMEDIATE. For the squad only the
// exact text "own" gives 0; everything else, an empty text included, counts as random.
AiDefaults ai_defaults(const zorv_server_api::Profile& profile) {
    const auto difficulty = zorv_rules::wire::parse_optional_difficulty(profile.defaultAiDifficulty);
    return {difficulty ? static_cast<std::uint8_t>(*difficulty) : std::uint8_t{1},
            profile.defaultAiSquad == "own" ? std::uint8_t{0} : std::uint8_t{1}};
}

engine::Entity settings_sidebar(engine::ChildSpawner& parent, const audio::Mixer& mixer, const online::Online& online,
                                const demo::Demo& demo, const device::BoardLabels& labels) {
    ui::Node layout;
    layout.width = px(360);
    layout.direction = FlexDirection::Column;
    layout.padding = Sides::all(px(16));
    layout.row_gap = px(10);
    auto root = hud::spawn_panel(parent, layout, PANEL_BEVEL);
    root.with_children([&](engine::ChildSpawner& inside) {
        hud::spawn_button(inside, "BACK", std::nullopt, Action::ExitToMenu(), hud::ButtonTone::Secondary, "ESC", 36.0f);
        heading(inside, "AUDIO");
        hud::volume_sliders(inside, mixer);
        heading(inside, "INTERFACE");
        // Shown as ticked when there is no profile to ask.
        hud::checkbox(inside, "SHOW TUTORIAL", !online.profile || online.profile->showTutorial,
                      Action::ToggleShowTutorial());
        hud::checkbox(inside, "AUTOPLAY ON HOME SCREEN", demo.switched_on, Action::ToggleAutoplay());
        hud::checkbox(inside, "SHOW ROW/COLUMN LABELS", labels.shown, Action::ToggleBoardLabels());
        // Leaves only the lambda, so the panel with the audio and interface parts is still built
        // and returned.
        if (!online.profile) return;
        const AiDefaults current = ai_defaults(*online.profile);
        heading(inside, "AI DEFAULTS");
        choice_row(inside, "DIFFICULTY", kDifficultyLabels, current.difficulty, pick_difficulty);
        choice_row(inside, "SQUAD", kSquadLabels, current.squad, pick_squad);
    });
    return root.id();
}

// An empty argument keeps the current choice: with {1, 1} stored, passing difficulty 2 and no
// squad gives {2, 1}. Values that are passed must be valid positions in the name tables, as they
// are used as indices unchecked.
void Navigation::save_ai_defaults(std::optional<std::uint8_t> difficulty, std::optional<std::uint8_t> squad) {
    if (!online->profile) return;
    const AiDefaults current = ai_defaults(*online->profile);
    const AiDefaults next{difficulty.value_or(current.difficulty), squad.value_or(current.squad)};
    // Comes before write(), so picking the active choice again neither marks the session changed
    // nor sends a job.
    if (next == current) return;
    auto& session = online.write();
    // The local profile changes before the job is sent, so a sidebar built afterwards shows the
    // new choice without waiting for an answer.
    session.profile->defaultAiDifficulty = std::string(online::kDifficultyNames[next.difficulty]);
    session.profile->defaultAiSquad = std::string(zorv_server_api::kAiSquadTexts[next.squad]);
    session.send(online::Job{online::Job::SaveAiDefaults{session.profile->id,
                                                         static_cast<zorv_server_api::AiSquad>(next.squad),
                                                         static_cast<online::AiDifficulty>(next.difficulty)}});
}

void Navigation::toggle_show_tutorial() {
    if (!online->profile) return;
    auto& session = online.write();
    // Flipped first, because the job below reads the new value back from the profile.
    session.profile->showTutorial = !session.profile->showTutorial;
    session.send(online::Job{online::Job::SaveTutorialChoice{session.profile->id, session.profile->showTutorial}});
}

}  // namespace zorv_game::screen::title
