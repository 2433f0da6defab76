#pragma once
// Queries: the entities that match a list of terms, and what the system gets of each.
//
//   Query<Entity, const Node&, Style&, const Label*, With<HudRoot>, Changed<Node>>
//
// Data terms (in the order given, they make the item):
//   Entity      the entity's id
//   const C&    read a required component            -> const C&
//   C&          write a required component           -> Mut<C> (marks only when asked)
//   const C*    read an optional component           -> const C* (null when absent)
//   C*          write an optional component          -> Mut<C> (empty when absent)
// Filters (no item): With<C>, Without<C>, Added<C> and Changed<C> (added or changed since the
// system last ran; an addition counts as a change).
//
// A query with one data term yields that item itself; with several, a tuple for structured
// bindings: `for (auto [entity, node] : query)`. Two queries of one system may both write
// the same component type when their filters keep them apart.

#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>

#include "engine/system.hpp"
#include "engine/world.hpp"

namespace engine {

template <class C>
struct With {};
template <class C>
struct Without {};
template <class C>
struct Added {};
template <class C>
struct Changed {};

namespace detail {

template <class C>
struct Bound {
    Storage<C>* store = nullptr;
    void bind(World& world) { store = &world.storage<C>(); }
};

template <class Term>
struct QueryTerm;

template <>
struct QueryTerm<Entity> {
    static constexpr bool is_data = true;
    void bind(World&) {}
    const StorageBase* driver() const { return nullptr; }
    bool matches(Entity, Tick) const { return true; }
    Entity fetch(Entity entity, Tick, Tick) const { return entity; }
};

template <class C>
struct QueryTerm<const C&> : Bound<C> {
    static constexpr bool is_data = true;
    const StorageBase* driver() const { return this->store; }
    bool matches(Entity entity, Tick) const { return this->store->contains(entity); }
    const C& fetch(Entity entity, Tick, Tick) const { return *std::as_const(*this->store).get(entity); }
};

template <class C>
struct QueryTerm<C&> : Bound<C> {
    static constexpr bool is_data = true;
    const StorageBase* driver() const { return this->store; }
    bool matches(Entity entity, Tick) const { return this->store->contains(entity); }
    Mut<C> fetch(Entity entity, Tick last_run, Tick now) const {
        const std::size_t at = this->store->find(entity);
        return Mut<C>(&this->store->value_at(at), &this->store->ticks_at(at), last_run, now);
    }
};

template <class C>
struct QueryTerm<const C*> : Bound<C> {
    static constexpr bool is_data = true;
    const StorageBase* driver() const { return nullptr; }
    bool matches(Entity, Tick) const { return true; }
    const C* fetch(Entity entity, Tick, Tick) const { return std::as_const(*this->store).get(entity); }
};

template <class C>
struct QueryTerm<C*> : Bound<C> {
    static constexpr bool is_data = true;
    const StorageBase* driver() const { return nullptr; }
    bool matches(Entity, Tick) const { return true; }
    Mut<C> fetch(Entity entity, Tick last_run, Tick now) const {
        const std::size_t at = this->store->find(entity);
        if (at == Storage<C>::npos) return {};
        return Mut<C>(&this->store->value_at(at), &this->store->ticks_at(at), last_run, now);
    }
};

template <class C>
struct QueryTerm<With<C>> : Bound<C> {
    static constexpr bool is_data = false;
    const StorageBase* driver() const { return this->store; }
    bool matches(Entity entity, Tick) const { return this->store->contains(entity); }
};

template <class C>
struct QueryTerm<Without<C>> : Bound<C> {
    static constexpr bool is_data = false;
    const StorageBase* driver() const { return nullptr; }
    bool matches(Entity entity, Tick) const { return !this->store->contains(entity); }
};

template <class C>
struct QueryTerm<Added<C>> : Bound<C> {
    static constexpr bool is_data = false;
    static constexpr bool is_tick_filter = true;
    static constexpr bool is_added_filter = true;
    const StorageBase* driver() const { return this->store; }
    bool matches(Entity entity, Tick last_run) const {
        const auto* ticks = this->store->ticks(entity);
        return ticks != nullptr && ticks->is_added(last_run);
    }
};

template <class C>
struct QueryTerm<Changed<C>> : Bound<C> {
    static constexpr bool is_data = false;
    static constexpr bool is_tick_filter = true;
    static constexpr bool is_added_filter = false;
    const StorageBase* driver() const { return this->store; }
    bool matches(Entity entity, Tick last_run) const {
        const auto* ticks = this->store->ticks(entity);
        return ticks != nullptr && ticks->is_changed(last_run);
    }
};

template <class Term>
constexpr bool is_tick_filter() {
    if constexpr (requires { Term::is_tick_filter; }) {
        return Term::is_tick_filter;
    } else {
        return false;
    }
}

template <class Term>
auto fetch_part(const Term& term, Entity entity, Tick last_run, Tick now) {
    if constexpr (Term::is_data) {
        using Item = decltype(term.fetch(entity, last_run, now));
        return std::tuple<Item>(term.fetch(entity, last_run, now));
    } else {
        return std::tuple<>{};
    }
}

template <class Tuple>
struct Unwrap {
    using Type = Tuple;
    static Type get(Tuple&& t) { return std::move(t); }
};
template <class One>
struct Unwrap<std::tuple<One>> {
    using Type = One;
    static Type get(std::tuple<One>&& t) { return std::get<0>(std::move(t)); }
};

template <class T>
struct IsMut : std::false_type {};
template <class T>
struct IsMut<Mut<T>> : std::true_type {};

}  // namespace detail

template <class... Terms>
class Query {
    using Parts = decltype(std::tuple_cat(detail::fetch_part(
        std::declval<const detail::QueryTerm<Terms>&>(), Entity{}, Tick{}, Tick{})...));

public:
    // What one matching entity yields.
    using Item = typename detail::Unwrap<Parts>::Type;
    // What get() and single() yield: a pointer for a reference item, a possibly empty Mut
    // for a Mut item, otherwise an optional.
    using Found = std::conditional_t<
        std::is_reference_v<Item>, std::remove_reference_t<Item>*,
        std::conditional_t<detail::IsMut<Item>::value, Item, std::optional<Item>>>;

    Query(World& world, Tick last_run, Tick this_run)
        : world_(&world), last_run_(last_run), this_run_(this_run) {
        std::apply([&](auto&... term) { (term.bind(world), ...); }, terms_);
        // Walk the smallest required storage; with none, walk every entity.
        const StorageBase* smallest = nullptr;
        std::apply(
            [&](const auto&... term) {
                ((term.driver() != nullptr &&
                          (smallest == nullptr || term.driver()->size() < smallest->size() ||
                           (term.driver()->size() == smallest->size() &&
                            detail::is_tick_filter<std::remove_cvref_t<decltype(term)>>()))
                      ? void(smallest = term.driver())
                      : void()),
                 ...);
            },
            terms_);
        driver_ = smallest;
        if (smallest == nullptr) {
            slots_ = world.entity_slots();
        } else {
            std::apply(
                [&](const auto&... term) {
                    ((term.driver() == smallest ? void(pick(term)) : void()), ...);
                },
                terms_);
        }
    }

    bool contains(Entity entity) const { return world_->contains(entity) && matches(entity); }

    Found get(Entity entity) const {
        if (!contains(entity)) return Found{};
        if constexpr (std::is_reference_v<Item>) {
            return &fetch(entity);
        } else {
            return Found(fetch(entity));
        }
    }

    // The one matching entity's item; nothing when there are none or several.
    Found single() const {
        auto it = begin();
        if (it == end()) return Found{};
        const Entity first = it.entity();
        if (++it != end()) return Found{};
        return get(first);
    }

    class iterator {
    public:
        using value_type = Item;
        using difference_type = std::ptrdiff_t;

        iterator() = default;
        iterator(const Query* query, std::size_t at) : query_(query), at_(at) { settle(); }

        Item operator*() const { return query_->fetch(entity()); }
        iterator& operator++() {
            ++at_;
            settle();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return at_ >= query_->count_limit(); }
        Entity entity() const { return query_->candidate(at_); }

    private:
        void settle() {
            const std::size_t limit = query_->count_limit();
            const ChangeTicks* ticks = query_->driver_ticks_.data();
            const Tick last_run = query_->last_run_;
            const bool added = query_->driver_added_;
            while (at_ < limit) {
                if (ticks != nullptr) {
                    // The walk is over a change filter's own storage: test its ticks in place.
                    while (at_ < limit && (added ? ticks[at_].added : ticks[at_].changed) <= last_run) ++at_;
                    if (at_ >= limit) break;
                }
                const Entity e = query_->candidate(at_);
                if (!e.is_null() && query_->matches(e)) break;
                ++at_;
            }
        }
        const Query* query_ = nullptr;
        std::size_t at_ = 0;
    };

    iterator begin() const { return iterator(this, 0); }
    std::default_sentinel_t end() const { return {}; }

    std::size_t count() const {
        std::size_t n = 0;
        for (auto it = begin(); it != end(); ++it) ++n;
        return n;
    }
    bool empty() const { return begin() == end(); }

    // The summed generations of the storages its terms look at: the same sum later means that
    // nothing it yields can differ (change filters aside, which also depend on the run).
    std::uint64_t writes() const {
        std::uint64_t sum = 0;
        std::apply([&](const auto&... term) { ((sum += generation_of(term)), ...); }, terms_);
        return sum;
    }

private:
    template <class Term>
    static std::uint64_t generation_of(const Term& term) {
        if constexpr (requires { term.store; })
            return term.store->generation();
        else
            return 0;
    }
    // Every term on the walked storage is offered; a change filter among them lets the walk
    // test ticks in place (the filter itself is still checked in full).
    template <class Term>
    void pick(const Term& term) {
        if constexpr (requires { term.store; }) {
            entities_ = term.store->entities();
            if constexpr (detail::is_tick_filter<Term>()) {
                driver_ticks_ = term.store->all_ticks();
                driver_added_ = Term::is_added_filter;
            }
        }
    }
    std::size_t count_limit() const { return driver_ != nullptr ? entities_.size() : slots_; }
    Entity candidate(std::size_t at) const {
        return driver_ != nullptr ? entities_[at]
                                  : world_->entity_at(static_cast<std::uint32_t>(at));
    }
    bool matches(Entity entity) const {
        // Change filters first: in a quiet frame they turn most candidates away in one look.
        return std::apply(
            [&](const auto&... term) {
                return ((!detail::is_tick_filter<std::remove_cvref_t<decltype(term)>>() ||
                         term.matches(entity, last_run_)) &&
                        ...) &&
                       ((detail::is_tick_filter<std::remove_cvref_t<decltype(term)>>() ||
                         term.matches(entity, last_run_)) &&
                        ...);
            },
            terms_);
    }
    Item fetch(Entity entity) const {
        return detail::Unwrap<Parts>::get(std::apply(
            [&](const auto&... term) {
                return std::tuple_cat(detail::fetch_part(term, entity, last_run_, this_run_)...);
            },
            terms_));
    }

    World* world_;
    Tick last_run_;
    Tick this_run_;
    std::tuple<detail::QueryTerm<Terms>...> terms_;
    const StorageBase* driver_ = nullptr;
    std::span<const Entity> entities_;
    std::span<const ChangeTicks> driver_ticks_;
    bool driver_added_ = false;
    std::size_t slots_ = 0;
};

// A query outside any system (the World& escape hatch, tools): every value counts as added
// and changed. Insert or remove nothing of its component types while iterating it.
template <class... Terms>
Query<Terms...> query(World& world) {
    return Query<Terms...>(world, 0, world.tick());
}

template <class... Terms>
struct SystemParam<Query<Terms...>> {
    struct State {};
    static Query<Terms...> fetch(State&, SystemContext& context) {
        return Query<Terms...>(context.world, context.last_run, context.this_run);
    }
};

}  // namespace engine
