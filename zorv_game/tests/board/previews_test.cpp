// The aimed preview: strikes from a copy of the match, the live match untouched.

#include <gtest/gtest.h>

#include "board/open_board.hpp"
#include "zorv_game/screen/board/previews.hpp"

namespace zorv_game::screen {
namespace {

using rules::Direction;
using rules::Kind;
using rules::Pos;

State aiming_from(Kind kind, Pos at, Pos foe) {
    State s;
    s.match = testing::open_board(kind, at, foe);
    s.selected = 0;
    return s;
}

HoverPreview aimed(Direction d, std::optional<std::uint8_t> distance = {}) {
    HoverPreview p;
    p.direction = static_cast<std::uint8_t>(d);
    p.distance = distance;
    return p;
}

TEST(AimedPreview, StrikesFromACopyOnly) {
    struct Case { Kind kind; HoverPreview preview; bool strikes; };
    const Case kCases[] = {
        {Kind::Fireball, aimed(Direction::North), true},
        {Kind::Boulder, aimed(Direction::North, 3), true},
        {Kind::Cannon, aimed(Direction::North), false},  // nothing to ghost for a plain lane
        {Kind::Fireball, HoverPreview{}, false},          // nothing aimed
    };
    for (const Case& c : kCases) {
        const State state = aiming_from(c.kind, {1, 4}, {1, 1});
        const rules::Match before = state.match;
        const auto strikes = aimed_preview(state, c.preview);
        EXPECT_EQ(!strikes.empty(), c.strikes) << int(c.kind);
        EXPECT_EQ(state.match, before) << int(c.kind);
        if (!strikes.empty() && c.kind == Kind::Fireball) {
            EXPECT_EQ(strikes.back().target, (Pos{1, 1}));
            EXPECT_TRUE(strikes.back().struck == rules::Piece::robot(3));
        }
    }
    State unplaced = aiming_from(Kind::Fireball, {1, 4}, {1, 1});
    unplaced.match.robots[0].position.reset();
    EXPECT_TRUE(aimed_preview(unplaced, aimed(Direction::North)).empty());
}

}  // namespace
}  // namespace zorv_game::screen
