/*
 * Turns the current game state into the tutorial card on show: a title, a body and a hint at what
 * to click next. When the state has changed, coach runs coach_card, which finds the script
 * position through progress, picks the words with card_words and asks next_use for the hint. The
 * hint helpers follow the stages of one move, so the target shifts as the player clicks. The Coach
 * resource carries the result to spotlight, which lays it out on the nodes that coach_layer
 * spawns.
 */
#include "zorv_game/screen/tutorial/coach.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "engine/overload.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/widgets/blockers.hpp"
#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen::tutorial {

namespace {

namespace ui = engine::ui;
using engine::layout::px;
using rules::Pos;
namespace script = zorv_rules::tutorial;

// Holds views only, so the texts must outlive it; the string literals used here do.
struct Words {
    std::string_view title, body;
};

// By card number; the step-0 welcome and the resolving forms are below.
constexpr std::array<Words, 14> kCards{{
    {"THE TRAINER PLACES A ROBOT", "No robot starts right beside an enemy."},
    {"PLACE YOUR PUNCH BOT", "Lit tiles are open to you. Put it beside the slime."},
    {"PLACE YOUR NEXT ROBOT", "Put it on the lit tile."},
    {"THE TRAINER GIVES AN ORDER",
     "Squads take turns giving orders, as the strip above shows. A robot moves at once and attacks later."},
    {"WATCH THE TRAINER'S AIR BOT", "It lines up to shove your Punch Bot off the board's edge."},
    {"MOVE, THEN ATTACK", "The trainer's Punch Bot aims at your Cannon Bot. Step away and fire back."},
    {"THE LAST ORDER ACTS FIRST",
     "Attacks go in reverse order, so your Air Bot shoves first. Shove its Air Bot off the edge: each robot destroyed "
     "scores a point."},
    {"CREATURES ACT FIRST",
     "The slime strikes its marked tile, or oozes onto it if empty. Step aside, then punch it off the edge where it lands."},
    {"READY TO ACT", "The slime goes first, then the robots, last order first."},
    {"UPGRADE", "Each round earns 1 energy. Spend it on +1 Damage for the Cannon Bot."},
    {"ON TO ROUND 2", "Upgrades last the whole match."},
    {"SAVE THE CANNON BOT", "This round you order last, so keep it for then. Pass this slot."},
    {"FINISH IT", "The trainer's Punch Bot moved, but you order after it. Fire where it went."},
    {"TWO POINTS WIN", "The first squad to 2 points wins. Your Cannon Bot fires first."},
}};
// Stands in for card 0 at script position 0 only; card 0 at a later position gets its words from
// kCards.
constexpr Words kWelcome{"WELCOME, COMMANDER",
                         "Your squad tops the sidebar; the trainer's is under it. First, the squads take turns placing "
                         "robots."};
constexpr std::string_view kActionsPlay = "THE ACTIONS PLAY";
constexpr std::string_view kLastFiresFirst = "Your Cannon Bot, ordered last, fires first.";

constexpr rules::Team kPlayer = 0;

std::string kind_name(rules::Kind kind) { return title_case(rules::name(kind)); }

// Narrows to unsigned bytes, so a coordinate of -1 would turn into 255. A position that may lie
// off the board has to be checked first, as order_hint does.
Tile tile_of(Pos p) { return {static_cast<std::uint8_t>(p.x), static_cast<std::uint8_t>(p.y)}; }

Hint hint(Target target, std::string line) { return {target, std::move(line)}; }

// A ready from this player is already in: listed by the server, in flight or queued.
bool readied(const State& s) {
    // Without an online match there is no ready to wait for, so the Ready hint stays up.
    if (!s.online) return false;
    const online::OnlineMatch& o = *s.online;
    const auto is_ready = [](const online::MatchJob& job) { return job.variant == online::MatchJob::Ready; };
    return std::find(o.ready.begin(), o.ready.end(), o.me) != o.ready.end() || (o.sent && is_ready(*o.sent)) ||
           std::any_of(o.pending.begin(), o.pending.end(), is_ready);
}

// The empty check comes first, so active_team is asked only while there are turns. Place, order
// and pass hints all wait for this.
bool players_turn(const State& s) { return !s.match.turns.empty() && s.match.active_team() == kPlayer && s.player_turn(); }

// Follows the clicks of a placement: the robot's card until its kind is chosen, then the tile,
// then the same tile again once it is the pending placement. A player who picks another card is
// led back to the first stage.
std::optional<Hint> place_hint(const State& s, const zorv_rules::ai::Place& place) {
    const rules::Kind kind = s.match.robots.at(place.robot).kind;
    if (s.deploy_kind != kind) return hint(Control::kind(kind), "Click its card.");
    const Pos tile{place.x, place.y};
    return hint(tile_of(tile), s.placement_tile == tile ? "Click it again to place it." : "Click the lit tile.");
}

// Tests the stages of an order in the order they are clicked: select the robot, pick the
// destination, click it again to aim, pick the aim tile, click that again to confirm. The first
// stage not yet met gives the hint, so a wrong selection or destination leads back to that stage.
std::optional<Hint> order_hint(const State& s, const zorv_rules::ai::Order& order) {
    const rules::Bot& bot = s.match.robots.at(order.robot);
    const Pos to{order.x, order.y};
    if (s.selected != order.robot) {
        // A robot that is not placed, or stands outside the board, has no tile to light, so there
        // is no hint.
        if (!bot.position || !s.match.size.contains(bot.position->x, bot.position->y)) return std::nullopt;
        return hint(tile_of(*bot.position), fmt::format("Click your {}.", kind_name(bot.kind)));
    }
    if (s.destination != to) return hint(tile_of(to), "Click the lit tile to move there.");
    if (!s.attack_mode) return hint(tile_of(to), "Click it again to aim.");
    // A scripted order without an action has no aim tile to point at, so the hints end here.
    if (!order.action) return std::nullopt;
    // The path starts at the destination, not at the robot's present tile, because the attack
    // comes after the move.
    const Pos aim = s.match.attack_path(order.robot, to.x, to.y, order.action->direction).tile;
    return hint(tile_of(aim), s.aimed(order.action->direction) ? "Click it again to give the order."
                                                               : "Click the lit tile to aim there.");
}

// Leads from the closed upgrade view to the robot's tab and then to the node. The tab test uses
// the robot's own team, since upgrade_robot answers per team.
std::optional<Hint> upgrade_hint(const State& s, const script::Upgrade& up) {
    if (!s.upgrades_shown) return hint(Control::toggle_upgrades(), "Click Upgrade.");
    const rules::Bot& bot = s.match.robots.at(up.robot);
    if (s.upgrade_robot(bot.team) == up.robot) {
        const auto tree = rules::nodes(bot.kind);
        // Guards the index into the node list below: with 6 nodes, node 5 is the last that gets a
        // hint.
        if (up.node >= tree.size()) return std::nullopt;
        return hint(Control::buy_upgrade(up.robot, up.node), fmt::format("Click {} to buy it.", tree[up.node].title));
    }
    return hint(Control::upgrade_bot(up.robot), fmt::format("Click the {} tab.", kind_name(bot.kind)));
}

ui::Node absolute() {
    ui::Node n;
    n.position = engine::layout::PositionType::Absolute;
    return n;
}

}  // namespace

// Compares the payload only for the variants that carry one: Skip, Ready and ToggleUpgrades match
// on the variant alone, while BuyUpgrade needs both the robot and the node to agree. control_rect
// uses this to find the button to light.
bool Control::is(const Action& action) const {
    using V = ActionVariant;
    switch (variant) {
        case Kind: return action.variant == V::Kind && action.first == first;
        case Skip: return action.variant == V::Skip;
        case Ready: return action.variant == V::Ready;
        case ToggleUpgrades: return action.variant == V::ToggleUpgrades;
        case UpgradeBot: return action.variant == V::UpgradeBot && action.index() == first;
        case BuyUpgrade: return action.variant == V::BuyUpgrade && action.index() == first && action.node() == second;
    }
    return false;
}

// The shades and the frame start hidden too: they show only around a found target.
void coach_layer(engine::ChildSpawner& root) {
    // The layer covers its whole parent and starts hidden; spotlight shows it while there is a
    // card. The card has no visibility of its own here, so it can show without a lit target.
    ui::Node layer = absolute();
    layer.inset = engine::layout::Sides::all(px(0));
    root.spawn(layer, CoachLayer{}, ui::GlobalZIndex{8}, ui::Visibility::Hidden).with_children([](engine::ChildSpawner& l) {
        // The side number is the index into the result of shade_boxes, so both must keep the order
        // top, bottom, left, right.
        for (std::uint8_t side = 0; side < 4; ++side)
            l.spawn(absolute(), Shade{side}, ui::BackgroundColor{ui::Color::srgb(0.0f, 0.0f, 0.0f, 0.8f)}, ui::Visibility::Hidden);
        ui::Node frame = absolute();
        frame.border = engine::layout::Sides::all(px(3));
        l.spawn(frame, Frame{}, ui::BorderColor::all(kGold), ui::BorderRadius::all(6.0f), ui::Visibility::Hidden);
        ui::Node card = absolute();
        // Must equal kCardWidth in spotlight.cpp, which places the card by that width without
        // measuring it.
        card.width = px(300);
        card.padding = engine::layout::Sides::all(px(12));
        card.border = engine::layout::Sides::all(px(2));
        card.direction = engine::layout::FlexDirection::Column;
        card.row_gap = px(6);
        l.spawn(card, Card{}, OverBoard{}, ui::BackgroundColor{ui::Color::srgb(0.094f, 0.239f, 0.216f)},
                ui::BorderColor::all(kGold), ui::BorderRadius::all(4.0f),
                ui::BoxShadow{ui::Color::srgb(0.035f, 0.1f, 0.09f, 0.8f), 0.0f, 4.0f, 0.0f, 0.0f});
    });
}

// Cards 8 and 13 change while the round resolves: both take the "actions play" title, but only 13
// swaps its body too. A card number of 14 or more makes at() throw.
std::pair<std::string_view, std::string_view> card_words(std::uint8_t card, std::size_t position, bool resolving) {
    if (card == 0 && position == 0) return {kWelcome.title, kWelcome.body};
    const Words& w = kCards.at(card);
    if (resolving && card == 8) return {kActionsPlay, w.body};
    if (resolving && card == 13) return {kActionsPlay, kLastFiresFirst};
    return {w.title, w.body};
}

// Gives no hint when there is nothing for the player to click: a ready is already in, or another
// team has the turn. The card then still shows its title and body.
std::optional<Hint> next_use(const State& s, const script::Step& step) {
    return std::visit(
        engine::Overload{
            [&](const script::Act&) { return readied(s) ? std::nullopt : std::optional{hint(Control::ready(), "Click Ready.")}; },
            [&](const script::NextRound&) {
                return readied(s) ? std::nullopt : std::optional{hint(Control::ready(), "Click Ready.")};
            },
            [&](const script::Upgrade& up) { return upgrade_hint(s, up); },
            [&](const zorv_rules::ai::Pass&) {
                return players_turn(s) ? std::optional{hint(Control::skip(), "Click Pass.")} : std::nullopt;
            },
            [&](const zorv_rules::ai::Place& place) { return players_turn(s) ? place_hint(s, place) : std::nullopt; },
            [&](const zorv_rules::ai::Order& order) { return players_turn(s) ? order_hint(s, order) : std::nullopt; },
        },
        step.action);
}

// Returns nothing outside the tutorial, under an open menu or during a restore.
std::optional<CardText> coach_card(const State& s, Measured& cache) {
    if (!s.tutorial || s.menu_open || s.restore) return std::nullopt;
    const bool resolving = s.match.phase == rules::Phase::Resolving;
    // While the round resolves, progress is measured on the match saved at its start, so the
    // changes made by the playing actions do not move the card on.
    const rules::Match* measured = &s.match;
    if (resolving) {
        if (!s.round_start) return std::nullopt;
        measured = &*s.round_start;
    }
    // Progress is worked out again only for a different match. A click that merely selects a robot
    // changes the state but not the match, so it refreshes the hint and reuses the position; a
    // missing position is cached as well.
    if (!cache.match || *cache.match != *measured) {
        cache.match = *measured;
        cache.position = script::progress(*measured);
    }
    // Has to come before the script is indexed: a finished script or an unknown position shows no
    // card.
    if (!cache.position || *cache.position >= script::kSteps) return std::nullopt;
    const std::size_t position = *cache.position;
    const script::Step& step = script::script()[position];
    const auto [title, body] = card_words(step.card, position, resolving);
    CardText card{title, body, std::nullopt};
    if (!resolving) card.hint = next_use(s, step);
    return card;
}

void coach(engine::Res<State> state, engine::ResMut<Coach> coach, engine::Local<Measured> cache) {
    if (!state.is_changed()) return;
    // Writes only a card that differs, because spotlight rebuilds the card's texts whenever this
    // resource counts as changed.
    coach.set_if_neq(Coach{coach_card(*state, *cache)});
}

}  // namespace zorv_game::screen::tutorial
