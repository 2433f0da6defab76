/*
 * Explains an attack in a picture and in words. The grid puts the bot at the centre of seven by
 * seven cells, with negative y to the north, and asks reaches which cells to light and marks which
 * of those carry the effect's icon. The sentences come from the pattern's type and, separately,
 * from the attack's effect flags. Type names are plain strings matched in several places, so a new
 * type needs an entry in kWords and a case in reaches, or it shows as unknown with no cell lit.
 */
#include "zorv_game/screen/hangar/pattern.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

#include "zorv_game/screen/hangar/hangar.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::hangar {

namespace ui = engine::ui;
namespace api = zorv_server_api;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::Justify;
using engine::layout::px;

namespace {

// Lane types reach along the four lanes within range.
constexpr std::array<std::string_view, 6> kLaneTypes{"beam", "yoyo", "chain", "lobbed", "directional", "multidirectional"};
// Area types mark every reached cell; the others only those at the shown reach.
constexpr std::array<std::string_view, 3> kAreaTypes{"front", "anywhere", "lobbed"};

bool is_one_of(std::string_view type, std::span<const std::string_view> list) {
    return std::ranges::find(list, type) != list.end();
}

// True on the four arms of the cross: exactly one coordinate is zero, which leaves out both the
// centre and the diagonals.
bool lane_cell(std::int32_t x, std::int32_t y) { return (x == 0) != (y == 0); }

// No maximum means no limit, and extra widens only a limit that exists. A range of 1 with 2 extra
// accepts distances up to 3.
bool within(std::int32_t distance, std::optional<std::int32_t> max_range, std::int32_t extra) {
    return !max_range || distance <= *max_range + extra;
}

// The farthest distance the grid can draw for this pattern. Cells end 3 away from the centre, so a
// range of 5 or an unlimited one gives 3, while a range of 2 gives 2.
std::int32_t shown_reach(const api::AttackPattern& pattern, std::int32_t extra) {
    return pattern.maxRange ? std::min(*pattern.maxRange + extra, 3) : 3;
}

// Worded to fit the slot in the sentences of kWords, so a range of 3 turns the directional one
// into "Reaches up to 3 tiles."
std::string reach_phrase(const api::AttackPattern& pattern) {
    if (!pattern.maxRange) return "the whole lane";
    if (*pattern.maxRange == 1) return "the next tile";
    return fmt::format("up to {} tiles", *pattern.maxRange);
}

std::string diagonal_phrase(const api::AttackPattern& pattern) {
    return pattern.maxRange ? fmt::format("up to {} tiles", *pattern.maxRange) : "to the board's edge";
}

// Title, then the description with {} standing for the reach phrase.
struct Words {
    std::string_view type, title, description;
};
// Looked up by type in pattern_words. The diagonal type is missing on purpose from this table,
// since it has two wordings and is handled before the search.
constexpr std::array<Words, 10> kWords{{
    {"line", "ANY LINE",
     "Pick any row or column of the board and the way the wind blows down it, wherever the bot stands. Pushes every "
     "unit in that line 1 tile, as lit here for one row."},
    {"axis", "BOTH WAYS",
     "Aim north and south, or east and west. Fires down both lanes at once, each to the first unit or terrain, as lit "
     "here for north and south."},
    {"yoyo", "YO-YO",
     "Aim down one lane. Flies out {} and back, striking the next tile on the way out and again on the way back."},
    {"chain", "CHAIN",
     "Aim down one lane. Strikes the next tile, and lightning that strikes a unit or terrain leaps on through every "
     "unit and terrain touching it."},
    {"front", "FRONT",
     "Aim one of the four ways. Strikes the next tile that way and the two tiles on either side of it, all at once, as "
     "lit here for north."},
    {"anywhere", "ANYWHERE",
     "Pick any tile of the board, wherever the bot stands. The attack comes down from above and strikes only that "
     "tile."},
    {"beam", "BEAM",
     "Aim down one lane. Burns every unit to the board's edge, stopping at terrain: full damage next to it, 1 less "
     "past that."},
    {"lobbed", "LOBBED",
     "Aim at any one tile down a lane, however far. The bomb arcs over everything between and strikes only that tile."},
    {"multidirectional", "MULTIDIRECTIONAL", "Needs no aim. Reaches {} in all four directions at once."},
    {"directional", "DIRECTIONAL", "Aim down one lane. Reaches {}."},
}};
constexpr Words kDiagonal{"diagonal", "DIAGONAL",
                          "Aim down one of the four diagonals, straight over the corners between tiles. Reaches {} to "
                          "the first unit or terrain."};
// Shares its type with the plain diagonal; the pattern's lanes flag decides between the two.
constexpr Words kEightWay{"diagonal", "8-WAY",
                          "Aim down one of the four lanes or the four diagonals. Reaches {} to the first unit or "
                          "terrain."};
constexpr Words kUnknown{"", "UNKNOWN", "This build does not know this pattern yet."};

// The template is picked at run time, so it goes through fmt::runtime instead of the compile-time
// check. Descriptions without a slot are fine, as fmt ignores an argument that is not used, but
// any other brace in them would make formatting throw.
PatternWords filled(const Words& words, const std::string& phrase) {
    return {words.title, fmt::format(fmt::runtime(words.description), phrase)};
}

// The fixed durations the sentences name.
constexpr int kAngryRounds = 2;
// Used for fire, smoke, freezing and paralysis alike, so a change here alters all of those
// sentences.
constexpr int kHoldRounds = 3;

// Returns the sentence for the first effect that matches, or nothing. effect_words comes here only
// after its own cases have produced no text.
std::optional<std::string> single_effect(const api::BotAttack& attack) {
    if (attack.tileEffect == "fire")
        return fmt::format("Fire catches on the tile it strikes for {} rounds, even an empty one, and a unit on fire "
                           "catches Burn.",
                           kHoldRounds);
    if (attack.tileEffect == "smoke")
        return fmt::format("Smoke covers the tile it lands on for {} rounds, even an empty one, and a unit in smoke "
                           "cannot act.",
                           kHoldRounds);
    if (attack.flips) return "The unit it hits turns around: its actions still to resolve this round aim the other way.";
    if (attack.pulls)
        return "It pulls the unit or loose rock it hooks to the tile beside it. Hooking a boulder or the cliff wall, it "
               "pulls itself there instead.";
    if (attack.swaps.value_or(false))
        return "It trades places with the unit or loose rock it reaches, ally or enemy. Each lands as a push would "
               "land it, so lava, water, items, and flags count where it lands.";
    if (attack.tosses.value_or(false))
        return "It throws the unit it grabs over itself onto the tile behind it, which must stand open or drop off the "
               "board. Lava, water, items, and flags count where it lands.";
    return std::nullopt;
}

// Seven rows of seven fixed cells, row 0 on top: the boxes of a 7 by 7 grid with 2 px gaps.
template <class Fill, class Contents>
void grid(engine::ChildSpawner& parent, Fill&& fill, Contents&& contents) {
    ui::Node column;
    column.direction = FlexDirection::Column;
    column.row_gap = px(PATTERN_GAP);
    column.shrink = 0.0f;
    parent.spawn(column).with_children([&](engine::ChildSpawner& rows) {
        // Coordinates are offsets from the bot, so the first row spawned is y = -3, the
        // northernmost, and the bot stands at x = 0, y = 0.
        for (std::int32_t y = -3; y <= 3; ++y) {
            ui::Node row;
            row.column_gap = px(PATTERN_GAP);
            rows.spawn(row).with_children([&](engine::ChildSpawner& cells) {
                for (std::int32_t x = -3; x <= 3; ++x) {
                    ui::Node cell;
                    cell.width = px(PATTERN_CELL);
                    cell.height = px(PATTERN_CELL);
                    cell.shrink = 0.0f;
                    cell.justify = Justify::Center;
                    cell.align_items = Align::Center;
                    // Both callbacks run once for each of the 49 cells: fill gives the background
                    // colour and contents may spawn children or leave the cell empty.
                    cells.spawn(cell, ui::BorderRadius::all(3.0f), ui::BackgroundColor{fill(x, y)})
                        .with_children([&](engine::ChildSpawner& inside) { contents(inside, x, y); });
                }
            });
        }
    });
}

}  // namespace

// Tells whether the attack can touch the cell at this offset from the bot. Some shapes depend on a
// choice the player makes, and for those one example is lit. The bot's own cell is false for every
// type, and so is any cell for an unknown type.
bool reaches(const api::AttackPattern& pattern, std::int32_t extra, std::int32_t x, std::int32_t y) {
    const std::string_view type = pattern.type;
    const std::int32_t ax = std::abs(x), ay = std::abs(y);
    if (type == "anywhere") return x != 0 || y != 0;
    // The example faces north: the three cells from x = -1 to 1 in the row just above the bot.
    if (type == "front") return y == -1 && ax <= 1;
    // Any row or column could be chosen, so the example lights the whole row two above the bot,
    // showing that the line need not pass through it.
    if (type == "line") return y == -2;
    if (type == "axis") return x == 0 && y != 0;
    // One coordinate is zero on a lane, so the sum of both is the distance in tiles. This is the
    // one case that adds the extra reach.
    if (is_one_of(type, kLaneTypes)) return lane_cell(x, y) && within(ax + ay, pattern.maxRange, extra);
    if (type == "diagonal") {
        // On a diagonal both offsets are equal and either one is the number of steps, so the cell
        // at 2, 2 is at distance 2, not 4.
        if (ax == ay && ax != 0) return within(ax, pattern.maxRange, 0);
        // With the lanes flag the same pattern covers the straight lanes too, under the same range
        // limit.
        return pattern.lanes.value_or(false) && lane_cell(x, y) && within(ax + ay, pattern.maxRange, 0);
    }
    return false;
}

// An id that resolves to no kind compares unequal to Ram and so gets 0.
std::int32_t extra_reach(std::string_view definition_id) {
    return zorv_rules::wire::bot_kind(definition_id) == zorv_rules::rules::Kind::Ram ? 2 : 0;
}

// Cells next to the bot stand out from those farther off, except for the multidirectional type,
// which hits all its cells at once and lights them evenly.
float reached_alpha(std::string_view type, std::int32_t distance) {
    if (type == "multidirectional") return 0.85f;
    return distance == 1 ? 0.7f : 0.4f;
}

// Gives each cell of the locked grid a faint, uneven strength that depends only on its position,
// so the picture is the same on every rebuild and says nothing about the real attack. The centre
// falls between 0.24 and 0.36, and cells four or more steps away are all 0.06.
float plan_alpha(std::int32_t x, std::int32_t y) {
    const std::int32_t d = std::abs(x) + std::abs(y);
    // Loses a quarter for each step from the centre, so 1 step leaves 0.75, and is held at zero
    // from the fourth step on.
    const float fall = std::max(1.0f - 0.25f * static_cast<float>(d), 0.0f);
    // Wrapping unsigned arithmetic: the coordinates are cast before multiplying.
    std::uint32_t h = (static_cast<std::uint32_t>(x) * 668265261u) ^ (static_cast<std::uint32_t>(y) * 374761393u) ^
                      0x52b8cc1fu;
    // Mixes the high bits down so that neighbouring cells differ. The low 16 bits then become a
    // fraction from 0 up to but not including 1, which scales the strength between 0.6 and 1.
    h ^= h >> 15;
    h *= 0x85ebca6bu;
    const float noise = static_cast<float>((h ^ (h >> 13)) & 0xFFFFu) / 65536.0f;
    return fall * 0.3f * (noise * 0.4f + 0.6f) + 0.06f;
}

// Picks a single icon for the attack, and the first match wins: a debuff comes before a tile
// effect, so an attack that both paralyzes and sets fire shows the paralysis icon. Without any
// listed effect, or when the chosen animation has no frames, there is no marker.
std::optional<ui::ImageId> effect_marker(const api::BotAttack& attack, const Sprites& sprites) {
    const auto first = [](const std::vector<ImageHandle>& frames) -> std::optional<ui::ImageId> {
        if (frames.empty()) return std::nullopt;
        return frames.front();
    };
    if (attack.packages) return sprites.care_package;
    if (attack.debuff == "frozen") return sprites.icons.frozen;
    if (attack.debuff == "paralyzed") return sprites.icons.paralyzed;
    const auto fire = static_cast<std::size_t>(zorv_rules::rules::EffectKind::Fire);
    const auto smoke = static_cast<std::size_t>(zorv_rules::rules::EffectKind::Smoke);
    if (attack.tileEffect == "fire") return first(sprites.tile_effects[fire][0]);
    if (attack.tileEffect == "smoke") return first(sprites.tile_effects[smoke][0]);
    if (attack.flips) return first(sprites.effects.spin.frames);
    if (attack.pulls) return first(sprites.effects.hook.frames);
    if (attack.boulders) return first(sprites.effects.boulder.frames);
    if (attack.swaps.value_or(false)) {
        const auto& frames = sprites.effects.swap_gate.frames;
        // The fourth frame is the one shown, so a shorter animation gives no marker instead of
        // reading past its end.
        if (frames.size() < 4) return std::nullopt;
        return frames[3];
    }
    if (attack.tosses.value_or(false)) return first(sprites.effects.toss_slam.frames);
    return std::nullopt;
}

// Chooses which lit cells carry the marker. Beyond the area types only the farthest shown cells
// do: a directional attack with range 2 is lit at distances 1 and 2 but marked just on the four
// cells at distance 2.
bool marks(const api::AttackPattern& pattern, std::int32_t extra, std::int32_t x, std::int32_t y) {
    if ((x == 0 && y == 0) || !reaches(pattern, extra, x, y)) return false;
    if (is_one_of(pattern.type, kAreaTypes)) return true;
    const std::int32_t ax = std::abs(x), ay = std::abs(y);
    // A diagonal step changes both offsets by one, so the larger of them is the distance. On a
    // straight lane, which the diagonal type may also cover, the larger one is the distance as
    // well.
    const std::int32_t distance = pattern.type == "diagonal" ? std::max(ax, ay) : ax + ay;
    return distance == shown_reach(pattern, extra);
}

// The diagonal type is settled first by its lanes flag, then the table is searched, and a type
// found in neither gets the unknown wording.
PatternWords pattern_words(const api::AttackPattern& pattern) {
    if (pattern.type == "diagonal")
        return filled(pattern.lanes.value_or(false) ? kEightWay : kDiagonal, diagonal_phrase(pattern));
    for (const Words& words : kWords)
        if (words.type == pattern.type) return filled(words, reach_phrase(pattern));
    return filled(kUnknown, "");
}

// Describes what the attack does besides damage and push, or returns nothing when there is no such
// effect. Boulders, packages and turning Angry each return at once and so hide any other effect;
// only the cases after them can be combined.
std::optional<std::string> effect_words(const api::BotAttack& attack) {
    if (attack.boulders) {
        if (attack.pattern.type == "front")
            return "A boulder rises on each open tile of ground or ice across its front, on any map, outside flag bases "
                   "and the capture area. A tile with anything on it stays as it is.";
        return "On an open tile, the boulder stays as a boulder, on any map. It sinks in water, lava, or the abyss.";
    }
    if (attack.packages)
        return "The care package lands on an open tile of ground or ice, or on a robot of its squad, which it repairs "
               "at once. The robot that claims a crate, of either squad, heals and sheds its debuff.";
    if (attack.enrages)
        return fmt::format("Whenever the bot takes damage, it turns Angry for {} rounds, counting that one, and its "
                           "attack deals double damage.",
                           kAngryRounds);
    // Gathers the effects that may occur together. An attack that freezes units and also forms ice
    // ends up with two sentences, joined by a space.
    std::vector<std::string> collected;
    if (attack.debuff == "frozen")
        collected.push_back(fmt::format("The unit it strikes freezes for {} rounds: it can't move or act but to "
                                        "repair, and its ice blocks the next damage.",
                                        kHoldRounds));
    else if (attack.debuff == "paralyzed")
        collected.push_back(fmt::format(
            "The unit it strikes is paralyzed for {} rounds: it can't move or act but to repair.", kHoldRounds));
    // Covers only fire that needs a hit. Fire that catches on an empty tile too has its own
    // wording in single_effect.
    if (attack.tileEffect == "fire" && attack.tileEffectNeedsHit.value_or(false))
        collected.push_back(fmt::format("Fire catches on the tile where it strikes a unit or terrain, for {} rounds, "
                                        "and a unit on fire catches Burn.",
                                        kHoldRounds));
    if (attack.forms == "ice") collected.push_back("On open ground or water, the tile freezes into ice.");
    else if (attack.forms == "lava") collected.push_back("On open ground, the ground melts into lava.");
    if (!collected.empty()) return fmt::format("{}", fmt::join(collected, " "));
    // Reached only when nothing was collected, so its sentences are never appended to those above.
    return single_effect(attack);
}

// Draws the real pattern of a bot. Extra reach and marker are worked out once before the grid is
// built, since they are the same for every cell.
void pattern(engine::ChildSpawner& parent, const api::BotDefinition& definition, const palette::ColorScheme& colours,
             const Sprites& sprites) {
    const api::AttackPattern& shape = definition.attack.pattern;
    const std::int32_t extra = extra_reach(definition.id);
    const std::optional<ui::ImageId> marker = effect_marker(definition.attack, sprites);
    const auto& rgb = colours.primary.rgb;
    grid(
        parent,
        [&](std::int32_t x, std::int32_t y) {
            // Cells out of reach get a dark fill, and so does the centre, because reaches is false
            // there.
            if (!reaches(shape, extra, x, y)) return ui::Color::srgb(0.0f, 0.0f, 0.0f, 0.25f);
            return ui::Color::srgb(rgb[0], rgb[1], rgb[2], reached_alpha(shape.type, std::abs(x) + std::abs(y)));
        },
        [&](engine::ChildSpawner& cell, std::int32_t x, std::int32_t y) {
            // The centre holds the bot's portrait, so the marker is considered only for the other
            // cells. An attack without a marker still lights its cells.
            if (x == 0 && y == 0) portrait(cell, definition, colours, sprites, PATTERN_CELL, false);
            else if (marker && marks(shape, extra, x, y)) icon(cell, *marker, 12.0f);
        });
}

// Uses the same grid as pattern, so a locked bot's panel has the same proportions, but the
// contents callback is empty and no cell holds a portrait or marker.
void plan_grid(engine::ChildSpawner& parent, ui::Color colour) {
    grid(parent, [&](std::int32_t x, std::int32_t y) { return colour.with_alpha(plan_alpha(x, y)); },
         [](engine::ChildSpawner&, std::int32_t, std::int32_t) {});
}

}  // namespace zorv_game::screen::hangar
