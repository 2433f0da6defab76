#include <gtest/gtest.h>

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
