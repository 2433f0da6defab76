// The hangar card's two build arguments, from the previous and the new snapshot.

#include "zorv_game/screen/hangar/layout.hpp"

#include <gtest/gtest.h>

namespace zorv_game::screen::hangar {
namespace {

TEST(HangarSnapshots, SlideDirectionFollowsTheTabOrder) {
    struct Case {
        std::optional<Page> before;  // none: no previous hangar snapshot
        Page now;
        std::uint8_t slide;
    };
    const Case cases[] = {
        {Page::Squads, Page::Bots, 1},  {Page::Squads, Page::Pilot, 1}, {Page::Pilot, Page::Bots, 1},
        {Page::Bots, Page::Pilot, 0},   {Page::Bots, Page::Squads, 0},  {Page::Pilot, Page::Squads, 0},
        {Page::Pilot, Page::Pilot, 2},  {std::nullopt, Page::Squads, 2},
    };
    for (const auto& c : cases) {
        Hangar before;
        if (c.before) before.page = *c.before;
        EXPECT_EQ(slide_direction(c.before ? &before : nullptr, Hangar{.page = c.now}), c.slide)
            << (c.before ? int(*c.before) : -1) << " to " << int(c.now);
    }
}

TEST(HangarSnapshots, SelectionChanged) {
    using Pick = std::optional<std::size_t>;
    struct Case {
        const char* name;
        bool had_previous;
        Pick before, now;
        bool changed;
    };
    const Case cases[] = {
        {"no previous snapshot", false, std::nullopt, 3, true},
        {"the new selection is empty", true, std::nullopt, std::nullopt, true},
        {"some to none", true, 3, std::nullopt, true},
        {"none to some", true, std::nullopt, 3, true},
        {"some to another", true, 3, 4, true},
        {"the same robot", true, 3, 3, false},
    };
    for (const auto& c : cases) {
        Hangar before;
        before.selected = c.before;
        Hangar now;
        now.selected = c.now;
        EXPECT_EQ(selection_changed(c.had_previous ? &before : nullptr, now), c.changed) << c.name;
    }
}

}  // namespace
}  // namespace zorv_game::screen::hangar
