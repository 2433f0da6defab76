// Start-up rendering of the effects with their muffled copies, the theme thread and the
// per-frame arrival of its themes.

#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/assets.hpp"
#include "engine/check.hpp"
#include "engine/heap.hpp"
#include "engine/launch_report.hpp"
#include "engine/thread_name.hpp"
#include "engine/saturate.hpp"
#include "zorv_game/screen/audio/audio.hpp"

namespace zorv_game::screen::audio {

float volume(std::int8_t level, float factor) {
    const std::int8_t clamped = std::clamp<std::int8_t>(level, 0, 10);
    return static_cast<float>(clamped) * factor / 10.0f;
}

std::vector<std::int16_t> muffle(std::span<const std::int16_t> samples) {
    constexpr float a = 0.20991874f;
    std::vector<std::int16_t> out;
    out.reserve(samples.size());
    float y1 = 0.0f;
    float y2 = 0.0f;
    for (const std::int16_t sample : samples) {
        y1 = y1 + (static_cast<float>(sample) - y1) * a;
        y2 = y2 + (y1 - y2) * a;
        out.push_back(engine::saturating_cast<std::int16_t>(std::round(y2)));
    }
    return out;
}

const EffectSounds* Sounds::find(Effect effect) const {
    const auto at = std::ranges::find(effects, effect, &EffectSounds::effect);
    return at == effects.end() ? nullptr : &*at;
}

std::optional<Source> Sounds::find(zorv_sound::Music theme) const {
    const auto at = std::ranges::find(themes, theme, &ThemeSound::theme);
    if (at == themes.end()) return std::nullopt;
    return at->source;
}

namespace {

constexpr int kAfterPicturesSteps = 3;  // nice steps below the pictures rendered ahead

// Runs work(i) for every i below n on `threads` threads, the calling one among them; each i
// once, in no set order.
template <class Work>
void for_each_index(std::size_t n, std::size_t threads, const Work& work) {
    std::atomic<std::size_t> next{0};
    const auto worker = [&] {
        for (std::size_t i = next++; i < n; i = next++) work(i);
    };
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(worker);
        } catch (const std::system_error&) {
            break;  // fewer helpers; the calling thread still does the rest
        }
    }
    worker();
    // The helpers join here: every slot is written before the caller reads one.
}

engine::AudioSource decode(std::span<const std::uint8_t> wav, std::string_view what,
                           engine::Packing packing = engine::Packing::Packed) {
    auto source = engine::AudioSource::from_wav(wav, packing);
    if (!source) engine::fail(what);
    return std::move(*source);
}

}  // namespace

std::vector<RenderedEffect> render_effects(const RenderEffect& render, std::size_t threads) {
    std::vector<RenderedEffect> rendered(zorv_sound::kEffectCount);
    // Each result lands in its own slot, so the order of the work cannot change the table.
    for_each_index(rendered.size(), threads, [&](std::size_t i) {
        zorv_sound::Pcm plain = render(static_cast<Effect>(i));
        rendered[i].muffled.samples = muffle(plain.samples);
        rendered[i].plain = std::move(plain);
    });
    return rendered;
}

std::vector<DecodedEffect> decode_effects(std::vector<RenderedEffect> rendered, std::size_t threads) {
    std::vector<DecodedEffect> decoded(rendered.size());
    for_each_index(rendered.size(), threads, [&](std::size_t i) {
        decoded[i].plain = decode(rendered[i].plain.wav(), "a rendered effect decodes", engine::Packing::AsTheyAre);
        decoded[i].muffled = decode(rendered[i].muffled.wav(), "a muffled effect decodes", engine::Packing::AsTheyAre);
        rendered[i] = {};
    });
    return decoded;
}

void start_theme_thread(engine::Sender<ThemeBytes> sender, RenderTheme render) {
    try {
        std::thread([sender = std::move(sender), render = std::move(render)] {
            // The themes come in the background: start-up work and frames go first on a busy machine.
            engine::thread::lower_priority(10);
            for (const zorv_sound::Music theme : kThemeOrder) {
                std::vector<std::uint8_t> bytes = render(theme).wav();  // the samples go here
                if (!sender.send({theme, std::move(bytes)})) return;
            }
        }).detach();
    } catch (const std::system_error&) {
        engine::fail("the theme thread starts");
    }
}

EffectsAhead render_effects_ahead(const Renderers& renderers) {
    auto decoded = std::async(std::launch::async, [effect = renderers.effect, threads = renderers.threads] {
        // Below the pictures too: the sound loader waits for them, and a busy machine gives the
        // effects the processors while the pictures are registered.
        engine::thread::lower_priority(engine::thread::kAheadSteps + kAfterPicturesSteps);
        return decode_effects(render_effects(effect, threads), threads);
    });
    return {std::make_shared<std::future<std::vector<DecodedEffect>>>(std::move(decoded))};
}

void load_sounds(const Renderers& renderers, engine::Commands& commands,
                 engine::Assets<engine::AudioSource>& sources, std::optional<std::vector<DecodedEffect>> ahead) {
    Sounds sounds;
    sounds.effects.reserve(zorv_sound::kEffectCount);
    std::vector<DecodedEffect> decoded = ahead ? std::move(*ahead)
                                               : decode_effects(render_effects(renderers.effect, renderers.threads),
                                                                renderers.threads);
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const Source plain = sources.add(std::move(decoded[i].plain));
        const Source muffled = sources.add(std::move(decoded[i].muffled));
        sounds.effects.push_back({static_cast<Effect>(i), plain, muffled});
    }
    auto [sender, receiver] = engine::channel<ThemeBytes>();
    start_theme_thread(std::move(sender), renderers.theme);
    sounds.inbox.reset(new ThemeInbox{{}, std::move(receiver)});
    commands.insert_resource(std::move(sounds));
    engine::launch_report::mark("sounds_ready");
}

void receive_music(engine::ResMut<Sounds> sounds, engine::ResMut<engine::Assets<engine::AudioSource>> sources,
                   engine::ResMut<engine::IoTaskPool> pool) {
    std::optional<std::pair<zorv_sound::Music, engine::AudioSource>> made;
    if (sounds->packing) {
        auto source = sounds->packing->source.poll();
        if (!source) return;
        if (!*source) engine::fail("a rendered theme decodes");
        made.emplace(sounds->packing->theme, std::move(**source));
        sounds->packing.reset();
    } else {
        std::optional<ThemeBytes> arrived;
        {
            const std::lock_guard guard(sounds->inbox->lock);
            arrived = sounds->inbox->receiver.try_recv();
        }
        if (!arrived) return;
        auto& [theme, bytes] = *arrived;
        if (bytes.size() / 2 > kPackedInFrame) {
            // The bytes go with the job and go back as they are packed: one form of the theme at
            // a time while the next one renders.
            sounds->packing.emplace(theme, pool->spawn([bytes = std::move(bytes)]() mutable {
                return engine::AudioSource::from_wav(std::move(bytes));
            }));
            return;
        }
        made.emplace(theme, decode(bytes, "a rendered theme decodes"));
    }
    const Source source = sources->add(std::move(made->second));
    sounds.write().themes.push_back({made->first, source});
    if (sounds->themes.size() == kThemeOrder.size()) {
        // The last theme ends the start-up work: its scratch goes back to the system.
        engine::heap::trim();
        engine::launch_report::mark("themes_ready");
    } else {
        // A theme's stems were freed into the theme thread's own heap, where they stay resident
        // while the next theme, of another length, may need fresh memory beside them.
        engine::heap::trim_behind();
    }
}

void pack_effects(engine::ResMut<Sounds> sounds, engine::ResMut<engine::Assets<engine::AudioSource>> sources,
                  engine::ResMut<engine::IoTaskPool> pool) {
    EffectPacking& packing = sounds->effect_packing;
    switch (packing.form) {
        case EffectForm::Packed:
            return;
        case EffectForm::AsTheyAre: {
            // The job shares the sources' samples; nothing is copied before it packs them.
            std::vector<engine::AudioSource> kept;
            kept.reserve(2 * sounds->effects.size());
            for (const EffectSounds& e : sounds->effects) {
                for (const Source handle : {e.plain, e.muffled}) {
                    const engine::AudioSource* source = sources->get(handle);
                    kept.push_back(source != nullptr ? *source : engine::AudioSource{});
                }
            }
            packing.packed = pool->spawn([kept = std::move(kept)]() mutable {
                std::vector<engine::AudioSource> out;
                out.reserve(kept.size());
                for (engine::AudioSource& source : kept) {
                    out.push_back(source.packed_copy());
                    source = {};
                }
                return out;
            });
            packing.form = EffectForm::Packing;
            return;
        }
        case EffectForm::Packing: {
            auto packed = packing.packed.poll();
            if (!packed) return;
            for (std::size_t i = 0; i < sounds->effects.size(); ++i) {
                sources->set(sounds->effects[i].plain, std::move((*packed)[2 * i]));
                sources->set(sounds->effects[i].muffled, std::move((*packed)[2 * i + 1]));
            }
            packing.form = EffectForm::Packed;
            // The unpacked samples were made in the heap before the first frame: give them back.
            engine::heap::trim();
            return;
        }
    }
}

}  // namespace zorv_game::screen::audio
