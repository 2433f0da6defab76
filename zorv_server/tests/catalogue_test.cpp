// The catalogue against the rules it describes, the shop's terms, and the client's reading of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "account_records/hangar.hpp"
#include "server_records/json.hpp"
#include "zorv_rules/rules.hpp"
#include "zorv_server/play/catalogue.hpp"

namespace zorv_server::catalogue {
namespace {

namespace rules = zorv_rules::rules;
using rules::Kind;
using zorv_server_api::BotDefinition;
namespace json = zorv_server_api::json;

// Casts an index straight to a kind, which holds only while kinds are numbered from zero without
// gaps. The tests loop from 0 to rules::kKinds and use the same index for definitions(), so a
// kind's number is also its place in the catalogue.
Kind kind_at(std::size_t k) { return static_cast<Kind>(k); }

TEST(Catalogue, OneDefinitionPerRulesKindInKindOrder) {
    const auto& all = definitions();
    // Stops the test on a wrong count, because the loop below indexes the list up to
    // rules::kKinds.
    ASSERT_EQ(all.size(), rules::kKinds);
    std::set<std::string> ids;
    for (std::size_t k = 0; k < rules::kKinds; ++k) {
        const Kind kind = kind_at(k);
        const BotDefinition& d = all[k];
        EXPECT_EQ(d.id, rules::wire_name(kind)) << k;
        EXPECT_EQ(d.name, rules::name(kind)) << d.id;
        EXPECT_EQ(d.health, rules::base_health(kind)) << d.id;
        EXPECT_EQ(d.move, rules::base_speed(kind)) << d.id;
        EXPECT_EQ(d.attack.damage, rules::base_damage(kind)) << d.id;
        // Compares addresses, not contents: find() has to return a pointer into the very list
        // definitions() hands out, so a lookup that returned a copy would fail here.
        EXPECT_EQ(find(d.id), &d) << d.id;
        ids.insert(d.id);
    }
    // The set drops repeats, so two kinds sharing an id would leave it smaller than rules::kKinds.
    EXPECT_EQ(ids.size(), rules::kKinds) << "ids are unique";
    // Lookup is exact: an empty id, a capital letter or a trailing space each give a null pointer,
    // with no trimming or case folding.
    for (const char* unknown : {"", "Punch", "punch ", "wreck"}) EXPECT_EQ(find(unknown), nullptr) << unknown;
}

// Whole attacks of the kinds whose hit does something of its own, as the client reads them.
struct AttackCase {
    // The id handed to find(), so it must match a definition exactly.
    const char* id;
    // The complete text json::write has to produce for the attack, down to the order of its keys.
    const char* attack;
};
// The text is compared as a whole, so keys stand in alphabetical order. Flags such as boulders,
// flips and pulls are written even when false, while members such as swaps, dash or tileEffect
// appear only on attacks that have them. A reach without a limit is a missing maxRange: punch
// carries 1, cannon has none. A new attack member that is written every time changes each row
// here.
constexpr AttackCase kAttacks[] = {
    {"punch", R"({"boulders":false,"damage":1,"enrages":false,"flips":false,"packages":false,"pattern":{"maxRange":1,"type":"directional"},"pulls":false,"push":1})"},
    {"cannon", R"({"boulders":false,"damage":1,"enrages":false,"flips":false,"packages":false,"pattern":{"type":"directional"},"pulls":false,"push":0})"},
    {"push", R"({"boulders":false,"damage":0,"enrages":false,"flips":false,"packages":false,"pattern":{"maxRange":1,"type":"multidirectional"},"pulls":false,"push":1})"},
    {"shield", R"({"boulders":false,"buff":"shield","damage":1,"enrages":false,"flips":false,"packages":false,"pattern":{"maxRange":3,"type":"directional"},"pulls":false,"push":0})"},
    {"smoke", R"({"boulders":false,"damage":1,"enrages":false,"flips":false,"packages":false,"pattern":{"type":"lobbed"},"pulls":false,"push":0,"tileEffect":"smoke","tileEffectNeedsHit":false})"},
    {"torch", R"({"boulders":false,"damage":1,"enrages":false,"flips":false,"packages":false,"pattern":{"maxRange":1,"type":"directional"},"pulls":false,"push":0,"tileEffect":"fire","tileEffectNeedsHit":false})"},
    {"smack", R"({"boulders":false,"damage":1,"enrages":false,"flips":true,"packages":false,"pattern":{"maxRange":1,"type":"directional"},"pulls":false,"push":0})"},
    {"grapple", R"({"boulders":false,"damage":1,"enrages":false,"flips":false,"packages":false,"pattern":{"type":"directional"},"pulls":true,"push":0})"},
    {"boulder", R"({"boulders":true,"damage":2,"enrages":false,"flips":false,"packages":false,"pattern":{"type":"lobbed"},"pulls":false,"push":0})"},
    {"storm", R"({"boulders":false,"damage":1,"debuff":"paralyzed","enrages":false,"flips":false,"packages":false,"pattern":{"type":"anywhere"},"pulls":false,"push":0})"},
    {"fireball", R"({"boulders":false,"damage":1,"enrages":false,"flips":false,"packages":false,"pattern":{"type":"directional"},"pulls":false,"push":0,"tileEffect":"fire","tileEffectNeedsHit":true})"},
    {"berserker", R"({"boulders":false,"damage":1,"enrages":true,"flips":false,"packages":false,"pattern":{"maxRange":1,"type":"directional"},"pulls":false,"push":0})"},
    {"care_package", R"({"boulders":false,"damage":0,"enrages":false,"flips":false,"packages":true,"pattern":{"type":"anywhere"},"pulls":false,"push":0})"},
    {"lava_bomb", R"({"boulders":false,"damage":1,"enrages":false,"flips":false,"forms":"lava","packages":false,"pattern":{"type":"lobbed"},"pulls":false,"push":0,"tileEffect":"fire","tileEffectNeedsHit":true})"},
    {"ice_bomb", R"({"boulders":false,"damage":1,"debuff":"frozen","enrages":false,"flips":false,"forms":"ice","packages":false,"pattern":{"type":"lobbed"},"pulls":false,"push":0})"},
    {"ram", R"({"boulders":false,"damage":1,"dash":2,"enrages":false,"flips":false,"packages":false,"pattern":{"maxRange":1,"type":"directional"},"pulls":false,"push":1})"},
    {"siphon", R"({"boulders":false,"damage":1,"enrages":false,"flips":false,"lifesteals":true,"packages":false,"pattern":{"maxRange":3,"type":"directional"},"pulls":false,"push":0})"},
    {"flamethrower", R"({"boulders":false,"damage":1,"enrages":false,"flips":false,"packages":false,"pattern":{"type":"beam"},"pulls":false,"push":0,"tileEffect":"fire","tileEffectNeedsHit":false})"},
    {"barricade", R"({"boulders":true,"damage":1,"enrages":false,"flips":false,"packages":false,"pattern":{"maxRange":1,"type":"front"},"pulls":false,"push":0})"},
    {"crossbow", R"({"boulders":false,"damage":2,"enrages":false,"flips":false,"packages":false,"pattern":{"lanes":false,"maxRange":3,"type":"diagonal"},"pulls":false,"push":0})"},
    {"sniper", R"({"boulders":false,"damage":2,"enrages":false,"flips":false,"packages":false,"pattern":{"lanes":true,"type":"diagonal"},"pulls":false,"push":0})"},
    {"dual_cannon", R"({"boulders":false,"damage":1,"enrages":false,"flips":false,"packages":false,"pattern":{"type":"axis"},"pulls":false,"push":1})"},
    {"wind_tunnel", R"({"boulders":false,"damage":0,"enrages":false,"flips":false,"packages":false,"pattern":{"type":"line"},"pulls":false,"push":1})"},
    {"swap", R"({"boulders":false,"damage":1,"enrages":false,"flips":false,"packages":false,"pattern":{"maxRange":1,"type":"directional"},"pulls":false,"push":0,"swaps":true})"},
    {"toss", R"({"boulders":false,"damage":2,"enrages":false,"flips":false,"packages":false,"pattern":{"maxRange":1,"type":"directional"},"pulls":false,"push":0,"tosses":true})"},
    {"chain_lightning", R"({"boulders":false,"damage":1,"enrages":false,"flips":false,"packages":false,"pattern":{"maxRange":1,"type":"chain"},"pulls":false,"push":0})"},
    {"yoyo", R"({"boulders":false,"damage":1,"enrages":false,"flips":false,"packages":false,"pattern":{"maxRange":2,"type":"yoyo"},"pulls":false,"push":0})"},
};

TEST(Catalogue, AttacksAsTheRulesPlayThem) {
    for (const auto& c : kAttacks) {
        const BotDefinition* d = find(c.id);
        // Ends the test at an unknown id, since the next line reads through the pointer.
        ASSERT_NE(d, nullptr) << c.id;
        EXPECT_EQ(json::write(d->attack), c.attack) << c.id;
    }
    // Lanes and diagonals keep the rules' own reach; every pattern is one the hangar can draw.
    const std::set<std::string> drawn = {"line", "axis", "front", "anywhere", "beam", "yoyo",
                                         "chain", "lobbed", "diagonal", "directional", "multidirectional"};
    // Runs over all kinds, not just those in the table, so a kind added to the rules has its
    // pattern type checked even without a row of its own.
    for (std::size_t k = 0; k < rules::kKinds; ++k) {
        const auto& pattern = definitions()[k].attack.pattern;
        const rules::Pattern rule = rules::base_pattern(kind_at(k));
        EXPECT_TRUE(drawn.contains(pattern.type)) << pattern.type;
        // Only these two variants have their reach compared with the rules; for the others this
        // loop checks the type name alone.
        if (rule.variant == rules::Pattern::Lane || rule.variant == rules::Pattern::Diagonal) {
            // Checks presence first: an unlimited reach in the rules must be left out of the
            // catalogue, not sent as some large number.
            EXPECT_EQ(pattern.maxRange.has_value(), rule.range.has_value()) << definitions()[k].id;
            if (rule.range) {
                // Wrapping the rule's number in an optional lets a missing maxRange show up as a
                // plain mismatch instead of being dereferenced.
                EXPECT_EQ(pattern.maxRange, std::optional<std::int32_t>(*rule.range)) << definitions()[k].id;
            }
        }
    }
}

TEST(Catalogue, UpgradeTreesAreTheRulesTrees) {
    for (std::size_t k = 0; k < rules::kKinds; ++k) {
        const BotDefinition& d = definitions()[k];
        const auto tree = rules::nodes(kind_at(k));
        // The loop below walks both lists with one index, so it may start only once their sizes
        // agree. Nodes must also come in the same order as in the rules.
        ASSERT_EQ(d.upgrades.size(), tree.size()) << d.id;
        std::set<std::string> ids;
        // Gathers the ids of the whole tree before any relation is checked, so a node may name one
        // that comes later in the list.
        for (const auto& node : d.upgrades) ids.insert(node.id);
        EXPECT_EQ(ids.size(), d.upgrades.size()) << d.id << ": node ids are unique";
        for (std::size_t n = 0; n < tree.size(); ++n) {
            const auto& node = d.upgrades[n];
            const rules::Node& rule = tree[n];
            EXPECT_EQ(node.id, rule.id) << d.id;
            EXPECT_EQ(node.name, rule.title) << d.id << " " << node.id;
            EXPECT_EQ(node.description, rule.description) << d.id << " " << node.id;
            EXPECT_EQ(node.cost, static_cast<std::int32_t>(rule.cost)) << d.id << " " << node.id;
            // Checks only whether an amount is there, which depends on the kind of effect; the
            // amount itself is compared for a punch node below.
            EXPECT_EQ(node.effect.amount.has_value(), rules::has_amount(rule.effect.variant)) << d.id << " " << node.id;
            EXPECT_EQ(node.unlockedBy.size(), rule.prerequisites.size()) << d.id << " " << node.id;
            EXPECT_EQ(node.excludes.size(), rule.exclusions.size()) << d.id << " " << node.id;
            // Both relations must stay inside the tree: an id belonging only to another robot's
            // tree fails, as the set holds this robot's nodes alone.
            for (const auto& list : {node.unlockedBy, node.excludes})
                for (const auto& id : list) EXPECT_TRUE(ids.contains(id)) << d.id << " " << node.id << " names " << id;
        }
    }
    // One tree in full: the relations by id, the effect in snake_case, an amount only where it counts.
    const auto& punch = find("punch")->upgrades;
    EXPECT_EQ(punch[11].unlockedBy, std::vector<std::string>{"riot_guard"});
    EXPECT_EQ(punch[11].excludes, std::vector<std::string>{"breakneck"});
    // The order of the ids counts, as whole vectors are compared. The extra parentheses keep the
    // comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(punch[6].unlockedBy, (std::vector<std::string>{"move", "demolisher"}));
    EXPECT_EQ(punch[6].effect, (zorv_server_api::UpgradeEffect{std::nullopt, "nimble"}));
    EXPECT_EQ(punch[0].effect, (zorv_server_api::UpgradeEffect{1, "health"}));
    EXPECT_EQ(find("cannon")->upgrades[11].effect.type, "double_action");
}

// The squad the demonstration match draws from when no hangar is loaded.
constexpr std::array<Kind, 3> kDemonstration = {Kind{0}, Kind{1}, Kind{2}};

TEST(CatalogueShop, StartersAreTheDemonstrationSquadAndUnpriced) {
    std::vector<std::string> expected;
    for (const Kind k : kDemonstration) expected.emplace_back(rules::wire_name(k));
    // Compares order as well as content; the hangar test below takes the first starter as its
    // avatar.
    EXPECT_EQ(starters(), expected);

    // Starts at the top of the star range, so any definition that is not a starter can only lower
    // it.
    double lowest_sold = 5.0;
    for (const auto& d : definitions())
        if (!d.starter) lowest_sold = std::min(lowest_sold, d.stars);
    for (const auto& id : expected) {
        const BotDefinition* d = find(id);
        ASSERT_NE(d, nullptr) << id;
        EXPECT_TRUE(d->starter) << id;
        EXPECT_FALSE(d->price.has_value()) << id;
        // Strictly below: a starter on 2 stars fails if any other robot also has 2.
        EXPECT_LT(d->stars, lowest_sold) << id;
    }
    // The hangar lists them, so squads can be built from them, but offers them for no coins.
    const auto catalog = for_sale();
    for (const auto& id : expected)
        EXPECT_TRUE(std::ranges::any_of(catalog, [&](const BotDefinition& d) { return d.id == id; })) << id;
    // An entry without a price is allowed only for a starter, so no other robot can be listed
    // without a cost.
    for (const auto& d : catalog) EXPECT_TRUE(d.price.has_value() || d.starter) << d.id;
}

TEST(CatalogueShop, PricesRiseWithStars) {
    std::vector<const BotDefinition*> priced;
    for (const auto& d : definitions()) {
        EXPECT_GE(d.stars, 1.0) << d.id;
        EXPECT_LE(d.stars, 5.0) << d.id;
        // Doubling must give a whole count of half stars: 2.5 stars gives 5, while 2.3 gives 4.6
        // and fails. Halves are exact in a double, which is why stars can be compared with ==
        // further down.
        EXPECT_EQ(d.stars * 2.0, static_cast<double>(zorv_server_api::half_stars(d.stars))) << d.id << ": half steps";
        if (d.price) priced.push_back(&d);
    }
    // Has to come before the next line, which reads the first priced entry.
    ASSERT_FALSE(priced.empty());
    std::int32_t cheapest = *priced.front()->price;
    for (const auto* a : priced) {
        cheapest = std::min(cheapest, *a->price);
        EXPECT_GT(*a->price, 0) << a->id;
        // Goes through every ordered pair, so the case of more stars needs no branch: it is
        // covered when the two swap places. A robot paired with itself lands in the equal branch
        // and passes.
        for (const auto* b : priced) {
            if (a->stars < b->stars) {
                EXPECT_LT(*a->price, *b->price) << a->id << " and " << b->id;
            } else if (a->stars == b->stars) {
                EXPECT_EQ(*a->price, *b->price) << a->id << " and " << b->id;
            }
        }
    }
    // A new profile affords one or two of the cheapest robots, not a third.
    EXPECT_GE(kStartingCoins, cheapest);
    // With a cheapest price of 100, for example, the starting coins may be anything from 100 up
    // to, but not including, 300.
    EXPECT_LT(kStartingCoins, 3 * cheapest);
}

TEST(Catalogue, AHangarOfItReadsBackThroughTheClientsReader) {
    zorv_server_api::Profile profile;
    profile.accountId = "acc-1";
    profile.avatarBot = starters().front();
    profile.coins = kStartingCoins;
    profile.handle = "ann";
    profile.id = "prof-1";
    // The owned robot and the avatar both use the first starter, an id the definitions contain.
    // Ids and time are fixed text, so each run writes the same JSON.
    const zorv_server_api::Hangar hangar{definitions(), {{starters().front(), "2026-01-01T00:00:00.000Z", "bot-1"}},
                                         for_sale(), profile, {}};
    const std::string text = json::write(hangar);
    const auto back = zorv_server_api::read_hangar_json(text);
    // Shows the reader's own error and stops, as the lines below dereference the result.
    ASSERT_TRUE(back.has_value()) << back.error();
    // Catches a member the writer leaves out or the reader skips, since it would come back
    // different from what was set.
    EXPECT_EQ(*back, hangar);
    // Writing the hangar read back must give the same bytes, so passing it through the reader does
    // not alter its text.
    EXPECT_EQ(json::write(*back), text);
}

}  // namespace
}  // namespace zorv_server::catalogue
