#pragma once
// The game's sound side: every effect rendered at start-up with a muffled
// copy, the themes arriving from their own thread one per frame, and the per-frame systems
// that play music and answer game messages.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/app.hpp"
#include "engine/audio.hpp"
#include "engine/audio_source.hpp"
#include "engine/channel.hpp"
#include "engine/tasks.hpp"
#include "zorv_game/screen/core/messages.hpp"
#include "zorv_game/screen/core/mixer.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/title/setup.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/core/screen.hpp"
#include "zorv_sound/lib.hpp"

namespace zorv_game::screen::audio {

using zorv_sound::Effect;
using Source = engine::Handle<engine::AudioSource>;

inline constexpr float kMusicFactor = 0.4f;
inline constexpr float kEffectFactor = 0.8f;
inline constexpr float kMuffledFactor = 0.24f;

// level × factor ÷ 10 in single precision, the level first clamped to 0..10: the menus and
// the server's profile may hand over any signed byte.
float volume(std::int8_t level, float factor);

// Two one-pole low-pass stages (a corner near 1200 Hz), rounded and clamped, same length.
std::vector<std::int16_t> muffle(std::span<const std::int16_t> samples);

struct EffectSounds {
    Effect effect = Effect::PunchAttack;
    Source plain;
    Source muffled;
    friend bool operator==(const EffectSounds&, const EffectSounds&) = default;
};

struct ThemeSound {
    zorv_sound::Music theme = zorv_sound::Music::EvergreenTitle;
    Source source;
    friend bool operator==(const ThemeSound&, const ThemeSound&) = default;
};

// What the theme thread sends: the theme and its WAV bytes.
using ThemeBytes = std::pair<zorv_sound::Music, std::vector<std::uint8_t>>;

struct ThemeInbox {
    std::mutex lock;
    engine::Receiver<ThemeBytes> receiver;
};

// A long theme's source being made on the I/O pool: packing it would hold a frame up.
struct ThemePacking {
    zorv_sound::Music theme = zorv_sound::Music::EvergreenTitle;
    engine::Task<std::expected<engine::AudioSource, std::string>> source;
};

// The effects are made as they are at start-up, where packing them would hold the first frame
// up, and packed on the I/O pool once the frames run; each packed source replaces its store's
// entry, so a handle keeps its sound.
enum class EffectForm : std::uint8_t { AsTheyAre, Packing, Packed };
struct EffectPacking {
    EffectForm form = EffectForm::AsTheyAre;
    engine::Task<std::vector<engine::AudioSource>> packed;  // plain, muffled, effect by effect
};

// Themes up to this many samples are made in the frame they arrive; a real one is longer.
inline constexpr std::size_t kPackedInFrame = 1 << 16;

struct Sounds {
    std::vector<EffectSounds> effects;  // discriminant order
    std::vector<ThemeSound> themes;     // arrival order
    std::unique_ptr<ThemeInbox> inbox;  // the mutex cannot move with the resource
    std::optional<ThemePacking> packing;  // the next theme is taken once it is registered
    EffectPacking effect_packing;

    const EffectSounds* find(Effect effect) const;
    std::optional<Source> find(zorv_sound::Music theme) const;
};

// The theme thread's order: the first map's title and battle, the closing piece, then the rest.
inline constexpr std::array<zorv_sound::Music, zorv_sound::kMusicCount> kThemeOrder = {
    zorv_sound::Music::EvergreenTitle, zorv_sound::Music::EvergreenBattle, zorv_sound::Music::MatchFinished,
    zorv_sound::Music::VolcanicTitle,  zorv_sound::Music::VolcanicBattle,  zorv_sound::Music::TundraTitle,
    zorv_sound::Music::TundraBattle,   zorv_sound::Music::VoidTitle,       zorv_sound::Music::VoidBattle,
};

using RenderEffect = std::function<zorv_sound::Pcm(Effect)>;
using RenderTheme = std::function<zorv_sound::Pcm(zorv_sound::Music)>;

// How start-up renders; the game takes the defaults, tests pass fast stand-ins.
struct Renderers {
    RenderEffect effect = [](Effect e) { return zorv_sound::render(e); };
    RenderTheme theme = [](zorv_sound::Music m) { return zorv_sound::render(m); };
    std::size_t threads = 4;  // effect rendering; 1 renders on the calling thread alone
};

// The plain and muffled samples of every effect, in discriminant order, whatever the thread count.
struct RenderedEffect {
    zorv_sound::Pcm plain;
    zorv_sound::Pcm muffled;
};
std::vector<RenderedEffect> render_effects(const RenderEffect& render, std::size_t threads);

// An effect's two sources, decoded from the WAV images of its samples.
struct DecodedEffect {
    engine::AudioSource plain;
    engine::AudioSource muffled;
};
// In the same order; each rendered effect's samples are let go once decoded. Stops the program
// when one does not decode.
std::vector<DecodedEffect> decode_effects(std::vector<RenderedEffect> rendered, std::size_t threads);

// Renders kThemeOrder on a detached thread, sending each; ends after the last send or at the
// first that fails. Stops the program when the thread cannot start.
void start_theme_thread(engine::Sender<ThemeBytes> sender, RenderTheme render);

// The effects rendered and decoded on worker threads from the moment the program starts (while
// the window comes up); the start-up system takes them when the resource is there, and makes
// them itself otherwise. Registration and the theme thread stay in the start-up system.
struct EffectsAhead {
    std::shared_ptr<std::future<std::vector<DecodedEffect>>> decoded;
};
EffectsAhead render_effects_ahead(const Renderers& renderers = {});

// Start-up: the 302 effect sources, the theme thread, and Sounds queued for insertion. The
// plugin runs it as its start-up system. `decoded` are the effects made ahead, if any.
void load_sounds(const Renderers& renderers, engine::Commands& commands,
                 engine::Assets<engine::AudioSource>& sources,
                 std::optional<std::vector<DecodedEffect>> decoded = std::nullopt);

// Registers at most one arrived theme: a short one in the frame it is taken, a long one in the
// first frame after the pool has made its source. Stops the program when one does not decode.
void receive_music(engine::ResMut<Sounds> sounds, engine::ResMut<engine::Assets<engine::AudioSource>> sources,
                   engine::ResMut<engine::IoTaskPool> pool);

// Starts the effects' packing in its first frame and puts the packed sources in place once the
// pool has made them.
void pack_effects(engine::ResMut<Sounds> sounds, engine::ResMut<engine::Assets<engine::AudioSource>> sources,
                  engine::ResMut<engine::IoTaskPool> pool);

// ---- Music playback ----

// The theme an entity plays.
struct Music {
    zorv_sound::Music theme = zorv_sound::Music::EvergreenTitle;
    friend bool operator==(const Music&, const Music&) = default;
};

struct Wanted {
    zorv_sound::Music theme = zorv_sound::Music::EvergreenTitle;
    bool repeats = true;
    friend bool operator==(const Wanted&, const Wanted&) = default;
};
// The page's title theme, the match's battle theme, or the closing piece once a finished
// match has nothing staged.
Wanted wanted_theme(title::Screen page, const online::Online& online, const State& state);

void play_music(engine::Commands commands, engine::Res<Sounds> sounds, engine::Res<title::Screen> page,
                engine::Res<State> state, engine::Res<online::Online> online, engine::Res<Mixer> mixer,
                engine::Query<engine::Entity, const Music&> themes);
void mix_music(engine::Res<Mixer> mixer, engine::Query<engine::AudioSink&, engine::With<Music>> sinks);

// ---- Message cues ----

// Effects play muffled on the menu pages, plain on Online and Replay.
bool muffles(title::Screen page);

// Reports the cue, then spawns a self-despawning player for the effect if the table has it.
void play_effect(engine::Commands& commands, const Sounds& sounds, const Mixer& mixer, Effect effect,
                 bool muffled);

// The pickup sound of an item; the hit cues use it too.
Effect pickup_effect(const zorv_rules::rules::ItemKind& kind);
Effect hold_cleared_effect(zorv_rules::rules::Debuff debuff);

// One cue system for message type T: each effect at most once per run, in arrival order.
template <class T, class Map>
auto play_on(Map map, bool muffle) {
    return [map = std::move(map), muffle](engine::Commands commands, engine::Res<Sounds> sounds,
                                          engine::MessageReader<T> messages, engine::Res<Mixer> mixer,
                                          engine::Res<title::Screen> page) {
        const bool muffled = muffle && muffles(*page);
        std::vector<Effect> played;
        for (const T& message : messages.read()) {
            const Effect effect = map(message);
            if (std::ranges::find(played, effect) != played.end()) continue;
            played.push_back(effect);
            play_effect(commands, *sounds, *mixer, effect, muffled);
        }
    };
}

// The eight cue systems in their order.
engine::Slot message_cues();

// ---- Combat cues ----

// One sound on the staging clock: seconds since the event was staged.
struct Cue {
    float time = 0.0f;
    Effect effect = Effect::PunchAttack;
    friend bool operator==(const Cue&, const Cue&) = default;
};

// The sounds of a creature kind; three kinds strike without a sound of their own.
struct CreatureSounds {
    Effect attack;
    std::optional<Effect> strike;
    Effect damage;
    Effect destroyed;
};
const CreatureSounds& creature_sounds(rules::CreatureKind kind);
// The sound an attack starts with, for a robot or a creature kind.
Effect attack_effect(rules::UnitKind kind);

// The cues of what the state stages (a volley, else a round end), in the order they are
// added; rebuilt every frame from the staged event, the live match and the step-start copy.
std::vector<Cue> timeline(const State& state);

// What play_effects last saw staged, and its clock in the run before.
struct Cues {
    std::optional<combat::Volley> volley{};
    std::optional<rules::RoundEndEvent> round_end{};
    std::optional<rules::RepairEvent> repair{};
    float previous = 0.0f;
};
// The purchase time whose `upgrade` sound has played.
struct UpgradeAnswered {
    std::optional<float> time{};
};

// Plays the cues the staging clock passed since the run before (each effect once a run), the
// repair answer once per new repair and the upgrade answer once per confirmed purchase. Muffled
// on menu pages, where the demonstration match plays.
void play_effects(engine::Commands commands, engine::Res<Sounds> sounds, engine::Res<State> state,
                  engine::Res<title::Screen> page, engine::Res<Mixer> mixer, engine::Local<Cues> cues,
                  engine::Local<UpgradeAnswered> upgrade);

// ---- The plugin ----

struct SoundPlugin {
    Renderers renderers{};
    // The start-up step the sound loader waits for: the first frame needs the pictures, so
    // they take the processors first and the effects finish rendering while they register.
    engine::SystemLabel after{&setup};
    void build(engine::App& app) const;
};

}  // namespace zorv_game::screen::audio
