// The aimed preview: strikes from a copy of the match, the live match untouched.

#include <gtest/gtest.h>

#include "board/open_board.hpp"
#include "zorv_game/screen/board/previews.hpp"

namespace zorv_game::screen {
namespace {

using rules::Direction;
using rules::Kind;
using rules::Pos;

// Robot 0 of the given kind stands at `at` and the foe at `foe`; the Fireball check below reads
// that foe back as robot 3. `selected` has to be 0 because the preview takes its attacker from the
// state, not from an argument.
State aiming_from(Kind kind, Pos at, Pos foe) {
    State s;
    s.match = testing::open_board(kind, at, foe);
    s.selected = 0;
    return s;
}

// An empty `distance` is right for a lane shot; a lob such as Boulder needs one. The direction is
// stored as its byte value, hence the cast.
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
        // The match is copied before the call, so the comparison after it shows any change the
        // preview made to the live one.
        const rules::Match before = state.match;
        const auto strikes = aimed_preview(state, c.preview);
        EXPECT_EQ(!strikes.empty(), c.strikes) << int(c.kind);
        EXPECT_EQ(state.match, before) << int(c.kind);
        if (!strikes.empty() && c.kind == Kind::Fireball) {
            // North lowers y: from {1, 4} the shot passes {1, 3} and {1, 2} and ends on the foe at
            // {1, 1}.
            EXPECT_EQ(strikes.back().target, (Pos{1, 1}));
            EXPECT_TRUE(strikes.back().struck == rules::Piece::robot(3));
        }
    }
    State unplaced = aiming_from(Kind::Fireball, {1, 4}, {1, 1});
    // A robot without a position gives the shot no origin, so the result is empty even with a
    // direction aimed.
    unplaced.match.robots[0].position.reset();
    EXPECT_TRUE(aimed_preview(unplaced, aimed(Direction::North)).empty());
}

// The preview's strikes are those the rules resolve for the same order on a copy.
TEST(AimedPreview, AgreesWithTheResolutionOfTheSameOrder) {
    struct Case { Kind kind; HoverPreview preview; rules::Ability ability; };
    const Case kCases[] = {
        {Kind::Fireball, aimed(Direction::North), rules::Ability::lane(Direction::North)},
        {Kind::Boulder, aimed(Direction::North, 3), rules::Ability::lob(Direction::North, 3)},
    };
    for (const Case& c : kCases) {
        const State state = aiming_from(c.kind, {1, 4}, {1, 1});
        const rules::Match before = state.match;
        const auto strikes = aimed_preview(state, c.preview);
        EXPECT_EQ(state.match, before);

        rules::Match copy = state.match;
        copy.phase = rules::Phase::Resolving;
        // The queue holds just this order, and `resolution` 0 points at it, so the next resolved
        // event belongs to robot 0.
        copy.actions = {rules::QueuedAction{rules::Unit::robot(0), c.ability, std::nullopt}};
        copy.resolution = 0;
        const auto resolved = copy.resolve_next();
        ASSERT_TRUE(resolved) << int(c.kind);
        // `resolved` is an optional around a variant and the event inside is boxed, which is why
        // the comparison below dereferences `event` twice.
        const auto* event = std::get_if<rules::Boxed<rules::AttackEvent>>(&*resolved);
        ASSERT_NE(event, nullptr) << int(c.kind);
        // Asserted, not expected, because `strikes[0]` is read next.
        ASSERT_EQ(strikes.size(), 1u) << int(c.kind);
        EXPECT_EQ(strikes[0], **event) << int(c.kind);
    }
}

}  // namespace
}  // namespace zorv_game::screen
