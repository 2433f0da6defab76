// The loaded plugin on SDL's "disk" driver, which needs no sound card and writes what the
// device plays into a file. Frames run on the real clock; the deadline only guards a hang.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "sound_fixture.hpp"

namespace zorv_game::screen::audio {
namespace {

namespace fs = std::filesystem;

// Sets one variable for the test and puts back what the process had.
class Env {
public:
    // The key pointer is kept, not copied, so the string must outlive this object; the callers
    // pass literals.
    Env(const char* key, const char* value) : key_(key) {
        // The old value is copied at once, because setenv may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv(key)) old_ = old;
        ::setenv(key, value, 1);
    }
    // A variable that was not set before is removed again rather than left empty.
    ~Env() { old_ ? ::setenv(key_, old_->c_str(), 1) : ::unsetenv(key_); }

private:
    const char* key_;
    std::optional<std::string> old_;
};

TEST(SoundDevice, TheUnlockCueReachesTheDiskDriver) {
    ::unsetenv("ZORV_MUTE");
    const fs::path file =
        fs::path(::testing::TempDir()) / ("zorv_sound_disk_" + std::to_string(::getpid()) + ".raw");
    fs::remove(file);
    {
        // Both variables must be set before the app opens its device. Being declared first, they
        // are also restored last, after the app is gone.
        const Env driver("SDL_AUDIODRIVER", "disk");
        const Env out("SDL_DISKAUDIOFILE", file.c_str());
        testing::SoundApp sound(engine::AudioBackend::Device);
        engine::App& app = sound.app;
        // The theme renders to no samples, so it adds nothing to the loudness measured below.
        app.add_plugins(SoundPlugin{Renderers{.theme = [](zorv_sound::Music) { return zorv_sound::Pcm{}; }}});
        app.update();
        ASSERT_TRUE(app.world().resource<engine::Audio>().has_device());
        app.world().resource_mut<engine::Messages<hangar::Unlocked>>()->write({});
        app.update();
        const Source unlock = app.world().resource<Sounds>().find(Effect::Unlock)->plain;
        std::optional<engine::Entity> cue;
        engine::run_once(app.world(), [&](engine::Query<engine::Entity, const engine::AudioPlayer&> players) {
            for (auto [entity, player] : players)
                if (player.source == unlock) cue = entity;
        });
        ASSERT_TRUE(cue.has_value());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The player entity disappears when its sound has finished, which is the signal to stop
        // waiting.
        while (app.world().contains(*cue) && std::chrono::steady_clock::now() < deadline) {
            app.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Tells a finished cue from a loop that ran into the deadline.
        EXPECT_FALSE(app.world().contains(*cue));
    }
    // Read only after the block has destroyed the app.
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two bytes make one sample; an odd last byte is dropped.
    std::vector<std::int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    std::size_t loud = 0;
    // Samples from -100 to 100 count as silence.
    for (const std::int16_t s : samples) loud += s > 100 || s < -100;
    EXPECT_GT(loud, 1000u);
    fs::remove(file);
}

}  // namespace
}  // namespace zorv_game::screen::audio
