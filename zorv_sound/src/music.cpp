/*
 * Maps each piece of music to its id and theme, and holds the tools the themes share: phrase
 * playing, stem mixing, loop folding and the final assembly. A recipe fills the stems it is asked
 * for, and finish calls it once for the whole main stem, then window by window for the bed and
 * melody, so those two are never held at full length. The recipe must therefore give the same
 * samples for the same request each time.
 */
#include <algorithm>
#include <utility>

#include "music_themes.hpp"
#include "zorv_sound/lib.hpp"
#include "zorv_sound/music_stems.hpp"
#include "zorv_sound/tundra.hpp"
#include "zorv_sound/void_stage.hpp"
#include "zorv_sound/volcanic.hpp"

namespace zorv_sound {

namespace {

// Indexed by the enum's value, so the order here must follow the order of Music.
constexpr std::string_view kMusicIds[kMusicCount] = {
    "evergreen_title", "evergreen_battle", "volcanic_title", "volcanic_battle", "tundra_title",
    "tundra_battle",   "void_title",       "void_battle",    "match_finished",
};

}  // namespace

// The modulo wraps a value outside the enum back into the table.
std::string_view id(Music music) { return kMusicIds[static_cast<std::size_t>(music) % kMusicCount]; }

Pcm render(Music music) {
    switch (music) {
        case Music::EvergreenTitle:
            return evergreen_title_theme();
        case Music::EvergreenBattle:
            return evergreen_battle_theme();
        case Music::VolcanicTitle:
            return volcanic::volcanic_title_theme();
        case Music::VolcanicBattle:
            return volcanic::volcanic_battle_theme();
        case Music::TundraTitle:
            return tundra::tundra_title_theme();
        case Music::TundraBattle:
            return tundra::tundra_battle_theme();
        case Music::VoidTitle:
            return void_stage::void_title_theme();
        case Music::VoidBattle:
            return void_stage::void_battle_theme();
        case Music::MatchFinished:
            return match_finished_theme();
    }
    return Pcm{};
}

// Returns the time at which the phrase ends, so another can follow on. Rests only move the time
// forward, and a sounding note is held for 0.9 of its length: four steps of 0.2 s give 0.72 s in a
// slot of 0.8 s.
float play_phrase(Mix& mix, float start, float step, Phrase phrase, Wave wave, const Envelope& envelope,
                  float gain) {
    float t = start;
    for (const Note& note : phrase) {
        const float length = static_cast<float>(note.steps) * step;
        if (note.on == 1) {
            const float f = midi_hz(note.midi);
            mix.tone(t, 0.9f * length, f, f, wave, envelope, gain, length > 0.3f);
        }
        t = t + length;
    }
    return t;
}

std::vector<Note> transposed(Phrase phrase, std::int32_t semitones) {
    std::vector<Note> out(phrase.begin(), phrase.end());
    for (Note& note : out) {
        if (note.on != 0) note.midi += semitones;
    }
    return out;
}

void echo_three_steps(Mix& melody, float step, float feedback) {
    Mix::echo(melody.samples, 3.0f * step, feedback);
}

void add_stem(Mix& main, const Mix& stem) {
    // Both positions count from the start of the piece, so only the overlap is added; stems that
    // do not meet leave main unchanged.
    const std::size_t from = std::max(main.from, stem.from);
    const std::size_t to = std::min(main.from + main.samples.size(), stem.from + stem.samples.size());
    for (std::size_t i = from; i < to; ++i) main.samples[i - main.from] += stem.samples[i - stem.from];
}

void fold_loop(Mix& mix, std::size_t loop) {
    auto& s = mix.samples;
    if (loop >= s.size()) return;
    // Wraps the tail onto the start, going round again if it is longer than the loop: with a loop
    // of 100, sample 230 lands on sample 30. A loop of 0 would divide by zero, which finish rules
    // out beforehand.
    for (std::size_t k = 0; loop + k < s.size(); ++k) s[k % loop] += s[loop + k];
    s.resize(loop);
}

void low_drum(Mix& mix, float start, float gain) {
    mix.tone(start, 0.05f, 120.0f, 70.0f, Wave::triangle(), {0.002f, 0.35f, 0.0f, 0.05f}, gain);
}

namespace stems {

Stems sized(const Asked& asked, float seconds, Bed bed) {
    const std::size_t n = sample_index(seconds);
    const auto made = [&](Stem stem) {
        // An empty stem ends at sample 0, so tone and noise return at once for voices sent to it.
        if (asked.only && *asked.only != stem) return Mix(0.0f);
        return Mix::window(std::min(asked.from, n), std::min(asked.to, n));
    };
    return {made(Stem::Main), made(Stem::Melody), bed == Bed::Apart ? made(Stem::Bed) : Mix(0.0f)};
}

Pcm finish(Recipe recipe, const Finish& how) {
    Mix main = std::move(recipe({Stem::Main}).main);
    // This must stay equal to the delay in echo_three_steps, or the windows would not join up.
    const std::size_t d = sample_index(3.0f * how.step);  // the echo's delay, as echo_three_steps takes it
    std::vector<float> echoed;                              // the melody's last d samples so far, echoed
    for (std::size_t from = 0; from < main.samples.size(); from += kWindowSamples) {
        const std::size_t to = std::min(main.samples.size(), from + kWindowSamples);
        add_stem(main, recipe({Stem::Bed, from, to}).bed);
        // The melody's window starts d samples early, where it takes what the echo made of
        // the last window: the echo reads those back.
        const std::size_t early = std::min(d, from);
        Mix melody = std::move(recipe({Stem::Melody, from - early, to}).melody);
        std::copy_n(echoed.begin(), std::min(echoed.size(), melody.samples.size()), melody.samples.begin());
        echo_three_steps(melody, how.step, how.feedback);
        const auto kept = static_cast<std::ptrdiff_t>(std::min(d, melody.samples.size()));
        // Saved before the early samples are erased, because a window shorter than d still needs
        // them for the next echo.
        echoed.assign(melody.samples.end() - kept, melody.samples.end());
        // Its early samples are the last window's, already in the main stem.
        melody.samples.erase(melody.samples.begin(), melody.samples.begin() + static_cast<std::ptrdiff_t>(early));
        melody.from = from;
        add_stem(main, melody);
    }
    // Folding waits until the stems are in, so that the melody's echo tail wraps round as well.
    if (how.loop > 0) fold_loop(main, how.loop);
    return std::move(main).render(how.peak);
}

}  // namespace stems

}  // namespace zorv_sound
