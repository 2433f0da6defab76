// Flags, the payload, towers, care packages and the victory test.

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "zorv_rules/rules/model.hpp"
#include "zorv_rules/rules/random.hpp"

namespace zorv_rules::rules {
namespace {

bool is_flag_of(const Item& item, Team team) { return item.kind == ItemKind::flag(team); }

bool is_tower_of(const Terrain& t, Team team) { return t.kind == TerrainKind::tower(team); }

bool has_tower(const Match& m, Team team) {
    return std::ranges::any_of(m.terrain, [&](const Terrain& t) { return is_tower_of(t, team); });
}

// A robot on the board with health, or one waiting to respawn.
bool has_robot_left(const Match& m, Team team) {
    return std::ranges::any_of(m.robots, [&](const Bot& b) {
        return b.team == team && (b.living() || b.respawn_round.has_value());
    });
}

std::uint64_t score_of(const Match& m, Team team) { return team < m.scores.size() ? m.scores[team] : 0; }

}  // namespace

// Walks the tiles row by row and turns the index of the first match back into a position: on a
// board 8 wide, index 19 gives x = 19 % 8 = 3 and y = 19 / 8 = 2. The count is limited by both the
// tile vector and the board area, so a size larger than the vector cannot read past its end, and a
// width of 0 skips the loop before anything is divided.
std::optional<Pos> Match::flag_base(Team team) const {
    const std::size_t count = std::min(tiles.size(), static_cast<std::size_t>(std::max(0, size.width * size.height)));
    for (std::size_t i = 0; i < count; ++i) {
        if (tiles[i] == Tile::flag_base(team)) {
            const auto w = static_cast<std::size_t>(size.width);
            return Pos{static_cast<std::int8_t>(i % w), static_cast<std::int8_t>(i / w)};
        }
    }
    return std::nullopt;
}

bool Match::flag_home(Team team) const {
    const auto base = flag_base(team);
    return base && std::ranges::any_of(items, [&](const Item& it) { return is_flag_of(it, team) && it.pos == *base; });
}

// Returns the first flag item of the squad that lies off its base. On a board without a base tile
// for it, the flag item counts as dropped wherever it lies.
std::optional<Pos> Match::dropped_flag(Team team) const {
    const auto base = flag_base(team);
    for (const Item& it : items)
        if (is_flag_of(it, team) && (!base || it.pos != *base)) return it.pos;
    return std::nullopt;
}

// Does nothing when the board has no base for the squad. The new item carries no return round, so
// the sweep in round_end leaves it in place.
void Match::return_flag(Team team) {
    if (const auto base = flag_base(team)) items.push_back({ItemKind::flag(team), *base, std::nullopt});
}

// Takes the requested tile if it can hold an item and has none; a unit or terrain there is no
// obstacle. Otherwise a tile free of units, terrain and items is picked near the centre, and with
// no such tile the payload is not placed.
void Match::drop_payload(std::optional<Pos> at) {
    const auto holds_item = [&](Pos p) { return item_at(p.x, p.y).has_value(); };
    const auto can_hold = [&](Pos p) {
        const auto v = tile(p.x, p.y).variant;
        return v == Tile::Ground || v == Tile::Ice || v == Tile::FlagBase;
    };
    if (at && size.contains(at->x, at->y) && can_hold(*at) && !holds_item(*at)) {
        items.push_back({ItemKind{ItemKind::Payload}, *at, std::nullopt});
        return;
    }
    const auto free = [&](Pos p) {
        return !unit_at(p.x, p.y) && !terrain_at(p.x, p.y) && !holds_item(p);
    };
    std::vector<Pos> candidates;
    // The first pass accepts plain ground; ice and flag bases are considered when that pass finds
    // nothing.
    for (const bool ground_only : {true, false}) {
        for (std::int8_t y = 0; y < size.height; ++y)
            for (std::int8_t x = 0; x < size.width; ++x) {
                const Pos p{x, y};
                const bool kind_fits = ground_only ? tile(x, y).variant == Tile::Ground : can_hold(p);
                if (kind_fits && free(p)) candidates.push_back(p);
            }
        if (!candidates.empty()) break;
    }
    if (candidates.empty()) return;
    // Nearest the centre, measured in half tiles so odd and even boards agree.
    const auto off_centre = [&](Pos p) {
        // On an 8 by 8 board tile (3, 4) gives |6 - 7| + |8 - 7| = 2, the same as the other three
        // middle tiles; on a 7 by 7 board tile (3, 3) gives 0.
        return std::abs(2 * p.x - (size.width - 1)) + std::abs(2 * p.y - (size.height - 1));
    };
    int best = std::numeric_limits<int>::max();
    for (const Pos p : candidates) best = std::min(best, off_centre(p));
    std::erase_if(candidates, [&](Pos p) { return off_centre(p) != best; });
    // Ties are settled by a stream restarted from the match seed, so equal candidate lists lead to
    // the same tile. The list cannot be empty here, which below requires.
    SplitMix64 draw = payload_stream(seed);
    const Pos chosen = candidates[draw.below(candidates.size())];
    items.push_back({ItemKind{ItemKind::Payload}, chosen, std::nullopt});
}

bool Match::payload_holds(std::size_t robot_index, std::int8_t x, std::int8_t y) const {
    const Bot& bot = robot(robot_index);
    if (mode != Mode::Payload) return false;
    if (bot.payload) return true;
    const auto payload = std::ranges::find_if(items, [](const Item& it) { return it.kind.variant == ItemKind::Payload; });
    return payload != items.end() && payload->pos == Pos{x, y};
}

bool Match::tower_fallen(Team team) const { return mode == Mode::TowerDefense && !has_tower(*this, team); }

// Placement and care packages share one test of an open tile.
bool Match::open_to_place(std::int8_t x, std::int8_t y) const {
    if (!size.contains(x, y)) return false;
    const auto v = tile(x, y).variant;
    if (v != Tile::Ground && v != Tile::Ice) return false;
    return !unit_at(x, y) && !terrain_at(x, y) && !item_at(x, y);
}

bool Match::package_lands(std::int8_t x, std::int8_t y) const { return open_to_place(x, y); }

bool Match::package_reaches(std::size_t robot_index, std::int8_t x, std::int8_t y) const {
    const Bot& sender = robot(robot_index);
    if (package_lands(x, y)) return true;
    const Pos at{x, y};
    for (std::size_t i = 0; i < robots.size(); ++i)
        if (i != robot_index && robots[i].hp > 0 && robots[i].position == at && robots[i].team == sender.team)
            return true;
    return false;
}

// round_end asks this squad by squad and ends the match as a stalemate if none answers true.
bool Match::can_reach_score(Team a) const {
    const bool towers_count = mode == Mode::TowerDefense && settings.tower_eliminates;
    if (towers_count && !has_tower(*this, a)) return false;
    if (!has_robot_left(*this, a)) return false;

    const auto squads = turns.size();
    // Sums are kept wide so that scores read from outside cannot wrap past the target.
    std::uint64_t tower_sum = 0;
    for (std::size_t j = 0; j < squads; ++j) {
        if (j == a) continue;
        const auto tower = std::ranges::find_if(terrain, [&](const Terrain& t) { return is_tower_of(t, static_cast<Team>(j)); });
        if (tower != terrain.end()) tower_sum += tower->hp;
    }
    // With no target to reach, tower defense goes on while a rival tower has health left, and the
    // other modes go on regardless.
    if (!settings.score_to_win) return mode != Mode::TowerDefense || tower_sum > 0;
    const std::uint64_t target = *settings.score_to_win;

    bool others_in = false;
    for (std::size_t j = 0; j < squads; ++j)
        if (j != a && in_match(static_cast<Team>(j))) others_in = true;

    switch (mode) {
        case Mode::Elimination: {
            if (settings.respawns) return others_in;
            // Without respawns each living rival is worth one point at most: with 3 points, 2
            // rivals standing and a target of 6, 3 + 2 falls short and the result is false.
            const auto standing = std::ranges::count_if(robots, [&](const Bot& b) { return b.team != a && b.living(); });
            return score_of(*this, a) + static_cast<std::uint64_t>(standing) >= target;
        }
        case Mode::CaptureTheFlag: return others_in;
        case Mode::TowerDefense: return (settings.tower_eliminates && others_in) || score_of(*this, a) + tower_sum >= target;
        case Mode::AreaCapture:
        case Mode::Payload: return true;
    }
    return true;
}

std::optional<Team> Match::top_scorer() const {
    if (scores.empty()) return std::nullopt;
    const auto top = *std::ranges::max_element(scores);
    if (std::ranges::count(scores, top) != 1) return std::nullopt;
    return static_cast<Team>(std::ranges::find(scores, top) - scores.begin());
}

void Match::finish(std::optional<Team> winning, Ending how) {
    phase = Phase::Finished;
    winner = winning;
    ending = how;
    purchases.clear();
}

// Can be called repeatedly, since a finished match keeps its first ending. Squads still standing
// are judged before points, so the last one left wins even if a squad that is out has the higher
// score; a tie for the top score once the target is met ends the match without a winner.
void Match::check_victory() {
    if (phase == Phase::Finished) return;
    std::vector<Team> standing;
    for (std::size_t j = 0; j < turns.size(); ++j)
        if (in_match(static_cast<Team>(j))) standing.push_back(static_cast<Team>(j));
    if (standing.empty()) return finish(std::nullopt, Ending::NoneStanding);
    if (standing.size() == 1) return finish(standing.front(), Ending::LastStanding);
    if (settings.score_to_win && std::ranges::any_of(scores, [&](std::uint32_t s) { return s >= *settings.score_to_win; }))
        finish(top_scorer(), Ending::Points);
}

}  // namespace zorv_rules::rules
