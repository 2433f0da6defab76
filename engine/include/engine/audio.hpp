#pragma once
// Sound output: players on entities, one mixer, and the backend that hears it.
//
//   commands.spawn(AudioPlayer{handle, {PlaybackMode::Despawn, 0.56f}});
//
// In PostUpdate the plugin starts every newly added player and attaches an AudioSink to its
// entity through commands, so systems see the sink from the next frame. A sink's volume
// reaches the voice at once. A `Once` voice sets its sink's finished flag when it ends; a
// `Despawn` entity goes in the frame after its last sample was mixed. Despawning the entity or
// removing its player stops the voice.
//
// The mixer sums the voices × volume in f32 and saturates to i16, 32000 Hz mono. The device
// backend plays through SDL (its SDL_AUDIODRIVER variable is honoured); when no device opens,
// one warning is logged and a silent backend advances the voices by the real clock instead.
// The offline backend opens nothing and mixes only when a test asks (`Audio::mix`).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/app.hpp"
#include "engine/handle.hpp"

namespace engine {

inline constexpr std::uint32_t kAudioRate = 32000;

enum class PlaybackMode : std::uint8_t {
    Loop,     // repeats without end
    Once,     // plays once; the entity stays and its sink reports finished
    Despawn,  // plays once, then the entity is despawned
};

struct PlaybackSettings {
    PlaybackMode mode = PlaybackMode::Once;
    float volume = 1.0f;  // linear amplitude factor
    friend bool operator==(const PlaybackSettings&, const PlaybackSettings&) = default;
};

struct AudioPlayer {
    Handle<AudioSource> source;
    PlaybackSettings settings;
    friend bool operator==(const AudioPlayer&, const AudioPlayer&) = default;
};

// What the audio resource remembers of each start and volume change, for tests.
struct PlayEvent {
    enum class Kind : std::uint8_t { Started, Volume };
    Kind kind = Kind::Started;
    Entity entity;
    Handle<AudioSource> source;
    PlaybackMode mode = PlaybackMode::Once;
    float volume = 0.0f;
    friend bool operator==(const PlayEvent&, const PlayEvent&) = default;
};

namespace detail {

// Shared by the sink (main thread) and the voice (audio thread).
struct VoiceControl {
    std::atomic<float> volume{0.0f};
    std::atomic<bool> finished{false};
};

struct PlayLog {
    std::mutex lock;
    std::vector<PlayEvent> events;
    void add(const PlayEvent& event);
};

class Backend;

}  // namespace detail

// The playing side of an entity's player.
class AudioSink {
public:
    AudioSink(std::shared_ptr<detail::VoiceControl> control, std::shared_ptr<detail::PlayLog> log,
              Entity entity, Handle<AudioSource> source, PlaybackMode mode)
        : control_(std::move(control)), log_(std::move(log)), entity_(entity), source_(source), mode_(mode) {}

    float volume() const { return control_->volume.load(std::memory_order_relaxed); }
    // Takes effect from the next sample mixed; the change is logged.
    void set_volume(float volume);
    // A `Once` voice has played its last sample.
    bool finished() const { return control_->finished.load(std::memory_order_acquire); }

private:
    std::shared_ptr<detail::VoiceControl> control_;
    std::shared_ptr<detail::PlayLog> log_;
    Entity entity_;
    Handle<AudioSource> source_;
    PlaybackMode mode_;
};

enum class AudioBackend : std::uint8_t {
    Device,   // the SDL audio device; silent on the real clock when none opens
    Offline,  // no device: the test mixes with Audio::mix
};

// The resource the plugin inserts: the backend with its voices, and the play log.
class Audio {
public:
    explicit Audio(AudioBackend backend);
    Audio(Audio&&) noexcept;
    Audio& operator=(Audio&&) noexcept;
    // Closes the device and quits SDL's audio subsystem, so a later App opens it afresh.
    ~Audio();

    // True while a real device plays.
    bool has_device() const;
    // Offline backend only: runs the device callback's mixing for n samples and returns them.
    std::vector<std::int16_t> mix(std::size_t n);

    // Every start and later volume change since the last clear, in order.
    std::vector<PlayEvent> log() const;
    void clear_log();
    // Voices that still play or wait to be collected.
    std::size_t voice_count() const;

    friend void update_audio(ResMut<Audio>, Res<Assets<AudioSource>>, Res<RealTime>,
                             Query<Entity, const AudioPlayer&>, Query<Entity, const AudioPlayer&, Added<AudioPlayer>>,
                             Commands);

private:
    std::unique_ptr<detail::Backend> backend_;
    std::shared_ptr<detail::PlayLog> log_;
    Duration silent_elapsed_{0};      // real time the silent backend has seen
    std::uint64_t silent_samples_ = 0;  // samples it has advanced
};

// The PostUpdate system: advances a silent backend, collects ended voices (despawning
// `Despawn` entities), stops voices whose entity or player went, and starts new players.
void update_audio(ResMut<Audio> audio, Res<Assets<AudioSource>> sources, Res<RealTime> clock,
                  Query<Entity, const AudioPlayer&> players,
                  Query<Entity, const AudioPlayer&, Added<AudioPlayer>> added, Commands commands);

// Inserts the asset store and the Audio resource, opening the backend, and adds update_audio.
struct AudioPlugin {
    AudioBackend backend = AudioBackend::Device;
    void build(App& app);
};

}  // namespace engine
