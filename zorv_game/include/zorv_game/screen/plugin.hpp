#pragma once
// The one game plugin: every shared resource, the game messages, the start-up chain and the
// one ordered per-frame sequence of all game systems, with the conditions that gate its groups.

#include "engine/app.hpp"
#include "zorv_game/screen/match/demo.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/core/screen.hpp"

namespace zorv_game::screen {

struct GamePlugin {
    void build(engine::App& app) const;
};

// The eight game messages, as the plugin registers them.
void add_messages(engine::App& app);

// The run conditions, as plain questions; the page groups stand with the page.
namespace when {
// The demonstration is on, its page is shown and the State holds it.
bool demonstration(const demo::Demo& demo, title::Screen page, const State& state);
// Before Upgrade; in Upgrade only with the recording set-up; never once finished.
bool demo_may_act(const State& state, bool setup_active);
}  // namespace when

bool match_screen(engine::Res<title::Screen> page);
bool menus(engine::Res<title::Screen> page);
bool demonstration(engine::Res<demo::Demo> demo, engine::Res<title::Screen> page, engine::Res<State> state);
bool demo_may_act(engine::Res<State> state);

namespace replay {
// The clock's relative speed: 1, 2 or 4 by the playback's speed on the Replay page, else 1.
float speed_for(title::Screen page, const State& state);
void apply_speed(engine::Res<title::Screen> page, engine::Res<State> state, engine::ResMut<engine::Time> time);
}  // namespace replay

}  // namespace zorv_game::screen
