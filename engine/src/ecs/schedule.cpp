/*
 * Keeps systems in slots and runs them in an order that respects their after() labels. A slot is
 * either one system or a group whose members run in sequence, and its conditions guard all of it.
 * Adding a slot only marks the schedule unsorted; the next run() sorts once and reuses that order
 * until another slot is added.
 */
#include "engine/schedule.hpp"

#include <algorithm>

namespace engine {

bool Slot::holds(const SystemLabel& label) const {
    // A label without a name must not match here, or it would equal every unnamed slot.
    if (!label.name.empty() && label.name == name_) return true;
    if (system_) return system_->answers_to(label);
    return std::any_of(members_.begin(), members_.end(),
                       [&](const Slot& member) { return member.holds(label); });
}

std::size_t Slot::system_count() const {
    std::size_t n = system_ ? 1 : 0;
    for (const auto& member : members_) n += member.system_count();
    return n;
}

void Slot::run(World& world) {
    for (auto& condition : conditions_) {
        // The first condition to answer false skips the whole slot, and the conditions after it
        // are not run either.
        if (!condition->run(world)) return;
    }
    if (system_) {
        system_->run(world);
        return;
    }
    for (auto& member : members_) member.run(world);
}

bool Slot::orders_inside() const {
    return std::any_of(members_.begin(), members_.end(), [](const Slot& member) {
        return !member.after_.empty() || member.orders_inside();
    });
}

void Schedule::add(Slot slot) {
    // Inside a chain or set the order is the structure's own; after() there would be ignored.
    ensure(!slot.orders_inside(), "only a slot added on its own can be ordered after other systems");
    sorted_ = false;
    slots_.push_back(std::move(slot));
}

std::size_t Schedule::system_count() const {
    std::size_t n = 0;
    for (const auto& slot : slots_) n += slot.system_count();
    return n;
}

void Schedule::sort() {
    // Stable: among the slots whose predecessors have all been placed, the earliest added
    // goes next, so slots without ordering keep the order they were added in.
    const std::size_t n = slots_.size();
    std::vector<std::vector<std::size_t>> before(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (const auto& label : slots_[i].after_) {
            for (std::size_t j = 0; j < n; ++j) {
                // A slot never waits for itself, even when it holds the label. A label that no
                // other slot holds adds no constraint.
                if (j != i && slots_[j].holds(label)) before[i].push_back(j);
            }
        }
    }
    std::vector<bool> placed(n, false);
    std::vector<std::size_t> order;
    order.reserve(n);
    // Each round scans from the earliest slot again. With A after C, then B and C added, the
    // rounds place B, C and A.
    while (order.size() < n) {
        std::size_t next = n;
        for (std::size_t i = 0; i < n && next == n; ++i) {
            if (placed[i]) continue;
            const bool ready = std::all_of(before[i].begin(), before[i].end(),
                                           [&](std::size_t j) { return placed[j]; });
            if (ready) next = i;
        }
        // No slot was ready, so the rest wait on each other; next would index past the end of
        // placed.
        ensure(next != n, "systems are ordered after each other in a cycle");
        placed[next] = true;
        order.push_back(next);
    }
    std::vector<Slot> sorted;
    sorted.reserve(n);
    for (const std::size_t i : order) sorted.push_back(std::move(slots_[i]));
    slots_ = std::move(sorted);
    sorted_ = true;
}

void Schedule::run(World& world) {
    if (!sorted_) sort();
    for (auto& slot : slots_) slot.run(world);
}

}  // namespace engine
