// The combat timeline: the attack sound and the strike sound of the attacker's kind, the
// round end's burns and points, and the system that plays what the staging clock passes.

#include <algorithm>
#include <array>
#include <utility>

#include "zorv_art/motion.hpp"
#include "zorv_game/screen/audio/audio.hpp"
#include "hits.hpp"
#include "zorv_game/screen/combat/staged.hpp"

namespace zorv_game::screen::audio {

namespace {

using E = Effect;
using rules::AttackEvent;
using rules::Kind;
using rules::Piece;

// Robot kinds in the rules' order.
constexpr std::array<Effect, rules::kKinds> kRobotAttacks{
    E::PunchAttack,      E::CannonAttack,     E::AirAttack,          E::SwordAttack,     E::PushBurst,
    E::ArtilleryAttack,  E::ShieldUp,         E::NailAttack,         E::SmokeAttack,     E::TorchAttack,
    E::SmackAttack,      E::DaggerAttack,     E::GrappleFire,        E::BoulderThrow,    E::LaserAttack,
    E::FreezeAttack,     E::StormAttack,      E::FireballAttack,     E::BerserkerAttack, E::TaserAttack,
    E::CarePackageCall,  E::LavaBombAttack,   E::IceBombAttack,      E::RamAttack,       E::FrostCannonAttack,
    E::ShieldMortarAttack, E::SiphonAttack,   E::FlamethrowerAttack, E::ShockwaveAttack, E::ScytheAttack,
    E::BarricadeAttack,  E::CrossbowAttack,   E::SniperAttack,       E::DualCannonAttack, E::WindTunnelAttack,
    E::SwapAttack,       E::TossAttack,       E::ChainLightningAttack, E::YoyoAttack,
};

// Creature kinds in the rules' order.
constexpr std::array<CreatureSounds, rules::kCreatureKinds> kCreatures{{
    {E::SlimeMove, E::SlimeStrike, E::SlimeDamage, E::SlimeDestroyed},
    {E::GolemThrow, E::GolemStrike, E::GolemDamage, E::GolemDestroyed},
    {E::YetiCharge, E::YetiStrike, E::YetiDamage, E::YetiDestroyed},
    {E::RiftLurkerLash, std::nullopt, E::RiftLurkerDamage, E::RiftLurkerDestroyed},
    {E::QuillhogFling, E::QuillhogStrike, E::QuillhogDamage, E::QuillhogDestroyed},
    {E::PuffcapPuff, std::nullopt, E::PuffcapDamage, E::PuffcapDestroyed},
    {E::CinderCrabClack, E::CinderCrabPinch, E::CinderCrabDamage, E::CinderCrabDestroyed},
    {E::MagmaToadSpit, E::MagmaToadSplash, E::MagmaToadDamage, E::MagmaToadDestroyed},
    {E::FrostWispBreath, E::FrostWispFreeze, E::FrostWispDamage, E::FrostWispDestroyed},
    {E::SnowHareLeap, E::SnowHareKick, E::SnowHareDamage, E::SnowHareDestroyed},
    {E::PhaseShadeSwap, std::nullopt, E::PhaseShadeDamage, E::PhaseShadeDestroyed},
    {E::ShardbackStrikeBack, std::nullopt, E::ShardbackDamage, E::ShardbackDestroyed},
}};

// The just-above-0.7 moment a tossed unit lands.
constexpr float kTossLands = 0.70000005f;

// Robot kinds take the unit kind values below kKinds and creature kinds follow on from there, so
// subtracting kKinds from a creature's value gives its CreatureKind. A value equal to kKinds is
// creature 0, the first row of kCreatures.
bool is_creature(rules::UnitKind kind) { return kind.value >= rules::kKinds; }

// The sound of a thrown boulder falling onto a tile with nothing on it.
Effect fall_sound(rules::Tile tile) {
    switch (tile.variant) {
        case rules::Tile::Water:
            return E::Splash;
        case rules::Tile::Lava:
            return E::LavaBurn;
        case rules::Tile::Abyss:
            return E::AbyssFall;
        default:
            return E::BoulderDestroyed;
    }
}

// What the first strike of a plain directed attack shows; all false for any other volley.
struct FirstHit {
    // Empty when the volley has no lane strike. In that case both flags stay false, so a true flag
    // also means that hit holds a value and may be dereferenced.
    std::optional<AttackEvent> hit;
    // Something stood where the blow landed and was struck.
    bool targeted = false;
    // The blow ended on a tile other than the one it started from, whether or not it struck
    // anything there.
    bool reaches = false;
};

FirstHit first_hit(const combat::Volley& volley) {
    FirstHit f{volley.lane()};
    if (f.hit) {
        f.targeted = f.hit->struck.has_value();
        f.reaches = f.hit->target != f.hit->origin;
    }
    return f;
}

// Adds at most one cue, at the moment of impact. Kinds without a strike sound in kCreatures add
// nothing. By default the sound needs a struck target. A magma toad's needs only a blow that left
// its own tile, and a frost wisp's also plays when it iced something without striking.
void creature_strike(rules::CreatureKind kind, const FirstHit& first, float impact, std::vector<Cue>& out) {
    if (!first.hit) return;
    const std::optional<Effect> strike = creature_sounds(kind).strike;
    if (!strike) return;
    bool plays = first.targeted;
    if (kind == rules::CreatureKind::MagmaToad) plays = first.reaches;
    if (kind == rules::CreatureKind::FrostWisp)
        plays = first.targeted || std::ranges::any_of(first.hit->iced, [](const auto& c) { return c.has_value(); });
    if (plays) out.push_back({impact, *strike});
}

// Adds the strike sounds of one robot volley, with times on the staging clock. Kinds with a single
// directed blow are judged by first, while kinds with several blows go through volley.strikes. The
// cues need not be in time order, because play_effects tests each one against its own time window.
void robot_strike(const State& state, const combat::Volley& volley, Kind kind, const FirstHit& first, float impact,
                  std::vector<Cue>& out) {
    const auto add = [&](float time, Effect effect) { out.push_back({time, effect}); };
    const auto present = [&] {
        // Pairs each filled strike slot with its index, since volley.offset needs the original
        // slot number and empty slots would shift a plain count. The pointers refer into
        // volley.strikes and hold only as long as the volley does.
        std::vector<std::pair<std::size_t, const AttackEvent*>> hits;
        for (std::size_t i = 0; i < volley.strikes.size(); ++i)
            if (volley.strikes[i]) hits.emplace_back(i, &*volley.strikes[i]);
        return hits;
    };
    // Empty slots never count, so a test that returns true for everything asks whether there was a
    // strike at all, even one that struck nothing.
    const auto any_hit = [&](auto&& test) {
        return std::ranges::any_of(volley.strikes, [&](const auto& s) { return s && test(*s); });
    };
    const auto if_reaches = [&](Effect effect) {
        if (first.reaches) add(impact, effect);
    };
    const auto if_targeted = [&](Effect effect) {
        if (first.targeted) add(impact, effect);
    };
    switch (kind) {
        case Kind::Artillery: return if_reaches(E::ShellBlast);
        case Kind::Nail: return add(impact, E::NailStrike);
        case Kind::Smoke:
            if (first.reaches) {
                add(impact, E::SmokeBurst);
                // The second sound trails the first: with an impact at 0.5 s the burst is due at
                // 0.5 s and the settling at 0.8 s.
                add(impact + 0.3f, E::SmokeSettle);
            }
            return;
        case Kind::Smack: return if_targeted(E::SmackStrike);
        case Kind::Dagger:
        case Kind::Siphon: return if_targeted(E::DaggerStrike);
        case Kind::Grapple:
            if (!first.hit) return;
            // The hook bites when it struck something, or when the attacking robot itself was
            // drawn along by a dash.
            if (first.targeted || (first.hit->dashed && first.hit->attacker.is_robot())) add(impact, E::GrappleBite);
            // The reel sound has a fixed place on the staging clock and does not move with impact.
            if (first.hit->dashed || first.hit->pulled) add(0.54f, E::GrappleReel);
            return;
        case Kind::Boulder:
            if (!first.reaches) return;
            // A struck target and a boulder that comes to rest can both sound for one throw. The
            // falling sound is the remaining case, with no boulder left and nothing struck, and it
            // depends on the tile where the throw ended.
            if_targeted(E::BoulderStrike);
            if (first.hit->boulder)
                add(volley.boulder_rests(*first.hit), E::BoulderLand);
            else if (!first.targeted)
                add(impact, fall_sound(state.match.tile(first.hit->target.x, first.hit->target.y)));
            return;
        case Kind::Laser:
            // One cue however many strikes there are, and it needs no struck target.
            if (any_hit([](const AttackEvent&) { return true; })) add(impact, E::LaserStrike);
            return;
        case Kind::Freeze:
        case Kind::FrostCannon: return if_targeted(E::FreezeStrike);
        case Kind::Storm: return if_reaches(E::StormStrike);
        case Kind::Fireball: return if_targeted(E::FireballStrike);
        case Kind::Flamethrower:
            if (any_hit([](const AttackEvent&) { return true; })) add(impact, E::FireballStrike);
            return;
        case Kind::Berserker: return if_targeted(E::BerserkerStrike);
        case Kind::Scythe:
            if (any_hit([](const AttackEvent& s) { return s.struck.has_value(); })) add(impact, E::BerserkerStrike);
            return;
        case Kind::Taser: return if_targeted(E::TaserStrike);
        case Kind::CarePackage:
            if (!first.hit) return;
            // The landing comes before the impact and the pickup after it: an impact at 1.0 s
            // gives 0.48 s and 1.1 s. A package that mended nobody gets the landing sound alone.
            if (first.hit->mended || first.hit->package) add(impact - 0.52f, E::CarePackageLand);
            if (first.hit->mended) {
                add(impact + 0.1f, E::CarePackagePickup);
                // A cleared debuff sounds together with the pickup. They are different effects, so
                // the duplicate check in play_effects keeps both.
                if (first.hit->mended->debuff_cleared == rules::Debuff::Frozen) add(impact + 0.1f, E::FrozenCleared);
                if (first.hit->mended->debuff_cleared == rules::Debuff::Paralyzed)
                    add(impact + 0.1f, E::ParalyzedCleared);
            }
            return;
        case Kind::LavaBomb: return if_reaches(E::LavaBombBlast);
        case Kind::IceBomb: return if_reaches(E::IceBombBlast);
        case Kind::ShieldMortar:
            if (!first.reaches) return;
            // A shielded ally takes precedence over the blast, so one shot never gives both
            // sounds.
            if (first.hit->shielded_ally)
                add(impact, E::ShieldUp);
            else
                if_targeted(E::ShellBlast);
            return;
        case Kind::Barricade:
            // Each boulder lands at its own rest time, while the strike sound is added once for
            // the whole volley.
            for (const auto& [i, s] : present())
                if (s->boulder) add(volley.boulder_rests(*s), E::BoulderLand);
            if (any_hit([](const AttackEvent& s) { return s.struck.has_value(); })) add(impact, E::BoulderStrike);
            return;
        case Kind::Crossbow: return if_reaches(E::CrossbowStrike);
        case Kind::Sniper: return if_reaches(E::SniperStrike);
        case Kind::DualCannon:
            // Two hits add two cues with the same time and effect, which play_effects turns into a
            // single sound.
            for (const auto& [i, s] : present())
                if (s->struck) add(impact, E::ShellBlast);
            return;
        case Kind::WindTunnel: {
            // The gusts follow the performer's release moment instead of the impact, and play
            // whether or not anything was hit. A second gust comes half a second after the first.
            const float release = zorv_art::motion::Performer::from(volley.kind).release_seconds();
            add(release, E::WindGust);
            if (volley.gale && volley.gale->second_gust) add(release + 0.5f, E::WindGust);
            return;
        }
        case Kind::Toss:
            // A unit that was pushed off gets no landing sound, even though a throw target is
            // recorded.
            if (first.hit && first.hit->thrown_to && !first.hit->pushed_off) add(kTossLands, E::TossLand);
            return;
        case Kind::ChainLightning: {
            // Offsets that already have a leap cue. Strikes sharing an offset belong to the same
            // moment and sound once: offsets 0, 0.2, 0.2 and 0.4 give leaps at impact plus 0.2 and
            // impact plus 0.4.
            std::vector<float> leaps;
            for (const auto& [i, s] : present()) {
                const float x = volley.offset(i);
                if (x == 0.0f) {
                    // Offset zero is the opening blow. It sounds like a taser strike, and stays
                    // silent when it struck nothing or only terrain.
                    if (s->struck && s->struck->variant != Piece::Terrain) add(impact, E::TaserStrike);
                } else if (std::ranges::find(leaps, x) == leaps.end()) {
                    leaps.push_back(x);
                    add(impact + x, E::ChainLightningLeap);
                }
            }
            return;
        }
        case Kind::Yoyo:
            // Each hit keeps its own offset, so hits at different offsets are heard separately.
            for (const auto& [i, s] : present())
                if (s->struck) add(impact + volley.offset(i), E::YoyoStrike);
            return;
        default:
            return;  // punch, cannon, air, sword, push, shield, torch, ram, shockwave, swap
    }
}

// Collects everything one volley can sound: the attack at the performer's sound moment, the strike
// at impact, then whatever hit_cues adds for the hits.
void volley_cues(const State& state, const combat::Volley& volley, std::vector<Cue>& out) {
    const float impact = combat::impact_seconds(volley.kind);
    out.push_back({zorv_art::motion::Performer::from(volley.kind).sound_seconds(), attack_effect(volley.kind)});
    const FirstHit first = first_hit(volley);
    // The kind value selects the branch before either cast, so the creature cast never sees a
    // value below kKinds and the robot cast never sees one at or above it.
    if (is_creature(volley.kind))
        creature_strike(static_cast<rules::CreatureKind>(volley.kind.value - rules::kKinds), first, impact, out);
    else
        robot_strike(state, volley, static_cast<Kind>(volley.kind.value), first, impact, out);
    hit_cues(state, volley, out);
}

// A squad reached the score to win in this step, from below it in the step-start copy.
bool wins_on_points(const State& state) {
    const rules::Match& live = state.match;
    // Without a score goal, or without a step-start copy to compare with, no win can be recognised
    // and the ordinary point sound is used.
    if (!live.settings.score_to_win || !state.step_start) return false;
    const std::uint32_t goal = *live.settings.score_to_win;
    // A squad with no entry in scores counts as zero. With a goal of 10, going from 9 to 11 is a
    // win in this step, while a squad that already had 10 at the step's start is not.
    const auto score = [](const rules::Match& m, std::size_t squad) {
        return squad < m.scores.size() ? m.scores[squad] : 0u;
    };
    for (std::size_t squad = 0; squad < live.turns.size(); ++squad)
        if (score(live, squad) >= goal && score(*state.step_start, squad) < goal) return true;
    return false;
}

// Every burn gives a tick plus a sound for its outcome, all at the same moment, so several burns
// of one sort are heard as one. The point sound follows at 0.75 s to leave the burns room, or at
// 0.12 s when nothing burned.
void round_end_cues(const State& state, const rules::RoundEndEvent& event, std::vector<Cue>& out) {
    constexpr float kBurns = 0.3f;
    for (const rules::BurnRecord& burn : event.burns) {
        out.push_back({kBurns, E::BurnTick});
        Effect effect = burn.destroyed ? E::RobotDestroyed : E::RobotDamage;
        // The shield is tested first and overrides both the unit's kind and the destroyed flag.
        if (burn.shielded) {
            effect = E::ShieldBlock;
        } else if (!burn.unit.is_robot()) {
            // The creature's kind is read from the live match by index, also when the burn
            // destroyed it.
            const CreatureSounds& sounds = creature_sounds(state.match.creature(burn.unit.index).kind);
            effect = burn.destroyed ? sounds.destroyed : sounds.damage;
        }
        out.push_back({kBurns, effect});
    }
    if (event.scorers.empty()) return;
    out.push_back({event.burns.empty() ? 0.12f : 0.75f, wins_on_points(state) ? E::AreaPointWin : E::AreaPoint});
}

}  // namespace

// The remainder keeps the index inside the table, so a value equal to the table's size reads the
// first row. The reference points into a constant table and stays valid for the whole run.
const CreatureSounds& creature_sounds(rules::CreatureKind kind) {
    return kCreatures[static_cast<std::size_t>(kind) % kCreatures.size()];
}

// The robot table is indexed without a remainder, which holds because creature values have already
// been sent the other way.
Effect attack_effect(rules::UnitKind kind) {
    if (is_creature(kind)) return creature_sounds(static_cast<rules::CreatureKind>(kind.value - rules::kKinds)).attack;
    return kRobotAttacks[kind.value];
}

// Rebuilds the full cue list from the state on each call and keeps nothing between calls. A volley
// takes precedence over a round end, and with neither the list is empty.
std::vector<Cue> timeline(const State& state) {
    std::vector<Cue> out;
    if (state.volley)
        volley_cues(state, *state.volley, out);
    else if (state.round_end)
        round_end_cues(state, *state.round_end, out);
    return out;
}

// Runs repeatedly and plays the cues whose time lies after the previous clock reading and not
// after the present one. With readings of 0.28 and then 0.31, a cue at 0.30 plays now and falls
// outside the next window, so it is not repeated.
void play_effects(engine::Commands commands, engine::Res<Sounds> sounds, engine::Res<State> state,
                  engine::Res<title::Screen> page, engine::Res<Mixer> mixer, engine::Local<Cues> cues,
                  engine::Local<UpgradeAnswered> upgrade) {
    const bool muffled = muffles(*page);
    // A purchase is recognised by its time, which is remembered once answered, so the sound does
    // not repeat while the same purchase stays in the state.
    if (state->confirmed_purchase && upgrade->time != state->confirmed_purchase->time) {
        upgrade->time = state->confirmed_purchase->time;
        play_effect(commands, *sounds, *mixer, E::Upgrade, muffled);
    }
    const float t = combat::clock(*state);
    // A different volley or round end starts a new staging, and so does a clock that has moved
    // backwards, as when the same one is shown again. Starting from -1 lets a cue at exactly 0
    // pass the strict lower bound.
    if (state->volley != cues->volley || state->round_end != cues->round_end || cues->previous > t) {
        cues->volley = state->volley;
        cues->round_end = state->round_end;
        cues->previous = -1.0f;
    }
    // Kept across stagings: only a repair unlike the last one answered plays again.
    if (state->repair && state->repair != cues->repair) {
        cues->repair = state->repair;
        play_effect(commands, *sounds, *mixer, E::Repair, muffled);
    }
    // Stores the present reading for the next run and hands back the old one as the lower bound of
    // this window.
    const float previous = std::exchange(cues->previous, t);
    std::vector<Effect> played;
    for (const Cue& cue : timeline(*state)) {
        if (!(previous < cue.time && cue.time <= t)) continue;
        // Within one run an effect sounds once, whatever the number of cues: three burns add three
        // ticks at 0.3 s but play one. The list is local, so the same effect can sound again in a
        // later run.
        if (std::ranges::find(played, cue.effect) != played.end()) continue;
        played.push_back(cue.effect);
        play_effect(commands, *sounds, *mixer, cue.effect, muffled);
    }
}

}  // namespace zorv_game::screen::audio
