// The seeded board: a pure function of its inputs, draw for draw, so that every machine and
// every build makes the same board from the same seed.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "zorv_rules/rules.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_rules::rules {
namespace {

// Indexed in lay_stream by the numeric value of Map, so this order has to follow the enumerators,
// and a further map would need a further entry.
constexpr Tile::Variant stream_tiles[4] = {Tile::Water, Tile::Lava, Tile::Ice, Tile::Abyss};

// The working board: tiles, the crossing cells left as ground in a stream's path, and how many
// taken positions (obstacles, then creatures) lie on each tile.
struct Board {
    int width, height;
    std::vector<Tile::Variant> tiles;
    std::vector<bool> crossing;
    std::vector<int> taken;

    Board(int w, int h)
        : width(w), height(h), tiles(static_cast<std::size_t>(w * h), Tile::Ground),
          crossing(static_cast<std::size_t>(w * h), false), taken(static_cast<std::size_t>(w * h), 0) {}

    bool inside(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    // Row by row, the same layout Match::tile reads. There is no bounds check, so coordinates must
    // be on the board already.
    std::size_t at(int x, int y) const { return static_cast<std::size_t>(x + width * y); }
    // Crossing cells are Ground but not open, which keeps obstacles, creatures and the item from
    // blocking the way over a stream.
    bool open(int x, int y) const { return tiles[at(x, y)] == Tile::Ground && !crossing[at(x, y)]; }
    // Some taken position lies on this tile or one of the eight around it.
    bool crowded(int x, int y) const {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (inside(x + dx, y + dy) && taken[at(x + dx, y + dy)] > 0) return true;
        return false;
    }
    // Room left for a creature or the item.
    bool free(int x, int y) const { return open(x, y) && taken[at(x, y)] == 0; }
};

// Rounded division with a floor of one obstacle: 64 tiles give (64 + 9) / 18 = 4 for Light and (64
// + 4) / 9 = 7 for Heavy.
std::uint64_t obstacle_count(TerrainAmount amount, std::uint64_t tiles) {
    switch (amount) {
        case TerrainAmount::None: return 0;
        case TerrainAmount::Light: return std::max<std::uint64_t>(1, (tiles + 9) / 18);
        case TerrainAmount::Heavy: return std::max<std::uint64_t>(1, (tiles + 4) / 9);
    }
    return 0;
}

// Walks a band two tiles wide across the board. It draws from its own generator, so main starts
// from the same state whether or not a stream is laid.
void lay_stream(Board& board, Map map, std::uint64_t seed, std::uint64_t room_needed) {
    SplitMix64 layout = stream_layout_stream(seed);
    // The stream runs along the shorter side. Only a square board spends a draw on the choice, so
    // drawing unconditionally would shift every later draw of this generator.
    const bool down = board.width != board.height ? board.width > board.height : (layout.next() & 1) == 0;
    const int length = down ? board.height : board.width;
    const int breadth = down ? board.width : board.height;
    // A small board gets no stream: 4x4 with two squads, no creatures and one obstacle needs 10 +
    // 2 * 4 = 18 tiles but has 16.
    if (static_cast<std::uint64_t>(board.width) * static_cast<std::uint64_t>(board.height) < room_needed + 2 * static_cast<std::uint64_t>(length))
        return;
    std::vector<int> crossings;
    if (map == Map::VoidStage) {
        // At least two crossings, evenly spaced: length 8 gives g = 2 and crossings at 8 / 3 = 2
        // and 16 / 3 = 5.
        const int g = std::max(length / 4, 2);
        for (int j = 1; j <= g; ++j) crossings.push_back(j * length / (g + 1));
    }
    // Keeps the band near the middle: breadth 8 gives lo = 2 and hi = 4, so p and p + 1 stay
    // within 2 to 5. The max below keeps the modulus above zero when hi falls under lo.
    const int lo = (breadth - 2) / 3, hi = (breadth - 2) - lo;
    int p = lo + static_cast<int>(layout.next() % static_cast<std::uint64_t>(std::max(hi - lo + 1, 1)));
    int since_bend = 0;
    for (int t = 0; t < length; ++t) {
        // The order of these tests matters, because a draw is spent only once two steps have
        // passed since the last bend. The first possible bend is at t = 2.
        if (t > 0 && ++since_bend >= 2 && layout.next() % 3 == 0) {
            int direction = (layout.next() & 1) ? 1 : -1;
            // A bend that would leave lo..hi is turned the other way. If both ways are barred, p
            // stays and since_bend keeps counting. Shifting by one leaves the old and new pairs
            // overlapping, so the band has no gap.
            if (p + direction < lo || p + direction > hi) direction = -direction;
            if (p + direction >= lo && p + direction <= hi) p += direction, since_bend = 0;
        }
        const bool crossing = std::find(crossings.begin(), crossings.end(), t) != crossings.end();
        for (const int across : {p, p + 1}) {
            const int x = down ? across : t, y = down ? t : across;
            if (!board.inside(x, y)) continue;
            if (crossing) board.crossing[board.at(x, y)] = true;
            else board.tiles[board.at(x, y)] = stream_tiles[static_cast<std::uint8_t>(map)];
        }
    }
}

// Divides the board into rows * cols regions and puts at most one obstacle in each chosen region,
// which spreads them out. The result can hold fewer than count when a region has no open tile.
std::vector<Pos> place_obstacles(Board& board, std::uint64_t count, SplitMix64& main) {
    std::vector<Pos> placed;
    if (count == 0) return placed;
    const std::int64_t width = board.width, height = board.height, o = static_cast<std::int64_t>(count);
    // Picks a row count that makes the regions roughly square: 7 obstacles on 8x8 give sqrt(7) =
    // 2.65, so 3 rows, then (7 + 2) / 3 = 3 columns and 9 regions.
    const double ideal = std::sqrt(static_cast<double>(height) * static_cast<double>(o) / static_cast<double>(width));
    const std::int64_t rows = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::round(ideal)), 1, std::min(height, o));
    const std::int64_t cols = std::min((o + rows - 1) / rows, width);
    const std::int64_t cells = rows * cols, n = std::min(cells, o);
    auto near_placed = [&](int x, int y) { return board.crowded(x, y); };
    auto take = [&](int x, int y) {
        placed.push_back({static_cast<std::int8_t>(x), static_cast<std::int8_t>(y)});
        ++board.taken[board.at(x, y)];
    };
    for (std::int64_t k = 0; k < n; ++k) {
        // Spreads the unused regions over the grid: with n = 7 and 9 cells, i runs 0, 1, 2, 3, 5,
        // 6, 7. Since n never exceeds cells, no region is picked twice.
        const std::int64_t i = k * cells / n;
        const std::int64_t col = i / rows, row = i % rows;
        // Neighbouring regions share their edges, so together they cover the board exactly: width
        // 8 in 3 columns gives edges 0, 2, 5, 8.
        const auto x0 = static_cast<int>(col * width / cols), x1 = static_cast<int>((col + 1) * width / cols);
        const auto y0 = static_cast<int>(row * height / rows), y1 = static_cast<int>((row + 1) * height / rows);
        const auto cw = static_cast<std::uint64_t>(std::max(x1 - x0, 1)), ch = static_cast<std::uint64_t>(std::max(y1 - y0, 1));
        bool done = false;
        // The first 16 candidates must be both open and uncrowded. A try costs two draws, x before
        // y, even when it is rejected.
        for (int tries = 1; tries <= 17 && !done; ++tries) {
            const int x = x0 + static_cast<int>(main.next() % cw);
            const int y = y0 + static_cast<int>(main.next() % ch);
            if (!board.open(x, y)) continue;
            // The 17th candidate stands wherever it is open.
            if (tries == 17 || !near_placed(x, y)) take(x, y), done = true;
        }
        if (done) continue;
        // Reached when the last candidate was not open. The region is scanned row by row without
        // further draws, taking the first uncrowded open tile, or else the first open one.
        std::vector<Pos> open_cells;
        for (int y = y0; y < y0 + static_cast<int>(ch); ++y)
            for (int x = x0; x < x0 + static_cast<int>(cw); ++x)
                if (board.inside(x, y) && board.open(x, y)) open_cells.push_back({static_cast<std::int8_t>(x), static_cast<std::int8_t>(y)});
        if (open_cells.empty()) continue;
        const auto spaced = std::find_if(open_cells.begin(), open_cells.end(), [&](Pos p) { return !near_placed(p.x, p.y); });
        const Pos pick = spaced != open_cells.end() ? *spaced : open_cells.front();
        take(pick.x, pick.y);
    }
    return placed;
}

// Up to 32 random tiles; the first free one not crowded wins, else the first free one.
std::optional<Pos> creature_tile(const Board& board, SplitMix64& main) {
    const auto w = static_cast<std::uint64_t>(std::max(board.width, 1)), h = static_cast<std::uint64_t>(std::max(board.height, 1));
    std::optional<Pos> remembered;
    // Uses between 2 and 64 draws of main, depending on when a tile is accepted. The result can be
    // empty although free tiles remain, if all 32 tries miss them.
    for (int tries = 0; tries < 32; ++tries) {
        const int x = static_cast<int>(main.next() % w);
        const int y = static_cast<int>(main.next() % h);
        if (!board.free(x, y)) continue;
        const Pos p{static_cast<std::int8_t>(x), static_cast<std::int8_t>(y)};
        if (!board.crowded(x, y)) return p;
        if (!remembered) remembered = p;
    }
    return remembered;
}

}  // namespace

Match Match::generate(Map map, std::int8_t width, std::int8_t height, std::uint64_t seed, std::size_t squads,
                      const Settings& settings, const wire::BoardChoices& choices) {
    // Sizes from outside are at least one tile each way; nothing below may divide by zero.
    width = std::max<std::int8_t>(width, 1);
    height = std::max<std::int8_t>(height, 1);
    const auto kinds_of_map = wire::map_creatures(map);
    std::vector<CreatureKind> allowed;
    for (std::size_t i = 0; i < 3; ++i)
        if (choices.creatures[i]) allowed.push_back(kinds_of_map[i]);
    // With no kind allowed, the count has to be zero, since the loop below picks an index into
    // allowed.
    const std::size_t wanted = allowed.empty() ? 0 : settings.creatures;
    const std::uint64_t tiles = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    const std::uint64_t obstacles = obstacle_count(choices.terrain, tiles);

    Board board(width, height);
    bool stream = choices.stream == StreamChoice::Enabled;
    if (choices.stream == StreamChoice::Random) stream = (stream_switch_stream(seed).next() & 1) == 0;
    if (stream) {
        // Room for the squads' robots, a base or tower per squad (the mode is chosen later, so
        // every board keeps room for them), the creatures and the obstacles besides the stream;
        // a creature count from outside cannot wrap the sum.
        const std::uint64_t c = std::clamp<std::size_t>(squads, 2, 6);
        // One more than the tile count is already enough to make lay_stream refuse, so larger
        // requests need no exact figure.
        const std::uint64_t creatures_room = std::min<std::uint64_t>(wanted, tiles + 1);
        lay_stream(board, map, seed, 4 * c + creatures_room + obstacles + 1);
    }

    // The draws from main follow a fixed order: obstacles, turn shuffle, creature tiles, item
    // kind, item tile. Moving one of these steps changes the board a seed produces.
    SplitMix64 main = main_stream(seed);
    const std::vector<Pos> placed = place_obstacles(board, obstacles, main);

    Match m = with_terrain(map, width, height, placed, squads);
    for (std::size_t i = 0; i < m.tiles.size(); ++i) m.tiles[i] = Tile{board.tiles[i], 0};
    m.seed = seed;

    // Shuffles from the back, with i = 1 left out because it has nothing to swap with. The
    // deployment order is computed from the shuffled turns, so it has to come afterwards.
    for (std::size_t i = m.turns.size(); i >= 2; --i) std::swap(m.turns[i - 1], m.turns[main.below(i)]);
    m.order = m.order_balance.deployment(m.turns, Mode::Elimination);

    SplitMix64 kinds = creature_kind_stream(seed);
    std::size_t free_tiles = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) free_tiles += board.free(x, y);
    for (std::size_t c = 0; c < wanted && free_tiles > 0; ++c) {
        // Once no tile is free no later creature could stand, so stopping changes nothing.
        const auto at = creature_tile(board, main);
        // A creature that finds no tile is dropped before its kind is drawn, so the kinds
        // generator advances only for creatures that stand.
        if (!at) continue;
        const CreatureKind kind = allowed[kinds.below(allowed.size())];
        Creature creature;
        creature.hp = creature_health(kind);
        creature.kind = kind;
        creature.position = *at;
        m.creatures.push_back(creature);
        // Marks the tile so that later creatures and the item avoid it, and keeps free_tiles in
        // step with the board.
        ++board.taken[board.at(at->x, at->y)];
        --free_tiles;
    }

    m.settings = settings;
    // The settings end up with the number of creatures actually standing, not the number asked
    // for, and with an area no larger than the shorter side. Both lines must follow the copy.
    m.settings.creatures = m.creatures.size();
    m.settings.area_size = static_cast<std::uint8_t>(std::min<int>(settings.area_size, std::min(width, height)));

    // The kind is drawn before the tile search, so that draw is spent even if no tile is found.
    const ItemKind item{(main.next() & 1) ? ItemKind::Shield : ItemKind::Boots};
    const auto w = static_cast<std::uint64_t>(width), h = static_cast<std::uint64_t>(height);
    // Unlike creatures, the item may lie beside taken tiles. After 32 misses the board simply has
    // no item.
    for (int tries = 0; tries < 32; ++tries) {
        const int x = static_cast<int>(main.next() % w);
        const int y = static_cast<int>(main.next() % h);
        if (!board.free(x, y)) continue;
        m.items.push_back({item, {static_cast<std::int8_t>(x), static_cast<std::int8_t>(y)}, std::nullopt});
        break;
    }
    return m;
}

}  // namespace zorv_rules::rules
