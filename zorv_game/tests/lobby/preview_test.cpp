// The lobby's backdrop preview: what it takes from the lobby, its own generator, the sizes
// and seat counts the rules cannot build, and the one-entry cache.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>

#include "lobby/lobby_fixture.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_game/screen/title/lobby_preview.hpp"

namespace zorv_game::screen::lobby {
namespace {

namespace rules = zorv_rules::rules;
namespace fx = testing;

// The tests turn a lobby into a title scene with preview and compare whole scenes or single parts
// of them. Both seats' colours, the map and the terrain are set here, so two scenes from this
// record can differ only through what a test changes. The map passed beside the lobby is the one
// used when the lobby's own choice is random. PreviewCache sits on top and counts how often it had
// to build a scene.
api::Lobby two_seats() {
    api::Lobby l = fx::hosted(2);
    // This replaces the fixture's whole map record. Designated initialisers must follow the order
    // in which the members are declared.
    l.map = {.autoSize = false, .height = 8, .id = "volcanic_edge", .seed = "abc", .width = 8};
    l.stream = "enabled";
    l.terrain = "light";
    l.creatures = 2;
    for (std::size_t i = 0; i < 2; ++i) {
        l.seats[i].primaryColor = i == 0 ? "sky" : "amber";
        l.seats[i].secondaryColor = i == 0 ? "lemon" : "cyan";
    }
    // Only the first seat names a squad, so the second always shows the default trio unless a test
    // gives it one.
    l.seats[0].squad = api::SeatSquad{{"cannon", "air", "punch"}, "sq", "Rooks"};
    return l;
}

TEST(LobbyPreview, GeneratorDrawsItsOwnStream) {
    // A default-constructed generator starts from a fixed state, so its first three draws can be
    // pinned exactly and in order.
    PreviewRandom random;
    EXPECT_EQ(random.next(), 0xe220a8397b1dcdafULL);
    EXPECT_EQ(random.next(), 0xa706dd2f4d197e6fULL);
    EXPECT_EQ(random.next(), 0x238275bc38fcbe91ULL);
}

TEST(LobbyPreview, IdentityCodeAndSeedPlayNoPart) {
    api::Lobby a = two_seats(), b = two_seats();
    b.id = "other";
    b.code = "ZZZZZZ";
    b.map.seed = "999";
    // Whole scenes are compared, so a unit, tile or creature that depended on the id, the code or
    // the seed would show up here.
    EXPECT_EQ(preview(a, rules::Map::EvergreenForest), preview(b, rules::Map::EvergreenForest));
}

TEST(LobbyPreview, RandomChoicesAndBadTexts) {
    api::Lobby l = two_seats();
    l.map.id = "random";
    // The passed map is taken for a random choice only. An unknown id gives evergreen forest, even
    // though wild tundra is passed again.
    EXPECT_EQ(preview(l, rules::Map::WildTundra).map, rules::Map::WildTundra);
    l.map.id = "moon_base";
    EXPECT_EQ(preview(l, rules::Map::WildTundra).map, rules::Map::EvergreenForest);

    api::Lobby random_mode = two_seats(), elimination = two_seats();
    random_mode.mode = "random";
    // Random and unknown modes both preview as elimination, the mode that the fixture sets.
    EXPECT_EQ(preview(random_mode, rules::Map::VoidStage), preview(elimination, rules::Map::VoidStage));
    random_mode.mode = "hide_and_seek";
    EXPECT_EQ(preview(random_mode, rules::Map::VoidStage), preview(elimination, rules::Map::VoidStage));
}

TEST(LobbyPreview, OneSeatIsPreviewedWithTwoSquadsButListsOnlyItsOwn) {
    api::Lobby l = two_seats();
    l.seats.resize(1);
    const title::Scene scene = preview(l, rules::Map::EvergreenForest);
    // The lone seat gets a second scheme, the default one for that place, but no units stand for
    // it: all three belong to squad 0.
    ASSERT_EQ(scene.schemes.size(), 2u);
    EXPECT_EQ(scene.schemes[0], palette::scheme_of("sky", "lemon"));
    EXPECT_EQ(scene.schemes[1], default_schemes(2)[1]);
    ASSERT_EQ(scene.units.size(), 3u);
    for (const auto& u : scene.units) EXPECT_EQ(u.squad, 0u);
    // The squad's own kinds, in its order.
    std::vector<std::uint8_t> kinds;
    for (const auto& u : scene.units) kinds.push_back(u.kind);
    // Sorting leaves just the set of kinds to compare: cannon, air and punch are 1, 2 and 0. The
    // golden scene is what pins their order.
    std::ranges::sort(kinds);
    EXPECT_EQ(kinds, (std::vector<std::uint8_t>{0, 1, 2}));
}

TEST(LobbyPreview, SquadsThatDoNotReadDeployTheDefaultTrio) {
    // One squad is too short, one has an unknown robot in its third place, and one is too long
    // with an unknown robot at the end. None of them may deploy in part.
    const std::vector<std::vector<std::string>> squads = {
        {"punch", "cannon"}, {"punch", "cannon", "laser_cat"}, {"punch", "cannon", "air", "laser_cat"}};
    for (const auto& ids : squads) {
        api::Lobby with_squad = two_seats(), without = two_seats();
        with_squad.seats[1].squad = api::SeatSquad{ids, std::nullopt, "Odd"};
        without.seats[1].squad.reset();
        EXPECT_EQ(preview(with_squad, rules::Map::EvergreenForest), preview(without, rules::Map::EvergreenForest))
            << ids.size();
    }
    api::Lobby l = two_seats();
    // Both colours are present but neither can be read, which gives the fallback of coral and
    // mint. That differs from a missing colour, handled next.
    l.seats[1].primaryColor = "#00ff00";
    l.seats[1].secondaryColor = "nope";
    EXPECT_EQ(preview(l, rules::Map::EvergreenForest).schemes[1], palette::scheme_of("coral", "mint"));
    // A seat naming one colour keeps the default scheme and shows no units.
    l.seats[1].secondaryColor.reset();
    const title::Scene scene = preview(l, rules::Map::EvergreenForest);
    EXPECT_EQ(scene.schemes[1], default_schemes(2)[1]);
    EXPECT_TRUE(std::ranges::none_of(scene.units, [](const auto& u) { return u.squad == 1; }));
}

TEST(LobbyPreview, SizesAndSeatCountsTheRulesCannotBuildStillGiveAScene) {
    struct Case {
        std::int32_t width, height;
        std::size_t seats;
        // Sides are held in eight signed bits, whose largest value is 127, so the width of 200
        // could not be stored as it is.
        std::int8_t columns, rows;
    };
    // A side that cannot be used becomes 6 by itself and leaves the other alone: -3 by 8 gives 6
    // by 8. A 1 by 1 board is kept, small as it is.
    const Case cases[] = {{-3, 8, 2, 6, 8}, {0, 0, 2, 6, 6}, {200, 8, 2, 6, 8}, {8, 8, 7, 8, 8}, {1, 1, 2, 1, 1}};
    for (const Case& c : cases) {
        api::Lobby l = two_seats();
        l.map.width = c.width;
        l.map.height = c.height;
        while (l.seats.size() < c.seats) l.seats.push_back(l.seats[1]);
        const title::Scene scene = preview(l, rules::Map::EvergreenForest);
        EXPECT_EQ(scene.columns, c.columns) << c.width;
        EXPECT_EQ(scene.rows, c.rows) << c.height;
        EXPECT_EQ(scene.tiles.size(), std::size_t(c.columns) * std::size_t(c.rows)) << c.width;
        // Seven seats go in for one of the cases, and no more than six schemes may come out.
        EXPECT_LE(scene.schemes.size(), 6u);
    }
}

TEST(LobbyPreview, GoldenScene) {
    const title::Scene scene = preview(two_seats(), rules::Map::EvergreenForest);
    // Evergreen forest was passed in, so this also shows that a map named by the lobby wins over
    // the passed one.
    EXPECT_EQ(scene.map, rules::Map::VolcanicEdge);
    EXPECT_EQ(scene.columns, 8);
    EXPECT_EQ(scene.rows, 8);
    std::string units, terrain, creatures;
    // The form is kind, column, row and squad: "1@1,1/0" is kind 1 at 1,1 for squad 0.
    for (const auto& u : scene.units) units += fmt::format("{}@{},{}/{} ", u.kind, u.x, u.y, u.squad);
    for (const auto& t : scene.terrain) terrain += fmt::format("{},{} ", t.x, t.y);
    for (const auto& c : scene.creatures) creatures += fmt::format("{}@{},{} ", c.kind, c.x, c.y);
    std::string tiles;
    // Only the first value of each tile is written, one digit per tile and 64 in all for the 8 by
    // 8 board.
    for (const auto& t : scene.tiles) tiles += std::to_string(t[0]);
    // Pinned after review: squad 0 fields its cannon, air and punch in that order, squad 1 the
    // default trio; volcanic edge's lava stream, light terrain and two of its creatures.
    EXPECT_EQ(units, "1@1,1/0 2@7,0/0 0@6,2/0 0@1,4/1 1@6,7/1 2@0,5/1 ");
    EXPECT_EQ(terrain, "3,0 3,4 7,2 7,6 ");
    EXPECT_EQ(creatures, "1@6,4 6@0,6 ");
    EXPECT_EQ(tiles, "0000220000002200000022000000220000002200000220000002200000022000");
    EXPECT_FALSE(scene.area.has_value());
}

TEST(LobbyPreview, CacheRegeneratesOnlyOnChange) {
    PreviewCache cache;
    const api::Lobby l = two_seats();
    // Held by value, so the comparison below is against a copy that later calls on the cache
    // cannot alter.
    const title::Scene first = cache.get(l, rules::Map::EvergreenForest);
    cache.get(l, rules::Map::EvergreenForest);
    EXPECT_EQ(cache.built, 1u);
    EXPECT_EQ(cache.get(l, rules::Map::EvergreenForest), first);
    // The passed map is part of what the cache compares, even though this lobby names its own map
    // and would not use it.
    cache.get(l, rules::Map::WildTundra);
    EXPECT_EQ(cache.built, 2u);
    api::Lobby changed = l;
    changed.terrain = "heavy";
    cache.get(changed, rules::Map::WildTundra);
    EXPECT_EQ(cache.built, 3u);
}

}  // namespace
}  // namespace zorv_game::screen::lobby
