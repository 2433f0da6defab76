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

// The processors this process may run on, at least 1.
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

// ---- The start-up list --------------------------------------------------------------------

// The sprite bank's steps that generate pictures, in list order (falls and sources share one
// step of the bank; they are apart here so each can be counted).
enum class Step : std::uint8_t {
    Robots, HealthBars, Smears, Creatures, Maps, Overlays, Effects, Obstacles, TileEffects, CaptureArea,
    Statuses, Items, SquadArt, Wades, Falls, Sources, Icons,
};
inline constexpr std::size_t kSteps = 17;

// What a job draws, for the budget's breakdown.
enum class Category : std::uint8_t { Robots, Creatures, Terrain, Effects, Objects };
inline constexpr std::size_t kCategories = 5;

struct Listed {
    Step step;
    Category category;
    Job<Slot> job;
};

// Every generator call of the sprite bank's start-up, with its arguments, in the order the bank
// registers the results. What each slot holds:
// - Robots: 39 robot bundles, kind order.
// - HealthBars: [fill, frame] per (maximum, current), maxima ascending, current 0 to maximum.
// - Smears: the four smears. Creatures: 12 (body, accent) pairs, creature order.
// - Maps: per biome the pictures of map_pictures.
// - Overlays: cloud shadow, vignette, void vignette, void haze, rift lightning frames, the
//   filled tile mask, the ring mask.
// - Effects: one slot per effect field in declaration order; tendrils and frost breaths take
//   three slots each (levels 1 to 3).
// - Obstacles: boulder, volcanic rock, ice block, void crystal frames, each whole then damaged.
// - TileEffects: the two tile effects' [back, front] frames as layers, then the pips of
//   variant 0 for 1 to 6, then of variant 1.
// - CaptureArea: 16 area tiles by edge mask, then the pennants of selectors 1 and 2.
// - Statuses: burn frames, shield bubble, frozen block, paralyzed frames.
// - Items: boots, shield, care package, payload, payload without shadow.
// - SquadArt: the three layers of the flag, the carried flag, the flag base and the tower.
// - Wades: by biome. Falls, then Sources: [side 0 frames] and [side 1 frames] per (biome,
//   stream kind) of stream_slots, two slots each.
// - Icons: in the order of the bank's icon fields.
std::vector<Listed> startup_list();
std::vector<Job<Slot>> jobs_of(std::span<const Listed> list);

// The stream kinds each biome's falls and sources come in: grassland water, volcanic lava,
// tundra ice then water, the void stage's abyss.
std::span<const std::uint8_t> stream_kinds(std::uint8_t biome);
inline constexpr std::uint8_t kStreamSlots = 5;  // stream kinds 0 to 4
// Whether a biome's falls come in that stream kind.
bool flows_in(std::uint8_t biome, std::uint8_t kind);
// Whether a biome has sources at the near edges (the void stage has none).
bool has_sources(std::uint8_t biome);

// A biome's map art, generated: lowland, preview, badge backdrop, the eight tiles in variant
// order, then the first frame of a lone lava tile and of a lone ice tile. The lowland is made
// once and reused by the preview and the badge. A biome past 3 stops.
std::vector<Image> map_pictures(std::uint8_t biome);

}  // namespace zorv_art::bank
