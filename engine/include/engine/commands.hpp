#pragma once
// Commands: changes a system asks for, applied in order right after it returns, so the next
// system of a chain already sees them. A spawned entity's id is usable at once (the entity
// exists, empty, until its components arrive). Every command naming an entity that is dead
// by the time it applies does nothing.

#include <functional>
#include <type_traits>
#include <utility>

#include "engine/system.hpp"
#include "engine/world.hpp"

namespace engine {

class Commands;

class EntityCommands {
public:
    EntityCommands(Commands& commands, Entity entity) : commands_(&commands), entity_(entity) {}

    Entity id() const { return entity_; }
    Commands& commands() const { return *commands_; }

    // Adds or replaces components.
    template <class... Cs>
    EntityCommands& insert(Cs&&... components);
    template <class C>
    EntityCommands& remove();
    // Appends an existing entity to this one's children.
    EntityCommands& add_child(Entity child);
    EntityCommands& set_parent(Entity parent);
    // Calls build(spawner) where spawner.spawn(...) makes children of this entity, in order.
    template <class F>
    EntityCommands& with_children(F&& build);
    // Despawns the entity with all its descendants.
    void despawn();
    // Despawns every descendant; the entity stays.
    EntityCommands& despawn_descendants();

private:
    Commands* commands_;
    Entity entity_;
};

class Commands {
public:
    Commands(World& world, CommandQueue& queue) : world_(&world), queue_(&queue) {}

    // Records any change to the world.
    template <class F>
    void push(F&& command) {
        queue_->push(std::forward<F>(command));
    }

    template <class... Cs>
    EntityCommands spawn(Cs&&... components) {
        EntityCommands made(*this, world_->spawn());
        if constexpr (sizeof...(Cs) > 0) made.insert(std::forward<Cs>(components)...);
        return made;
    }
    EntityCommands entity(Entity entity) { return EntityCommands(*this, entity); }

    template <class T>
    void insert_resource(T&& value) {
        push([value = std::forward<T>(value)](World& world) mutable {
            world.insert_resource(std::move(value));
        });
    }
    template <class T>
    void init_resource() {
        push([](World& world) { world.init_resource<T>(); });
    }
    template <class T>
    void remove_resource() {
        push([](World& world) { world.remove_resource<T>(); });
    }

private:
    friend class ChildSpawner;
    // Spawns the child and records its components and its link to the parent as one command
    // (the two would run back to back anyway).
    template <class... Cs>
    EntityCommands spawn_child(Entity parent, Cs&&... components) {
        const Entity child = world_->spawn();
        push([parent, child, ... values = std::forward<Cs>(components)](World& world) mutable {
            (world.insert(child, std::move(values)), ...);
            world.add_child(parent, child);
        });
        return EntityCommands(*this, child);
    }

    World* world_;
    CommandQueue* queue_;
};

// What with_children hands the builder: the parent and the command buffer.
class ChildSpawner {
public:
    ChildSpawner(Commands& commands, Entity parent) : commands_(&commands), parent_(parent) {}

    template <class... Cs>
    EntityCommands spawn(Cs&&... components) {
        return commands_->spawn_child(parent_, std::forward<Cs>(components)...);
    }
    Entity parent() const { return parent_; }
    Commands& commands() const { return *commands_; }

private:
    Commands* commands_;
    Entity parent_;
};

template <class... Cs>
EntityCommands& EntityCommands::insert(Cs&&... components) {
    commands_->push([entity = entity_,
                     ... values = std::forward<Cs>(components)](World& world) mutable {
        (world.insert(entity, std::move(values)), ...);
    });
    return *this;
}

template <class C>
EntityCommands& EntityCommands::remove() {
    commands_->push([entity = entity_](World& world) { world.remove<C>(entity); });
    return *this;
}

inline EntityCommands& EntityCommands::add_child(Entity child) {
    commands_->push([entity = entity_, child](World& world) { world.add_child(entity, child); });
    return *this;
}

inline EntityCommands& EntityCommands::set_parent(Entity parent) {
    commands_->push([entity = entity_, parent](World& world) { world.add_child(parent, entity); });
    return *this;
}

template <class F>
EntityCommands& EntityCommands::with_children(F&& build) {
    ChildSpawner spawner(*commands_, entity_);
    std::forward<F>(build)(spawner);
    return *this;
}

inline void EntityCommands::despawn() {
    commands_->push([entity = entity_](World& world) { world.despawn(entity); });
}

inline EntityCommands& EntityCommands::despawn_descendants() {
    commands_->push([entity = entity_](World& world) { world.despawn_descendants(entity); });
    return *this;
}

template <>
struct SystemParam<Commands> {
    struct State {};
    static Commands fetch(State&, SystemContext& context) {
        return Commands(context.world, context.commands);
    }
};

}  // namespace engine
