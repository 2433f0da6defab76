#pragma once
// Each theme's stems as its voices leave them, before the melody's echo, the sum and the
// loop fold, so tests can look at one voice group on real data; and the finishing steps
// every theme shares. Tests include this; players call `render(Music)`.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "zorv_sound/lib.hpp"

namespace zorv_sound::stems {

struct Stems {
    Mix main{0.0f};    // pads, bass, percussion: everything without echo
    Mix melody{0.0f};  // the lead, echoed before it joins the main stem
    Mix bed{0.0f};     // a swelled noise bed where the theme keeps one apart; else empty
};

enum class Stem : std::uint8_t { Main, Bed, Melody };

// What a recipe is asked for: every stem it has, or one stem alone with the others silent;
// of the stems made, only the samples [from, to) (see Mix::window).
struct Asked {
    std::optional<Stem> only;
    std::size_t from = 0;
    std::size_t to = SIZE_MAX;
};

enum class Bed : std::uint8_t { None, Apart };

// A theme's stems `seconds` long, each as asked; the bed only where the theme keeps one apart.
Stems sized(const Asked& asked, float seconds, Bed bed = Bed::None);

// How a theme is finished: the echo's step and feedback, the loop in samples (0 for a piece
// that plays once and is not folded) and the rendered peak.
struct Finish {
    float step = 0.0f;
    float feedback = 0.0f;
    std::size_t loop = 0;
    float peak = 0.0f;
};

using Recipe = Stems (*)(const Asked& asked);
// Runs the recipe for the whole main stem, then window by window for the bed and the melody,
// each window echoed (the melody) and added into the main stem before the next is made: one
// whole stem and a window are alive at a time, and every sample is summed as when the stems
// lie side by side. Then folds and renders.
Pcm finish(Recipe recipe, const Finish& how);

Stems evergreen_title(const Asked& asked = {});
Stems evergreen_battle(const Asked& asked = {});
Stems match_finished(const Asked& asked = {});
Stems tundra_title(const Asked& asked = {});
Stems tundra_battle(const Asked& asked = {});
Stems volcanic_title(const Asked& asked = {});
Stems volcanic_battle(const Asked& asked = {});

// The tundra title's pad on chord i: one pad over each run of equal chords, lasting the
// run less a second; none on a chord that repeats the one before.
std::optional<float> tundra_title_pad(std::size_t chord);

// The volcanic title's scattered hits, pure functions of their number.
struct Thump {
    float start = 0.0f;  // s
    float hz = 0.0f;     // rising to 2.2 times this
};
Thump volcanic_thump(std::uint32_t k);  // k < 70
struct Crackle {
    float start = 0.0f;  // s
    float clock = 0.0f;  // Hz
    float gain = 0.0f;
};
Crackle volcanic_crackle(std::uint32_t k);  // k < 160

Stems void_title(const Asked& asked = {});
Stems void_battle(const Asked& asked = {});

// The void title's pad on chord c: its duration Y, or none on a chord tied to the one before.
std::optional<float> void_title_pad(std::size_t chord);
// Whether the chord bell at step position q of chord c sounds.
bool void_title_bell(std::size_t chord, std::uint32_t position);
// The ending of chord c: a drum fill, a reverse swell, or neither.
enum class VoidEnding : std::uint8_t { None, Fill, Swell };
VoidEnding void_title_ending(std::size_t chord);
// A noise and a falling tone played backwards so they swell up to `end` s, then a low thud.
void void_reverse_swell(Mix& main, float end);
struct Twinkle {
    float start = 0.0f;  // s
    float hz = 0.0f;     // chirping up to 1.5 times this
    float gain = 0.0f;
};
Twinkle void_twinkle(std::uint32_t j);  // j < 110

// The void battle bass line of a bar in sections 0, 1 and 5, one MIDI note per step.
std::array<std::int32_t, 16> void_battle_bass(const Chord& chord);
// Adds bar b's arrangement (everything but the lead) into the main stem.
void void_battle_bar(Mix& main, std::size_t bar);

}  // namespace zorv_sound::stems
