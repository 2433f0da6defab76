/*
 * Builds the hangar's details panel and attack pattern grid in a UI harness and checks the entity
 * tree that results: texts, image ids, background colours and sizes. The fixture struct holds the
 * harness, sprites, session, record and page; a test changes those first and then calls build,
 * since the panel is made from their values at that moment. Entities are recognised by exact
 * colours and image ids, so a restyled panel can change the counts. The tests of stats,
 * descriptions and effect markers call their functions directly and need no UI.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/assets.hpp"
#include "shop_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"
#include "zorv_game/screen/hangar/celebration.hpp"
#include "zorv_game/screen/hangar/details.hpp"
#include "zorv_game/screen/hangar/pattern.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/widgets/tree.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::hangar {
namespace {

namespace ui = engine::ui;
using namespace shop_testing;
using screen::testing::UiHarness;

// The grid test takes its expected lit colour from this scheme's primary, so it follows the
// palette entry and not a literal.
const palette::ColorScheme kDetailColours{zorv_rules::palette::PRIMARY[1], zorv_rules::palette::SECONDARY[2]};

// Compares whole texts, not parts: "3" is not found in "You have 13 coins.", and a description has
// to be passed in full.
bool has(const std::vector<std::string>& texts, std::string_view label) {
    return std::ranges::count(texts, std::string(label)) > 0;
}

// Returns views, so whatever the labels refer to must outlive the result. In labels(shown_stats(d,
// icons)) the temporary list lives until the end of the full expression, which is long enough for
// the comparison.
std::vector<std::string_view> labels(const std::vector<StatEntry>& stats) {
    std::vector<std::string_view> out;
    for (const auto& s : stats) out.push_back(s.label);
    return out;
}

TEST(ShownStats, HealthAndMoveAlwaysDamageAndPushAboveZero) {
    // Four different ids, so an icon attached to the wrong stat fails the comparison below.
    const StatIcons icons{ImageId{1}, ImageId{2}, ImageId{3}, ImageId{4}};
    auto d = definition("punch", "Punch Bot", 2.0, std::nullopt);
    // With damage and push at 0 both tiles drop out, while health and move stay whatever their
    // value.
    d.attack.damage = 0;
    d.attack.push = 0;
    EXPECT_EQ(labels(shown_stats(d, icons)), (std::vector<std::string_view>{"HEALTH", "MOVE"}));
    d.attack.damage = 3;
    d.attack.push = 2;
    // Compares order, icon, value and label at once. Health and move are 3 from the fixture's
    // definition, as this test has not set them yet.
    EXPECT_EQ(shown_stats(d, icons), (std::vector<StatEntry>{{ImageId{1}, 3, "HEALTH"},
                                                             {ImageId{2}, 3, "MOVE"},
                                                             {ImageId{3}, 3, "DAMAGE"},
                                                             {ImageId{4}, 2, "PUSH"}}));
    // Values as the server sends them, even odd ones.
    d.health = -1;
    // The largest int32 has to come out as it went in, neither clamped nor wrapped.
    d.move = std::numeric_limits<std::int32_t>::max();
    // Damage of -2 is not above zero, so its tile goes; health of -1 keeps its tile because health
    // has no such test. PUSH is still listed with the 2 set earlier.
    d.attack.damage = -2;
    const auto odd = shown_stats(d, icons);
    EXPECT_EQ(labels(odd), (std::vector<std::string_view>{"HEALTH", "MOVE", "PUSH"}));
    EXPECT_EQ(odd[0].value, -1);
    EXPECT_EQ(odd[1].value, std::numeric_limits<std::int32_t>::max());
}

TEST(Descriptions, EveryKindByWireName) {
    // Pairs the wire name of a robot kind with its full description, so a changed word in the
    // panel text needs the same change here.
    const std::pair<const char*, const char*> table[] = {
        {"punch", "Punches whatever stands beside it and knocks it back."},
        {"cannon", "Fires a shell down a lane at the first unit or terrain it meets."},
        {"air", "Fires a gust down a lane that knocks back the first thing it meets."},
        {"sword", "A quick fighter that slashes whatever stands beside it."},
        {"push", "Shoves away everything around it at once."},
        {"artillery", "Lobs a shell over anything in its way onto a tile down a lane, knocking back what it hits."},
        {"shield", "Gives the first ally it reaches down a lane a Shield, and strikes anything else."},
        {"nail", "Fires a nail at the first unit or terrain in range down a lane."},
        {"smoke", "Lobs a canister over anything in its way that fills a tile with smoke."},
        {"torch", "Strikes the tile beside it and sets it on fire."},
        {"smack", "Smacks whatever stands beside it and turns it around, so its remaining actions aim the other way."},
        {"dagger", "A quick fighter that stabs whatever stands beside it."},
        {"grapple", "Fires a hook down a lane that drags the first unit or loose rock back to it, or drags the bot to "
                    "anything too heavy to move."},
        {"boulder", "Lobs a boulder over anything in its way that strikes what stands where it lands, or stays there "
                    "on an open tile."},
        {"laser", "Fires a beam down a lane that strikes every unit in its path until terrain stops it."},
        {"freeze", "Blasts frost down a lane that freezes the first unit it meets."},
        {"storm", "Calls lightning down on any tile of the board, striking and paralyzing the unit there."},
        {"fireball", "Fires a fireball down a lane that strikes the first thing it meets and sets its tile on fire."},
        {"berserker", "Cleaves whatever stands beside it, and turns Angry whenever it takes damage."},
        {"taser", "Jolts whatever stands beside it, paralyzing a unit."},
        {"care_package", "Drops a care package on any open tile or ally that heals the robot that claims it and "
                         "clears its debuff."},
        {"lava_bomb", "Lobs a magma bomb that sets fire under whatever it hits, or melts open ground into lava."},
        {"ice_bomb", "Lobs an ice bomb that freezes the unit it hits, or turns open ground or water into ice."},
        {"ram", "Dashes down a lane and punches what it reaches, knocking it back."},
        {"frost_cannon", "Fires a frost shot down a lane that strikes and freezes the first unit it meets."},
        {"shield_mortar", "Lobs a shell that gives an ally a Shield, or strikes anything else where it lands."},
        {"siphon", "Strikes the first unit or terrain down a lane, and heals itself whenever it damages a unit."},
        {"flamethrower", "Sprays flame down a lane that strikes every unit in its path until terrain stops it, and "
                         "sets the lane on fire."},
        {"shockwave", "Paralyzes every unit around it at once, allies included."},
        {"scythe", "Sweeps across the three tiles in front of it, striking everything there."},
        {"barricade", "Raises a wall of boulders across its front, striking any unit standing there."},
        {"crossbow", "Looses a bolt down a diagonal at the first unit or terrain in range."},
        {"sniper", "Takes a heavy shot down any lane or diagonal at the first unit or terrain it meets, however far."},
        {"dual_cannon", "Fires a shell both ways along a line at once, each knocking back the first unit or terrain "
                        "it meets."},
        {"wind_tunnel", "Blows a wind down any row or column of the board that pushes every unit in it one tile."},
        {"swap", "Strikes the unit or loose rock beside it and trades places with it, ally or enemy."},
        {"toss", "Grabs and strikes the unit beside it, then throws it over itself onto the tile behind it."},
        {"chain_lightning", "Zaps the unit or terrain beside it, and the lightning leaps on through every unit and "
                            "terrain touching a piece it strikes, allies included."},
        {"yoyo", "Throws a yo-yo down a lane that strikes the units on the two tiles before it, and the nearer one "
                 "again on its way back."},
    };
    // Ties the table's length to the number of robot kinds: a kind added without a row here stops
    // the build and not just the test run.
    static_assert(std::size(table) == ROBOT_KINDS);
    for (const auto& [wire, text] : table) {
        const auto kind = zorv_rules::wire::bot_kind(wire);
        // Stops before the optional is dereferenced below, and names the wire name that did not
        // resolve.
        ASSERT_TRUE(kind) << wire;
        EXPECT_EQ(description(*kind), text) << wire;
    }
}

// The details panel of a record with the session's coins.
struct Details {
    UiHarness h;
    Sprites sprites = hangar_sprites();
    online::Online::ForTests session = online::Online::for_tests();
    api::Hangar record = shop_testing::record();
    // The default selection shows the first catalog entry: tests that leave page alone see PUNCH
    // BOT.
    Hangar page;

    // Draws the symbols into the harness's own image assets. This needs h and sprites to exist
    // already, which holds because members are initialised before the constructor body runs.
    Details() { sprites.icons.symbols = tree::Symbols::draw(h.world().resource_mut<engine::Assets<engine::Image>>().write()); }

    // Builds from the members as they are now, so edits to record, page, session or sprites have
    // to come first. The flag is passed on to the panel, which slides in when it is true.
    void build(bool changed = false) {
        h.build([&](engine::ChildSpawner& p) {
            details_panel(p, record, session.online, kDetailColours, page, sprites, changed);
        });
    }
    std::vector<std::string> texts() { return h.texts(h.root); }
    // Counts image nodes below the root by image id; it tells two sprites apart only if the
    // fixture gives them different ids.
    std::size_t images_of(ui::ImageId image) {
        return std::ranges::count_if(h.with<ui::ImageNode>(h.root),
                                     [&](engine::Entity e) { return h.get<ui::ImageNode>(e).image == image; });
    }
    std::size_t smears() {
        std::size_t n = 0;
        // Sums over the smear images because a hidden word may use any one of them. Their ids must
        // differ, or one node would be counted more than once.
        for (const ui::ImageId s : sprites.smears) n += images_of(s);
        return n;
    }
    // The stat tiles: the frames of the stat row, the second row of the panel's column.
    std::size_t tiles() {
        std::size_t n = 0;
        // A tile is recognised by three traits together: dark ink at 0.45 alpha, a border radius
        // and a grow of 1. Other dark boxes lack at least one of them. If the panel changes a
        // trait, its tiles stop being counted.
        for (const engine::Entity e : h.with<ui::BackgroundColor>(h.root))
            if (h.get<ui::BackgroundColor>(e).color == DARK_INK.with_alpha(0.45f) && h.world().has<ui::BorderRadius>(e) &&
                h.get<ui::Node>(e).grow == 1.0f)
                ++n;
        return n;
    }
    // Uses the heading as the sign of the tree, so renaming the heading would make the checks for
    // its absence pass without proof.
    bool tree_shown() { return has(texts(), "ATTRIBUTE TREE"); }
};

TEST(DetailsPanel, OwnedRobotShowsEverything) {
    Details d;
    // Fire that needs a hit selects the effect sentence expected further down.
    d.record.catalog[0].attack.tileEffect = "fire";
    d.record.catalog[0].attack.tileEffectNeedsHit = true;
    d.build();
    const auto texts = d.texts();
    EXPECT_TRUE(has(texts, "PUNCH BOT"));
    EXPECT_TRUE(has(texts, "Punches whatever stands beside it and knocks it back."));
    for (const char* label : {"HEALTH", "MOVE", "DAMAGE", "ATTACK PATTERN", "DIRECTIONAL"}) EXPECT_TRUE(has(texts, label)) << label;
    // Push is not above zero here, so its tile is left out and three remain.
    EXPECT_FALSE(has(texts, "PUSH"));
    // One text joined from two parts: the pattern words for a directional range of 1, then a space
    // and the effect words for fire on a hit.
    EXPECT_TRUE(has(texts, "Aim down one lane. Reaches the next tile. Fire catches on the tile where it strikes a unit "
                           "or terrain, for 3 rounds, and a unit on fire catches Burn."));
    EXPECT_EQ(d.tiles(), 3u);
    EXPECT_EQ(d.smears(), 0u);
    EXPECT_TRUE(d.tree_shown());
    EXPECT_FALSE(has(texts, "LOCKED"));
    // The star images are indexed by half stars: 2 is full, 1 is half and 0 is empty. A rating of
    // 2.0 gives two full ones.
    EXPECT_EQ(d.images_of(d.sprites.icons.stars[2]), 2u);  // 2.0 stars
}

TEST(DetailsPanel, LockedRobotHidesItsWordsBehindSmearsThenOffers) {
    Details d;
    d.page.selected = 1;  // cannon, 3.5 stars, price 5
    // The offer takes its coin count from the session's profile, so one has to exist before the
    // panel is built.
    d.session.online.profile = api::Profile{};
    d.session.online.profile->coins = 12;
    d.build();
    const auto texts = d.texts();
    EXPECT_FALSE(has(texts, "CANNON BOT"));
    EXPECT_FALSE(has(texts, "DIRECTIONAL"));
    EXPECT_FALSE(has(texts, "HEALTH"));
    // A bare "3" would be a stat value left readable on a locked robot.
    EXPECT_FALSE(has(texts, "3"));
    EXPECT_TRUE(has(texts, "ATTACK PATTERN"));
    EXPECT_FALSE(d.tree_shown());
    // Real stars: three full, one half, one empty.
    EXPECT_EQ(d.images_of(d.sprites.icons.stars[2]), 3u);
    // 3.5 stars split into 3 full, 1 half and 1 empty, which adds up to the five places.
    EXPECT_EQ(d.images_of(d.sprites.icons.stars[1]), 1u);
    EXPECT_EQ(d.images_of(d.sprites.icons.stars[0]), 1u);
    // Name, two description lines, value and label per tile (health, move, damage), title, text.
    EXPECT_EQ(d.tiles(), 3u);
    // Comes to 11. The middle term grows with the stat count: a robot with two tiles would give 3
    // + 4 + 2 = 9.
    EXPECT_EQ(d.smears(), 3u + 2u * 3u + 2u);
    // The offer with the profile's coins, after the details.
    EXPECT_TRUE(has(texts, "You have 12 coins."));
    // The price being the last text shows that the offer comes after the details.
    EXPECT_EQ(texts.back(), "5");
    // The silhouette with its lock stands in for the robot.
    EXPECT_EQ(d.images_of(d.sprites.silhouettes[1]), 1u);
    // The body must be absent too, or the silhouette would hide nothing.
    EXPECT_EQ(d.images_of(d.sprites.bodies[1]), 0u);
}

TEST(DetailsPanel, LockedTilesMatchTheStatCount) {
    Details d;
    d.page.selected = 2;
    // Placeholder tiles follow the same rule as real ones: without damage only health and move are
    // left, so 2 tiles are expected and not a fixed 3.
    d.record.catalog[2].attack.damage = 0;
    d.build();
    EXPECT_EQ(d.tiles(), 2u);
    EXPECT_TRUE(has(d.texts(), "The shop does not sell this bot."));
    EXPECT_TRUE(has(d.texts(), "NOT FOR SALE"));
}

TEST(DetailsPanel, SelectionIsClampedAndMissingOnesShowNothing) {
    {
        Details d;
        // An index past the end falls back to the last catalog entry, here AIR BOT.
        d.page.selected = 99;
        // Makes the air robot owned. While locked its name would be a smear, and the text check
        // could not tell which robot was chosen.
        d.record.bots[0].definitionId = "air";
        d.build();
        EXPECT_TRUE(has(d.texts(), "AIR BOT"));
    }
    {
        Details d;
        // An empty selection is not clamped to a robot: the panel spawns no children at all.
        d.page.selected.reset();
        d.build();
        EXPECT_TRUE(d.h.children(d.h.root).empty());
    }
    {
        Details d;
        // With an empty catalog there is no last entry to clamp to, so the panel has to give up
        // before it indexes anything.
        d.record.catalog.clear();
        d.build();
        EXPECT_TRUE(d.h.children(d.h.root).empty());
    }
}

TEST(DetailsPanel, AChangedSelectionSlidesInFromTheRight) {
    Details d;
    d.build(true);
    const auto slides = d.h.with<SlideIn>(d.h.root);
    ASSERT_EQ(slides.size(), 1u);
    // Coming from the right is expressed as from_left being false.
    EXPECT_FALSE(d.h.get<SlideIn>(slides[0]).from_left);
    // A second fixture with its own harness, so slides from the first build cannot be found here.
    Details same;
    same.build(false);
    EXPECT_TRUE(same.h.with<SlideIn>(same.h.root).empty());
}

TEST(DetailsPanel, AnIdThatNamesNoKindStillShowsStatsAndAttackWords) {
    Details d;
    d.record.catalog[0].id = "prototype";
    // The owned robot's definition id is renamed along with the catalog entry. If only one
    // changed, the robot would count as locked and its name would be hidden.
    d.record.bots[0].definitionId = "prototype";
    // A pattern type the code does not know gives the UNKNOWN title and its fallback sentence,
    // with no failure.
    d.record.catalog[0].attack.pattern.type = "teleport";
    d.build();
    const auto texts = d.texts();
    EXPECT_TRUE(has(texts, "PUNCH BOT"));
    EXPECT_TRUE(has(texts, "HEALTH"));
    EXPECT_TRUE(has(texts, "UNKNOWN"));
    EXPECT_TRUE(has(texts, "This build does not know this pattern yet."));
    EXPECT_FALSE(has(texts, "Punches whatever stands beside it and knocks it back."));
    // The tree and the portrait both depend on the id naming a kind, while name, stats and attack
    // words come from the definition itself.
    EXPECT_FALSE(d.tree_shown());
    for (std::uint32_t k = 0; k < ROBOT_KINDS; ++k) EXPECT_EQ(d.images_of(d.sprites.bodies[k]), 0u);
}

// The pattern grid's 49 cells in row-major order.
std::vector<engine::Entity> cells(UiHarness& h, engine::Entity grid) {
    std::vector<engine::Entity> out;
    // Relies on the grid's children being rows and each row's children being cells, in spawn
    // order. With 7 per row the centre is index 3 * 7 + 3 = 24.
    for (const engine::Entity row : h.children(grid))
        for (const engine::Entity cell : h.children(row)) out.push_back(cell);
    return out;
}

TEST(PatternGrid, LitCellsRobotAndMarkers) {
    UiHarness h;
    const Sprites sprites = hangar_sprites();
    // The ram id matters: it adds 2 to the reach, so the lanes are lit out to distance 3.
    auto d = definition("ram", "Ram Bot", 3.0, std::nullopt);
    // Gives the attack a marker, so the ends of the lanes have something to show.
    d.attack.debuff = "frozen";
    h.build([&](engine::ChildSpawner& p) { pattern(p, d, kDetailColours, sprites); });
    const auto grid = cells(h, h.only());
    ASSERT_EQ(grid.size(), 49u);
    const auto& rgb = kDetailColours.primary.rgb;
    for (std::int32_t y = -3; y <= 3; ++y)
        for (std::int32_t x = -3; x <= 3; ++x) {
            // Shifts both coordinates from -3..3 to 0..6. For example (1, 0) becomes 3 * 7 + 4 =
            // 25.
            const engine::Entity cell = grid[static_cast<std::size_t>((y + 3) * 7 + (x + 3))];
            // True when exactly one coordinate is 0: the four lanes without the centre.
            const bool lane = (x == 0) != (y == 0);
            // The cells next to the robot are brighter than those further out. Unlit cells ignore
            // this value.
            const float alpha = std::abs(x) + std::abs(y) == 1 ? 0.7f : 0.4f;
            const ui::Color expected = lane ? ui::Color{rgb[0], rgb[1], rgb[2], alpha} : ui::Color{0, 0, 0, 0.25f};
            EXPECT_EQ(h.get<ui::BackgroundColor>(cell).color, expected) << x << "," << y;
            EXPECT_EQ(h.size(cell).x, 16.0f);
            const auto inside = h.children(cell);
            if (x == 0 && y == 0) {
                EXPECT_EQ(inside.size(), 1u);  // the robot
            } else if (lane && std::abs(x) + std::abs(y) == 3) {
                // Asserted before inside[0] is read. Only the lane ends at distance 3 carry the
                // marker; lit cells at 1 and 2 stay empty.
                ASSERT_EQ(inside.size(), 1u) << x << "," << y;
                EXPECT_EQ(h.get<ui::ImageNode>(inside[0]).image, sprites.icons.frozen);
                EXPECT_EQ(h.size(inside[0]).x, 12.0f);
            } else {
                EXPECT_TRUE(inside.empty()) << x << "," << y;
            }
        }
    // 7 tracks of 16 px and 6 gaps of 2 px.
    EXPECT_EQ(h.size(h.only()).x, 7 * 16.0f + 6 * 2.0f);
    // 124 px again, so the grid is square.
    EXPECT_EQ(h.size(h.only()).y, 7 * 16.0f + 6 * 2.0f);
}

TEST(PatternGrid, AnIdThatNamesNoKindLeavesTheCentreEmptyAndAnUnknownTypeUnlit) {
    UiHarness h;
    const Sprites sprites = hangar_sprites();
    auto d = definition("prototype", "?", 1.0, std::nullopt);
    // An unknown type reaches no cell, so the whole grid keeps the unlit colour.
    d.attack.pattern.type = "teleport";
    // Gives the attack a marker that must still not appear, because markers sit on reached cells
    // only.
    d.attack.packages = true;
    h.build([&](engine::ChildSpawner& p) { pattern(p, d, kDetailColours, sprites); });
    for (const engine::Entity cell : cells(h, h.only())) {
        EXPECT_EQ(h.get<ui::BackgroundColor>(cell).color, (ui::Color{0, 0, 0, 0.25f}));
        EXPECT_TRUE(h.with<ui::ImageNode>(cell).empty());  // the centre's portrait node stays empty
    }
}

TEST(PatternGrid, PlaceholderCellsFadeInTheGivenColour) {
    UiHarness h;
    h.build([&](engine::ChildSpawner& p) { plan_grid(p, GOLD_INK); });
    const auto grid = cells(h, h.only());
    ASSERT_EQ(grid.size(), 49u);
    // Index 24 is the centre cell, (0, 0) in grid coordinates.
    EXPECT_EQ(h.get<ui::BackgroundColor>(grid[24]).color, GOLD_INK.with_alpha(plan_alpha(0, 0)));
    // A corner shows the floor of plan_alpha, 0.06, where the fade has run out.
    EXPECT_EQ(h.get<ui::BackgroundColor>(grid[0]).color, GOLD_INK.with_alpha(0.06f));
    for (const engine::Entity cell : grid) EXPECT_TRUE(h.children(cell).empty());
}

TEST(EffectMarker, FirstMatchWins) {
    const Sprites s = hangar_sprites();
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*set)(api::BotAttack&);
        std::optional<ImageId> marker;
    };
    // Cases that set two fields pin the order of precedence. Fire with flips gives 602, the fire
    // marker, and not 603; flips with pulls gives 603 and not 604.
    const Case cases[] = {
        {"packages first", [](api::BotAttack& a) { a.packages = true; a.debuff = "frozen"; }, ImageId{600}},
        {"frozen", [](api::BotAttack& a) { a.debuff = "frozen"; a.tileEffect = "fire"; }, ImageId{24}},
        {"paralyzed", [](api::BotAttack& a) { a.debuff = "paralyzed"; }, ImageId{25}},
        {"fire", [](api::BotAttack& a) { a.tileEffect = "fire"; a.flips = true; }, ImageId{602}},
        {"smoke", [](api::BotAttack& a) { a.tileEffect = "smoke"; }, ImageId{601}},
        {"flips", [](api::BotAttack& a) { a.flips = true; a.pulls = true; }, ImageId{603}},
        {"pulls", [](api::BotAttack& a) { a.pulls = true; }, ImageId{604}},
        {"boulders", [](api::BotAttack& a) { a.boulders = true; a.swaps = true; }, ImageId{605}},
        {"swaps: the fourth frame", [](api::BotAttack& a) { a.swaps = true; }, ImageId{609}},
        {"tosses", [](api::BotAttack& a) { a.tosses = true; }, ImageId{610}},
        {"unknown debuff", [](api::BotAttack& a) { a.debuff = "sleepy"; }, std::nullopt},
        {"nothing", [](api::BotAttack&) {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh attack for each case, so fields set by one cannot decide the next.
        api::BotAttack a;
        c.set(a);
        EXPECT_EQ(effect_marker(a, s), c.marker) << c.what;
    }
    Sprites short_swap = s;
    // Three frames leave no fourth one, the frame the swap marker uses.
    short_swap.effects.swap_gate.frames.resize(3);
    api::BotAttack swap;
    swap.swaps = true;
    // Tosses is set as well to show that a missing swap frame ends the search with no marker and
    // does not fall through to the toss marker.
    swap.tosses = true;
    EXPECT_EQ(effect_marker(swap, short_swap), std::nullopt);
}

}  // namespace
}  // namespace zorv_game::screen::hangar
