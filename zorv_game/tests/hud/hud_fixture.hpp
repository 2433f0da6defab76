#pragma once
// The match screen's frame laid out without a window, with the panel rebuild running each
// frame on the State, the mixer and the strip width.

#include <utility>

#include "../match_fixture.hpp"
#include "../ui_fixture.hpp"
#include "zorv_game/screen/hud/frame.hpp"

namespace zorv_game::screen::testing {

struct HudScreen : UiHarness {
    engine::Entity screen{};

    explicit HudScreen(State state, engine::ui::Vec2 window = {1540, 980}) : UiHarness(window) {
        world().insert_resource(placeholder_bank());
        app.insert_resource(std::move(state));
        app.init_resource<audio::Mixer>();
        app.init_resource<hud::StripWidth>();
        app.add_systems(engine::Update, hud::refresh_panels);
        open();
    }

    // Spawns a frame for the live match, as the page switch does, and runs a frame.
    void open() {
        const rules::Match& m = world().resource<State>().match;
        const Plateau ground{{}, static_cast<std::uint8_t>(m.size.width), static_cast<std::uint8_t>(m.size.height),
                             static_cast<std::uint8_t>(m.map)};
        engine::CommandQueue queue;
        engine::Commands commands(world(), queue);
        screen = hud::spawn_screen(commands, world().resource<Sprites>(), ground, m.turns.size(), false);
        queue.apply(world());
        app.update();
    }

    // Whether a text node of the screen reads so.
    bool shows(std::string_view label) {
        for (const engine::Entity e : with<engine::ui::Text>(screen))
            if (span(e).text == label) return true;
        return false;
    }

    State& state() { return world().resource_mut<State>().write(); }

    template <class Marker>
    std::vector<engine::Entity> panels() {
        std::vector<engine::Entity> out;
        for (const engine::Entity e : descendants(screen))
            if (world().has<Marker>(e)) out.push_back(e);
        return out;
    }
    template <class Marker>
    engine::Entity panel() {
        const auto all = panels<Marker>();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? engine::Entity::null() : all.front();
    }
    // The panel's content, to tell a rebuild (new entities) from none.
    template <class Marker>
    std::vector<engine::Entity> content() {
        return children(panel<Marker>());
    }
};

}  // namespace zorv_game::screen::testing
