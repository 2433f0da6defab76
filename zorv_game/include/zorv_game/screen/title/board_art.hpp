#pragma once
// The resources a board is drawn from, borrowed together by the systems that spawn boards.

#include "engine/handle.hpp"
#include "engine/system.hpp"
#include "zorv_game/screen/pictures/digitize.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"

namespace zorv_game::screen::title {

struct BoardArt {
    using Params = engine::Params<engine::Res<Sprites>, engine::ResMut<Plateaus>, engine::ResMut<Streams>,
                                  engine::ResMut<engine::Assets<engine::Image>>, engine::Res<digitize::SceneFrames>>;
    engine::Res<Sprites> sprites;
    engine::ResMut<Plateaus> plateaus;
    engine::ResMut<Streams> streams;
    engine::ResMut<engine::Assets<engine::Image>> images;
    engine::Res<digitize::SceneFrames> scene;

    // The ground image of a board of that map and size.
    Plateau ground(std::uint8_t map, std::uint8_t width, std::uint8_t height) {
        return plateaus.write().ground(images.write(), map, width, height);
    }
};

}  // namespace zorv_game::screen::title
