#pragma once
// The match screen of a State in a test window: the start-up sprites, the match's ground, the
// resources the frame's systems read, and the screen spawned under the window's root. The
// caller adds the systems it draws with.

#include "window_fixture.hpp"
#include "zorv_game/screen/audio/audio.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/hud/frame.hpp"
#include "zorv_game/screen/hud/queue.hpp"
#include "zorv_game/screen/core/state.hpp"

namespace zorv_game::screen::testing {

inline void open_match_screen(WindowHarness& window, State state) {
    auto& world = window.world();
    auto& images = world.resource_mut<engine::Assets<engine::Image>>().write();
    world.insert_resource(window.sprites());
    const rules::Match& m = state.match;
    Plateaus plateaus;
    const Plateau ground = plateaus.ground(images, static_cast<std::uint8_t>(m.map), static_cast<std::uint8_t>(m.size.width),
                                           static_cast<std::uint8_t>(m.size.height));
    const std::size_t squads = m.turns.size();
    window.app.insert_resource(std::move(state));
    window.app.init_resource<audio::Mixer>();
    window.app.init_resource<hud::StripWidth>();
    window.app.init_resource<Streams>();
    window.build([&](engine::ChildSpawner& spawner) {
        hud::spawn_screen(spawner.commands(), world.resource<Sprites>(), ground, squads, true);
    });
}

}  // namespace zorv_game::screen::testing
