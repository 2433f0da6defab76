#pragma once
// The synthesiser every sound is built on: voices added into a mono f32 buffer at 32000 Hz,
// an echo, peak-normalised rendering to 16-bit samples and the WAV file image of a sound.
// Everything is pure: the noise register starts from a fixed seed and recipes take their
// jitter from `hash_unit`, so the same calls give the same samples on every run.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <engine/saturate.hpp>
#include <span>
#include <string_view>
#include <vector>

namespace zorv_sound {

inline constexpr std::uint32_t kSampleRate = 32000;

// A time in seconds as a sample index: truncated toward zero, negative and NaN give 0.
inline std::size_t sample_index(float seconds) {
    return engine::saturating_cast<std::size_t>(seconds * 32000.0f);
}

// Attack, decay and release in seconds, sustain a level in 0..1; written A/D/S/R.
struct Envelope {
    float attack = 0.0f;
    float decay = 0.0f;
    float sustain = 0.0f;
    float release = 0.0f;
};

struct Wave {
    enum class Shape : std::uint8_t { Pulse, Triangle };
    Shape shape = Shape::Pulse;
    float duty = 0.5f;  // fraction of each period at +1; pulse only

    static constexpr Wave pulse(float duty) { return {Shape::Pulse, duty}; }
    static constexpr Wave triangle() { return {Shape::Triangle, 0.0f}; }
    friend bool operator==(Wave, Wave) = default;
};

// Rendered sound: 16-bit mono samples at 32000 Hz.
struct Pcm {
    std::vector<std::int16_t> samples;
    friend bool operator==(const Pcm&, const Pcm&) = default;

    // The bytes of a WAV file: the 44-byte header, then the samples little-endian.
    std::vector<std::uint8_t> wav() const;
};

// Samples a voice writes for this duration and envelope: the note-on lasts at least A + D,
// then the raw release follows. Zero means the voice adds nothing.
std::size_t voice_samples(float duration, const Envelope& envelope);

namespace detail {

// The envelope of one voice, fixed before its first sample.
struct Shaper {
    float attack, decay, sustain;
    float attack_floor, decay_floor, release_floor;
    float on;    // note-on length T
    float held;  // level reached at T, the start of the release
    std::size_t count;

    Shaper(float duration, const Envelope& e);
    float level(float t) const {
        if (t < on) {
            if (t < attack) return t / attack_floor;
            if (t < attack + decay) return 1.0f - (t - attack) * (1.0f - sustain) / decay_floor;
            return sustain;
        }
        return std::fmax(0.0f, 1.0f - (t - on) / release_floor) * held;
    }
};

// Advances the phase by one sample at frequency f, then reads the wave at the new phase.
inline float oscillate(float& phase, float f, Wave wave) {
    phase = phase + f / 32000.0f;
    phase = phase - std::trunc(phase);
    if (wave.shape == Wave::Shape::Pulse) return wave.duty > phase ? 1.0f : -1.0f;
    return std::round((std::fabs(phase - 0.5f) * 4.0f - 1.0f) * 7.5f) / 7.5f;
}

}  // namespace detail

// The mixing buffer of one sound, or of a window of it. Its length is fixed when made; voices
// add into it and whatever would land outside it is dropped.
struct Mix {
    std::vector<float> samples;
    std::size_t from = 0;  // the sound's sample that samples[0] holds

    explicit Mix(float seconds);
    // Samples [from, to) of a longer sound: each voice is computed from its own start as in
    // the whole sound, and only what lands in the window is kept, so the windows of a sound
    // hold exactly its samples.
    static Mix window(std::size_t from, std::size_t to);

    // No buffer: every voice is dropped, so a recipe can run with only one of its stems given
    // memory.
    bool silent() const { return samples.empty(); }

    // A voice gliding exponentially from f0 to f1 over its note-on length; vibrato (5.5 Hz,
    // 0.6 %) only after the first 0.12 s.
    void tone(float start, float duration, float f0, float f1, Wave wave, const Envelope& envelope,
              float gain, bool vibrato = false);
    // A voice at the pitch of a MIDI note (69 is 440 Hz).
    void note(float start, float duration, std::int32_t midi, Wave wave, const Envelope& envelope,
              float gain);
    // A 15-bit noise register clocked at `clock` Hz through a one-pole low-pass of coefficient k;
    // short mode gives the metallic short loop.
    void noise(float start, float duration, float clock, float k, const Envelope& envelope, float gain,
               bool short_mode);
    // A voice whose frequency is `frequency(t)` Hz, t in seconds since its first sample.
    template <class Frequency>
    void bend(float start, float duration, Frequency&& frequency, Wave wave, const Envelope& envelope,
              float gain);

    // Each sample gains `feedback` times the already echoed sample `delay` earlier, so repeats
    // recur every delay, each scaled by the feedback again.
    static void echo(std::span<float> samples, float delay, float feedback);

    // Scales so the loudest sample reaches `peak` (silence stays silence), then clamps to
    // -1..1 and truncates to 16 bits. The buffer is released, its pages as they are read.
    Pcm render(float peak) &&;
};

template <class Frequency>
void Mix::bend(float start, float duration, Frequency&& frequency, Wave wave, const Envelope& envelope,
               float gain) {
    const detail::Shaper shaper(duration, envelope);
    const std::size_t first = sample_index(start);
    const std::size_t end = from + samples.size();
    if (first >= end) return;
    const std::size_t count = std::min(shaper.count, end - first);
    if (first + count <= from) return;
    float phase = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / 32000.0f;
        const float value = detail::oscillate(phase, frequency(t), wave);
        if (first + i >= from) samples[first + i - from] += value * shaper.level(t) * gain;
    }
}

// A layer summed into `mix`, a whole sound, made a window at a time so that its scratch is
// never longer than a window: make(layer) for each window of the mix in turn, the layer's
// samples zero at each. Nothing when the mix is silent.
inline constexpr std::size_t kWindowSamples = std::size_t{1} << 19;  // 16.4 s, 2 MiB
template <class Make>
void in_windows(const Mix& mix, Make&& make) {
    Mix layer(0.0f);
    for (std::size_t from = 0; from < mix.samples.size(); from += kWindowSamples) {
        layer.from = from;
        layer.samples.assign(std::min(kWindowSamples, mix.samples.size() - from), 0.0f);
        make(layer);
    }
}

// Drums shared by effects and music.
void kick(Mix& mix, float start, float gain);
void snare(Mix& mix, float start, float gain);

// Fixed jitter in [0, 1) in steps of 0.0001: `unit_hash` of n × 0x9E3779B9 (wrapping).
float hash_unit(std::uint32_t n);
// The same formula on the seed itself; the themes walk their own seeds.
float unit_hash(std::uint32_t seed);

// Equal-tempered frequency of a MIDI note (69 is 440 Hz), in single precision.
float midi_hz(std::int32_t midi);

// A bright pulse ping with a softer triangle an octave above that dies sooner.
void chime(Mix& mix, float start, float frequency, float decay, float gain);

// Level swings between 1 - depth and 1, peaking 2·rate times a second.
void tremolo(Mix& layer, float depth, float rate);
// Adds a private layer, scaled by `gain`, into the main buffer from `at` seconds on; what
// would pass the end of the main buffer is dropped. The layer is released.
void add_layer(Mix& mix, Mix&& layer, float at, float gain);

// The closed list of sound effects, one byte, in catalogue order.
// clang-format off
enum class Effect : std::uint8_t {
    PunchAttack, CannonAttack, AirAttack, SwordAttack, PushBurst, RobotDamage, RobotDestroyed,
    BoulderDamage, BoulderDestroyed, Repair, Unlock, SlimeMove, SlimeStrike, SlimeDamage,
    SlimeDestroyed, Upgrade, ArtilleryAttack, ShellBlast, ShieldUp, ShieldBlock, BootsPickup,
    ShieldPickup,
    GolemThrow, GolemStrike, GolemDamage, GolemDestroyed, RockShove,
    Splash, Drown, LavaBurn,
    YetiCharge, YetiStrike, YetiDamage, YetiDestroyed, IceCrack, IceFreeze, IceBlockShove,
    IceBlockDamage, IceBlockDestroyed,
    FlagPickup, FlagCapture, RobotRespawn, RedeployCall,
    NailAttack, NailStrike, SmokeAttack, SmokeBurst, SmokeSettle, TorchAttack, FireCatch, BurnTick,
    BurnCleared, SmackAttack, SmackStrike, SmackFlip, SmackDisarm,
    DaggerAttack, DaggerStrike, GrappleFire, GrappleBite, GrappleReel,
    BoulderThrow, BoulderStrike, BoulderLand, LaserAttack, LaserStrike,
    FreezeAttack, FreezeStrike, StormAttack, StormStrike, FireballAttack, FireballStrike,
    BerserkerAttack, BerserkerStrike, TaserAttack, TaserStrike, CarePackageCall, CarePackageLand,
    CarePackagePickup,
    LavaBombAttack, LavaBombBlast, IceBombAttack, IceBombBlast,
    RamAttack, FrostCannonAttack, ShieldMortarAttack, SiphonAttack, FlamethrowerAttack,
    ShockwaveAttack, ScytheAttack, BarricadeAttack,
    CrossbowAttack, CrossbowStrike, SniperAttack, SniperStrike,
    SwapAttack, TossAttack, TossLand,
    ChainLightningAttack, ChainLightningLeap, YoyoAttack, YoyoStrike,
    LavaForm, IceForm, Frozen, FrozenShatter, FrozenCleared, Paralyzed, ParalyzedCleared, AngryUp,
    AreaPoint, AreaPointWin,
    RiftLurkerLash, RiftLurkerPull, RiftLurkerDamage, RiftLurkerDestroyed, AbyssFall,
    VoidCrystalDamage, VoidCrystalDestroyed,
    QuillhogFling, QuillhogStrike, QuillhogDamage, QuillhogDestroyed, PuffcapPuff, PuffcapDamage,
    PuffcapDestroyed,
    CinderCrabClack, CinderCrabPinch, CinderCrabDamage, CinderCrabDestroyed, MagmaToadSpit,
    MagmaToadSplash, MagmaToadDamage, MagmaToadDestroyed,
    FrostWispBreath, FrostWispFreeze, FrostWispDamage, FrostWispDestroyed, SnowHareLeap,
    SnowHareKick, SnowHareDamage, SnowHareDestroyed,
    PhaseShadeSwap, PhaseShadeDamage, PhaseShadeDestroyed, ShardbackStrikeBack, ShardbackDamage,
    ShardbackDestroyed,
    DualCannonAttack, WindTunnelAttack, WindGust,
};
// clang-format on

inline constexpr std::size_t kEffectCount = 151;
static_assert(static_cast<std::size_t>(Effect::WindGust) + 1 == kEffectCount);

// The effect's snake_case id, as the cue log and the tools name it.
std::string_view id(Effect effect);
// Synthesises the effect afresh; equal calls give equal samples.
Pcm render(Effect effect);

// ---- Music ----------------------------------------------------------------------------------

// The nine themes: a map's title theme is 2 × map, its battle theme 2 × map + 1.
enum class Music : std::uint8_t {
    EvergreenTitle,
    EvergreenBattle,
    VolcanicTitle,
    VolcanicBattle,
    TundraTitle,
    TundraBattle,
    VoidTitle,
    VoidBattle,
    MatchFinished,
};
inline constexpr std::size_t kMusicCount = 9;

// The theme's snake_case name, as the tools name its file.
std::string_view id(Music music);
// Composes and synthesises the theme afresh: a pure function of the variant.
Pcm render(Music music);

// One entry of a note table: a length in steps, on = 1 for a sounding note (0 for a rest,
// whose midi is 0) and the MIDI note.
struct Note {
    std::uint32_t steps = 0;
    std::int32_t on = 0;
    std::int32_t midi = 0;
    friend bool operator==(const Note&, const Note&) = default;
};
using Phrase = std::span<const Note>;

// One chord of a progression; `section` numbers the arrangement block where sections differ
// in length, and stays 0 where the theme derives it from the chord's index.
struct Chord {
    std::int32_t root = 0;
    std::uint8_t minor = 0;
    std::uint8_t section = 0;

    // The same chord placed in a section, as progressions are written.
    constexpr Chord in(std::uint8_t s) const { return {root, minor, s}; }
    // Same root and third, whatever the section.
    constexpr bool sounds_like(const Chord& other) const { return root == other.root && minor == other.minor; }
};

// A chord of the closing piece, placed by its own start and length in steps.
struct PadChord {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    std::array<std::int32_t, 3> notes{};
};

// Plays a phrase from `start`, each note a tone gated at 0.9 of its length, with vibrato
// exactly when the length exceeds 0.3 s; rests only advance the time. Returns the time
// reached after the last record, accumulated in single precision.
float play_phrase(Mix& mix, float start, float step, Phrase phrase, Wave wave, const Envelope& envelope,
                  float gain);
// The phrase with every sounding note moved by `semitones`; steps and rests unchanged.
std::vector<Note> transposed(Phrase phrase, std::int32_t semitones);

// The melody's echo: three steps of the theme's tempo, fed back.
void echo_three_steps(Mix& melody, float step, float feedback);
// Adds a stem, or a window of one, into the main stem where they overlap, sample by sample,
// unscaled.
void add_stem(Mix& main, const Mix& stem);
// Adds everything past `loop` samples onto the start and keeps `loop` samples, so the
// releases at the loop's end sound as the next repetition begins.
void fold_loop(Mix& mix, std::size_t loop);

// A short falling triangle thump, 12,864 samples.
void low_drum(Mix& mix, float start, float gain);

}  // namespace zorv_sound
