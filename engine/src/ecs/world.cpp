/*
 * Keeps a world's entities, their components and the links between parents and children. An entity
 * is a slot index plus a generation; destroy() raises the generation, so handles kept from before
 * no longer pass contains(). Storages pack their values densely: entities_ and ticks_ run in step
 * with them, and sparse_ maps an entity index to its place plus one, with 0 for none. Parent and
 * Children are components that add_child() and detach() change together, and both despawn calls
 * gather the descendants before dropping the lists that lead to them.
 */
#include "engine/world.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <fmt/format.h>
#include <memory>
#include <string>

namespace engine {

// Storages and resources are numbered separately, each from 0. Relaxed order is enough, since only
// the uniqueness of a number matters.
std::size_t detail::next_id(Numbered kind) {
    static std::atomic<std::size_t> storages{0}, resources{0};
    return (kind == Numbered::Storage ? storages : resources).fetch_add(1, std::memory_order_relaxed);
}

namespace {

// Drops the id at dense place `at`, the last id taking its place; the place the last id left.
std::size_t drop_id(std::vector<Entity>& entities, std::vector<std::uint32_t>& sparse, std::size_t at) {
    const Entity gone = entities[at];
    const std::size_t last = entities.size() - 1;
    // With four ids and at 1, the id at place 3 moves to place 1 and its sparse entry becomes 2.
    // When the last id itself goes, nothing moves.
    if (at != last) {
        entities[at] = entities[last];
        sparse[entities[at].index] = static_cast<std::uint32_t>(at + 1);
    }
    entities.pop_back();
    sparse[gone.index] = 0;
    return last;
}

}  // namespace

void StorageBase::add(Entity entity, Tick now) {
    if (entity.index >= sparse_.size()) sparse_.resize(std::size_t{entity.index} + 1, 0);
    entities_.push_back(entity);
    ticks_.push_back({now, now});
    lent_.push_back(1);
    lent_any_ = true;
    ++generation_;
    sparse_[entity.index] = static_cast<std::uint32_t>(entities_.size());
}

bool StorageBase::remove(Entity entity) {
    const std::size_t at = find(entity);
    if (at == npos) return false;
    // The value is removed while the ids still show the old layout; the ids and ticks then make
    // the same move of last into hole.
    remove_value(at);
    const std::size_t last = drop_id(entities_, sparse_, at);
    if (at != last) ticks_[at] = ticks_[last];
    ticks_.pop_back();
    lent_.pop_back();
    reshaped_ = true;
    ++generation_;
    return true;
}

void StorageBase::remove_each(std::span<const Entity> doomed, std::span<const std::uint32_t> rank,
                              std::vector<std::uint32_t>& scratch) {
    if (entities_.size() >= doomed.size()) {
        // No entity may be doomed twice, or the count could wrongly match the whole storage and
        // clear it. Whichever branch is taken, the values that stay end up in the order that one
        // removal after the other would give.
        std::size_t held = 0;
        for (const Entity e : doomed) held += find(e) != npos ? 1 : 0;
        if (held == entities_.size()) return clear();
        if (held * 2 > entities_.size()) return remove_most(doomed, scratch);
        for (const Entity e : doomed) remove(e);
        return;
    }
    // Fewer values than doomed entities: find the doomed among the values.
    scratch.clear();
    for (const Entity e : entities_) {
        // The rank is looked up by index alone, so the entity itself is compared as well.
        const std::uint32_t r = e.index < rank.size() ? rank[e.index] : 0;
        if (r != 0 && doomed[r - 1] == e) scratch.push_back(r);
    }
    if (scratch.size() == entities_.size()) return clear();
    if (scratch.size() * 2 > entities_.size()) return remove_most(doomed, scratch);
    // With 100 doomed and 80 values, 20 hits (160 >= 100) go through the whole batch, while 5 hits
    // (40) are sorted and removed alone.
    if (scratch.size() * 8 >= doomed.size()) {
        for (const Entity e : doomed) remove(e);
        return;
    }
    // A few: removed in doomed order.
    std::sort(scratch.begin(), scratch.end());
    for (const std::uint32_t r : scratch) remove(doomed[r - 1]);
}

void StorageBase::clear() {
    for (const Entity e : entities_) sparse_[e.index] = 0;
    entities_.clear();
    clear_values();
    ticks_.clear();
    lent_.clear();
    reshaped_ = true;
    ++generation_;
}

void StorageBase::forget_lent() {
    if (lent_any_) std::fill(lent_.begin(), lent_.end(), std::uint8_t{0});
    lent_any_ = false;
    reshaped_ = false;
}

// Removes the doomed as one removal after the other would, but moves only the values that stay:
// the removals are played on the ids alone, remembering where each place's value came from.
void StorageBase::remove_most(std::span<const Entity> doomed, std::vector<std::uint32_t>& origin) {
    origin.resize(entities_.size());
    for (std::size_t i = 0; i < origin.size(); ++i) origin[i] = static_cast<std::uint32_t>(i);
    // For ids A B C D and doomed A, B, C: D moves to place 0 (origin 3), C to place 1 (origin 2),
    // then C goes. One id is kept, and its value comes from place 3.
    for (const Entity e : doomed) {
        const std::size_t at = find(e);
        if (at == npos) continue;
        const std::size_t last = drop_id(entities_, sparse_, at);
        if (at != last) origin[at] = origin[last];
    }
    const std::size_t kept = entities_.size();
    // Values only ever move to lower places, so origin[p] >= p and going upwards reads each tick
    // before it is overwritten.
    for (std::size_t p = 0; p < kept; ++p)
        if (origin[p] != p) ticks_[p] = ticks_[origin[p]];
    ticks_.resize(kept);
    lent_.resize(kept);
    reshaped_ = true;
    ++generation_;
    keep_values(origin, kept);
}

World::~World() {
    // The list of plain pointers goes before the storages, and the resources go last, from the
    // back.
    made_storages_.clear();
    storages_.clear();
    while (!resources_.empty()) resources_.pop_back();
}

std::string readable_type_name(const char* mangled) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free. A name it cannot read is
    // returned as it came.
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
        // The slot freed last is reused first. Its generation was already raised on destruction,
        // so a handle {7, 2} stays invalid when slot 7 returns as {7, 3}.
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
    // Copied before the removal, which may move or destroy the link it is read from.
    const Entity parent = link->entity;
    storage<Parent>().remove(child);
    auto& lists = storage<Children>();
    const std::size_t at = lists.find(parent);
    if (at == Storage<Children>::npos) return;
    auto& entities = lists.value_at(at).entities;
    std::erase(entities, child);
    // An emptied list is removed, so that having Children means having at least one child;
    // add_child() relies on this to skip its walk.
    if (entities.empty()) {
        lists.remove(parent);
    } else {
        lists.ticks_at(at).changed = tick_;
    }
}

bool World::add_child(Entity parent, Entity child) {
    if (!contains(parent) || !contains(child) || parent == child) return false;
    auto& links = storage<Parent>();
    auto& lists = storage<Children>();
    // Only an entity with children can be an ancestor of the parent; a fresh child (the usual
    // case while a tree is spawned) skips the walk up.
    if (lists.contains(child)) {
        // With A above B above C, putting A under C walks from C to B to A and is refused, as it
        // would close a loop.
        for (const Parent* up = links.get(parent); up != nullptr; up = links.get(up->entity)) {
            if (up->entity == child) return false;
        }
    }
    // Adding a child to its present parent again moves it to the end: a b c becomes b c a. The
    // parent's list is looked up only afterwards, because detach() can remove it.
    if (links.contains(child)) detach(child);
    links.insert(child, Parent{parent}, tick_);
    if (const std::size_t at = lists.find(parent); at != Storage<Children>::npos) {
        lists.value_at(at).entities.push_back(child);
        lists.ticks_at(at).changed = tick_;
    } else {
        // Room for a few more: trees are spawned a child at a time.
        Children list;
        list.entities.reserve(4);
        list.entities.push_back(child);
        lists.insert(parent, std::move(list), tick_);
    }
    return true;
}

void World::remove_parent(Entity child) {
    if (contains(child)) detach(child);
}

std::vector<Entity> World::descendants(Entity entity) const {
    std::vector<Entity> found;
    const auto* lists = find_storage<Children>();
    if (lists == nullptr) return found;
    if (const auto* own = lists->get(entity)) found.assign(own->entities.begin(), own->entities.end());
    // The result doubles as the work queue, growing while it is walked: children a and b, with c
    // under a, give a, b, c.
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (const auto* list = lists->get(found[i])) found.insert(found.end(), list->entities.begin(), list->entities.end());
    }
    return found;
}

void World::destroy(std::span<const Entity> doomed) {
    if (doomed.empty()) return;
    // One pass per storage over the whole batch: a storage that holds fewer values than the
    // batch has entities is walked instead of asked once per entity.
    if (despawn_rank_.size() < slots_.size()) despawn_rank_.resize(slots_.size(), 0);
    // The entities must be alive and distinct: a repeated one would put its index on the free list
    // twice. Ranks start at 1 because 0 means not doomed.
    for (std::size_t i = 0; i < doomed.size(); ++i) despawn_rank_[doomed[i].index] = static_cast<std::uint32_t>(i + 1);
    for (StorageBase* store : made_storages_) store->remove_each(doomed, despawn_rank_, despawn_scratch_);
    for (const Entity e : doomed) {
        // Only the entries used are reset, leaving the table all zero for the next batch.
        despawn_rank_[e.index] = 0;
        auto& slot = slots_[e.index];
        slot.alive = false;
        ++slot.generation;
        free_.push_back(e.index);
    }
    live_ -= doomed.size();
}

void World::despawn_descendants(Entity entity) {
    if (!contains(entity)) return;
    const std::vector<Entity> doomed = descendants(entity);
    // The entity itself survives, so its list must go or it would name destroyed children.
    storage<Children>().remove(entity);
    destroy(doomed);
}

bool World::despawn(Entity entity) {
    if (!contains(entity)) return false;
    // Takes the entity out of its parent's list, which the batch removal does not touch.
    detach(entity);
    std::vector<Entity> doomed = descendants(entity);
    storage<Children>().remove(entity);
    doomed.push_back(entity);
    destroy(doomed);
    return true;
}

}  // namespace engine
