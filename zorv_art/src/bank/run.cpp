// The one job runner of the art library.

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>

#include "engine/thread_name.hpp"
#include "zorv_art/bank.hpp"

namespace zorv_art::bank {

// Runs jobs on several threads: dispatch_order lists job indices by falling cost, and the workers
// in for_each draw from such an order.
unsigned default_threads() { return engine::thread::processors(); }

std::vector<std::size_t> dispatch_order(std::span<const std::uint32_t> costs) {
    std::vector<std::size_t> order(costs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, so equal costs keep their order: {1, 4, 4} gives 1, 2, 0.
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) { return costs[a] > costs[b]; });
    return order;
}

void for_each(std::span<const std::size_t> order, unsigned threads, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        // The atomic counter gives each position to one worker.
        for (std::size_t k = next++; k < order.size(); k = next++) work(order[k]);
    };
    const std::size_t helpers = std::min<std::size_t>(std::max(threads, 1u), order.size());
    std::vector<std::jthread> pool;
    // Starts at 1 because the caller is a worker too.
    for (std::size_t t = 1; t < helpers; ++t) pool.emplace_back(worker);
    worker();
    // The jthreads join here, before the caller sees its slots.
}

}  // namespace zorv_art::bank
