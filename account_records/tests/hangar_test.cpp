// The hangar reply: required and optional keys through every nested record, the half-star
// rounding, ownership, and equality over every key.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "account_records/hangar.hpp"
#include "account_records/profile.hpp"
#include "samples.hpp"
#include "server_records/json.hpp"

namespace zorv_server_api {
namespace {

using samples::kProfile;
using samples::with_member;

// A pattern without its optional lanes key, which lets the first test check that a missing key
// stays unset.
const std::string kPattern = R"({"type":"directional","maxRange":3})";
// Only the eight required attack keys are present. Tests that need an optional one add it through
// with_member.
const std::string kAttack = R"({"boulders":false,"damage":2,"enrages":false,"flips":false,"packages":false,"pattern":)" +
                            kPattern + R"(,"pulls":false,"push":1})";
const std::string kNode =
    R"({"cost":2,"description":"More health","effect":{"amount":1,"type":"health"},"excludes":[],"id":"h1","name":"Tough","unlockedBy":[]})";
// One complete definition with every key set. The tests derive their variants by replacing or
// dropping a single member, so each faulty text differs from a valid one in one place.
const std::string kDefinition = R"({"attack":)" + kAttack +
                                R"(,"health":3,"id":"punch","move":2,"name":"Puncher","price":40,"stars":2.5,"starter":true,"upgrades":[)" +
                                kNode + "]}";

// catalog and bots are raw JSON lists, brackets included. The profile, the single squad and the
// empty botDefinitions stay the same for all callers.
std::string hangar_with(const std::string& catalog, const std::string& bots) {
    return R"({"botDefinitions":[],"bots":)" + bots + R"(,"catalog":)" + catalog + R"(,"profile":)" + kProfile +
           R"(,"squads":[{"botDefinitionIds":["punch"],"createdAt":"c","default":true,"id":"s1","name":"A","updatedAt":"u"}]})";
}

const std::string kHangar =
    hangar_with("[" + kDefinition + "]", R"([{"definitionId":"punch","grantedAt":"g","id":"b1"}])");

// Follows one hangar down through each level of nesting, from the catalog to a node's effect, and
// then checks that empty lists are valid.
TEST(Hangar, ReadsNestedRecords) {
    const auto hangar = read_hangar_json(kHangar);
    ASSERT_TRUE(hangar.has_value()) << hangar.error();
    // The size check is fatal because the next line takes a reference to the first element.
    ASSERT_EQ(hangar->catalog.size(), 1u);
    const auto& d = hangar->catalog[0];
    EXPECT_EQ(d.name, "Puncher");
    EXPECT_EQ(d.price, 40);
    // An exact comparison is fine here, since 2.5 has an exact binary form.
    EXPECT_EQ(d.stars, 2.5);
    EXPECT_EQ(d.attack.pattern.maxRange, 3);
    EXPECT_FALSE(d.attack.pattern.lanes.has_value());
    ASSERT_EQ(d.upgrades.size(), 1u);
    EXPECT_EQ(d.upgrades[0].effect.amount, 1);
    EXPECT_EQ(hangar->squads.at(0).botDefinitionIds.at(0), "punch");
    EXPECT_EQ(hangar->profile.handle, "ann");

    const auto empty = read_hangar_json(hangar_with("[]", "[]"));
    ASSERT_TRUE(empty.has_value()) << empty.error();
    EXPECT_TRUE(empty->catalog.empty() && empty->bots.empty());
}

// error_start leaves out the position at the end of the message, so the long texts below need no
// column counting.
struct Fault {
    const char* name;
    std::string text;
    const char* error_start;
};

// The bots list is empty here, so a hangar built this way owns nothing.
std::string hangar_with_definition(const std::string& definition) { return hangar_with("[" + definition + "]", "[]"); }
// Replaces the attack inside an otherwise valid definition, so that a fault in it is the only one
// in the reply.
std::string hangar_with_attack(const std::string& attack) {
    return hangar_with_definition(with_member(kDefinition, "attack", "\"attack\":" + attack));
}
// Takes one node without list brackets; the brackets are added here, so the definition always ends
// up with a list of a single upgrade.
std::string hangar_with_node(const std::string& node) {
    return hangar_with_definition(with_member(kDefinition, "upgrades", "\"upgrades\":[" + node + "]"));
}

// A fault at any of these depths fails the reply as a whole. The cases go from the outermost
// object inwards, and the message names the missing key but not the record it belongs to: a
// pattern and an effect without type give the same text. Array forms are held to the exact element
// count, so a bot of two elements is refused rather than padded.
TEST(Hangar, FaultsAnywhereFailTheWholeReply) {
    const Fault faults[] = {
        {"empty object", "{}", "missing field `botDefinitions`"},
        {"no squads", with_member(kHangar, "squads", ""), "missing field `squads`"},
        {"no catalog", with_member(kHangar, "catalog", ""), "missing field `catalog`"},
        {"profile short a key", with_member(kHangar, "profile", "\"profile\":" + with_member(kProfile, "handle", "")),
         "missing field `handle`"},
        {"definition without starter", hangar_with_definition(with_member(kDefinition, "starter", "")),
         "missing field `starter`"},
        {"stars as text", hangar_with_definition(with_member(kDefinition, "stars", R"("stars":"3")")),
         "invalid type: string \"3\", expected f64"},
        {"empty attack", hangar_with_attack("{}"), "missing field `boulders`"},
        {"attack without pattern", hangar_with_attack(with_member(kAttack, "pattern", "")), "missing field `pattern`"},
        {"pattern without type", hangar_with_attack(with_member(kAttack, "pattern", R"("pattern":{"lanes":true})")),
         "missing field `type`"},
        {"empty node", hangar_with_node("{}"), "missing field `cost`"},
        {"node without unlockedBy", hangar_with_node(with_member(kNode, "unlockedBy", "")),
         "missing field `unlockedBy`"},
        {"effect without type", hangar_with_node(with_member(kNode, "effect", R"("effect":{"amount":1})")),
         "missing field `type`"},
        {"effect array of one", hangar_with_node(with_member(kNode, "effect", R"("effect":[null])")),
         "invalid length 1, expected struct UpgradeEffect with 2 elements"},
        {"bot of two elements", hangar_with("[]", R"([["punch","g"]])"), "invalid length 2, expected struct Bot with 3 elements"},
    };
    for (const auto& f : faults) {
        const auto hangar = read_hangar_json(f.text);
        ASSERT_FALSE(hangar.has_value()) << f.name;
        EXPECT_TRUE(hangar.error().starts_with(f.error_start)) << f.name << ": " << hangar.error();
    }
}

// Optional keys may be missing at different depths, and a missing key must stay distinct from a
// zero or false that was really sent.
TEST(Hangar, OptionalKeysReadAsNone) {
    // Has the eight required keys and nothing else, with flags set and numbers at 0, so presence
    // cannot be confused with a truthy value.
    const std::string eight = R"({"boulders":true,"damage":0,"enrages":true,"flips":true,"packages":true,"pattern":{"type":"diagonal"},"pulls":true,"push":0})";
    const auto hangar = read_hangar_json(hangar_with_attack(eight));
    ASSERT_TRUE(hangar.has_value()) << hangar.error();
    const auto& a = hangar->catalog.at(0).attack;
    // Each operand asks whether the optional is set, not what it holds; a tosses of false would
    // fail this check.
    EXPECT_FALSE(a.buff || a.dash || a.debuff || a.forms || a.lifesteals || a.swaps || a.tileEffect ||
                 a.tileEffectNeedsHit || a.tosses);
    EXPECT_EQ(a.pattern.type, "diagonal");
    EXPECT_FALSE(a.pattern.lanes.has_value());

    // price is what the definition should hold after member has replaced its price of 40.
    struct Price {
        const char* member;  // empty: key left out
        std::optional<std::int32_t> price;
    };
    // A missing price and a null one both read as none, while 0 stays a real price of 0.
    for (const auto& p : {Price{"", std::nullopt}, Price{R"("price":null)", std::nullopt}, Price{R"("price":0)", 0}}) {
        const auto h = read_hangar_json(hangar_with_definition(with_member(kDefinition, "price", p.member)));
        ASSERT_TRUE(h.has_value()) << p.member << ": " << h.error();
        EXPECT_EQ(h->catalog.at(0).price, p.price) << p.member;
    }

    // In the array form an optional value cannot be left out, since that would shift the others;
    // null keeps its place, and type follows as the second element.
    const auto effect = read_hangar_json(hangar_with_node(with_member(kNode, "effect", R"("effect":[null,"move"])")));
    ASSERT_TRUE(effect.has_value()) << effect.error();
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ(effect->catalog.at(0).upgrades.at(0).effect, (UpgradeEffect{std::nullopt, "move"}));

    // Relations inside a tree are never checked, and unknown pattern types are kept.
    const auto loose = read_hangar_json(hangar_with_node(
        with_member(kNode, "unlockedBy", R"("unlockedBy":["nowhere","h1","h1"])")));
    ASSERT_TRUE(loose.has_value()) << loose.error();
    // A type outside the known ones is kept as text, so a server can add a pattern without
    // breaking older readers.
    const auto odd = read_hangar_json(hangar_with_attack(with_member(kAttack, "pattern", R"("pattern":{"type":"spiral"})")));
    ASSERT_TRUE(odd.has_value()) << odd.error();
    EXPECT_EQ(odd->catalog.at(0).attack.pattern.type, "spiral");
}

// First checks that stars written as an integer reads as a double, then how half_stars turns a
// rating into a whole number of halves.
TEST(Hangar, StarsInHalfStars) {
    const auto whole = read_hangar_json(hangar_with_definition(with_member(kDefinition, "stars", R"("stars":3)")));
    ASSERT_TRUE(whole.has_value()) << whole.error();
    EXPECT_EQ(whole->catalog.at(0).stars, 3.0);

    struct Case {
        double stars;
        std::int32_t half;
    };
    // The rating is doubled and rounded, with ties going away from zero: 2.25 gives 4.5 and then
    // 5, 2.2 gives 4.4 and then 4, and -1.25 gives -2.5 and then -3. Results beyond int32 stop at
    // its limits, and NaN gives 0, so no input reaches an undefined conversion.
    const Case cases[] = {
        {2.25, 5}, {2.2, 4}, {3.0, 6}, {0.0, 0}, {-1.25, -3}, {-0.2, 0},
        {1e12, std::numeric_limits<std::int32_t>::max()}, {-1e12, std::numeric_limits<std::int32_t>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(half_stars(c.stars), c.half) << c.stars;
}

// Ownership looks at the granted bots, not at the catalog.
TEST(Hangar, OwnershipIsPresenceOfADefinitionId) {
    // The catalog offers punch and zap. The bots grant punch twice and ghost once, although ghost
    // has no definition, and the reply must still read.
    const auto hangar = read_hangar_json(hangar_with(
        "[" + kDefinition + "," + with_member(kDefinition, "id", R"("id":"zap")") + "]",
        R"([["punch","g1","b1"],["punch","g2","b2"],["ghost","g3","b3"]])"));
    ASSERT_TRUE(hangar.has_value()) << hangar.error();
    // A second grant of punch changes nothing. zap is for sale but was not granted, and Punch
    // fails because ids are compared with case.
    EXPECT_TRUE(owned(*hangar, "punch"));
    EXPECT_FALSE(owned(*hangar, "zap"));
    EXPECT_FALSE(owned(*hangar, "Punch"));
}

TEST(Hangar, EqualityOverEveryKey) {
    const auto base = read_hangar_json(kHangar);
    ASSERT_TRUE(base.has_value());

    // Key order, white space and unknown keys make no difference.
    const std::string reordered =
        R"( { "squads" : [[["punch"],"c",true,"s1","A","u"]], "extra": {"a":[1,2]}, "profile": )" + kProfile +
        R"(, "catalog": [)" + kDefinition + R"(], "bots": [{"id":"b1","grantedAt":"g","definitionId":"punch"}], "botDefinitions": [] } )";
    const auto same = read_hangar_json(reordered);
    ASSERT_TRUE(same.has_value()) << same.error();
    EXPECT_EQ(*base, *same);

    const struct {
        const char* name;
        std::string text;
    } changes[] = {
        {"a bot's grantedAt", hangar_with("[" + kDefinition + "]", R"([{"definitionId":"punch","grantedAt":"h","id":"b1"}])")},
        {"a definition's starter", hangar_with_definition(with_member(kDefinition, "starter", R"("starter":false)"))},
        {"a node's description", hangar_with_node(with_member(kNode, "description", R"("description":"Tougher")"))},
        {"a node's effect amount", hangar_with_node(with_member(kNode, "effect", R"("effect":{"type":"health"})"))},
        {"a carried attack flag", hangar_with_attack(with_member(kAttack, "push", R"("push":1,"tosses":false)"))},
        {"the unread definitions", with_member(kHangar, "botDefinitions", "\"botDefinitions\":[" + kDefinition + "]")},
        {"the profile", with_member(kHangar, "profile", "\"profile\":" + with_member(kProfile, "coins", R"("coins":0)"))},
    };
    const auto bots_only = read_hangar_json(hangar_with("[" + kDefinition + "]", R"([{"definitionId":"punch","grantedAt":"g","id":"b1"}])"));
    ASSERT_TRUE(bots_only.has_value());
    for (const auto& c : changes) {
        const auto changed = read_hangar_json(c.text);
        ASSERT_TRUE(changed.has_value()) << c.name << ": " << changed.error();
        // Compared against the same catalog built the same way, so only the named change differs.
        EXPECT_NE(*bots_only, *changed) << c.name;
    }
}

// A purchase reply carries the new bot together with a profile. The bot may come in array form
// here as well, and a reply without it is refused instead of giving an empty bot.
TEST(BotPurchaseResult, BothKeysRequired) {
    const auto result = read_bot_purchase_result_json(R"({"bot":["punch","g","b9"],"profile":)" + kProfile + "}");
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->bot, (Bot{"punch", "g", "b9"}));

    const auto no_bot = read_bot_purchase_result_json(R"({"profile":)" + kProfile + "}");
    ASSERT_FALSE(no_bot.has_value());
    EXPECT_TRUE(no_bot.error().starts_with("missing field `bot`")) << no_bot.error();
}


// The server's side: what it writes reads back as the same record.
TEST(ServerSide, EveryRecordReadsBackAsItself) {
    const auto profile = read_profile_json(kProfile);
    ASSERT_TRUE(profile.has_value()) << profile.error();
    // Sets every optional attack key, some of them to false, so that a writer which dropped false
    // values would be caught. The name has a quote, a backslash and a non-ASCII letter to exercise
    // escaping, and the second node's effect has no amount. Values are given in member order, so
    // moving a member in the header changes their meaning.
    BotDefinition full{
        BotAttack{true, "shield", 3, 2, "frozen", true, true, "ice", true, true, AttackPattern{true, 4, "diagonal"},
                  true, 1, false, "fire", true, false},
        5, "sniper", 3, "Sn\"ip\\er \u00e9", 40, 4.5, false,
        {UpgradeNode{2, "More health", UpgradeEffect{1, "health"}, {"a"}, "h1", "Tough", {"b", "c"}},
         UpgradeNode{3, "", UpgradeEffect{std::nullopt, "double_action"}, {}, "d", "Twice", {}}}};
    // The opposite extreme: a default attack, empty texts, no price, no upgrades and a negative
    // star rating. None of these may be refused or altered on the way through.
    const BotDefinition bare{BotAttack{}, 0, "punch", 0, "", std::nullopt, -0.5, true, {}};
    // Puts both definitions in one catalog, so a value left over from reading the full one would
    // show up in the bare one after it.
    const Hangar hangar{{bare}, {Bot{"punch", "2026-01-01T00:00:00Z", "b1"}}, {full, bare}, *profile,
                        {Squad{{"punch", "sniper"}, "c", true, "s1", "A", "u"}}};
    const auto back = read_hangar_json(json::write(hangar));
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, hangar);

    const BotPurchaseResult bought{Bot{"sniper", "g", "b2"}, *profile};
    // These comparisons need no separate success check, because a result holding an error is not
    // equal to any record.
    EXPECT_EQ(read_bot_purchase_result_json(json::write(bought)), bought);
    EXPECT_EQ(read_bot_json(json::write(bought.bot)), bought.bot);

    // Optional keys left none are not written at all.
    EXPECT_EQ(json::write(bare.attack),
              R"({"boulders":false,"damage":0,"enrages":false,"flips":false,"packages":false,"pattern":{"type":""},"pulls":false,"push":0})");
}

// Reading and writing again restores the exact bytes, which holds only for text in the writer's
// own form: keys in table order, no white space, and optional keys either set or absent, never
// null.
TEST(ServerSide, AReplyInKeyOrderIsWrittenBackByteForByte) {
    // Uses all 17 attack keys, including optional flags sent as false, which must be written back
    // and not dropped.
    const std::string attack =
        R"({"boulders":false,"buff":"shield","damage":2,"dash":2,"debuff":"paralyzed","enrages":false,"flips":true,)"
        R"("forms":"lava","lifesteals":false,"packages":false,"pattern":{"lanes":false,"maxRange":1,"type":"directional"},)"
        R"("pulls":false,"push":1,"swaps":true,"tileEffect":"smoke","tileEffectNeedsHit":false,"tosses":true})";
    // The second effect has no amount, so its object must come back with type alone.
    const std::string nodes =
        R"([{"cost":2,"description":"It has 1 more health.","effect":{"amount":1,"type":"health"},"excludes":[],)"
        R"("id":"health","name":"+1 HEALTH","unlockedBy":[]},{"cost":3,"description":"Twice.","effect":{"type":"double_action"},)"
        R"("excludes":["health"],"id":"double_action","name":"DOUBLE ACTION","unlockedBy":["health","move"]}])";
    const std::string definition = R"({"attack":)" + attack +
                                   R"(,"health":3,"id":"ram","move":4,"name":"RAM BOT","price":12,"stars":2.5,"starter":false,"upgrades":)" +
                                   nodes + "}";
    // Here price is absent and the attack has only its required keys. stars is 1, so a whole
    // rating must be written without a decimal point or the comparison fails.
    const std::string bare = R"({"attack":{"boulders":true,"damage":0,"enrages":true,"flips":false,"packages":true,)"
                             R"("pattern":{"type":"anywhere"},"pulls":true,"push":0},"health":1,"id":"storm","move":3,)"
                             R"("name":"STORM BOT","stars":1,"starter":true,"upgrades":[]})";
    // The bare definition appears in both botDefinitions and the catalog, so a mix-up between the
    // two lists would change the output.
    const std::string text = R"({"botDefinitions":[)" + bare + R"(],"bots":[{"definitionId":"ram","grantedAt":"g","id":"b1"}],)"
                             R"("catalog":[)" + definition + "," + bare + R"(],"profile":)" + kProfile +
                             R"(,"squads":[{"botDefinitionIds":["ram"],"createdAt":"c","default":true,"id":"s1","name":"A","updatedAt":"u"}]})";
    const auto hangar = read_hangar_json(text);
    ASSERT_TRUE(hangar.has_value()) << hangar.error();
    EXPECT_EQ(json::write(*hangar), text);

    // The same check for the smaller purchase record, whose bot comes before the profile in key
    // order.
    const std::string purchase = R"({"bot":{"definitionId":"ram","grantedAt":"g","id":"b1"},"profile":)" + kProfile + "}";
    const auto bought = read_bot_purchase_result_json(purchase);
    ASSERT_TRUE(bought.has_value()) << bought.error();
    EXPECT_EQ(json::write(*bought), purchase);
}

}  // namespace
}  // namespace zorv_server_api
