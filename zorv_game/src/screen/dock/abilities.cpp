/*
 * Builds the dock's list of ability rows for one robot or creature, each row an icon beside a
 * wrapped sentence. The public entry point picks the robot or creature path, and both read the
 * match state and finish with the shared status rows. Rows appear in the order they are spawned,
 * so the order of calls is the layout. Attack and order wording for robots comes from attack_text,
 * while creature wording comes from a fixed table here. The small text and colour helpers after
 * the anonymous namespace can also be called from outside.
 */
#include "zorv_game/screen/dock/abilities.hpp"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <string_view>
#include <variant>

#include "engine/text_case.hpp"
#include "zorv_game/screen/board/marker.hpp"
#include "zorv_game/screen/dock/attack_text.hpp"
#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen::dock {
namespace {

namespace ui = engine::ui;
using engine::layout::percent;
using engine::layout::px;
using rules::CreatureKind;

// Used for both the cell and the picture inside it, so the two stay the same size and the
// sentences line up from row to row.
constexpr float ICON = 14.0f;
constexpr float TEXT = 11.0f;

// A creature's fixed ability: reach n, damage d, and its sentence (placeholders in that order).
struct CreatureAbility {
    // Stored for each row even when the sentence leaves them out. The smoke row holds reach 1 and
    // damage 0 but prints neither, because its fields value is 0.
    std::uint8_t reach, damage;
    std::string_view text;
    // Must agree with the placeholders in text. The sentence is formatted through fmt::runtime, so
    // nothing is checked at compile time: a placeholder without an argument throws when the row is
    // drawn, and a surplus argument is silently dropped.
    std::uint8_t fields;  // 0: no numbers, 1: damage only, 2: reach then damage, 3: reach only
};

// Indexed by the numeric value of CreatureKind, so the rows must stay in the enum's order. The
// numbers here feed only the text, and singular or plural is written into each sentence: "{} tile"
// in the first row fits its reach of 1 and would need rewording for 2.
constexpr std::array<CreatureAbility, rules::kCreatureKinds> kCreatureAbilities{{
    {1, 1, "Oozes {} tile down the lane it picks, or strikes what stands there for {} damage.", 2},
    {3, 1, "Stays put and throws a rock at the first unit or terrain within {} tiles down its lane, for {} damage.", 2},
    {2, 1, "Charges up to {} tiles down its lane and rams the first unit or terrain there for {} damage, shoving it 1 tile.", 2},
    {3, 1, "Stays put and lashes a tendril at the first unit or terrain within {} tiles down its lane, for {} damage, pulling it 1 tile closer.", 2},
    {2, 1, "Stays put and flings a quill at the first unit or terrain within {} tiles down a diagonal, for {} damage.", 2},
    {1, 0, "Stays put and puffs smoke onto the 4 tiles beside it. Units in smoke cannot act.", 0},
    {1, 1, "Pinches what stands beside it for {} damage and flings it 1 tile sideways.", 1},
    {2, 1, "Spits magma onto the tile {} tiles down its lane, over what stands between, for {} damage.", 2},
    {3, 0, "Breathes frost up to {} tiles down its lane, freezing water. The unit it reaches loses its actions this round.", 3},
    {2, 1, "Leaps {} tiles a random way, or kicks what stands there for {} damage.", 2},
    {3, 0, "Trades places with the first unit or loose terrain within {} tiles down its lane.", 3},
    {0, 1, "Never acts, but strikes back for {} damage at any attack that hurts it.", 1},
}};

// Fills the table sentence with the numbers its fields value selects. The remainder keeps a kind
// beyond the table from reading out of bounds by wrapping it to an earlier row. The second row,
// with reach 3, damage 1 and fields 2, ends "within 3 tiles down its lane, for 1 damage."
std::string creature_sentence(CreatureKind kind) {
    const CreatureAbility& a = kCreatureAbilities[static_cast<std::size_t>(kind) % kCreatureAbilities.size()];
    switch (a.fields) {
        case 1: return fmt::format(fmt::runtime(a.text), a.damage);
        // Placeholders are filled by position, so a sentence with both numbers has to mention
        // reach before damage.
        case 2: return fmt::format(fmt::runtime(a.text), a.reach, a.damage);
        case 3: return fmt::format(fmt::runtime(a.text), a.reach);
        default: return std::string(a.text);
    }
}

// Looked up by the direction's numeric value, so the order has to match rules::Direction.
constexpr std::array<std::string_view, 4> kLowerDirections{"north", "east", "south", "west"};

// The icon cell: an image from the sprite bank, or a kind's attack marker.
struct RowIcon {
    // Decides which half of the struct counts: when set, the picture is drawn and the marker
    // fields below are ignored.
    std::optional<ui::ImageId> image{};
    rules::Kind marker_kind{};
    // No row built here sets this, so every marker is drawn with direction 1.
    std::uint8_t direction = 1;
    Color colour{};
};

// Spawns one full-width line holding a fixed icon cell and a flexible text cell. The nested
// builders capture glyph and label by reference, so they have to run before this function returns.
void row(engine::ChildSpawner& parent, const RowIcon& glyph, std::string label, Color colour) {
    ui::Node line;
    line.direction = engine::layout::FlexDirection::Row;
    line.width = percent(100);
    line.column_gap = px(6);
    // Aligns the cells at the top, which keeps the icon beside the first line when the sentence
    // wraps.
    line.align_items = engine::layout::Align::Start;
    parent.spawn(line).with_children([&](engine::ChildSpawner& cells) {
        ui::Node cell;
        cell.width = px(ICON);
        cell.height = px(ICON);
        // Without this a long sentence could squeeze the icon cell below its set width.
        cell.shrink = 0.0f;
        cells.spawn(cell).with_children([&](engine::ChildSpawner& inner) {
            if (glyph.image)
                icon(inner, *glyph.image, ICON);
            else
                attack_marker(inner, glyph.marker_kind, false, glyph.direction, glyph.colour, ICON, 1.0f);
        });
        ui::Node body;
        body.grow = 1.0f;
        body.shrink = 1.0f;
        // A flex item by default won't shrink below its content's minimum width; zero lifts that
        // floor so the text wraps inside the dock.
        body.min_width = px(0);
        cells.spawn(body).with_children([&](engine::ChildSpawner& words) { text(words, label, TEXT, colour); });
    });
}

RowIcon image(ui::ImageId id) { return RowIcon{.image = id}; }

// Adds at most one buff row, then at most one debuff row, so a shielded unit that is burning shows
// two. Callers pass staged statuses.
void status_rows(engine::ChildSpawner& parent, const Sprites& sprites, const combat::Statuses& s) {
    if (s.buff == rules::Buff::Shield) row(parent, image(sprites.icons.shield), buff_description(s), SHIELD_BLUE);
    if (s.buff == rules::Buff::Angry) row(parent, image(sprites.icons.angry), buff_description(s), ANGRY_RED);
    if (!s.debuff) return;
    // There is no default case, so a debuff added to the enum shows no row until it gets a case
    // here.
    switch (*s.debuff) {
        case rules::Debuff::Burn:
            row(parent, image(sprites.icons.burn),
                "Burning: it takes 1 damage as each round's actions end, until it repairs or ends up in water.",
                BURN_ORANGE);
            break;
        case rules::Debuff::Frozen: row(parent, image(sprites.icons.frozen), hold_description(s), FROST_BLUE); break;
        case rules::Debuff::Paralyzed:
            row(parent, image(sprites.icons.paralyzed), hold_description(s), SHOCK_YELLOW);
            break;
    }
}

// Emits, in order, the robot's order, its redeploy wait, its planned move, its attack and its
// statuses. Each of the first three is left out when it doesn't apply; the attack row is always
// there.
void robot_rows(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, std::size_t index) {
    const rules::Match& m = state.match;
    const rules::Bot& bot = m.robot(index);
    // Slots may be empty. The redeploy flag is tested before the action, so a redeploy is never
    // worded as a move-only order.
    for (const auto& slot : m.commands) {
        if (!slot || slot->robot != index) continue;
        if (slot->redeploy)
            row(parent, image(sprites.icons.sparkle), "Redeployed this round. It moves and acts from the next.", GOLD_INK);
        else if (!slot->action)
            row(parent, image(sprites.icons.attack), "Ordered to move only.", GOLD_INK);
        else if (!slot->follow_up)
            row(parent, image(sprites.icons.attack), fmt::format("Ordered: {}.", action_name(slot->action)), GOLD_INK);
        else
            row(parent, image(sprites.icons.attack),
                fmt::format("Ordered: {}, then {}.", action_name(slot->action), action_name(slot->follow_up)), GOLD_INK);
        // One order row per robot: the first matching slot wins.
        break;
    }
    const bool ordering = state.selected == index;
    // An empty wait means no row, and the wait is also hidden while this robot is the selected
    // one. In round 4, a wait of 1 reads "next round, round 5" and a wait of 3 reads "in 3 rounds,
    // from round 7".
    if (const auto wait = m.respawn_in(index); wait && !ordering) {
        if (*wait == 0)
            row(parent, image(sprites.icons.sparkle), "Its wait is over: it can redeploy in place of an order this round.",
                READY_GREEN);
        else if (*wait == 1)
            row(parent, image(sprites.icons.sparkle), fmt::format("Can redeploy next round, round {}.", m.round + 1),
                CREAM_INK);
        else
            row(parent, image(sprites.icons.sparkle),
                fmt::format("Can redeploy in {} rounds, from round {}.", *wait, m.round + *wait), CREAM_INK);
    }
    const bool redeploying = m.phase == rules::Phase::Command && m.can_redeploy(index);
    // Shown only for the selected robot with a destination other than its own tile, and not while
    // it can redeploy in the command phase.
    if (ordering && state.destination && state.destination != bot.position && !redeploying)
        row(parent, image(sprites.icons.move), fmt::format("Moves to {}.", state.destination->name()), CREAM_INK);
    // Leaves the image empty so that row draws the kind's marker in the squad's colour. The
    // sentence describes the staged robot, while the marker's kind and team come from the match.
    row(parent, RowIcon{.marker_kind = bot.kind, .colour = squad_colour(state, bot.team)},
        attack_description(combat::staged_bot(state, index)), CREAM_INK);
    status_rows(parent, sprites, combat::staged_statuses(state, rules::Unit::robot(index)));
}

// The landed attack markers draw robot kinds only; a creature's rows show the attack icon
// in the creature colour's place until creature markers exist.
void creature_rows(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, std::size_t index) {
    const rules::Creature& c = state.match.creature(index);
    row(parent, image(sprites.icons.attack), creature_sentence(c.kind), CREAM_INK);
    // Finds the creature's queued action by comparing actors, and stops at the first match.
    for (const rules::QueuedAction& a : state.match.actions) {
        if (a.actor != rules::Unit::creature(index)) continue;
        row(parent, image(sprites.icons.attack),
            fmt::format("This round it acts {}.", kLowerDirections[static_cast<std::size_t>(a.ability.direction) & 3]),
            GOLD_INK);
        break;
    }
    status_rows(parent, sprites, combat::staged_statuses(state, rules::Unit::creature(index)));
}

}  // namespace

// Completes phrases such as "Frozen for". Both 0 and 1 give "this round"; 2 gives "2 rounds,
// counting this one".
std::string duration(std::uint8_t rounds) {
    return rounds >= 2 ? fmt::format("{} rounds, counting this one", rounds) : std::string("this round");
}

// Any buff other than Angry, and no buff at all, gets the Shield sentence, so check that a buff is
// present before calling, as status_rows does.
std::string buff_description(const combat::Statuses& statuses) {
    if (statuses.buff == rules::Buff::Angry)
        return fmt::format("Angry for {}: its attack deals double damage.", duration(statuses.buff_rounds));
    return "SHIELD: blocks the next damage it would take.";
}

// Handles Frozen and treats everything else as Paralyzed, so it must not be called for Burn or for
// a unit without a debuff.
std::string hold_description(const combat::Statuses& statuses) {
    if (statuses.debuff == rules::Debuff::Frozen)
        return fmt::format(
            "Frozen for {}: it can't move or act but to repair, which breaks it free. Its ice blocks the next damage it "
            "would take, then shatters.",
            duration(statuses.debuff_rounds));
    return fmt::format("Paralyzed for {}: it can't move or act but to repair, which breaks it free.",
                       duration(statuses.debuff_rounds));
}

// A squad number beyond the scheme list gets the fallback colour instead of an out-of-range read.
// The result is fully opaque.
engine::ui::Color squad_colour(const State& state, rules::Team squad) {
    if (squad >= state.schemes.size()) return FALLBACK_PRIMARY;
    const auto& rgb = state.schemes[squad].primary.rgb;
    return Color{rgb[0], rgb[1], rgb[2], 1.0f};
}

// Returns a reference, not a copy: either into state, valid only as long as that scheme stays in
// place, or to a static fallback that lives until the program ends.
const ColorScheme& squad_scheme(const State& state, rules::Team squad) {
    static const ColorScheme fallback{zorv_rules::palette::PRIMARY[0], zorv_rules::palette::SECONDARY[0]};
    return squad < state.schemes.size() ? state.schemes[squad] : fallback;
}

// The flag decides which list index refers to, creatures or robots, so the two must be passed as a
// matching pair.
void abilities(engine::ChildSpawner& parent, const State& state, const Sprites& sprites, bool creature,
               std::size_t index) {
    if (creature)
        creature_rows(parent, state, sprites, index);
    else
        robot_rows(parent, state, sprites, index);
}

}  // namespace zorv_game::screen::dock
