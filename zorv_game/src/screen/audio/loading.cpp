// Start-up rendering of the effects with their muffled copies, the theme thread and the
// per-frame arrival of its themes.

#include <cstdlib>
#ifdef __GLIBC__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/check.hpp"
#include "engine/heap.hpp"
#include "engine/launch_report.hpp"
#include "engine/saturate.hpp"
#include "zorv_game/screen/audio.hpp"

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

std::vector<RenderedEffect> render_effects(const RenderEffect& render, std::size_t threads) {
    std::vector<RenderedEffect> rendered(zorv_sound::kEffectCount);
    std::atomic<std::size_t> next{0};
    // Each worker takes the next effect; each result lands in its own slot, so the order of
    // the work cannot change the table.
    const auto work = [&] {
        for (std::size_t i = next++; i < rendered.size(); i = next++) {
            zorv_sound::Pcm plain = render(static_cast<Effect>(i));
            rendered[i].muffled.samples = muffle(plain.samples);
            rendered[i].plain = std::move(plain);
        }
    };
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer helpers; the calling thread still does the rest
        }
    }
    work();
    helpers.clear();  // joined: every slot is written before the table leaves
    return rendered;
}

namespace {

engine::AudioSource decode(std::span<const std::uint8_t> wav, std::string_view what) {
    auto source = engine::AudioSource::from_wav(wav);
    if (!source) engine::fail(what);
    return std::move(*source);
}

}  // namespace

void start_theme_thread(engine::Sender<ThemeBytes> sender, RenderTheme render) {
    try {
        std::thread([sender = std::move(sender), render = std::move(render)] {
            // The themes come in the background: start-up work and frames go first on a busy machine.
#ifdef __GLIBC__
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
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
    auto rendered = std::async(std::launch::async,
                               [effect = renderers.effect, threads = renderers.threads] { return render_effects(effect, threads); });
    return {std::make_shared<std::future<std::vector<RenderedEffect>>>(std::move(rendered))};
}

void load_sounds(const Renderers& renderers, engine::Commands& commands,
                 engine::Assets<engine::AudioSource>& sources, std::optional<std::vector<RenderedEffect>> ahead) {
    Sounds sounds;
    sounds.effects.reserve(zorv_sound::kEffectCount);
    std::vector<RenderedEffect> rendered =
        ahead ? std::move(*ahead) : render_effects(renderers.effect, renderers.threads);
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        const Source plain = sources.add(decode(rendered[i].plain.wav(), "a rendered effect decodes"));
        const Source muffled = sources.add(decode(rendered[i].muffled.wav(), "a muffled effect decodes"));
        rendered[i] = {};
        sounds.effects.push_back({static_cast<Effect>(i), plain, muffled});
    }
    auto [sender, receiver] = engine::channel<ThemeBytes>();
    start_theme_thread(std::move(sender), renderers.theme);
    sounds.inbox.reset(new ThemeInbox{{}, std::move(receiver)});
    commands.insert_resource(std::move(sounds));
    engine::launch_report::mark("sounds_ready");
}

void receive_music(engine::ResMut<Sounds> sounds,
                   engine::ResMut<engine::Assets<engine::AudioSource>> sources) {
    std::optional<ThemeBytes> arrived;
    {
        const std::lock_guard guard(sounds->inbox->lock);
        arrived = sounds->inbox->receiver.try_recv();
    }
    if (!arrived) return;
    const Source source = sources->add(decode(arrived->second, "a rendered theme decodes"));
    sounds.write().themes.push_back({arrived->first, source});
    // The last theme ends the start-up work: its scratch goes back to the system.
    if (sounds->themes.size() == kThemeOrder.size()) engine::heap::trim();
}

}  // namespace zorv_game::screen::audio
