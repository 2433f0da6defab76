#include "zorv_sound/displacers.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "engine/maths.hpp"
#include "recipe.hpp"

namespace zorv_sound::displacers {

using namespace recipe;

Pcm swap_attack() {
    Mix m(0.7f);
    // The pitch doubles over the note-on and keeps rising through the release, wobbling at 30 Hz.
    m.bend(0.0f, 0.18f, [](float t) {
        return 440.0f * engine::maths::pow(2.0f, t / 0.18f) * (1.0f + 0.02f * engine::maths::sin(188.49556f * t));
    }, pulse(0.25f), {0.01f, 0.05f, 0.6f, 0.02f}, 0.18f);
    // Played backwards, the layer swells toward 0.2 s, where its voices' onsets land.
    Mix gate(0.18f);
    gate.noise(0.0f, 0.0f, 9000.0f, 0.5f, {0.001f, 0.18f, 0.0f, 0.01f}, 0.5f, kLong);
    gate.tone(0.0f, 0.18f, 300.0f, 1800.0f, pulse(0.5f), {0.005f, 0.05f, 0.7f, 0.02f}, 0.2f);
    tremolo(gate, 0.6f, 40.0f);
    reverse(gate);
    add_layer(m, std::move(gate), 0.02f, 0.8f);
    // A click, two bright pings and the ticks close the swap.
    m.noise(0.18f, 0.0f, 12000.0f, 1.0f, {0.001f, 0.01f, 0.0f, 0.005f}, 0.35f, kShort);
    m.tone(0.18f, 0.0f, 1320.0f, 1320.0f, pulse(0.125f), {0.001f, 0.08f, 0.0f, 0.01f}, 0.22f);
    m.tone(0.25f, 0.0f, 1980.0f, 1980.0f, pulse(0.125f), {0.001f, 0.12f, 0.0f, 0.01f}, 0.2f);
    constexpr std::array<Burst, 5> kTicks = {
        {{0.219952f, 8526.3f}, {0.261426f, 8296.8f}, {0.29672f, 7485.3f}, {0.349576f, 8732.4f}, {0.375952f, 6274.2f}}};
    bursts(m, kTicks, 1.0f, kShort, {0.001f, 0.006f, 0.0f, 0.005f}, [](int) { return 0.12f; });
    Mix::echo(m.samples, 0.06f, 0.2f);
    return std::move(m).render(0.8f);
}

Pcm toss_attack() {
    Mix m(0.7f);
    // A latch click, a rising heave, then the falling whoosh of the unit in flight.
    m.tone(0.0f, 0.0f, 620.0f, 480.0f, pulse(0.25f), {0.001f, 0.08f, 0.0f, 0.01f}, 0.3f);
    m.noise(0.0f, 0.0f, 9000.0f, 1.0f, {0.001f, 0.02f, 0.0f, 0.005f}, 0.3f, kShort);
    m.noise(0.03f, 0.14f, 11000.0f, 0.7f, {0.02f, 0.05f, 0.5f, 0.05f}, 0.22f, kLong);
    m.tone(0.04f, 0.12f, 65.0f, 110.0f, pulse(0.25f), {0.03f, 0.05f, 0.8f, 0.03f}, 0.32f);
    m.noise(0.14f, 0.24f, 2000.0f, 0.15f, {0.08f, 0.1f, 0.5f, 0.14f}, 0.4f, kLong);
    m.tone(0.14f, 0.24f, 500.0f, 220.0f, tri, {0.06f, 0.08f, 0.5f, 0.12f}, 0.12f);
    return std::move(m).render(0.85f);
}

Pcm toss_land() {
    Mix m(0.5f);
    m.tone(0.0f, 0.0f, 120.0f, 40.0f, pulse(0.5f), {0.001f, 0.18f, 0.0f, 0.01f}, 0.6f);
    m.noise(0.0f, 0.0f, 3200.0f, 0.35f, {0.001f, 0.08f, 0.0f, 0.01f}, 0.45f, kLong);
    m.tone(0.01f, 0.0f, 700.0f, 400.0f, pulse(0.25f), {0.001f, 0.06f, 0.0f, 0.01f}, 0.15f);
    constexpr std::array<std::pair<float, float>, 4> kRattles = {
        {{0.064974f, 1546.04f}, {0.11872f, 1360.41f}, {0.168856f, 1075.3f}, {0.225194f, 932.33f}}};
    for (const auto& [s, f] : kRattles) {
        m.tone(s, 0.0f, f, 0.8f * f, pulse(0.125f), {0.001f, 0.03f, 0.0f, 0.01f}, 0.1f);
    }
    return std::move(m).render(0.85f);
}

}  // namespace zorv_sound::displacers
