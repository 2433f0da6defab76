#pragma once
// The upgrade tree's symbols: one small picture per upgrade effect kind, drawn at start-up for
// the sprite bank.

#include <cstdint>
#include <map>

#include "engine/assets.hpp"
#include "engine/handle.hpp"

namespace zorv_game::screen::tree {

struct Symbol {
    engine::Handle<engine::Image> image{};
    float width = 0.0f, height = 0.0f;
};

// The symbol of every upgrade effect kind of the catalogue.
struct Symbols {
    std::map<std::uint8_t, Symbol> by_effect;

    // Draws each effect kind's symbol once, walking the catalogue; the sprite bank keeps them.
    static Symbols draw(engine::Assets<engine::Image>& images);
    // Stops the program for an effect without a symbol.
    const Symbol& at(std::uint8_t effect) const;
};

}  // namespace zorv_game::screen::tree
