// The message cues: one effect at most once per run, the mappings, muffling by page, the
// trailer cue log in system order, and an effect missing from the table.

#include <gtest/gtest.h>

#include <string_view>

#include "sound_fixture.hpp"

namespace zorv_game::screen::audio {
namespace {

using rules::Debuff;
using rules::ItemKind;
using testing::CueLog;
using testing::SoundApp;
using title::Screen;

// The muffling test walks this list, so a new page is checked only once it is added here.
constexpr Screen kPages[] = {Screen::Title,  Screen::SignIn,       Screen::CompleteProfile, Screen::Lobby,
                             Screen::JoinLobby, Screen::Matchmaking, Screen::Online,       Screen::Hangar,
                             Screen::MatchHistory, Screen::Replay,  Screen::Settings};

// The cue chain over a hand-made table; the test writes messages between frames.
struct Cues : SoundApp {
    explicit Cues(std::initializer_list<Effect> effects) : keep(insert_sounds(effects)) {
        // The cue chain goes into Update before any system a test adds; the late-message test
        // below relies on that order.
        app.add_systems(engine::Update, message_cues());
    }
    // The voices started in the last frame(s), then forgotten.
    std::vector<engine::PlayEvent> started() {
        std::vector<engine::PlayEvent> out;
        for (const auto& e : audio().log())
            if (e.kind == engine::PlayEvent::Kind::Started) out.push_back(e);
        // Clearing the log makes each call report only the voices started since the call before.
        audio().clear_log();
        return out;
    }
    // Counts the player entities now in the world, whereas started() counts playback events.
    std::size_t players() {
        std::size_t n = 0;
        engine::run_once(world(), [&](engine::Query<const engine::AudioPlayer&> q) { n = q.count(); });
        return n;
    }
    // Owned for the life of the fixture; the tests here never send through it.
    engine::Sender<ThemeBytes> keep;
};

using Log = std::vector<std::pair<std::string_view, bool>>;

TEST(MessageCues, EachEffectOncePerRunAndEachMessageOnce) {
    CueLog cues;
    Cues c{Effect::FireCatch};
    c.page(Screen::Online);
    // Three messages of one type in one frame must collapse into a single voice and a single log
    // entry.
    for (int i = 0; i < 3; ++i) c.write(BurnCaught{});
    c.app.update();
    EXPECT_EQ(c.started().size(), 1u);
    EXPECT_EQ(cues.take(), (Log{{"fire_catch", false}}));
    // Still readable in this frame, but already answered.
    c.app.update();
    EXPECT_TRUE(c.started().empty());
    EXPECT_TRUE(cues.take().empty());

    // Written after the cue systems have run: answered in the next frame.
    bool wrote = false;
    c.app.add_systems(engine::Update, [&](engine::MessageWriter<BurnCaught> out) {
        // exchange returns the old flag and sets it, so the message is written in the first of the
        // two frames only.
        if (!std::exchange(wrote, true)) out.write({});
    });
    c.app.update();
    EXPECT_TRUE(cues.take().empty());
    c.app.update();
    EXPECT_EQ(cues.take(), (Log{{"fire_catch", false}}));
}

TEST(MessageCues, MappingsByVariant) {
    struct Case {
        ItemKind kind;
        Effect effect;
    };
    const Case items[] = {
        {ItemKind{ItemKind::Boots}, Effect::BootsPickup},
        {ItemKind{ItemKind::Shield}, Effect::ShieldPickup},
        {ItemKind::flag(3), Effect::FlagPickup},
        {ItemKind{ItemKind::Payload}, Effect::FlagPickup},
        {ItemKind::care_package(true, 0), Effect::CarePackagePickup},
        {ItemKind::care_package(false, 2), Effect::CarePackagePickup},
    };
    for (const auto& c : items) EXPECT_EQ(pickup_effect(c.kind), c.effect) << zorv_sound::id(c.effect);
    EXPECT_EQ(hold_cleared_effect(Debuff::Frozen), Effect::FrozenCleared);
    EXPECT_EQ(hold_cleared_effect(Debuff::Paralyzed), Effect::ParalyzedCleared);
    // Burn shares the effect of Paralyzed; of the debuffs tried here only Frozen has its own.
    EXPECT_EQ(hold_cleared_effect(Debuff::Burn), Effect::ParalyzedCleared);

    CueLog cues;
    Cues c{Effect::FlagPickup, Effect::BootsPickup, Effect::ShieldPickup};
    // No page is set in this test, and the log entries below carry true: the starting page already
    // muffles.
    c.write(ItemPickedUp{ItemKind::flag(1)});
    c.write(ItemPickedUp{ItemKind{ItemKind::Payload}});
    c.app.update();
    EXPECT_EQ(c.started().size(), 1u);  // a flag and the payload: one flag_pickup
    c.write(ItemPickedUp{ItemKind{ItemKind::Boots}});
    c.write(ItemPickedUp{ItemKind{ItemKind::Shield}});
    c.app.update();
    EXPECT_EQ(c.started().size(), 2u);
    // The cue log was not taken after the first frame, so it holds the entries of both frames, in
    // order.
    EXPECT_EQ(cues.take(), (Log{{"flag_pickup", true}, {"boots_pickup", true}, {"shield_pickup", true}}));
}

TEST(MessageCues, MenuPagesMuffleAndTheUnlockNever) {
    CueLog cues;
    Cues c{Effect::BurnCleared, Effect::Unlock};
    const EffectSounds burn = *c.sounds().find(Effect::BurnCleared);
    const EffectSounds unlock = *c.sounds().find(Effect::Unlock);
    for (const Screen page : kPages) {
        // Online and Replay are the two pages in the list where effects play plain; the others
        // muffle.
        const bool menu = page != Screen::Online && page != Screen::Replay;
        c.page(page);
        c.write(BurnCleared{});
        c.write(hangar::Unlocked{});
        c.app.update();
        const auto started = c.started();
        // Must stop the test on a wrong count, because both elements are indexed below.
        ASSERT_EQ(started.size(), 2u);
        // Unlocked comes first in the chain.
        EXPECT_EQ(started[0].source, unlock.plain);
        // The unlock keeps its plain source and the same volume on every page, menu or not.
        EXPECT_EQ(started[0].volume, volume(7, kEffectFactor));
        EXPECT_EQ(started[1].source, menu ? burn.muffled : burn.plain);
        // At level 7 a muffled effect plays at 7 x 0.24 / 10 = 0.168 and a plain one at 7 x 0.8 /
        // 10 = 0.56, so muffling lowers the volume as well as changing the source.
        EXPECT_EQ(started[1].volume, menu ? 7.0f * 0.24f / 10.0f : 7.0f * 0.8f / 10.0f);
        // Despawn mode removes the player entity once its sound ends, so finished cues do not pile
        // up in the world.
        EXPECT_EQ(started[1].mode, engine::PlaybackMode::Despawn);
        // The flag tells whether the cue was muffled: it follows the page for burn_cleared and
        // stays false for the unlock.
        EXPECT_EQ(cues.take(), (Log{{"unlock", false}, {"burn_cleared", menu}})) << int(page);
    }
    // Silent, but still spawned and reported.
    c.world().insert_resource(Mixer{7, 0});
    c.page(Screen::Online);
    c.write(BurnCleared{});
    c.app.update();
    const auto started = c.started();
    ASSERT_EQ(started.size(), 1u);
    // An effect level of 0 gives volume 0 but does not skip the cue, so the log stays complete for
    // a muted player.
    EXPECT_EQ(started[0].volume, 0.0f);
    EXPECT_EQ(cues.take(), (Log{{"burn_cleared", false}}));
}

TEST(MessageCues, TheCueLogFollowsTheSystemOrderAndMissingEffectsSpawnNothing) {
    CueLog cues;
    Cues c{Effect::Unlock, Effect::FlagCapture};  // the others are missing from the table
    c.page(Screen::Replay);
    // Written in the order the game plugin registers the types.
    c.write(hangar::Unlocked{});
    c.write(ItemPickedUp{ItemKind{ItemKind::Boots}});
    c.write(FlagScored{});
    c.write(RobotRedeployed{});
    c.write(RedeployCalled{});
    // Caught is written before cleared, yet the log below lists burn_cleared first: the order of
    // the systems decides, not the order of writing.
    c.write(BurnCaught{});
    c.write(BurnCleared{});
    c.write(HoldCleared{Debuff::Frozen});
    c.app.update();
    EXPECT_EQ(cues.take(), (Log{{"unlock", false},
                                {"boots_pickup", false},
                                {"flag_capture", false},
                                {"robot_respawn", false},
                                {"redeploy_call", false},
                                {"burn_cleared", false},
                                {"fire_catch", false},
                                {"frozen_cleared", false}}));
    // All eight cues are logged, but only the two effects in the table get a voice and a player
    // entity.
    EXPECT_EQ(c.started().size(), 2u);
    EXPECT_EQ(c.players(), 2u);
}

TEST(MessageCues, NothingIsLoggedOutsideTheTrailerMode) {
    // No CueLog is created here, unlike in the tests above, so the cue must sound without being
    // recorded.
    Cues c{Effect::FireCatch};
    c.write(BurnCaught{});
    c.app.update();
    EXPECT_EQ(c.started().size(), 1u);
    // The entries are shared by the whole process, so they are read only with their lock held.
    const std::lock_guard guard(trailer::CUES.lock);
    EXPECT_TRUE(trailer::CUES.entries.empty());
}

}  // namespace
}  // namespace zorv_game::screen::audio
