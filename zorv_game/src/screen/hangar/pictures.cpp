// The hangar's small pictures: roster rows, robot portraits, the portrait stage, silhouettes
// and the smears that stand in for a locked robot's name.

#include <cmath>

#include <fmt/format.h>

#include "engine/text_case.hpp"
#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"
#include "screen/hud/nodes.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/lobby/parts.hpp"
#include "zorv_game/screen/widgets/tooltip.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::hangar {

namespace ui = engine::ui;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::Justify;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;

using hud::nodes::row;
using hud::nodes::square;

// Takes both form numbers modulo 8, so a 10 reads entry 2 instead of running past the end of an
// eight-colour list. The profile panel marks its swatches with the same reduction, which keeps the
// marked swatch and the drawn robot in agreement. Change the 8 in both places together.
palette::ColorScheme colour_pair(const account::Form& form) {
    return {zorv_rules::palette::PRIMARY[form.primary % 8], zorv_rules::palette::SECONDARY[form.secondary % 8]};
}

// The numeric value of the kind is the index into the silhouettes, so those images must be stored
// in the order of the enumerators.
void silhouette(engine::ChildSpawner& parent, const Sprites& sprites, zorv_rules::rules::Kind kind, float size) {
    parent.spawn(square(size), ui::ImageNode{sprites.silhouettes[static_cast<std::size_t>(kind)],
                                             Color{0.22f, 0.24f, 0.24f, 1.0f}});
}

void smear(engine::ChildSpawner& parent, const Sprites& sprites, float width, float height, std::uint8_t variant,
           Color colour) {
    ui::Node n;
    n.width = px(width);
    n.height = px(height);
    // Without this a crowded row could squeeze the smear below the width it was given.
    n.shrink = 0.0f;
    // The remainder keeps the index within four smears, so variant 6 draws smear 2. The same
    // variant gives the same smear on each redraw.
    parent.spawn(n, ui::ImageNode{sprites.smears[variant % 4], colour});
}

// Spawns the square before looking at the kind, so an id that maps to no kind still takes up its
// space as an empty frame and the neighbours stay in line. An unlocked robot gets its coloured
// sprite; a locked one gets the silhouette with a lock laid over it.
void portrait(engine::ChildSpawner& parent, const zorv_server_api::BotDefinition& definition,
              const palette::ColorScheme& colours, const Sprites& sprites, float size, bool locked) {
    const auto kind = zorv_rules::wire::bot_kind(definition.id);
    parent.spawn(square(size)).with_children([&](engine::ChildSpawner& frame) {
        if (!kind) return;
        if (!locked) {
            sprite(frame, sprites, *kind, colours, size);
            return;
        }
        silhouette(frame, sprites, *kind, size);
        // Rounding gives the lock a whole-number side: a 56 portrait yields 23.52, drawn at 24.
        const float lock = std::round(size * 0.42f);
        ui::Node corner = square(lock);
        // Absolute placement takes the lock out of the flow, so it overlaps the silhouette at the
        // lower right instead of being laid out beside it.
        corner.position = engine::layout::PositionType::Absolute;
        corner.inset.right = px(0);
        corner.inset.bottom = px(0);
        frame.spawn(corner, ui::ImageNode{sprites.icons.locks[0]});
    });
}

// Differs from portrait in having no locked look and in carrying a tooltip. The tooltip is built
// from the kind, so it is attached after the early return; an unknown id leaves a bare square
// without one.
void squad_portrait(engine::ChildSpawner& parent, const zorv_server_api::BotDefinition& definition,
                    const palette::ColorScheme& colours, const Sprites& sprites, float size) {
    const auto kind = zorv_rules::wire::bot_kind(definition.id);
    auto node = parent.spawn(square(size));
    if (!kind) return;
    node.insert(tooltip::Tooltip::kind(*kind));
    node.with_children([&](engine::ChildSpawner& frame) { sprite(frame, sprites, *kind, colours, size); });
}

// Spawns nothing itself: it hands the parts back for the caller to spawn. The given colour reaches
// the border alone, at half strength.
Stage portrait_stage(Color colour) {
    Stage s;
    s.node = square(128);
    s.node.border = Sides::all(px(2));
    s.node.justify = Justify::Center;
    s.node.align_items = Align::Center;
    s.fill = ui::BackgroundColor{DARK_INK.with_alpha(0.5f)};
    s.borders = ui::BorderColor::all(colour.with_alpha(0.5f));
    s.radius = ui::BorderRadius::all(6.0f);
    return s;
}

// The index is a position in the catalog, not in the list as shown, because the click action
// carries it. A caller that sorts or filters must pass the original index.
void bot_row(engine::ChildSpawner& parent, std::size_t index, std::size_t in_draft,
             const zorv_server_api::BotDefinition& definition, bool owned, bool selected,
             const palette::ColorScheme& colours, const Sprites& sprites) {
    const Color mark = owned ? lobby::rgb(colours.primary) : SAGE_INK;
    const Color edge = selected ? GOLD_INK : mark.with_alpha(0.25f);
    // Being in the draft outranks ownership for the bar colour, and selection does not touch it,
    // so a selected row still shows whether its bot is picked.
    const Color bar = in_draft > 0 ? READY_GREEN : mark;
    ui::Node n = row(12);
    n.width = percent(100);
    n.padding = Sides::axes(px(10), px(6));
    // Selection thickens three borders from 1 to 2, while the remaining one keeps its width of 4.
    const float side = selected ? 2.0f : 1.0f;
    n.border = {px(4), px(side), px(side), px(side)};
    parent
        .spawn(n, ui::BackgroundColor{selected ? MOSS_GREEN : DARK_INK.with_alpha(0.45f)},
               ui::BorderColor{edge, edge, edge, bar}, ui::BorderRadius::all(4.0f), Button{}, Action::HangarBot(index))
        .with_children([&](engine::ChildSpawner& r) {
            portrait(r, definition, colours, sprites, 56.0f, !owned);
            ui::Node column;
            column.direction = FlexDirection::Column;
            column.grow = 1.0f;
            column.row_gap = px(6);
            column.align_items = Align::Start;
            r.spawn(column).with_children([&](engine::ChildSpawner& c) {
                ui::Node name_row = row(6);
                name_row.width = percent(100);
                name_row.justify = Justify::SpaceBetween;
                c.spawn(name_row).with_children([&](engine::ChildSpawner& line) {
                    if (owned)
                        wrapped_text(line, engine::text::to_upper(definition.name), 15.0f, 84.0f,
                                     selected ? GOLD_INK : CREAM_INK);
                    else
                        smear(line, sprites, 84.0f, 15.0f, static_cast<std::uint8_t>(index % 256),
                              (selected ? GOLD_INK : SAGE_INK).with_alpha(0.7f));
                    ui::Node stars = row(1);
                    stars.shrink = 0.0f;
                    line.spawn(stars).with_children(
                        [&](engine::ChildSpawner& s) { spawn_star_row(s, sprites, definition.stars, 11.0f); });
                });
                if (owned) {
                    spawn_icon_number(c, sprites, definition.health, definition.move, definition.attack.damage);
                } else {
                    c.spawn(row(5)).with_children([&](engine::ChildSpawner& price) {
                        // An empty price means the bot cannot be bought, which is different from a
                        // price of zero; zero would be printed beside the coin.
                        if (definition.price) {
                            icon(price, sprites.icons.coin, 13.0f);
                            number(price, fmt::format("{}", *definition.price), 13.0f, GOLD_INK);
                        } else {
                            text(price, "NOT FOR SALE", 13.0f * 0.8f, SAGE_INK);
                        }
                    });
                }
                // Sits outside the ownership test and shows how many copies are in the draft, so a
                // bot picked twice reads ×2.
                if (in_draft > 0) hud::chip(c, fmt::format("IN SQUAD \u00d7{}", in_draft), READY_GREEN);
            });
        });
}

}  // namespace zorv_game::screen::hangar
