#include "engine/window_plugin.hpp"

#include <SDL.h>
#include <functional>
#include <gtest/gtest.h>

#include "engine/assets.hpp"

using namespace engine;
using engine::layout::px;

namespace {

ui::Node sized(float w, float h) {
    ui::Node n;
    n.width = px(w);
    n.height = px(h);
    return n;
}

}  // namespace

TEST(UiPlugin, NodesOnEntitiesAreLaidOutStackedAndClipped) {
    App app;
    app.add_plugins(ui::UiPlugin{});
    app.insert_resource(ui::UiViewport{{200, 100}, 2.0f});
    World& w = app.world();
    ui::Node column = sized(50, 20);
    // The clipping root is 50 by 20 while its child is 40 high, so the child overflows and must
    // receive a clip.
    column.overflow_x = layout::Overflow::Clip;
    column.overflow_y = layout::Overflow::Clip;
    column.direction = layout::FlexDirection::Column;
    const Entity root = w.spawn(column, ui::BackgroundColor{ui::kWhite});
    ui::Node tall = sized(50, 40);
    // Without this, the flex column could squeeze the child from 40 to the 20 that its parent has,
    // and nothing would overflow.
    tall.shrink = 0;
    const Entity child = w.spawn(tall);
    const Entity raised = w.spawn(sized(10, 10), ui::GlobalZIndex{3});
    const Entity hidden = w.spawn(sized(10, 10), ui::Visibility::Hidden);
    w.add_child(root, child);
    w.add_child(child, raised);
    w.add_child(root, hidden);
    const Entity loose = w.spawn(ui::BackgroundColor{ui::kWhite});  // no node: not part of the UI

    app.update();

    const auto* computed = w.get<ui::ComputedNode>(child);
    ASSERT_NE(computed, nullptr);
    EXPECT_EQ(computed->size, (ui::Vec2{100, 80}));  // physical px at scale 2
    EXPECT_FLOAT_EQ(computed->inverse_scale_factor, 0.5f);
    // The translation points at the node's centre: it is 100 physical pixels wide and starts at 0,
    // which gives 50.
    EXPECT_EQ(w.get<ui::UiGlobalTransform>(child)->value.tx, 50.0f);
    ASSERT_NE(w.get<ui::CalculatedClip>(child), nullptr);
    // The clip is the root's box in physical pixels, 50 by 20 at scale 2.
    EXPECT_EQ(w.get<ui::CalculatedClip>(child)->clip, (ui::Rect{0, 0, 100, 40}));
    // A clipping node limits its descendants, not itself, so the root has no clip of its own.
    EXPECT_EQ(w.get<ui::CalculatedClip>(root), nullptr);
    EXPECT_FALSE(w.get<ui::InheritedVisibility>(hidden)->visible);
    EXPECT_EQ(w.get<ui::ComputedNode>(loose), nullptr);
    // The global z-index puts raised behind nobody in the list: it comes last, after hidden,
    // although its parent child comes before hidden. A hidden node keeps its place in the stack.
    const std::vector<Entity> stack{root, child, hidden, raised};
    EXPECT_EQ(w.resource<ui::UiStack>().nodes, stack);

    // Turning the clip off removes the computed clip.
    w.get_mut<ui::Node>(root)->overflow_x = layout::Overflow::Visible;
    w.get_mut<ui::Node>(root)->overflow_y = layout::Overflow::Visible;
    app.update();
    // The component has to go away, not just grow, since a stale clip would still cut the child.
    EXPECT_EQ(w.get<ui::CalculatedClip>(child), nullptr);
}

TEST(UiPlugin, RootsGoToTheirCameraTarget) {
    App app;
    app.add_plugins(ui::UiPlugin{});
    World& w = app.world();
    auto& images = w.resource_mut<Assets<Image>>().get();
    auto& settings = w.resource_mut<render::ImageSettingsTable>().get();
    const auto target = render::add_render_target(images, settings, 64, 32);
    const Entity camera = w.spawn(ui::Camera{0, true, ui::kTransparent, target, 2.0f});
    ui::Node full;
    full.width = layout::percent(100);
    full.height = layout::percent(100);
    // Both roots ask for 100 percent of their target, so the computed size tells which target a
    // root was laid out against.
    const Entity scene = w.spawn(full, ui::UiTargetCamera{camera});
    const Entity hud = w.spawn(full);
    app.update();
    // Computed sizes are physical pixels, so the scene fills the 64 by 32 image exactly.
    EXPECT_EQ(w.get<ui::ComputedNode>(scene)->size, (ui::Vec2{64, 32}));
    // Without a UiTargetCamera the root falls back to the window, whose size here is the default
    // one because no UiViewport was inserted.
    EXPECT_EQ(w.get<ui::ComputedNode>(hud)->size, (ui::Vec2{1280, 720}));
    EXPECT_EQ(w.resource<ui::UiFrame>().frame.placed[0].target, 1u);
}

// An update whose inputs are all as the last one's keeps its frame and its version, however a
// value was changed: these changes go through Mut without marking it.
TEST(UiPlugin, AFrameKeepsItsVersionUntilAnythingTheUpdateReadsChanges) {
    App app;
    app.add_plugins(ui::UiPlugin{});
    app.insert_resource(ui::UiViewport{{200, 100}, 1.0f});
    World& w = app.world();
    const Entity root = w.spawn(sized(100, 40), ui::BackgroundColor{ui::kWhite});
    const Entity label = w.spawn(ui::Node{}, ui::Text::plain("AB", 10, ui::kWhite));
    w.add_child(root, label);
    const auto version = [&] { return w.resource<ui::UiFrame>().frame.version; };
    const auto width = [&](Entity e) { return w.get<ui::ComputedNode>(e)->size.x; };
    app.update();
    std::uint64_t last = version();
    // A built frame has a version other than 0.
    EXPECT_NE(last, 0u);
    app.update();
    EXPECT_EQ(version(), last);

    // Taken before the cases run, as the text case compares the label's new width with this one.
    const float label_width = width(label);
    Entity added;
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> check;
    };
    // The cases run in this order on one app and add up: the final width of 240 is the 120 set by
    // the first case times the new scale of 2. The colour and removal cases have no size to check,
    // so the version alone must show them.
    const Case cases[] = {
        {"a node's width", [&] { w.get_mut<ui::Node>(root)->width = px(120); }, [&] { EXPECT_EQ(width(root), 120); }},
        {"a text", [&] { w.get_mut<ui::Text>(label)->spans[0].text = "ABCD"; },
         [&] { EXPECT_GT(width(label), label_width); }},
        {"a colour", [&] { w.get_mut<ui::BackgroundColor>(root)->color = ui::Color::srgb(0, 0, 0); }, [] {}},
        {"a new child",
         [&] {
             // The entity is stored outside the lambda so that the check, which runs after the
             // update, can look it up.
             added = w.spawn(sized(10, 10));
             w.add_child(root, added);
         },
         [&] { EXPECT_EQ(width(added), 10); }},
        {"a component taken off", [&] { w.remove<ui::BackgroundColor>(root); }, [] {}},
        {"the window's size", [&] { app.insert_resource(ui::UiViewport{{300, 100}, 2.0f}); },
         [&] { EXPECT_EQ(width(root), 240); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        app.update();
        EXPECT_NE(version(), last);
        c.check();
        last = version();
        // A second update with nothing changed must keep the new version; otherwise a version that
        // rises on each update would pass the check above.
        app.update();
        EXPECT_EQ(version(), last);
    }
}

TEST(WindowPlugin, InputArrivesAsMessagesInOrderWithKeyStates) {
    App app;
    app.add_plugins(DefaultPlugins{});
    World& w = app.world();
    // Events go straight into the translator, so the test needs no real input; begin_frame comes
    // before the feeding and end_batch closes it, before the app update reads the result.
    auto& t = w.resource_mut<InputQueue>()->translator;
    t.begin_frame();
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 5;
    move.motion.y = 6;
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 1.0f;
    t.feed(move);
    t.feed(press);
    t.feed(wheel);
    t.end_batch();

    std::vector<std::size_t> kinds;
    std::size_t keyboard = 0, wheels = 0;
    // The system reads the same input in two ways: once as a single ordered stream of window
    // events, and once as separate messages by type. Each reader has its own position, so reading
    // one takes nothing from the others.
    app.add_systems(Update, [&](MessageReader<input::WindowEvent> events, MessageReader<input::KeyboardInput> keys,
                                MessageReader<input::MouseWheel> turns) {
        // The index of the variant identifies the kind of event without unpacking it.
        for (const auto& e : events.read()) kinds.push_back(e.index());
        keyboard += keys.read().size();
        wheels += turns.read().size();
    });
    app.update();
    EXPECT_EQ(kinds, (std::vector<std::size_t>{0, 4, 5}));  // cursor, key, wheel
    EXPECT_EQ(keyboard, 1u);
    EXPECT_EQ(wheels, 1u);
    // The key state is updated in the same app update that delivers the message, so just_pressed
    // is already true.
    EXPECT_TRUE(w.resource<Keys>().just_pressed(input::Key::Escape));
    EXPECT_EQ(w.resource<PrimaryWindow>().physical_cursor(), (ui::Vec2{5, 6}));
}

TEST(UiLayer, LayoutIsReusedOnlyWhileItsInputsAreEqual) {
    ui::Node row = sized(200, 20);
    ui::Node box = sized(30, 10);
    ui::Node label;
    ui::Text text = ui::Text::plain("AB", 10, ui::kWhite);
    // Elements refer to each other by index, and parent and children must agree. They hold
    // pointers to the nodes and the text, so these locals must outlive the runs, and editing one
    // changes the input of the next run.
    std::vector<ui::Element> e(3);
    e[0].node = &row;
    e[0].children = {1, 2};
    e[1].parent = 0;
    e[1].node = &box;
    e[2].parent = 0;
    e[2].node = &label;
    e[2].text = &text;
    int measured = 0;
    const ui::TextMeasure measure = [&](const ui::Text& t, std::optional<float>, layout::Space, float) {
        ++measured;
        // A character is 6 px wide, so "AB" takes 12 and "ABCD" takes 24.
        return layout::Size{static_cast<float>(t.spans[0].text.size()) * 6, 10};
    };
    const ui::Target targets[] = {{{400, 300}, 1.0f}};
    ui::LayoutCache cache;
    ui::Frame frame;

    ui::run(e, targets, measure, frame, &cache);
    EXPECT_GT(measured, 0);
    // The label follows the box in the row, so its left edge sits at the box's width, 30.
    EXPECT_EQ(frame.placed[2].box.min_x, 30);

    measured = 0;
    // Scrolling moves boxes without resizing them, so the cached layout holds and no text is
    // measured.
    e[0].scroll.x = 5;  // placement only
    ui::run(e, targets, measure, frame, &cache);
    EXPECT_EQ(measured, 0);

    // The element still points at the same node, so the cache has to notice the changed value;
    // comparing addresses would leave the label at 30.
    box.width = px(50);  // a style
    ui::run(e, targets, measure, frame, &cache);
    EXPECT_EQ(frame.placed[2].box.min_x, 50);

    measured = 0;
    text.spans[0].text = "ABCD";  // a text
    ui::run(e, targets, measure, frame, &cache);
    EXPECT_GT(measured, 0);
    EXPECT_EQ(frame.placed[2].computed.size.x, 24);

    // A new font can change what measure returns while nodes and texts stay equal, which comparing
    // the inputs can't reveal, so the cache has to be dropped by hand.
    cache.invalidate();  // a font came in
    measured = 0;
    ui::run(e, targets, measure, frame, &cache);
    EXPECT_GT(measured, 0);
}

// Texts wrap at the width they are given; each text is measured once per width and room
// within a pass, and two texts never share a result.
TEST(UiLayer, TextsAreMeasuredOncePerWidthAndKeepTheirOwnSizes) {
    ui::Node column = sized(300, 200);
    column.direction = layout::FlexDirection::Column;
    ui::Node row = sized(40, 100);
    // Start alignment keeps the text at its own height; stretching would give it the row's 100 and
    // hide the measured 60.
    row.align_items = layout::Align::Start;
    const ui::Node plain;
    ui::Text a, b;
    a.spans.push_back({"A", ui::FontId{0}, 10, ui::kWhite});
    // Both texts have the same style and length, so a result stored under the wrong text would go
    // unnoticed but for the doubled height that measure gives b.
    b.spans.push_back({"B", ui::FontId{0}, 10, ui::kWhite});
    std::vector<ui::Element> e(4);
    e[0].node = &column;
    e[0].children = {1, 2};
    e[1].node = &plain;
    e[1].text = &a;
    e[1].parent = 0;
    e[2].node = &row;
    e[2].children = {3};
    e[2].parent = 0;
    e[3].node = &plain;
    e[3].text = &b;
    e[3].parent = 2;

    struct Call {
        const ui::Text* text;
        std::optional<float> width;
        layout::Space space;
    };
    std::vector<Call> calls;
    // 100 px of words, 10 px a line, wrapped at the width offered.
    auto measure = [&](const ui::Text& t, std::optional<float> w, layout::Space ws, float) {
        calls.push_back({&t, w, ws});
        // A known width wins, then a definite space; otherwise the room is practically unlimited.
        float room = w ? *w : ws.kind == layout::Space::Kind::Definite ? ws.value : 1e9f;
        // For min-content the widest unbreakable piece is taken as 20 px, which is also the lower
        // bound below.
        if (ws.kind == layout::Space::Kind::MinContent && !w) room = 20;
        const float width = std::min(100.0f, std::max(room, 20.0f));
        // At 40 px, 100 px of words need three lines, 30 px high, and b's factor doubles that to
        // 60.
        return layout::Size{width, 10.0f * std::ceil(100.0f / width) * (&t == &b ? 2.0f : 1.0f)};
    };
    // No cache is passed, so repeated measuring has to be avoided within the single pass.
    const auto frame = ui::run(e, std::vector<ui::Target>{{{300, 200}, 1.0f}}, measure);
    // The column stretches the first text to its full 300, although its words fill just 100 of
    // them on one line.
    EXPECT_FLOAT_EQ(frame.placed[1].computed.size.x, 300);
    EXPECT_FLOAT_EQ(frame.placed[1].computed.size.y, 10);
    EXPECT_FLOAT_EQ(frame.placed[3].computed.size.x, 40);
    EXPECT_FLOAT_EQ(frame.placed[3].computed.size.y, 60);
    // Compares each pair of calls once; the same text may be measured again if the width or the
    // space differs.
    for (std::size_t i = 0; i < calls.size(); ++i)
        for (std::size_t j = i + 1; j < calls.size(); ++j)
            EXPECT_FALSE(calls[i].text == calls[j].text && calls[i].width == calls[j].width &&
                         calls[i].space == calls[j].space)
                << "measured twice: call " << i << " and " << j;
}
