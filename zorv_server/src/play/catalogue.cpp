// The shop's table, and the definitions read from the rules. The rules keep a kind's stats,
// aim and upgrade tree as data but decide what its hit does in code, so the attack's flags are
// read off what a fresh robot of the kind does on a bare board: once at a lone enemy, once at
// open ground and once at an ally. A change to the rules changes the description with it.

#include "zorv_server/play/catalogue.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <variant>

#include "zorv_rules/rules.hpp"

namespace zorv_server::catalogue {
namespace {

namespace rules = zorv_rules::rules;
using rules::Kind;
using zorv_server_api::AttackPattern;
using zorv_server_api::BotAttack;
using zorv_server_api::BotDefinition;
using zorv_server_api::UpgradeNode;

// ---- the shop's terms -----------------------------------------------------------------------

enum class Terms : std::uint8_t { Sold, Starter, HeldBack };

struct ShopRow {
    Kind kind;
    std::uint8_t half_stars;  // 2 to 10: one to five stars
    Terms terms;
};

// The starters are the squad the demonstration match plays, rated below every kind on sale.
constexpr ShopRow kShop[] = {
    {Kind::Punch, 2, Terms::Starter},
    {Kind::Cannon, 2, Terms::Starter},
    {Kind::Air, 2, Terms::Starter},
    {Kind::Sword, 3, Terms::Sold},
    {Kind::Push, 3, Terms::Sold},
    {Kind::Artillery, 3, Terms::Sold},
    {Kind::Shield, 4, Terms::Sold},
    {Kind::Nail, 3, Terms::Sold},
    {Kind::Smoke, 4, Terms::Sold},
    {Kind::Torch, 4, Terms::Sold},
    {Kind::Smack, 4, Terms::Sold},
    {Kind::Dagger, 3, Terms::Sold},
    {Kind::Grapple, 5, Terms::Sold},
    {Kind::Boulder, 5, Terms::Sold},
    {Kind::Laser, 6, Terms::Sold},
    {Kind::Freeze, 5, Terms::Sold},
    {Kind::Storm, 7, Terms::Sold},
    {Kind::Fireball, 5, Terms::Sold},
    {Kind::Berserker, 5, Terms::Sold},
    {Kind::Taser, 4, Terms::Sold},
    {Kind::CarePackage, 6, Terms::Sold},
    {Kind::LavaBomb, 6, Terms::Sold},
    {Kind::IceBomb, 6, Terms::Sold},
    {Kind::Ram, 5, Terms::Sold},
    {Kind::FrostCannon, 6, Terms::Sold},
    {Kind::ShieldMortar, 6, Terms::Sold},
    {Kind::Siphon, 5, Terms::Sold},
    {Kind::Flamethrower, 7, Terms::Sold},
    {Kind::Shockwave, 7, Terms::Sold},
    {Kind::Scythe, 6, Terms::Sold},
    {Kind::Barricade, 7, Terms::Sold},
    {Kind::Crossbow, 7, Terms::Sold},
    {Kind::Sniper, 9, Terms::Sold},
    {Kind::DualCannon, 8, Terms::Sold},
    {Kind::WindTunnel, 8, Terms::Sold},
    {Kind::Swap, 8, Terms::Sold},
    {Kind::Toss, 8, Terms::Sold},
    {Kind::ChainLightning, 10, Terms::Sold},
    {Kind::Yoyo, 9, Terms::Sold},
};

// Coins by rating, one star first. A match earns a coin and a win another, so the dearest
// robot is a long season's play and the cheapest a few evenings'.
constexpr std::int32_t kPrices[] = {3, 5, 8, 12, 16, 20, 25, 30, 36};

constexpr bool shop_is_whole() {
    if (std::size(kShop) != rules::kKinds) return false;
    std::uint8_t lowest_sold = 10;
    std::uint8_t highest_starter = 0;
    for (std::size_t k = 0; k < std::size(kShop); ++k) {
        const ShopRow& row = kShop[k];
        if (static_cast<std::size_t>(row.kind) != k || row.half_stars < 2 || row.half_stars > 10) return false;
        if (row.terms == Terms::Sold) lowest_sold = std::min(lowest_sold, row.half_stars);
        if (row.terms == Terms::Starter) highest_starter = std::max(highest_starter, row.half_stars);
    }
    return highest_starter < lowest_sold;
}
static_assert(shop_is_whole(), "one shop row per kind, in kind order, starters rated below every kind on sale");
static_assert(std::size(kPrices) == 9 && std::is_sorted(std::begin(kPrices), std::end(kPrices)));

// ---- what a fresh robot of the kind does ----------------------------------------------------

// The robot under test, a friend and an enemy beside it, by their index in a two-squad match.
constexpr std::size_t kAttacker = 0, kAlly = 1, kEnemy = 3;
// The struck robot: sturdy enough to outlive any base hit, with no trait of its own to report.
constexpr Kind kStandIn = Kind::Barricade;
// A board of the largest recommended side, so every reach short of it shows as a number.
constexpr std::int8_t kSide = 15;
constexpr rules::Pos kCentre{7, 7};
constexpr rules::Pos kBottom{7, kSide - 1};
constexpr rules::Direction kAim = rules::Direction::North;

rules::Match bare_board(Kind kind, rules::Pos at) {
    const std::array<std::array<Kind, 3>, 2> squads{{{kind, kStandIn, kStandIn}, {kStandIn, kStandIn, kStandIn}}};
    rules::Match m = rules::Match::with_squads(
        rules::Match::with_terrain(rules::Map::EvergreenForest, kSide, kSide, {}, squads.size()), squads);
    m.robot(kAttacker).position = at;
    return m;
}

// The tile `distance` away down the aim; a crossbow reads the north aim as its north-east diagonal.
rules::Pos aimed_tile(const rules::Ability& ability, rules::Pos from, int distance) {
    const int east = ability.variant == rules::Ability::Diagonal ? distance : 0;
    return {static_cast<std::int8_t>(from.x + east), static_cast<std::int8_t>(from.y - distance)};
}

// Every strike of one resolution step.
std::vector<rules::AttackEvent> strikes(const rules::Resolution& step) {
    std::vector<rules::AttackEvent> out;
    const auto take = [&](const auto& list) {
        for (const auto& strike : list)
            if constexpr (std::is_same_v<std::decay_t<decltype(strike)>, rules::AttackEvent>) {
                out.push_back(strike);
            } else if (strike) {
                out.push_back(*strike);
            }
    };
    std::visit(
        [&](const auto& event) {
            using T = std::decay_t<decltype(event)>;
            if constexpr (std::is_same_v<T, rules::Boxed<rules::AttackEvent>>) {
                out.push_back(*event);
            } else if constexpr (std::is_same_v<T, rules::Boxed<rules::BeamEvent>>) {
                take(event->hits);
            } else if constexpr (std::is_same_v<T, rules::Boxed<rules::ChainEvent>>) {
                for (const rules::AttackEvent* strike : event->strikes()) out.push_back(*strike);
            } else if constexpr (std::is_same_v<T, rules::Boxed<rules::GustEvent>>) {
                for (const auto& blow : event->blows) take(blow);
            } else if constexpr (requires { event->strikes; }) {
                take(event->strikes);
            }
        },
        step);
    return out;
}

struct Outcome {
    std::vector<rules::AttackEvent> strikes;
    bool healed = false;  // the robot ended with more health than it struck with
};

// The kind's attack aimed `distance` down the aim, with `placed` (a robot index) standing on the
// aimed tile, or nothing there.
Outcome strike(Kind kind, rules::Pos from, int distance, std::optional<std::size_t> placed) {
    rules::Match m = bare_board(kind, from);
    const rules::Ability ability = rules::attack(kind, from.x, from.y, kAim, static_cast<std::uint8_t>(distance));
    if (placed) {
        m.robot(*placed).position = aimed_tile(ability, from, distance);
        // A queued action shows whether the hit turns or cancels what the struck unit will do.
        m.actions.push_back({rules::Unit::robot(*placed), rules::Ability::lane(rules::Direction::South), std::nullopt});
    }
    // One health short of full, so an attack that heals its robot shows it.
    rules::Bot& self = m.robot(kAttacker);
    if (self.hp > 1) --self.hp;
    const auto result = m.preview(kAttacker, from.x, from.y, ability);
    if (!result) return {};
    return {strikes(result->first), result->second.robot(kAttacker).hp > self.hp};
}

bool struck_enemy(const Outcome& o) {
    return std::ranges::any_of(o.strikes, [](const rules::AttackEvent& e) { return e.struck == rules::Piece::robot(kEnemy); });
}

// The reach of a pattern the rules give no number for: the farthest lone enemy it strikes,
// none when that is as far as the board goes.
std::optional<std::int32_t> probed_reach(Kind kind) {
    std::optional<std::int32_t> farthest;
    const int edge = kBottom.y;
    for (int d = 1; d <= edge; ++d)
        if (struck_enemy(strike(kind, kBottom, d, kEnemy))) farthest = d;
    if (farthest == edge) return std::nullopt;
    return farthest;
}

// The hangar's text for each rules pattern, in the rules' variant order.
constexpr std::string_view kPatternTypes[] = {
    "directional", "multidirectional", "lobbed", "beam", "anywhere", "front",
    "diagonal", "axis", "line", "chain", "yoyo",
};
static_assert(std::size(kPatternTypes) == static_cast<std::size_t>(rules::Pattern::Yoyo) + 1);

AttackPattern pattern_of(Kind kind) {
    const rules::Pattern p = rules::base_pattern(kind);
    AttackPattern out;
    out.type = kPatternTypes[static_cast<std::size_t>(p.variant)];
    if (p.variant == rules::Pattern::Lane || p.variant == rules::Pattern::Diagonal) {
        if (p.range) out.maxRange = *p.range;
        if (p.variant == rules::Pattern::Diagonal) out.lanes = p.lanes;
    } else {
        out.maxRange = probed_reach(kind);
    }
    return out;
}

BotAttack attack_of(Kind kind) {
    BotAttack out;
    out.pattern = pattern_of(kind);
    out.damage = rules::base_damage(kind);
    rules::Bot fresh;
    fresh.kind = kind;
    out.push = fresh.pushes() ? 1 : 0;

    // Two tiles out, or the next tile for an attack that reaches no farther: a hook pulls only
    // what stands beyond the tile beside it.
    const int distance = std::min(out.pattern.maxRange.value_or(2), 2);
    const Outcome hit = strike(kind, kCentre, distance, kEnemy);
    const Outcome open = strike(kind, kCentre, distance, std::nullopt);
    const Outcome friendly = strike(kind, kCentre, distance, kAlly);
    const auto any = [](const Outcome& o, auto test) { return std::ranges::any_of(o.strikes, test); };

    out.pulls = any(hit, [](const auto& e) { return e.pulled; });
    out.flips = any(hit, [](const auto& e) { return e.actions_turned; });
    if (any(hit, [](const auto& e) { return e.swapped; })) out.swaps = true;
    if (any(hit, [](const auto& e) { return e.thrown_to.has_value(); })) out.tosses = true;
    out.boulders = any(open, [](const auto& e) { return e.boulder.has_value(); });
    out.packages = any(open, [](const auto& e) { return e.package.has_value(); });
    if (hit.healed) out.lifesteals = true;

    for (const auto& e : hit.strikes)
        if (e.debuff_applied && !out.debuff) out.debuff = std::string(rules::wire_name(*e.debuff_applied));
    for (const auto& e : open.strikes)
        if (e.tile_changed && !out.forms) out.forms = std::string(rules::wire_name(*e.tile_changed));
    if (any(friendly, [](const auto& e) { return e.shielded_ally; })) out.buff = std::string(rules::wire_name(rules::Buff::Shield));

    const auto laid = [](const Outcome& o) -> std::optional<rules::EffectKind> {
        for (const auto& e : o.strikes)
            if (e.laid) return e.laid->kind;
        return std::nullopt;
    };
    const auto on_open = laid(open);
    if (const auto effect = on_open ? on_open : laid(hit)) {
        out.tileEffect = std::string(rules::wire_name(*effect));
        out.tileEffectNeedsHit = !on_open.has_value();
    }

    rules::Match still = bare_board(kind, kCentre);
    if (const rules::Pos end = still.dash_end(kAttacker, kCentre.x, kCentre.y, kAim); end != kCentre)
        out.dash = kCentre.y - end.y;

    (void)still.wound(rules::Piece::robot(kAttacker), 1);
    out.enrages = still.robot(kAttacker).buff == rules::Buff::Angry;
    return out;
}

// "DoubleAction" as "double_action", the form of the node ids.
std::string snake_case(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) out += '_';
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::vector<UpgradeNode> upgrades_of(Kind kind) {
    const auto tree = rules::nodes(kind);
    const auto ids = [&](const rules::NodeList& list) {
        std::vector<std::string> out;
        for (const std::uint8_t n : list) out.emplace_back(tree[n].id);
        return out;
    };
    std::vector<UpgradeNode> out;
    for (const rules::Node& node : tree) {
        UpgradeNode u;
        u.cost = static_cast<std::int32_t>(node.cost);
        u.description = node.description;
        u.effect.type = snake_case(rules::debug_name(node.effect.variant));
        if (rules::has_amount(node.effect.variant)) u.effect.amount = node.effect.amount;
        u.excludes = ids(node.exclusions);
        u.id = node.id;
        u.name = node.title;
        u.unlockedBy = ids(node.prerequisites);
        out.push_back(std::move(u));
    }
    return out;
}

BotDefinition definition_of(const ShopRow& row) {
    const Kind kind = row.kind;
    BotDefinition out;
    out.attack = attack_of(kind);
    out.health = rules::base_health(kind);
    out.id = rules::wire_name(kind);
    out.move = rules::base_speed(kind);
    out.name = rules::name(kind);
    if (row.terms == Terms::Sold) out.price = kPrices[row.half_stars - 2];
    out.stars = row.half_stars / 2.0;
    out.starter = row.terms == Terms::Starter;
    out.upgrades = upgrades_of(kind);
    return out;
}

}  // namespace

const std::vector<BotDefinition>& definitions() {
    static const std::vector<BotDefinition> all = [] {
        std::vector<BotDefinition> out;
        for (const ShopRow& row : kShop) out.push_back(definition_of(row));
        return out;
    }();
    return all;
}

std::vector<BotDefinition> for_sale() {
    std::vector<BotDefinition> out;
    for (const BotDefinition& d : definitions())
        if (d.price || d.starter) out.push_back(d);
    return out;
}

const BotDefinition* find(std::string_view id) {
    const auto& all = definitions();
    const auto at = std::ranges::find(all, id, &BotDefinition::id);
    return at == all.end() ? nullptr : &*at;
}

std::vector<std::string> starters() {
    std::vector<std::string> out;
    for (const BotDefinition& d : definitions())
        if (d.starter) out.push_back(d.id);
    return out;
}

}  // namespace zorv_server::catalogue
