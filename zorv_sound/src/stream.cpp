/*
 * Synthesises three one-shot sounds, a splash, a drowning and a lava burn. Each function fills a
 * Mix of fixed length with tones and noise at set start times, runs the echo over the samples and
 * then gives the Mix up to render, which yields the Pcm. The scatter of droplets, bubbles and pops
 * comes from hash_unit with fixed seeds, so the functions keep no state between calls.
 */
#include "zorv_sound/stream.hpp"

#include <array>
#include <utility>

#include "recipe.hpp"
#include "voices.hpp"

namespace zorv_sound::stream {

using namespace recipe;

// The 0.05 s step is wider than the 0.03 s spread, so droplets keep their order as long as
// hash_unit stays within 0 to 1. Droplet 0 starts from 0.12 s, droplet 7 from 0.47 s.
float droplet_start(int i) { return (0.05f * at(i) + 0.12f) + 0.03f * hash_unit(200 + static_cast<std::uint32_t>(i)); }

Pcm splash() {
    Mix m(0.75f);
    // A broadband slap and a falling body.
    m.noise(0.0f, 0.0f, 16000.0f, 0.9f, {0.001f, 0.06f, 0.0f, 0.01f}, 0.3f, kLong);
    m.noise(0.0f, 0.0f, 5000.0f, 0.25f, {0.001f, 0.3f, 0.0f, 0.01f}, 0.8f, kLong);
    m.noise(0.04f, 0.0f, 2000.0f, 0.15f, {0.001f, 0.3f, 0.0f, 0.01f}, 0.5f, kLong);
    m.tone(0.01f, 0.0f, 620.0f, 170.0f, tri, {0.001f, 0.14f, 0.0f, 0.01f}, 0.6f);
    m.tone(0.0f, 0.0f, 150.0f, 60.0f, tri, {0.001f, 0.12f, 0.0f, 0.01f}, 0.45f);
    // Droplets that rise in pitch and fade one by one.
    for (int i = 0; i < 8; ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        const float s = droplet_start(i);
        // Nine exceeds the last index, so the weight stays above zero: 1 for the first droplet,
        // 2/9 for the eighth.
        const float w = 1.0f - at(i) / 9.0f;
        const float f = 1300.0f + 1200.0f * hash_unit(210 + n);
        m.tone(s, 0.0f, f, 1.25f * f, pulse(0.125f), {0.001f, 0.03f, 0.0f, 0.01f}, 0.16f * w);
        m.noise(s, 0.0f, 9000.0f + 4000.0f * hash_unit(220 + n), 1.0f, {0.001f, 0.012f, 0.0f, 0.005f}, 0.08f * w,
                kShort);
    }
    // The echo has to follow the last layer, since it works on what the samples hold by then, and
    // precede render, which takes the Mix over.
    Mix::echo(m.samples, 0.08f, 0.2f);
    return std::move(m).render(0.8f);
}

Pcm drown() {
    Mix m(1.3f);
    m.noise(0.0f, 0.0f, 4500.0f, 0.22f, {0.001f, 0.2f, 0.0f, 0.01f}, 0.55f, kLong);
    m.tone(0.0f, 0.0f, 560.0f, 150.0f, tri, {0.001f, 0.16f, 0.0f, 0.01f}, 0.55f);
    m.tone(0.08f, 0.6f, 420.0f, 80.0f, pulse(0.25f), {0.02f, 0.6f, 0.3f, 0.12f}, 0.22f, kVibrato);
    m.noise(0.1f, 0.0f, 1600.0f, 0.12f, {0.001f, 0.5f, 0.0f, 0.01f}, 0.35f, kLong);
    // Bubbles rising to the surface.
    constexpr std::array<float, 7> kStarts = {0.32f, 0.43f, 0.5f, 0.64f, 0.72f, 0.9f, 1.05f};
    // The count must match the length of kStarts, which is indexed unchecked.
    for (int k = 0; k < 7; ++k) {
        const float f = 240.0f + 160.0f * hash_unit(230 + static_cast<std::uint32_t>(k));
        // Each bubble glides up by just over an octave, 240 Hz to 504 Hz at the lowest. The gain
        // factor falls from 1 to 0.34 and would turn negative at an eleventh bubble.
        m.tone(kStarts[k], 0.05f, f, 2.1f * f, tri, {0.003f, 0.05f, 0.2f, 0.02f}, 0.32f * (1.0f - 0.11f * at(k)));
    }
    Mix::echo(m.samples, 0.1f, 0.22f);
    return std::move(m).render(0.8f);
}

Pcm lava_burn() {
    Mix m(1.2f);
    // A held sizzle, a dull roar and a falling thud.
    m.noise(0.0f, 0.45f, 20000.0f, 1.0f, {0.005f, 0.45f, 0.2f, 0.15f}, 0.3f, kShort);
    m.noise(0.0f, 0.7f, 1300.0f, 0.12f, {0.06f, 0.7f, 0.0f, 0.1f}, 0.75f, kLong);
    m.tone(0.0f, 0.0f, 140.0f, 36.0f, tri, {0.001f, 0.7f, 0.0f, 0.01f}, 0.6f);
    m.tone(0.04f, 0.4f, 96.0f, 52.0f, pulse(0.5f), {0.03f, 0.4f, 0.3f, 0.1f}, 0.18f);
    // Crackling pops, every third one with a low blip.
    for (int i = 0; i < 12; ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        const float s = (0.07f * at(i) + 0.08f) + 0.04f * hash_unit(240 + n);
        const float w = 1.0f - at(i) / 13.0f;
        m.noise(s, 0.0f, 6000.0f + 8000.0f * hash_unit(250 + n), 0.7f, {0.001f, 0.02f, 0.0f, 0.01f}, 0.3f * w, kLong);
        // The blip reuses the start and weight of its pop, so the two hit together; pops 0, 3, 6
        // and 9 get one.
        if (i % 3 == 0) m.tone(s, 0.0f, 300.0f, 120.0f, pulse(0.25f), {0.001f, 0.05f, 0.0f, 0.01f}, 0.15f * w);
    }
    Mix::echo(m.samples, 0.12f, 0.22f);
    return std::move(m).render(0.85f);
}

}  // namespace zorv_sound::stream
