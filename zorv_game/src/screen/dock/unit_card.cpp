/*
 * Builds the dock card for one robot or creature: a framed portrait, the name with its status
 * chips, the owner of a robot, a row of stat cells and, for a robot in deploy mode, its attack
 * text. unit_card lays out the boxes and hands a child spawner to portrait, statuses, owner_line
 * and stat_cells, which add their own nodes to it. The creature flag says which list the index
 * points into, so the two must be passed on together. State is only read here. Some values come
 * from the live match and others from the staged view in combat, which can lag behind it while an
 * event plays.
 */
#include "zorv_game/screen/dock/unit_card.hpp"

#include <fmt/format.h>

#include <array>
#include <optional>

#include "engine/check.hpp"
#include "zorv_game/screen/combat/staged.hpp"
#include "zorv_game/screen/dock/abilities.hpp"
#include "zorv_game/screen/dock/attack_text.hpp"
#include "zorv_game/screen/board/figures.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/core/names.hpp"

namespace zorv_game::screen::dock {
namespace {

namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;
using rules::Kind;

constexpr Color DESTROYED_CREATURE{0.93f, 0.55f, 0.5f, 1.0f};

// A creature kind's damage, push and reach cells; 0 for none.
struct CreatureCells {
    std::uint8_t damage, push, reach;
};
// Indexed by the numeric value of the creature kind, so the rows must stay in the enum's order.
// Row 2, {1, 1, 2}, shows attack 1, push 1 and REACH 2, while row 5, {0, 0, 1}, shows REACH 1
// alone.
constexpr std::array<CreatureCells, rules::kCreatureKinds> kCreatureCells{{
    {1, 0, 1}, {1, 0, 3}, {1, 1, 2}, {1, 0, 3}, {1, 0, 2}, {0, 0, 1},
    {1, 1, 1}, {1, 0, 2}, {0, 0, 3}, {1, 0, 2}, {0, 0, 3}, {1, 0, 0},
}};

// Creatures share one colour, so the index is looked up for a robot only, to find its team.
Color accent(const State& state, bool creature, std::size_t index) {
    return creature ? state.creature_color : squad_colour(state, state.match.robot(index).team);
}

ui::Node row(float gap) {
    ui::Node n;
    n.direction = engine::layout::FlexDirection::Row;
    n.align_items = engine::layout::Align::Center;
    n.column_gap = px(gap);
    return n;
}

// Without an image the cell is text alone, as for reach and attack pattern. The lambda captures
// the parameters by reference, so it relies on with_children running it before this function
// returns.
void cell(engine::ChildSpawner& parent, std::optional<ui::ImageId> image, std::string label, Color colour) {
    parent.spawn(row(4)).with_children([&](engine::ChildSpawner& inside) {
        if (image) icon(inside, *image, 14.0f);
        number(inside, label, 12.0f, colour);
    });
}

// The first rule that holds names the robot's state word.
std::optional<std::pair<std::string, Color>> robot_word(const State& state, std::size_t index) {
    const rules::Match& m = state.match;
    const rules::Bot& bot = m.robot(index);
    // Tested first so that a fallen robot gets its fallen status and can't also read as waiting to
    // deploy or idle.
    if (bot.hp == 0) return fallen_status(m, index);
    // For the selected robot a picked destination stands in for its position. The words below then
    // preview that square, and an undeployed robot with a destination no longer reads TO DEPLOY.
    const std::optional<rules::Pos> at = state.selected == index && state.destination ? state.destination : bot.position;
    if (!at) return std::pair{std::string("TO DEPLOY"), READY_GREEN};
    if (const auto idle = m.idle_at(rules::Unit::robot(index), at->x, at->y)) {
        // Any reason other than Smoke reads as water, so a further idle reason would need its own
        // branch here and in creature_word.
        if (*idle == rules::IdleReason::Smoke) return std::pair{std::string("IN SMOKE"), SAGE_INK};
        return std::pair{std::string("IN WATER"), WATER_BLUE};
    }
    // The size test guards the lookup when used has no entry for this robot. Outside the Command
    // phase the used mark is ignored.
    if (m.phase == rules::Phase::Command && index < m.used.size() && m.used[index])
        return std::pair{std::string("ACTED"), SAGE_INK};
    if (bot.team == m.active_team() && m.must_redeploy()) return std::pair{std::string("AFTER REDEPLOY"), SAGE_INK};
    // With no word, statuses adds no chip for the state.
    return std::nullopt;
}

// A shorter ladder than robot_word: creatures have no destination preview and no acted mark, and
// one without a position gets no word at all.
std::optional<std::pair<std::string, Color>> creature_word(const State& state, std::size_t index) {
    const rules::Creature& c = state.match.creature(index);
    if (c.hp == 0) return std::pair{std::string("DESTROYED"), DESTROYED_CREATURE};
    if (!c.position) return std::nullopt;
    if (const auto idle = state.match.idle_at(rules::Unit::creature(index), c.position->x, c.position->y)) {
        if (*idle == rules::IdleReason::Smoke) return std::pair{std::string("IN SMOKE"), SAGE_INK};
        return std::pair{std::string("IN WATER"), WATER_BLUE};
    }
    return std::nullopt;
}

// The kinds whose attack always pushes; any other kind pushes through an upgrade.
bool pushes_by_kind(Kind k) {
    return k == Kind::Punch || k == Kind::Air || k == Kind::Push || k == Kind::Artillery || k == Kind::Ram ||
           k == Kind::DualCannon || k == Kind::WindTunnel;
}

}  // namespace

// Returns the label and whether to show it as raised, which stat_cells turns into gold ink. Each
// group with a range compares it with its own threshold: a Nail at 4 gives "RANGE 4" and false, at
// 5 "RANGE 5" and true, while a Punch is raised from 2. Kinds with a fixed label are never raised.
std::pair<std::string, bool> pattern_cell(const rules::Bot& bot) {
    const rules::Pattern p = bot.pattern();
    // A pattern without a range counts as 1, which is above none of the thresholds below.
    const std::uint8_t n = p.range.value_or(1);
    switch (bot.kind) {
        case Kind::Punch:
        case Kind::Sword:
        case Kind::Torch:
        case Kind::Smack:
        case Kind::Dagger:
        case Kind::Berserker:
        case Kind::Taser:
        case Kind::Swap:
        case Kind::Toss: return {fmt::format("RANGE {}", n), n > 1};
        // The dash length is fixed at 2; only the range half of the label can change or raise the
        // cell.
        case Kind::Ram: return {fmt::format("DASH {}, RANGE {}", 2, n), n > 1};
        case Kind::Shield:
        case Kind::Freeze:
        case Kind::Siphon: return {fmt::format("RANGE {}", n), n > 3};
        case Kind::Nail: return {fmt::format("RANGE {}", n), n > 4};
        case Kind::Cannon:
        case Kind::Air:
        case Kind::Grapple:
        case Kind::Fireball:
        case Kind::FrostCannon: return {"LINE", false};
        case Kind::Push:
        case Kind::Shockwave: return {"ALL SIDES", false};
        case Kind::Artillery:
        case Kind::Smoke:
        case Kind::Boulder:
        case Kind::LavaBomb:
        case Kind::IceBomb:
        case Kind::ShieldMortar: return {"LOBBED", false};
        case Kind::Laser:
        case Kind::Flamethrower: return {"BEAM", false};
        case Kind::Storm:
        case Kind::CarePackage: return {"ANYWHERE", false};
        case Kind::Scythe:
        case Kind::Barricade: return {"FRONT", false};
        case Kind::DualCannon: return {"BOTH WAYS", false};
        case Kind::WindTunnel: return {"ANY LINE", false};
        case Kind::ChainLightning: return {"CHAIN", false};
        case Kind::Yoyo: return {"RANGE 2, BACK", false};
        case Kind::Crossbow: {
            // Owning upgrade 0 lengthens the reach from 3 to 4. Crossfire is tested next and
            // counts as raised whatever the reach, so "8-WAY 3" is gold while "DIAGONAL 3" is not.
            const std::uint8_t reach = bot.owns(0) ? 4 : 3;
            if (bot.owns_effect(rules::Effect::Crossfire)) return {fmt::format("8-WAY {}", reach), true};
            return {fmt::format("DIAGONAL {}", reach), reach == 4};
        }
        case Kind::Sniper: return {"8-WAY", false};
    }
    // The switch has no default, so a compiler that checks enum switches can point out a kind
    // without a case. A value that matches no case ends here with an empty label.
    return {"", false};
}

void portrait(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, bool creature, std::size_t index,
              float size) {
    // A unit at 0 hp stays on the card but is dimmed: a creature by passing SAGE_INK in place of
    // white, a robot by the Faded highlight.
    if (creature) {
        const rules::Creature& c = state.match.creature(index);
        creature_portrait(parent, sprites, c.kind, state.creature_color, c.hp > 0 ? ui::kWhite : SAGE_INK, size);
        return;
    }
    const rules::Bot& bot = state.match.robot(index);
    sprite(parent, sprites, bot.kind, squad_scheme(state, bot.team), size, bot.hp > 0 ? Highlight::None : Highlight::Faded);
}

// Adds chips in a fixed order: the state word, one buff, one debuff, then the robot extras. Buff
// and debuff are single values, so each chain shows one chip at most, but a unit can have both.
void statuses(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, bool creature,
              std::size_t index) {
    const rules::Unit unit = creature ? rules::Unit::creature(index) : rules::Unit::robot(index);
    const auto word = creature ? creature_word(state, index) : robot_word(state, index);
    if (word) hud::chip(parent, word->first, word->second);
    // Buffs and debuffs come from the staged view, whereas the state word above is worked out from
    // the live match.
    const combat::Statuses s = combat::staged_statuses(state, unit);
    // Angry, Frozen and Paralyzed pass on their remaining rounds; Shield and Burn are shown
    // without a count.
    if (s.buff == rules::Buff::Angry) {
        icon(parent, sprites.icons.angry, 14.0f);
        hud::rounds_chip(parent, "ANGRY", ANGRY_RED, s.buff_rounds);
    } else if (s.buff == rules::Buff::Shield) {
        icon(parent, sprites.icons.shield, 14.0f);
        hud::chip(parent, "SHIELD", SHIELD_BLUE);
    }
    if (s.debuff == rules::Debuff::Burn) {
        icon(parent, sprites.icons.burn, 14.0f);
        hud::chip(parent, "BURNING", BURN_ORANGE);
    } else if (s.debuff == rules::Debuff::Frozen) {
        icon(parent, sprites.icons.frozen, 14.0f);
        hud::rounds_chip(parent, "FROZEN", FROST_BLUE, s.debuff_rounds);
    } else if (s.debuff == rules::Debuff::Paralyzed) {
        icon(parent, sprites.icons.paralyzed, 14.0f);
        hud::rounds_chip(parent, "PARALYZED", SHOCK_YELLOW, s.debuff_rounds);
    }
    // Everything below reads the robot list, where a creature's index would pick an unrelated
    // robot or none.
    if (creature) return;
    const rules::Bot& live = state.match.robot(index);
    if (live.move_bonus > 0) hud::chip(parent, fmt::format("BOOTS +{}", live.move_bonus), GOLD_INK);
    if (live.repair_healed) hud::chip(parent, "HEAL USED", SAGE_INK);
    // The carried flag and payload as shown: the record from before the staged event until its impact.
    const rules::Bot shown = combat::staged_bot(state, index);
    // The flag value is the squad the flag belongs to, so the name and colour are that squad's and
    // not the carrier's.
    if (shown.flag)
        hud::chip(parent, fmt::format("CARRYING {}'S FLAG", state.player(*shown.flag)), squad_colour(state, *shown.flag));
    if (shown.payload) hud::chip(parent, "CARRYING THE PAYLOAD: MOVES 1, CANNOT ACT", GOLD_INK);
}

void stat_cells(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, bool creature,
                std::size_t index) {
    ui::Node line = row(12);
    line.width = percent(100);
    // In the card's column this keeps the row at full height when space runs short.
    line.shrink = 0.0f;
    const rules::Unit unit = creature ? rules::Unit::creature(index) : rules::Unit::robot(index);
    parent.spawn(line).with_children([&](engine::ChildSpawner& cells) {
        cell(cells, sprites.icons.health, fmt::format("{}/{}", state.match.hp(unit), state.match.max_health(unit)),
             CREAM_INK);
        if (creature) {
            // The modulo keeps the lookup inside the table: with 12 rows, a kind value of 12 would
            // read row 0 instead of running past the end.
            const CreatureCells& c =
                kCreatureCells[static_cast<std::size_t>(state.match.creature(index).kind) % kCreatureCells.size()];
            if (c.damage > 0) cell(cells, sprites.icons.attack, fmt::format("{}", c.damage), CREAM_INK);
            // Push works as a yes or no here; the label is "1" for any value above 0.
            if (c.push > 0) cell(cells, sprites.icons.push, "1", CREAM_INK);
            if (c.reach > 0) cell(cells, std::nullopt, fmt::format("REACH {}", c.reach), CREAM_INK);
            // Leaves only the lambda, which ends the creature's row before the robot cells.
            return;
        }
        // Speed, damage, push and pattern are all taken from this one staged copy, so the cells
        // agree with each other during an event.
        const rules::Bot bot = combat::staged_bot(state, index);
        const std::uint8_t speed = bot.speed(), damage = bot.damage();
        // Gold marks a value above the kind's base: speed 4 on a base of 3 is gold, while 3 or a
        // lowered 2 stays cream.
        cell(cells, sprites.icons.move, fmt::format("{}", speed), speed > rules::base_speed(bot.kind) ? GOLD_INK : CREAM_INK);
        if (damage != 0)
            cell(cells, sprites.icons.attack, fmt::format("{}", damage),
                 damage > rules::base_damage(bot.kind) ? GOLD_INK : CREAM_INK);
        // Here gold means that the push comes from an upgrade, since a kind that always pushes
        // gets cream.
        if (bot.pushes()) cell(cells, sprites.icons.push, "1", pushes_by_kind(bot.kind) ? CREAM_INK : GOLD_INK);
        const auto [label, raised] = pattern_cell(bot);
        cell(cells, std::nullopt, label, raised ? GOLD_INK : CREAM_INK);
    });
}

void owner_line(engine::ChildSpawner& parent, const State& state, rules::Team squad) {
    parent.spawn(row(5)).with_children([&](engine::ChildSpawner& inside) {
        ui::Node swatch;
        swatch.width = px(7);
        swatch.height = px(7);
        swatch.shrink = 0.0f;
        inside.spawn(swatch, ui::BackgroundColor{squad_colour(state, squad)});
        text(inside, state.player(squad), 11.0f, CREAM_INK.with_alpha(0.85f));
        // The online session is asked first and the playback second. A match with neither has no
        // seat list to ask, so it shows no AI chip.
        bool computer = false;
        if (state.online) {
            // Must come before the lookup on the next line, which uses the squad number as an
            // index.
            engine::ensure(squad < state.online->ai.size(), fmt::format("squad {} past the six seats", squad));
            computer = state.online->ai[squad];
        } else if (state.playback) {
            engine::ensure(squad < state.playback->ai_seats.size(), fmt::format("squad {} past the six seats", squad));
            computer = state.playback->ai_seats[squad];
        }
        if (computer) hud::chip(inside, "AI", GOLD_INK);
    });
}

void unit_card(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, bool creature,
               std::size_t index, CardMode mode) {
    const rules::Unit unit = creature ? rules::Unit::creature(index) : rules::Unit::robot(index);
    const Color colour = accent(state, creature, index);
    // Affects looks only: at 0 hp the frame border drops to 0.35 alpha and the name turns sage,
    // but the same rows are still built.
    const bool alive = state.match.hp(unit) != 0;
    ui::Node card;
    card.width = percent(100);
    card.height = percent(100);
    card.direction = engine::layout::FlexDirection::Column;
    card.row_gap = px(5);
    parent.spawn(card).with_children([&](engine::ChildSpawner& inside) {
        ui::Node header = row(8);
        header.width = percent(100);
        inside.spawn(header).with_children([&](engine::ChildSpawner& head) {
            ui::Node frame;
            frame.padding = Sides::all(px(2));
            frame.border = Sides::all(px(2));
            frame.shrink = 0.0f;
            head.spawn(frame, ui::BackgroundColor{DARK_INK.with_alpha(0.55f)},
                       ui::BorderColor::all(colour.with_alpha(alive ? 1.0f : 0.35f)), ui::BorderRadius::all(3.0f))
                .with_children([&](engine::ChildSpawner& f) { portrait(f, state, sprites, creature, index, 40.0f); });
            ui::Node column;
            // A minimum of 0 lets the column become narrower than its content, so a long name with
            // many chips wraps instead of pushing past the card's edge.
            column.min_width = px(0);
            column.grow = 1.0f;
            column.direction = engine::layout::FlexDirection::Column;
            column.row_gap = px(2);
            head.spawn(column).with_children([&](engine::ChildSpawner& names) {
                ui::Node name_row = row(4);
                name_row.wrap = engine::layout::FlexWrap::Wrap;
                name_row.row_gap = px(3);
                names.spawn(name_row).with_children([&](engine::ChildSpawner& line) {
                    ui::Node holder;
                    holder.margin.right = px(4);
                    holder.shrink = 0.0f;
                    line.spawn(holder).with_children([&](engine::ChildSpawner& h) {
                        text(h, creature ? creature_name(state.match, index) : robot_name(state.match, index), 14.0f,
                             alive ? colour : SAGE_INK);
                    });
                    // The chips join the name's own wrapping row, so they follow it on the same
                    // line while there is room.
                    statuses(line, state, sprites, creature, index);
                });
                if (!creature) owner_line(names, state, state.match.robot(index).team);
            });
        });
        stat_cells(inside, state, sprites, creature, index);
        // The text describes the same staged robot as the stat cells above it.
        if (!creature && mode == CardMode::Deploy)
            text(inside, attack_description(combat::staged_bot(state, index)), 11.0f, CREAM_INK);
    });
}

}  // namespace zorv_game::screen::dock
