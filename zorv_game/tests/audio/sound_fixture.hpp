#pragma once
// An App with the offline audio backend and the resources the sound systems read, and small
// hand-made sounds so tests need not render the catalogue.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/assets.hpp"
#include "engine/audio.hpp"
#include "zorv_game/screen/audio/audio.hpp"
#include "zorv_game/screen/plugin.hpp"
#include "zorv_game/screen/trailer/cue.hpp"

namespace zorv_game::screen::audio::testing {

// A sound of n samples of one value, as the synthesiser would hand it over.
inline zorv_sound::Pcm pcm(std::size_t n, std::int16_t value = 1000) {
    return zorv_sound::Pcm{std::vector<std::int16_t>(n, value)};
}

struct SoundApp {
    engine::App app;

    explicit SoundApp(engine::AudioBackend backend = engine::AudioBackend::Offline) {
        app.add_plugins(engine::AudioPlugin{backend});
        app.init_resource<State>();
        app.init_resource<title::Screen>();
        app.insert_resource(std::move(online::Online::for_tests().online));
        app.init_resource<Mixer>();
        add_messages(app);
    }

    engine::World& world() { return app.world(); }
    engine::Audio& audio() { return *world().resource_mut<engine::Audio>(); }
    Source add(std::vector<std::int16_t> samples) {
        return world().resource_mut<engine::Assets<engine::AudioSource>>()->add(
            engine::AudioSource::from_samples(std::move(samples)));
    }
    std::size_t length(Source source) {
        return world().resource<engine::Assets<engine::AudioSource>>().get(source)->size();
    }
    template <class T>
    void write(T message) {
        world().resource_mut<engine::Messages<T>>()->write(std::move(message));
    }
    void page(title::Screen shown) { world().insert_resource(shown); }

    // A Sounds resource with the given effects (plain and muffled sources of their own) and
    // a theme channel whose sender the test keeps.
    engine::Sender<ThemeBytes> insert_sounds(std::initializer_list<Effect> effects) {
        Sounds sounds;
        for (const Effect effect : effects) sounds.effects.push_back({effect, add({10, 20}), add({1, 2})});
        auto [sender, receiver] = engine::channel<ThemeBytes>();
        sounds.inbox.reset(new ThemeInbox{{}, std::move(receiver)});
        world().insert_resource(std::move(sounds));
        return std::move(sender);
    }
    const Sounds& sounds() { return world().resource<Sounds>(); }
};

// Collects trailer cues for the life of the value.
struct CueLog {
    CueLog() { set(true); }
    ~CueLog() { set(false); }
    std::vector<std::pair<std::string_view, bool>> take() {
        const std::lock_guard guard(trailer::CUES.lock);
        return std::exchange(trailer::CUES.entries, {});
    }

private:
    static void set(bool on) {
        const std::lock_guard guard(trailer::CUES.lock);
        trailer::CUES.collecting = on;
        trailer::CUES.entries.clear();
    }
};

}  // namespace zorv_game::screen::audio::testing
