/*
 * Pins the rendered terrain art to stored 64-bit digests, so a changed pixel rule shows up as a
 * mismatch against a number. Each test renders an image, passes it to digest and compares the
 * result with a constant table whose index order has to match the loop order. A digest cannot say
 * what changed, so the indexes streamed after each check are what identifies the image.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "digest.hpp"
#include "zorv_art/terrain.hpp"
#include "zorv_art/tundra.hpp"
#include "zorv_art/void_stage.hpp"
#include "zorv_art/volcanic.hpp"

namespace {

using namespace zorv_art;

// Reviewed on the art_png contact sheet; any change to a terrain rule shows up here.
constexpr std::uint64_t kTiles[4][8] = {
    {11399667437662246345ull, 13594621905280885078ull, 6490935654973048446ull, 17055753218031300381ull, 11129924502294104292ull, 9002563122677175401ull, 18369190239774389372ull, 9152459996999932906ull},
    {6689312241284234155ull, 12818020998148654523ull, 8090166343133044667ull, 9565820218994886237ull, 12683201901564689686ull, 6057866972055079182ull, 10185056460397876624ull, 12686161291915994941ull},
    {11827403805435768373ull, 1661335693162385497ull, 15569905454699335549ull, 15526288776885697611ull, 10290521652386630563ull, 16114298783404958887ull, 1712578251233047117ull, 8180973640868150072ull},
    {1035512113976290572ull, 7631819150339453626ull, 9871349743258645251ull, 3125107651297111638ull, 6887929642596761160ull, 891286234650183037ull, 2171075040532012153ull, 16530206158127365027ull},
};

// Rows are biome bytes 0 to 3 and columns are variants 0 to 7. The int casts in the message matter
// because a std::uint8_t would be streamed as a character.
TEST(TerrainGolden, Tiles) {
    for (std::uint8_t biome = 0; biome < 4; ++biome)
        for (std::uint8_t v = 0; v < 8; ++v)
            EXPECT_EQ(digest(terrain_image(biome, v)), kTiles[biome][v]) << int(biome) << "/" << int(v);
}

// The argument picks the filled diamond (false) or the ring (true).
TEST(TerrainGolden, Masks) {
    EXPECT_EQ(digest(terrain_mask(false)), 3745965979203172033ull);
    EXPECT_EQ(digest(terrain_mask(true)), 18101285085042953105ull);
}

// Per biome: 1 by 1 raised, 1 by 1 flat, 4 by 3 raised, 4 by 3 flat.
constexpr std::uint64_t kPlateaus[4][4] = {
    {9610593229587270873ull, 16377494446936462469ull, 6677743403997118730ull, 2624600345883969218ull},
    {10930223495919581444ull, 2597827571838326619ull, 2543330203781447098ull, 13006388253266105746ull},
    {13977345362307069513ull, 14964029684809092604ull, 3293146304457660737ull, 15415487112153891806ull},
    {8624386035404740039ull, 18166586950325955795ull, 7687339444256365030ull, 7830877426412748847ull},
};

TEST(TerrainGolden, Plateaus) {
    for (std::uint8_t biome = 0; biome < 4; ++biome) {
        // Walks the four columns of the biome's row and must restart at 0 for each biome. The size
        // loop is the outer one, so 4 by 3 raised lands on k = 2.
        int k = 0;
        // Spelling out the pair type on the first element fixes the element type of the list,
        // which lets {4, 3} stay a bare brace list.
        for (const auto& [a, b] : {std::pair<std::int8_t, std::int8_t>{1, 1}, {4, 3}})
            for (bool raised : {true, false})
                EXPECT_EQ(digest(plateau_art(a, b, biome, raised)), kPlateaus[biome][k++])
                    << int(biome) << " " << int(a) << "x" << int(b) << (raised ? " raised" : "");
    }
}

// Intact, then damaged.
constexpr std::uint64_t kObstacles[3][2] = {
    {11112901097541557595ull, 16196436415461220195ull},
    {6283103718530563277ull, 5994086960214552663ull},
    {7319693687162099594ull, 18281791952410159334ull},
};
// The first row is intact, the second damaged. Frames mirror around frame 4: 1 equals 7, 2 equals
// 6 and 3 equals 5, so a change to one of them should change its partner too.
constexpr std::uint64_t kCrystal[2][8] = {
    {6159074308708752594ull, 12086847729481108517ull, 2353114671563792414ull, 3934124278461645671ull, 4925289885764719242ull, 3934124278461645671ull, 2353114671563792414ull, 12086847729481108517ull},
    {1023413592220476858ull, 12508725269289113987ull, 13405249594718205213ull, 11549639562597594238ull, 18180388658087607677ull, 11549639562597594238ull, 13405249594718205213ull, 12508725269289113987ull},
};

TEST(TerrainGolden, Obstacles) {
    // The order of the makers has to match the rows of kObstacles. The int damaged converts to
    // false for column 0 and true for column 1.
    Image (*const make[3])(bool) = {boulder_image, volcanic::volcanic_rock_image, tundra::ice_block_image};
    for (int k = 0; k < 3; ++k)
        for (int damaged = 0; damaged < 2; ++damaged)
            EXPECT_EQ(digest(make[k](damaged)), kObstacles[k][damaged]) << k << " " << damaged;
}

TEST(TerrainGolden, CrystalFrames) {
    for (int damaged = 0; damaged < 2; ++damaged) {
        const auto frames = void_stage::void_crystal_frames(damaged);
        for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(digest(frames[i]), kCrystal[damaged][i]) << damaged << " " << i;
    }
}

}  // namespace
