#include "engine/world.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <fmt/format.h>
#include <memory>
#include <string>

namespace engine {

std::size_t detail::next_storage_id() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

World::~World() {
    made_storages_.clear();
    storages_.clear();
    while (!resources_.empty()) resources_.pop_back();
}

std::string readable_type_name(const char* mangled) {
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

void World::missing_resource(const char* type) {
    fail(fmt::format("resource {} must exist before it is read", readable_type_name(type)));
}

Entity World::spawn() {
    std::uint32_t index = 0;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        ensure(slots_.size() < 0xffff'fffeu, "the entity table is full");
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    slots_[index].alive = true;
    ++live_;
    return Entity{index, slots_[index].generation};
}

bool World::contains(Entity entity) const {
    return entity.index < slots_.size() && slots_[entity.index].alive &&
           slots_[entity.index].generation == entity.generation;
}

Entity World::entity_at(std::uint32_t index) const {
    if (index >= slots_.size() || !slots_[index].alive) return Entity::null();
    return Entity{index, slots_[index].generation};
}

std::optional<Entity> World::parent(Entity child) const {
    if (const auto* link = get<Parent>(child)) return link->entity;
    return std::nullopt;
}

std::span<const Entity> World::children(Entity parent) const {
    if (const auto* list = get<Children>(parent)) return list->entities;
    return {};
}

void World::detach(Entity child) {
    const auto* link = get<Parent>(child);
    if (link == nullptr) return;
    const Entity parent = link->entity;
    storage<Parent>().remove(child);
    auto& lists = storage<Children>();
    const std::size_t at = lists.find(parent);
    if (at == Storage<Children>::npos) return;
    auto& entities = lists.value_at(at).entities;
    std::erase(entities, child);
    if (entities.empty()) {
        lists.remove(parent);
    } else {
        lists.ticks_at(at).changed = tick_;
    }
}

bool World::add_child(Entity parent, Entity child) {
    if (!contains(parent) || !contains(child) || parent == child) return false;
    for (auto up = this->parent(parent); up; up = this->parent(*up)) {
        if (*up == child) return false;
    }
    detach(child);
    storage<Parent>().insert(child, Parent{parent}, tick_);
    auto& lists = storage<Children>();
    if (const std::size_t at = lists.find(parent); at != Storage<Children>::npos) {
        lists.value_at(at).entities.push_back(child);
        lists.ticks_at(at).changed = tick_;
    } else {
        lists.insert(parent, Children{{child}}, tick_);
    }
    return true;
}

void World::remove_parent(Entity child) {
    if (contains(child)) detach(child);
}

void World::destroy(Entity entity) {
    for (StorageBase* store : made_storages_)
        if (store->may_hold(entity)) store->remove(entity);
    auto& slot = slots_[entity.index];
    slot.alive = false;
    ++slot.generation;
    free_.push_back(entity.index);
    --live_;
}

void World::despawn_descendants(Entity entity) {
    if (!contains(entity)) return;
    std::vector<Entity> doomed(children(entity).begin(), children(entity).end());
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        for (const Entity child : children(doomed[i])) doomed.push_back(child);
    }
    storage<Children>().remove(entity);
    for (const Entity e : doomed) destroy(e);
}

bool World::despawn(Entity entity) {
    if (!contains(entity)) return false;
    detach(entity);
    despawn_descendants(entity);
    destroy(entity);
    return true;
}

}  // namespace engine
