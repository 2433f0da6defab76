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

constexpr std::string_view kMusicIds[kMusicCount] = {
    "evergreen_title", "evergreen_battle", "volcanic_title", "volcanic_battle", "tundra_title",
    "tundra_battle",   "void_title",       "void_battle",    "match_finished",
};

}  // namespace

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
    const std::size_t n = std::min(main.samples.size(), stem.samples.size());
    for (std::size_t i = 0; i < n; ++i) main.samples[i] += stem.samples[i];
}

void fold_loop(Mix& mix, std::size_t loop) {
    auto& s = mix.samples;
    if (loop >= s.size()) return;
    for (std::size_t k = 0; loop + k < s.size(); ++k) s[k % loop] += s[loop + k];
    s.resize(loop);
}

void low_drum(Mix& mix, float start, float gain) {
    mix.tone(start, 0.05f, 120.0f, 70.0f, Wave::triangle(), {0.002f, 0.35f, 0.0f, 0.05f}, gain);
}

namespace stems {

Stems sized(Only only, float seconds, Bed bed) {
    const auto length = [&](Stem stem) { return !only || *only == stem ? seconds : 0.0f; };
    return {Mix(length(Stem::Main)), Mix(length(Stem::Melody)), Mix(bed == Bed::Apart ? length(Stem::Bed) : 0.0f)};
}

Pcm finish(Recipe recipe, const Finish& how) {
    Mix main = std::move(recipe(Stem::Main).main);
    add_stem(main, recipe(Stem::Bed).bed);
    {
        Mix melody = std::move(recipe(Stem::Melody).melody);
        echo_three_steps(melody, how.step, how.feedback);
        add_stem(main, melody);
    }
    if (how.loop > 0) fold_loop(main, how.loop);
    return std::move(main).render(how.peak);
}

}  // namespace stems

}  // namespace zorv_sound
