// Hit by hit: the direct cues of what the blow did, then its sub-list (blocks, pickups,
// cracks, shoves, sinking) and its damage list (one damage or destroyed sound per struck unit).

#include <algorithm>

#include "hits.hpp"
#include "zorv_game/screen/combat/staged.hpp"

namespace zorv_game::screen::audio {

namespace {

using E = Effect;
using rules::AttackEvent;
using rules::Piece;
using rules::Tile;

// What a unit sinks into once the volley has played out. The board may report any tile that
// is not ground; only these four swallow a unit, so anything else counts as not sinking.
std::optional<Tile::Variant> sinks(const State& state, const combat::Volley& volley, const Piece& piece) {
    const auto into = combat::sinking_in(state.match, volley, piece);
    if (!into) return std::nullopt;
    switch (into->tile.variant) {
        case Tile::Water:
        case Tile::Lava:
        case Tile::Ice:
        case Tile::Abyss:
            return into->tile.variant;
        default:
            return std::nullopt;
    }
}

// The default stands for the abyss: sinks lets through four tiles, and the other three have cases
// here.
Effect sink_sound(Tile::Variant tile, const Piece& piece) {
    switch (tile) {
        case Tile::Water:
            return piece.variant == Piece::Creature ? E::Drown : E::Splash;
        case Tile::Lava:
            return E::LavaBurn;
        case Tile::Ice:
            return E::IceFreeze;
        default:
            return E::AbyssFall;
    }
}

// Takes a range of optionals and tells whether at least one holds a value.
bool any(const auto& cells) {
    return std::ranges::any_of(cells, [](const auto& c) { return c.has_value(); });
}

// One present strike with its timing. It keeps references to the state, the volley and the strike,
// so it must not outlive them; hit_cues makes one per loop turn.
struct Hit {
    const State& state;
    const combat::Volley& volley;
    const AttackEvent& s;
    std::size_t n;  // among the present strikes
    float impact;   // I
    float at;       // T
    bool delayed;   // the hit has a delay count or the volley a gale

    Piece attacker() const { return combat::strike::attacker(s); }

    // Cues here are timed from impact, the volley's common landing time, from lands_on, or at a
    // fixed moment, and not from at. A strike's own offset therefore doesn't move them.
    void direct(std::vector<Cue>& out) const {
        const auto add = [&](float time, Effect effect) { out.push_back({time, effect}); };
        // kind is compared with a creature kind only once the creature flag is set, as the number
        // alone does not say which sort of attacker it belongs to.
        const bool wisp =
            s.attacker_kind.creature && s.attacker_kind.kind == static_cast<std::uint8_t>(rules::CreatureKind::FrostWisp);
        if (s.actions_turned) add(impact + 0.06f, E::SmackFlip);
        if (s.actions_cancelled && !wisp) add(impact + 0.06f, E::SmackDisarm);
        // Starts 0.16 before the recoil lands on the attacker, ahead of the damage sound that
        // damage_list may add for it.
        if (s.recoil > 0) add(volley.lands_on(attacker()) - 0.16f, E::ShardbackStrikeBack);
        if (s.pulled && !s.attacker.is_robot()) add(0.46f, E::RiftLurkerPull);
        if (s.laid && s.laid->kind == rules::EffectKind::Fire && any(s.laid->tiles)) add(impact, E::FireCatch);
        if (s.pierced) add(volley.lands_on(s.pierced->piece), E::NailStrike);
        if (!s.present_arcs().empty()) add(impact + 0.04f, E::TaserStrike);
        // The status cue plays for every hit that inflicts it, arc victim or not.
        if (s.debuff_applied == rules::Debuff::Frozen) add(impact + 0.08f, E::Frozen);
        if (s.debuff_applied == rules::Debuff::Paralyzed) add(impact + 0.08f, E::Paralyzed);
        if (any(s.frozen_around)) add(impact + 0.08f, E::Frozen);
        if (s.enraged) add(impact + 0.06f, E::AngryUp);
        if (s.tile_changed == Tile::Lava) add(impact, E::LavaForm);
        if (s.tile_changed == Tile::Ice) add(impact, E::IceForm);
    }

    // Expects a list holding only this hit's sub-list cues, because the splash check at the end
    // searches it.
    void sub_list(std::vector<Cue>& out) const {
        const auto add = [&](float time, Effect effect) { out.push_back({time, effect}); };
        // Broken ice replaces the block sound for the unit it covered. If the struck unit's ice
        // breaks while the collided one is merely shielded, both sounds play.
        if ((s.shielded && !s.ice_broken) || (s.collided_shielded && !s.collided_ice_broken)) add(at, E::ShieldBlock);
        if (s.ice_broken || s.collided_ice_broken) add(at, E::FrozenShatter);
        const std::vector<rules::SideArc> arcs = s.present_arcs();
        if (std::ranges::any_of(arcs, [](const rules::SideArc& a) { return a.arc.hit.shielded; })) {
            // An arc's broken ice is looked up in the list of shattered units, which is gathered
            // only when some arc was shielded.
            const std::vector<Piece> broken = combat::shattered(state);
            for (const rules::SideArc& a : arcs)
                if (a.arc.hit.shielded)
                    add(at, std::ranges::find(broken, a.arc.piece) != broken.end() ? E::FrozenShatter : E::ShieldBlock);
        }
        if (s.pierced && s.pierced->hit.shielded) add(volley.lands_on(s.pierced->piece), E::ShieldBlock);
        if (s.picked) add(at, pickup_effect(s.picked->kind));
        if (any(s.cracked_tiles())) add(at, E::IceCrack);
        if (s.wall_hit) add(at, E::BoulderDamage);
        // Shoved terrain that ends up sinking gets no scrape here; the loop below gives it a sink
        // sound instead.
        if ((s.pushed || s.pulled) && s.struck && s.struck->variant == Piece::Terrain && !sinks(state, volley, *s.struck))
            add(volley.settles(s, *s.struck) - 0.1f,
                s.struck->terrain.variant == rules::TerrainKind::IceBlock ? E::IceBlockShove : E::RockShove);
        const std::optional<Piece> landed = s.pierced ? std::optional(s.pierced->piece) : std::nullopt;
        // The attacker is included because it may sink too, with or without recoil.
        for (const std::optional<Piece>& unit : {s.struck, s.collided, landed, std::optional(attacker())}) {
            if (!unit) continue;
            const auto into = sinks(state, volley, *unit);
            if (!into) continue;
            // An attacker that sinks without recoil is timed by the hit itself. Other units, and a
            // recoiling attacker, wait until they settle, and are silent if no settling time is
            // given.
            const bool own = *unit == attacker() && s.recoil == 0;
            const std::optional<float> time = own ? std::optional(at) : volley.strike_settles(n, s, *unit);
            if (time) add(*time, sink_sound(*into, *unit));
        }
        // Covers a pushed robot now standing in water for which no splash was added above. Any
        // splash already in this list suppresses it, even one made by another unit.
        if (s.pushed && s.struck && s.struck->variant == Piece::Robot &&
            std::ranges::none_of(out, [](const Cue& c) { return c.effect == E::Splash; })) {
            const rules::Bot& bot = state.match.robot(s.struck->index);
            if (bot.position && state.match.tile(bot.position->x, bot.position->y).variant == Tile::Water)
                add(at, E::Splash);
        }
    }

    // Picks between damage and destruction by how the unit stands in the match state, not by the
    // size of the blow. Zero damage is silent, except for a robot sinking into lava, which is
    // tested first and counts as destroyed.
    std::optional<Effect> damage_sound(const Piece& unit, std::uint8_t damage, std::optional<Tile::Variant> into) const {
        switch (unit.variant) {
            case Piece::Robot: {
                if (into == Tile::Lava) return E::RobotDestroyed;
                if (damage == 0) return std::nullopt;
                return state.match.robot(unit.index).living() ? E::RobotDamage : E::RobotDestroyed;
            }
            case Piece::Terrain: {
                if (damage == 0) return std::nullopt;
                const bool stands = combat::still_standing(state, s, unit);
                switch (unit.terrain.variant) {
                    case rules::TerrainKind::IceBlock:
                        return stands ? E::IceBlockDamage : E::IceBlockDestroyed;
                    case rules::TerrainKind::VoidCrystal:
                        return stands ? E::VoidCrystalDamage : E::VoidCrystalDestroyed;
                    default:
                        return stands ? E::BoulderDamage : E::BoulderDestroyed;
                }
            }
            case Piece::Creature: {
                if (damage == 0) return std::nullopt;
                const rules::Creature& creature = state.match.creature(unit.index);
                const CreatureSounds& sounds = creature_sounds(creature.kind);
                // A creature must have both hit points and a position to count as alive; with 3 hp
                // but no position it gets the destroyed sound.
                return creature.hp > 0 && creature.position ? sounds.damage : sounds.destroyed;
            }
        }
        return std::nullopt;
    }

    void damage_list(std::vector<Cue>& out) const {
        std::vector<std::optional<Piece>> units{s.struck, s.collided};
        units.push_back(s.pierced ? std::optional(s.pierced->piece) : std::nullopt);
        // The attacker is listed only when it took recoil.
        if (s.recoil > 0) units.push_back(attacker());
        for (const rules::SideArc& a : s.present_arcs()) units.push_back(a.arc.piece);
        for (const std::optional<Piece>& unit : units) {
            if (!unit) continue;
            const std::optional<rules::PieceHit> struck = s.hit_on(*unit);
            if (!struck) continue;
            const auto into = sinks(state, volley, *unit);
            // A sinking creature, or anything falling into the abyss, is left with its sink sound
            // alone. A damaged robot in water keeps its damage sound as well.
            if (into && (unit->variant == Piece::Creature || *into == Tile::Abyss)) continue;
            const std::optional<Effect> effect = damage_sound(*unit, struck->damage, into);
            if (!effect) continue;
            // Delayed hits and gales use the strike's own time; otherwise the sound waits for the
            // blow to reach this unit.
            const Cue cue{delayed ? at : volley.lands_on(*unit), *effect};
            // Equal cues are merged: two boulders destroyed at the same moment give one sound,
            // while different landing times give two.
            if (std::ranges::find(out, cue) == out.end()) out.push_back(cue);
        }
    }
};

}  // namespace

// Appends to out strike by strike and does not sort by time, so a later entry may carry an earlier
// time.
void hit_cues(const State& state, const combat::Volley& volley, std::vector<Cue>& out) {
    const float impact = volley.blows_land();
    std::size_t n = 0;
    for (std::size_t i = 0; i < volley.strikes.size(); ++i) {
        if (!volley.strikes[i]) continue;
        // Two indices are at work. For strikes A, empty, B, the hit for B gets n = 1, yet its
        // offset and delay are read from slot 2.
        const Hit hit{state,  volley, *volley.strikes[i], n++, impact, impact + volley.offset(i),
                      volley.delay(i) > 0 || volley.gale.has_value()};
        hit.direct(out);
        // Separate lists keep the splash check and the merging of damage cues within one hit, so
        // an earlier hit's sounds can't silence this one's.
        std::vector<Cue> sub;
        hit.sub_list(sub);
        std::vector<Cue> damage;
        hit.damage_list(damage);
        out.insert(out.end(), sub.begin(), sub.end());
        out.insert(out.end(), damage.begin(), damage.end());
    }
}

}  // namespace zorv_game::screen::audio
