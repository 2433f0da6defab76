#pragma once
// What a match's live link hears: its command versions read until a given one, and the check
// that each came once and in order.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "front_client.hpp"
#include "server_records/live.hpp"

namespace zorv_server::front_test {

// A hang guard per frame: a loaded machine under the sanitizers moves a match on slowly.
inline constexpr std::chrono::milliseconds kHearBound{120'000};

struct Heard {
    std::vector<std::int64_t> versions;
    bool finished = false;
};

// Reads until the link has heard version `last` (and the match's end, with `finish`); bounded
// by a few hundred frames.
inline void hear_until(LiveClient& link, Heard& heard, std::int64_t last, bool finish = false) {
    for (int frame = 0; frame < 600; ++frame) {
        if ((heard.versions.empty() ? 0 : heard.versions.back()) >= last && (!finish || heard.finished)) return;
        const auto text = link.next_text(kHearBound);
        if (!text) return;
        const auto event = zorv_server_api::read_live_event_json(*text);
        ASSERT_TRUE(event.has_value()) << *text;
        if (event->type == "match_command") heard.versions.push_back(*event->version);
        if (event->type == "match_finished") heard.finished = true;
    }
}

inline void expect_each_once(const Heard& heard, std::int64_t last, const std::string& who) {
    std::vector<std::int64_t> expected;
    for (std::int64_t v = 1; v <= last; ++v) expected.push_back(v);
    EXPECT_EQ(heard.versions, expected) << who << ": every command once, in order";
}

}  // namespace zorv_server::front_test
