/*
 * Guards the robot pictures against unwanted change. Stored pictures are decoded and compared with
 * a fresh render of their rigs, then encoded again and compared with the stored bytes. Every
 * kind's layers are also hashed into one digest and checked against the table of goldens. The rule
 * that the tint covers the orange materials and nothing else is shared by both paths through one
 * helper. A deliberate change to the drawing therefore needs new stored files, new digests or
 * both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <zlib.h>

#include "digest.hpp"
#include "png_write.hpp"
#include "stored_robots.hpp"
#include "zorv_art/chassis.hpp"
#include "zorv_art/robot.hpp"

using namespace zorv_art;

namespace {

// Unoptimised code under the sanitizers renders some twenty times slower: there every fourth
// kind is checked, every kind in the other builds.
#if defined(__SANITIZE_ADDRESS__) && !defined(__OPTIMIZE__)
constexpr std::size_t kEvery = 4;
#else
constexpr std::size_t kEvery = 1;
#endif

// Any alpha above 0 counts, so a half-clear pixel would be treated as covered.
bool opaque(const Image& i, std::uint32_t x, std::uint32_t y) { return i.at(x, y)[3] != 0; }

// Alpha is left out of the comparison, so callers that need a solid pixel test it themselves.
bool in(std::span<const Rgb> shades, const Rgba& c) {
    return std::ranges::find(shades, Rgb{c[0], c[1], c[2]}) != shades.end();
}

// The squad colour goes on exactly the pixels painted in the orange materials.
void expect_tint_follows_materials(const Image& body, const Image& accent, const std::string& name) {
    // Two counts, because the rule runs both ways: strays are tinted pixels that are not orange,
    // missed are orange pixels left without tint. Either alone would pass if the tint were empty
    // or covered everything.
    std::size_t strays = 0, missed = 0, tinted = 0;
    for (std::uint32_t y = 0; y < body.height; ++y) {
        for (std::uint32_t x = 0; x < body.width; ++x) {
            const Rgba c = body.at(x, y);
            // Materials are recognised by their exact shades in the finished picture, so the pixel
            // must be fully opaque and unblended to match.
            const bool orange = c[3] == 255 && (in(zorv_art::TRIM, c) || in(chassis::LAMP, c) || in(chassis::WOOD, c));
            const bool tint = accent.at(x, y)[3] != 0;
            tinted += tint;
            strays += tint && !orange;
            missed += orange && !tint;
        }
    }
    // A body without any orange and an accent without any tint would satisfy both counts below, so
    // at least one tinted pixel is required first.
    EXPECT_GT(tinted, 0u) << name;
    EXPECT_EQ(strays, 0u) << name;
    EXPECT_EQ(missed, 0u) << name;
}

// Kinds 0 to 4: the stored files are what their builders render now, in the robots' manner.
TEST(StoredRobots, MatchTheirBuildersAndOutline) {
    for (std::size_t k = 0; k < robot::kStoredPictures; ++k) {
        if (k % kEvery != 0) continue;
        const std::string name(stored_robots::kStored[k].file);
        const Image stored = robot::decode_stored_picture(robot::stored_picture(k));
        // These stop the test at once, because the loops below read pixels at fixed coordinates up
        // to 255.
        ASSERT_EQ(stored.width, 256u) << name;
        ASSERT_EQ(stored.height, 256u) << name;
        EXPECT_FALSE(stored.wrap);
        // Image equality covers the whole picture, so one changed pixel in the rig's render marks
        // the file as stale.
        EXPECT_EQ(stored, stored_robots::kStored[k].rig().model()) << name << " is stale: run robot_sprites";
        for (const auto& [x, y] : {std::pair{0u, 0u}, {255u, 0u}, {0u, 255u}, {255u, 255u}}) {
            EXPECT_FALSE(opaque(stored, x, y)) << name;
        }
        std::size_t off_outline = 0;
        for (std::uint32_t y = 0; y < 256; ++y) {
            for (std::uint32_t x = 0; x < 256; ++x) {
                if (!opaque(stored, x, y)) continue;
                // A covered pixel is on the rim if one of its four neighbours is clear. The tests
                // against 0 and 255 come first so that x - 1 cannot wrap around and x + 1 cannot
                // leave the picture. The picture's own border does not make a rim.
                const bool rim = (x > 0 && !opaque(stored, x - 1, y)) || (x < 255 && !opaque(stored, x + 1, y)) ||
                                 (y > 0 && !opaque(stored, x, y - 1)) || (y < 255 && !opaque(stored, x, y + 1));
                off_outline += rim && stored.at(x, y) != kOutline;
            }
        }
        EXPECT_EQ(off_outline, 0u) << name;
        const Image accent = accent_layer(stored);
        expect_tint_follows_materials(stored, accent, name);
        // The tint check above compares with the orange shades only. This asks separately that no
        // pixel in a hull shade is tinted, which would also catch a shade that the two palettes
        // had in common.
        bool hull_tinted = false;
        for (std::uint32_t y = 0; y < 256; ++y) {
            for (std::uint32_t x = 0; x < 256; ++x) hull_tinted |= accent.at(x, y)[3] != 0 && in(chassis::HULL, stored.at(x, y));
        }
        EXPECT_FALSE(hull_tinted) << name;
    }
}

// The generator's output is fixed: encoding twice gives the same bytes, and with the zlib
// the files were made with, the committed bytes themselves.
TEST(StoredRobots, FilesAreReproducible) {
    const stored_robots::Stored& s = stored_robots::kStored[3];
    const Image body = robot::decode_stored_picture(robot::stored_picture(3));
    // The ancillary data is passed in from the table, since the decoded image alone would not be
    // enough to give the same file back.
    const std::vector<std::uint8_t> once = png_write::encode(body, s.ancillary);
    EXPECT_EQ(once, png_write::encode(body, s.ancillary));
    // Another zlib version may pack the same pixels into different bytes. The skip leaves the test
    // here, after the check that encoding twice agrees, which holds for any version.
    if (std::string(zlibVersion()) != "1.2.13") GTEST_SKIP() << "the files were compressed by zlib 1.2.13";
    for (std::size_t k = 0; k < robot::kStoredPictures; ++k) {
        const Image picture = robot::decode_stored_picture(robot::stored_picture(k));
        const std::span<const std::uint8_t> file = robot::stored_picture(k);
        // The comparison covers length as well as content, so a file with extra bytes at its end
        // fails too.
        EXPECT_TRUE(std::ranges::equal(png_write::encode(picture, stored_robots::kStored[k].ancillary), file)) << k;
    }
}

// One digest per kind over its body, tint layer, silhouette and aura frames.
constexpr std::uint64_t kBundles[robot::kRobotKinds] = {
    17671359053913067769ull, 9310212143349905126ull, 3324093557609240963ull,
    15762127362709262852ull, 16082191522657377316ull, 5962608626871602571ull,
    16568188359034976196ull, 6864629793460132719ull, 17863250207862804169ull,
    17503523919372431197ull, 6714004641674080328ull, 9794392038918503940ull,
    17613247793753194375ull, 8225063844146160584ull, 4152737535973280585ull,
    14677748849967427426ull, 8241293225934556670ull, 6604830824023828602ull,
    13917558816367754570ull, 14144201101878936483ull, 8496074539068920808ull,
    10921103500781898130ull, 11318724743848172679ull, 5321804527752390214ull,
    1631863658752171410ull, 73015661046466989ull, 15185080469099883504ull,
    10797734443354222380ull, 7014542918719438301ull, 7823818027789397725ull,
    4886857603582417479ull, 5154895583875200233ull, 13644649290075923281ull,
    11469157577028620327ull, 18215157734413664928ull, 4780353120496318227ull,
    643162638900996738ull, 9575318585153875098ull, 7531769471555773535ull,
};

// The parameter is the robot kind. Each kind runs as a test of its own, so a changed drawing is
// reported by number and does not hide the others.
class RobotBundle : public testing::TestWithParam<std::uint8_t> {};

TEST_P(RobotBundle, SizesTintAndGolden) {
    const std::uint8_t kind = GetParam();
    if (kind % kEvery != 0) GTEST_SKIP() << "left to the optimised builds";
    const robot::RobotLayers l = robot::Robot::layers({kind});
    // to_string takes the small integer as a number, giving "kind 7". Streamed directly, a uint8_t
    // would print as a character.
    const std::string name = "kind " + std::to_string(kind);
    for (const Image* i : {&l.body, &l.accent, &l.silhouette}) {
        EXPECT_EQ(i->width, 256u) << name;
        EXPECT_EQ(i->height, 256u) << name;
        EXPECT_FALSE(i->wrap) << name;
    }
    // Checks the number of aura frames before they are hashed, so a missing frame is reported as
    // such and not just as a wrong digest.
    ASSERT_EQ(l.angry_aura.size(), 4u) << name;
    for (const Image& f : l.angry_aura) {
        EXPECT_EQ(f.width, 256u) << name;
        EXPECT_EQ(f.height, 256u) << name;
    }
    expect_tint_follows_materials(l.body, l.accent, name);
    // The order is part of the golden value: body, tint, silhouette, then the aura frames in
    // sequence. Changing it changes every digest even if no pixel does.
    std::vector<Image> all{l.body, l.accent, l.silhouette};
    all.insert(all.end(), l.angry_aura.begin(), l.angry_aura.end());
    EXPECT_EQ(digest(all), kBundles[kind]) << name;
}

// The range leaves out its end, so the kinds run from 0 to kRobotKinds - 1 and each one has an
// entry in the digest table. The kind's number becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(Kinds, RobotBundle, testing::Range<std::uint8_t>(0, robot::kRobotKinds),
                         [](const testing::TestParamInfo<std::uint8_t>& info) { return std::to_string(info.param); });

// The crossbow's wooden stock takes the squad colour; the chain lightning's copper coils do not.
TEST(RobotBundle, WoodIsTintedCopperIsNot) {
    const robot::RobotLayers crossbow = robot::Robot::layers({31});
    const robot::RobotLayers chain = robot::Robot::layers({37});
    std::size_t wood = 0, wood_untinted = 0, copper = 0, copper_tinted = 0;
    for (std::uint32_t y = 0; y < 256; ++y) {
        for (std::uint32_t x = 0; x < 256; ++x) {
            const Rgba w = crossbow.body.at(x, y);
            // The comma keeps both additions under the if: each wood pixel is counted, and counted
            // again if it has no tint. The total is checked below so that a crossbow without wood
            // cannot pass.
            if (w[3] == 255 && in(chassis::WOOD, w)) wood += 1, wood_untinted += crossbow.accent.at(x, y)[3] == 0;
            const Rgba c = chain.body.at(x, y);
            if (c[3] == 255 && in(chassis::COPPER, c)) copper += 1, copper_tinted += chain.accent.at(x, y)[3] != 0;
        }
    }
    EXPECT_GT(wood, 0u);
    EXPECT_EQ(wood_untinted, 0u);
    EXPECT_GT(copper, 0u);
    EXPECT_EQ(copper_tinted, 0u);
}

TEST(RobotBundleDeath, KindPastTheTableStops) {
    // 39 is the first number past the last kind. The call must end the process, and its error
    // output must contain this message.
    EXPECT_DEATH(robot::Robot::layers({39}), "a robot kind is 0 to 38");
}

}  // namespace
