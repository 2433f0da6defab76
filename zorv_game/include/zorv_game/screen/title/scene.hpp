#pragma once
// The backdrop scene the title diorama draws: a board with its terrain, creatures and
// deployed squads, compared whole to decide whether the diorama is restaged.
//
// The least form of it until the title scene lands: the record the lobby's preview fills.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "zorv_game/palette.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_game::screen::title {

struct Scene {
    struct Creature {
        std::int8_t x = 0, y = 0;
        std::uint8_t kind = 0;
        friend bool operator==(const Creature&, const Creature&) = default;
    };
    struct Unit {
        std::uint8_t kind = 0;
        std::int8_t x = 0, y = 0;
        std::uint8_t squad = 0;
        friend bool operator==(const Unit&, const Unit&) = default;
    };
    struct Area {
        std::int8_t x = 0, y = 0;
        std::uint8_t size = 0;
        friend bool operator==(const Area&, const Area&) = default;
    };
    std::vector<std::array<std::uint8_t, 2>> tiles;  // tile kind, team; in the match's tile order
    std::vector<zorv_rules::rules::Pos> terrain;
    std::vector<Creature> creatures;
    std::vector<Unit> units;
    std::vector<palette::ColorScheme> schemes;  // one per squad
    std::optional<Area> area;
    std::int8_t columns = 0, rows = 0;
    zorv_rules::rules::Map map = zorv_rules::rules::Map::EvergreenForest;
    friend bool operator==(const Scene&, const Scene&) = default;
};

}  // namespace zorv_game::screen::title
