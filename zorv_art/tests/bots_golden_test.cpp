/*
 * Builds robot body pictures from a table of builders and holds each to a pinned digest. The table
 * index is the test parameter: it selects a row, whose builder returns the image that the checks
 * then read. Size comes first, then the alpha values and the presence of two palettes, and last
 * the digest of the whole picture. A deliberate change to a drawing therefore needs its digest
 * renewed here, while the other checks should go on holding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "digest.hpp"
#include "zorv_art/bots.hpp"
#include "zorv_art/chassis.hpp"

using namespace zorv_art;

namespace {

struct Golden {
    const char* name;
    Image (*build)();
    std::uint64_t digest;
};

// Position matters in the thinned-out build: with a step of four, indices 0, 4, 8 and so on up to
// 32 run, so artillery, torch and boulder are checked there and shield is not. Inserting a row
// shifts which robots that build covers.
const Golden kRobots[] = {
    {"artillery", bots::artillery, 210790058862596501ull},
    {"shield", bots::shield, 3545349461781821701ull},
    {"nail", bots::nail, 5373601015142249749ull},
    {"smoke", bots::smoke, 1761329619073708741ull},
    {"torch", bots::torch, 16017169095837797517ull},
    {"smack", bots::smack, 18248268652660431749ull},
    {"dagger", bots::dagger, 10275671434943972533ull},
    {"grapple", bots::grapple, 17513721754214680701ull},
    {"boulder", bots::boulder, 15272522469632056613ull},
    {"laser", bots::laser, 7887318781458534813ull},
    {"freeze", bots::freeze, 11136573877100345533ull},
    {"storm", bots::storm, 14848754898207639869ull},
    {"fireball", bots::fireball, 11265785182947108005ull},
    {"berserker", bots::berserker, 9155568581436559597ull},
    {"taser", bots::taser, 261773749355551805ull},
    {"care_package", bots::care_package, 5469794524481009349ull},
    {"lava_bomb", bots::lava_bomb, 16073438660992741885ull},
    {"ice_bomb", bots::ice_bomb, 16997563889521263637ull},
    {"ram", bots::ram, 4410112868664452077ull},
    {"frost_cannon", bots::frost_cannon, 17741732785138872965ull},
    {"shield_mortar", bots::shield_mortar, 7871304377040330461ull},
    {"siphon", bots::siphon, 17994043769457129813ull},
    {"flamethrower", bots::flamethrower, 4461460698598964149ull},
    {"shockwave", bots::shockwave, 2073659346527492093ull},
    {"scythe", bots::scythe, 2047258910382703701ull},
    {"barricade", bots::barricade, 12763841770734151181ull},
    {"crossbow", bots::marksmen::crossbow, 13259115472882011109ull},
    {"sniper", bots::marksmen::sniper, 11151048313733318829ull},
    {"dual_cannon", bots::dual_cannon, 5158058978970976949ull},
    {"wind_tunnel", bots::wind_tunnel, 8676843431948823165ull},
    {"swap", bots::displacers::swap, 1279550779465716645ull},
    {"toss", bots::displacers::toss, 11242660493595783637ull},
    {"chain_lightning", bots::bolt::chain_lightning, 665467969608107197ull},
    {"yoyo", bots::bolt::yoyo, 12323641216907670493ull},
};

// Walks the pixels four bytes at a time and stops at the first opaque one whose colour equals a
// shade exactly. A clear pixel of the same colour does not count, and an empty image gives false.
bool shows(const Image& image, std::span<const Rgb> shades) {
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        const Rgb c{image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
        if (image.pixels[i + 3] == 255 && std::ranges::find(shades, c) != shades.end()) return true;
    }
    return false;
}

// Unoptimised code under the sanitizers renders some twenty times slower: there every fourth
// robot is checked, the full list runs in every other build.
#if defined(__SANITIZE_ADDRESS__) && !defined(__OPTIMIZE__)
constexpr std::size_t kEvery = 4;
#else
constexpr std::size_t kEvery = 1;
#endif

class RobotPicture : public testing::TestWithParam<std::size_t> {};

// Each body picture is opaque or clear, carries squad-coloured pieces and is pinned.
TEST_P(RobotPicture, OpaqueTintedAndGolden) {
    const Golden& g = kRobots[GetParam()];
    if (GetParam() % kEvery != 0) GTEST_SKIP() << "left to the optimised builds";
    const Image body = g.build();
    ASSERT_EQ(body.width, 256u);
    ASSERT_EQ(body.height, 256u);
    bool alpha_ok = true;
    // One flag gathers the result, so a bad picture gives one failure instead of up to 65536.
    for (std::size_t i = 3; i < body.pixels.size(); i += 4) alpha_ok &= body.pixels[i] == 0 || body.pixels[i] == 255;
    EXPECT_TRUE(alpha_ok);
    EXPECT_TRUE(shows(body, zorv_art::TRIM));
    EXPECT_TRUE(shows(body, chassis::LAMP));
    EXPECT_EQ(digest(body), g.digest) << g.name;
}

// Labels each case with its robot's name, so a filter can pick one out. GoogleTest needs these
// names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Builders, RobotPicture, testing::Range<std::size_t>(0, std::size(kRobots)),
                         [](const testing::TestParamInfo<std::size_t>& info) { return std::string(kRobots[info.param].name); });

}  // namespace
