// The theme the screen calls for, the message cues, and the plugin that registers them.

#include <cstdlib>

#include "engine/assets.hpp"
#include "zorv_game/screen/audio/audio.hpp"
#include "zorv_game/screen/core/screen.hpp"
#include "zorv_game/screen/trailer/cue.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::audio {

using title::Screen;
using zorv_rules::rules::Map;

namespace {

// Relies on the Music enum listing a title and a battle theme per map, in the order of Map: the
// map with value 2 has title theme 4 and battle theme 5. Reordering either enum breaks the
// pairing.
zorv_sound::Music title_theme(Map map) { return static_cast<zorv_sound::Music>(2 * static_cast<int>(map)); }
zorv_sound::Music battle_theme(Map map) {
    return static_cast<zorv_sound::Music>(2 * static_cast<int>(map) + 1);
}

// The lobby the backdrop shows, so the page plays the map it paints.
Map menus_map(Screen page, const online::Online& online) {
    // Outside the lobby page, or without a current lobby, the last map is used. An unreadable map
    // id falls back to EvergreenForest, and a choice that names no map to the last map again.
    const auto* current = page == Screen::Lobby ? online.current_lobby() : nullptr;
    if (!current) return online.last_map;
    const auto choice = zorv_rules::wire::parse_map_choice(current->map.id);
    if (!choice) return Map::EvergreenForest;
    return choice->value.value_or(online.last_map);
}

}  // namespace

// Off the match screen the menu theme wins whatever the match state says. The finished music waits
// until nothing is staged any more, and it is the one theme that does not repeat.
Wanted wanted_theme(Screen page, const online::Online& online, const State& state) {
    if (!when::match_screen(page)) return {title_theme(menus_map(page, online)), true};
    if (state.match.phase == zorv_rules::rules::Phase::Finished && !state.staged())
        return {zorv_sound::Music::MatchFinished, false};
    return {battle_theme(state.match.map), true};
}

// Compares the theme wanted now with those playing and returns if it is already among them, so
// repeated runs don't restart it.
void play_music(engine::Commands commands, engine::Res<Sounds> sounds, engine::Res<Screen> page,
                engine::Res<State> state, engine::Res<online::Online> online, engine::Res<Mixer> mixer,
                engine::Query<engine::Entity, const Music&> themes) {
    const Wanted wanted = wanted_theme(*page, *online, *state);
    for (auto [entity, playing] : themes) {
        if (playing.theme == wanted.theme) return;
    }
    const std::optional<Source> source = sounds->find(wanted.theme);
    // Themes arrive one at a time, so the wanted one may not be there yet. Returning before the
    // despawn keeps the old theme playing until it is.
    if (!source) return;
    for (auto [entity, playing] : themes) commands.entity(entity).despawn();
    const engine::PlaybackMode mode =
        wanted.repeats ? engine::PlaybackMode::Loop : engine::PlaybackMode::Once;
    commands.spawn(engine::AudioPlayer{*source, {mode, volume(mixer->music, kMusicFactor)}},
                   Music{wanted.theme});
}

// Adjusts music that is already playing. A new theme gets its volume when play_music spawns it, so
// unchanged settings need no work.
void mix_music(engine::Res<Mixer> mixer, engine::Query<engine::AudioSink&, engine::With<Music>> sinks) {
    if (!mixer.is_changed()) return;
    const float level = volume(mixer->music, kMusicFactor);
    for (auto sink : sinks) sink->set_volume(level);
}

bool muffles(Screen page) { return when::menus(page); }

void play_effect(engine::Commands& commands, const Sounds& sounds, const Mixer& mixer, Effect effect,
                 bool muffled) {
    // Reported before the lookup, so the trailer cue is made even when no sound is loaded for the
    // effect.
    trailer::cue(zorv_sound::id(effect), muffled);
    const EffectSounds* entry = sounds.find(effect);
    if (entry == nullptr) return;
    const Source source = muffled ? entry->muffled : entry->plain;
    const float level = volume(mixer.effects, muffled ? kMuffledFactor : kEffectFactor);
    commands.spawn(engine::AudioPlayer{source, {engine::PlaybackMode::Despawn, level}});
}

// Shared by the message cues and the hit cues, so an item sounds the same either way. Flag and
// payload share one sound.
Effect pickup_effect(const zorv_rules::rules::ItemKind& kind) {
    using Item = zorv_rules::rules::ItemKind;
    switch (kind.variant) {
        case Item::Boots:
            return Effect::BootsPickup;
        case Item::Shield:
            return Effect::ShieldPickup;
        case Item::Flag:
        case Item::Payload:
            return Effect::FlagPickup;
        case Item::CarePackage:
            return Effect::CarePackagePickup;
    }
    return Effect::CarePackagePickup;
}

// Any debuff other than Frozen gets the paralysis sound, so a new kind of hold needs its own case
// here.
Effect hold_cleared_effect(zorv_rules::rules::Debuff debuff) {
    return debuff == zorv_rules::rules::Debuff::Frozen ? Effect::FrozenCleared : Effect::ParalyzedCleared;
}

namespace {

// A handler that ignores the message and answers with the effect fixed at compile time.
template <Effect E>
struct Always {
    Effect operator()(const auto&) const { return E; }
};

}  // namespace

engine::Slot message_cues() {
    return engine::chain(
        play_on<hangar::Unlocked>(Always<Effect::Unlock>{}, false),
        play_on<ItemPickedUp>([](const ItemPickedUp& m) { return pickup_effect(m.kind); }, true),
        play_on<FlagScored>(Always<Effect::FlagCapture>{}, true),
        play_on<RobotRedeployed>(Always<Effect::RobotRespawn>{}, true),
        play_on<RedeployCalled>(Always<Effect::RedeployCall>{}, true),
        play_on<BurnCleared>(Always<Effect::BurnCleared>{}, true),
        play_on<BurnCaught>(Always<Effect::FireCatch>{}, true),
        play_on<HoldCleared>([](const HoldCleared& m) { return hold_cleared_effect(m.debuff); }, true));
}

void SoundPlugin::build(engine::App& app) const {
    app.init_resource<Mixer>();
    // The mixer is registered first, so volume settings exist even when muted. Setting the
    // variable is enough, whatever its value; then no sounds are loaded and no sound systems run.
    if (std::getenv("ZORV_MUTE") != nullptr) return;
    app.init_asset<engine::AudioSource>();
    app.add_systems(engine::Startup, engine::Slot([renderers = renderers](engine::World& world) {
        std::optional<std::vector<DecodedEffect>> decoded;
        // get() waits for the effects rendered ahead and empties the future, hence the valid()
        // test. Without them, load_sounds renders the effects itself during start-up.
        if (auto* ahead = world.get_resource<EffectsAhead>(); ahead && ahead->decoded && ahead->decoded->valid())
            decoded = ahead->decoded->get();
        engine::CommandQueue queue;
        engine::Commands commands(world, queue);
        load_sounds(renderers, commands, world.resource_mut<engine::Assets<engine::AudioSource>>().write(), std::move(decoded));
        // load_sounds inserts Sounds through deferred commands. Applying the queue here makes the
        // resource exist before the update systems ask for it.
        queue.apply(world);
    }).after(after));
    // The order matters: receive_music comes before play_music, so a theme that arrives in this
    // frame can start in it.
    app.add_systems(engine::Update,
                    engine::chain(pack_effects, receive_music, play_music, mix_music, play_effects, message_cues())
                        .named("sound"));
}

}  // namespace zorv_game::screen::audio
