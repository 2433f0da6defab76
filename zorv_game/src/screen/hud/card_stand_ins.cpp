// Plain forms of the turn clock's ready control and the squad cards' small builders, until
// those panels land.

#include <fmt/format.h>

#include "zorv_game/screen/hud.hpp"
#include "zorv_game/screen/hud/clock.hpp"
#include "zorv_game/screen/hud/squads.hpp"

namespace zorv_game::screen::hud {

void ready_button(engine::ChildSpawner& parent, const State&) {
    spawn_button(parent, "READY", std::nullopt, Action::Ready(), ButtonTone::Primary, "RETURN", 44.0f);
}

// Health is drawn in all cases, while movement and damage appear only if the caller asks. Icons
// are 3 px larger than the text, so size 12 gives 15 px icons.
void stat_line(engine::ChildSpawner& parent, const Sprites& sprites, const rules::Bot& bot, bool movement, bool damage,
               float size, Color colour) {
    engine::ui::Node row;
    row.align_items = engine::layout::Align::Center;
    row.column_gap = engine::layout::px(4);
    parent.spawn(row).with_children([&](engine::ChildSpawner& cells) {
        if (movement) {
            icon(cells, sprites.icons.move, size + 3.0f);
            text(cells, fmt::format("{}", bot.speed()), size, colour);
        }
        icon(cells, sprites.icons.health, size + 3.0f);
        text(cells, fmt::format("{}/{}", bot.hp, bot.max_health()), size, colour);
        // A bot that deals no damage gets no attack cell at all, even when damage was requested,
        // rather than a zero.
        if (damage && bot.damage() != 0) {
            icon(cells, sprites.icons.attack, size + 3.0f);
            text(cells, fmt::format("{}", bot.damage()), size, colour);
        }
    });
}

// Passes label and colour straight to chip, so a round count shows only if the caller has put it
// in the label.
void rounds_chip(engine::ChildSpawner& parent, std::string_view label, Color colour, std::uint8_t) {
    chip(parent, label, colour);
}

}  // namespace zorv_game::screen::hud

namespace zorv_game::screen {

// Spawns the icon and the number as two direct children of parent, without a row around them, so
// the parent's own layout decides their direction and gap.
void energy_amount(engine::ChildSpawner& parent, const Sprites& sprites, float size, std::uint32_t amount) {
    icon(parent, sprites.icons.energy, size + 2.0f);
    number(parent, fmt::format("{}", amount), size, GOLD_INK);
}

}  // namespace zorv_game::screen
