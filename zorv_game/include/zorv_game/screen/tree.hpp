#pragma once
// The attribute tree's symbols, as far as the sprite bank needs them.

#include <cstdint>
#include <map>

#include "engine/assets.hpp"

namespace zorv_game::screen::tree {

struct Symbol {
    engine::Handle<engine::Image> image{};
    float width = 0.0f, height = 0.0f;
};

// The symbol of every upgrade effect kind of the catalogue.
struct Symbols {
    std::map<std::uint8_t, Symbol> by_effect;

    // Not drawn yet: no symbols.
    static Symbols draw(engine::Assets<engine::Image>& images);
};

}  // namespace zorv_game::screen::tree
