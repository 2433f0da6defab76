/*
 * Sets up the harness's app with the UI plugin, a fixed viewport and the mono font, and spawns the
 * root that builders fill.
 */
#include "ui_fixture.hpp"

#include "engine/assets.hpp"
#include "placeholder_bank.hpp"

namespace zorv_game::screen::testing {

UiHarness::UiHarness(engine::ui::Vec2 window) {
    app.add_plugins(engine::ui::UiPlugin{});
    app.insert_resource(engine::ui::UiViewport{window, 1.0f});
    add_mono_font(world().resource_mut<engine::Assets<engine::Font>>().get());
    engine::ui::Node full;
    full.width = engine::layout::percent(100);
    full.height = engine::layout::percent(100);
    // Keeps built children from being stretched, so a measured size is their own.
    full.align_items = engine::layout::Align::Start;
    root = world().spawn(full);
}

Sprites UiHarness::placeholder_bank() {
    return placeholder_sprites(world().resource_mut<engine::Assets<engine::Image>>().write());
}

}  // namespace zorv_game::screen::testing
