// The online match record's three small methods and the autoplay switch.

#include "zorv_game/screen/core/online_match.hpp"

#include <gtest/gtest.h>

namespace zorv_game::screen::online {
namespace {

// Lists the versions in queue order, so comparing the result checks the order as well as the
// contents.
std::vector<std::int64_t> versions(const OnlineMatch& m) {
    std::vector<std::int64_t> out;
    for (const auto& i : m.incoming) out.push_back(i.version);
    return out;
}

TEST(OnlineMatchAccept, QueuesNewerCommandsOnceInVersionOrder) {
    OnlineMatch m;
    m.version = 5;
    // From version 5, the 5 and the 3 are not newer and the second 7 is already queued, so all
    // three are dropped. The 6 comes last but still goes to the front.
    for (std::int64_t v : {9, 7, 5, 8, 7, 3, 6}) m.accept({}, {}, v);
    EXPECT_EQ(versions(m), (std::vector<std::int64_t>{6, 7, 8, 9}));
}

TEST(OnlineMatchTakes, OnlyFromTheSameMatchAndNotOlder) {
    OnlineMatch m;
    m.id = "m1";
    m.version = 10;
    m.act_deadline = 1.0;
    zorv_server_api::Match record;
    record.id = "m1";
    // The same version as the match holds: equal is not older, so the record is taken.
    record.version = 10;
    record.turnDeadline = "1970-01-01T00:01:00Z";
    record.readyProfileIds = {"p1"};
    m.take_turn(record);
    m.take_ready(record);
    EXPECT_EQ(m.turn_deadline, 60.0);
    EXPECT_EQ(m.turn_version, 10);
    EXPECT_EQ(m.ready, (std::vector<std::string>{"p1"}));
    EXPECT_EQ(m.act_deadline, 1.0);  // the record has none: kept

    const OnlineMatch before = m;
    // One record has another id, the other a lower version. Both lack the deadline and the ready
    // list, so taking either by mistake would change m.
    auto other = record;
    other.id = "m2";
    other.turnDeadline.reset();
    other.readyProfileIds.clear();
    auto older = other;
    older.id = "m1";
    older.version = 9;
    for (const auto& r : {other, older}) {
        m.take_turn(r);
        m.take_ready(r);
        EXPECT_EQ(m, before) << r.id << " " << r.version;
    }
    // A newer record of the match without a turn deadline clears it.
    auto newer = older;
    newer.version = 11;
    m.take_turn(newer);
    EXPECT_EQ(m.turn_deadline, std::nullopt);
    EXPECT_EQ(m.turn_version, 11);
}

TEST(Autoplay, OnlyExactlyOneSwitchesItOn) {
    EXPECT_TRUE(autoplay::switched_on("1"));
    // The text must match to the character: even a trailing space keeps autoplay off, as does a
    // null pointer.
    for (const char* off : {"1 ", "true", "0", ""}) EXPECT_FALSE(autoplay::switched_on(off)) << off;
    EXPECT_FALSE(autoplay::switched_on(nullptr));
}

}  // namespace
}  // namespace zorv_game::screen::online
