// The match history's state against a job channel the test holds: paging and its generation
// stamp, the replays fetched ahead, the player's requests, and the read-ahead on scrolling.

#include "zorv_game/screen/history/history.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/app.hpp"
#include "match_fixture.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::history {
namespace {

namespace api = zorv_server_api;
using online::Job;

// Passing false for `replay` keeps an entry from having its replay fetched, which leaves paging
// tests with page jobs alone.
api::MatchHistoryEntry entry(std::string id, bool replay = true) {
    api::MatchHistoryEntry e;
    e.matchId = std::move(id);
    e.replayAvailable = replay;
    e.result = "win";
    return e;
}

// A token means that more pages follow; `nullopt` marks the last page.
api::MatchHistoryList page(std::vector<api::MatchHistoryEntry> entries, std::optional<std::string> token) {
    return {std::move(entries), std::move(token)};
}

net::client::NetError server_error() { return {net::client::NetError::Server{500, "boom", "Try again later."}}; }

// The inner id stays "m1" whatever id the replay is later delivered under. `Requests` files such a
// replay as "ready" and it still becomes playable, so the id given to `receive_replay` decides the
// entry.
api::MatchReplay replay_of(const rules::Match& m) {
    api::MatchReplay r;
    r.initialState = zorv_rules::wire::to_state(m);
    r.match.id = "m1";
    r.match.state = r.initialState;
    return r;
}

// `receive_replay` takes over the pointer it is given, so every delivery needs a fresh replay.
std::unique_ptr<api::MatchReplay> good_replay() {
    return std::make_unique<api::MatchReplay>(replay_of(screen::testing::deployed()));
}

// No worker runs behind this channel: jobs stay in it until a test drains them, and answers arrive
// only when a test hands them over. That makes the order of requests and answers entirely the
// test's choice.
struct Paging {
    online::Online::ForTests t = online::Online::for_tests();
    saved::SavedMatches saved;
    History history;
    engine::IoTaskPool pool{1};

    // Being signed in means no more here than `online.profile` holding a value; its id goes into
    // the page requests.
    explicit Paging(bool signed_in = true) {
        if (signed_in) {
            t.online.profile = api::Profile{};
            t.online.profile->id = "prof-1";
        }
    }
    // Draining empties the channel, so each call gives only what was sent since the last one.
    // Calls whose result is dropped are there to clear earlier jobs out of the way.
    std::vector<Job> sent() { return t.jobs.drain(); }
    // The page jobs sent since the last look.
    std::vector<Job::LoadHistory> pages() {
        std::vector<Job::LoadHistory> out;
        // Jobs of other kinds are drained and lost here. A test that also wants the replay
        // requests has to go through `sent` instead.
        for (auto& job : sent())
            if (auto* p = std::get_if<Job::LoadHistory>(&job.value)) out.push_back(*p);
        return out;
    }
    // The stamp is read at the time of the call, so `answer` always replies to the current visit.
    // To play a late answer, a test must store the number before it reopens the page.
    std::int32_t request() const { return request_number(history.generation); }
    void answer(api::MatchHistoryList list) { history.receive(t.online, request(), std::move(list)); }
    // Runs the pool's conversions to their end, under a hang guard.
    void settle() {
        // The conversions run on the pool's thread, and entries leave `converting` through
        // `convert`, so it is called until none is left. The assertion at the end returns from
        // `settle` only; the calling test carries on after a failure.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!history.converting.empty() && std::chrono::steady_clock::now() < until) {
            history.convert(pool);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(history.converting.empty());
    }
};

TEST(HistoryPaging, NotSignedInSendsNothingAndShowsTheEmptyList) {
    Paging p(false);
    p.history.open(p.t.online, p.saved);
    EXPECT_TRUE(p.sent().empty());
    EXPECT_EQ(p.history.list, HistoryList{});
    // Nothing was sent, so nothing may count as in flight, and the list equal to a default one
    // also means that it is not marked as loading.
    EXPECT_EQ(p.t.online.in_flight, 0u);
    // The saved list is read afresh whether or not anybody is signed in.
    ASSERT_EQ(p.saved.jobs.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<saved::job::List>(p.saved.jobs.front()));
}

// Follows one visit through two pages. The first page is small, later ones are larger and carry
// the token of the page before, and a page without a token ends the reading.
TEST(HistoryPaging, FirstPageTenThenTwentyWithTheTokenUntilTheEnd) {
    Paging p;
    p.history.open(p.t.online, p.saved);
    auto first = p.pages();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].profile_id, "prof-1");
    EXPECT_EQ(first[0].page_size, 10u);
    EXPECT_EQ(first[0].page_token, std::nullopt);
    EXPECT_EQ(first[0].request, p.request());
    EXPECT_EQ(p.t.online.in_flight, 1u);

    // A second ask while the first is in flight is ignored.
    p.history.read_more(p.t.online);
    EXPECT_TRUE(p.pages().empty());

    p.answer(page({entry("a", false)}, "t/1"));
    EXPECT_FALSE(p.history.list.loading);
    EXPECT_TRUE(p.history.list.loaded);
    p.history.read_more(p.t.online);
    auto second = p.pages();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].page_size, 20u);
    EXPECT_EQ(second[0].page_token, "t/1");

    p.answer(page({entry("b", false)}, std::nullopt));
    EXPECT_EQ(p.history.list.entries.size(), 2u);
    EXPECT_EQ(p.history.list.entries[1].matchId, "b");
    // The end: neither scrolling nor RETRY asks again.
    p.history.read_more(p.t.online);
    EXPECT_TRUE(p.pages().empty());
}

TEST(HistoryPaging, AFailedPageShowsItsSentenceAndTheRetryAsksForTenAgain) {
    Paging p;
    p.history.open(p.t.online, p.saved);
    // Clears the first request, so that the retry below is the only page job in the channel.
    p.pages();
    p.history.receive(p.t.online, p.request(), std::unexpected(server_error()));
    EXPECT_EQ(p.history.list.error, server_error().message());
    EXPECT_FALSE(p.history.list.loading);
    EXPECT_FALSE(p.history.list.loaded);
    p.history.read_more(p.t.online);
    auto retry = p.pages();
    ASSERT_EQ(retry.size(), 1u);
    // The size follows from whether a page was ever read: `loaded` is still false after this
    // failure, so the retry is a first page again and asks for 10, not 20.
    EXPECT_EQ(retry[0].page_size, 10u);
    EXPECT_EQ(p.history.list.error, std::nullopt);
    EXPECT_TRUE(p.history.list.loading);

    // A later page failing keeps what was read.
    p.answer(page({entry("a", false)}, "t1"));
    p.history.read_more(p.t.online);
    p.history.receive(p.t.online, p.request(), std::unexpected(server_error()));
    EXPECT_EQ(p.history.list.entries.size(), 1u);
    // The token survives the failure, so the next ask can go on from the page that failed and need
    // not start over.
    EXPECT_EQ(p.history.list.next_page_token, "t1");
    EXPECT_TRUE(p.history.list.loaded);
}

TEST(HistoryPaging, ReopeningAsksAtOnceAndDropsTheEarlierVisitsAnswer) {
    Paging p;
    p.history.open(p.t.online, p.saved);
    // Stored before the second `open`, which moves the generation on by one and makes this number
    // stale.
    const std::int32_t old = p.request();
    p.pages();
    p.history.open(p.t.online, p.saved);
    auto fresh = p.pages();
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].request, old + 1);
    EXPECT_EQ(fresh[0].page_size, 10u);

    // The stale page must leave no trace at all: no entries, no replay fetched for "stale", and
    // `loading` still set, since clearing it would let a second request go out beside the one in
    // flight.
    p.history.receive(p.t.online, old, page({entry("stale")}, "t"));
    EXPECT_TRUE(p.history.list.loading);  // still waiting for this visit's page
    EXPECT_TRUE(p.history.list.entries.empty());
    EXPECT_TRUE(p.history.replays.empty());
    EXPECT_TRUE(p.sent().empty());
    p.history.receive(p.t.online, old, std::unexpected(server_error()));
    EXPECT_EQ(p.history.list.error, std::nullopt);
}

TEST(HistoryPaging, TheStampWrapsBothWaysAndStillMatches) {
    // The generation is unsigned and the request number signed. 0x7fffffff steps to 0x80000000,
    // which is negative as a request; 0xffffffff steps to 0, back from negative to zero; 41 is the
    // plain case.
    for (const std::uint32_t before : {0x7fff'ffffu, 0xffff'ffffu, 41u}) {
        Paging p;
        p.history.generation = before;
        p.history.open(p.t.online, p.saved);
        auto sent = p.pages();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(generation_of(sent[0].request), before + 1);
        p.history.receive(p.t.online, sent[0].request, page({entry("a", false)}, std::nullopt));
        EXPECT_TRUE(p.history.list.loaded) << before;
    }
}

TEST(HistoryReplays, FetchedOnceForEveryEntryThatHasOne) {
    Paging p;
    p.history.open(p.t.online, p.saved);
    // Drops the first page's job, so the channel then collects the replay requests of both pages
    // together.
    p.sent();
    p.answer(page({entry("a"), entry("none", false), entry("b")}, "t"));
    p.history.read_more(p.t.online);
    p.answer(page({entry("b"), entry("c")}, std::nullopt));
    std::vector<std::string> asked;
    for (auto& job : p.sent())
        if (auto* r = std::get_if<Job::LoadReplay>(&job.value)) asked.push_back(r->match_id);
    // "b" is on both pages but asked for once, and the requests keep the list's order. The list
    // itself does not merge the two, hence 3 replays against 5 entries.
    EXPECT_EQ(asked, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(p.history.replays.contains("none"));
    const HistoryView view = p.history.view(p.saved);
    EXPECT_EQ(view.replays.size(), 3u);
    for (const auto& [id, status] : view.replays)
        EXPECT_TRUE(std::holds_alternative<ReplayStatus::Waiting>(status.value)) << id;
    EXPECT_EQ(view.list.entries.size(), 5u);  // both pages as the server sent them
}

TEST(HistoryReplays, AnswersTurnTheirOwnEntryPlayableOrFailed) {
    // Only the seed is spoilt, so the request itself succeeds and the failure comes from the
    // conversion.
    auto bad = good_replay();
    bad->initialState.seed = "not a seed";
    struct Case {
        const char* what;
        // A function and not a value, because the result holds a `unique_ptr` and could not be
        // moved out of the const table. Each call builds its own answer.
        std::function<net::client::Result<std::unique_ptr<api::MatchReplay>>()> answer;
        std::optional<std::string> failure;  // none: playable
    };
    const Case cases[] = {
        {"a good replay", [] { return good_replay(); }, std::nullopt},
        {"a state that does not convert",
         [&] { return std::make_unique<api::MatchReplay>(*bad); },
         "This replay cannot be read: " + zorv_rules::replay::stored_states(*bad).error() + "."},
        {"a failed request", [] { return std::unexpected(server_error()); }, server_error().message()},
    };
    for (const Case& c : cases) {
        Paging p;
        p.history.open(p.t.online, p.saved);
        // "m2" never gets an answer. It has to stay waiting in every case, which shows that an
        // answer touches its own entry alone.
        p.answer(page({entry("m1"), entry("m2")}, std::nullopt));
        p.history.receive_replay("m1", c.answer());
        p.settle();
        const HistoryView view = p.history.view(p.saved);
        const ReplayStatus expected = c.failure ? ReplayStatus{ReplayStatus::Failed{*c.failure}}
                                                : ReplayStatus{ReplayStatus::Playable{}};
        EXPECT_EQ(view.replays.at("m1"), expected) << c.what;
        EXPECT_EQ(view.replays.at("m2"), ReplayStatus{ReplayStatus::Waiting{}}) << c.what;
        if (!c.failure) {
            // The entry keeps the replay along with its converted states: watching needs the
            // conversion, while saving writes out the replay as received.
            const auto& held = std::get<Checked::Playable>(p.history.replays.at("m1").value);
            ASSERT_TRUE(held.replay);
            EXPECT_EQ(held.states, *zorv_rules::replay::stored_states(*good_replay()));
        }
    }
    // An id forgotten by a reopening is dropped, not added back.
    Paging p;
    p.history.open(p.t.online, p.saved);
    p.history.receive_replay("gone", good_replay());
    EXPECT_TRUE(p.history.replays.empty());
    EXPECT_TRUE(p.history.converting.empty());
}

TEST(HistoryReplays, TheEntryWaitsForItsConversionAndALeftIdDropsIt) {
    Paging p;
    p.history.open(p.t.online, p.saved);
    p.answer(page({entry("m1"), entry("m2")}, std::nullopt));
    p.history.receive_replay("m1", good_replay());
    p.history.receive_replay("m2", good_replay());
    // The answer has arrived, but the card still says waiting until the conversion is collected,
    // because only then is it known whether the replay can be played.
    EXPECT_EQ(p.history.view(p.saved).replays.at("m1"), ReplayStatus{ReplayStatus::Waiting{}});
    EXPECT_EQ(p.history.converting.size(), 2u);
    // "m2" leaves the map while its conversion runs: its answer changes nothing.
    p.history.replays.erase("m2");
    p.settle();
    EXPECT_EQ(p.history.view(p.saved).replays,
              (std::map<std::string, ReplayStatus>{{"m1", {ReplayStatus::Playable{}}}}));
    // A reopening forgets the conversions with the replays.
    p.history.receive_replay("m1", good_replay());
    p.history.open(p.t.online, p.saved);
    EXPECT_TRUE(p.history.converting.empty());
}

// Starts the request tests from a settled page. Recent entries 0 to 3 are playable, waiting,
// failed and without a replay; saved entries 0 and 1 are "b" and "a".
struct Requests : Paging {
    Requests() {
        history.open(t.online, saved);
        answer(page({entry("ready"), entry("waiting"), entry("failed"), entry("plain", false)}, std::nullopt));
        history.receive_replay("ready", good_replay());
        history.receive_replay("failed", std::unexpected(server_error()));
        settle();
        for (const char* name : {"/r/b.zorv.json", "/r/a.zorv.json"})
            saved.list.matches.push_back({name, entry(name)});
        saved.list.listed = true;
        // Opening the page queued a listing job. Clearing it lets the tests count only the jobs
        // that their own requests add.
        saved.jobs.clear();
    }
};

TEST(HistoryRequests, WatchOnlyAPlayableReplay) {
    struct Case { std::size_t index; std::optional<std::string> watch; };
    const Case cases[] = {{0, "ready"}, {1, std::nullopt}, {2, std::nullopt}, {3, std::nullopt}, {9, std::nullopt}};
    for (const Case& c : cases) {
        Requests r;
        // Set beforehand to show that a refused request clears an earlier choice and does not
        // leave it standing. Index 9 is past the end of the four entries and is refused in the
        // same way.
        r.history.watch = "earlier";
        r.history.watch_recent(c.index);
        EXPECT_EQ(r.history.watch, c.watch) << c.index;
    }
}

TEST(HistoryRequests, SaveQueuesTheEntryWithItsReplay) {
    Requests r;
    r.history.save_recent(r.saved, 1);  // still waiting: nothing
    r.history.save_recent(r.saved, 7);
    EXPECT_TRUE(r.saved.jobs.empty());
    r.history.save_recent(r.saved, 0);
    ASSERT_EQ(r.saved.jobs.size(), 1u);
    const auto& save = std::get<saved::job::Save>(r.saved.jobs.front());
    EXPECT_EQ(save.name, "ready");
    EXPECT_EQ(r.saved.saving, "ready");
    // The bytes are read back through the file format itself, so the check covers the summary and
    // the replay together without depending on how the JSON is laid out.
    const auto file = zorv_rules::replay::ReplayFile::from_json(save.bytes);
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->summary, r.history.list.entries[0]);
    EXPECT_EQ(file->replay, *std::get<Checked::Playable>(r.history.replays.at("ready").value).replay);
}

TEST(HistoryRequests, OpeningAndDeletingSavedReplays) {
    Requests r;
    // A failure left from an earlier try; starting a new open has to remove it.
    r.history.open_failure = std::pair{std::filesystem::path("/r/a.zorv.json"), std::string("no")};
    r.history.open_saved(r.saved, 1);
    EXPECT_EQ(r.history.opening, "/r/a.zorv.json");
    EXPECT_EQ(r.history.open_failure, std::nullopt);
    // A second open while the first runs changes nothing.
    r.history.open_saved(r.saved, 0);
    EXPECT_EQ(r.history.opening, "/r/a.zorv.json");
    ASSERT_EQ(r.saved.jobs.size(), 1u);
    EXPECT_EQ(std::get<saved::job::Open>(r.saved.jobs.front()).path, "/r/a.zorv.json");
    r.saved.jobs.clear();

    r.history.ask_delete(r.saved, 0);
    EXPECT_EQ(r.history.deleting, "/r/b.zorv.json");
    // There are two saved entries, so index 2 is the first one past the end. It also takes back
    // the prompt that was open, so a later confirm cannot delete the file asked about before.
    r.history.ask_delete(r.saved, 2);  // past the end
    EXPECT_EQ(r.history.deleting, std::nullopt);
    r.history.ask_delete(r.saved, 0);
    r.history.show(Tab::Recent);  // a tab switch cancels the prompt
    EXPECT_EQ(r.history.deleting, std::nullopt);
    // With the prompt gone there is no file to delete, so confirming queues nothing.
    r.history.confirm_delete(r.saved);
    EXPECT_TRUE(r.saved.jobs.empty());

    r.history.show(Tab::Saved);
    r.history.ask_delete(r.saved, 0);
    r.history.confirm_delete(r.saved);
    EXPECT_EQ(r.history.deleting, std::nullopt);
    ASSERT_EQ(r.saved.jobs.size(), 1u);
    EXPECT_EQ(std::get<saved::job::Delete>(r.saved.jobs.front()).path, "/r/b.zorv.json");
    EXPECT_EQ(r.history.view(r.saved).tab, Tab::Saved);
}

// Every field a visit can leave behind is filled first, so that one which `open` fails to reset
// shows up. The list ends empty but loading, as the fixture is signed in and a new first page is
// asked for.
TEST(HistoryRequests, OpenForgetsTheVisit) {
    Requests r;
    r.history.watch = "ready";
    r.history.opening = "/r/a.zorv.json";
    r.history.open_failure = std::pair{std::filesystem::path("/r/a.zorv.json"), std::string("no")};
    r.history.deleting = "/r/b.zorv.json";
    r.history.show(Tab::Saved);
    r.history.open(r.t.online, r.saved);
    EXPECT_EQ(r.history.tab, Tab::Recent);
    EXPECT_TRUE(r.history.replays.empty());
    EXPECT_EQ(r.history.watch, std::nullopt);
    EXPECT_EQ(r.history.opening, std::nullopt);
    EXPECT_EQ(r.history.open_failure, std::nullopt);
    EXPECT_EQ(r.history.deleting, std::nullopt);
    EXPECT_TRUE(r.history.list.entries.empty());
    EXPECT_TRUE(r.history.list.loading);
}

// ---- read-ahead: columns with a layout written by the test ----

struct Scrolled {
    // The app takes over the `online` half of the test pair, while the job channel stays with the
    // caller and is reached through `t`. The pair must therefore outlive this object, and its
    // `online` is moved from afterwards.
    engine::App app;
    online::Online::ForTests* t;
    explicit Scrolled(online::Online::ForTests& tests, History history, title::Screen page = title::Screen::MatchHistory)
        : t(&tests) {
        app.insert_resource(page);
        app.insert_resource(std::move(history));
        app.insert_resource(std::move(tests.online));
        app.add_systems(engine::Update, read_ahead);
    }
    // Sizes are given in logical pixels and stored in physical ones, with the inverse scale beside
    // them; the offset is stored as given. Content 1239 and visible 1000 at scale 2 become 2478
    // and 2000, which leaves 478 physical or 239 logical pixels.
    void column(std::uint8_t slot, float content, float visible, float scale, float offset) {
        engine::ui::ComputedNode node;
        node.size = {600.0f * scale, visible * scale};
        node.content_size = {600.0f * scale, content * scale};
        node.inverse_scale_factor = 1.0f / scale;
        app.world().spawn(scroll::MenuScroll{slot}, node, engine::ui::ScrollPosition{0.0f, offset});
    }
    // Runs a single update and empties the channel, so the answer is about that one frame.
    bool asked() {
        app.update();
        for (auto& job : t->jobs.drain())
            if (job.is<Job::LoadHistory>()) return true;
        return false;
    }
};

TEST(HistoryReadAhead, AsksNearTheEndOfTheRecentList) {
    struct Case {
        const char* what;
        float content, visible, scale, offset;
        bool error = false;
        Tab tab = Tab::Recent;
        title::Screen page = title::Screen::MatchHistory;
        bool asks;
    };
    // The limit is strict: 239 logical pixels ask and 240 do not. A column without a size has
    // nothing left to scroll either, but must not ask before its layout is known.
    const Case cases[] = {
        {"239 px left", 1239, 1000, 1, 0, false, Tab::Recent, title::Screen::MatchHistory, true},
        {"240 px left", 1240, 1000, 1, 0, false, Tab::Recent, title::Screen::MatchHistory, false},
        {"scrolled to 239 px left", 2000, 1000, 1, 761, false, Tab::Recent, title::Screen::MatchHistory, true},
        {"scale 2: 478 physical px are 239", 1239, 1000, 2, 0, false, Tab::Recent, title::Screen::MatchHistory, true},
        {"scale 2: 480 physical px are 240", 1240, 1000, 2, 0, false, Tab::Recent, title::Screen::MatchHistory, false},
        {"content shorter than the column", 500, 1000, 1, 0, false, Tab::Recent, title::Screen::MatchHistory, true},
        {"an error is shown", 1000, 1000, 1, 0, true, Tab::Recent, title::Screen::MatchHistory, false},
        {"the saved tab", 1000, 1000, 1, 0, false, Tab::Saved, title::Screen::MatchHistory, false},
        {"another page", 1000, 1000, 1, 0, false, Tab::Recent, title::Screen::Hangar, false},
        {"not laid out yet", 0, 0, 1, 0, false, Tab::Recent, title::Screen::MatchHistory, false},
    };
    for (const Case& c : cases) {
        Paging p;
        p.history.open(p.t.online, p.saved);
        // One page read with a token left is the state in which another page can be asked for, so
        // a case that stays silent does so for the reason it names.
        p.answer(page({entry("a", false)}, "more"));
        if (c.error) p.history.list.error = "Try again later.";
        p.history.tab = c.tab;
        p.sent();
        Scrolled s(p.t, std::move(p.history), c.page);
        // This column has nothing left to scroll and would ask in every case if its slot were not
        // looked at, which would break the cases that expect silence.
        s.column(1, 100, 1000, 1, 0);  // another slot's column never counts
        s.column(0, c.content, c.visible, c.scale, c.offset);
        EXPECT_EQ(s.asked(), c.asks) << c.what;
    }
}

TEST(HistoryReadAhead, RemainingDistanceInLogicalPixels) {
    engine::ui::ComputedNode node;
    node.size = {100.0f, 800.0f};
    node.content_size = {100.0f, 2000.0f};
    node.inverse_scale_factor = 0.5f;
    // 2000 less 800 leaves 1200 physical pixels, or 600 logical at an inverse scale of 0.5. The
    // offset is logical already, so scrolling by 100 takes off exactly 100.
    EXPECT_EQ(remaining(node, 0.0f), 600.0f);
    EXPECT_EQ(remaining(node, 100.0f), 500.0f);
    // The content is now 400 px shorter than the column, and the distance stops at 0 instead of
    // going negative.
    node.content_size.y = 400.0f;
    EXPECT_EQ(remaining(node, 0.0f), 0.0f);
}

}  // namespace
}  // namespace zorv_game::screen::history
