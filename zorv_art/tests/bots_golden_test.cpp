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

const Golden kRobots[] = {
    {"laser", bots::laser, 7887318781458534813ull},
};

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
    for (std::size_t i = 3; i < body.pixels.size(); i += 4) alpha_ok &= body.pixels[i] == 0 || body.pixels[i] == 255;
    EXPECT_TRUE(alpha_ok);
    EXPECT_TRUE(shows(body, zorv_art::TRIM));
    EXPECT_TRUE(shows(body, chassis::LAMP));
    EXPECT_EQ(digest(body), g.digest);
}

INSTANTIATE_TEST_SUITE_P(Builders, RobotPicture, testing::Range<std::size_t>(0, std::size(kRobots)),
                         [](const testing::TestParamInfo<std::size_t>& info) { return std::string(kRobots[info.param].name); });

}  // namespace
