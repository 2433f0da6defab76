/*
 * Turns match state into the text a player sees: names for pieces and a coloured status for a
 * fallen robot. Robots and creatures go through numbered, which adds a rank only when the match
 * lists at least two alike, so a name depends on the whole list and not on one piece alone.
 */
#include "zorv_game/screen/core/names.hpp"

#include <array>

#include <fmt/format.h>

namespace zorv_game::screen {

namespace {

namespace rules = zorv_rules::rules;
using namespace std::string_view_literals;

constexpr std::array kCreatureNames{"SLIME"sv,     "ROCK GOLEM"sv,  "YETI"sv,       "RIFT LURKER"sv,
                                    "QUILLHOG"sv,  "PUFFCAP"sv,     "CINDER CRAB"sv, "MAGMA TOAD"sv,
                                    "FROST WISP"sv, "SNOW HARE"sv,  "PHASE SHADE"sv, "SHARDBACK"sv};
constexpr std::array kTerrainNames{"BOULDER"sv, "VOLCANIC ROCK"sv, "ICE BLOCK"sv, "VOID CRYSTAL"sv, "TOWER"sv};

constexpr engine::ui::Color kFallen = engine::ui::Color::srgb(0.93f, 0.55f, 0.5f, 1.0f);
constexpr engine::ui::Color kRedeploy = engine::ui::Color::srgb(0.635f, 0.859f, 0.486f, 1.0f);

// The name, with the 1-based rank among `same` when there are two or more.
template <class List, class Same>
std::string numbered(std::string_view base, const List& list, std::size_t index, Same same) {
    std::size_t count = 0, rank = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!same(list[i])) continue;
        ++count;
        // The rank stops growing past index while count runs on. With yetis at 1, 4 and 6, index 4
        // gets rank 2 of 3 and reads "YETI 2".
        if (i <= index) rank = count;
    }
    return count >= 2 ? fmt::format("{} {}", base, rank) : std::string(base);
}

}  // namespace

// The table's order must follow the enum's values; at throws for a value past its end.
std::string_view name(rules::CreatureKind kind) { return kCreatureNames.at(static_cast<std::size_t>(kind)); }

std::string_view name(rules::TerrainKind::Variant kind) { return kTerrainNames.at(static_cast<std::size_t>(kind)); }

std::string robot_name(const rules::Match& match, std::size_t robot) {
    const rules::Bot& bot = match.robot(robot);
    // Ranks run within one team and kind, so two teams can each have a number 1. Whether a robot
    // is alive plays no part.
    return numbered(rules::name(bot.kind), match.robots, robot,
                    [&](const rules::Bot& b) { return b.team == bot.team && b.kind == bot.kind; });
}

std::string creature_name(const rules::Match& match, std::size_t creature) {
    const rules::Creature& c = match.creature(creature);
    return numbered(name(c.kind), match.creatures, creature, [&](const rules::Creature& o) { return o.kind == c.kind; });
}

std::vector<std::string> piece_names(std::span<const rules::Piece> pieces, const rules::Match& match) {
    std::vector<std::string> names;
    for (const rules::Piece& p : pieces) {
        switch (p.variant) {
            case rules::Piece::Robot: names.push_back(robot_name(match, p.index)); break;
            case rules::Piece::Creature: names.push_back(creature_name(match, p.index)); break;
            case rules::Piece::Terrain: names.emplace_back(name(p.terrain.variant)); break;
        }
    }
    return names;
}

std::pair<std::string, engine::ui::Color> fallen_status(const rules::Match& match, std::size_t robot) {
    const auto back = match.respawn_in(robot);
    // A finished match shows DESTROYED even if a countdown is left. Otherwise 2 gives "BACK IN 2"
    // and 0 gives "REDEPLOY".
    if (!back || match.phase == rules::Phase::Finished) return {"DESTROYED", kFallen};
    if (*back > 0) return {fmt::format("BACK IN {}", *back), kFallen};
    return {"REDEPLOY", kRedeploy};
}

}  // namespace zorv_game::screen
