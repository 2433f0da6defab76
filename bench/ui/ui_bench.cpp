// Layout and drawing of a 3,000-node tree, the size of a full match screen: a 14 by 14 board
// of absolutely placed tiles, markers, pips and figures with badges, and HUD panels of rows
// with text, icons and buttons (about 1.7 screens of covered area).
// The drawing benchmark needs a display (run it under xvfb-run for Mesa's software renderer).

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <deque>
#include <memory>

#include "engine/assets.hpp"
#include "engine/fonts.hpp"
#include "engine/render.hpp"
#include "engine/window.hpp"

using namespace engine;
using engine::layout::px;

namespace {

struct Screen {
    std::deque<ui::Node> nodes;
    std::deque<ui::Text> texts;
    std::vector<ui::Element> elements;
    ui::BackgroundColor fill{ui::Color::srgb(0.094f, 0.239f, 0.216f)};
    ui::BorderColor bevel{ui::Color::srgb(1, 0.95f, 0.8f, 0.16f), ui::Color::srgb(0, 0, 0, 0.4f),
                          ui::Color::srgb(0, 0, 0, 0.4f), ui::Color::srgb(1, 0.95f, 0.8f, 0.16f)};
    ui::BorderRadius radius = ui::BorderRadius::all(4);
    ui::BoxShadow shadow{ui::Color::srgb(0.035f, 0.1f, 0.09f, 0.7f), 0, 3, 0, 0};
    ui::ImageNode tile, figure, accent, marker, pip;
    std::vector<std::uint32_t> sparks;
    std::uint32_t board = 0;

    // Moves every spark by the same step, as a frame of a playing effect does.
    void move_sparks(float dx, float dy) {
        for (const auto id : sparks) {
            auto& node = nodes[id];
            node.inset.left = px(node.inset.left.value + dx);
            node.inset.top = px(node.inset.top.value + dy);
        }
    }

    // Moves the board and everything on it, as the camera's pan does.
    void move_board(float dx, float dy) {
        auto& node = nodes[board];
        node.inset.left = px(node.inset.left.value + dx);
        node.inset.top = px(node.inset.top.value + dy);
    }

    static ui::Node absolute(float left, float top, float w, float h) {
        ui::Node t;
        t.position = layout::PositionType::Absolute;
        t.inset.left = px(left);
        t.inset.top = px(top);
        t.width = px(w);
        t.height = px(h);
        return t;
    }


    std::uint32_t add(std::uint32_t parent, ui::Node node) {
        nodes.push_back(node);
        elements.push_back({});
        auto& e = elements.back();
        e.node = &nodes.back();
        e.parent = parent;
        const auto id = static_cast<std::uint32_t>(elements.size() - 1);
        if (parent != ui::kNone) elements[parent].children.push_back(id);
        return id;
    }

    Screen(render::ImageHandle tile_image, render::ImageHandle figure_image) {
        tile.image = tile_image;
        figure.image = figure_image;
        accent = figure;
        accent.tint = ui::Color::srgb(1, 0.49f, 0.46f);
        marker = tile;
        marker.tint = ui::Color::srgb(1, 1, 1, 0.3f);
        pip = figure;
        nodes.clear();
        ui::Node root;
        root.width = layout::percent(100);
        root.height = layout::percent(100);
        const auto r = add(ui::kNone, root);

        const ui::Node area = absolute(0, 0, 1540, 980);
        const auto b = board = add(r, area);
        // The board: 14 by 14 tiles of 88 by 44 px, stepped 42 across and 22 down, each with two
        // pips and every third with a marker; 24 figures with an accent layer and eight badges.
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 14; ++x) {
                const float left = static_cast<float>((x - y) * 42 + 726), top = static_cast<float>((x + y) * 22 + 150);
                elements[add(b, absolute(left, top, 88, 44))].image = &tile;
                if ((x + y) % 3 == 0) elements[add(b, absolute(left, top, 88, 44))].image = &marker;
                for (int k = 0; k < 2; ++k)
                    elements[add(b, absolute(left + 30 + static_cast<float>(k) * 16, top + 16, 12, 12))].image = &pip;
            }
        for (int i = 0; i < 24; ++i) {
            const float left = static_cast<float>(500 + (i % 6) * 90), top = static_cast<float>(200 + (i / 6) * 110);
            const auto f = add(b, absolute(left, top, 96, 96));
            elements[f].image = &figure;
            elements[add(f, absolute(0, 0, 96, 96))].image = &accent;
            for (int k = 0; k < 8; ++k) elements[add(f, absolute(static_cast<float>(k) * 11, 88, 10, 6))].image = &pip;
        }

        // Effects over the board: 500 small sparks.
        for (int i = 0; i < 500; ++i) {
            const auto spark = add(b, absolute(static_cast<float>(400 + (i * 37) % 700), static_cast<float>(150 + (i * 53) % 600), 8, 8));
            elements[spark].image = &pip;
            sparks.push_back(spark);
        }

        // The HUD: two scrolling columns of 30 panels, each four rows of two labels and three
        // icons, and a button.
        for (int side = 0; side < 2; ++side) {
            ui::Node hud = absolute(side == 0 ? 0.0f : 1240.0f, 0, 300, 980);
            hud.direction = layout::FlexDirection::Column;
            hud.overflow_y = layout::Overflow::Scroll;
            hud.row_gap = px(4);
            const auto h = add(r, hud);
            for (int p = 0; p < 30; ++p) {
                ui::Node panel;
                panel.direction = layout::FlexDirection::Column;
                panel.padding = layout::Sides::all(px(6));
                panel.border = layout::Sides::all(px(2));
                panel.row_gap = px(2);
                panel.shrink = 0;
                const auto pn = add(h, panel);
                auto& pe = elements[pn];
                pe.background = &fill;
                pe.border_color = &bevel;
                pe.radius = &radius;
                pe.shadow = &shadow;
                for (int row = 0; row < 4; ++row) {
                    ui::Node line;
                    line.column_gap = px(6);
                    line.align_items = layout::Align::Center;
                    const auto ln = add(pn, line);
                    for (int k = 0; k < 2; ++k) {
                        texts.push_back({});
                        texts.back().spans.push_back({k ? "ROUND 3 / 10" : "42", ui::FontId{0}, 13, ui::kWhite});
                        elements[add(ln, ui::Node{})].text = &texts.back();
                    }
                    for (int k = 0; k < 3; ++k) {
                        ui::Node icon;
                        icon.width = px(12);
                        icon.height = px(12);
                        icon.shrink = 0;
                        elements[add(ln, icon)].image = &figure;
                    }
                }
                ui::Node button;
                button.height = px(28);
                button.padding = layout::Sides::axes(px(12), px(0));
                button.border = layout::Sides::all(px(2));
                button.justify = layout::Justify::Center;
                button.align_items = layout::Align::Center;
                const auto bt = add(pn, button);
                elements[bt].background = &fill;
                elements[bt].border_color = &bevel;
                texts.push_back({});
                texts.back().spans.push_back({"READY", ui::FontId{0}, 13, ui::kWhite});
                elements[add(bt, ui::Node{})].text = &texts.back();
            }
        }
    }
};

Image solid(std::uint32_t w, std::uint32_t h, std::uint8_t v) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(std::size_t{w} * h * 4, v);
    return img;
}

struct Fixture {
    text::Fonts fonts;
    Assets<Image> images;
    render::ImageHandle tile = images.add(solid(88, 44, 200));
    render::ImageHandle figure = images.add(solid(64, 64, 120));
    Screen screen{tile, figure};
    std::vector<ui::Target> targets{{{1540, 980}, 1.0f}};
    Fixture() { (void)fonts.install(ui::FontId{0}, fonts::pixelify_sans()); }
    ui::Frame run() {
        return ui::run(screen.elements, targets, [this](const ui::Text& t, std::optional<float> w, layout::Space ws, float s) {
            return fonts.measure(t, w, ws, s);
        });
    }
};

void BM_LayoutOfAMatchScreen(benchmark::State& state) {
    Fixture f;
    state.counters["nodes"] = static_cast<double>(f.screen.elements.size());
    ui::Frame frame;
    auto measure = [&f](const ui::Text& t, std::optional<float> w, layout::Space ws, float s) {
        return f.fonts.measure(t, w, ws, s);
    };
    for (auto _ : state) {
        ui::run(f.screen.elements, f.targets, measure, frame);
        benchmark::DoNotOptimize(frame.stack.data());
    }
}
BENCHMARK(BM_LayoutOfAMatchScreen)->Unit(benchmark::kMicrosecond);

// A frame in which nothing was rebuilt: the boxes come from the cache, placement is redone.
void BM_UnchangedMatchScreen(benchmark::State& state) {
    Fixture f;
    ui::Frame frame;
    ui::LayoutCache cache;
    auto measure = [&f](const ui::Text& t, std::optional<float> w, layout::Space ws, float s) {
        return f.fonts.measure(t, w, ws, s);
    };
    ui::run(f.screen.elements, f.targets, measure, frame, &cache);
    for (auto _ : state) {
        ui::run(f.screen.elements, f.targets, measure, frame, &cache);
        benchmark::DoNotOptimize(frame.stack.data());
    }
}
BENCHMARK(BM_UnchangedMatchScreen)->Unit(benchmark::kMicrosecond);

// A whole frame drawn and presented: the frames alternate between two places of the board a
// pixel apart, as while the camera pans, and every quad on it is drawn anew (an unchanged frame
// would be skipped). With `sparks_move` only an effect plays: the frames alternate between two
// places of the sparks, the board and the panels stay.
void frame_of_a_match_screen(benchmark::State& state, bool sparks_move) {
    window::WindowSettings s;
    s.title = "ui bench";
    s.width = 1540;
    s.height = 980;
    s.visible = false;
    auto w = window::Window::open(s);
    if (!w) {
        state.SkipWithError(w.error().c_str());
        return;
    }
    Fixture f;
    render::Renderer renderer(f.fonts);
    renderer.sync(f.images, {});
    const auto still = f.run();
    if (sparks_move) f.screen.move_sparks(3, 2);
    else f.screen.move_board(1, 0);
    const ui::Frame frames[] = {still, f.run()};
    std::size_t n = 0;
    render::Stats work;  // summed over the frames timed
    for (auto _ : state) {
        renderer.draw(frames[n++ % 2], f.screen.elements, 0, std::nullopt, {1540, 980}, ui::Color::srgb(0.1f, 0.1f, 0.1f));
        renderer.present({1540, 980});
        glFinish();
        const auto& last = renderer.last_stats();
        work.quads += last.quads;
        work.cached_quads += last.cached_quads;
        work.draw_calls += last.draw_calls;
        // A frame not drawn in part covers the window.
        work.redrawn_pixels += last.partial ? last.redrawn_pixels : (last.quads > 0 ? std::size_t{1540} * 980 : 0);
    }
    // A frame's work, beside its time: a frame that drew nothing times nothing.
    const auto each = [](std::size_t v) { return benchmark::Counter(static_cast<double>(v), benchmark::Counter::kAvgIterations); };
    state.counters["quads"] = each(work.quads);
    state.counters["cached"] = each(work.cached_quads);
    state.counters["draws"] = each(work.draw_calls);
    state.counters["pixels"] = each(work.redrawn_pixels);
}
// Registered by name, as BENCHMARK_CAPTURE would add a suffix to it.
const auto* const kFrameBenchmarks = [] {
    benchmark::RegisterBenchmark("BM_FrameOfAMatchScreen", frame_of_a_match_screen, false)->Unit(benchmark::kMillisecond);
    return benchmark::RegisterBenchmark("BM_AnimatedFrameOfAMatchScreen", frame_of_a_match_screen, true)
        ->Unit(benchmark::kMillisecond);
}();

}  // namespace
