#pragma once
// Board pieces of the server's match state: positions, the capture area, tiles that are not
// ground, terrain, creatures, tile effects and items. Kinds stay texts; the wire conversion
// decides what a name means and whether a value fits the board.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "server_records/json_fwd.hpp"

namespace zorv_server_api {

// A tile: column x and row y, from 0.
struct Position {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Position&, const Position&) = default;
    void serialize(std::string& out) const;
};

// The capture area: its corner tile with the smallest column and row, and its side in tiles.
struct Area {
    Position position;
    std::int32_t size = 0;
    friend bool operator==(const Area&, const Area&) = default;
    void serialize(std::string& out) const;
};

// A tile that is not ground; `team` names the squad of a flag base.
struct Tile {
    std::string kind;
    Position position;
    std::optional<std::int32_t> team;
    friend bool operator==(const Tile&, const Tile&) = default;
    void serialize(std::string& out) const;
};

// A terrain piece. `robot` and `roundsLeft` are the server's own and have no rules value.
struct Terrain {
    std::int32_t hp = 0;
    std::string kind;
    Position position;
    std::optional<std::string> robot;
    std::int32_t roundsLeft = 0;
    std::optional<std::int32_t> team;
    friend bool operator==(const Terrain&, const Terrain&) = default;
    void serialize(std::string& out) const;
};

// A neutral creature; no position while it is off the board.
struct Creature {
    std::optional<std::string> buff;
    std::optional<std::int32_t> buffRounds;
    std::optional<std::int32_t> burnTeam;
    std::optional<std::string> debuff;
    std::optional<std::int32_t> debuffRounds;
    std::int32_t hp = 0;
    std::string kind;
    std::optional<Position> position;
    friend bool operator==(const Creature&, const Creature&) = default;
    void serialize(std::string& out) const;
};

// Smoke or fire lying on a tile.
struct TileEffect {
    std::string kind;
    Position position;
    std::int32_t roundsLeft = 0;
    std::optional<std::int32_t> team;
    friend bool operator==(const TileEffect&, const TileEffect&) = default;
    void serialize(std::string& out) const;
};

// An item lying on the board.
struct Item {
    std::optional<std::int32_t> heal;
    std::string kind;
    Position position;
    std::optional<std::int32_t> returnsRound;
    std::optional<bool> shield;
    std::optional<std::int32_t> team;
    friend bool operator==(const Item&, const Item&) = default;
    void serialize(std::string& out) const;
};

// Nested readers: one record at the reader's place.
bool read_json(json::Reader& in, Position& out);
bool read_json(json::Reader& in, Area& out);
bool read_json(json::Reader& in, Tile& out);
bool read_json(json::Reader& in, Terrain& out);
bool read_json(json::Reader& in, Creature& out);
bool read_json(json::Reader& in, TileEffect& out);
bool read_json(json::Reader& in, Item& out);

// Whole-text readers.
std::expected<Position, std::string> read_position_json(std::string_view text);
std::expected<Area, std::string> read_area_json(std::string_view text);
std::expected<Tile, std::string> read_tile_json(std::string_view text);
std::expected<Terrain, std::string> read_terrain_json(std::string_view text);
std::expected<Creature, std::string> read_creature_json(std::string_view text);
std::expected<TileEffect, std::string> read_tile_effect_json(std::string_view text);
std::expected<Item, std::string> read_item_json(std::string_view text);

}  // namespace zorv_server_api
