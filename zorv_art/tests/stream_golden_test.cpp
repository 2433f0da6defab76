/*
 * Compares digests of the painted stream art with stored numbers, so a change in the art shows up
 * even where no rule in the other tests covers it. Single tiles are digested directly, and
 * animations are folded into one number by digest_all. The tables are read by position, so their
 * order must follow the loops and lists that use them. After an intended change to the art, the
 * numbers have to be replaced with new ones.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "digest.hpp"
#include "zorv_art/preview.hpp"
#include "zorv_art/stream.hpp"

namespace zorv_art::stream {
namespace {

// One digest for a whole animation, frame by frame.
std::uint64_t digest_all(const std::vector<Image>& frames) {
    // The start value and multiplier are those of 64 bit FNV-1a, applied to whole frame digests
    // instead of bytes. Multiplying after each XOR makes the order of the frames count, and the
    // unsigned overflow simply wraps.
    std::uint64_t h = 14695981039346656037ull;
    for (const Image& f : frames) h = (h ^ digest(f)) * 1099511628211ull;
    return h;
}

// The kind sits at index 4, the middle of the 3 by 3 grid, so its eight neighbours are empty cells
// on the board. As the only stream cell it is the first tile in the list.
StreamTile lone(std::uint8_t biome, std::uint8_t kind) {
    const std::uint8_t grid[9] = {0, 0, 0, 0, kind, 0, 0, 0, 0};
    return stream_tiles(biome, 3, 3, grid).at(0);
}

// Reviewed on the art_png contact sheet. Per biome: the lone lava and ice tiles' frame 0.
constexpr std::uint64_t kMapArt[4][2] = {
    {13309382578567084494ull, 16785855977578311713ull},
    {15223192603805818161ull, 3479511090221255461ull},
    {12089492487198826114ull, 14944284325276780369ull},
    {7817570725176494305ull, 9482310183950707351ull},
};

TEST(StreamGolden, MapArtTiles) {
    for (std::uint8_t biome = 0; biome < 4; ++biome) {
        EXPECT_EQ(digest(lone(biome, 2).frame(0)), kMapArt[biome][0]) << int(biome);
        EXPECT_EQ(digest(lone(biome, 3).frame(0)), kMapArt[biome][1]) << int(biome);
    }
}

// Every frame of every tile of each biome's preview grid.
constexpr std::uint64_t kPreviewGrids[4] = {4766245103240561462ull, 14554088560880473293ull, 15195122626462423987ull, 13397147833786722290ull};

TEST(StreamGolden, PreviewGrids) {
    for (std::uint8_t biome = 0; biome < 4; ++biome) {
        // Tiles of a biome are joined in list order, each with its frames in turn. One digest
        // covers them all, so a failure names the biome but not the tile.
        std::vector<Image> frames;
        for (const StreamTile& t : stream_tiles(biome, 4, 3, preview::stream_kinds(biome)))
            for (Image& f : t.frames()) frames.push_back(std::move(f));
        EXPECT_EQ(digest_all(frames), kPreviewGrids[biome]) << int(biome);
    }
}

// The sets the sprite bank makes: (biome, kind), side 0 then side 1.
struct FallSet {
    std::uint8_t biome, kind;
};
// The order ties this list to both tables below: row k of each belongs to entry k. The sources use
// only the first four entries, so the pair (3, 4) must stay last.
constexpr FallSet kFallSets[5] = {{0, 1}, {1, 2}, {2, 3}, {2, 1}, {3, 4}};
constexpr std::uint64_t kFalls[5][2] = {
    {15910382274228479414ull, 15891365005676963857ull},
    {3184952168322057149ull, 11651898569725277203ull},
    {2954535991337819755ull, 9720727859720537306ull},
    {8271959989237788966ull, 97235846704891703ull},
    {8317433285774179675ull, 1544788079477902669ull},
};
constexpr std::uint64_t kSources[4][2] = {
    {8032848047345472941ull, 4449307766991809733ull},
    {4161273706323572933ull, 3266453069003329825ull},
    {10558590096462219569ull, 7511609453908484763ull},
    {1039934279557416211ull, 8335552102052929995ull},
};

TEST(StreamGolden, FallsAndSources) {
    for (std::size_t k = 0; k < 5; ++k)
        for (std::uint8_t side : {0, 1})
            EXPECT_EQ(digest_all(fall_frames(kFallSets[k].biome, kFallSets[k].kind, side)), kFalls[k][side]) << k;
    for (std::size_t k = 0; k < 4; ++k)
        for (std::uint8_t side : {0, 1})
            EXPECT_EQ(digest_all(source_frames(kFallSets[k].biome, kFallSets[k].kind, side)), kSources[k][side]) << k;
}

// Splash, the four wade rings, bubbles, lava burst, melt, glaze.
constexpr std::uint64_t kAnimations[9] = {17641945746349157363ull, 8970439241754301836ull, 8970439241754301836ull, 17385662245009512200ull, 8970439241754301836ull, 5080311073034305546ull, 11315320430093245031ull, 15919714042039818929ull, 13716989512938065204ull};

TEST(StreamGolden, Animations) {
    // Must keep the order of kAnimations. The wade images take places 1 to 4, and the digests for
    // biomes 0, 1 and 3 are the same number because only biome 2 has a ring of its own.
    const std::vector<Image> sets[9] = {splash_frames(), {wade_image(0)}, {wade_image(1)},     {wade_image(2)}, {wade_image(3)},
                                        bubble_frames(), lava_burst_frames(), melt_frames(), glaze_frames()};
    for (std::size_t k = 0; k < 9; ++k) EXPECT_EQ(digest_all(sets[k]), kAnimations[k]) << k;
}

}  // namespace
}  // namespace zorv_art::stream
