// The lobby's backdrop: a real match generated from the lobby's settings and deployed by a
// fixed pseudo-random rule.

#include "zorv_game/screen/title/lobby_preview.hpp"

#include <algorithm>

#include "zorv_game/net/wire.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_game/screen/lobby/parts.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::lobby {

namespace rules = zorv_rules::rules;
using net::wire::LobbyExt;

namespace {

constexpr std::size_t MAX_SQUADS = 6;
constexpr std::int8_t FALLBACK_SIDE = 6;
constexpr std::array DEFAULT_TRIO{rules::Kind{0}, rules::Kind{1}, rules::Kind{2}};  // punch, cannon, air

}  // namespace

// The mixed result, not just the sum, becomes the next state, so the whole sequence follows from
// the starting state. Unsigned arithmetic wraps, which the multiplications rely on.
std::uint64_t PreviewRandom::next() {
    std::uint64_t z = state + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z = z ^ (z >> 31);
    state = z;
    return z;
}

title::Scene preview(const api::Lobby& lobby, rules::Map fallback) {
    // The record may carry any size and any number of seats; the rules build neither an empty
    // board nor more than six squads, so those read as 6 and as the first six seats.
    auto [columns, rows] = LobbyExt::board_size(lobby);
    if (columns < 1) columns = FALLBACK_SIDE;
    if (rows < 1) rows = FALLBACK_SIDE;
    const std::span<const api::Seat> seats{lobby.seats.data(), std::min(lobby.seats.size(), MAX_SQUADS)};
    // The match gets at least two squads, while trios and colours get one entry per seat. With one
    // seat, squads is 2 and colours holds 1, so later code must check a team against colours
    // before indexing.
    const std::size_t squads = std::max<std::size_t>(seats.size(), 2);

    const auto map_choice = zorv_rules::wire::parse_map_choice(lobby.map.id);
    // An unreadable map id gives the forest, whereas a readable random choice holds no map and
    // takes the caller's fallback.
    const rules::Map map = map_choice ? map_choice->value.value_or(fallback) : rules::Map::EvergreenForest;
    const auto mode_choice = zorv_rules::wire::parse_mode_choice(lobby.mode);
    const rules::Mode mode =
        mode_choice && mode_choice->value ? *mode_choice->value : rules::Mode::Elimination;

    std::vector<std::array<rules::Kind, 3>> trios;
    std::vector<std::optional<ColorScheme>> colours;
    for (const api::Seat& seat : seats) {
        const auto kinds = seat.squad ? squad_kinds(seat.squad->botDefinitionIds) : std::nullopt;
        // kinds is set only when the seat has a squad, so testing it first protects the access
        // after it. Anything but exactly three ids shows the default trio.
        const bool all_kinds = kinds && seat.squad->botDefinitionIds.size() == 3;
        trios.push_back(all_kinds ? *kinds : DEFAULT_TRIO);
        colours.push_back(seat_colours(seat));
    }

    rules::Match match = rules::Match::generate(map, columns, rows, 0, squads, LobbyExt::settings(lobby, squads),
                                                LobbyExt::board(lobby));
    match = rules::Match::with_squads(std::move(match), trios);
    match = rules::Match::with_mode(std::move(match), static_cast<rules::Mode>(mode));

    // The generator is new for each preview, so the same lobby and fallback give the same
    // deployment instead of one that jumps about on rebuilds.
    PreviewRandom random;
    while (match.phase == rules::Phase::Deploy) {
        std::optional<std::size_t> robot;
        // Takes an undeployed robot of the lowest kind that has one.
        for (std::size_t k = 0; k < ROBOT_KINDS && !robot; ++k) robot = match.undeployed(static_cast<rules::Kind>(k));
        if (!robot) break;
        // Every cell can_place accepts, in row-major order, from one pass over the board.
        const std::vector<rules::Pos> cells = match.placeable();
        // This break also keeps the modulo below from dividing by zero. Together with the other
        // two breaks it ends a deployment that cannot progress, leaving the scene with the robots
        // placed so far.
        if (cells.empty()) break;
        const rules::Pos at = cells[random.next() % cells.size()];
        if (!match.place(*robot, at.x, at.y)) break;
    }

    title::Scene scene;
    scene.columns = columns;
    scene.rows = rows;
    scene.map = map;
    for (const rules::Tile& t : match.tiles) scene.tiles.push_back({static_cast<std::uint8_t>(t.variant), t.team});
    for (const rules::Terrain& t : match.terrain) scene.terrain.push_back(t.pos);
    for (const rules::Creature& c : match.creatures)
        if (c.position) scene.creatures.push_back({c.position->x, c.position->y, static_cast<std::uint8_t>(c.kind)});
    scene.schemes = default_schemes(squads);
    // A seat's own colours replace the default scheme at its index, and seats without colours keep
    // the default.
    for (std::size_t i = 0; i < colours.size() && i < scene.schemes.size(); ++i)
        if (colours[i]) scene.schemes[i] = *colours[i];
    // Robots are shown only for seats with colours. A squad added just to reach two is deployed in
    // the match but left out of the scene.
    for (const rules::Bot& bot : match.robots)
        if (bot.position && bot.team < colours.size() && colours[bot.team])
            scene.units.push_back({static_cast<std::uint8_t>(bot.kind), bot.position->x, bot.position->y, bot.team});
    if (match.area) scene.area = title::Scene::Area{match.area->corner.x, match.area->corner.y, match.area->size};
    return scene;
}

// Rebuilds only when the lobby record or the fallback differs from the stored pair, or on first
// use. The returned reference points into the cache, so a later rebuild changes what it shows.
const title::Scene& PreviewCache::get(const api::Lobby& record, rules::Map fallback_map) {
    if (!lobby || *lobby != record || fallback != fallback_map) {
        scene = preview(record, fallback_map);
        lobby = record;
        fallback = fallback_map;
        ++built;
    }
    return scene;
}

}  // namespace zorv_game::screen::lobby
