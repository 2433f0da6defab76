// The one job runner of the art library.

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

#include "zorv_art/bank.hpp"

namespace zorv_art::bank {

unsigned default_threads() {
#ifdef __linux__
    // A process held to some of the processors (a container, taskset) runs on those alone.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    return std::max(std::thread::hardware_concurrency(), 1u);
}

std::vector<std::size_t> dispatch_order(std::span<const std::uint32_t> costs) {
    std::vector<std::size_t> order(costs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) { return costs[a] > costs[b]; });
    return order;
}

void for_each(std::span<const std::size_t> order, unsigned threads, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        for (std::size_t k = next++; k < order.size(); k = next++) work(order[k]);
    };
    const std::size_t helpers = std::min<std::size_t>(std::max(threads, 1u), order.size());
    std::vector<std::jthread> pool;
    for (std::size_t t = 1; t < helpers; ++t) pool.emplace_back(worker);
    worker();
    // The jthreads join here, before the caller sees its slots.
}

}  // namespace zorv_art::bank
