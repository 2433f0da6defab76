// Writes sound effects and music themes as WAV files so a person can listen to them.
//   zorv_sound_wav <folder>          every effect, as <folder>/<id>.wav
//   zorv_sound_wav <folder> music    every theme, as <folder>/<theme>.wav
//   zorv_sound_wav <folder> <id>...  only the named effects and themes (e.g. evergreen_title)

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "zorv_sound/lib.hpp"

namespace {

using zorv_sound::Effect;
using zorv_sound::Music;
using Sound = std::variant<Effect, Music>;

std::optional<Sound> sound_named(std::string_view name) {
    for (std::size_t n = 0; n < zorv_sound::kEffectCount; ++n) {
        const auto effect = static_cast<Effect>(n);
        if (zorv_sound::id(effect) == name) return effect;
    }
    for (std::size_t n = 0; n < zorv_sound::kMusicCount; ++n) {
        const auto music = static_cast<Music>(n);
        if (zorv_sound::id(music) == name) return music;
    }
    return std::nullopt;
}

bool write(const std::filesystem::path& folder, Sound sound) {
    const auto bytes = std::visit([](auto s) { return zorv_sound::render(s).wav(); }, sound);
    // The file name is the sound's own id, never the caller's text.
    const auto name = std::visit([](auto s) { return zorv_sound::id(s); }, sound);
    const auto path = folder / (std::string(name) + ".wav");
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zorv_sound_wav <folder> [music | effect or theme id...]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "could not create %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    std::vector<Sound> chosen;
    for (int i = 2; i < argc; ++i) {
        if (std::string_view(argv[i]) == "music") {
            for (std::size_t n = 0; n < zorv_sound::kMusicCount; ++n) chosen.push_back(static_cast<Music>(n));
            continue;
        }
        const auto sound = sound_named(argv[i]);
        if (!sound) {
            std::fprintf(stderr, "unknown effect or theme id: %s\n", argv[i]);
            return 2;
        }
        chosen.push_back(*sound);
    }
    if (chosen.empty()) {
        for (std::size_t n = 0; n < zorv_sound::kEffectCount; ++n) chosen.push_back(static_cast<Effect>(n));
    }
    bool ok = true;
    for (const Sound& sound : chosen) ok = write(folder, sound) && ok;
    return ok ? 0 : 1;
}
