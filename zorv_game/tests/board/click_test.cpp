// Clicks on board cells by phase, and the hover preview derived from the hovered cell.

#include <gtest/gtest.h>

#include <algorithm>

#include "match_fixture.hpp"
#include "zorv_game/screen/board/click.hpp"

namespace zorv_game::screen {
namespace {

using rules::Direction;
using rules::Kind;
using rules::Pos;

bool listed(const std::vector<Pos>& cells, Pos p) { return std::find(cells.begin(), cells.end(), p) != cells.end(); }

// An empty cell that the acting squad may not place on.
std::optional<Pos> unplaceable(const rules::Match& m) {
    // The cell must also be free of units and terrain, so that a click on it can only be a refused
    // placement and not a click on something standing there. The first match in row order is
    // returned, or nothing when there is none.
    const auto open = m.placeable();
    for (std::int8_t y = 0; y < m.size.height; ++y)
        for (std::int8_t x = 0; x < m.size.width; ++x)
            if (!listed(open, {x, y}) && !m.unit_at(x, y) && !m.terrain_at(x, y)) return Pos{x, y};
    return std::nullopt;
}

TEST(ClickBoard, DeployPlacesOnTheSecondClick) {
    State s = testing::showing(rules::Match::make());
    s.default_kind();
    const auto open = s.match.placeable();
    // Two different cells are needed to tell moving the marked tile apart from confirming it.
    ASSERT_GE(open.size(), 2u);
    click_board(s, open[0].x, open[0].y);
    EXPECT_EQ(s.placement_tile, open[0]);
    // A click on another cell only moves the mark. The robot is placed by the next click, which
    // repeats this same cell.
    click_board(s, open[1].x, open[1].y);
    EXPECT_EQ(s.placement_tile, open[1]);
    const rules::Match before = s.match;
    click_board(s, open[1].x, open[1].y);
    EXPECT_NE(s.match, before);
    const auto placed = s.match.unit_at(open[1].x, open[1].y);
    ASSERT_TRUE(placed);

    // A cell that cannot take the robot shows the refusal and clears the tile.
    click_board(s, open[0].x, open[0].y);
    // The placement changed the match, so the refused cell is looked up afresh and not taken from
    // the earlier list.
    const auto refused = unplaceable(s.match);
    ASSERT_TRUE(refused);
    click_board(s, refused->x, refused->y);
    EXPECT_FALSE(s.placement_tile);
    EXPECT_TRUE(s.notice);

    // A unit is only focused.
    const rules::Match unchanged = s.match;
    click_board(s, open[1].x, open[1].y);
    // The notice left by the refused click must go away when a unit is clicked, although the match
    // itself does not change.
    EXPECT_FALSE(s.notice);
    EXPECT_EQ(s.match, unchanged);
}

TEST(ClickBoard, OffTurnClicksOnlyFocus) {
    State s = testing::showing(testing::deployed());
    // With autoplay on for the active team the turn is not the player's. The robot clicked below
    // is one that could otherwise be selected.
    s.autoplay.flags[s.match.active_team()] = true;
    const std::size_t robot = testing::first_free(s.match);
    const Pos at = *s.match.robots[robot].position;
    const rules::Match before = s.match;
    click_board(s, at.x, at.y);
    EXPECT_EQ(s.focused, rules::Unit::robot(robot));
    EXPECT_FALSE(s.selected);
    const auto empty = unplaceable(s.match);
    ASSERT_TRUE(empty);
    // Clicking an empty cell drops the focus that the first click set. The match is compared only
    // after both clicks, so neither may alter it.
    click_board(s, empty->x, empty->y);
    EXPECT_FALSE(s.focused);
    EXPECT_EQ(s.match, before);
}

// The acting squad's first free robot, of the kind given, selected with its own cell as the
// destination.
State commanding(Kind kind) {
    State s = testing::showing(testing::deployed());
    const std::size_t robot = testing::first_free(s.match);
    // The kind is set before the robot is selected, so the selection is made with the weapon under
    // test.
    s.match.robots[robot].kind = kind;
    s.select(robot);
    return s;
}

// Cells, nearest first, that the selected robot's attack in `d` covers from its origin.
std::vector<Pos> covered(const State& s, Direction d) {
    // Both the selected robot and the destination must be set, since they are dereferenced here.
    // Steps run from 1 to 7, which leaves out the origin, and only cells straight along the
    // direction are tried.
    std::vector<Pos> cells;
    const Pos o = *s.destination;
    for (int step = 1; step < 8; ++step) {
        const Pos p{static_cast<std::int8_t>(o.x + rules::dx(d) * step), static_cast<std::int8_t>(o.y + rules::dy(d) * step)};
        if (attack_reaches(s.match, *s.selected, o, d, p).reaches) cells.push_back(p);
    }
    return cells;
}

TEST(ClickBoard, TheDestinationAgainSwitchesMoveAndAttack) {
    State s = commanding(Kind::Cannon);
    const Pos at = *s.destination;
    ASSERT_FALSE(s.attack_mode);
    click_board(s, at.x, at.y);
    EXPECT_TRUE(s.attack_mode);
    // In attack mode the robot's own cell is never aimed at, so the click switches back.
    click_board(s, at.x, at.y);
    EXPECT_FALSE(s.attack_mode);

    // Frozen robots are not free to act: the click leaves move mode on.
    s.match.robots[*s.selected].debuff = rules::Debuff::Frozen;
    click_board(s, at.x, at.y);
    EXPECT_FALSE(s.attack_mode);
}

TEST(ClickBoard, ASecondClickOnTheAimCommits) {
    State s = commanding(Kind::Cannon);
    s.attack_mode = true;
    Direction way = Direction::North;
    std::vector<Pos> cells;
    // Takes the first direction that covers at least two cells; the check for empty cells keeps
    // later directions from replacing it.
    for (const Direction d : rules::kDirections)
        if (const auto c = covered(s, d); c.size() >= 2 && cells.empty()) way = d, cells = c;
    ASSERT_GE(cells.size(), 2u);
    const rules::Match before = s.match;
    click_board(s, cells[0].x, cells[0].y);
    EXPECT_EQ(s.aim_direction, way);
    EXPECT_EQ(s.match, before);
    // This is a different cell on the same lane. For a lane weapon the direction is what has to
    // match, so the click still commits.
    click_board(s, cells[1].x, cells[1].y);
    EXPECT_NE(s.match, before);
}

TEST(ClickBoard, ALobCommitsOnlyOnTheSameTarget) {
    State s = commanding(Kind::Artillery);
    s.attack_mode = true;
    const Pos o = *s.destination;
    // The longest in-board run from the origin.
    Direction way = Direction::North;
    int longest = 0;
    for (const Direction d : rules::kDirections) {
        int n = 0;
        // Counts the steps that stay on the board. From column 1 of a board six wide, going east
        // gives 4, for columns 2 to 5.
        while (s.match.size.contains(static_cast<std::int8_t>(o.x + rules::dx(d) * (n + 1)),
                                     static_cast<std::int8_t>(o.y + rules::dy(d) * (n + 1))))
            ++n;
        if (n > longest) longest = n, way = d;
    }
    // The clicks below go two and three cells out, so the run must be at least three long.
    ASSERT_GE(longest, 3);
    const auto at = [&](int n) {
        return Pos{static_cast<std::int8_t>(o.x + rules::dx(way) * n), static_cast<std::int8_t>(o.y + rules::dy(way) * n)};
    };
    const rules::Match before = s.match;
    click_board(s, at(2).x, at(2).y);
    EXPECT_EQ(s.aim_direction, way);
    EXPECT_EQ(s.lob_distance, 2);
    // The direction is unchanged but the distance is not, so this click only aims again. A lob
    // needs the same cell twice, unlike a lane.
    click_board(s, at(3).x, at(3).y);
    EXPECT_EQ(s.lob_distance, 3);
    EXPECT_EQ(s.match, before);
    click_board(s, at(3).x, at(3).y);
    EXPECT_NE(s.match, before);
}

TEST(ClickBoard, AWindTunnelWithoutDestinationAimsEast) {
    State s = commanding(Kind::WindTunnel);
    s.destination.reset();
    s.attack_mode = true;
    const Pos at = *s.match.robots[*s.selected].position;
    // Picks a cell that shares neither row nor column with the robot: from (0, 4) it is (1, 0),
    // from (3, 4) it is (0, 0). No direction can then be read from a straight line between the
    // two.
    const Pos line{static_cast<std::int8_t>(at.x == 0 ? 1 : 0), static_cast<std::int8_t>(at.y == 0 ? 1 : 0)};
    ASSERT_EQ(clicked_gust(s, line.x, line.y), line);
    click_board(s, line.x, line.y);
    EXPECT_EQ(s.aim_direction, Direction::East);
    EXPECT_EQ(s.target_step, line);
}

TEST(HoverPreview, FollowsTheClickRules) {
    EXPECT_EQ(hover_preview(commanding(Kind::Cannon), std::nullopt), HoverPreview{});

    State s = commanding(Kind::Cannon);
    const std::size_t robot = *s.selected;
    const auto reach = s.match.reachable(robot);
    // Cells holding a unit are skipped, because hovering over a unit can preview a selection
    // instead of a move.
    const auto empty = std::find_if(reach.begin(), reach.end(), [&](Pos p) { return !s.match.unit_at(p.x, p.y); });
    ASSERT_NE(empty, reach.end());
    EXPECT_EQ(hover_preview(s, *empty).cell, *empty);

    // Another robot the squad may command is previewed as a selection.
    for (std::size_t other = 0; other < s.match.robots.size(); ++other) {
        const auto& bot = s.match.robots[other];
        // The position is checked before it is dereferenced below, and the selected robot itself
        // is left out.
        if (other == robot || !bot.position || !s.match.can_command(other)) continue;
        const HoverPreview p = hover_preview(s, *bot.position);
        EXPECT_EQ(p.robot, other);
        EXPECT_FALSE(p.cell);
        break;
    }

    // In attack mode the hovered cell gives a direction to aim in, and the move cell stays unset.
    s.attack_mode = true;
    for (const Direction d : rules::kDirections)
        if (const auto cells = covered(s, d); !cells.empty()) {
            const HoverPreview p = hover_preview(s, cells[0]);
            EXPECT_EQ(p.direction, static_cast<std::uint8_t>(d));
            EXPECT_FALSE(p.cell);
            break;
        }

    State upgrade = commanding(Kind::Cannon);
    upgrade.match.phase = rules::Phase::Upgrade;
    // The cell that gave a move preview above must give nothing in the upgrade phase.
    EXPECT_EQ(hover_preview(upgrade, *empty), HoverPreview{});
}

}  // namespace
}  // namespace zorv_game::screen
