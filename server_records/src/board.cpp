/*
 * Gives the board records their JSON form in both directions. A constant table lists the keys of
 * one record type, marks them required or optional and ties them to members; serialize writes
 * through it and read_json reads through it, which keeps the two in step. The tables deal with
 * form alone: kinds, teams and coordinates are not compared with known names or with a board size
 * here.
 */
#include "server_records/board.hpp"

#include "server_records/json.hpp"

namespace zorv_server_api {

namespace {

using namespace json;

// Both coordinates are required, so a position cannot be given by one of them.
constexpr auto kPosition = record<Position>("Position",
    required("x", &Position::x),
    required("y", &Position::y));

constexpr auto kArea = record<Area>("Area",
    required("position", &Area::position),
    required("size", &Area::size));

constexpr auto kTile = record<Tile>("Tile",
    required("kind", &Tile::kind),
    required("position", &Tile::position),
    optional("team", &Tile::team));

// roundsLeft and hp are required even where robot and team are absent, so a writer has to put a
// number in both.
constexpr auto kTerrain = record<Terrain>("Terrain",
    required("hp", &Terrain::hp),
    required("kind", &Terrain::kind),
    required("position", &Terrain::position),
    optional("robot", &Terrain::robot),
    required("roundsLeft", &Terrain::roundsLeft),
    optional("team", &Terrain::team));

// Unlike the tiles, terrain, effects and items here, a creature may come without a position. buff
// and buffRounds are separate optional keys, as are debuff and debuffRounds; the table does not
// tie the members of a pair together.
constexpr auto kCreature = record<Creature>("Creature",
    optional("buff", &Creature::buff),
    optional("buffRounds", &Creature::buffRounds),
    optional("burnTeam", &Creature::burnTeam),
    optional("debuff", &Creature::debuff),
    optional("debuffRounds", &Creature::debuffRounds),
    required("hp", &Creature::hp),
    required("kind", &Creature::kind),
    optional("position", &Creature::position));

constexpr auto kTileEffect = record<TileEffect>("TileEffect",
    required("kind", &TileEffect::kind),
    required("position", &TileEffect::position),
    required("roundsLeft", &TileEffect::roundsLeft),
    optional("team", &TileEffect::team));

// heal and shield are both optional and kind does not decide between them here, so an item with
// both or neither still fits the table.
constexpr auto kItem = record<Item>("Item",
    optional("heal", &Item::heal),
    required("kind", &Item::kind),
    required("position", &Item::position),
    optional("returnsRound", &Item::returnsRound),
    optional("shield", &Item::shield),
    optional("team", &Item::team));

}  // namespace

void Position::serialize(std::string& out) const { write_record(out, *this, kPosition); }
void Area::serialize(std::string& out) const { write_record(out, *this, kArea); }
void Tile::serialize(std::string& out) const { write_record(out, *this, kTile); }
void Terrain::serialize(std::string& out) const { write_record(out, *this, kTerrain); }
void Creature::serialize(std::string& out) const { write_record(out, *this, kCreature); }
void TileEffect::serialize(std::string& out) const { write_record(out, *this, kTileEffect); }
void Item::serialize(std::string& out) const { write_record(out, *this, kItem); }

// These overloads read from a Reader that is already under way and leave it just after the record;
// the functions below start from a whole text instead.
bool read_json(Reader& in, Position& out) { return read_record(in, out, kPosition); }
bool read_json(Reader& in, Area& out) { return read_record(in, out, kArea); }
bool read_json(Reader& in, Tile& out) { return read_record(in, out, kTile); }
bool read_json(Reader& in, Terrain& out) { return read_record(in, out, kTerrain); }
bool read_json(Reader& in, Creature& out) { return read_record(in, out, kCreature); }
bool read_json(Reader& in, TileEffect& out) { return read_record(in, out, kTileEffect); }
bool read_json(Reader& in, Item& out) { return read_record(in, out, kItem); }

// The error side of the result is a message text, so a caller has to test the result before using
// the record.
std::expected<Position, std::string> read_position_json(std::string_view text) { return json::read<Position>(text); }
std::expected<Area, std::string> read_area_json(std::string_view text) { return json::read<Area>(text); }
std::expected<Tile, std::string> read_tile_json(std::string_view text) { return json::read<Tile>(text); }
std::expected<Terrain, std::string> read_terrain_json(std::string_view text) { return json::read<Terrain>(text); }
std::expected<Creature, std::string> read_creature_json(std::string_view text) { return json::read<Creature>(text); }
std::expected<TileEffect, std::string> read_tile_effect_json(std::string_view text) { return json::read<TileEffect>(text); }
std::expected<Item, std::string> read_item_json(std::string_view text) { return json::read<Item>(text); }

}  // namespace zorv_server_api
