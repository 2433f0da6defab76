#pragma once
// How figures move while an event plays: the attacker's pose or travel, a struck piece's hit
// reaction (recoil, shake, slide, toss arc, sinking, falling, fading), a repaired robot's hop
// and nodes shown only during a window of the volley clock. Staging inserts the component
// when the figure is built; animate_attack recomputes every transform from the clock.

#include <cstdint>

#include "engine/commands.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/pictures/effect.hpp"
#include "zorv_game/screen/combat/staged.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen::combat {

struct Lunge {
    bool travels = false;  // dash or charge instead of a pose in place
    Vec2 travel{};         // px from where the figure stands to where the travel ends
    Vec2 facing{};         // unit screen vector of the attack, or zero
    rules::UnitKind kind{};
    friend bool operator==(const Lunge&, const Lunge&) = default;
};

enum class Ending : std::uint8_t { Sinks, Falls, None };

struct HitReaction {
    Vec2 from{};    // struck cell relative to the final cell
    Vec2 via{};     // intermediate cell of a two-gust push, else zero
    Vec2 recoil{};  // displacement at the hit
    float hit_at = 0.0f;
    float slide_at = 0.0f;
    float slide_seconds = 0.16f;  // also the return from `via`
    float return_at = 0.0f;
    float arc = 0.0f;  // toss height, 0 for none
    float settle_at = 0.0f;
    Ending ending = Ending::None;
    bool shake = false;
    bool fade = false;
    friend bool operator==(const HitReaction&, const HitReaction&) = default;
};

struct Mending {
    std::uint8_t value = 0;
    friend bool operator==(Mending, Mending) = default;
};

// Visible only while start <= K < end.
struct Cue {
    float start = 0.0f, end = 0.0f;
    friend bool operator==(Cue, Cue) = default;
};

struct Performers {
    using Params = engine::Params<
        engine::Query<const Lunge&, engine::ui::UiTransform&>,
        engine::Query<const HitReaction&, engine::ui::UiTransform&, engine::Without<Lunge>, engine::Without<Effect>,
                      engine::Without<Mending>>,
        engine::Query<const Mending&, engine::ui::UiTransform&>,
        engine::Query<const Cue&, engine::ui::Visibility&, engine::Without<Effect>>,
        engine::Query<const Effect&, engine::ui::ImageNode&, engine::ui::Visibility&, engine::ui::UiTransform&>>;
    engine::Query<const Lunge&, engine::ui::UiTransform&> lunges;
    engine::Query<const HitReaction&, engine::ui::UiTransform&, engine::Without<Lunge>, engine::Without<Effect>,
                  engine::Without<Mending>>
        reactions;
    engine::Query<const Mending&, engine::ui::UiTransform&> mendings;
    engine::Query<const Cue&, engine::ui::Visibility&, engine::Without<Effect>> cues;
    engine::Query<const Effect&, engine::ui::ImageNode&, engine::ui::Visibility&, engine::ui::UiTransform&> effects;
};

// Inserts the unit's motion, if any; true when the unit is staged (drawn as staged).
bool stage_unit(engine::EntityCommands& figure, const State& state, rules::Unit unit);
// Inserts a terrain piece's hit reaction once the blow on it has landed.
void stage_terrain(engine::EntityCommands& figure, const State& state, const StagedTerrain& record);
// The reaction of a piece to a strike, with no ending, a shake when it took damage and no fade.
HitReaction reaction(const Volley& volley, const AttackEvent& strike, const Piece& piece, Pos struck, Pos final_cell,
                     std::int32_t damage);

// The transforms of the figures at K; only the outcome of one frame is computed here.
struct Pose {
    Vec2 translation{};
    Vec2 scale{1.0f, 1.0f};
    friend bool operator==(Pose, Pose) = default;
};
Pose lunge_at(const Lunge& lunge, float k);
Pose reaction_at(const HitReaction& reaction, float k);
Pose mending_at(float k);
// K stepped down to twelfths of a second.
float stepped(float k);

void animate_attack(engine::Res<State> state, Performers performers);

}  // namespace zorv_game::screen::combat
