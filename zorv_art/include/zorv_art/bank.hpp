#pragma once
// The start-up picture runner: a fixed list of pure generator jobs run on worker threads.
// Each job writes only its own result slot, and the slots come back in list order, so the
// results are the same bytes for any thread count.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <variant>
#include <vector>

#include "zorv_art/lib.hpp"
#include "zorv_art/robot.hpp"

namespace zorv_art::bank {

// What one generator call gives: a picture, two-layer art, a list of frames or of
// two-layer frames, or a robot's sprite bundle.
using Slot = std::variant<Image, Layers, std::vector<Image>, std::vector<Layers>, robot::RobotLayers>;

template <class T>
struct Job {
    std::uint32_t cost = 0;  // a fixed rank, higher for longer jobs; never measured
    std::function<T()> make;
};

// std::thread::hardware_concurrency, at least 1.
unsigned default_threads();

// Job indices longest first: by descending cost, equal costs in list order.
std::vector<std::size_t> dispatch_order(std::span<const std::uint32_t> costs);
template <class T>
std::vector<std::size_t> dispatch_order(std::span<const Job<T>> jobs) {
    std::vector<std::uint32_t> costs;
    costs.reserve(jobs.size());
    for (const Job<T>& j : jobs) costs.push_back(j.cost);
    return dispatch_order(std::span<const std::uint32_t>(costs));
}

// Calls work(i) once for every index of `order`, taking the next one from one atomic counter,
// on `threads` threads (the calling thread is one of them; 1 runs everything on it). Every
// worker is joined before it returns.
void for_each(std::span<const std::size_t> order, unsigned threads, const std::function<void(std::size_t)>& work);

// Runs every job once; result i is job i's, whatever the thread count.
template <class T>
std::vector<T> run(std::span<const Job<T>> jobs, unsigned threads = default_threads()) {
    std::vector<T> slots(jobs.size());
    const std::vector<std::size_t> order = dispatch_order(jobs);
    for_each(order, threads, [&](std::size_t i) { slots[i] = jobs[i].make(); });
    return slots;
}

}  // namespace zorv_art::bank
