// The hangar's state: roster order, the rating filter, drafts, default squad names and the
// pilot form's unsaved test.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hangar/hangar_fixture.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"

namespace zorv_game::screen::hangar {
namespace {

namespace fx = testing;
namespace api = zorv_server_api;
using Indices = std::vector<std::size_t>;

// The order is a list of catalogue indices, not of robots. By move, owned a, c and e have 3, 2 and
// 2, so ascending gives c, e, a. The unowned b and d follow in catalogue order in both directions,
// although their moves are 9 and 1. Reversing does not swap the tie of c and e either. By stars,
// ownership plays no part.
TEST(RosterOrder, OwnedFirstExceptByStars) {
    api::Hangar h;
    h.catalog = {fx::bot("a", "A", 1.0, 3), fx::bot("b", "B", 4.0, 9), fx::bot("c", "C", 2.0, 2),
                 fx::bot("d", "D", 0.5, 1), fx::bot("e", "E", 3.0, 2)};
    for (const char* id : {"a", "c", "e"}) fx::own(h, id);
    struct Case {
        BotSort sort;
        Indices expected;
    } cases[] = {
        {{SortKey::Move, false}, {2, 4, 0, 1, 3}},  // equal moves keep catalogue order, unowned last
        {{SortKey::Move, true}, {0, 2, 4, 1, 3}},
        {{SortKey::Stars, false}, {3, 0, 2, 4, 1}},  // owned and unowned mixed
        {{SortKey::Stars, true}, {1, 4, 2, 0, 3}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.sort.order(h), c.expected) << name(c.sort.key) << c.sort.highest_first;

    h.bots.clear();
    // With nothing owned the whole roster is the unowned part, so the sort key has no effect and
    // catalogue order remains.
    EXPECT_EQ((BotSort{SortKey::Move, true}.order(h)), (Indices{0, 1, 2, 3, 4})) << "nothing owned";
    EXPECT_EQ((BotSort{}.order(api::Hangar{})), Indices{});
}

TEST(RosterOrder, NamesCompareInLowerCase) {
    api::Hangar h;
    h.catalog = {fx::bot("x", "bee"), fx::bot("y", "Antelope"), fx::bot("z", "ant"), fx::bot("w", "Ärger")};
    for (const char* id : {"x", "y", "z"}) fx::own(h, id);
    // In lower case "ant" is a prefix of "antelope" and comes first; in plain byte order the
    // capital A would put Antelope ahead.
    EXPECT_EQ((BotSort{SortKey::Alphabetical, false}.order(h)), (Indices{2, 1, 0, 3}));
    EXPECT_EQ((BotSort{SortKey::Alphabetical, true}.order(h)), (Indices{0, 1, 2, 3})) << "unowned stays last";
    // The lower-casing must reach beyond ASCII, or Ä and ä would differ.
    EXPECT_EQ(compare(SortKey::Alphabetical, fx::bot("", "ÄRGER"), fx::bot("", "ärger")), std::strong_ordering::equal);
}

TEST(RosterOrder, OddRatingsSortByTotalOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    api::Hangar h;
    h.catalog = {fx::bot("a", "A", nan), fx::bot("b", "B", 0.0), fx::bot("c", "C", -0.0), fx::bot("d", "D", 1e300),
                 fx::bot("e", "E", -nan)};
    // A total order gives each value a fixed place: negative NaN, -0.0, 0.0, 1e300, positive NaN.
    // Plain less-than finds NaN unordered against everything, which breaks the consistent ordering
    // that a sort needs.
    EXPECT_EQ((BotSort{SortKey::Stars, false}.order(h)), (Indices{4, 2, 1, 3, 0}));
    // Ordinary comparison calls the two zeros equal; here the negative one comes first.
    EXPECT_EQ(compare(SortKey::Stars, h.catalog[2], h.catalog[1]), std::strong_ordering::less);
}

TEST(RatingFilter, TestAndTitle) {
    struct Case {
        double stars;
        std::int32_t rating;
        RatingFilter mode;
        bool passes;
    } cases[] = {
        {2.25, 5, RatingFilter::Exactly, true},  // 4.5 rounds away from zero
        {2.2, 4, RatingFilter::Exactly, true},
        {0.0, 0, RatingFilter::Exactly, true},  // no filter
        {2.0, 5, RatingFilter::AtLeast, false},
        {2.5, 5, RatingFilter::AtLeast, true},
        {3.0, 5, RatingFilter::AtMost, false},
        {std::nan(""), 1, RatingFilter::AtLeast, false},  // half-stars 0
        {std::nan(""), 1, RatingFilter::AtMost, true},
        {-0.25, 1, RatingFilter::AtMost, true},  // half-stars -1
        {1e300, 10, RatingFilter::AtLeast, true},  // saturates
    };
    for (const auto& c : cases)
        EXPECT_EQ(passes(fx::bot("a", "A", c.stars), c.rating, c.mode), c.passes) << c.stars << " " << c.rating;

    EXPECT_EQ(title(0, RatingFilter::Exactly), "FILTER: NONE");
    // The title halves the rating again: 7 gives 3.5, while 2 and 8 give whole numbers without a
    // decimal, and exactly one star is singular.
    EXPECT_EQ(title(7, RatingFilter::Exactly), "FILTER: EXACTLY 3.5 STARS");
    EXPECT_EQ(title(2, RatingFilter::AtLeast), "FILTER: AT LEAST 1 STAR");
    EXPECT_EQ(title(8, RatingFilter::AtMost), "FILTER: AT MOST 4 STARS");
}

TEST(RatingFilter, FilteringDeselectsWhatItHides) {
    api::Hangar h;
    h.catalog = {fx::bot("a", "A", 1.0), fx::bot("b", "B", 2.5)};
    Hangar page;
    page.selected = 1;
    // At most 4 half-stars means two stars. Robot b has 2.5, or 5 half-stars, so it is hidden and
    // its selection must go with it.
    page.filter_by(4, RatingFilter::AtMost, &h);
    EXPECT_EQ(page.rating, 4);
    EXPECT_EQ(page.rating_filter, RatingFilter::AtMost);
    EXPECT_FALSE(page.selected);
    page.filter_by(0, RatingFilter::AtMost, &h);
    EXPECT_FALSE(page.selected) << "lifting the filter selects nothing again";

    page.selected = 9;  // stale: clamped to the last robot, which fails
    page.filter_by(4, RatingFilter::AtMost, &h);
    EXPECT_FALSE(page.selected);
    page.selected = 0;
    page.filter_by(4, RatingFilter::AtMost, nullptr);
    EXPECT_EQ(page.selected, 0u) << "without a record only the values change";
    // Robot a has 2 half-stars, too few for at least 4, so with the record at hand the selection
    // is now dropped.
    page.filter_by(4, RatingFilter::AtLeast, &h);
    EXPECT_FALSE(page.selected);
}

TEST(Drafts, AtMostThreeAndSlotsMoveUp) {
    Hangar page;
    page.add_to_draft("a");
    EXPECT_FALSE(page.draft) << "no draft open";
    page.draft.emplace();
    // Repeats are allowed, so a takes two slots and b the third. The fourth add finds the draft
    // full and is ignored.
    for (const char* id : {"a", "a", "b", "c"}) page.add_to_draft(id);
    EXPECT_EQ(page.draft, (std::vector<std::string>{"a", "a", "b"}));
    // Slot 3 is one past the end, and clearing it changes nothing.
    page.clear_draft_slot(3);
    EXPECT_EQ(page.draft->size(), 3u);
    page.draft = {"A", "B", "C"};
    page.clear_draft_slot(0);
    // The later robots close the gap, so their slot indices drop by one.
    EXPECT_EQ(page.draft, (std::vector<std::string>{"B", "C"}));
    Hangar closed;
    closed.clear_draft_slot(0);
    // Comparing with a fresh page shows that clearing without an open draft changes no field at
    // all.
    EXPECT_EQ(closed, Hangar{});
}

// Numbering starts at 2, even with no squads, and the first free number wins, so a gap is filled:
// Squad 3 alone still gives Squad 2. Names match as a whole and without regard to case, so neither
// "Squad 2x" nor "Squad 2" with a trailing space takes the number 2.
TEST(Drafts, NextSquadName) {
    struct Case {
        std::vector<std::string> names;
        std::string expected;
    } cases[] = {
        {{}, "Squad 2"},
        {{"Squad 2", "squad 3"}, "Squad 4"},
        {{"Alpha", "Squad 3"}, "Squad 2"},
        {{"SQUAD 2", "Squad 2x"}, "Squad 3"},
        {{"Squad 2 "}, "Squad 2"},
    };
    for (const auto& c : cases) {
        std::vector<api::Squad> squads;
        for (const auto& n : c.names) squads.push_back(fx::squad(n, n, {}));
        EXPECT_EQ(next_squad_name(squads), c.expected) << c.names.size();
    }
}

TEST(PilotForm, LoadAndUnsaved) {
    auto s = fx::session(std::nullopt);
    account::Form form;
    form.handle = "kept";
    load_profile(form, s.online);
    // Loading replaces what the form held, and turns the profile's colour names into palette
    // indices.
    EXPECT_EQ(form.handle, "Rook");
    EXPECT_EQ(form.primary, 1u);
    EXPECT_EQ(form.secondary, 7u);
    EXPECT_EQ(form.avatar_bot, "punch");
    EXPECT_EQ(form.focus, account::HANDLE);
    EXPECT_FALSE(unsaved(form, s.online));

    form.primary = 9;  // indices are taken modulo 8
    form.secondary = 15;
    // 9 modulo 8 is 1 and 15 modulo 8 is 7, the two indices just loaded, so the form still matches
    // the profile.
    EXPECT_FALSE(unsaved(form, s.online));

    // Edits a copy, so each check below differs from the saved profile in one field only.
    const auto edited = [&](auto edit) {
        account::Form f = form;
        edit(f);
        return unsaved(f, s.online);
    };
    EXPECT_TRUE(edited([](account::Form& f) { f.handle = "Rooks"; }));
    EXPECT_TRUE(edited([](account::Form& f) { f.primary = 2; }));
    EXPECT_TRUE(edited([](account::Form& f) { f.secondary = 0; }));
    EXPECT_TRUE(edited([](account::Form& f) { f.avatar_bot = "air"; }));
    EXPECT_TRUE(edited([](account::Form& f) { f.avatar_map = 1; }));

    s.online.profile->avatarMap = "atlantis";  // unknown counts as the first map
    s.online.profile->primaryColor = "Sky";  // names match exactly
    // An unknown name loads as index 0, but the unsaved test compares names. Index 0 is coral, not
    // Sky, so this form counts as unsaved straight after loading.
    load_profile(form, s.online);
    EXPECT_EQ(form.avatar_map, 0u);
    EXPECT_EQ(form.primary, 0u);
    EXPECT_TRUE(unsaved(form, s.online)) << "coral against an unknown Sky differs by name";

    s.online.profile.reset();
    form.handle = "x";
    const account::Form before = form;
    // Without a profile there is nothing to load or compare with: the form keeps its x, and it
    // does not count as unsaved.
    load_profile(form, s.online);
    EXPECT_EQ(form, before);
    EXPECT_FALSE(unsaved(form, s.online));
}

}  // namespace
}  // namespace zorv_game::screen::hangar
