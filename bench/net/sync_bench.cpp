// One frame of the reply and live-event synchronisation under a burst: 20 replies and 500 live
// events, half of them commands for the open match, the rest lobby updates.

#include <benchmark/benchmark.h>

#include "engine/log.hpp"
#include "server_records/json.hpp"
#include "zorv_game/screen/online/match_sync.hpp"
#include "zorv_game/screen/sync/sync.hpp"
#include "zorv_game/testing/fixtures.hpp"
#include "zorv_rules/ai/fallback.hpp"
#include "zorv_rules/wire.hpp"

namespace {

namespace api = zorv_server_api;
namespace rules = zorv_rules::rules;
using namespace zorv_game::screen;

// Lets the fallback place robot after robot until the phase leaves Deploy. It stops early when no
// placement is offered or place refuses one, since the loop might otherwise never end.
rules::Match deployed() {
    rules::Match m = rules::Match::make();
    while (m.phase == rules::Phase::Deploy) {
        const auto p = zorv_rules::ai::fallback::placement(m);
        if (!p || !m.place(p->robot, p->x, p->y)) break;
    }
    return m;
}

void BM_SyncBurst(benchmark::State& st) {
    engine::log::set_min_level(engine::log::Level::Error);
    auto t = online::Online::for_tests();
    t.online.started = t.online.resumed = true;
    t.online.account_id = "acct-1";
    t.online.profile = *api::json::read<api::Profile>(zorv_game::testing::fixtures::profile("prof-1"));
    t.online.lobby = *api::json::read<api::Lobby>(zorv_game::testing::fixtures::lobby());
    const auto hangar = *api::json::read<api::Hangar>(zorv_game::testing::fixtures::hangar("prof-1"));
    auto record = *api::json::read<api::Match>(zorv_game::testing::fixtures::match("m1"));
    record.state = zorv_rules::wire::to_state(deployed());
    // Built once and only copied in the loop, so each iteration starts from the same opened match.
    const State opened = *online::match_state(record, "prof-1", 0, false);

    std::vector<api::LiveEvent> burst;
    for (int i = 0; i < 500; ++i) {
        api::LiveEvent e;
        if (i % 2 == 0) {
            e.type = "match_command";
            e.command = api::MatchCommand{};
            e.command->kind = "pass";
            e.state = record.state;
            // Commands sit at even i, so i / 2 numbers them without gaps: i = 0 gives
            // record.version + 1, i = 2 gives + 2 and i = 498 gives + 250. They all carry the same
            // state.
            e.version = record.version + 1 + i / 2;
        } else {
            e.type = "lobby";
            e.lobby = t.online.lobby;
        }
        burst.push_back(std::move(e));
    }
    title::Screen page = title::Screen::Online;
    online::Next next;
    audio::Mixer mixer;
    lobby::Lobby lobby;
    history::History history;
    for (auto _ : st) {
        // The copies and the 20 queued replies are prepared off the clock. The events need a fresh
        // copy each time because the loop below moves from them; t.online, page and the objects
        // declared after it are not reset between iterations.
        st.PauseTiming();
        State state = opened;
        for (int i = 0; i < 20; ++i) t.replies.send(online::Reply{online::Reply::Hangar{hangar}});
        auto events = burst;
        st.ResumeTiming();
        const online::Synced out{state, page, next, mixer, lobby, history};
        online::sync_frame(t.online, out);
        for (auto& e : events) online::apply_event(t.online, out, std::move(e));
        // state and events are destroyed at the end of this body with the clock running, so their
        // clean-up is counted.
        benchmark::DoNotOptimize(state.online->incoming.size());
    }
}
BENCHMARK(BM_SyncBurst)->Unit(benchmark::kMicrosecond);

}  // namespace
