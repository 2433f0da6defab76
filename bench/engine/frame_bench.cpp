// One frame of an app shaped like the game's: 3,000 entities and 100 systems, most of them
// skipped by run conditions or finding nothing through change filters.

#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/app.hpp"

namespace {

using namespace engine;

// Measures App::update on a world where few systems find work. build fills the world and the
// schedule, then BM_Frame times repeated updates. Page stays at Title for the whole run, which
// holds the gated systems back, while move_some shifts the Moving entities. The refresh_on_change
// systems count those shifts into Score, and BM_Frame reads Score to show that changes really were
// found.
enum class Page : std::uint8_t { Title, Online };
struct Pos {
    // The defaulted equality compares both floats exactly, with no tolerance, so even a tiny step
    // makes two positions differ.
    float x = 0, y = 0;
    friend bool operator==(const Pos&, const Pos&) = default;
};
struct Node {
    int depth = 0;
};
struct Moving {};
struct Score {
    int value = 0;
};

// False throughout, because build inserts Page::Title and no system here writes Page.
bool on_match(Res<Page> page) { return *page == Page::Online; }
bool on_menus(Res<Page> page) { return *page == Page::Title; }

// Would shift all 3,000 entities if it ran, and every change filter would then have far more than
// the movers to count. Its run condition is what keeps the load small.
void gated(Query<Pos&, With<Node>> nodes) {
    for (auto pos : nodes) pos.set_if_neq(Pos{pos->x + 1, pos->y});
}
void refresh_on_change(Query<const Pos&, Changed<Pos>, With<Node>> changed, ResMut<Score> score) {
    int n = 0;
    for (const Pos& p : changed) n += p.x > 0 ? 1 : 0;
    // Score is written only when something was counted, so a run that finds no change leaves it
    // untouched.
    if (n != 0) score->value += n;
}
void move_some(Query<Pos&, With<Moving>> moving, Res<Time> time) {
    for (auto pos : moving) pos.set_if_neq(Pos{pos->x + time->delta_secs(), pos->y});
}
void read_state(Res<Score> score, Res<Page> page, Local<int> seen) {
    *seen += score->value + static_cast<int>(*page);
}

void build(App& app) {
    app.insert_resource(Page::Title).init_resource<Score>();
    app.insert_resource(TimeStep{std::chrono::milliseconds(16)});
    for (int i = 0; i < 3000; ++i) {
        const Entity e = app.world().spawn(Pos{static_cast<float>(i), 0.0f}, Node{i % 7});
        // Picks i = 0, 30, 60 and so on up to 2970, which makes 100 moving entities out of 3,000.
        if (i % 30 == 0) app.world().insert(e, Moving{});
    }
    // 60 systems behind a condition that does not hold, in three groups like the game's.
    auto gated_group = [] {
        // Ten gated systems in order, then ten with no order among themselves, make 20. Each call
        // builds a new group, so each of the three can carry its own run_if.
        return chain(gated, gated, gated, gated, gated, gated, gated, gated, gated, gated,
                     unordered(gated, gated, gated, gated, gated, gated, gated, gated, gated, gated));
    };
    app.add_systems(Update, chain(gated_group().run_if(on_match), gated_group().run_if(on_match),
                                  gated_group().run_if(on_match)));
    // 30 systems that look for changes; 100 entities move each frame.
    app.add_systems(Update, chain(move_some,
                                  chain(refresh_on_change, refresh_on_change, refresh_on_change, refresh_on_change,
                                        refresh_on_change, refresh_on_change, refresh_on_change, refresh_on_change,
                                        refresh_on_change, refresh_on_change),
                                  chain(refresh_on_change, refresh_on_change, refresh_on_change, refresh_on_change,
                                        refresh_on_change, refresh_on_change, refresh_on_change, refresh_on_change,
                                        refresh_on_change, refresh_on_change),
                                  chain(refresh_on_change, refresh_on_change, refresh_on_change, refresh_on_change,
                                        refresh_on_change, refresh_on_change, refresh_on_change, refresh_on_change,
                                        refresh_on_change)));
    // 10 light systems that always run.
    app.add_systems(Update, chain(read_state, read_state, read_state, read_state, read_state, read_state,
                                  read_state, read_state, system(read_state).run_if(on_menus)));
}

void BM_Frame(benchmark::State& state) {
    App app;
    build(app);
    // One update runs before timing, so first-frame work is not measured. The score is read after
    // it for the same reason.
    app.update();
    const int seen_before = app.world().resource<Score>().value;
    for (auto _ : state) app.update();
    state.counters["entities"] = static_cast<double>(app.world().entity_count());
    // A frame's changes found by the change filters: none would time only the skipping.
    state.counters["changes_seen"] = benchmark::Counter(static_cast<double>(app.world().resource<Score>().value - seen_before),
                                                        benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
