/*
 * Runs queries, filters and change detection on small worlds whose entities carry one-letter tags,
 * so that a result can be compared as a string. Fixture spawns five entities with different
 * component sets, and matching collects the tags that a list of terms lets through. The change
 * tests build an App instead: write_pos and write_counter touch data in the way the Write resource
 * says, and watch appends what it noticed to Seen. Order matters there: watch is chained before
 * the writers, so it reports their work one update later.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fmt/format.h>
#include <string>
#include <vector>

#include "engine/app.hpp"

namespace {

using namespace engine;

struct Pos {
    int x = 0;
    friend bool operator==(const Pos&, const Pos&) = default;
};
struct Tag {
    char id = '?';
};
struct Red {};
struct Blue {};

// a: Pos Red   b: Pos Blue   c: Pos Red Blue   d: Red   e: (tag only)
struct Fixture {
    World world;
    Entity a, b, c, d, e;
    Fixture() {
        a = world.spawn(Tag{'a'}, Pos{1}, Red{});
        b = world.spawn(Tag{'b'}, Pos{2}, Blue{});
        c = world.spawn(Tag{'c'}, Pos{3}, Red{}, Blue{});
        d = world.spawn(Tag{'d'}, Red{});
        e = world.spawn(Tag{'e'});
    }
    // Puts the tag in as the first term, so a match can be named whatever terms the caller adds.
    template <class... Terms>
    std::string matching() {
        std::string out;
        run_once(world, [&](Query<const Tag&, Terms...> q) {
            for (auto&& item : q) {
                // Filters add nothing to an item, so with With<Red> alone the item is the Tag
                // itself, while const Pos& makes it a tuple. The item type depends on Terms, so
                // the branch not taken is never instantiated.
                if constexpr (requires { std::get<0>(item); }) {
                    out += std::get<0>(item).id;
                } else {
                    out += item.id;
                }
            }
        });
        // Sorted so that the expected strings do not depend on the order in which the world visits
        // entities.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST(Query, FiltersSelectByPresenceAndAbsence) {
    Fixture f;
    EXPECT_EQ((f.matching<>()), "abcde");
    EXPECT_EQ((f.matching<const Pos&>()), "abc");
    EXPECT_EQ((f.matching<With<Red>>()), "acd");
    EXPECT_EQ((f.matching<const Pos&, Without<Blue>>()), "a");
    EXPECT_EQ((f.matching<With<Red>, With<Blue>>()), "c");
    EXPECT_EQ((f.matching<Without<Red>, Without<Pos>>()), "e");
    // A pointer term does not narrow the match: d has no Pos and is still listed.
    EXPECT_EQ((f.matching<const Pos*, With<Red>>()), "acd");
}

TEST(Query, OptionalTermsYieldNothingWhenAbsent) {
    Fixture f;
    std::string seen;
    run_once(f.world, [&](Query<const Tag&, const Pos*, Pos*> q) {
        for (auto [tag, read, write] : q) {
            // The read-only and the writable optional must agree on whether the component is
            // there.
            EXPECT_EQ(read == nullptr, !static_cast<bool>(write)) << tag.id;
            if (read != nullptr) seen += fmt::format("{}{}", tag.id, read->x);
        }
    });
    std::sort(seen.begin(), seen.end());
    // The pieces are a1, b2 and c3; sorting single characters puts the digits before the letters.
    EXPECT_EQ(seen, "123abc");
}

TEST(Query, LookUpBySingleAndByEntity) {
    Fixture f;
    run_once(f.world, [&](Query<Entity, With<Red>, With<Blue>> both, Query<Entity, With<Red>> reds,
                          Query<const Pos&> positions, Query<Pos&, With<Blue>> blue,
                          Query<Entity, With<Pos>, Without<Pos>> none) {
        EXPECT_EQ(both.single(), f.c);
        EXPECT_EQ(reds.single(), std::nullopt);  // several
        EXPECT_EQ(none.single(), std::nullopt);  // none
        // Guards the dereference below; on failure it leaves only the lambda, and the checks after
        // run_once still run.
        ASSERT_NE(positions.get(f.b), nullptr);
        EXPECT_EQ(positions.get(f.b)->x, 2);
        EXPECT_EQ(positions.get(f.d), nullptr);
        EXPECT_FALSE(blue.get(f.a));
        EXPECT_EQ(blue.get(f.c)->x, 3);
        EXPECT_TRUE(reds.contains(f.d));
        EXPECT_FALSE(reds.contains(f.e));
    });
    // A handle kept past the despawn must find nothing, and of the red entities only a and d are
    // left.
    f.world.despawn(f.c);
    EXPECT_EQ(query<const Pos&>(f.world).get(f.c), nullptr);
    EXPECT_EQ((query<Entity, With<Red>>(f.world).count()), 2u);
}

// One system may hold two writable queries on Pos because Without<Blue> and With<Blue> can share
// no entity. Since c is both red and blue, it belongs to the second query alone.
TEST(Query, DisjointFiltersWriteTheSameComponent) {
    Fixture f;
    run_once(f.world, [](Query<Pos&, Without<Blue>> plain, Query<Pos&, With<Blue>> blue) {
        for (auto pos : plain) pos->x += 10;
        for (auto pos : blue) pos->x += 100;
    });
    EXPECT_EQ(f.world.get<Pos>(f.a)->x, 11);
    EXPECT_EQ(f.world.get<Pos>(f.b)->x, 102);
    EXPECT_EQ(f.world.get<Pos>(f.c)->x, 103);
}

// Log of what the systems noticed, one string per call of a logging system; with two such systems
// in a chain, an update adds two.
struct Seen {
    std::vector<std::string> frames;
};
struct Counter {
    int value = 0;
    friend bool operator==(const Counter&, const Counter&) = default;
};
enum class Write { Look, SameValue, NewValue, Mark, WriteThrough };

void write_pos(Query<Pos&> positions, Res<Write> how) {
    for (auto pos : positions) {
        switch (*how) {
            case Write::Look: (void)pos->x; break;
            case Write::SameValue: pos.set_if_neq(Pos{pos->x}); break;
            case Write::NewValue: pos.set_if_neq(Pos{pos->x + 1}); break;
            case Write::Mark: pos.mark_changed(); break;
            // Adding 0 leaves the value as it was, yet the test expects a change: taking write
            // access is what counts, whereas set_if_neq compares first.
            case Write::WriteThrough: pos.write().x += 0; break;
        }
    }
}
void write_counter(ResMut<Counter> counter, Res<Write> how) {
    switch (*how) {
        case Write::Look: (void)counter->value; break;
        case Write::SameValue: counter.set_if_neq(Counter{counter->value}); break;
        case Write::NewValue: counter.set_if_neq(Counter{counter->value + 1}); break;
        case Write::Mark: counter.mark_changed(); break;
        case Write::WriteThrough: counter.write().value += 1; break;
    }
}
// Logs one line as changed tags, added tags and counter mark, split by slashes: "ab//counter"
// means both positions and the counter changed but nothing was added.
void watch(ResMut<Seen> seen, Query<const Tag&, Changed<Pos>> changed, Query<const Tag&, Added<Pos>> added,
           Res<Counter> counter) {
    std::string line;
    for (const Tag& t : changed) line += t.id;
    line += "/";
    for (const Tag& t : added) line += t.id;
    line += counter.is_changed() ? "/counter" : "/";
    seen->frames.push_back(line);
}

TEST(ChangeDetection, OnlyRealWritesAreSeen) {
    struct Case {
        Write how;
        // Expected of the third frame too, since the writers repeat the same act in each update.
        std::string second_frame;
    };
    const Case cases[] = {
        {Write::Look, "//"},
        {Write::SameValue, "//"},
        {Write::NewValue, "ab//counter"},
        {Write::Mark, "ab//counter"},
        {Write::WriteThrough, "ab//counter"},
    };
    for (const auto& c : cases) {
        // A new App for each case, so no change marks or log lines carry over.
        App app;
        app.insert_resource(c.how).init_resource<Seen>().init_resource<Counter>();
        app.world().spawn(Tag{'a'}, Pos{1});
        app.world().spawn(Tag{'b'}, Pos{2});
        app.add_systems(Update, chain(watch, write_pos, write_counter));
        app.update();  // first run: everything is new to the watcher
        app.update();  // sees what the writers did in frame one
        app.update();  // and in frame two
        const auto& frames = app.world().resource<Seen>().frames;
        // A newly added component counts as changed as well, so both tags appear in both parts.
        EXPECT_EQ(frames[0], "ab/ab/counter");
        EXPECT_EQ(frames[1], c.second_frame) << static_cast<int>(c.how);
        EXPECT_EQ(frames[2], c.second_frame) << static_cast<int>(c.how);
    }
}

TEST(ChangeDetection, InsertsReachLaterSystemsOnceAndTheSpawnerItself) {
    App app;
    app.init_resource<Seen>().init_resource<Counter>();
    auto added = [](Query<const Tag&, Added<Pos>> q, ResMut<Seen> seen, Local<std::string> name) {
        std::string line = *name;
        for (const Tag& t : q) line += t.id;
        seen->frames.push_back(line);
    };
    app.add_systems(Update, chain(
        [](Commands commands, Local<int> frame, Query<const Tag&, Added<Pos>> mine, ResMut<Seen> seen) {
            std::string line = "spawner:";
            for (const Tag& t : mine) line += t.id;
            seen->frames.push_back(line);
            // The local counter outlives the call, so x is spawned in the first update only. The
            // spawn is applied before the next system in the chain, which logs x in that same
            // update; the spawner, which had already run its query, meets x on its next run, and
            // after that neither sees it as new.
            if (++*frame == 1) commands.spawn(Tag{'x'}, Pos{0});
        },
        added));
    app.update();
    app.update();
    app.update();
    EXPECT_EQ(app.world().resource<Seen>().frames,
              (std::vector<std::string>{"spawner:", "x", "spawner:x", "", "spawner:", ""}));
}

TEST(ChangeDetection, ARunConditionOnAChangedResourceGatesTheSlot) {
    App app;
    app.insert_resource(Write::Look).init_resource<Counter>().init_resource<Seen>();
    // write_counter comes first in the chain, so the condition sees its change within the same
    // update.
    app.add_systems(Update, chain(write_counter, system([](ResMut<Seen> seen) { seen->frames.push_back("ran"); })
                                                     .run_if(resource_changed<Counter>())));
    app.update();
    app.update();
    EXPECT_EQ(app.world().resource<Seen>().frames.size(), 1u);  // only the first run, when all is new
    // Replaces the stored mode, so the next update really changes the counter and opens the gate
    // again.
    app.world().insert_resource(Write::NewValue);
    app.update();
    EXPECT_EQ(app.world().resource<Seen>().frames.size(), 2u);
}

}  // namespace
