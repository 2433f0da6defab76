/*
 * Renders tones and noise into float buffers, shapes and mixes those buffers, and turns the result
 * into 16-bit samples or WAV bytes. A Shaper fixes a voice's length and envelope, and tone and
 * noise add the voice to what the Mix already holds. A Mix can be a window into a longer piece, in
 * which case voice times still count from the start of the piece. Effects work in place, so they
 * must follow the voices they should affect, and render comes last because it empties the buffer.
 */
#include "zorv_sound/lib.hpp"

#include <numbers>

#include "engine/heap.hpp"
#include "engine/maths.hpp"

namespace zorv_sound {

namespace detail {

Shaper::Shaper(float duration, const Envelope& e)
    : attack(e.attack),
      decay(e.decay),
      sustain(e.sustain),
      attack_floor(std::fmax(e.attack, 0.0001f)),
      decay_floor(std::fmax(e.decay, 0.0001f)),
      release_floor(std::fmax(e.release, 0.0001f)) {
    const float shortest = e.attack + e.decay;
    // A NaN duration fails the comparison and counts as A + D.
    on = duration > shortest ? duration : shortest;
    if (e.attack > on) {
        held = on / attack_floor;
    } else if (on >= shortest) {
        held = sustain;
    } else {
        held = 1.0f - (on - e.attack) * (1.0f - sustain) / decay_floor;
    }
    // The count takes the raw release; the floor only guards the division.
    count = sample_index(on + e.release);
}

}  // namespace detail

std::size_t voice_samples(float duration, const Envelope& envelope) {
    return detail::Shaper(duration, envelope).count;
}

Mix::Mix(float seconds) : samples(sample_index(seconds), 0.0f) {}

// Covers the samples from `from` up to but not including `to`; an empty or reversed range gives an
// empty Mix.
Mix Mix::window(std::size_t from, std::size_t to) {
    Mix out(0.0f);
    out.samples.assign(to > from ? to - from : 0, 0.0f);
    out.from = from;
    return out;
}

// The glide is exponential and fills the note-on, then the pitch rests at f1 through the release.
// From 150 to 46 Hz the midpoint is about 83 Hz, not 98. f0 must not be zero, because the ratio
// divides by it.
void Mix::tone(float start, float duration, float f0, float f1, Wave wave, const Envelope& envelope,
               float gain, bool vibrato) {
    const detail::Shaper shaper(duration, envelope);
    const std::size_t first = sample_index(start);
    const std::size_t end = from + samples.size();
    if (first >= end) return;
    const std::size_t count = std::min(shaper.count, end - first);
    if (first + count <= from) return;
    const float ratio = f1 / f0;
    const float glide = std::fmax(shaper.on, 0.0001f);
    const engine::maths::Power glide_power(ratio);  // every sample's power has the same base
    float phase = 0.0f;
    // Runs from the voice's first sample even if the window opens later, because the phase builds
    // up sample by sample; starting at the window would shift the waveform between windows.
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / 32000.0f;
        // pow(1, y) is exactly 1, so a steady tone skips the power.
        float f = ratio == 1.0f ? f0 : f0 * glide_power(std::fmin(t / glide, 1.0f));
        if (vibrato && t > 0.12f) f = f * (1.0f + 0.006f * engine::maths::sin(34.55752f * t));
        const float value = detail::oscillate(phase, f, wave);
        if (first + i >= from) samples[first + i - from] += value * shaper.level(t) * gain;
    }
}

void Mix::note(float start, float duration, std::int32_t midi, Wave wave, const Envelope& envelope,
               float gain) {
    const float f = midi_hz(midi);
    bend(
        start, duration, [f](float) { return f; }, wave, envelope, gain);
}

void Mix::noise(float start, float duration, float clock, float k, const Envelope& envelope, float gain,
                bool short_mode) {
    const detail::Shaper shaper(duration, envelope);
    const std::size_t first = sample_index(start);
    const std::size_t end = from + samples.size();
    if (first >= end) return;
    const std::size_t count = std::min(shaper.count, end - first);
    if (first + count <= from) return;
    // Tap 1 passes through 32767 states before repeating, tap 6 through at most 93, so short mode
    // sounds pitched.
    const unsigned tap = short_mode ? 6 : 1;
    // The register must not start at zero, where it would stay. Starting at 1 in each voice makes
    // equal arguments give equal noise.
    std::uint32_t state = 1;
    float clocked = 0.0f;
    float y = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        clocked = clocked + clock / 32000.0f;
        // A clock of 16000 shifts on every second sample; one above 32000 needs several shifts in
        // some samples, hence the loop.
        while (clocked >= 1.0f) {
            clocked = clocked - 1.0f;
            const std::uint32_t bit = (state ^ (state >> tap)) & 1u;
            state = (state >> 1) | (bit << 14);
        }
        const float x = (state & 1u) == 0 ? 1.0f : -1.0f;
        // A one-pole low-pass: k = 1 passes the raw steps, while k = 0.5 closes half the remaining
        // distance per sample.
        y = y + (x - y) * k;
        // Skips only the write, since the register and filter must also run through the samples
        // before the window.
        if (first + i < from) continue;
        const float t = static_cast<float>(i) / 32000.0f;
        samples[first + i - from] += shaper.level(t) * y * gain;
    }
}

// The buffer does not grow, so repeats past its end are lost. With feedback 0.18 the repeats have
// gains 0.18, 0.0324 and so on.
void Mix::echo(std::span<float> samples, float delay, float feedback) {
    const std::size_t d = sample_index(delay);
    // In increasing order, so each repeat is itself echoed again.
    for (std::size_t i = d; i < samples.size(); ++i) samples[i] += samples[i - d] * feedback;
}

Pcm Mix::render(float peak) && {
    float loudest = 0.0f;
    for (float x : samples) {
        if (std::fabs(x) > loudest) loudest = std::fabs(x);  // NaN never compares greater
    }
    // A silent mix has no peak to divide by and keeps its zeros.
    const float scale = loudest > 0.0f ? peak / loudest : 1.0f;
    Pcm pcm;
    pcm.samples.reserve(samples.size());
    // A theme's samples are read once: each megabyte read goes back as the 16-bit ones are
    // written, so the two forms do not take their whole size side by side.
    constexpr std::size_t kReleased = std::size_t{1} << 18;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        float v = loudest > 0.0f ? samples[i] * scale : samples[i];
        v = v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
        pcm.samples.push_back(engine::saturating_cast<std::int16_t>(v * 32767.0f));
        // Gives back only the block just read; sample i + 1 is the first one still needed.
        if ((i + 1) % kReleased == 0) engine::heap::release_pages(samples.data() + (i + 1 - kReleased), kReleased * sizeof(float));
    }
    std::vector<float>().swap(samples);
    return pcm;
}

std::vector<std::uint8_t> Pcm::wav() const {
    const auto data_bytes = static_cast<std::uint32_t>(2 * samples.size());
    std::vector<std::uint8_t> out;
    out.reserve(44 + data_bytes);
    const auto text = [&](std::string_view s) { out.insert(out.end(), s.begin(), s.end()); };
    const auto u32 = [&](std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    const auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    text("RIFF");
    // The RIFF size leaves out the first 8 bytes of the 44-byte header.
    u32(36 + data_bytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kSampleRate);
    u32(kSampleRate * 2);
    u16(2);
    u16(16);
    text("data");
    u32(data_bytes);
    for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
    return out;
}

void kick(Mix& mix, float start, float gain) {
    mix.tone(start, 0.02f, 150.0f, 45.0f, Wave::triangle(), {0.001f, 0.16f, 0.0f, 0.02f}, gain);
}

void snare(Mix& mix, float start, float gain) {
    mix.noise(start, 0.0f, 9000.0f, 0.8f, {0.001f, 0.14f, 0.0f, 0.01f}, gain, false);
    mix.tone(start, 0.0f, 200.0f, 160.0f, Wave::pulse(0.5f), {0.001f, 0.05f, 0.0f, 0.01f}, 0.4f * gain);
}

// The result runs from 0 to 0.9999 in steps of 0.0001 and depends on the seed alone, so sounds
// built on it come out the same each time.
float unit_hash(std::uint32_t seed) {
    std::uint32_t h = seed ^ 0x85EBCA6Bu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h % 10000u) / 10000.0f;
}

float hash_unit(std::uint32_t n) { return unit_hash(n * 0x9E3779B9u); }

float midi_hz(std::int32_t midi) { return 440.0f * engine::maths::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }

void chime(Mix& mix, float start, float frequency, float decay, float gain) {
    mix.tone(start, 0.0f, frequency, frequency, Wave::pulse(0.125f), {0.001f, decay, 0.0f, 0.01f}, gain);
    const float octave = 2.0f * frequency;
    mix.tone(start, 0.0f, octave, octave, Wave::triangle(), {0.001f, 0.6f * decay, 0.0f, 0.01f}, 0.6f * gain);
}

void tremolo(Mix& layer, float depth, float rate) {
    const float turn = 2.0f * std::numbers::pi_v<float>;
    for (std::size_t i = 0; i < layer.samples.size(); ++i) {
        // The absolute value gives two dips per cycle, so a rate of 10 is heard as 20 dips a
        // second.
        const float swing = std::fabs(engine::maths::sin(turn * rate * static_cast<float>(i) / 32000.0f));
        layer.samples[i] *= (1.0f - depth) + depth * swing;
    }
}

void add_layer(Mix& mix, Mix&& layer, float at, float gain) {
    const std::size_t offset = sample_index(at);
    // Indices count from the start of each buffer and ignore `from`, unlike add_stem; whatever
    // passes the end of the mix is dropped.
    for (std::size_t i = 0; i < layer.samples.size() && offset + i < mix.samples.size(); ++i) {
        mix.samples[offset + i] += layer.samples[i] * gain;
    }
    std::vector<float>().swap(layer.samples);
}

}  // namespace zorv_sound
