/*
 * Builds the panel beside the roster that describes the selected bot. details_panel resolves the
 * selection to a catalogue entry, then takes one of two paths: an owned bot gets its name, rules
 * text, stats, attack pattern and attribute tree, while a locked one gets the same layout with
 * smears over the words and numbers, followed by the shop's offer. Both paths share the same node
 * helpers, stat selection and tile frame, so a change to those moves both views together. Nothing
 * is stored here; the panel is built from the records passed in.
 */
#include "zorv_game/screen/hangar/details.hpp"

#include <algorithm>
#include <array>
#include <string>

#include <fmt/format.h>

#include "engine/text_case.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"
#include "zorv_game/screen/hangar/celebration.hpp"
#include "zorv_game/screen/hangar/pattern.hpp"
#include "zorv_game/screen/hangar/shop.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/lobby/parts.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/widgets/tree.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::hangar {

namespace ui = engine::ui;
namespace api = zorv_server_api;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;

namespace {

// Indexed by the numeric value of Kind, so the sentences must stand in the enum's order: a kind
// inserted in the middle of the enum needs its sentence at the same position, or each later bot
// shows its neighbour's text. Too many entries fail to compile, but too few leave empty strings at
// the end. Two literals with no comma between them are one entry, as with the hook that drags.
constexpr std::array<std::string_view, ROBOT_KINDS> kDescriptions{
    "Punches whatever stands beside it and knocks it back.",
    "Fires a shell down a lane at the first unit or terrain it meets.",
    "Fires a gust down a lane that knocks back the first thing it meets.",
    "A quick fighter that slashes whatever stands beside it.",
    "Shoves away everything around it at once.",
    "Lobs a shell over anything in its way onto a tile down a lane, knocking back what it hits.",
    "Gives the first ally it reaches down a lane a Shield, and strikes anything else.",
    "Fires a nail at the first unit or terrain in range down a lane.",
    "Lobs a canister over anything in its way that fills a tile with smoke.",
    "Strikes the tile beside it and sets it on fire.",
    "Smacks whatever stands beside it and turns it around, so its remaining actions aim the other way.",
    "A quick fighter that stabs whatever stands beside it.",
    "Fires a hook down a lane that drags the first unit or loose rock back to it, or drags the bot to anything too "
    "heavy to move.",
    "Lobs a boulder over anything in its way that strikes what stands where it lands, or stays there on an open tile.",
    "Fires a beam down a lane that strikes every unit in its path until terrain stops it.",
    "Blasts frost down a lane that freezes the first unit it meets.",
    "Calls lightning down on any tile of the board, striking and paralyzing the unit there.",
    "Fires a fireball down a lane that strikes the first thing it meets and sets its tile on fire.",
    "Cleaves whatever stands beside it, and turns Angry whenever it takes damage.",
    "Jolts whatever stands beside it, paralyzing a unit.",
    "Drops a care package on any open tile or ally that heals the robot that claims it and clears its debuff.",
    "Lobs a magma bomb that sets fire under whatever it hits, or melts open ground into lava.",
    "Lobs an ice bomb that freezes the unit it hits, or turns open ground or water into ice.",
    "Dashes down a lane and punches what it reaches, knocking it back.",
    "Fires a frost shot down a lane that strikes and freezes the first unit it meets.",
    "Lobs a shell that gives an ally a Shield, or strikes anything else where it lands.",
    "Strikes the first unit or terrain down a lane, and heals itself whenever it damages a unit.",
    "Sprays flame down a lane that strikes every unit in its path until terrain stops it, and sets the lane on fire.",
    "Paralyzes every unit around it at once, allies included.",
    "Sweeps across the three tiles in front of it, striking everything there.",
    "Raises a wall of boulders across its front, striking any unit standing there.",
    "Looses a bolt down a diagonal at the first unit or terrain in range.",
    "Takes a heavy shot down any lane or diagonal at the first unit or terrain it meets, however far.",
    "Fires a shell both ways along a line at once, each knocking back the first unit or terrain it meets.",
    "Blows a wind down any row or column of the board that pushes every unit in it one tile.",
    "Strikes the unit or loose rock beside it and trades places with it, ally or enemy.",
    "Grabs and strikes the unit beside it, then throws it over itself onto the tile behind it.",
    "Zaps the unit or terrain beside it, and the lightning leaps on through every unit and terrain touching a piece it "
    "strikes, allies included.",
    "Throws a yo-yo down a lane that strikes the units on the two tiles before it, and the nearer one again on its way "
    "back.",
};

const ui::Color kTileFill = DARK_INK.with_alpha(0.45f);

// With grow set, the column takes the width left in its row, which is how the words fill the space
// beside a portrait or a grid.
ui::Node column(float gap, bool grow = false) {
    ui::Node n;
    n.direction = FlexDirection::Column;
    n.row_gap = px(gap);
    if (grow) n.grow = 1.0f;
    return n;
}

ui::Node row(float column_gap, float row_gap = 0.0f) {
    ui::Node n;
    n.column_gap = px(column_gap);
    n.row_gap = px(row_gap);
    n.align_items = Align::Center;
    return n;
}

// Unlike row, this leaves the cross-axis alignment at its default, so the words are not centred
// against the taller pattern grid.
ui::Node attack_row() {
    ui::Node n;
    n.column_gap = px(20);
    n.row_gap = px(20);
    return n;
}

// The full width gives the stat tiles, which start from a basis of zero, something to divide
// between them.
ui::Node full_row(float gap) {
    ui::Node n;
    n.width = percent(100);
    n.column_gap = px(gap);
    return n;
}

// Wraps the portrait of both views in the same stage, so only the colour passed in sets an owned
// bot's frame apart from a locked one's.
template <class F>
void framed_stage(engine::ChildSpawner& parent, ui::Color colour, F&& inside) {
    const Stage stage = portrait_stage(colour);
    parent.spawn(stage.node, stage.fill, stage.borders, stage.radius).with_children(std::forward<F>(inside));
}

}  // namespace

// The index is not checked, so the kind must be a real enumerator below ROBOT_KINDS. bot_details
// calls this only after the id has resolved to a kind.
std::string_view description(zorv_rules::rules::Kind kind) { return kDescriptions[static_cast<std::size_t>(kind)]; }

// The icons are passed by position, so their order has to follow the fields of StatIcons; a swap
// would compile and put the wrong picture beside a number.
StatIcons stat_icons(const Sprites& sprites) {
    return {sprites.icons.health, sprites.icons.move, sprites.icons.attack, sprites.icons.push};
}

// Health and move are listed whatever their value, while damage and push appear only above zero. A
// bot with damage 3 and push 0 therefore yields three entries, HEALTH, MOVE and DAMAGE, and one
// that deals neither yields two.
std::vector<StatEntry> shown_stats(const api::BotDefinition& definition, const StatIcons& icons) {
    std::vector<StatEntry> out{{icons.health, definition.health, "HEALTH"}, {icons.move, definition.move, "MOVE"}};
    if (definition.attack.damage > 0) out.push_back({icons.damage, definition.attack.damage, "DAMAGE"});
    if (definition.attack.push > 0) out.push_back({icons.push, definition.attack.push, "PUSH"});
    return out;
}

// Shared by the readable tiles and the smeared ones, which keeps both views the same shape. A
// basis of zero with equal growth makes the tiles split the row evenly instead of by the length of
// their labels: three tiles in a 620 px row with 10 px gaps get 200 px each.
TileFrame stat_tile_frame() {
    TileFrame f;
    f.node.padding = Sides::axes(px(8), px(6));
    f.node.basis = px(0);
    f.node.grow = 1.0f;
    f.node.direction = FlexDirection::Column;
    f.node.align_items = Align::Center;
    f.node.row_gap = px(4);
    f.fill = ui::BackgroundColor{kTileFill};
    f.radius = ui::BorderRadius::all(4.0f);
    return f;
}

void stat_tile(engine::ChildSpawner& parent, ui::ImageId image, std::int32_t value, std::string_view label) {
    const TileFrame f = stat_tile_frame();
    parent.spawn(f.node, f.fill, f.radius).with_children([&](engine::ChildSpawner& tile) {
        ui::Node figures = row(8.0f, 8.0f);
        tile.spawn(figures).with_children([&](engine::ChildSpawner& line) {
            icon(line, image, 20.0f);
            number(line, std::to_string(value), 24.0f, CREAM_INK);
        });
        text(tile, label, 11.0f, SAGE_INK);
    });
}

// Returns null when nothing is selected or the catalogue is empty; that second test also keeps
// size() - 1 from wrapping around. An index past the end falls back to the last entry, so a
// selection of 12 in a catalogue of 10 shows entry 9. The pointer refers into the record and lasts
// only as long as its catalogue is left unchanged.
const api::BotDefinition* shown_definition(const api::Hangar& record, const Hangar& page) {
    if (!page.selected || record.catalog.empty()) return nullptr;
    return &record.catalog[std::min(*page.selected, record.catalog.size() - 1)];
}

// Spawns nothing at all when no bot can be shown, so the column around it stays empty.
void details_panel(engine::ChildSpawner& parent, const api::Hangar& record, const online::Online& online,
                   const palette::ColorScheme& colours, const Hangar& page, const Sprites& sprites,
                   bool selection_changed) {
    const api::BotDefinition* definition = shown_definition(record, page);
    if (definition == nullptr) return;
    ui::Node frame;
    frame.width = percent(100);
    frame.padding = Sides::all(px(20));
    hud::spawn_panel(parent, frame, PANEL_BEVEL).with_children([&](engine::ChildSpawner& panel) {
        ui::Node inner = column(16.0f, true);
        // Without a zero minimum a flex item will not shrink below its content, and a long
        // sentence could push the panel wider than its column.
        inner.min_width = px(0);
        auto details = panel.spawn(inner);
        // The slide is attached only when the selection differs, so rebuilding the panel for
        // another reason, such as a new coin balance, does not replay it.
        if (selection_changed) details.insert(SlideIn{.from_left = false}, ui::UiTransform{});
        details.with_children([&](engine::ChildSpawner& inside) {
            if (api::owned(record, definition->id)) {
                bot_details(inside, *definition, colours, sprites);
            } else {
                locked_details(inside, *definition, colours, sprites);
                // The offer takes the balance as a plain number, so it is read from the session
                // here.
                offer(inside, *definition, coins(online), sprites);
            }
        });
    });
}

// Shows everything about an owned bot. The parameter ends in an underscore because a plain column
// would hide the helper of that name, which the body calls.
void bot_details(engine::ChildSpawner& column_, const api::BotDefinition& definition,
                 const palette::ColorScheme& colours, const Sprites& sprites) {
    const ui::Color primary = lobby::rgb(colours.primary);
    // An id this build has no kind for gives an empty result. The description and the attribute
    // tree are then left out, while the name, stats and pattern still come from the definition.
    const auto kind = zorv_rules::wire::bot_kind(definition.id);
    column_.spawn(row(20.0f, 20.0f)).with_children([&](engine::ChildSpawner& header) {
        framed_stage(header, primary, [&](engine::ChildSpawner& stage) {
            portrait(stage, definition, colours, sprites, 104.0f, false);
        });
        header.spawn(column(8.0f, true)).with_children([&](engine::ChildSpawner& words) {
            text(words, engine::text::to_upper(definition.name), 30.0f, primary);
            spawn_star_row(words, sprites, definition.stars, 20.0f, 3.0f);
            if (kind) text(words, description(*kind), 14.0f, CREAM_INK);
        });
    });
    column_.spawn(full_row(10.0f)).with_children([&](engine::ChildSpawner& tiles) {
        for (const StatEntry& stat : shown_stats(definition, stat_icons(sprites)))
            stat_tile(tiles, stat.icon, stat.value, stat.label);
    });
    column_.spawn(attack_row()).with_children([&](engine::ChildSpawner& attack) {
        pattern(attack, definition, colours, sprites);
        attack.spawn(column(6.0f, true)).with_children([&](engine::ChildSpawner& words) {
            const PatternWords shown = pattern_words(definition.attack.pattern);
            std::string rules_text = shown.description;
            // The effect sentence is optional and follows the pattern's description after a single
            // space, so both wrap as one paragraph.
            if (const auto effect = effect_words(definition.attack)) rules_text += " " + *effect;
            text(words, "ATTACK PATTERN", 11.0f, SAGE_INK);
            text(words, shown.title, 18.0f, CREAM_INK);
            text(words, rules_text, 13.0f, SAGE_INK);
        });
    });
    if (kind) tree::AttributeTree::of_catalogue(*kind).spawn(column_, sprites, 1);
}

// Mirrors bot_details block by block, with smears where the words and figures would be. The star
// rating, the portrait and the number of stat tiles still come from the real definition; the name,
// values and attack shape do not appear.
void locked_details(engine::ChildSpawner& column_, const api::BotDefinition& definition,
                    const palette::ColorScheme& colours, const Sprites& sprites) {
    const ui::Color primary = lobby::rgb(colours.primary);
    const ui::Color cream = CREAM_INK.with_alpha(0.35f);
    const ui::Color grey = SAGE_INK.with_alpha(0.4f);
    column_.spawn(row(20.0f, 20.0f)).with_children([&](engine::ChildSpawner& header) {
        // The stage is drawn in the neutral ink here, where an owned bot gets its primary colour.
        framed_stage(header, SAGE_INK, [&](engine::ChildSpawner& stage) {
            portrait(stage, definition, colours, sprites, 104.0f, true);
        });
        header.spawn(column(10.0f, true)).with_children([&](engine::ChildSpawner& words) {
            // The number before the colour is the smear's variant. Neighbouring smears get
            // different ones, here 1, 2 and 3.
            smear(words, sprites, 220.0f, 30.0f, 1, primary.with_alpha(0.55f));
            spawn_star_row(words, sprites, definition.stars, 20.0f, 3.0f);
            smear(words, sprites, 300.0f, 14.0f, 2, cream);
            smear(words, sprites, 240.0f, 14.0f, 3, cream);
        });
    });
    column_.spawn(full_row(10.0f)).with_children([&](engine::ChildSpawner& tiles) {
        // Only the length of the list is used, so a locked bot gets as many tiles as it would have
        // once owned.
        const auto stats = shown_stats(definition, stat_icons(sprites));
        for (std::size_t i = 0; i < stats.size(); ++i) {
            const TileFrame f = stat_tile_frame();
            // The tile's position picks the variant for the upper smear and the next one for the
            // lower, so tile 0 uses 0 and 1, and tile 1 uses 1 and 2.
            const auto variant = static_cast<std::uint8_t>(i);
            tiles.spawn(f.node, f.fill, f.radius).with_children([&](engine::ChildSpawner& tile) {
                smear(tile, sprites, 56.0f, 28.0f, variant, cream);
                smear(tile, sprites, 44.0f, 11.0f, static_cast<std::uint8_t>(variant + 1), grey);
            });
        }
    });
    column_.spawn(attack_row()).with_children([&](engine::ChildSpawner& attack) {
        // plan_grid receives only a colour, so the locked view cannot show which tiles the attack
        // reaches.
        plan_grid(attack, primary);
        attack.spawn(column(8.0f, true)).with_children([&](engine::ChildSpawner& words) {
            text(words, "ATTACK PATTERN", 11.0f, SAGE_INK);
            smear(words, sprites, 170.0f, 18.0f, 0, cream);
            smear(words, sprites, 260.0f, 13.0f, 1, grey);
        });
    });
}

}  // namespace zorv_game::screen::hangar
