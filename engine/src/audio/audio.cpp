/*
 * Turns AudioPlayer components into mixed 16-bit samples, keeping a table of voices that a mixer
 * walks. update_audio releases voices whose player is gone, restarted or ended, then adds voices
 * for new players; mix_voices sums the table for the SDL callback or for Audio::mix, and
 * skip_voices only moves it on when no device could be opened. The device lock guards the table,
 * while volume and the finished flag pass through atomics in a VoiceControl that voice and sink
 * share. Starts and volume changes are also logged.
 */
#include "engine/audio.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/assets.hpp"
#include "engine/check.hpp"
#include "engine/log.hpp"
#include "engine/saturate.hpp"

namespace engine {

namespace detail {

void PlayLog::add(const PlayEvent& event) {
    const std::scoped_lock hold(lock);
    events.push_back(event);
}

// The mixer moves `at` and refills the block, while update_audio takes whole voices in and out
// under the lock.
struct Voice {
    Entity entity;
    AudioSource source;
    std::shared_ptr<VoiceControl> control;
    PlaybackMode mode = PlaybackMode::Once;
    std::size_t at = 0;
    bool ended = false;  // written by the mixer, read under the lock
    // The block that holds `at`, decoded by the mixer; made on the main thread with the voice.
    std::unique_ptr<std::int16_t[]> block;
    std::size_t block_index = kNoBlock;
    std::size_t block_size = 0;

    static constexpr std::size_t kNoBlock = static_cast<std::size_t>(-1);
};

namespace {

// Plays a voice forward by n samples; with `into` it also adds them, times its volume. Only
// what is added is decoded: a silent backend skips without unpacking.
void advance(Voice& voice, std::size_t n, float* into) {
    if (voice.ended) return;
    const std::size_t size = voice.source.size();
    if (size == 0) {
        // Without samples the loop below would never finish for a looping voice: `take` stays 0
        // and `at` keeps returning to 0. Such a voice stays silent until released; in the other
        // modes it ends here.
        if (voice.mode != PlaybackMode::Loop) {
            voice.ended = true;
            voice.control->finished.store(true, std::memory_order_release);
        }
        return;
    }
    const float volume = voice.control->volume.load(std::memory_order_relaxed);
    std::size_t done = 0;
    while (done < n) {
        const std::size_t index = voice.at / kBlockSamples;
        const std::size_t offset = voice.at % kBlockSamples;
        const std::size_t block_end = std::min(size, (index + 1) * kBlockSamples);
        // Stops at the end of the request or of the block, whichever is nearer. A looping voice of
        // 100 samples in one block, at 90 and asked for 30, takes 10, wraps to 0 and takes 20;
        // without looping it ends after 10 and leaves the other 20 sums untouched.
        const std::size_t take = std::min(n - done, block_end - voice.at);
        if (into != nullptr) {
            // The decoded block stays with the voice between calls, so successive chunks inside
            // one block unpack it once.
            if (voice.block_index != index) {
                voice.block_size = voice.source.decode_block(index, {voice.block.get(), kBlockSamples});
                voice.block_index = index;
            }
            const std::int16_t* source = voice.block.get() + offset;
            for (std::size_t k = 0; k < take; ++k) into[done + k] += static_cast<float>(source[k]) * volume;
        }
        done += take;
        voice.at += take;
        if (voice.at == size) {
            if (voice.mode == PlaybackMode::Loop) {
                voice.at = 0;
            } else {
                voice.ended = true;
                voice.control->finished.store(true, std::memory_order_release);
                return;
            }
        }
    }
}

constexpr std::size_t kChunk = 256;

}  // namespace

// The mixing of the device callback: never allocates, never waits.
void mix_voices(std::vector<Voice>& voices, std::span<std::int16_t> out) {
    std::array<float, kChunk> sum;
    for (std::size_t start = 0; start < out.size(); start += kChunk) {
        const std::size_t n = std::min(kChunk, out.size() - start);
        std::fill_n(sum.begin(), n, 0.0f);
        for (Voice& voice : voices) advance(voice, n, sum.data());
        // Converted only after every voice is added: 30000 + 30000 - 40000 passes 60000 on the way
        // and still arrives as 20000.
        for (std::size_t k = 0; k < n; ++k) out[start + k] = saturating_cast<std::int16_t>(sum[k]);
    }
}

void skip_voices(std::vector<Voice>& voices, std::size_t n) {
    for (Voice& voice : voices) advance(voice, n, nullptr);
}

namespace {

void SDLCALL feed(void* userdata, Uint8* stream, int length) {
    auto& voices = *static_cast<std::vector<Voice>*>(userdata);
    mix_voices(voices, {reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 2});
}

}  // namespace

// SDL keeps the address of `voices` as the callback's userdata, so a backend is neither copied nor
// moved; Audio holds it by pointer and can itself move.
class Backend {
public:
    enum class Kind : std::uint8_t { Device, Silent, Offline };

    explicit Backend(AudioBackend wanted) {
        voices.reserve(64);
        if (wanted == AudioBackend::Offline) {
            kind = Kind::Offline;
            return;
        }
        kind = Kind::Silent;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log::warn("audio", "no audio output, sounds play silently: {}", SDL_GetError());
            return;
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(kAudioRate);
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = feed;
        want.userdata = &voices;
        SDL_AudioSpec have{};
        // With no changes allowed, SDL converts for the hardware itself and `feed` gets 16-bit
        // mono at the requested rate.
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0) {
            log::warn("audio", "no audio output, sounds play silently: {}", SDL_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        kind = Kind::Device;
        SDL_PauseAudioDevice(device, 0);
    }
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;
    ~Backend() {
        // A program that already quit SDL has closed the device with it.
        if (kind == Kind::Device && (SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) != 0) {
            // Closing in the destructor body stops the callback before `voices` is destroyed.
            SDL_CloseAudioDevice(device);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    // Short critical sections: the callback waits while the main thread holds the table.
    void lock() {
        // SDL holds this lock while the callback runs; the other kinds have no callback to keep
        // out.
        if (kind == Kind::Device) SDL_LockAudioDevice(device);
    }
    void unlock() {
        if (kind == Kind::Device) SDL_UnlockAudioDevice(device);
    }

    Kind kind = Kind::Offline;
    SDL_AudioDeviceID device = 0;
    std::vector<Voice> voices;
};

}  // namespace detail

void AudioSink::set_volume(float volume) {
    // The mixer reads the volume once per voice and chunk, so a change is picked up without the
    // device lock.
    control_->volume.store(volume, std::memory_order_relaxed);
    log_->add(PlayEvent{PlayEvent::Kind::Volume, entity_, source_, mode_, volume});
}

Audio::Audio(AudioBackend backend)
    : backend_(std::make_unique<detail::Backend>(backend)), log_(std::make_shared<detail::PlayLog>()) {}
Audio::Audio(Audio&&) noexcept = default;
Audio& Audio::operator=(Audio&&) noexcept = default;
Audio::~Audio() = default;

bool Audio::has_device() const { return backend_->kind == detail::Backend::Kind::Device; }

// Continues where the last call stopped: with voices and volumes unchanged, two calls for 100
// samples give the same as one for 200.
std::vector<std::int16_t> Audio::mix(std::size_t n) {
    ensure(backend_->kind == detail::Backend::Kind::Offline, "only the offline audio backend mixes on request");
    std::vector<std::int16_t> out(n);
    detail::mix_voices(backend_->voices, out);
    return out;
}

std::vector<PlayEvent> Audio::log() const {
    const std::scoped_lock hold(log_->lock);
    return log_->events;
}

void Audio::clear_log() {
    const std::scoped_lock hold(log_->lock);
    log_->events.clear();
}

std::size_t Audio::voice_count() const { return backend_->voices.size(); }

void update_audio(ResMut<Audio> audio, Res<Assets<AudioSource>> sources, Res<RealTime> clock,
                  Query<Entity, const AudioPlayer&> players,
                  Query<Entity, const AudioPlayer&, Added<AudioPlayer>> added, Commands commands) {
    detail::Backend& backend = *audio->backend_;
    if (backend.kind == detail::Backend::Kind::Silent) {
        // Without a device the voices still move on with the real clock, so their ends come.
        audio->silent_elapsed_ += clock->delta();
        // Taken from the whole elapsed count so that fractions carry over: two steps of 50,000
        // make `due` 1 and then 3, where rounding each step apart would add up to 2.
        const auto due = static_cast<std::uint64_t>(audio->silent_elapsed_.count()) * 4 / 125'000;
        detail::skip_voices(backend.voices, static_cast<std::size_t>(due - audio->silent_samples_));
        audio->silent_samples_ = due;
    }

    std::vector<detail::Voice> released;  // freed outside the lock
    backend.lock();
    // An ended voice goes, with its entity in Despawn mode; in Once mode the entity keeps its
    // player and, not being in `added`, gets no new voice. Replacing an AudioPlayer in place
    // counts as changed, not added, so it does not restart the sound; removing and inserting it
    // again does.
    std::erase_if(backend.voices, [&](detail::Voice& voice) {
        const bool playing = players.contains(voice.entity);
        const bool restarted = playing && added.contains(voice.entity);
        if (playing && !restarted && !voice.ended) return false;
        if (playing && !restarted && voice.mode == PlaybackMode::Despawn) commands.entity(voice.entity).despawn();
        if (!playing) commands.entity(voice.entity).remove<AudioSink>();
        released.push_back(std::move(voice));
        return true;
    });
    backend.unlock();
    released.clear();

    std::vector<detail::Voice> started;
    for (const auto [entity, player] : added) {
        const AudioSource* source = sources->get(player.source);
        auto control = std::make_shared<detail::VoiceControl>();
        control->volume.store(player.settings.volume, std::memory_order_relaxed);
        detail::Voice voice;
        voice.entity = entity;
        // A source that is not found is replaced by a default one, so the entity still gets a
        // voice, a sink and a log entry.
        voice.source = source != nullptr ? *source : AudioSource{};
        voice.control = control;
        voice.mode = player.settings.mode;
        // Allocated here because the mixer must not; `advance` returns before touching it when the
        // source is empty.
        if (voice.source.size() > 0) voice.block = std::make_unique<std::int16_t[]>(detail::kBlockSamples);
        started.push_back(std::move(voice));
        audio->log_->add(PlayEvent{PlayEvent::Kind::Started, entity, player.source, player.settings.mode,
                                   player.settings.volume});
        commands.entity(entity).insert(AudioSink(control, audio->log_, entity, player.source, player.settings.mode));
    }
    if (started.empty()) return;
    backend.lock();
    for (auto& voice : started) backend.voices.push_back(std::move(voice));
    backend.unlock();
}

void AudioPlugin::build(App& app) {
    app.init_asset<AudioSource>();
    app.insert_resource(Audio(backend));
    app.add_systems(PostUpdate, system(update_audio).named("update_audio"));
}

}  // namespace engine
