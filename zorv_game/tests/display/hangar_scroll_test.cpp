// The hangar's BOTS page with every robot kind in the roster, in a window the roster overruns:
// the wheel over the roster brings its last robot into view, where the pointer's hit test finds
// its row and choosing it keeps the roster where it was. Writes hangar_scrolled.png.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "window_fixture.hpp"
#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/board/pointer.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"
#include "zorv_game/screen/hangar/layout.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/widgets/scroll.hpp"
#include "zorv_rules/rules/catalogue.hpp"

namespace zorv_game::screen {
namespace {

namespace api = zorv_server_api;
namespace ui = engine::ui;

// Where the test points, and what the pointer's hit test found there.
struct Probe {
    ui::Vec2 at{};
    std::optional<Action> found;
};

void probe(PointerTargets targets, engine::ResMut<Probe> probe) {
    const auto hit = targets.button_at(probe->at);
    probe.write().found = hit ? std::optional(hit->second) : std::nullopt;
}

struct Box {
    float top, bottom;
};

Box box_of(engine::World& world, engine::Entity e) {
    const auto& node = *world.get<ui::ComputedNode>(e);
    const float centre = world.get<ui::UiGlobalTransform>(e)->value.ty;
    return {centre - node.size.y / 2.0f, centre + node.size.y / 2.0f};
}

TEST(HangarScrollPicture, TheLastRobotOfTheRosterScrollsIntoViewAndIsChosen) {
    testing::WindowHarness window(1540, 980);
    ASSERT_TRUE(window.opened());
    auto& world = window.world();
    const Sprites sprites = window.sprites();
    api::Hangar record;
    for (std::size_t k = 0; k < rules::kKinds; ++k) {
        const rules::Kind kind{static_cast<std::uint8_t>(k)};
        api::BotDefinition d;
        d.id = std::string(rules::wire_name(kind));
        d.name = std::string(rules::name(kind));
        d.stars = 1.0 + static_cast<double>(k % 5);
        d.health = 3;
        d.move = 3;
        d.attack.damage = 1;
        record.catalog.push_back(d);
        if (k % 3 == 0) {
            api::Bot owned;
            owned.definitionId = d.id;
            owned.id = "bot-" + d.id;
            record.bots.push_back(owned);
        }
    }
    auto session = online::Online::for_tests();
    session.online.hangar = record;
    account::Form form;
    hangar::Hangar page;

    world.init_resource<scroll::MenuScrolled>();
    window.app.insert_resource(title::Screen::Hangar);
    window.app.insert_resource(page);
    window.app.init_resource<Probe>();
    window.app.add_systems(engine::Update, engine::chain(scroll::scroll_menus, probe));
    const auto build = [&] {
        world.despawn_descendants(window.root);
        window.build([&](engine::ChildSpawner& screen) {
            hangar::hangar_card(screen, form, session.online, page, sprites, true, 2);
        });
    };
    // The lowest roster row: the last robot in the shown order.
    const auto last_row = [&]() -> std::pair<engine::Entity, std::size_t> {
        std::pair<engine::Entity, std::size_t> lowest{engine::Entity::null(), 0};
        float bottom = 0.0f;
        for (auto [e, action] : engine::query<engine::Entity, const Action&>(world))
            if (action.variant == ActionVariant::HangarBot && box_of(world, e).bottom > bottom) {
                bottom = box_of(world, e).bottom;
                lowest = {e, action.index()};
            }
        return lowest;
    };
    const auto roster = [&] {
        for (auto [e, column] : engine::query<engine::Entity, const scroll::MenuScroll&>(world))
            if (column.slot == 0) return e;
        return engine::Entity::null();
    };
    build();
    window.app.update();
    window.app.update();
    const auto [row, index] = last_row();
    ASSERT_NE(row, engine::Entity::null());
    ASSERT_NE(roster(), engine::Entity::null());
    EXPECT_GT(box_of(world, row).top, box_of(world, roster()).bottom) << "out of view before scrolling";

    // The pointer moved over the roster and the wheel turned well past the end, as the window
    // hands them on.
    auto& input = world.resource_mut<engine::InputQueue>().get().translator;
    input.begin_frame();
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    const auto& column_at = world.get<ui::UiGlobalTransform>(roster())->value;
    motion.motion.x = static_cast<int>(column_at.tx);
    motion.motion.y = 600;
    input.feed(motion);
    testing::wheel_down(input, 80);
    input.end_batch();
    window.app.update();
    world.resource_mut<engine::InputQueue>().get().translator.begin_frame();
    window.app.update();
    EXPECT_GT(world.resource<scroll::MenuScrolled>().offsets[0], 0.0f);
    const Box shown = box_of(world, row);
    const Box column = box_of(world, roster());
    EXPECT_GE(shown.top, column.top);
    EXPECT_LE(shown.bottom, column.bottom) << "the last robot is in view";

    // The pointer's hit test, clip and all, finds the last robot's row there.
    const auto& centre = world.get<ui::UiGlobalTransform>(row)->value;
    world.resource_mut<Probe>().get().at = {centre.tx, centre.ty};
    window.app.update();
    const std::optional<Action> found = world.resource<Probe>().found;
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, Action::HangarBot(index));

    // Chosen: the page is rebuilt with it selected and the roster keeps its place.
    page.selected = found->index();
    world.resource_mut<hangar::Hangar>().get() = page;
    build();
    window.app.update();
    const auto [chosen, chosen_index] = last_row();
    EXPECT_EQ(chosen_index, index);
    EXPECT_LE(box_of(world, chosen).bottom, box_of(world, roster()).bottom) << "still in view after the rebuild";
    const testing::Picture picture = window.capture("hangar_scrolled.png");
    ASSERT_FALSE(picture.rgba.empty());
}

}  // namespace
}  // namespace zorv_game::screen
