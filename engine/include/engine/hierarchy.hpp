#pragma once
// Propagation down the parent and child links, the hook the UI layer's transform and
// visibility passes are built on. Trees are walked from their roots, parents before children,
// children in order.

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/world.hpp"

namespace engine {

// For every entity with a Local value, Global := combine(parent's Global or nullptr, Local).
// An entity without a Local passes its parent's Global on to its children unchanged. Global
// is written only when it differs (so unchanged nodes show no change) and inserted when
// missing. combine is `G(const G* parent, const L& local)`.
template <class L, class G, class F>
void propagate(World& world, F&& combine) {
    struct Visit {
        Entity entity;
        std::optional<G> inherited;
    };
    std::vector<Visit> pending;
    auto& locals = world.storage<L>();
    // Roots: entities with a Local value and no parent, in storage order.
    for (const Entity entity : std::vector<Entity>(locals.entities().begin(), locals.entities().end())) {
        if (!world.has<Parent>(entity)) pending.push_back({entity, std::nullopt});
    }
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        Visit visit = std::move(pending.back());
        pending.pop_back();
        std::optional<G> passed = visit.inherited;
        if (const L* local = world.get<L>(visit.entity)) {
            G value = combine(visit.inherited ? &*visit.inherited : nullptr, *local);
            if (auto current = world.get_mut<G>(visit.entity)) {
                current.set_if_neq(value);
            } else {
                world.insert(visit.entity, G(value));
            }
            passed = std::move(value);
        }
        const auto children = world.children(visit.entity);
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            pending.push_back({*it, passed});
        }
    }
}

}  // namespace engine
