#pragma once
// A sprite bank holding only what the board field draws, each picture a distinct 1 x 1 stand,
// so board tests tell the handles apart without generating the start-up art.

#include "engine/assets.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"

namespace zorv_game::screen {

inline Sprites board_bank(engine::Assets<engine::Image>& images) {
    const auto one = [&] { return images.add(engine::Image::filled(1, 1, 255, 255, 255, 255)); };
    Sprites s;
    for (MapArt& map : s.maps) {
        map.lowland = one(), map.preview = one(), map.backdrop = one();
        for (ImageHandle& tile : map.tiles) tile = one();
        for (ImageHandle& stream : map.streams) stream = one();
    }
    s.tile_fill = one();
    s.tile_ring = one();
    s.flag_base = {one(), one(), one()};
    return s;
}

}  // namespace zorv_game::screen
