#pragma once
// Rows for the recipe timing tests: where a voice starts, and how many samples it writes.

#include <gtest/gtest.h>

#include <span>

#include "zorv_sound/lib.hpp"

namespace zorv_sound {

struct Start {
    const char* name;
    float start;
    std::size_t sample;
};

struct Extent {
    const char* name;
    float duration;
    Envelope envelope;
    std::size_t samples;
};

inline void expect_starts(std::span<const Start> rows) {
    for (const auto& r : rows) EXPECT_EQ(sample_index(r.start), r.sample) << r.name;
}

inline void expect_extents(std::span<const Extent> rows) {
    for (const auto& r : rows) EXPECT_EQ(voice_samples(r.duration, r.envelope), r.samples) << r.name;
}

}  // namespace zorv_sound
