#pragma once
// The world: entities with components in per-type storage, one value per resource type,
// the parent and child links, and the change ticks that change detection compares.
//
// Change detection: every system run takes a fresh tick from the world. A value records the
// tick it was added at and the tick it last changed at; "changed since this system last ran"
// is `changed > last_run`. Mutable access marks nothing by itself: writers go through
// `write()`, or call `mark_changed()` or `set_if_neq()`, so a system that only looks never
// marks a change.
//
// Component pointers stay valid while no component of that type is inserted or removed;
// systems change the world through commands, which are applied after the system returns.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/check.hpp"

namespace engine {

using Tick = std::uint64_t;

// An index into the world's entity table plus the generation of that slot, so an id of a
// despawned entity never names the entity that later reuses its slot.
struct Entity {
    std::uint32_t index = 0xffff'ffffu;
    std::uint32_t generation = 0;

    static constexpr Entity null() { return {}; }
    constexpr bool is_null() const { return index == 0xffff'ffffu; }
    constexpr std::uint64_t bits() const { return (std::uint64_t{generation} << 32) | index; }

    friend constexpr bool operator==(Entity, Entity) = default;
    friend constexpr auto operator<=>(Entity, Entity) = default;
};

// Identity of a type.
using TypeKey = const void*;
namespace detail {
template <class T>
struct TypeTag {
    static constexpr char id = 0;
};
}  // namespace detail
template <class T>
constexpr TypeKey type_key() {
    return &detail::TypeTag<std::remove_cvref_t<T>>::id;
}
// The source-level name of a type from typeid(T).name(), for messages.
std::string readable_type_name(const char* mangled);

struct ChangeTicks {
    Tick added = 0;
    Tick changed = 0;
    bool is_added(Tick last_run) const { return added > last_run; }
    bool is_changed(Tick last_run) const { return changed > last_run; }
};

// Mutable access to one value that records a change only when asked. May be empty (an
// optional query term that did not match); test with `if (m)`.
template <class T>
class Mut {
public:
    Mut() = default;
    Mut(T* value, ChangeTicks* ticks, Tick last_run, Tick now)
        : value_(value), ticks_(ticks), last_run_(last_run), now_(now) {}

    explicit operator bool() const { return value_ != nullptr; }
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }
    T& get() const { return *value_; }

    void mark_changed() const { ticks_->changed = now_; }
    // Mutable access for a real write: marks the change and hands out the value.
    T& write() const {
        mark_changed();
        return *value_;
    }
    // Assigns and marks a change only when the new value differs; true when it did.
    template <class U>
    bool set_if_neq(U&& next) const {
        if (*value_ == next) return false;
        *value_ = std::forward<U>(next);
        mark_changed();
        return true;
    }
    bool is_added() const { return ticks_->is_added(last_run_); }
    bool is_changed() const { return ticks_->is_changed(last_run_); }

private:
    T* value_ = nullptr;
    ChangeTicks* ticks_ = nullptr;
    Tick last_run_ = 0;
    Tick now_ = 0;
};

// The parent link of a child entity. Kept by the world's hierarchy calls; never insert it
// directly.
struct Parent {
    Entity entity;
    friend bool operator==(const Parent&, const Parent&) = default;
};

// The children of an entity in spawn order, which is also their drawing order. Present only
// while there is at least one child. Kept by the world's hierarchy calls.
struct Children {
    std::vector<Entity> entities;
    friend bool operator==(const Children&, const Children&) = default;
};

// The ids and ticks of a sparse set, whatever its values: entity index to dense position, and
// the dense arrays of ids and ticks. Its code is compiled once; a storage of one type adds only
// its values.
class StorageBase {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    virtual ~StorageBase() = default;

    std::size_t find(Entity entity) const {
        if (entity.index >= sparse_.size()) return npos;
        const std::uint32_t slot = sparse_[entity.index];
        if (slot == 0 || entities_[slot - 1] != entity) return npos;
        return slot - 1;
    }
    bool contains(Entity entity) const { return find(entity) != npos; }
    std::size_t size() const { return entities_.size(); }
    ChangeTicks* ticks(Entity entity) {
        const std::size_t at = find(entity);
        return at == npos ? nullptr : &ticks_[at];
    }
    std::span<const Entity> entities() const { return entities_; }
    std::span<const ChangeTicks> all_ticks() const { return ticks_; }
    ChangeTicks& ticks_at(std::size_t at) { return ticks_[at]; }

    // For one watcher that keeps a copy of the values. Since its last `forget_lent`, a row not
    // lent (handed out for writing, or added) still holds the value it held then, unless
    // values were removed (`reshaped`): then any row may hold another.
    bool lent_any() const { return lent_any_; }
    bool is_lent(std::size_t at) const { return lent_[at] != 0; }
    bool reshaped() const { return reshaped_; }
    void forget_lent();
    // Grows whenever a value may change: lent for writing, added or removed. For any number of
    // watchers that only need to know whether anything may differ since they last looked.
    std::uint64_t generation() const { return generation_; }

    // The last value moves into the removed one's place.
    bool remove(Entity entity);
    // Removes the values of every doomed entity, in the order of `doomed` (so the dense order
    // left behind is the one single removals would leave). `rank` maps an entity index to its
    // place in `doomed` plus one, 0 for the others; `scratch` is working memory.
    void remove_each(std::span<const Entity> doomed, std::span<const std::uint32_t> rank,
                     std::vector<std::uint32_t>& scratch);
    // Drops every value (in whatever order removals would have left, nothing is left).
    void clear();

protected:
    // Appends the entity's id and ticks, once its value was appended.
    void add(Entity entity, Tick now);
    void lend(std::size_t at) {
        lent_[at] = 1;
        lent_any_ = true;
        ++generation_;
    }

private:
    // The value at `at` is replaced by the last one, which is dropped.
    virtual void remove_value(std::size_t at) = 0;
    virtual void clear_values() = 0;
    // Place p takes the value from place origin[p]; then the values past `kept` are dropped.
    virtual void keep_values(std::span<const std::uint32_t> origin, std::size_t kept) = 0;
    void remove_most(std::span<const Entity> doomed, std::vector<std::uint32_t>& origin);

    std::vector<std::uint32_t> sparse_;  // dense position + 1; 0 when absent
    std::vector<Entity> entities_;
    std::vector<ChangeTicks> ticks_;
    std::vector<std::uint8_t> lent_;
    bool lent_any_ = false;
    bool reshaped_ = false;
    std::uint64_t generation_ = 0;
};

namespace detail {
// A small number per component type, and apart per resource type, so a world finds a storage
// or a resource by index, not by hashing.
enum class Numbered : std::uint8_t { Storage, Resource };
std::size_t next_id(Numbered kind);
template <Numbered Kind, class T>
[[gnu::always_inline]] inline std::size_t id_of() {
    static const std::size_t id = next_id(Kind);
    return id;
}
template <class T>
[[gnu::always_inline]] inline std::size_t storage_id() {
    return id_of<Numbered::Storage, std::remove_cvref_t<T>>();
}
template <class T>
[[gnu::always_inline]] inline std::size_t resource_id() {
    return id_of<Numbered::Resource, std::remove_cvref_t<T>>();
}
}  // namespace detail

// A sparse set of one component type: the values, in the dense order of the ids.
template <class T>
class Storage final : public StorageBase {
public:
    T* get(Entity entity) {
        const std::size_t at = find(entity);
        if (at == npos) return nullptr;
        lend(at);
        return &values_[at];
    }
    const T* get(Entity entity) const {
        const std::size_t at = find(entity);
        return at == npos ? nullptr : &values_[at];
    }

    // Adds or replaces; a replaced value counts as changed, not added. True when added.
    template <class U>
    bool insert(Entity entity, U&& value, Tick now) {
        if (const std::size_t at = find(entity); at != npos) {
            lend(at);
            values_[at] = std::forward<U>(value);
            ticks_at(at).changed = now;
            return false;
        }
        values_.push_back(std::forward<U>(value));
        add(entity, now);
        return true;
    }

    T& value_at(std::size_t at) {
        lend(at);
        return values_[at];
    }
    const T& value_at(std::size_t at) const { return values_[at]; }

private:
    void remove_value(std::size_t at) override {
        if (at + 1 != values_.size()) values_[at] = std::move(values_.back());
        values_.pop_back();
    }
    void clear_values() override { values_.clear(); }
    void keep_values(std::span<const std::uint32_t> origin, std::size_t kept) override {
        // A value only ever moves towards the front, so filling the places in order never
        // overwrites a value that is still to move.
        for (std::size_t p = 0; p < kept; ++p)
            if (origin[p] != p) values_[p] = std::move(values_[origin[p]]);
        while (values_.size() > kept) values_.pop_back();
    }

    std::vector<T> values_;
};

class ResourceBase {
public:
    virtual ~ResourceBase() = default;
    ChangeTicks ticks;
};
template <class T>
class ResourceBox final : public ResourceBase {
public:
    template <class... A>
    explicit ResourceBox(A&&... args) : value(std::forward<A>(args)...) {}
    T value;
};

class World {
public:
    World() = default;
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    // Entities go first, then resources in the reverse of their creation order.
    ~World();

    // ---- ticks ----
    // The tick that writes made now are stamped with.
    Tick tick() const { return tick_; }
    Tick advance_tick() { return ++tick_; }

    // ---- entities ----
    Entity spawn();
    template <class... Cs>
    Entity spawn(Cs&&... components) {
        const Entity entity = spawn();
        (insert(entity, std::forward<Cs>(components)), ...);
        return entity;
    }
    bool contains(Entity entity) const;
    std::size_t entity_count() const { return live_; }
    // Despawns the entity and all its descendants and detaches it from its parent.
    // False (and nothing happens) when the entity is not alive.
    bool despawn(Entity entity);
    // Despawns every descendant; the entity itself stays, without children.
    void despawn_descendants(Entity entity);

    // Slots of the entity table, for walking every live entity by index.
    std::uint32_t entity_slots() const { return static_cast<std::uint32_t>(slots_.size()); }
    // The live entity in that slot, or null.
    Entity entity_at(std::uint32_t index) const;

    // ---- components ----
    template <class T>
    [[gnu::always_inline]] Storage<T>& storage() {
        const std::size_t id = detail::storage_id<T>();
        if (id < storages_.size() && storages_[id]) [[likely]]
            return static_cast<Storage<T>&>(*storages_[id]);
        return make_storage<T>(id);
    }
    template <class T>
    [[gnu::always_inline]] Storage<T>* find_storage() const {
        const std::size_t id = detail::storage_id<T>();
        return id < storages_.size() ? static_cast<Storage<T>*>(storages_[id].get()) : nullptr;
    }

    // Adds or replaces a component; false and nothing happens when the entity is dead.
    template <class T>
    bool insert(Entity entity, T&& component) {
        using C = std::remove_cvref_t<T>;
        static_assert(!std::is_same_v<C, Parent> && !std::is_same_v<C, Children>,
                      "parent links are kept by add_child");
        if (!contains(entity)) return false;
        storage<C>().insert(entity, std::forward<T>(component), tick_);
        return true;
    }
    template <class T>
    bool remove(Entity entity) {
        auto* store = find_storage<T>();
        return store != nullptr && store->remove(entity);
    }
    template <class T>
    bool has(Entity entity) const {
        auto* store = find_storage<T>();
        return store != nullptr && store->contains(entity);
    }
    template <class T>
    const T* get(Entity entity) const {
        auto* store = find_storage<T>();
        return store == nullptr ? nullptr : std::as_const(*store).get(entity);
    }
    // Empty when the entity lacks the component. Marks nothing until asked.
    template <class T>
    Mut<T> get_mut(Entity entity) {
        auto* store = find_storage<T>();
        if (store == nullptr) return {};
        const std::size_t at = store->find(entity);
        if (at == Storage<T>::npos) return {};
        return Mut<T>(&store->value_at(at), &store->ticks_at(at), tick_, tick_);
    }

    // ---- hierarchy ----
    // Appends the child to the parent's children (moving it from any earlier parent).
    // False and nothing happens when either is dead, they are the same, or the link
    // would make the child its own ancestor.
    bool add_child(Entity parent, Entity child);
    // Detaches the child from its parent; it becomes a root.
    void remove_parent(Entity child);
    std::optional<Entity> parent(Entity child) const;
    std::span<const Entity> children(Entity parent) const;

    // ---- resources ----
    // Creates the default value only when the resource is absent.
    template <class T>
    T& init_resource() {
        if (auto* box = resource_box<T>()) return box->value;
        return emplace_resource<T>();
    }
    // Creates the resource, replacing any earlier value (which then counts as changed).
    template <class T>
    std::remove_cvref_t<T>& insert_resource(T&& value) {
        using R = std::remove_cvref_t<T>;
        const Tick added = resource_box<R>() != nullptr ? resource_box<R>()->ticks.added : tick_;
        R& made = emplace_resource<R>(std::forward<T>(value));
        resource_box<R>()->ticks.added = added;
        return made;
    }
    template <class T>
    bool remove_resource() {
        const std::size_t id = detail::resource_id<T>();
        if (id >= resource_place_.size() || resource_place_[id] == 0 || !resources_[resource_place_[id] - 1]) return false;
        resources_[resource_place_[id] - 1].reset();
        return true;
    }
    template <class T>
    bool contains_resource() const {
        return resource_box<T>() != nullptr;
    }
    template <class T>
    [[gnu::always_inline]] ResourceBox<T>* resource_box() const {
        const std::size_t id = detail::resource_id<T>();
        if (id >= resource_place_.size() || resource_place_[id] == 0) return nullptr;
        return static_cast<ResourceBox<T>*>(resources_[resource_place_[id] - 1].get());
    }
    // Stops the program when the resource is missing.
    template <class T>
    ResourceBox<T>& required_resource() const {
        auto* box = resource_box<T>();
        if (box == nullptr) missing_resource(typeid(T).name());
        return *box;
    }
    template <class T>
    const T& resource() const {
        return required_resource<T>().value;
    }
    template <class T>
    Mut<T> resource_mut() {
        auto& box = required_resource<T>();
        return Mut<T>(&box.value, &box.ticks, tick_, tick_);
    }
    template <class T>
    T* get_resource() const {
        auto* box = resource_box<T>();
        return box == nullptr ? nullptr : &box->value;
    }

private:
    struct Slot {
        std::uint32_t generation = 0;
        bool alive = false;
    };

    template <class T>
    [[gnu::noinline]] Storage<T>& make_storage(std::size_t id) {
        if (id >= storages_.size()) storages_.resize(id + 1);
        auto& slot = storages_[id];
        slot.reset(new Storage<T>());
        made_storages_.push_back(slot.get());
        return static_cast<Storage<T>&>(*slot);
    }
    template <class T, class... A>
    T& emplace_resource(A&&... args) {
        auto box = std::make_unique<ResourceBox<T>>(std::forward<A>(args)...);
        box->ticks = {tick_, tick_};
        T& value = box->value;
        const std::size_t id = detail::resource_id<T>();
        if (id >= resource_place_.size()) resource_place_.resize(id + 1, 0);
        if (resource_place_[id] == 0) {
            resources_.push_back(std::move(box));
            resource_place_[id] = static_cast<std::uint32_t>(resources_.size());
        } else {
            resources_[resource_place_[id] - 1] = std::move(box);
        }
        return value;
    }
    [[noreturn]] static void missing_resource(const char* type);
    // Every descendant of the entity, parents before children.
    std::vector<Entity> descendants(Entity entity) const;
    // Frees the entities and drops their components; none may be listed twice.
    void destroy(std::span<const Entity> doomed);
    void detach(Entity child);

    Tick tick_ = 1;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
    std::vector<std::unique_ptr<StorageBase>> storages_;  // by `detail::storage_id`, gaps empty
    std::vector<StorageBase*> made_storages_;             // the ones that exist, for despawning
    std::vector<std::uint32_t> despawn_rank_;             // by entity index, 0 outside a despawn
    std::vector<std::uint32_t> despawn_scratch_;
    std::vector<std::uint32_t> resource_place_;  // by `detail::resource_id`: place in resources_ + 1, 0 when absent
    std::vector<std::unique_ptr<ResourceBase>> resources_;
};

}  // namespace engine

template <>
struct std::hash<engine::Entity> {
    std::size_t operator()(engine::Entity entity) const noexcept {
        return std::hash<std::uint64_t>{}(entity.bits());
    }
};
