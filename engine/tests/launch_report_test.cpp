// The launch benchmark reads these lines: the names in order, a swap's marks after it.

#include "engine/launch_report.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

struct Line {
    std::string name;
    long long monotonic = 0, cpu = 0;
};

std::vector<Line> lines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<Line> out;
    for (Line l; in >> l.name >> l.monotonic >> l.cpu;) out.push_back(l);
    return out;
}

TEST(LaunchReport, MarksInOrderWithTheFirstSwapOnceAndAskedMarksAfterTheirSwap) {
    namespace report = engine::launch_report;
    report::mark("ignored");  // off: nothing is written anywhere
    EXPECT_FALSE(report::on());
    const auto path = std::filesystem::path(::testing::TempDir()) / ("launch-report-" + std::to_string(::getpid()));
    std::filesystem::remove(path);
    report::open(path.string().c_str());
    ASSERT_TRUE(report::on());
    report::mark("main");
    report::after_swap("board");
    report::swapped();
    report::swapped();
    const std::vector<Line> got = lines(path);
    // The report keeps its file open, which Windows will not remove.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::vector<std::string> names;
    for (const Line& l : got) names.push_back(l.name);
    EXPECT_EQ(names, (std::vector<std::string>{"main", "first_swap", "board", "frame", "frame"}));
    for (std::size_t i = 1; i < got.size(); ++i) {
        EXPECT_GE(got[i].monotonic, got[i - 1].monotonic) << i;
        EXPECT_GE(got[i].cpu, got[i - 1].cpu) << i;
    }
}

}  // namespace
