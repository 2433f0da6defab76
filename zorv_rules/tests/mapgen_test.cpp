/*
 * Checks the board generator: how many obstacles it lays, where streams run, which creatures
 * appear, and that the same inputs give the same board. Tests build a Match through board() or
 * Match::generate(), and those that need a game mode pass the result on to Match::with_mode().
 * render() turns a match into text, which serves both the hand-checked golden boards and the
 * digest over thousands of boards. A deliberate change to the generator's draws or to render()
 * therefore means new golden texts and a new digest.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "zorv_rules/ai/fallback.hpp"
#include "zorv_rules/rules.hpp"
#include "zorv_rules/wire.hpp"

namespace {

using namespace zorv_rules::rules;
using zorv_rules::wire::BoardChoices;

// The arguments are in a different order from the fields of BoardChoices, so that the creature
// kinds, which few tests change, can default to all allowed.
BoardChoices choices(StreamChoice stream, TerrainAmount terrain, std::array<bool, 3> creatures = {true, true, true}) {
    return {creatures, stream, terrain};
}

// The defaults are those of a two-squad elimination match even when the caller generates more
// squads; the squad count goes to generate() separately.
Settings with_creatures(std::size_t n) {
    Settings s = Settings::defaults(Mode::Elimination, 2);
    s.creatures = n;
    return s;
}

// One character per tile: a creature's kind as a capital from 'A', else terrain ('#', or the
// squad's digit for a tower), else an item ('b' boots, 's' shield, 'f' flag, 'p' payload), else
// the tile ('.' ground, '~' water, '^' lava, '=' ice, ' ' abyss, '%' flag base).
std::string render(const Match& m) {
    std::string out;
    for (std::int8_t y = 0; y < m.size.height; ++y) {
        for (std::int8_t x = 0; x < m.size.width; ++x) {
            // Later assignments overwrite earlier ones, so a creature hides terrain, terrain hides
            // an item and an item hides the tile. Both strings are indexed by the enum's numeric
            // value, so reordering either enum changes the printed characters.
            char c = ".~^=% "[static_cast<int>(m.tile(x, y).variant)];
            if (const auto i = m.item_at(x, y)) c = "bsf?p"[static_cast<int>(m.items[*i].kind.variant)];
            if (const auto t = m.terrain_at(x, y))
                c = m.terrain[*t].kind.variant == TerrainKind::Tower ? static_cast<char>('0' + m.terrain[*t].kind.team) : '#';
            // A creature without a position equals no Pos and is not drawn.
            for (const auto& cr : m.creatures)
                if (cr.position == Pos{x, y}) c = static_cast<char>('A' + static_cast<int>(cr.kind));
            out += c;
        }
        out += '\n';
    }
    // Seats and turn order go into the text too, so a golden board also catches a change in those
    // draws, not just in the layout.
    out += "seats";
    for (Team t : m.turns) out += fmt::format(" {}", t);
    out += " | order";
    for (Team t : m.order) out += fmt::format(" {}", t);
    if (m.area) out += fmt::format(" | area {} at {}", m.area->size, m.area->corner.name());
    out += '\n';
    return out;
}

// The creature count travels inside the settings, while stream and terrain go into the choices.
// Width and height are narrowed to eight signed bits, so callers must stay within that range.
Match board(Map map, int w, int h, std::uint64_t seed, std::size_t squads, std::size_t creatures = 2,
            StreamChoice stream = StreamChoice::Enabled, TerrainAmount terrain = TerrainAmount::Light) {
    return Match::generate(map, static_cast<std::int8_t>(w), static_cast<std::int8_t>(h), seed, squads, with_creatures(creatures),
                           choices(stream, terrain));
}

std::size_t count_tiles(const Match& m, Tile::Variant v) {
    return static_cast<std::size_t>(std::count_if(m.tiles.begin(), m.tiles.end(), [&](Tile t) { return t.variant == v; }));
}

// Pins the number of pieces by board area. Heavy terrain gives 9 pieces on both 81 and 84 tiles,
// so the count moves in whole steps, and a board of 4 tiles still gets one piece unless the amount
// is None.
TEST(MapGen, ObstacleCounts) {
    struct Case { int w, h; TerrainAmount amount; std::size_t pieces; };
    const Case cases[] = {
        {9, 9, TerrainAmount::Light, 5}, {9, 9, TerrainAmount::Heavy, 9}, {2, 2, TerrainAmount::Light, 1},
        {2, 2, TerrainAmount::Heavy, 1}, {9, 9, TerrainAmount::None, 0},  {12, 7, TerrainAmount::Heavy, 9},
    };
    for (const auto& c : cases) {
        // No creatures and no stream, so neither can take room from the obstacles being counted.
        const Match m = board(Map::EvergreenForest, c.w, c.h, 5, 2, 0, StreamChoice::Disabled, c.amount);
        EXPECT_EQ(m.terrain.size(), c.pieces) << c.w << "x" << c.h;
        for (const auto& t : m.terrain) EXPECT_TRUE(m.size.contains(t.pos.x, t.pos.y));
    }
}

TEST(MapGen, StreamChoice) {
    // A random choice lays the stream exactly when the switch draw is even.
    int laid = 0, skipped = 0;
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        // Rebuilds the switch's own random stream from the same seed and looks at the lowest bit
        // of its first draw: a draw of 6 lays the stream, a draw of 7 leaves it out.
        const bool even = (stream_switch_stream(seed).next() & 1) == 0;
        const Match random = board(Map::EvergreenForest, 12, 9, seed, 2, 2, StreamChoice::Random);
        const Match expected = board(Map::EvergreenForest, 12, 9, seed, 2, 2, even ? StreamChoice::Enabled : StreamChoice::Disabled);
        // Compares whole matches, so making the choice at random must not shift the draws that
        // place creatures, terrain or seats.
        EXPECT_EQ(random, expected) << seed;
        (even ? laid : skipped) += 1;
        EXPECT_EQ(count_tiles(expected, Tile::Water) > 0, even) << seed;
    }
    // Both outcomes must occur within the 40 seeds, or one half of the rule would go untested.
    EXPECT_GT(laid, 0);
    EXPECT_GT(skipped, 0);
}

TEST(MapGen, NoRoomForAStream) {
    // 5 x 5 with 6 squads, 2 creatures and light terrain: 24 + 2 + 1 + 10 + 1 = 38 > 25.
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        // The stream is Enabled by default in board(), so missing lava here comes from lack of
        // room and not from the choice.
        const Match m = board(Map::VolcanicEdge, 5, 5, seed, 6, 2);
        EXPECT_EQ(count_tiles(m, Tile::Lava), 0u) << seed;
        // Without the stream the other streams draw as before.
        EXPECT_EQ(m, board(Map::VolcanicEdge, 5, 5, seed, 6, 2, StreamChoice::Disabled)) << seed;
    }
}

TEST(MapGen, StreamShapes) {
    for (std::uint64_t seed = 0; seed < 60; ++seed) {
        // 7 wide and 12 high runs across... 12 wide and 7 high runs down: lanes 1 to 4 on 7.
        const Match down = board(Map::WildTundra, 7, 6, seed, 2, 0, StreamChoice::Enabled, TerrainAmount::None);
        // Each row must hold exactly two ice tiles, the leftmost in columns 1 to 4. On a width of
        // 7, a pair starting at 4 ends at 5, so both edge columns stay free.
        for (std::int8_t y = 0; y < 6; ++y) {
            int ice = 0, first = -1;
            // first keeps -1 until the first ice tile and then holds that column for the rest of
            // the row.
            for (std::int8_t x = 0; x < 7; ++x)
                if (down.tile(x, y).variant == Tile::Ice) ice += 1, first = first < 0 ? x : first;
            EXPECT_EQ(ice, 2) << seed;
            EXPECT_GE(first, 1) << seed;
            EXPECT_LE(first, 4) << seed;
        }
        // Void stage, stream of length 8 running down a 10 x 8 board: steps 2 and 5 cross.
        const Match v = board(Map::VoidStage, 10, 8, seed, 2, 4, StreamChoice::Enabled, TerrainAmount::Heavy);
        std::vector<int> bends;
        for (std::int8_t y = 0; y < 8; ++y) {
            int abyss = 0;
            for (std::int8_t x = 0; x < 10; ++x) abyss += v.tile(x, y).variant == Tile::Abyss;
            // Rows 2 and 5 must be free of abyss from side to side, which leaves a way over the
            // stream, while the other six rows hold exactly two tiles each, even with heavy
            // terrain and four creatures on the board.
            EXPECT_EQ(abyss, (y == 2 || y == 5) ? 0 : 2) << seed << " row " << int{y};
        }
    }
}

TEST(MapGen, BendsAreTwoStepsApart) {
    for (std::uint64_t seed = 0; seed < 100; ++seed) {
        const Match m = board(Map::EvergreenForest, 15, 14, seed, 2, 0, StreamChoice::Enabled, TerrainAmount::None);
        // Holds the leftmost water column of each row. The break allows one entry per row, so a
        // length of 14 proves that no row is without water, and the index can then be read as the
        // row number.
        std::vector<int> lane;
        for (std::int8_t y = 0; y < 14; ++y)
            for (std::int8_t x = 0; x < 15; ++x)
                if (m.tile(x, y).variant == Tile::Water) {
                    lane.push_back(x);
                    break;
                }
        ASSERT_EQ(lane.size(), 14u);
        // Far enough back that a bend at the very first step passes: 1 - (-10) = 11.
        int last_bend = -10;
        for (int t = 1; t < 14; ++t) {
            EXPECT_LE(std::abs(lane[t] - lane[t - 1]), 1) << seed;
            // Lanes 5, 6, 6, 7 bend at steps 1 and 3 and pass. Lanes 5, 6, 7 bend at steps 1 and
            // 2, only one apart, and fail.
            if (lane[t] != lane[t - 1]) {
                EXPECT_GE(t - last_bend, 2) << seed;
                last_bend = t;
            }
            EXPECT_GE(lane[t], 4);  // lo = 13 / 3
            EXPECT_LE(lane[t], 9);  // hi = 13 - 4
        }
    }
}

TEST(MapGen, CreatureChoices) {
    // With every kind shut out none is placed, however many were asked for.
    const Match none = Match::generate(Map::WildTundra, 9, 9, 3, 2, with_creatures(4),
                                       choices(StreamChoice::Enabled, TerrainAmount::Light, {false, false, false}));
    EXPECT_TRUE(none.creatures.empty());
    // generate() writes the number actually placed back into the settings, so the 4 asked for
    // becomes 0.
    EXPECT_EQ(none.settings.creatures, 0u);
    // Only the allowed kinds appear; a crowded board places fewer and says so.
    for (std::uint64_t seed = 0; seed < 30; ++seed) {
        // Only the second flag is set, and its position in the array stands for FrostWisp.
        const Match m = Match::generate(Map::WildTundra, 9, 9, seed, 2, with_creatures(4),
                                        choices(StreamChoice::Enabled, TerrainAmount::Heavy, {false, true, false}));
        for (const auto& c : m.creatures) EXPECT_EQ(c.kind, CreatureKind::FrostWisp);
        EXPECT_EQ(m.settings.creatures, m.creatures.size());
        const Match crowded = board(Map::EvergreenForest, 2, 2, seed, 2, 4, StreamChoice::Enabled, TerrainAmount::Heavy);
        EXPECT_EQ(crowded.creatures.size(), 3u);  // four tiles, one obstacle
        EXPECT_EQ(crowded.settings.creatures, 3u);
    }
    // A creature count from outside that no board could hold still ends.
    const Match huge = board(Map::VoidStage, 6, 5, 1, 2, ~std::size_t{0});
    // 6 x 5 gives 30 tiles, and each ends up with a creature, a terrain piece or abyss. That
    // leaves no tile for an item, hence the empty list below.
    EXPECT_EQ(huge.creatures.size() + huge.terrain.size() + count_tiles(huge, Tile::Abyss), 30u);
    EXPECT_TRUE(huge.items.empty());
}

// An area of 6 does not fit on a board 5 wide and is cut to 5, while a setting that has nothing to
// do with the board's size, such as score_to_win, passes through untouched.
TEST(MapGen, SettingsAndSizes) {
    Settings s = with_creatures(1);
    s.area_size = 6;
    s.score_to_win = 9;
    const Match m = Match::generate(Map::EvergreenForest, 5, 8, 11, 3, s, choices(StreamChoice::Disabled, TerrainAmount::Light));
    EXPECT_EQ(m.settings.area_size, 5);
    EXPECT_EQ(m.settings.score_to_win, 9u);
    EXPECT_EQ(m.seed, 11u);
    // Sizes outside the contract give a one-tile side instead of a fault.
    const Match thin = board(Map::VoidStage, 0, 3, 4, 2);
    EXPECT_EQ(thin.size, (Size{1, 3}));
}

// One pinned board: the inputs that vary between cases and the exact text render() must give for
// them. Creature count, stream and terrain are the same for all cases and are set in the test that
// reads the table.
struct Golden {
    Map map;
    Mode mode;
    int width, height;
    std::size_t squads;
    std::uint64_t seed;
    const char* board;
};

// Read once against the generator's rules, then pinned.
const Golden goldens[] = {
    {Map::EvergreenForest, Mode::Elimination, 9, 9, 2, 1,
         "..~~.A.#.\n"
         "E.~~.....\n"
         "..~~.#...\n"
         "..#~~....\n"
         "#..~~....\n"
         "...~~..s.\n"
         "...~~#...\n"
         "...~~....\n"
         "...~~..A.\n"
         "seats 0 1 | order 1 0 1 0 1 0\n"},
    {Map::VolcanicEdge, Mode::CaptureTheFlag, 11, 9, 3, 42,
         "..H.^^.....\n"
         "....^^.f#.s\n"
         "....^^#....\n"
         ".#..^^....G\n"
         "...#^^.....\n"
         ".....^^..f.\n"
         ".....^^....\n"
         ".f...^^.G.#\n"
         "#...^^.....\n"
         "seats 2 1 0 | order 2 2 1 0 1 0 0 1 2\n"},
    {Map::WildTundra, Mode::TowerDefense, 13, 13, 5, 7,
         "...#.==#.....\n"
         ".....==....4I\n"
         ".....==I.....\n"
         "..0.==....#.J\n"
         "....==#1.....\n"
         "...==......#.\n"
         "...==........\n"
         "..#==........\n"
         "...==.#..3.#.\n"
         "...==........\n"
         "s2#==........\n"
         "....==.......\n"
         "....==.......\n"
         "seats 2 3 4 1 0 | order 3 2 3 4 1 0 4 1 0 0 1 4 3 2 2\n"},
    {Map::VoidStage, Mode::AreaCapture, 12, 8, 4, 0xfeedULL,
         "...  ..#.#..\n"
         "...  .......\n"
         ".Ls#........\n"
         "....  .L....\n"
         "....  ......\n"
         "#...........\n"
         "....  .#...K\n"
         "....  ......\n"
         "seats 1 2 0 3 | order 2 1 1 2 0 3 0 3 2 3 0 1 | area 3 at D9\n"},
    {Map::EvergreenForest, Mode::Payload, 7, 10, 6, 99,
         ".E....#\n"
         ".......\n"
         ".A~~~..\n"
         "~~~~~~~\n"
         "~~#..~~\n"
         "F..p...\n"
         ".......\n"
         ".#...#.\n"
         ".......\n"
         "b......\n"
         "seats 4 0 2 1 3 5 | order 4 4 0 2 1 3 5 0 2 1 3 5 5 3 1 2 0 4\n"},
};

TEST(MapGen, GoldenBoards) {
    for (const auto& g : goldens) {
        Match m = Match::generate(g.map, static_cast<std::int8_t>(g.width), static_cast<std::int8_t>(g.height), g.seed, g.squads,
                                  with_creatures(3), choices(StreamChoice::Enabled, TerrainAmount::Light));
        // with_mode() adds what the mode needs, such as flags, towers, the area or the payload, on
        // top of the finished board, so it has to run before rendering.
        m = Match::with_mode(std::move(m), g.mode);
        EXPECT_EQ(render(m), g.board) << fmt::format("map {} seed {}", static_cast<int>(g.map), g.seed);
    }
}

// What every generated board must satisfy, whatever its inputs.
void expect_sound(const Match& m, std::size_t squads, const std::string& label) {
    // Squad counts outside 2 to 6 are expected to be pulled into that range, so every per-squad
    // size below is checked against n.
    const std::size_t n = std::clamp<std::size_t>(squads, 2, 6);
    ASSERT_EQ(m.tiles.size(), static_cast<std::size_t>(m.size.width * m.size.height)) << label;
    auto seats = m.turns;
    // Sorted, the seats must read 0, 1, 2 and so on, which shows that each squad sits exactly
    // once. The copy leaves the match's own seat order alone.
    std::sort(seats.begin(), seats.end());
    for (std::size_t t = 0; t < n; ++t) ASSERT_EQ(seats.at(t), t) << label;
    EXPECT_EQ(seats.size(), n) << label;
    // Each squad has three robots, and each robot has one slot in the order and one entry in used:
    // two squads give 6 of each.
    EXPECT_EQ(m.robots.size(), 3 * n) << label;
    EXPECT_EQ(m.order.size(), 3 * n) << label;
    EXPECT_EQ(m.used.size(), 3 * n) << label;
    EXPECT_EQ(m.energy.size(), n) << label;
    EXPECT_EQ(m.scores.size(), n) << label;
    EXPECT_EQ(m.phase, Phase::Deploy) << label;
    EXPECT_FALSE(m.ending) << label;
    std::vector<Pos> units;
    for (const auto& c : m.creatures) {
        // An ASSERT rather than an EXPECT, because the next line dereferences the position.
        ASSERT_TRUE(c.position) << label;
        const Pos p = *c.position;
        EXPECT_TRUE(m.size.contains(p.x, p.y)) << label;
        EXPECT_EQ(m.tile(p.x, p.y).variant, Tile::Ground) << label;
        EXPECT_FALSE(m.terrain_at(p.x, p.y)) << label;
        // units collects the tiles taken so far, so two creatures on one tile are caught here; the
        // item check further down reuses the list.
        EXPECT_EQ(std::find(units.begin(), units.end(), p), units.end()) << label;
        units.push_back(p);
    }
    for (const auto& t : m.terrain) {
        EXPECT_TRUE(m.size.contains(t.pos.x, t.pos.y)) << label;
        EXPECT_EQ(m.tile(t.pos.x, t.pos.y).variant, Tile::Ground) << label;
    }
    EXPECT_LE(m.items.size(), 1u) << label;
    for (const auto& i : m.items) {
        EXPECT_TRUE(m.size.contains(i.pos.x, i.pos.y)) << label;
        EXPECT_EQ(std::find(units.begin(), units.end(), i.pos), units.end()) << label;
        EXPECT_FALSE(m.terrain_at(i.pos.x, i.pos.y)) << label;
    }
}

// However crowded the board, every squad can deploy all its robots in every mode: the stream
// leaves room for the bases or towers a mode adds.
TEST(MapGen, EveryBoardDeploysEverySquad) {
    constexpr Mode modes[] = {Mode::Elimination, Mode::CaptureTheFlag, Mode::AreaCapture, Mode::TowerDefense,
                              Mode::Payload};
    std::uint64_t boards = 0, streams = 0;
    for (std::uint64_t seed = 0; seed < 200; ++seed)
        for (std::size_t squads = 2; squads <= 6; ++squads) {
            // Mostly the smallest sides, where room runs out; every side up to 18 now and then.
            const int w = seed % 10 == 0 ? 6 + static_cast<int>(seed / 10 % 13) : 6 + static_cast<int>(seed % 2);
            // Seeds 1 to 4 give 7x6, 6x7, 7x7 and 6x6, so all four smallest shapes come round.
            // Every tenth seed goes larger: seed 120 gives a width of 6 + 12 = 18 and a height of
            // 6 + 6 = 12.
            const int h = seed % 10 == 0 ? 6 + static_cast<int>(seed / 20 % 13) : 6 + static_cast<int>(seed / 2 % 2);
            // For one seed, the five squad counts meet five different modes, and the next seed
            // shifts the pairing by one. Over 200 seeds each pair of mode and squad count comes up
            // 40 times.
            const Mode mode = modes[(seed + squads) % 5];
            Settings settings = Settings::defaults(mode, squads);
            settings.creatures = 4;
            // Multiplying by an odd constant modulo 2^64 spreads the small loop numbers over the
            // whole range without making two of them equal.
            Match m = Match::generate(static_cast<Map>(seed % 4), static_cast<std::int8_t>(w), static_cast<std::int8_t>(h),
                                      seed * 0x9e3779b97f4a7c15ULL, squads, settings,
                                      choices(StreamChoice::Enabled, static_cast<TerrainAmount>(seed / 2 % 3)));
            m = Match::with_mode(std::move(m), mode);
            // The comparison binds tighter than +=, so a board adds 1 if it has any stream tile
            // and 0 if not; the tiles themselves are not summed.
            streams += count_tiles(m, Tile::Water) + count_tiles(m, Tile::Lava) + count_tiles(m, Tile::Ice) +
                           count_tiles(m, Tile::Abyss) > 0;
            const std::string label = fmt::format("seed {} {}x{} {} squads mode {}", seed, w, h, squads, debug_name(mode));
            while (m.phase == Phase::Deploy) {
                const auto p = zorv_rules::ai::fallback::placement(m);
                // Stops the test when the fallback finds no tile for the current slot. Without it
                // the next line would dereference an empty result, and the loop could not go on.
                ASSERT_TRUE(p) << label << " at slot " << m.slot << "\n" << render(m);
                ASSERT_TRUE(m.place(p->robot, p->x, p->y)) << label;
            }
            ++boards;
        }
    // 200 seeds times 5 squad counts, so no combination was skipped.
    EXPECT_EQ(boards, 1000u);
    EXPECT_GT(streams, 300u);  // crowded boards still get their streams where there is room
}

// Folds text into a running hash, taking the previous value as h so that many boards chain into
// one number. Unsigned arithmetic wraps by definition, and reading bytes as unsigned char gives
// the same result whether or not plain char is signed.
std::uint64_t fnv(std::uint64_t h, std::string_view text) {
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ULL;
    return h;
}

TEST(MapGen, ManySeedsAreDeterministicAndSound) {
    // 1,000 seeds x 4 maps x 5 squad counts, on boards of the recommended size and stranger ones.
    std::uint64_t digest = 0xcbf29ce484222325ULL;
    for (std::uint64_t seed = 0; seed < 1000; ++seed)
        for (int map = 0; map < 4; ++map)
            for (std::size_t squads = 2; squads <= 6; ++squads) {
                const int side = Size::recommended(squads);
                // Every third seed uses the recommended side. The others vary from two below to
                // two above in width and from two below to one above in height: seed 7 gives side
                // by side - 2.
                const int w = seed % 3 == 0 ? side : side - 2 + static_cast<int>(seed % 5);
                const int h = seed % 3 == 0 ? side : side + 1 - static_cast<int>(seed % 4);
                const auto stream = static_cast<StreamChoice>(seed % 3);
                // Dividing by 3 first lets terrain change more slowly than stream, so nine seeds
                // in a row cover all nine pairs; a plain seed % 3 would tie the two together.
                const auto terrain = static_cast<TerrainAmount>((seed / 3) % 3);
                const Match a = board(static_cast<Map>(map), w, h, seed * 0x9e3779b97f4a7c15ULL, squads,
                                      seed % 5, stream, terrain);
                // Same arguments as a, so a difference could only come from state outside them,
                // such as a shared generator or an uninitialised field.
                const Match b = board(static_cast<Map>(map), w, h, seed * 0x9e3779b97f4a7c15ULL, squads,
                                      seed % 5, stream, terrain);
                const std::string label = fmt::format("seed {} map {} squads {}", seed, map, squads);
                ASSERT_EQ(a, b) << label;
                expect_sound(a, squads, label);
                // The hash depends on the order of the boards, so changing the loops or their
                // ranges changes the digest just as a changed board does.
                digest = fnv(digest, render(a));
            }
    // Pinned so that every build type and machine makes the same boards.
    EXPECT_EQ(digest, 12486135107293959533ULL);
}

}  // namespace
