// The combat timeline: attack and strike cues, the round end, and the system's window over
// frames with change detection, the repair answer and the upgrade answer.

#include <gtest/gtest.h>

#include <string_view>

#include "sound_fixture.hpp"
#include "staging_fixture.hpp"
#include "zorv_art/motion.hpp"

namespace zorv_game::screen::audio {
namespace {

using namespace testing;
using rules::CreatureKind;
using rules::Kind;
using rules::UnitKind;
using Cues_ = std::vector<Cue>;

float sound_at(UnitKind kind) { return zorv_art::motion::Performer::from(kind).sound_seconds(); }

// A creature at (3, 3) striking towards `to`; `s` carries any further facts of the strike.
State creature_lane(CreatureKind kind, Pos to, AttackEvent s = {}) {
    // The new creature gets index 0 because board() has none, and the strike's attacker must name
    // that index. Target, attacker, its kind and origin are overwritten; whatever else the caller
    // set, such as iced tiles, is kept.
    rules::Match m = board();
    add_creature(m, kind, Pos{3, 3});
    s.target = to;
    s.attacker = rules::Unit::creature(0);
    s.attacker_kind = {true, static_cast<std::uint8_t>(kind)};
    s.origin = {3, 3};
    return staging(m, lane(UnitKind::of(kind), {s}));
}

// A wind tunnel whose gale blows twice.
combat::Volley two_gusts() {
    combat::Volley v = lane(UnitKind::of(Kind::WindTunnel), {strike_at({0, 1}), strike_at({0, 2})});
    v.gale = combat::Gale{1, {0, 1}, {0, 3}};
    v.delays = {0, 1};
    return v;
}

TEST(CombatTimeline, AttackSoundOfEveryKind) {
    constexpr std::string_view robots[] = {
        "punch_attack",        "cannon_attack",       "air_attack",          "sword_attack",
        "push_burst",          "artillery_attack",    "shield_up",           "nail_attack",
        "smoke_attack",        "torch_attack",        "smack_attack",        "dagger_attack",
        "grapple_fire",        "boulder_throw",       "laser_attack",        "freeze_attack",
        "storm_attack",        "fireball_attack",     "berserker_attack",    "taser_attack",
        "care_package_call",   "lava_bomb_attack",    "ice_bomb_attack",     "ram_attack",
        "frost_cannon_attack", "shield_mortar_attack", "siphon_attack",      "flamethrower_attack",
        "shockwave_attack",    "scythe_attack",       "barricade_attack",    "crossbow_attack",
        "sniper_attack",       "dual_cannon_attack",  "wind_tunnel_attack",  "swap_attack",
        "toss_attack",         "chain_lightning_attack", "yoyo_attack"};
    constexpr std::string_view creatures[] = {
        "slime_move",       "golem_throw",   "yeti_charge",       "rift_lurker_lash",
        "quillhog_fling",   "puffcap_puff",  "cinder_crab_clack", "magma_toad_spit",
        "frost_wisp_breath", "snow_hare_leap", "phase_shade_swap", "shardback_strike_back"};
    // The names are listed in enum order. A kind added without a name stops the build here instead
    // of reading past the table.
    static_assert(std::size(robots) == rules::kKinds && std::size(creatures) == rules::kCreatureKinds);
    for (std::size_t k = 0; k < rules::kKinds; ++k) {
        const UnitKind kind = UnitKind::of(static_cast<Kind>(k));
        EXPECT_EQ(zorv_sound::id(attack_effect(kind)), robots[k]) << k;
        // The attack sound leads every volley, at the performer's sound moment.
        const Cues_ cues = timeline(staging(board(), lane(kind, {strike_at({0, 0})})));
        // Just the first cue is compared, since what follows depends on the kind. The check for an
        // empty list comes first because front() needs an element.
        ASSERT_FALSE(cues.empty());
        EXPECT_EQ(cues.front(), (Cue{sound_at(kind), attack_effect(kind)})) << k;
    }
    for (std::size_t c = 0; c < rules::kCreatureKinds; ++c)
        EXPECT_EQ(zorv_sound::id(attack_effect(UnitKind::of(static_cast<CreatureKind>(c)))), creatures[c]) << c;
}

TEST(CombatTimeline, FirstCuesOfHandMadeVolleys) {
    struct Case {
        const char* name;
        State state;
        Cues_ expected;
    };
    const auto kind = [](Kind k) { return UnitKind::of(k); };
    const float punch_i = combat::impact_seconds(kind(Kind::Punch));
    const auto punch = [&] {
        rules::Match m = board();
        // The strike's own record decides the sound: it names robot 2 as struck although board()
        // places that robot at (2, 0), not on the target tile.
        return staging(m, lane(kind(Kind::Punch), {strike_at({0, 1}, Piece::robot(2), 1)}));
    }();
    const auto boulder = [&] {
        rules::Match m = board();
        set_tile(m, {0, 3}, rules::Tile::Abyss);
        return staging(m, lane(kind(Kind::Boulder), {strike_at({0, 3})}));
    }();
    const auto smoke = staging(board(), lane(kind(Kind::Smoke), {strike_at({0, 2})}));
    const State gale = staging(board(), two_gusts());
    const State toad = creature_lane(CreatureKind::MagmaToad, {3, 5});
    // creature_lane() replaces the attacker, origin and target that strike_at() filled in. The
    // iced tile survives, and it turns the impact into the freezing sound.
    AttackEvent freezing = strike_at({3, 4});
    freezing.iced[1] = Pos{3, 5};
    const State wisp = creature_lane(CreatureKind::FrostWisp, {3, 4}, freezing);
    const float boulder_i = combat::impact_seconds(kind(Kind::Boulder));
    const float smoke_i = combat::impact_seconds(kind(Kind::Smoke));
    const float release = zorv_art::motion::Performer::from(kind(Kind::WindTunnel)).release_seconds();
    const UnitKind toad_k = UnitKind::of(CreatureKind::MagmaToad), wisp_k = UnitKind::of(CreatureKind::FrostWisp);
    // Times come from impact_seconds(), release_seconds() and the sound moment, so a retimed
    // motion moves the expectation with it. The smoke, for example, bursts at 0.82 and settles 0.3
    // later, at 1.12.
    const Case cases[] = {
        {"punch strikes a unit: then only its damage",
         punch,
         {{sound_at(kind(Kind::Punch)), Effect::PunchAttack}, {punch_i, Effect::RobotDamage}}},
        {"boulder into an empty abyss",
         boulder,
         {{sound_at(kind(Kind::Boulder)), Effect::BoulderThrow}, {boulder_i, Effect::AbyssFall}}},
        {"smoke reaches",
         smoke,
         {{sound_at(kind(Kind::Smoke)), Effect::SmokeAttack},
          {smoke_i, Effect::SmokeBurst},
          {smoke_i + 0.3f, Effect::SmokeSettle}}},
        {"wind tunnel, two gusts",
         gale,
         {{sound_at(kind(Kind::WindTunnel)), Effect::WindTunnelAttack},
          {release, Effect::WindGust},
          {release + 0.5f, Effect::WindGust}}},
        {"magma toad reaches without a target",
         toad,
         {{sound_at(toad_k), Effect::MagmaToadSpit}, {combat::impact_seconds(toad_k), Effect::MagmaToadSplash}}},
        {"frost wisp freezes a tile",
         wisp,
         {{sound_at(wisp_k), Effect::FrostWispBreath}, {combat::impact_seconds(wisp_k), Effect::FrostWispFreeze}}},
    };
    for (const Case& c : cases) EXPECT_EQ(timeline(c.state), c.expected) << c.name;
    // The rows above would follow any change of the impact time, so one value is pinned as a
    // number.
    EXPECT_EQ(combat::impact_seconds(kind(Kind::Smoke)), 0.82f);
}

State round_end(std::vector<rules::BurnRecord> burns, bool points) {
    State s;
    s.match = board();
    rules::RoundEndEvent e;
    e.burns = std::move(burns);
    // One fixed scorer entry. Whether the point wins is not read from it but from the scores in
    // the match, as the win cases show.
    if (points) e.scorers.push_back({0, {0, 0}});
    s.round_end = e;
    return s;
}

TEST(CombatTimeline, RoundEnd) {
    // Each record gives a tick and then its outcome: the third field is set for a shielded tick
    // and the fourth for a unit that is destroyed.
    State s = round_end({{rules::Unit::robot(1), {1, 0}, false, false}, {rules::Unit::creature(0), {3, 3}, false, true}},
                        true);
    // The burnt creature is already off the board, with no position and 0 hp, but its entry
    // remains: the kind is needed to choose YetiDestroyed.
    add_creature(s.match, CreatureKind::Yeti, std::nullopt, 0);
    EXPECT_EQ(timeline(s), (Cues_{{0.3f, Effect::BurnTick},
                                  {0.3f, Effect::RobotDamage},
                                  {0.3f, Effect::BurnTick},
                                  {0.3f, Effect::YetiDestroyed},
                                  {0.75f, Effect::AreaPoint}}));
    // A shielded tick blocks whatever the unit.
    State blocked = round_end({{rules::Unit::robot(1), {1, 0}, true, true}}, false);
    // The fourth field is set as well, and the block still takes the place of damage or
    // destruction.
    EXPECT_EQ(timeline(blocked), (Cues_{{0.3f, Effect::BurnTick}, {0.3f, Effect::ShieldBlock}}));

    struct Win {
        const char* name;
        std::optional<std::uint32_t> goal;
        std::optional<std::vector<std::uint32_t>> before;  // none: no step-start copy
        std::vector<std::uint32_t> now;
        Effect expected;
    };
    // A win needs a squad that was below the goal at the start of the step and has reached it now:
    // 2 then 3 with goal 3 wins, 3 then 4 is a plain point. A score in a third place is ignored,
    // as board() has two squads.
    const Win wins[] = {
        {"reaches from below", 3, std::vector<std::uint32_t>{0, 2}, {0, 3}, Effect::AreaPointWin},
        {"missing from the copy counts as 0", 3, std::vector<std::uint32_t>{}, {0, 3}, Effect::AreaPointWin},
        {"was there already", 3, std::vector<std::uint32_t>{0, 3}, {0, 4}, Effect::AreaPoint},
        {"no score to win", std::nullopt, std::vector<std::uint32_t>{0, 2}, {0, 3}, Effect::AreaPoint},
        {"no step-start copy", 3, std::nullopt, {0, 3}, Effect::AreaPoint},
        {"a score past the squads", 3, std::vector<std::uint32_t>{0, 0, 0}, {0, 0, 3}, Effect::AreaPoint},
    };
    for (const Win& w : wins) {
        State p = round_end({}, true);
        p.match.settings.score_to_win = w.goal;
        p.match.scores = w.now;
        if (w.before) {
            // The copy is taken after the settings and scores are in place, so that the old scores
            // are its one difference. Without it there is nothing to compare with and the point
            // stays a plain one.
            p.step_start = p.match;
            p.step_start->scores = *w.before;
        }
        // Without burns the point is heard early.
        EXPECT_EQ(timeline(p), (Cues_{{0.12f, w.expected}})) << w.name;
    }
}

TEST(CombatTimelineDeath, BurnOfAMissingCreatureStops) {
    // board() holds no creatures, so index 4 has no entry whose kind could pick a sound. The
    // program must stop rather than read past the list.
    State s = round_end({{rules::Unit::creature(4), {3, 3}, false, false}}, false);
    EXPECT_DEATH(timeline(s), "creature index names no creature");
}

// play_effects over a hand-made table; the test stages events and moves the clock.
struct EffectPlayer : SoundApp {
    // The table holds just these sounds, yet cues for effects outside it, such as boulder_throw,
    // still reach the cue log that frame() reads. Tests that compare ids therefore need no further
    // entries.
    EffectPlayer() : keep(insert_sounds({Effect::BurnTick, Effect::RobotDamage, Effect::Repair, Effect::Upgrade,
                                   Effect::AreaPoint, Effect::WindGust})) {
        app.add_systems(engine::Update, play_effects);
        page(title::Screen::Online);
    }
    State& state() { return *world().resource_mut<State>(); }
    void stage(State s) {
        s.step_timer = engine::Timer::from_seconds(10.0f, engine::TimerMode::Once);
        state() = std::move(s);
    }
    void at(double seconds) {
        State& s = state();
        // Reset and one tick put the clock at an absolute time, so a test can also move it back,
        // which plain ticking could not do.
        s.step_timer.reset();
        s.step_timer.tick(engine::from_seconds(seconds));
    }
    // Cue ids played in the next frame.
    std::vector<std::string_view> frame() {
        app.update();
        std::vector<std::string_view> ids;
        for (const auto& [id, muffled] : log.take()) ids.push_back(id);
        return ids;
    }
    std::size_t started() {
        std::size_t n = 0;
        for (const auto& e : audio().log()) n += e.kind == engine::PlayEvent::Kind::Started;
        audio().clear_log();
        return n;
    }
    CueLog log;
    engine::Sender<ThemeBytes> keep;
};

using Ids = std::vector<std::string_view>;

TEST(CombatCues, WindowOverFrames) {
    EffectPlayer p;
    // Burn ticks at 0.3 twice, each with its damage sound, then the point at 0.75.
    p.stage(round_end({{rules::Unit::robot(1), {1, 0}, false, false}, {rules::Unit::robot(2), {2, 0}, false, false}},
                      true));
    p.at(0.1);
    EXPECT_EQ(p.frame(), Ids{});
    EXPECT_EQ(p.started(), 0u);  // a frame that passes nothing spawns nothing
    // Cues later than 0.1 and up to 0.31 are due: four at 0.3, which shrink to one of each effect
    // and so to two voices.
    p.at(0.31);
    EXPECT_EQ(p.frame(), (Ids{"burn_tick", "robot_damage"}));  // equal effects due together play once
    EXPECT_EQ(p.started(), 2u);
    p.at(0.5);
    EXPECT_EQ(p.frame(), Ids{});
    p.at(0.8);
    EXPECT_EQ(p.frame(), Ids{"area_point"});

    // The same event staged again with the clock gone back plays again.
    p.at(0.31);
    // Going from 0.8 back to 0.31 starts the window afresh, so what lies before 0.31 is due once
    // more.
    EXPECT_EQ(p.frame(), (Ids{"burn_tick", "robot_damage"}));

    // Equal effects due in successive frames play twice: the two gusts of a wind tunnel.
    State gusts = round_end({}, false);
    gusts.round_end.reset();
    gusts.volley = two_gusts();
    p.stage(gusts);
    const float release = zorv_art::motion::Performer::from(UnitKind::of(Kind::WindTunnel)).release_seconds();
    p.at(release);
    // Both cues lie at or before the release, so the first frame plays them together. The second
    // gust is an equal effect but due later, so the merging of equal cues within a frame must not
    // swallow it.
    EXPECT_EQ(p.frame(), (Ids{"wind_tunnel_attack", "wind_gust"}));
    p.at(release + 0.5);
    EXPECT_EQ(p.frame(), Ids{"wind_gust"});
}

TEST(CombatCues, NewStagingPlaysItsCuesAtZero) {
    EffectPlayer p;
    State s = round_end({}, false);
    // The boulder's attack sound comes at 0.
    s.volley = lane(UnitKind::of(Kind::Boulder), {strike_at({0, 0})});
    // Zero is the edge case: a window that leaves out its start would miss this cue. If the motion
    // data moved the sound, the test would prove nothing, so it stops here.
    ASSERT_EQ(sound_at(UnitKind::of(Kind::Boulder)), 0.0f);
    p.stage(s);
    p.at(0.0);
    EXPECT_EQ(p.frame(), Ids{"boulder_throw"});
    EXPECT_EQ(p.frame(), Ids{});
}

TEST(CombatCues, RepairOncePerNewRepairAndUpgradeOncePerPurchase) {
    EffectPlayer p;
    State s = round_end({}, false);
    s.round_end.reset();
    s.repair = rules::RepairEvent{1, {1, 0}, 0, std::nullopt, true, false, false};
    p.stage(s);
    // 0.0 is the frame that first sees the repair; the later ones see the same event still staged
    // and stay silent.
    for (double t : {0.0, 0.1, 0.2}) {
        p.at(t);
        EXPECT_EQ(p.frame(), t == 0.0 ? Ids{"repair"} : Ids{}) << t;
    }
    // The answer outlives its staging and other stagings: an equal repair later stays silent,
    // an unequal one answers.
    p.state().clear_staged();
    EXPECT_EQ(p.frame(), Ids{});
    p.stage(round_end({}, false));
    p.at(0.1);
    EXPECT_EQ(p.frame(), Ids{});
    p.state().clear_staged();
    p.state().repair = s.repair;
    EXPECT_EQ(p.frame(), Ids{}) << "the same repair in a later round";
    p.state().repair->robot = 2;
    EXPECT_EQ(p.frame(), Ids{"repair"});
    p.state().repair = s.repair;
    EXPECT_EQ(p.frame(), Ids{"repair"}) << "unlike the last one answered";

    // Each new purchase time plays at once, beside any cue of the same frame.
    p.state().confirmed_purchase = ConfirmedPurchase{0, 1, 4.5f};
    EXPECT_EQ(p.frame(), Ids{"upgrade"});
    EXPECT_EQ(p.frame(), Ids{});
    p.state().confirmed_purchase->time = 6.0f;
    EXPECT_EQ(p.frame(), Ids{"upgrade"});
}

TEST(CombatCues, MuffledOnMenuPages) {
    struct Case {
        title::Screen page;
        bool muffled;
    };
    for (const Case c : {Case{title::Screen::Title, true}, Case{title::Screen::Online, false},
                         Case{title::Screen::Replay, false}}) {
        EffectPlayer p;
        p.page(c.page);
        State s = round_end({{rules::Unit::robot(1), {1, 0}, false, false}}, false);
        p.stage(s);
        p.at(0.31);
        // Updated directly instead of through frame(), which would empty the cue log and drop the
        // muffled flag compared next.
        p.app.update();
        EXPECT_EQ(p.log.take(), (std::vector<std::pair<std::string_view, bool>>{{"burn_tick", c.muffled},
                                                                                 {"robot_damage", c.muffled}}));
        const Mixer mixer;
        // At the default level 7 this is 0.168 on a menu page and 0.56 in a match. Source and
        // volume are checked on the same event, so a muffled source at the plain volume fails.
        const float level = volume(mixer.effects, c.muffled ? kMuffledFactor : kEffectFactor);
        for (const Effect effect : {Effect::BurnTick, Effect::RobotDamage}) {
            const EffectSounds* entry = p.sounds().find(effect);
            const Source wanted = c.muffled ? entry->muffled : entry->plain;
            EXPECT_EQ(std::ranges::count_if(p.audio().log(),
                                            [&](const auto& e) { return e.source == wanted && e.volume == level; }),
                      1);
        }
    }
}

// Heard through the offline mixer with the real sounds: silence until the burn at 0.3 s,
// then the burn; the point at 0.75 s starts a voice of its own.
TEST(CombatCues, RoundEndThroughTheMixer) {
    EffectPlayer p;
    Sounds sounds;
    for (const Effect effect : {Effect::BurnTick, Effect::RobotDamage, Effect::AreaPoint}) {
        const Source plain = p.add(zorv_sound::render(effect).samples);
        sounds.effects.push_back({effect, plain, plain});
    }
    auto [sender, receiver] = engine::channel<ThemeBytes>();
    sounds.inbox.reset(new ThemeInbox{{}, std::move(receiver)});
    p.world().insert_resource(std::move(sounds));
    p.stage(round_end({{rules::Unit::robot(1), {1, 0}, false, false}}, true));

    // Times of k/32 are exact in binary. 0.3 lies between frame 9 at 0.28125 and frame 10 at
    // 0.3125; 0.75 is frame 24 exactly, so a cue due at the very moment of a frame belongs to that
    // frame.
    constexpr std::size_t kFrame = engine::kAudioRate / 32;  // 32 frames a second
    std::vector<std::int16_t> heard;
    std::vector<std::size_t> voices;
    for (std::size_t k = 0; k < 32; ++k) {
        p.at(static_cast<double>(k) / 32.0);
        p.app.update();
        // Mixed after the update, so a voice started in frame k is heard from the start of block k
        // and the loudness ranges below line up with frame numbers.
        const std::vector<std::int16_t> frame = p.audio().mix(kFrame);
        heard.insert(heard.end(), frame.begin(), frame.end());
        voices.push_back(p.started());
    }
    // 0.3 s is passed in frame 10, 0.75 s in frame 24.
    for (std::size_t k = 0; k < voices.size(); ++k) EXPECT_EQ(voices[k], k == 10 ? 2u : k == 24 ? 1u : 0u) << k;
    const auto loud = [&](std::size_t from, std::size_t to) {
        return std::ranges::any_of(heard.begin() + static_cast<std::ptrdiff_t>(from),
                                   heard.begin() + static_cast<std::ptrdiff_t>(to), [](std::int16_t v) { return v != 0; });
    };
    EXPECT_FALSE(loud(0, 10 * kFrame));
    EXPECT_TRUE(loud(10 * kFrame, 11 * kFrame));
    // Sound here could also be the tail of the burn; the count of one new voice in frame 24 shows
    // that the point has its own.
    EXPECT_TRUE(loud(24 * kFrame, 25 * kFrame));
}

}  // namespace
}  // namespace zorv_game::screen::audio
