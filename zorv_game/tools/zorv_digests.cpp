// Prints a digest of every start-up picture, sound effect, muffled copy and music theme, one a
// line, so the output of two builds (another compiler, optimiser or system) can be compared.
//   zorv_digests > digests.txt

#include <cinttypes>
#include <cstdio>
#include <span>
#include <thread>
#include <vector>

#include "slot_digest.hpp"
#include "zorv_art/bank.hpp"
#include "zorv_game/screen/audio/audio.hpp"
#include "zorv_sound/lib.hpp"

namespace {

namespace audio = zorv_game::screen::audio;

// Folds the samples in order, so a swap changes the digest as a changed sample does; no samples
// give the basis. The cast passes the 16-bit pattern, so -1 goes in as 65535.
std::uint64_t digest(std::span<const std::int16_t> samples) {
    std::uint64_t h = slot_digest::kBasis;
    for (const std::int16_t s : samples) slot_digest::fold(h, static_cast<std::uint16_t>(s));
    return h;
}

}  // namespace

int main() {
    // Kept after the jobs are made because the printing loop pairs slots[i] with list[i].
    const std::vector<zorv_art::bank::Listed> list = zorv_art::bank::startup_list();
    const std::vector<zorv_art::bank::Slot> slots = zorv_art::bank::run<zorv_art::bank::Slot>(zorv_art::bank::jobs_of(list));
    for (std::size_t i = 0; i < slots.size(); ++i)
        std::printf("picture %zu step %u %016" PRIx64 "\n", i, static_cast<unsigned>(list[i].step), slot_digest::of(slots[i]));

    // The position of a result is taken as its Effect value, so the names printed are right only
    // while results stay in enum order.
    const std::vector<audio::RenderedEffect> effects = audio::render_effects(audio::Renderers{}.effect, 4);
    for (std::size_t i = 0; i < effects.size(); ++i)
        std::printf("effect %.*s %016" PRIx64 " muffled %016" PRIx64 "\n",
                    static_cast<int>(zorv_sound::id(static_cast<zorv_sound::Effect>(i)).size()),
                    zorv_sound::id(static_cast<zorv_sound::Effect>(i)).data(), digest(effects[i].plain.samples),
                    digest(effects[i].muffled.samples));

    // Sized before any thread starts: each worker writes its own element and nothing reallocates,
    // so no lock is needed.
    std::vector<zorv_sound::Pcm> themes(zorv_sound::kMusicCount);
    {
        // The jthreads join when this block ends, so every theme is complete before the loop below
        // reads it.
        std::vector<std::jthread> workers;
        for (std::size_t i = 0; i < themes.size(); ++i)
            workers.emplace_back([&themes, i] { themes[i] = zorv_sound::render(static_cast<zorv_sound::Music>(i)); });
    }
    for (std::size_t i = 0; i < themes.size(); ++i) {
        const std::string_view id = zorv_sound::id(static_cast<zorv_sound::Music>(i));
        // The id is a string_view, which need not end in a zero byte, so its length is passed
        // along.
        std::printf("theme %.*s %016" PRIx64 "\n", static_cast<int>(id.size()), id.data(), digest(themes[i].samples));
    }
    return 0;
}
