// Building a match in steps: a bare board, the squads' kinds, then the mode with its objects.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "engine/check.hpp"
#include "zorv_rules/rules.hpp"

namespace zorv_rules::rules {
namespace {

// Robots are stored three to a squad, and these repeat in that order: robot 7 is in team 7 / 3 = 2
// and has kind 7 % 3 = 1, the cannon.
constexpr Kind default_kinds[3] = {Kind::Punch, Kind::Cannon, Kind::Air};

std::size_t clamp_squads(std::size_t squads) { return std::clamp<std::size_t>(squads, 2, 6); }

// A robot as it waits for deployment: full health, nothing owned, carried or suffered.
Bot fresh_robot(Team team, Kind kind) {
    Bot bot;
    bot.hp = base_health(kind);
    bot.team = team;
    bot.kind = kind;
    return bot;
}

int distance(Pos a, Pos b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

// Gives 0 for fewer than two bases, so callers that compare the result check the count first.
int closest_pair(const std::vector<Pos>& bases) {
    int least = 0;
    bool any = false;
    for (std::size_t i = 0; i < bases.size(); ++i)
        for (std::size_t j = i + 1; j < bases.size(); ++j) {
            const int d = distance(bases[i], bases[j]);
            if (!any || d < least) least = d, any = true;
        }
    return least;
}

}  // namespace

// Two squads give 7, three give 9 and six give 15. Counts outside 2 to 6 are clamped first, so one
// squad also gives 7.
std::uint8_t Size::recommended(std::size_t squads) { return static_cast<std::uint8_t>(2 * clamp_squads(squads) + 3); }

Match Match::make() {
    constexpr Pos corners[4] = {{1, 1}, {6, 1}, {1, 6}, {6, 6}};
    return with_terrain(Map::EvergreenForest, 8, 8, corners, 2);
}

Match Match::with_terrain(Map map, std::int8_t width, std::int8_t height, std::span<const Pos> obstacles,
                          std::size_t squads) {
    // A board is at least one tile each way, so no size from outside can leave it without tiles.
    width = std::max<std::int8_t>(width, 1);
    height = std::max<std::int8_t>(height, 1);
    const std::size_t n = clamp_squads(squads);
    Match m;
    m.map = map;
    m.size = {width, height};
    // Tiles are stored row by row, the index being x + width * y; with_mode relies on this when it
    // sets a flag base.
    m.tiles.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Tile{});
    for (std::size_t t = 0; t < n; ++t) m.turns.push_back(static_cast<Team>(t));
    m.order_balance = command_order::OrderBalance::make(n);
    // The turns must be filled by now, since the deployment order is worked out from them.
    m.order = m.order_balance.deployment(m.turns, Mode::Elimination);
    for (std::size_t i = 0; i < 3 * n; ++i) m.robots.push_back(fresh_robot(static_cast<Team>(i / 3), default_kinds[i % 3]));
    // The map's number is used directly as the obstacle's kind, so the two enums must keep
    // matching values. Reordering either one changes which obstacles a map gets.
    const TerrainKind obstacle{static_cast<TerrainKind::Variant>(static_cast<std::uint8_t>(map))};
    for (const Pos p : obstacles) m.terrain.push_back({2, obstacle, p});
    m.used.assign(3 * n, false);
    m.deployment.assign(3 * n, std::nullopt);
    m.energy.assign(n, 0);
    m.scores.assign(n, 0);
    m.mode = Mode::Elimination;
    // These are the elimination settings, and with_mode doesn't replace them. The creature count
    // is then set to zero on top of the defaults.
    m.settings = Settings::defaults(Mode::Elimination, n);
    m.settings.creatures = 0;
    return m;
}

// Replaces whole robots, so health, position and anything else set on them before is lost. Teams
// past the end of squads keep the robots they have.
Match Match::with_squads(Match match, std::span<const std::array<Kind, 3>> squads) {
    for (std::size_t i = 0; i < match.robots.size(); ++i) {
        const Team team = match.robots[i].team;
        if (team >= squads.size()) continue;
        match.robots[i] = fresh_robot(team, squads[team][i % 3]);
    }
    return match;
}

// Reads the seed and, for towers, settings.tower_health, so both have to be set before this call.
// The order is drawn up again because it depends on the mode.
Match Match::with_mode(Match match, Mode mode) {
    match.mode = mode;
    match.order = match.order_balance.deployment(match.turns, mode);
    switch (mode) {
        case Mode::Elimination: break;
        case Mode::Payload: match.drop_payload(std::nullopt); break;
        case Mode::AreaCapture: match.area = match.draw_area(1); break;
        case Mode::CaptureTheFlag:
        case Mode::TowerDefense: {
            const int width = match.size.width, height = match.size.height;
            std::vector<Pos> open, inner;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const auto px = static_cast<std::int8_t>(x), py = static_cast<std::int8_t>(y);
                    // Only plain ground with no unit, terrain or item can take a base.
                    if (match.tile(px, py).variant != Tile::Ground || match.unit_at(px, py) || match.terrain_at(px, py) ||
                        match.item_at(px, py))
                        continue;
                    open.push_back({px, py});
                    if (x > 0 && x < width - 1 && y > 0 && y < height - 1) inner.push_back({px, py});
                }
            const std::size_t squads = match.turns.size();
            SplitMix64 stream = base_placement_stream(match.seed);
            // Both calls draw from one stream, as does the shuffle below. Swapping them, or
            // skipping the second when it isn't needed, would change the layout a seed gives.
            const auto r1 = match.bases(inner, squads, stream);
            const auto r2 = match.bases(open, squads, stream);
            // On an 8 by 8 board with two squads this is 16 / 3 = 5: inner bases closer than 5
            // steps give way to outer ones, if those lie further apart.
            const int threshold = (width + height) / static_cast<int>(squads + 1);
            std::vector<Pos> chosen = r2;
            if (r1.size() == squads) {
                const int d1 = closest_pair(r1);
                chosen = r1;
                // Spread the bases wider from the whole board when the inner ones crowd.
                if (d1 < threshold && r2.size() >= 2 && closest_pair(r2) > d1) chosen = r2;
            }
            // Shuffles the bases so that a team's number isn't tied to the order they were picked
            // in. The condition also ends the loop at once for an empty or single-entry list.
            for (std::size_t i = chosen.size(); i-- > 1;) std::swap(chosen[i], chosen[stream.below(i + 1)]);
            // With fewer bases than squads, the highest-numbered teams go without.
            for (std::size_t k = 0; k < chosen.size() && k < squads; ++k) {
                const Team team = static_cast<Team>(k);
                const Pos at = chosen[k];
                if (mode == Mode::CaptureTheFlag) {
                    match.tiles.at(static_cast<std::size_t>(at.x) + static_cast<std::size_t>(width) * static_cast<std::size_t>(at.y)) =
                        Tile::flag_base(team);
                    match.items.push_back({ItemKind::flag(team), at, std::nullopt});
                } else {
                    match.terrain.push_back({static_cast<std::uint8_t>(match.settings.tower_health), TerrainKind::tower(team), at});
                }
            }
            break;
        }
    }
    return match;
}

// Picks spread-out tiles with some chance in them. The result can hold fewer than squads entries,
// which with_mode checks for.
std::vector<Pos> Match::bases(std::span<const Pos> candidates, std::size_t squads, SplitMix64& stream) const {
    const int width = size.width, height = size.height;
    const std::uint64_t spacing = std::max(std::max(width, height) / 4, 1);
    // Scores count each step of distance twice, so this is worth up to spacing steps. On an 8 by 8
    // board spacing is 2 and the jitter 0, 2 or 4: a corner scores 14 and (1,1) scores 10, so the
    // latter can just draw level.
    auto jitter = [&] { return 2 * (stream.next() % (spacing + 1)); };
    // Keeps the highest scores; an equal score joins in candidate order.
    struct Kept {
        std::uint64_t score = 0;
        std::vector<Pos> list;
        void offer(std::uint64_t s, Pos p) {
            // The empty test lets the first offer in even when its score is 0.
            if (list.empty() || s > score) score = s, list.assign(1, p);
            else if (s == score) list.push_back(p);
        }
    };
    std::vector<bool> listed_tiles(static_cast<std::size_t>(std::max(width, 0) * std::max(height, 0)), false);
    for (const Pos c : candidates)
        if (size.contains(c.x, c.y)) listed_tiles[static_cast<std::size_t>(c.x + width * c.y)] = true;
    auto listed = [&](Pos p) { return size.contains(p.x, p.y) && listed_tiles[static_cast<std::size_t>(p.x + width * p.y)]; };

    if (squads == 2 && width == height) {
        Kept kept;
        for (const Pos c : candidates) {
            // Looks at each mirrored pair once, from the side where x is below y, and only if both
            // tiles are candidates. (1,6) with (6,1) scores 4 * 5 = 20, twice the 10 steps between
            // them.
            if (c.x >= c.y || !listed({c.y, c.x})) continue;
            kept.offer(4 * static_cast<std::uint64_t>(c.y - c.x) + jitter(), c);
        }
        if (!kept.list.empty()) {
            const Pos pick = kept.list[stream.below(kept.list.size())];
            return {pick, {pick.y, pick.x}};
        }
    }

    std::vector<Pos> chosen;
    while (chosen.size() < squads) {
        Kept kept;
        for (const Pos c : candidates) {
            if (std::find(chosen.begin(), chosen.end(), c) != chosen.end()) continue;
            std::uint64_t e;
            if (chosen.empty()) {
                // Twice the distance from the board's centre, so corners score highest.
                e = static_cast<std::uint64_t>(std::abs(2 * c.x - width + 1) + std::abs(2 * c.y - height + 1));
            } else {
                // Later bases go by their nearest chosen neighbour, so one far base can't make up
                // for another close by.
                int nearest = distance(c, chosen.front());
                for (const Pos b : chosen) nearest = std::min(nearest, distance(c, b));
                e = 2 * static_cast<std::uint64_t>(nearest);
            }
            kept.offer(e + jitter(), c);
        }
        // Every candidate is already chosen, so the list stays short.
        if (kept.list.empty()) break;
        chosen.push_back(kept.list[stream.below(kept.list.size())]);
    }
    return chosen;
}

}  // namespace zorv_rules::rules
