#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/app.hpp"
#include "engine/hierarchy.hpp"

namespace {

using namespace engine;

struct Name {
    std::string text;
    friend bool operator==(const Name&, const Name&) = default;
};
struct Hp {
    int value = 0;
};

std::vector<std::string> names(const World& world, std::span<const Entity> entities) {
    std::vector<std::string> out;
    for (const Entity e : entities) out.push_back(world.get<Name>(e) ? world.get<Name>(e)->text : "?");
    return out;
}

TEST(World, DespawnedIdsNeverNameTheEntityThatReusesTheSlot) {
    World world;
    const Entity old = world.spawn(Name{"old"}, Hp{3});
    EXPECT_TRUE(world.despawn(old));
    EXPECT_FALSE(world.despawn(old));
    const Entity fresh = world.spawn(Name{"fresh"});
    EXPECT_EQ(fresh.index, old.index);
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(world.contains(old));
    EXPECT_EQ(world.get<Name>(old), nullptr);
    EXPECT_FALSE(world.insert(old, Hp{9}));
    EXPECT_FALSE(world.has<Hp>(fresh));
    EXPECT_EQ(world.get<Name>(fresh)->text, "fresh");
    EXPECT_EQ(world.entity_count(), 1u);
}

TEST(World, ComponentsInsertReplaceAndRemovePerEntity) {
    World world;
    const Entity a = world.spawn(Hp{1});
    const Entity b = world.spawn(Hp{2});
    const Entity c = world.spawn(Hp{3});
    world.insert(b, Hp{20});
    EXPECT_TRUE(world.remove<Hp>(a));
    EXPECT_FALSE(world.remove<Hp>(a));
    // Removing from the middle of the storage keeps every other entity's value.
    EXPECT_EQ(world.get<Hp>(b)->value, 20);
    EXPECT_EQ(world.get<Hp>(c)->value, 3);
    EXPECT_TRUE(world.contains(a));
}

// A watcher of a storage's values learns which rows may have changed: those handed out for
// writing or added since it last looked, or every row once values were removed.
TEST(World, RowsHandedOutForWritingAreLentUntilTheWatcherForgetsThem) {
    struct Case {
        const char* what;
        void (*act)(World&, Entity a, Entity b, Entity c);
        std::vector<int> lent;  // the values of the lent rows
        bool reshaped;
    };
    const std::vector<Case> cases{
        {"read", [](World& w, Entity a, Entity, Entity) { (void)w.get<Hp>(a); }, {}, false},
        {"read by query", [](World& w, Entity, Entity, Entity) { for (const Hp& hp : Query<const Hp&>(w, 0, w.tick())) (void)hp; }, {}, false},
        {"written by a filtered query",
         [](World& w, Entity, Entity, Entity) { for (auto hp : Query<Hp&, With<Name>>(w, 0, w.tick())) (void)hp; }, {2}, false},
        {"handed out, not written", [](World& w, Entity, Entity b, Entity) { (void)w.get_mut<Hp>(b); }, {2}, false},
        {"replaced", [](World& w, Entity, Entity, Entity c) { w.insert(c, Hp{30}); }, {30}, false},
        {"added", [](World& w, Entity, Entity, Entity) { w.spawn(Hp{4}); }, {4}, false},
        {"removed", [](World& w, Entity a, Entity, Entity) { w.remove<Hp>(a); }, {}, true},
        {"despawned", [](World& w, Entity, Entity, Entity c) { w.despawn(c); }, {}, true},
    };
    for (const Case& c : cases) {
        World world;
        const Entity a = world.spawn(Hp{1}), b = world.spawn(Hp{2}, Name{"b"}), e = world.spawn(Hp{3});
        auto& store = world.storage<Hp>();
        EXPECT_TRUE(store.lent_any()) << c.what;
        store.forget_lent();
        // What a query reads moves exactly when a row may have changed, whoever forgets.
        const auto writes = [&] { return Query<const Hp&>(world, 0, world.tick()).writes(); };
        const std::uint64_t before = writes();
        c.act(world, a, b, e);
        const std::uint64_t after = writes();
        EXPECT_EQ(after != before, !c.lent.empty() || c.reshaped) << c.what;
        std::vector<int> lent;
        for (std::size_t at = 0; at < store.size(); ++at)
            if (store.is_lent(at)) lent.push_back(std::as_const(store).value_at(at).value);
        EXPECT_EQ(lent, c.lent) << c.what;
        EXPECT_EQ(store.lent_any(), !c.lent.empty()) << c.what;
        EXPECT_EQ(store.reshaped(), c.reshaped) << c.what;
        store.forget_lent();
        EXPECT_FALSE(store.lent_any() || store.reshaped()) << c.what;
        EXPECT_EQ(writes(), after) << c.what;
    }
}

// root
//   first (grandchild)
//   second
//   third
struct Tree {
    Entity root, first, second, third, grandchild, other;
};
Tree spawn_tree(App& app) {
    Tree tree;
    run_once(app.world(), [&](Commands commands) {
        tree.root = commands.spawn(Name{"root"})
                        .with_children([&](ChildSpawner& children) {
                            tree.first = children.spawn(Name{"first"})
                                             .with_children([&](ChildSpawner& inner) {
                                                 tree.grandchild = inner.spawn(Name{"grandchild"}).id();
                                             })
                                             .id();
                            tree.second = children.spawn(Name{"second"}).id();
                            tree.third = children.spawn(Name{"third"}).id();
                        })
                        .id();
        tree.other = commands.spawn(Name{"other"}).id();
    });
    return tree;
}

TEST(Hierarchy, ChildrenKeepSpawnOrderAndParentLinks) {
    App app;
    const Tree t = spawn_tree(app);
    const World& world = app.world();
    EXPECT_EQ(names(world, world.children(t.root)), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(world.parent(t.grandchild), t.first);
    EXPECT_EQ(world.parent(t.root), std::nullopt);
}

TEST(Hierarchy, DespawnIsRecursiveAndDetaches) {
    App app;
    Tree t = spawn_tree(app);
    World& world = app.world();
    world.despawn(t.second);
    EXPECT_EQ(names(world, world.children(t.root)), (std::vector<std::string>{"first", "third"}));
    world.despawn(t.root);
    for (const Entity e : {t.root, t.first, t.third, t.grandchild}) EXPECT_FALSE(world.contains(e));
    EXPECT_TRUE(world.contains(t.other));
    EXPECT_EQ(world.entity_count(), 1u);
}

TEST(Hierarchy, DespawnDescendantsKeepsTheEntity) {
    App app;
    Tree t = spawn_tree(app);
    World& world = app.world();
    run_once(world, [&](Commands commands) { commands.entity(t.root).despawn_descendants(); });
    EXPECT_TRUE(world.contains(t.root));
    EXPECT_TRUE(world.children(t.root).empty());
    EXPECT_FALSE(world.has<Children>(t.root));
    EXPECT_FALSE(world.contains(t.grandchild));
    EXPECT_EQ(world.entity_count(), 2u);
}

TEST(Hierarchy, ReparentingMovesAndCyclesAreRefused) {
    App app;
    Tree t = spawn_tree(app);
    World& world = app.world();
    EXPECT_TRUE(world.add_child(t.other, t.first));
    EXPECT_EQ(names(world, world.children(t.root)), (std::vector<std::string>{"second", "third"}));
    EXPECT_EQ(world.parent(t.first), t.other);
    EXPECT_FALSE(world.add_child(t.grandchild, t.other));  // other is grandchild's ancestor
    EXPECT_FALSE(world.add_child(t.first, t.first));
    world.remove_parent(t.first);
    EXPECT_EQ(world.parent(t.first), std::nullopt);
    EXPECT_FALSE(world.has<Children>(t.other));
}

TEST(Commands, CommandsOnADespawnedEntityAreIgnored) {
    App app;
    Tree t = spawn_tree(app);
    World& world = app.world();
    run_once(world, [&](Commands commands) {
        commands.entity(t.second).despawn();
        commands.entity(t.second).insert(Hp{1}).remove<Name>().add_child(t.third).despawn_descendants();
        commands.entity(t.second).with_children([](ChildSpawner& children) { children.spawn(Name{"orphan"}); });
        commands.entity(t.third).set_parent(t.second);
        commands.entity(t.second).despawn();
    });
    EXPECT_FALSE(world.contains(t.second));
    // The child spawned under the dead parent exists but is attached to nothing.
    EXPECT_EQ(world.parent(t.third), t.root);
    EXPECT_EQ(names(world, world.children(t.root)), (std::vector<std::string>{"first", "third"}));
    // A fresh entity in the old slot is not touched by a stale id.
    const Entity reused = world.spawn(Name{"reused"});
    run_once(world, [&](Commands commands) { commands.entity(t.second).insert(Hp{5}).despawn(); });
    EXPECT_TRUE(world.contains(reused));
    EXPECT_FALSE(world.has<Hp>(reused));
}

TEST(Commands, SpawnedIdsAreUsableAtOnce) {
    App app;
    World& world = app.world();
    Entity parent, child;
    run_once(world, [&](Commands commands) {
        parent = commands.spawn(Name{"parent"}).id();
        child = commands.spawn().id();
        commands.entity(child).insert(Name{"child"}, Hp{4}).set_parent(parent);
    });
    EXPECT_EQ(world.get<Hp>(child)->value, 4);
    EXPECT_EQ(world.parent(child), parent);
}

struct Mark {};
struct Level {};
struct Weight {
    std::string text;  // a value that owns memory, moved when places change
};

// Batched despawns leave every storage in the order one-by-one removals would: the draw
// order of UI roots follows the node storage's order.
TEST(Hierarchy, DespawnLeavesStoragesInTheOrderOfSingleRemovals) {
    struct Build {
        World world;
        Entity root;
        std::vector<Entity> doomed;  // the descendants, parents first
    };
    // root: a (a1), b, c (fourteen children). Storages of every kind a despawn meets: Name on
    // every entity but the Weight ones (a few more values than doomed entities); Hp on two doomed and three
    // kept, in an order unlike the despawn's (few doomed among few values: their leftovers
    // would come out in another order if removed in storage order); Mark on c's children and
    // one kept entity (many doomed among few values); Level on every descendant (all values
    // doomed); Weight on twenty kept entities and two doomed (few doomed among many values).
    auto build = [] {
        auto b = std::make_unique<Build>();
        World& w = b->world;
        const Entity keep_first = w.spawn(Name{"keep first"});
        b->root = w.spawn(Name{"root"});
        const Entity a = w.spawn(Name{"a"}), b1 = w.spawn(Name{"b"}), c = w.spawn(Name{"c"});
        const Entity a1 = w.spawn(Name{"a1"});
        std::vector<Entity> under_c;
        for (int i = 1; i <= 14; ++i) under_c.push_back(w.spawn(Name{"c" + std::to_string(i)}, Mark{}));
        const Entity keep_2 = w.spawn(Name{"keep 2"});
        const Entity keep_last = w.spawn(Name{"keep last"}, Mark{});
        for (const Entity child : {a, b1, c}) w.add_child(b->root, child);
        w.add_child(a, a1);
        for (const Entity child : under_c) w.add_child(c, child);
        for (const Entity e : {keep_first, under_c[0], a, keep_2, keep_last}) w.insert(e, Hp{1});
        b->doomed = {a, b1, c, a1};
        b->doomed.insert(b->doomed.end(), under_c.begin(), under_c.end());
        for (const Entity e : b->doomed) w.insert(e, Level{});
        for (int i = 0; i < 20; ++i) w.spawn(Weight{std::to_string(i)});
        w.insert(b1, Weight{"b"});
        w.insert(under_c[2], Weight{"c3"});
        return b;
    };
    auto names_in = [](const World& world, auto* store) {
        return store ? names(world, store->entities()) : std::vector<std::string>{};
    };
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "despawn" : "despawn_descendants");
        auto batched = build();
        auto single = build();
        // The reference: every component of every doomed entity removed one entity at a time,
        // parents before children, the root last.
        std::vector<Entity> doomed = single->doomed;
        if (whole) doomed.push_back(single->root);
        for (const Entity e : doomed) {
            single->world.remove<Name>(e);
            single->world.remove<Hp>(e);
            single->world.remove<Mark>(e);
            single->world.remove<Level>(e);
            single->world.remove<Weight>(e);
        }
        if (whole) {
            batched->world.despawn(batched->root);
            single->world.despawn(single->root);
        } else {
            batched->world.despawn_descendants(batched->root);
            single->world.despawn_descendants(single->root);
        }
        const World& got = batched->world;
        const World& want = single->world;
        EXPECT_EQ(names_in(got, got.find_storage<Name>()), names_in(want, want.find_storage<Name>()));
        EXPECT_EQ(names_in(got, got.find_storage<Hp>()), names_in(want, want.find_storage<Hp>()));
        EXPECT_EQ(names_in(got, got.find_storage<Mark>()), (std::vector<std::string>{"keep last"}));
        EXPECT_EQ(got.find_storage<Level>()->size(), 0u);
        auto weights = [](const World& world) {
            std::vector<std::string> out;
            for (const Entity e : world.find_storage<Weight>()->entities()) out.push_back(world.get<Weight>(e)->text);
            return out;
        };
        EXPECT_EQ(weights(got), weights(want));
        EXPECT_EQ(got.entity_count(), whole ? 23u : 24u);
        // Freed slots are reused in the same order.
        for (int i = 0; i < 40; ++i) EXPECT_EQ(batched->world.spawn(), single->world.spawn());
    }
}

// Records a command whose capture holds Bytes bytes in place, which logs its id and, for
// even ids, records one more command while it runs.
template <std::size_t Bytes>
void push_logging(CommandQueue& queue, std::vector<int>& log, int id, const std::shared_ptr<int>& alive) {
    std::array<char, Bytes> pad{};
    pad.fill(static_cast<char>(id));
    queue.push([&log, &queue, id, keep = alive, pad](World&) {
        EXPECT_EQ(pad.back(), static_cast<char>(id));
        log.push_back(id);
        if (id % 2 == 0) queue.push([&log, id, keep](World&) { log.push_back(-id - 1); });
    });
}

TEST(Commands, QueuedCommandsRunOnceInOrderAndDropTheirCaptures) {
    // Small and large captures, enough of them to fill several blocks, one larger than a block.
    struct Case {
        const char* name;
        int count;
        void (*push)(CommandQueue&, std::vector<int>&, int, const std::shared_ptr<int>&);
    };
    const Case cases[] = {{"one small", 1, push_logging<1>},
                          {"many small", 5000, push_logging<16>},
                          {"many large", 300, push_logging<1000>},
                          {"larger than a block", 3, push_logging<100'000>}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        std::vector<int> log;
        const auto alive = std::make_shared<int>(0);  // one more reference per live command
        CommandQueue queue;
        for (int i = 0; i < c.count; ++i) c.push(queue, log, i, alive);
        EXPECT_FALSE(queue.empty());
        queue.apply(world);
        EXPECT_TRUE(queue.empty());
        // Commands recorded while applying run after the rest, in the order recorded.
        std::vector<int> expected;
        for (int i = 0; i < c.count; ++i) expected.push_back(i);
        for (int i = 0; i < c.count; i += 2) expected.push_back(-i - 1);
        EXPECT_EQ(log, expected);
        EXPECT_EQ(alive.use_count(), 1);
        // The queue is reused, and what it never applied is dropped with it.
        log.clear();
        c.push(queue, log, 1, alive);
        queue.apply(world);
        EXPECT_EQ(log, (std::vector<int>{1}));
        {
            CommandQueue dropped;
            c.push(dropped, log, 2, alive);
        }
        EXPECT_EQ(alive.use_count(), 1);
        EXPECT_EQ(log, (std::vector<int>{1}));
        // Queues alive at once keep apart the blocks they reuse: one applies and refills while
        // the other fills.
        std::vector<int> first_log, second_log;
        {
            CommandQueue first, second;
            for (int i = 0; i < c.count; ++i) c.push(first, first_log, i, alive);
            first.apply(world);
            for (int i = 0; i < c.count; ++i) {
                c.push(second, second_log, i, alive);
                c.push(first, first_log, i, alive);
            }
            second.apply(world);
            first.apply(world);
        }
        std::vector<int> twice = expected;
        twice.insert(twice.end(), expected.begin(), expected.end());
        EXPECT_EQ(second_log, expected);
        EXPECT_EQ(first_log, twice);
        EXPECT_EQ(alive.use_count(), 1);
    }
}

struct Offset {
    int x = 0;
};
struct Placed {
    int x = 0;
    friend bool operator==(const Placed&, const Placed&) = default;
};

TEST(Hierarchy, PropagationWalksParentsBeforeChildrenAndWritesOnlyChanges) {
    World world;
    const Entity root = world.spawn(Offset{10});
    const Entity mid = world.spawn(Offset{5});
    const Entity leaf = world.spawn(Offset{1});
    const Entity bare = world.spawn();  // no offset: passes its parent's value through
    const Entity under_bare = world.spawn(Offset{2});
    world.add_child(root, mid);
    world.add_child(mid, leaf);
    world.add_child(root, bare);
    world.add_child(bare, under_bare);
    auto add = [](const Placed* parent, const Offset& local) { return Placed{(parent ? parent->x : 0) + local.x}; };
    propagate<Offset, Placed>(world, add);
    EXPECT_EQ(world.get<Placed>(leaf)->x, 16);
    EXPECT_EQ(world.get<Placed>(under_bare)->x, 12);
    EXPECT_FALSE(world.has<Placed>(bare));

    const Tick before = world.advance_tick();
    world.insert(leaf, Offset{2});
    world.advance_tick();
    propagate<Offset, Placed>(world, add);
    EXPECT_EQ(world.get<Placed>(leaf)->x, 17);
    EXPECT_TRUE(world.storage<Placed>().ticks(leaf)->is_changed(before));
    EXPECT_FALSE(world.storage<Placed>().ticks(mid)->is_changed(before));
}

}  // namespace
