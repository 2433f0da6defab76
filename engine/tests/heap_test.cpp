// The first frame's reserve: its pages are faulted in the background while the frame goes on,
// so what the frame writes there meanwhile must stay as written.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/heap.hpp"

namespace {

TEST(Heap, WhatIsWrittenInTheReserveWhileItIsFaultedStays) {
    engine::heap::reserve_huge();
    engine::heap::reserve_huge();  // a second call while the first reserve lasts does nothing
    // Big buffers come from the heap now, inside the reserve the helpers are still faulting.
    constexpr std::size_t kSize = std::size_t{48} << 20;
    auto* block = static_cast<std::uint8_t*>(std::malloc(kSize));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5a, kSize);
    engine::heap::trim();  // waits for the helpers
    std::size_t changed = 0;
    for (std::size_t i = 0; i < kSize; ++i) changed += block[i] != 0x5a;
    EXPECT_EQ(changed, 0u);
    std::free(block);
    engine::heap::trim();  // after the reserve: only the system's trim
}

// A trim left running behind start-up is over before the reserve takes its pages, and the
// heap stays whole around both.
TEST(Heap, ATrimBehindIsOverBeforeTheReserveAndTheNextTrim) {
    auto* freed = static_cast<std::uint8_t*>(std::malloc(std::size_t{8} << 20));
    ASSERT_NE(freed, nullptr);
    std::memset(freed, 1, std::size_t{8} << 20);
    std::free(freed);
    engine::heap::trim_behind();
    engine::heap::trim_behind();  // a second one waits for the first
    engine::heap::reserve_huge();
    constexpr std::size_t kSize = std::size_t{16} << 20;
    auto* block = static_cast<std::uint8_t*>(std::malloc(kSize));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x33, kSize);
    engine::heap::trim_behind();
    engine::heap::trim();
    std::size_t changed = 0;
    for (std::size_t i = 0; i < kSize; ++i) changed += block[i] != 0x33;
    EXPECT_EQ(changed, 0u);
    std::free(block);
}

// Released pages read as zero; the bytes around them, on pages the range only partly covers,
// keep what was written.
TEST(Heap, ReleasedPagesReadAsZeroAndThePartPagesAroundThemStay) {
    constexpr std::size_t kSize = std::size_t{1} << 20;
    auto* block = static_cast<std::uint8_t*>(std::malloc(kSize));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x7e, kSize);
    const std::size_t from = 1000, to = kSize - 1000;  // neither on a page boundary
    engine::heap::release_pages(block + from, to - from);
    std::size_t kept_before = 0, kept_after = 0, cleared = 0;
    for (std::size_t i = 0; i < kSize; ++i) {
        if (i < from) kept_before += block[i] == 0x7e;
        if (i >= to) kept_after += block[i] == 0x7e;
        cleared += block[i] == 0;
    }
    EXPECT_EQ(kept_before, from);
    EXPECT_EQ(kept_after, kSize - to);
#ifdef __GLIBC__
    EXPECT_GT(cleared, kSize / 2);
#endif
    std::free(block);
}

}  // namespace
