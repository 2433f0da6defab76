#include <gtest/gtest.h>

#include <cstdint>

#include "digest.hpp"
#include "zorv_art/terrain.hpp"

namespace {

using namespace zorv_art;

// Reviewed on the art_png contact sheet; any change to a terrain rule shows up here.
constexpr std::uint64_t kTiles[4][8] = {
    {11399667437662246345ull, 13594621905280885078ull, 6490935654973048446ull, 17055753218031300381ull, 11129924502294104292ull, 9002563122677175401ull, 18369190239774389372ull, 9152459996999932906ull},
    {6689312241284234155ull, 12818020998148654523ull, 8090166343133044667ull, 9565820218994886237ull, 12683201901564689686ull, 6057866972055079182ull, 10185056460397876624ull, 12686161291915994941ull},
    {11827403805435768373ull, 1661335693162385497ull, 15569905454699335549ull, 15526288776885697611ull, 10290521652386630563ull, 16114298783404958887ull, 1712578251233047117ull, 8180973640868150072ull},
    {1035512113976290572ull, 7631819150339453626ull, 9871349743258645251ull, 3125107651297111638ull, 6887929642596761160ull, 891286234650183037ull, 2171075040532012153ull, 16530206158127365027ull},
};

TEST(TerrainGolden, Tiles) {
    for (std::uint8_t biome = 0; biome < 4; ++biome)
        for (std::uint8_t v = 0; v < 8; ++v)
            EXPECT_EQ(digest(terrain_image(biome, v)), kTiles[biome][v]) << int(biome) << "/" << int(v);
}

TEST(TerrainGolden, Masks) {
    EXPECT_EQ(digest(terrain_mask(false)), 3745965979203172033ull);
    EXPECT_EQ(digest(terrain_mask(true)), 18101285085042953105ull);
}

}  // namespace
