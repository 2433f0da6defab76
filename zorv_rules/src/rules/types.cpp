/*
 * Turns positions and rule enumerations into text by position in a table. Each debug_name or
 * wire_name overload builds a small array of literals and hands it with the value to lookup, which
 * uses the enumerator's number as the index. The tables therefore depend on the enumerators being
 * numbered from zero in the order the names are listed. Adding or moving an enumerator means
 * changing both its debug_name and its wire_name table, since neither is derived from the other.
 */
#include <array>

#include <fmt/format.h>

#include <engine/check.hpp>

#include "zorv_rules/rules/types.hpp"

namespace zorv_rules::rules {
namespace {

// N comes from the array argument, so the range check follows the table's length without a
// separate count. The returned view stays usable after the temporary array is gone, because it
// points at a string literal and not into the array.
template <class E, std::size_t N>
std::string_view lookup(E value, const std::array<std::string_view, N>& names) {
    // A negative value becomes a very large unsigned number here, so the single upper-bound test
    // covers both ends.
    const auto i = static_cast<std::size_t>(value);
    // This catches a value past the end of a table, such as 4 with four names. It can't notice
    // names listed in the wrong order.
    engine::ensure(i < N, "enumeration value out of range");
    return names[i];
}

using std::string_view_literals::operator""sv;

}  // namespace

// The row letter comes from y and the column number from x, counted from 1, so x 2 and y 1 give
// "B3". The cast to char matters: 'A' + y is an int and would print as 66. Letters end at y 25.
std::string Pos::name() const {
    return fmt::format("{}{}", static_cast<char>('A' + y), static_cast<int>(x) + 1);
}

// Doubled braces are how fmt writes a literal brace, so x 2 and y 1 give "Pos { x: 2, y: 1 }".
std::string debug_form(Pos pos) { return fmt::format("Pos {{ x: {}, y: {} }}", pos.x, pos.y); }

std::string_view debug_name(Phase v) {
    return lookup(v, std::array{"Deploy"sv, "Command"sv, "AwaitAct"sv, "Resolving"sv, "Upgrade"sv, "Finished"sv});
}
std::string_view debug_name(Map v) {
    return lookup(v, std::array{"EvergreenForest"sv, "VolcanicEdge"sv, "WildTundra"sv, "VoidStage"sv});
}
std::string_view debug_name(Mode v) {
    return lookup(v, std::array{"Elimination"sv, "CaptureTheFlag"sv, "AreaCapture"sv, "TowerDefense"sv, "Payload"sv});
}
std::string_view debug_name(Ending v) {
    return lookup(v, std::array{"LastStanding"sv, "NoneStanding"sv, "Points"sv, "RoundLimit"sv, "Stalemate"sv,
                                "Surrender"sv});
}
std::string_view debug_name(Direction v) {
    return lookup(v, std::array{"North"sv, "East"sv, "South"sv, "West"sv});
}
std::string_view debug_name(Diagonal v) {
    return lookup(v, std::array{"NorthEast"sv, "SouthEast"sv, "SouthWest"sv, "NorthWest"sv});
}
std::string_view debug_name(Tile::Variant v) {
    return lookup(v, std::array{"Ground"sv, "Water"sv, "Lava"sv, "Ice"sv, "FlagBase"sv, "Abyss"sv});
}
std::string_view debug_name(TerrainKind::Variant v) {
    return lookup(v, std::array{"Boulder"sv, "VolcanicRock"sv, "IceBlock"sv, "VoidCrystal"sv, "Tower"sv});
}
std::string_view debug_name(ItemKind::Variant v) {
    return lookup(v, std::array{"Boots"sv, "Shield"sv, "Flag"sv, "CarePackage"sv, "Payload"sv});
}
std::string_view debug_name(CreatureKind v) {
    return lookup(v, std::array{"Slime"sv, "RockGolem"sv, "Yeti"sv, "Lurker"sv, "Quillhog"sv, "Puffcap"sv,
                                "CinderCrab"sv, "MagmaToad"sv, "FrostWisp"sv, "SnowHare"sv, "PhaseShade"sv,
                                "Shardback"sv});
}
std::string_view debug_name(Buff v) { return lookup(v, std::array{"Shield"sv, "Angry"sv}); }
std::string_view debug_name(Debuff v) { return lookup(v, std::array{"Burn"sv, "Frozen"sv, "Paralyzed"sv}); }
std::string_view debug_name(EffectKind v) { return lookup(v, std::array{"Smoke"sv, "Fire"sv}); }
std::string_view debug_name(IdleReason v) { return lookup(v, std::array{"Smoke"sv, "Stranded"sv}); }

// The wire_name tables hold lower-case spellings with underscores and must keep the same order as
// the enumerators, just like the debug_name tables.
std::string_view wire_name(Phase v) {
    return lookup(v, std::array{"deploy"sv, "command"sv, "await_act"sv, "resolving"sv, "upgrade"sv, "finished"sv});
}
std::string_view wire_name(Map v) {
    return lookup(v, std::array{"evergreen_forest"sv, "volcanic_edge"sv, "wild_tundra"sv, "void_stage"sv});
}
std::string_view wire_name(Mode v) {
    return lookup(v, std::array{"elimination"sv, "capture_the_flag"sv, "area_capture"sv, "tower_defense"sv,
                                "payload"sv});
}
std::string_view wire_name(Ending v) {
    return lookup(v, std::array{"last_standing"sv, "none_standing"sv, "points"sv, "round_limit"sv, "stalemate"sv,
                                "surrender"sv});
}
std::string_view wire_name(Direction v) {
    return lookup(v, std::array{"north"sv, "east"sv, "south"sv, "west"sv});
}
std::string_view wire_name(Diagonal v) {
    return lookup(v, std::array{"north_east"sv, "south_east"sv, "south_west"sv, "north_west"sv});
}
std::string_view wire_name(Tile::Variant v) {
    return lookup(v, std::array{"ground"sv, "water"sv, "lava"sv, "ice"sv, "flag_base"sv, "abyss"sv});
}
std::string_view wire_name(TerrainKind::Variant v) {
    return lookup(v, std::array{"boulder"sv, "volcanic_rock"sv, "ice_block"sv, "void_crystal"sv, "tower"sv});
}
std::string_view wire_name(ItemKind::Variant v) {
    return lookup(v, std::array{"boots"sv, "shield"sv, "flag"sv, "care_package"sv, "payload"sv});
}
std::string_view wire_name(CreatureKind v) {
    return lookup(v, std::array{"slime"sv, "rock_golem"sv, "yeti"sv, "rift_lurker"sv, "quillhog"sv, "puffcap"sv,
                                "cinder_crab"sv, "magma_toad"sv, "frost_wisp"sv, "snow_hare"sv, "phase_shade"sv,
                                "shardback"sv});
}
std::string_view wire_name(Buff v) { return lookup(v, std::array{"shield"sv, "angry"sv}); }
std::string_view wire_name(Debuff v) { return lookup(v, std::array{"burn"sv, "frozen"sv, "paralyzed"sv}); }
std::string_view wire_name(EffectKind v) { return lookup(v, std::array{"smoke"sv, "fire"sv}); }

}  // namespace zorv_rules::rules
