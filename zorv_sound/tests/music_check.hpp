#pragma once
// Checks shared by the music tests: digests, loudest samples and one theme's whole render.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "engine/audio_source.hpp"
#include "zorv_sound/lib.hpp"

namespace zorv_sound {

// A 64-bit FNV-1a digest of a WAV image.
inline std::uint64_t digest(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

inline int loudest(const Pcm& pcm) {
    int out = 0;
    for (std::int16_t v : pcm.samples) out = std::max(out, std::abs(static_cast<int>(v)));
    return out;
}

inline float loudest(const std::vector<float>& x, std::size_t from, std::size_t to) {
    float out = 0.0f;
    for (std::size_t i = from; i < to && i < x.size(); ++i) out = std::max(out, std::fabs(x[i]));
    return out;
}

// Energy of the samples in [from, to) at one frequency (Goertzel).
inline double energy_at(const std::vector<float>& x, std::size_t from, std::size_t to, double hz) {
    const double w = 2.0 * std::numbers::pi * hz / kSampleRate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        const double s0 = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// Length, loudest sample and WAV digest of a whole theme; the digests were taken once from
// this code and hold in every build, so a fused multiply-add or a reordered sum shows here.
// The theme's audio source, packed from that WAV as the game makes it, gives the same bytes.
inline void expect_theme(Music music, const Pcm& pcm, std::size_t samples, float peak,
                         std::uint64_t wav_digest) {
    EXPECT_EQ(pcm.samples.size(), samples) << id(music);
    const int expected = engine::saturating_cast<int>(peak * 32767.0f);
    EXPECT_LE(loudest(pcm), expected) << id(music);
    EXPECT_GE(loudest(pcm), expected - 1) << id(music);
    const std::vector<std::uint8_t> wav = pcm.wav();
    EXPECT_EQ(digest(wav), wav_digest) << id(music);
    const auto source = engine::AudioSource::from_wav(wav);
    ASSERT_TRUE(source.has_value()) << source.error();
    EXPECT_LT(source->packed_bytes(), wav.size()) << id(music);
    EXPECT_EQ(digest(Pcm{source->decoded()}.wav()), wav_digest) << id(music);
}

// Index one past the last sample that is not zero.
inline std::size_t sounding_end(const std::vector<float>& x) {
    for (std::size_t i = x.size(); i > 0; --i) {
        if (x[i - 1] != 0.0f) return i;
    }
    return 0;
}

}  // namespace zorv_sound
