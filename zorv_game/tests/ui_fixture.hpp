#pragma once
// A headless UI for builder tests: the UI layer without a window, both fonts, one root node
// to build under, and lookups of what the builders spawned once a frame has laid it out.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app.hpp"
#include "engine/commands.hpp"
#include "engine/ui_plugin.hpp"
#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/widgets/tree.hpp"

namespace zorv_game::screen::testing {

struct UiHarness {
    engine::App app;
    engine::Entity root;

    // The ui plugin, a viewport of `window` and the mono font, under a full-size root.
    explicit UiHarness(engine::ui::Vec2 window = {1540, 980});

    engine::World& world() { return app.world(); }

    // Runs the builder on the root's child spawner through a command buffer, then one frame;
    // gives back what the builder returned.
    template <class F>
    decltype(auto) build(F&& builder) {
        engine::CommandQueue queue;
        engine::Commands commands(world(), queue);
        engine::ChildSpawner spawner(commands, root);
        if constexpr (std::is_void_v<std::invoke_result_t<F, engine::ChildSpawner&>>) {
            std::forward<F>(builder)(spawner);
            queue.apply(world());
            app.update();
        } else {
            auto made = std::forward<F>(builder)(spawner);
            queue.apply(world());
            app.update();
            return made;
        }
    }

    std::vector<engine::Entity> children(engine::Entity of) {
        const auto c = world().children(of);
        return {c.begin(), c.end()};
    }
    // The one node the builder put under the root.
    engine::Entity only() {
        const auto c = children(root);
        EXPECT_EQ(c.size(), 1u);
        return c.empty() ? engine::Entity::null() : c.front();
    }
    // Every descendant, parents before children, in child order.
    std::vector<engine::Entity> descendants(engine::Entity of) {
        std::vector<engine::Entity> out;
        for (const engine::Entity c : children(of)) {
            out.push_back(c);
            for (const engine::Entity d : descendants(c)) out.push_back(d);
        }
        return out;
    }
    template <class C>
    std::vector<engine::Entity> with(engine::Entity under) {
        std::vector<engine::Entity> out;
        for (const engine::Entity e : descendants(under))
            if (world().has<C>(e)) out.push_back(e);
        return out;
    }
    template <class C>
    const C& get(engine::Entity e) {
        const C* c = world().get<C>(e);
        EXPECT_NE(c, nullptr);
        static const C none{};
        return c != nullptr ? *c : none;
    }
    // The first text span of a text node.
    const engine::ui::TextSpan& span(engine::Entity e) {
        static const engine::ui::TextSpan none{};
        const auto& t = get<engine::ui::Text>(e);
        EXPECT_EQ(t.spans.size(), 1u);
        return t.spans.empty() ? none : t.spans.front();
    }
    // The text node under the root whose first span reads so.
    engine::Entity text_node(std::string_view label) {
        for (const engine::Entity e : with<engine::ui::Text>(root))
            if (span(e).text == label) return e;
        ADD_FAILURE() << "no text node reads " << label;
        return engine::Entity::null();
    }
    // The text nodes under the root set in that face.
    std::vector<engine::Entity> in_font(engine::ui::FontId font) {
        std::vector<engine::Entity> out;
        for (const engine::Entity e : with<engine::ui::Text>(root))
            if (span(e).font == font) out.push_back(e);
        return out;
    }
    // The button under the root that carries the action.
    engine::Entity button_with(const Action& action) {
        for (const engine::Entity e : with<Button>(root))
            if (const Action* a = world().get<Action>(e); a != nullptr && *a == action) return e;
        ADD_FAILURE() << "no button carries action " << int(action.discriminant());
        return engine::Entity::null();
    }
    // Drawn size in logical px, from the last layout.
    engine::ui::Vec2 size(engine::Entity e) {
        const auto& c = get<engine::ui::ComputedNode>(e);
        return {c.size.x * c.inverse_scale_factor, c.size.y * c.inverse_scale_factor};
    }
    // Left edge of a node in logical px (its global transform maps its centre).
    float left(engine::Entity e) {
        return get<engine::ui::UiGlobalTransform>(e).value.tx - size(e).x / 2.0f;
    }
    float right(engine::Entity e) { return left(e) + size(e).x; }
    // A sprite bank of plain pictures in this harness's stores.
    Sprites placeholder_bank();
    // The first spans of the text nodes under a node, parents before children.
    std::vector<std::string> texts(engine::Entity under) {
        std::vector<std::string> out;
        for (const engine::Entity e : with<engine::ui::Text>(under)) out.push_back(span(e).text);
        return out;
    }
    // The font family behind a font id, as the text layer installed it.
    std::string family(engine::ui::FontId font) {
        return world().resource<engine::ui::TextFonts>().fonts->family(font);
    }
};

}  // namespace zorv_game::screen::testing
