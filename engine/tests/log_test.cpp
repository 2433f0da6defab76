/*
 * Checks that a live Capture receives debug records even under a Warn threshold, and that the old
 * threshold is back once it is destroyed. The threshold is global, so each test sets it itself.
 */
#include <gtest/gtest.h>

#include "engine/log.hpp"

namespace {

TEST(Log, CaptureSeesEveryLevelAndRestoresTheThreshold) {
    engine::log::set_min_level(engine::log::Level::Warn);
    {
        engine::log::Capture capture;
        engine::log::debug("rules", "placed {} at {}", "crossbow", "C10");
        engine::log::error("net", "server call ({}) failed: {}", "sign in", "timed out");
        const auto records = capture.records();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0], (engine::log::Record{engine::log::Level::Debug, "rules", "placed crossbow at C10"}));
        EXPECT_EQ(records[1].target, "net");
        EXPECT_TRUE(capture.contains("failed: timed out"));
    }
    EXPECT_EQ(engine::log::min_level(), engine::log::Level::Warn);
    engine::log::set_min_level(engine::log::Level::Info);
}

TEST(Log, RecordsBelowTheThresholdAreDropped) {
    engine::log::Capture capture;
    // Set after the capture is built: a capture lets debug records through, so the other order
    // would keep "hidden" as well.
    engine::log::set_min_level(engine::log::Level::Info);
    engine::log::debug("rules", "hidden");
    engine::log::info("rules", "shown");
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].text, "shown");
}

}  // namespace
