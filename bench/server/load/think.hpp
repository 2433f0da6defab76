#pragma once
// A simulated player's pauses before its moves.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <random>

namespace zorv_load {

// Uniform from half to one and a half of the mean, from an engine of the player's own, so a
// run's pauses are the same each time. The engine is seeded through a seed sequence: engines
// seeded 1, 2, 3, … straight draw their first pauses within a few milliseconds of one another,
// and every player would make its first move of a match at the same moment.
class ThinkTimes {
public:
    ThinkTimes() = default;
    ThinkTimes(std::size_t player, std::chrono::milliseconds mean) : mean_(mean) {
        std::seed_seq seeds{static_cast<std::uint32_t>(player)};
        random_.seed(seeds);
    }

    std::chrono::milliseconds next() {
        if (mean_.count() == 0) return {};
        std::uniform_int_distribution<std::int64_t> spread(mean_.count() / 2, mean_.count() * 3 / 2);
        return std::chrono::milliseconds(spread(random_));
    }

private:
    std::chrono::milliseconds mean_{};
    std::minstd_rand random_;
};

}  // namespace zorv_load
