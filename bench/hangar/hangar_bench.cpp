// The BOTS page rebuilt as on every selection and edit: the card with its 39-row roster, the
// selected robot's details and upgrade tree, laid out once.

#include <benchmark/benchmark.h>

#include "engine/app.hpp"
#include "engine/assets.hpp"
#include "engine/commands.hpp"
#include "engine/ui_plugin.hpp"
#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/widgets/tree.hpp"
#include "zorv_rules/rules/catalogue.hpp"

namespace {

namespace api = zorv_server_api;
namespace rules = zorv_rules::rules;
using namespace zorv_game::screen;

constexpr std::size_t KINDS = 39;

api::Hangar full_catalogue() {
    api::Hangar h;
    for (std::size_t i = 0; i < KINDS; ++i) {
        const auto kind = static_cast<rules::Kind>(i);
        api::BotDefinition d;
        d.id = std::string(rules::wire_name(kind));
        d.name = d.id;
        d.stars = 0.5 * static_cast<double>(1 + i % 10);
        d.health = 3 + static_cast<std::int32_t>(i % 4);
        d.move = 2 + static_cast<std::int32_t>(i % 3);
        d.attack.damage = 1 + static_cast<std::int32_t>(i % 3);
        d.attack.pattern.type = "line";
        if (i % 3 != 0) d.price = 100 * static_cast<std::int32_t>(i);
        h.catalog.push_back(d);
        if (i % 2 == 0) {
            api::Bot b;
            b.definitionId = d.id;
            h.bots.push_back(b);
        }
    }
    return h;
}

void HangarBotsPage(benchmark::State& state) {
    engine::App app;
    app.add_plugins(engine::ui::UiPlugin{});
    app.insert_resource(engine::ui::UiViewport{{1540, 980}, 1.0f});
    add_mono_font(app.world().resource_mut<engine::Assets<engine::Font>>().get());
    Sprites sprites;
    sprites.icons.symbols = tree::Symbols::draw(app.world().resource_mut<engine::Assets<engine::Image>>().write());
    auto made = online::Online::for_tests();
    made.online.profile = api::Profile{};
    made.online.profile->handle = "Rook";
    made.online.hangar = full_catalogue();
    account::Form form;
    hangar::load_profile(form, made.online);
    hangar::Hangar page;
    page.selected = 0;  // owned, so its upgrade tree shows
    engine::ui::Node screen;
    screen.width = engine::layout::percent(100);
    screen.height = engine::layout::percent(100);
    std::size_t nodes = 0;  // laid out a frame
    for (auto _ : state) {
        const engine::Entity root = app.world().spawn(screen);
        engine::CommandQueue queue;
        engine::Commands commands(app.world(), queue);
        engine::ChildSpawner spawner(commands, root);
        hangar::hangar_card(spawner, form, made.online, page, sprites, true, 2);
        queue.apply(app.world());
        // A page built anew is laid out and its text measured again: the layout kept from an
        // identical tree must not stand in for that work.
        if (auto* frame = app.world().get_resource<engine::ui::UiFrame>()) frame->layout_cache.invalidate();
        app.update();
        nodes = app.world().resource<engine::ui::UiFrame>().elements.size();
        app.world().despawn_descendants(root);
        app.world().despawn(root);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(HangarBotsPage)->Unit(benchmark::kMicrosecond);

}  // namespace
