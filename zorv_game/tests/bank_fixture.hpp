#pragma once
// A sprite bank of numbered image handles, so a test can tell which picture a node shows:
// bodies 100 + kind, accents 200 + kind, stat icons 1 to 7, stars 10 to 12, status icons 20
// to 25, creatures 300 + kind and their accents 400 + kind.

#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::testing {

inline Sprites numbered_sprites() {
    using engine::ui::ImageId;
    Sprites s;
    for (std::uint32_t k = 0; k < ROBOT_KINDS; ++k) {
        s.bodies[k] = ImageId{100 + k};
        s.accents[k] = ImageId{200 + k};
    }
    s.icons.health = ImageId{1};
    s.icons.move = ImageId{2};
    s.icons.attack = ImageId{3};
    s.icons.push = ImageId{4};
    s.icons.energy = ImageId{7};
    s.icons.stars = {ImageId{10}, ImageId{11}, ImageId{12}};
    s.icons.sparkle = ImageId{20};
    s.icons.shield = ImageId{21};
    s.icons.angry = ImageId{22};
    s.icons.burn = ImageId{23};
    s.icons.frozen = ImageId{24};
    s.icons.paralyzed = ImageId{25};
    for (std::uint32_t k = 0; k < zorv_rules::rules::kCreatureKinds; ++k)
        s.creatures.emplace_back(ImageId{300 + k}, ImageId{400 + k});
    return s;
}

}  // namespace zorv_game::screen::testing
