/*
 * Works out what the screen shows at each instant of a step while its blows are still playing out.
 * The match in the state already holds the finished result, so the functions here roll parts of it
 * back: they read the step clock, compare it with the volley's landing times or the fixed beats of
 * a round end or repair, and then undo whatever has not yet happened. Older values come from the
 * optional snapshot taken at the step's start, or are rebuilt by adding pending damage to the
 * final health. Nothing is written back to the state, so the functions may be called in any order,
 * but the thresholds they share must stay in step.
 */
#include "zorv_game/screen/combat/staged.hpp"

#include <algorithm>

namespace zorv_game::screen::combat {

namespace {

using rules::Unit;

// Null when the step has no snapshot, so callers test it before rolling anything back. Otherwise
// it points into the state and lasts no longer than that snapshot does.
const rules::Match* before_of(const State& state) { return state.step_start ? &*state.step_start : nullptr; }

// The brace lists fill the result by position, so both branches must keep the same order: buff,
// debuff, burn team, buff rounds, debuff rounds.
Statuses statuses_of(const rules::Match& m, Unit unit) {
    if (unit.is_robot()) {
        const rules::Bot& b = m.robot(unit.index);
        return {b.buff, b.debuff, b.burn_team, b.buff_rounds, b.debuff_rounds};
    }
    const rules::Creature& c = m.creature(unit.index);
    return {c.buff, c.debuff, c.burn_team, c.buff_rounds, c.debuff_rounds};
}

// Empty for a unit that is dead or off the board. A creature needs both a position and health
// above zero, as a dead one may still carry its last position.
std::optional<Pos> position_of(const rules::Match& m, Unit unit) {
    if (unit.is_robot()) {
        const rules::Bot& b = m.robot(unit.index);
        return b.living() ? b.position : std::nullopt;
    }
    const rules::Creature& c = m.creature(unit.index);
    return c.position && c.hp > 0 ? c.position : std::nullopt;
}

bool frozen_in(const rules::Match& m, const Piece& piece) {
    const auto unit = strike::unit_of(piece);
    return unit && statuses_of(m, *unit).debuff == rules::Debuff::Frozen;
}

// The damage of every present strike on the piece, those still to land only when asked.
std::int32_t damage_on(const Volley& v, const Piece& piece, std::optional<float> landing_after) {
    std::int32_t total = 0;
    const float impact = v.blows_land();
    for (std::size_t i = 0; i < v.strikes.size(); ++i) {
        if (!v.strikes[i]) continue;
        // Strictly later than the given time, so a strike landing exactly then counts as landed,
        // matching the <= tests elsewhere. With final health 2 and two strikes of 1 damage, the
        // unit shows 4 before either lands, 3 between them and 2 at the end.
        if (landing_after && !(impact + v.offset(i) > *landing_after)) continue;
        if (const auto hit = strike::struck(*v.strikes[i], piece)) total += hit->damage;
    }
    return total;
}

}  // namespace

float clock(const State& state) { return state.step_timer.elapsed_secs(); }

// Without a volley nothing lands, so the answer is false rather than true.
bool landed(const State& state, const Piece& piece) {
    return state.volley && state.volley->lands_on(piece) <= clock(state);
}

bool impact_reached(const State& state) { return state.volley && state.volley->blows_land() <= clock(state); }

// Counts the beats of the step that the clock has reached, so the result only rises while the
// clock runs forward on an unchanged step.
std::uint32_t moments_passed(const State& state) {
    const float k = clock(state);
    if (!state.volley) {
        if (!state.round_end) return 0;
        const bool hits = !state.round_end->burns.empty();
        // With burns the beats fall at 0.3 and 0.85 seconds; without them the first counts from
        // the start and the second comes at 0.22. At 0.5 seconds that gives 1 with burns and 2
        // without. staged_score changes the score at these same times, so alter both together.
        return (hits ? (k >= 0.3f ? 1u : 0u) : 1u) + (hits ? (k >= 0.85f ? 1u : 0u) : (k >= 0.22f ? 1u : 0u));
    }
    const Volley& v = *state.volley;
    const float impact = v.blows_land();
    // The 0.125 matches the delay staged_tile gives to a tile cracked by a piercing shot.
    const float lead = v.pierces() ? 0.125f : v.spread();
    std::uint32_t n = 0;
    if (v.strikes_itself() && lead + impact + 0.16f <= k) ++n;
    if (impact <= k) ++n;
    std::vector<float> moments;
    for (std::size_t i = 0; i < v.strikes.size(); ++i) {
        // A strike with no offset lands at the impact itself, which is already counted above.
        if (!v.strikes[i] || !(v.offset(i) > 0.0f)) continue;
        const float m = v.offset(i) + impact;
        // Strikes sharing an offset make one beat. Exact float comparison is enough, since equal
        // offsets added to the same impact give the same value. With impact 0.5 and offsets 0, 0.2
        // and 0.2, the loop leaves one moment near 0.7.
        if (std::find(moments.begin(), moments.end(), m) == moments.end()) moments.push_back(m);
    }
    // Only when no strike has its own offset does the lead stand in as one later beat, and a lead
    // of zero adds none because it would repeat the impact.
    if (!moments.empty()) {
        n += static_cast<std::uint32_t>(std::count_if(moments.begin(), moments.end(), [&](float m) { return m <= k; }));
    } else if (const float m = lead + impact; m > impact && m <= k) {
        ++n;
    }
    return n;
}

// Pairs each unit being frozen with the time its freeze starts. A target whose old ice breaks
// first starts 0.12 seconds after its landing, which leaves room for the shattering.
std::vector<std::pair<Unit, float>> freezing_at(const State& state) {
    std::vector<std::pair<Unit, float>> out;
    if (!state.volley) return out;
    const Volley& v = *state.volley;
    for (const auto& s : v.strikes) {
        if (!s) continue;
        if (strike::freezes_target(*s) && s->struck)
            if (const auto unit = strike::unit_of(*s->struck))
                out.emplace_back(*unit, v.lands_on(*s->struck) + (strike::target_ice_shatters(*s) ? 0.12f : 0.0f));
        // Held cells name places, not units, so the unit is looked up in the finished match, and
        // an empty cell adds nothing.
        for (const auto& cell : strike::held_cells(*s))
            if (cell)
                if (const auto unit = state.match.unit_at(cell->x, cell->y)) out.emplace_back(*unit, v.blows_land());
    }
    return out;
}

// Lists units whose ice breaks, with the time of each break. A unit hit by several strikes can
// appear more than once.
std::vector<std::pair<Piece, float>> shattered_at(const State& state) {
    std::vector<std::pair<Piece, float>> out;
    if (!state.volley) return out;
    const Volley& v = *state.volley;
    const rules::Match* before = before_of(state);
    for (const auto& s : v.strikes) {
        if (!s) continue;
        if (s->struck && strike::unit_of(*s->struck) && strike::target_ice_shatters(*s))
            out.emplace_back(*s->struck, v.lands_on(*s->struck));
        if (s->collided && strike::unit_of(*s->collided) && strike::blocker_ice_shatters(*s))
            out.emplace_back(*s->collided, v.lands_on(*s->collided));
        // A neighbour's hit says only that it was shielded. Whether ice or a shield took it
        // depends on the unit having been frozen at the step's start, so without the snapshot
        // neighbours are left out.
        if (!before) continue;
        for (const rules::SideArc& arc : strike::neighbours(*s))
            if (arc.arc.hit.shielded && strike::unit_of(arc.arc.piece) && frozen_in(*before, arc.arc.piece))
                out.emplace_back(arc.arc.piece, v.lands_on(arc.arc.piece));
    }
    return out;
}

std::vector<Piece> shattered(const State& state) {
    std::vector<Piece> out;
    for (const auto& [piece, at] : shattered_at(state)) out.push_back(piece);
    return out;
}

// Starts from the final statuses and undoes them in turn: round-end burns, then a repair, then the
// volley. A unit the volley has already reached keeps its final statuses apart from a fresh
// freeze.
Statuses staged_statuses(const State& state, Unit unit) {
    const float k = clock(state);
    Statuses shown = statuses_of(state.match, unit);
    if (state.round_end && !state.round_end->burns.empty() && k < 0.3f)
        for (const rules::BurnRecord& burn : state.round_end->burns)
            if (burn.unit == unit && burn.shielded) shown.buff = rules::Buff::Shield;
    // For the first 0.35 seconds the repaired robot still shows what the repair is removing, and a
    // cleared debuff takes precedence over a cleared burn.
    if (state.repair && unit.is_robot() && state.repair->robot == unit.index && k < 0.35f) {
        if (state.repair->debuff_cleared)
            shown.debuff = state.repair->debuff_cleared;
        else if (state.repair->burn_cleared)
            shown.debuff = rules::Debuff::Burn;
    }
    if (!state.volley) return shown;
    const Volley& v = *state.volley;
    const Piece piece = strike::piece_of(unit);
    if (v.lands_on(piece) <= k) {
        // The debuff stays hidden until 0.36 seconds after the freeze starts. A freeze starting at
        // 1.0 shows from 1.36, or from 1.48 when old ice had to shatter first.
        for (const auto& [frozen, at] : freezing_at(state))
            if (frozen == unit && at + 0.36f > k) shown.debuff.reset();
        return shown;
    }
    const rules::Match* before = before_of(state);
    // The buff is not taken from the snapshot here; the loop below settles it strike by strike.
    if (before) {
        const Statuses old = statuses_of(*before, unit);
        shown.burn_team = old.burn_team;
        shown.debuff = old.debuff;
        shown.debuff_rounds = old.debuff_rounds;
    }
    for (const auto& s : v.strikes) {
        if (!s) continue;
        const bool target = strike::targets(*s, piece);
        // Carries the buff on from the previous strike, so the order of strikes matters.
        std::optional<rules::Buff> working = shown.buff;
        if (strike::before_buff(*s) && target && before) working = statuses_of(*before, unit).buff;
        // A buff this strike grants or marks must not show before it lands, so these cases clear
        // it, and the first match wins.
        if (target && strike::grants_target_buff(*s))
            shown.buff.reset();
        else if (strike::attacker(*s) == piece && strike::grants_attacker_shield(*s))
            shown.buff.reset();
        else if (target && strike::marks_target(*s))
            shown.buff.reset();
        else
            shown.buff = working;
        // A shield used up by this strike is gone from the final match, so it is put back until
        // the landing. Hits taken by ice are excluded, as there was no shield to restore.
        bool absorbs = (target && strike::target_absorbs(*s) && !strike::target_ice_shatters(*s)) ||
                       (strike::blocks(*s, piece) && strike::blocker_absorbs(*s) && !strike::blocker_ice_shatters(*s)) ||
                       (s->pierced && s->pierced->piece == piece && s->pierced->hit.shielded);
        for (const rules::SideArc& arc : strike::neighbours(*s))
            if (arc.arc.piece == piece && arc.arc.hit.shielded && !(before && frozen_in(*before, piece))) absorbs = true;
        // Runs after the clearing above, so an absorbed hit shows a shield even where the same
        // strike also grants a buff.
        if (absorbs) shown.buff = rules::Buff::Shield;
    }
    return shown;
}

// Returns an altered copy. Statuses change when the blow reaches this robot, whereas the flag and
// payload change for everyone at the volley's impact.
rules::Bot staged_bot(const State& state, std::size_t robot) {
    rules::Bot bot = state.match.robot(robot);
    const Statuses shown = staged_statuses(state, Unit::robot(robot));
    bot.buff = shown.buff;
    bot.debuff = shown.debuff;
    bot.burn_team = shown.burn_team;
    bot.buff_rounds = shown.buff_rounds;
    bot.debuff_rounds = shown.debuff_rounds;
    if (const rules::Match* before = before_of(state); before && state.volley && clock(state) < state.volley->blows_land()) {
        const rules::Bot& old = before->robot(robot);
        bot.flag = old.flag;
        bot.payload = old.payload;
    }
    return bot;
}

// Gives the tile and health to draw for a unit the step touches, and nothing for one it leaves
// alone. The checks run in priority order: repair, burn, the attacker's own movement, then being
// hit.
std::optional<Shown> staged_target(const State& state, Unit unit) {
    const float k = clock(state);
    const std::int32_t health = state.match.hp(unit);
    if (state.repair && unit.is_robot() && state.repair->robot == unit.index)
        return Shown{state.repair->tile, health - (state.repair->healed && k < 0.35f ? 1 : 0)};
    if (state.round_end)
        for (const rules::BurnRecord& burn : state.round_end->burns)
            if (burn.unit == unit) return Shown{burn.tile, k < 0.3f && !burn.shielded ? health + burn.damage : health};
    if (!state.volley || state.volley->strikes.empty()) return std::nullopt;
    const Volley& v = *state.volley;
    const Piece piece = strike::piece_of(unit);
    // An attacker that moves along its lane is drawn where it started. For a swap this lasts only
    // until impact, after which the later checks decide.
    if (const auto lane = v.lane(); lane && unit == v.attacker) {
        if (const auto& from = strike::dashed_from(*lane)) return Shown{*from, health};
        if (strike::charges(*lane)) return Shown{strike::start(*lane), health};
        if (strike::swaps(*lane) && k < v.blows_land()) return Shown{strike::start(*lane), health};
    }
    std::optional<rules::PieceHit> hit;
    for (const auto& s : v.strikes)
        if (s && (hit = strike::struck(*s, piece))) break;
    if (!hit) return std::nullopt;
    // Once landed, the unit is drawn at its live position, or where it sinks if it has none, or
    // else on the tile where it was hit. Strikes still to come are added back to its health.
    if (v.lands_on(piece) <= k) {
        Pos cell = hit->tile;
        if (const auto at = position_of(state.match, unit))
            cell = *at;
        else if (const auto sink = sinking_in(state.match, v, piece))
            cell = sink->cell;
        return Shown{cell, health + damage_on(v, piece, k)};
    }
    const rules::Match* before = before_of(state);
    // A unit about to sink takes its health from the snapshot, because the fall can cost more than
    // the hits' damage accounts for.
    if (before && sinking_in(state.match, v, piece)) return Shown{hit->tile, before->hp(unit)};
    return Shown{hit->tile, health + damage_on(v, piece, std::nullopt)};
}

rules::Tile staged_tile(const State& state, std::int8_t x, std::int8_t y) {
    const rules::Tile live = state.match.tile(x, y);
    if (!state.volley) return live;
    const Volley& v = *state.volley;
    const float k = clock(state);
    const rules::Match* before = before_of(state);
    const Pos cell{x, y};
    // Only the variant is rolled back; the team is the live one throughout.
    const auto shown = [&](rules::Tile::Variant variant) { return rules::Tile{variant, live.team}; };
    // The first strike with something to undo on this cell returns at once, so earlier strikes
    // take precedence.
    for (std::size_t i = 0; i < v.strikes.size(); ++i) {
        if (!v.strikes[i]) continue;
        const AttackEvent& s = *v.strikes[i];
        const float t = v.blows_land() + v.offset(i);
        if (t > k)
            for (const auto& cracked : s.cracked_tiles())
                if (cracked == cell) return shown(rules::Tile::Ice);
        if (strike::tile_change(s) && cell == strike::end(s) && t + 0.25714287f > k && before)
            return shown(before->tile(x, y).variant);
        if (t > k) {
            if (strike::freezes_beyond(s) && strike::beyond(s) == cell) return shown(rules::Tile::Water);
            for (const auto& water : strike::frozen_water(s))
                if (water == cell) return shown(rules::Tile::Water);
        }
        if (t + 0.125f > k && s.pierced && s.pierced->hit.cracked && s.pierced->tile == cell)
            return shown(rules::Tile::Ice);
    }
    return live;
}

std::vector<rules::Item> staged_items(const State& state) {
    const rules::Match* before = before_of(state);
    if (state.volley && before && clock(state) < state.volley->blows_land()) return before->items;
    return state.match.items;
}

// A team with no entry in the scores counts as zero.
std::uint32_t staged_score(const State& state, rules::Team squad) {
    const auto score = [&](const rules::Match& m) { return squad < m.scores.size() ? m.scores[squad] : 0u; };
    const float k = clock(state);
    const rules::Match* before = before_of(state);
    if (state.round_end && before) {
        const bool hits = !state.round_end->burns.empty();
        if (hits && k < 0.3f) return score(*before);
        if (hits ? k < 0.85f : k < 0.22f) {
            const auto scored = static_cast<std::uint32_t>(std::count_if(
                state.round_end->scorers.begin(), state.round_end->scorers.end(), [&](const rules::Scorer& s) {
                    return s.robot < state.match.robots.size() && state.match.robots[s.robot].team == squad;
                }));
            const std::uint32_t live = score(state.match);
            // Takes the round-end scorers back off at one point each: a live score of 5 with two
            // scorers shows 3. The guard stops the unsigned subtraction from wrapping.
            return live > scored ? live - scored : 0;
        }
        return score(state.match);
    }
    if (state.volley && before && k < state.volley->blows_land()) return score(*before);
    return score(state.match);
}

std::vector<rules::TileEffect> staged_effects(const State& state) {
    const rules::Match* before = before_of(state);
    // A round end without a volley shows the snapshot's effects throughout, whatever the clock
    // says.
    if (before && ((state.volley && clock(state) < state.volley->blows_land()) || (!state.volley && state.round_end)))
        return before->effects;
    return state.match.effects;
}

std::vector<StagedTerrain> staged_terrain(const State& state) {
    std::vector<StagedTerrain> shown;
    // The position goes in twice: the cell where the piece is drawn and the place it had before
    // any strike. They differ only for pieces moved below.
    for (const rules::Terrain& t : state.match.terrain) shown.push_back({t.kind, t.pos, t.hp, t.pos});
    if (!state.volley) return shown;
    const Volley& v = *state.volley;
    const float k = clock(state);
    for (const auto& s : v.strikes)
        if (s && strike::boulder_rest(*s) && k < v.boulder_rests(*s))
            std::erase_if(shown, [&](const StagedTerrain& t) { return t.cell == *strike::boulder_rest(*s); });
    std::vector<Piece> done;
    const auto touch = [&](const Piece& piece) {
        if (piece.variant != Piece::Terrain) return;
        // Several strikes can name one piece. Handling it twice would add its pending damage again
        // or leave a second entry.
        if (std::find(done.begin(), done.end(), piece) != done.end()) return;
        done.push_back(piece);
        for (const auto& s : v.strikes) {
            if (!s) continue;
            const auto hit = strike::struck(*s, piece);
            if (!hit) continue;
            const Pos at = settled(*s, piece, hit->tile);
            // Terrain missing from the final match was destroyed, so its health starts at zero.
            // Before landing, a piece destroyed by 2 damage is drawn with 0 + 2 = 2.
            std::int32_t health = 0;
            if (const auto it = std::find_if(shown.begin(), shown.end(), [&](const StagedTerrain& t) { return t.cell == at; });
                it != shown.end()) {
                health = it->health;
                shown.erase(it);
            }
            if (v.lands_on(piece) <= k)
                shown.push_back({piece.terrain, at, health, piece.pos});
            else
                shown.push_back({piece.terrain, piece.pos, health + damage_on(v, piece, std::nullopt), piece.pos});
            return;
        }
    };
    for (const auto& s : v.strikes) {
        if (!s) continue;
        if (s->struck) touch(*s->struck);
        if (s->collided) touch(*s->collided);
        if (s->pierced) touch(s->pierced->piece);
        for (const auto& arc : s->arcs)
            if (arc) touch(arc->piece);
    }
    return shown;
}

// Keeps a robot on screen until impact when it dies in this step and its team's tower has fallen,
// using its old tile and health.
std::optional<Shown> toppled(const State& state, std::size_t robot) {
    const rules::Match* before = before_of(state);
    if (!state.volley || !before || clock(state) >= state.volley->blows_land()) return std::nullopt;
    const rules::Bot& old = before->robot(robot);
    const rules::Bot& now = state.match.robot(robot);
    if (old.living() && !now.living() && state.match.tower_fallen(now.team)) return Shown{*old.position, old.hp};
    return std::nullopt;
}

// Three answers: empty when the piece does not sink, true for the abyss and false for another
// sinking tile. Testing the optional alone tells only whether it sinks.
std::optional<bool> sink(const State& state, const Piece& piece) {
    if (!state.volley) return std::nullopt;
    const auto sinking = sinking_in(state.match, *state.volley, piece);
    if (!sinking) return std::nullopt;
    return sinking->tile.variant == rules::Tile::Abyss;
}

// Looks for terrain in the finished match on the tile where the piece settles, so a piece the
// strike did not hit gives false.
bool still_standing(const State& state, const AttackEvent& s, const Piece& piece) {
    const auto hit = strike::struck(s, piece);
    if (!hit) return false;
    const Pos at = settled(s, piece, hit->tile);
    return state.match.terrain_at(at.x, at.y).has_value();
}

}  // namespace zorv_game::screen::combat
