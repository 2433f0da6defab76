#pragma once
// A sprite bank of plain pictures made in a moment: the board field's 1 x 1 stands, the
// figures' ellipses and rings, and the drawn tree symbols.

#include "board_bank.hpp"
#include "figure_bank.hpp"
#include "zorv_game/screen/widgets/tree.hpp"

namespace zorv_game::screen {

inline Sprites placeholder_sprites(engine::Assets<engine::Image>& images) {
    Sprites bank = board_bank(images);
    add_placeholder_figures(bank, images);
    bank.icons.symbols = tree::Symbols::draw(images);
    return bank;
}

}  // namespace zorv_game::screen
