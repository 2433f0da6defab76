/*
 * Works out what a tile does to the unit on it: whether it kills, which debuff it sets or clears,
 * what a robot picks up or scores there, and what a robot leaves behind when it falls. Everything
 * acts on the shared Match, chiefly its items, effects and scores and the units' own fields. Each
 * time a flag changes hands, the old holder is cleared first, be it an entry in items or a robot's
 * flag field, and only then is the flag given to a robot, laid down or returned.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "board_reading.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {

using E = Effect::Variant;

// Water kills creatures but not robots. Hover spares a robot from lava and abyss, yet not from a
// drop past the edge, since the board test returns first.
bool Match::lethal_for(Unit unit, std::int8_t x, std::int8_t y) const {
    const Pos at{x, y};
    // A unit is never moved into a cliff wall; the strike code makes that a collision.
    if (!board::on_board(*this, at)) return board::is_drop(*this, at);
    const auto v = board::kind_at(*this, at);
    if (unit.is_robot()) return (v == Tile::Lava || v == Tile::Abyss) && !robot(unit.index).owns_effect(E::Hover);
    (void)creature(unit.index);
    return v == Tile::Water || v == Tile::Lava || v == Tile::Abyss;
}

namespace {

// Water puts out every debuff; fire lying first on the tile sets Burn.
template <class U>
void settle_on(const Match& m, U& u, Pos at, bool fireproof) {
    if (board::kind_at(m, at) == Tile::Variant::Water) {
        u.debuff.reset();
        u.debuff_rounds = 0;
        u.burn_team.reset();
        return;
    }
    // Only the first effect stored for the tile counts, so a fire listed behind another kind sets
    // nothing. Burn replaces whatever debuff was there and restarts its round count.
    const auto effect = std::ranges::find_if(m.effects, [at](const TileEffect& e) { return e.pos == at; });
    if (effect == m.effects.end() || effect->kind != EffectKind::Fire || fireproof) return;
    u.debuff = Debuff::Burn;
    u.debuff_rounds = 0;
    u.burn_team = effect->team;
}

}  // namespace

void Match::settle(Unit unit) {
    const auto position = board::unit_position(*this, unit);
    if (!position) return;
    if (unit.is_robot()) {
        Bot& bot = robot(unit.index);
        settle_on(*this, bot, *position, bot.owns_effect(E::Fireproof));
    } else {
        settle_on(*this, creature(unit.index), *position, false);
    }
}

Landing Match::arrive(std::size_t index) {
    Landing landing;
    Bot& bot = robot(index);
    if (!bot.position) return landing;
    const Pos at = *bot.position;

    if (const auto found = item_at(at.x, at.y)) {
        // Copied, because the erase below would leave a reference pointing at another item or past
        // the end.
        const Item item = items[*found];
        const bool flag = item.kind.variant == ItemKind::Flag;
        // A robot never picks up its own flag; at most it sends it home from a tile that isn't its
        // base.
        if (flag && item.kind.team == bot.team) {
            if (settings.step_resets_flag && flag_base(bot.team) != at) {
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(*found));
                return_flag(bot.team);
            }
        } else if (!(flag && bot.flag)) {
            // Reached by every other item except a second flag, which stays on the tile while the
            // robot already carries one.
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(*found));
            landing.picked = item;
            switch (item.kind.variant) {
                case ItemKind::Boots: ++bot.move_bonus; break;
                case ItemKind::Shield:
                    bot.buff = Buff::Shield;
                    bot.buff_rounds = 0;
                    break;
                case ItemKind::Flag: bot.flag = item.kind.team; break;
                case ItemKind::CarePackage: (void)mend(index, item.kind.heal, item.kind.shield); break;
                case ItemKind::Payload: bot.payload = true; break;
            }
        }
    }

    Bot& carrier = robot(index);
    // Runs after the pickup, so an enemy flag lying on the robot's own base is taken and captured
    // in one arrival.
    if (carrier.flag && flag_base(carrier.team) == at) {
        if (settings.flag_home_to_score && !flag_home(carrier.team)) return landing;
        if (carrier.team < scores.size()) ++scores[carrier.team];
        const Team captured = *carrier.flag;
        carrier.flag.reset();
        return_flag(captured);
        landing.captured = captured;
    }
    return landing;
}

void Match::fall(std::size_t index, std::optional<Pos> drop) {
    Bot& bot = robot(index);
    if (const auto carried = bot.flag) {
        bot.flag.reset();
        // The flag stays on the drop tile only if that is on the board, is ground, ice or a flag
        // base, and has no item yet; otherwise it goes straight home.
        const bool holds = drop && board::on_board(*this, *drop) &&
                           board::standable_for_fire(board::kind_at(*this, *drop)) && !item_at(drop->x, drop->y);
        if (holds) {
            std::optional<std::uint32_t> returns;
            // A flag dropped on its own base gets no return round, as it is already home.
            if (settings.flags_reset_with_time && flag_base(*carried) != drop)
                returns = round + settings.flag_reset_rounds;
            items.push_back(Item{ItemKind::flag(*carried), *drop, returns});
        } else {
            return_flag(*carried);
        }
    }
    Bot& after = robot(index);
    if (after.payload) {
        after.payload = false;
        drop_payload(drop);
    }
    Bot& faller = robot(index);
    faller.debuff.reset();
    faller.debuff_rounds = 0;
    faller.burn_team.reset();
    if (settings.respawns) faller.respawn_round = round + settings.respawn_rounds;
}

}  // namespace zorv_rules::rules
