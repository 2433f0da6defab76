// The SDL audio device through SDL's own drivers, which need no sound card: "disk" writes what
// the device plays into a file, "dummy" plays into nothing, and a driver that does not exist
// leaves the silent backend. Frames run on the real clock; the deadline only guards a hang.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/assets.hpp"
#include "engine/audio.hpp"
#include "engine/log.hpp"

namespace {

using namespace engine;
namespace fs = std::filesystem;

constexpr std::int16_t kLevel = 20000;

// A quarter second of a 500 Hz square wave at ±kLevel.
AudioSource square() {
    std::vector<std::int16_t> samples(8000);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 32) % 2 == 0 ? kLevel : -kLevel;
    return AudioSource::from_samples(std::move(samples));
}

struct Played {
    bool despawned = false;
    std::size_t starts = 0;
};

// Plays the square once at volume 0.5 in Despawn mode and runs frames until its entity goes.
Played play_square_until_despawned() {
    App app;
    app.add_plugins(AudioPlugin{});
    World& world = app.world();
    const auto handle = world.resource_mut<Assets<AudioSource>>()->add(square());
    const Entity sound = world.spawn(AudioPlayer{handle, {PlaybackMode::Despawn, 0.5f}});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (world.contains(sound) && std::chrono::steady_clock::now() < deadline) {
        app.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Played played{!world.contains(sound), 0};
    for (const auto& e : world.resource<Audio>().log()) played.starts += e.kind == PlayEvent::Kind::Started;
    return played;
}

#ifdef _WIN32
// The C runtime's names for them, which also change what SDL reads.
int setenv(const char* key, const char* value, int) { return _putenv_s(key, value); }
int unsetenv(const char* key) { return _putenv_s(key, ""); }
#endif

// Sets SDL's driver variables for one test and puts back what the process had.
class Driver {
public:
    explicit Driver(const char* name, const char* file = nullptr) {
        set("SDL_AUDIODRIVER", name);
        set("SDL_DISKAUDIOFILE", file);
    }
    ~Driver() {
        for (const auto& [key, value] : saved_) value ? setenv(key, value->c_str(), 1) : unsetenv(key);
    }

private:
    void set(const char* key, const char* value) {
        const char* old = std::getenv(key);
        saved_.emplace_back(key, old ? std::optional<std::string>(old) : std::nullopt);
        value ? setenv(key, value, 1) : unsetenv(key);
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(AudioDevice, DiskDriverRecordsTheMixedVoice) {
    const fs::path file = fs::path(testing::TempDir()) / "zorv_audio_disk.raw";
    fs::remove(file);
    const Driver driver("disk", file.string().c_str());
    const Played played = play_square_until_despawned();
    EXPECT_TRUE(played.despawned);
    EXPECT_EQ(played.starts, 1u);

    std::ifstream in(file, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();  // Windows removes no file that is still open
    std::vector<std::int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    ASSERT_GE(samples.size(), 8000u);
    std::size_t first = 0, last = samples.size();
    while (first < last && samples[first] == 0) ++first;
    while (last > first && samples[last - 1] == 0) --last;
    ASSERT_GE(last - first, 8000u);
    double sum = 0;
    for (std::size_t i = first; i < last; ++i) sum += double(samples[i]) * samples[i];
    const double rms = std::sqrt(sum / double(last - first));
    EXPECT_NEAR(rms, kLevel * 0.5, kLevel * 0.5 * 0.03);
    fs::remove(file);
}

TEST(AudioDevice, DummyDriverPlaysTheVoiceToItsEnd) {
    const Driver driver("dummy");
    const Played played = play_square_until_despawned();
    EXPECT_TRUE(played.despawned);
    EXPECT_EQ(played.starts, 1u);
}

TEST(AudioDevice, MissingDriverWarnsOnceAndVoicesStillEnd) {
    const Driver driver("nosuchdriver");
    const log::Capture capture;
    const Played played = play_square_until_despawned();
    std::size_t warnings = 0;
    for (const auto& r : capture.records()) warnings += r.level == log::Level::Warn;
    EXPECT_EQ(warnings, 1u);
    EXPECT_TRUE(capture.contains("nosuchdriver"));
    EXPECT_TRUE(played.despawned);
    EXPECT_EQ(played.starts, 1u);
}

}  // namespace
