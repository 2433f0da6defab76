/*
 * Reads and writes the hangar and purchase replies, and answers two small questions about them: a
 * rating in half stars and whether a bot is owned. The tables nest as the data does: an effect
 * sits in an upgrade node, a node in a bot definition, a definition in the hangar. Each record
 * type here has one table for both directions. Profile and Squad come from the profile header and
 * have their own readers and writers.
 */
#include "account_records/hangar.hpp"

#include <algorithm>
#include <cmath>

#include "engine/saturate.hpp"
#include "server_records/json.hpp"

namespace zorv_server_api {

namespace {

using namespace json;

constexpr auto kUpgradeEffect = record<UpgradeEffect>("UpgradeEffect",
    optional("amount", &UpgradeEffect::amount),
    required("type", &UpgradeEffect::type));

// The two lists are required keys, so a node that excludes nothing still carries an empty array.
constexpr auto kUpgradeNode = record<UpgradeNode>("UpgradeNode",
    required("cost", &UpgradeNode::cost),
    required("description", &UpgradeNode::description),
    required("effect", &UpgradeNode::effect),
    required("excludes", &UpgradeNode::excludes),
    required("id", &UpgradeNode::id),
    required("name", &UpgradeNode::name),
    required("unlockedBy", &UpgradeNode::unlockedBy));

// An absent maxRange means no limit, which is not the same as a range of 0, so the member stays an
// optional and is not given a default.
constexpr auto kAttackPattern = record<AttackPattern>("AttackPattern",
    optional("lanes", &AttackPattern::lanes),
    optional("maxRange", &AttackPattern::maxRange),
    required("type", &AttackPattern::type));

// Flags come in two sorts. A required one is a plain bool, while an optional one keeps absent
// apart from false. The two compare unequal, so a reply that starts to send "swaps": false where
// the key was absent counts as a changed hangar.
constexpr auto kBotAttack = record<BotAttack>("BotAttack",
    required("boulders", &BotAttack::boulders),
    optional("buff", &BotAttack::buff),
    required("damage", &BotAttack::damage),
    optional("dash", &BotAttack::dash),
    optional("debuff", &BotAttack::debuff),
    required("enrages", &BotAttack::enrages),
    required("flips", &BotAttack::flips),
    optional("forms", &BotAttack::forms),
    optional("lifesteals", &BotAttack::lifesteals),
    required("packages", &BotAttack::packages),
    required("pattern", &BotAttack::pattern),
    required("pulls", &BotAttack::pulls),
    required("push", &BotAttack::push),
    optional("swaps", &BotAttack::swaps),
    optional("tileEffect", &BotAttack::tileEffect),
    optional("tileEffectNeedsHit", &BotAttack::tileEffectNeedsHit),
    optional("tosses", &BotAttack::tosses));

// A price of 0 is still a price; only an absent one means the bot is not for sale. The stars stay
// a double as sent, and half_stars turns them into a count.
constexpr auto kBotDefinition = record<BotDefinition>("BotDefinition",
    required("attack", &BotDefinition::attack),
    required("health", &BotDefinition::health),
    required("id", &BotDefinition::id),
    required("move", &BotDefinition::move),
    required("name", &BotDefinition::name),
    optional("price", &BotDefinition::price),
    required("stars", &BotDefinition::stars),
    required("starter", &BotDefinition::starter),
    required("upgrades", &BotDefinition::upgrades));

// Two ids with different roles: definitionId names the kind of bot and is what owned() compares,
// while id belongs to the single owned bot.
constexpr auto kBot = record<Bot>("Bot",
    required("definitionId", &Bot::definitionId),
    required("grantedAt", &Bot::grantedAt),
    required("id", &Bot::id));

// Both definition lists are required and share one record type, so a fault in botDefinitions fails
// the whole reply even though that list is not shown.
constexpr auto kHangar = record<Hangar>("Hangar",
    required("botDefinitions", &Hangar::botDefinitions),
    required("bots", &Hangar::bots),
    required("catalog", &Hangar::catalog),
    required("profile", &Hangar::profile),
    required("squads", &Hangar::squads));

// Holds no catalog or squads, so it cannot take the place of a held Hangar.
constexpr auto kBotPurchaseResult = record<BotPurchaseResult>("BotPurchaseResult",
    required("bot", &BotPurchaseResult::bot),
    required("profile", &BotPurchaseResult::profile));

}  // namespace

// Doubling comes before rounding, which keeps the half: 4.25 gives 8.5 and then 9, where rounding
// first would give 8. A rating of 3.5 gives 7.
std::int32_t half_stars(double stars) {
    // std::round takes halves away from zero; the cast clamps and maps NaN to 0.
    return engine::saturating_cast<std::int32_t>(std::round(stars * 2.0));
}

// Searches the owned bots, not the catalog, and stops at the first match. An empty list gives
// false, and several bots of one definition make no difference.
bool owned(const Hangar& hangar, std::string_view definition_id) {
    return std::ranges::any_of(hangar.bots, [&](const Bot& bot) { return bot.definitionId == definition_id; });
}

// The readers here and the serialize methods below name the same tables, so a key added to a table
// is both read and written.
bool read_json(Reader& in, UpgradeEffect& out) { return read_record(in, out, kUpgradeEffect); }
bool read_json(Reader& in, UpgradeNode& out) { return read_record(in, out, kUpgradeNode); }
bool read_json(Reader& in, AttackPattern& out) { return read_record(in, out, kAttackPattern); }
bool read_json(Reader& in, BotAttack& out) { return read_record(in, out, kBotAttack); }
bool read_json(Reader& in, BotDefinition& out) { return read_record(in, out, kBotDefinition); }
bool read_json(Reader& in, Bot& out) { return read_record(in, out, kBot); }
bool read_json(Reader& in, Hangar& out) { return read_record(in, out, kHangar); }
bool read_json(Reader& in, BotPurchaseResult& out) { return read_record(in, out, kBotPurchaseResult); }

void UpgradeEffect::serialize(std::string& out) const { write_record(out, *this, kUpgradeEffect); }
void UpgradeNode::serialize(std::string& out) const { write_record(out, *this, kUpgradeNode); }
void AttackPattern::serialize(std::string& out) const { write_record(out, *this, kAttackPattern); }
void BotAttack::serialize(std::string& out) const { write_record(out, *this, kBotAttack); }
void BotDefinition::serialize(std::string& out) const { write_record(out, *this, kBotDefinition); }
void Bot::serialize(std::string& out) const { write_record(out, *this, kBot); }
void Hangar::serialize(std::string& out) const { write_record(out, *this, kHangar); }
void BotPurchaseResult::serialize(std::string& out) const { write_record(out, *this, kBotPurchaseResult); }

// The result is either a complete record or an error text, so a caller must test it before use; a
// partly read hangar does not come out.
std::expected<Hangar, std::string> read_hangar_json(std::string_view text) { return json::read<Hangar>(text); }
std::expected<Bot, std::string> read_bot_json(std::string_view text) { return json::read<Bot>(text); }
std::expected<BotPurchaseResult, std::string> read_bot_purchase_result_json(std::string_view text) { return json::read<BotPurchaseResult>(text); }

}  // namespace zorv_server_api
