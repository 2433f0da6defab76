// Writes sound effects as WAV files so a person can listen to them.
//   zorv_sound_wav <folder>          every effect, as <folder>/<id>.wav
//   zorv_sound_wav <folder> <id>...  only the named effects

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "zorv_sound/lib.hpp"

namespace {

using zorv_sound::Effect;

std::optional<Effect> effect_named(std::string_view name) {
    for (std::size_t n = 0; n < zorv_sound::kEffectCount; ++n) {
        const auto effect = static_cast<Effect>(n);
        if (zorv_sound::id(effect) == name) return effect;
    }
    return std::nullopt;
}

bool write(const std::filesystem::path& folder, Effect effect) {
    const auto bytes = zorv_sound::render(effect).wav();
    // The file name is the effect's own id, never the caller's text.
    const auto path = folder / (std::string(zorv_sound::id(effect)) + ".wav");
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
        std::fprintf(stderr, "usage: zorv_sound_wav <folder> [effect id...]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "could not create %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    std::vector<Effect> chosen;
    for (int i = 2; i < argc; ++i) {
        const auto effect = effect_named(argv[i]);
        if (!effect) {
            std::fprintf(stderr, "unknown effect id: %s\n", argv[i]);
            return 2;
        }
        chosen.push_back(*effect);
    }
    if (chosen.empty()) {
        for (std::size_t n = 0; n < zorv_sound::kEffectCount; ++n) chosen.push_back(static_cast<Effect>(n));
    }
    bool ok = true;
    for (Effect effect : chosen) ok = write(folder, effect) && ok;
    return ok ? 0 : 1;
}
