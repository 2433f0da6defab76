/*
 * Turns the input of players and computers into placements, orders, passes, purchases and undos on
 * the match. apply_action checks that an action fits the moment and passes it to State's methods
 * or to commit, which can hold a first ability back until a second is aimed, and commit_order then
 * gives the order. A local match changes at once, with a copy from before kept for undo during
 * Command; an online one gets a job queued in online->pending instead. Placing, ordering, passing
 * and buying first go through tutorial::scripted, which can refuse them.
 */
#include "zorv_game/screen/match/orders.hpp"

#include <algorithm>

#include "zorv_game/screen/tutorial/gate.hpp"
#include "zorv_rules/ai/fallback.hpp"

namespace zorv_game::screen {

namespace {

using rules::Phase;
using online::MatchJob;
using V = ActionVariant;

// The robot the next placement puts down: the deploy kind's in Deploy, else the selected
// robot when it may redeploy.
std::optional<std::size_t> robot_to_place(const State& s) {
    if (s.match.phase == Phase::Deploy) {
        if (!s.deploy_kind) return std::nullopt;
        return s.match.undeployed(*s.deploy_kind);
    }
    if (s.selected && s.match.can_redeploy(*s.selected)) return s.selected;
    return std::nullopt;
}

// A selected robot that can redeploy has to be put on a tile first, so changing mode and repairing
// are withheld from it.
bool selected_need_not_redeploy(const State& s) {
    return s.match.phase == Phase::Command && s.selected && !s.match.can_redeploy(*s.selected);
}

// Replays the round just resolved from its round-start copy.
void replay_round(State& s) {
    // A replay fits only between rounds: in Upgrade, or in Command before the first slot is used.
    // Round 1 is left out of Command because no round came before it.
    const bool allowed = (s.match.phase == Phase::Command && s.match.round >= 2 && s.match.slot == 0) ||
                         s.match.phase == Phase::Upgrade;
    // A filled restore means a replay is already running; starting another would save the replayed
    // match over the live one.
    if (!allowed || !s.round_start || s.restore) return;
    s.upgrades_shown = false;
    // The live match is parked here, and driver::step moves it back when the replayed round is
    // over.
    s.restore = s.match;
    s.match = *s.round_start;
    // begin_local_resolution copies the match while it is still in AwaitAct, so the switch to
    // Resolving has to be made again on the copy.
    if (s.match.phase == Phase::AwaitAct) {
        s.match.phase = Phase::Resolving;
        s.match.resolution = 0;
    }
    s.clear_staged();
    // Shows the board as the round began for half a second before driver::step resolves the first
    // event.
    s.step_timer = engine::Timer::from_seconds(0.5f, engine::TimerMode::Once);
}

// Takes back the team's latest purchase and makes its robot the current one in the upgrades. It
// does nothing while a replay runs or a command is outstanding.
void undo_upgrade(State& s) {
    if (s.match.phase != Phase::Upgrade || s.restore) return;
    const auto team = s.upgrade_team();
    if (!team || s.command_outstanding()) return;
    const auto purchase = s.match.last_purchase(*team);
    if (!purchase) return;
    s.upgrade_bot = purchase->first;
    s.confirmed_purchase.reset();
    if (s.online)
        s.online->pending.push_back(MatchJob::undo_team(*team));
    else
        s.match.undo_upgrade(*team);
}

}  // namespace

bool State::place(std::size_t robot, std::int8_t x, std::int8_t y) {
    if (!tutorial::scripted(*this, {.variant = tutorial::Move::Place, .robot = robot, .cell = {x, y}})) return false;
    // The copy has two uses: online the placement is tried out on it, and locally it is the state
    // that undo returns to.
    rules::Match copy = match;
    if (online) {
        // An illegal placement fails on the copy and is not queued, while the match on show stays
        // unchanged either way.
        if (!copy.place(robot, x, y)) return false;
        online->pending.push_back(MatchJob::place(robot, x, y));
        return true;
    }
    if (!match.place(robot, x, y)) return false;
    // Kept only after success, so a refused placement leaves no empty undo step.
    keep_for_undo(std::move(copy));
    return true;
}

void State::confirm_placement() {
    const auto robot = robot_to_place(*this);
    if (!robot || !placement_tile) return;
    // The phase is read before place() because a local placement changes the match, and the choice
    // below depends on the phase it was made in.
    const bool deploying = match.phase == Phase::Deploy;
    if (!place(*robot, placement_tile->x, placement_tile->y)) return;
    placement_tile.reset();
    notice.reset();
    if (deploying)
        default_kind();
    else
        clear_selection();
}

void State::pass() {
    // A squad that must redeploy cannot pass its way out of it.
    if (match.phase != Phase::Command || match.must_redeploy()) return;
    if (!tutorial::scripted(*this, {.variant = tutorial::Move::Pass})) return;
    if (online) {
        // Only the guards above stand before the queue; unlike place(), a pass is not tried on a
        // copy.
        online->pending.push_back(MatchJob::pass());
        return;
    }
    rules::Match copy = match;
    if (match.pass()) keep_for_undo(std::move(copy));
}

bool State::purchase_open() const { return !command_outstanding(); }

// Serves both sides and does not ask whose robot it is: upgrade() makes that check for players,
// and driver::bot_turn picks the robots of computer squads itself.
bool State::buy(std::size_t robot, std::size_t node) {
    if (!purchase_open()) return false;
    if (!match.can_upgrade(robot, node)) return false;
    if (!tutorial::scripted(*this, {.variant = tutorial::Move::Upgrade, .robot = robot, .node = node})) return false;
    if (online) {
        // The job names the node by its id, looked up through the robot's kind, where the local
        // call uses the index.
        online->pending.push_back(MatchJob::upgrade_node(robot, std::string(rules::node(match.robot(robot).kind, node).id)));
        return true;
    }
    return match.upgrade(robot, node);
}

void State::upgrade(std::size_t robot, std::size_t node) {
    const rules::Team squad = match.robot(robot).team;
    // Input on the screen cannot spend for a computer squad, for a squad played remotely or during
    // playback.
    if (autoplay[squad] || playback || (online && online->remote.at(squad))) return;
    (void)buy(robot, node);
}

// Choosing a robot that can take the slot selects it for orders. Other units are only inspected,
// and choosing the inspected unit again does not inspect it anew.
void State::focus(rules::Unit unit) {
    if (unit.is_robot() && player_turn()) {
        if (match.can_take_slot(unit.index)) {
            select(unit.index);
            return;
        }
        const rules::Bot& bot = match.robot(unit.index);
        // A living robot of the active squad is answered with a notice while a redeploy is due.
        // Returning here skips clear_selection(), so the robot being redeployed stays selected.
        if (match.must_redeploy() && bot.team == match.active_team() && bot.living()) {
            notice = REDEPLOY_FIRST;
            placement_tile.reset();
            return;
        }
    }
    // Saved before clear_selection() so that the comparison below is made with the unit inspected
    // until now.
    const auto was = focused;
    clear_selection();
    if (was != unit) focused = unit;
}

// Gives the inspected unit only if it has an action in the queue and will still act. A staged
// volley hides it.
std::optional<rules::Unit> State::plan_focus() const {
    if (!focused || volley) return std::nullopt;
    if (match.phase != Phase::Command && match.phase != Phase::AwaitAct) return std::nullopt;
    if (!match.will_act(*focused)) return std::nullopt;
    const bool queued = std::any_of(match.actions.begin(), match.actions.end(),
                                    [&](const rules::QueuedAction& a) { return a.actor == *focused; });
    return queued ? focused : std::nullopt;
}

void State::select_next() {
    const std::size_t n = match.robots.size();
    // The search starts after the current robot and wraps round: with six robots and 4 selected it
    // tries 5, 0, 1, 2 and 3. If none can take the slot, the selection stays as it was. With no
    // robots the loop does not run, so the remainder by n is not reached.
    const std::size_t start = selected ? *selected + 1 : 0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (start + k) % n;
        if (i != selected && match.can_take_slot(i)) {
            select(i);
            return;
        }
    }
}

// Compares the match before the undo with the restored one: the first robot whose used flag went
// from set to clear is the one whose order was taken back. It is selected again if it can take the
// slot, and the search ends there either way.
void State::reselect_undone(const rules::Match& previous) {
    clear_selection();
    for (std::size_t i = 0; i < match.robots.size() && i < previous.used.size() && i < match.used.size(); ++i) {
        if (previous.used[i] && !match.used[i]) {
            if (match.can_take_slot(i)) select(i);
            return;
        }
    }
}

void State::keep_for_undo(rules::Match copy) {
    // Copies from other phases are dropped, so placements made in Deploy cannot be undone.
    if (copy.phase != Phase::Command) return;
    const std::size_t slot = copy.slot, length = copy.order.size();
    // The history covers one squad's run of slots. With order 0, 0, 1, the copy at slot 0 clears
    // the history, slot 1 adds to it, and slot 2 clears it again, so squad 1 cannot take back
    // squad 0's orders. The slot just past the order also starts a run, which later slots
    // continue.
    const bool starts_run = slot == 0 || slot == length || (slot < length && copy.order[slot] != copy.order[slot - 1]);
    if (starts_run) undo_history.clear();
    undo_history.push_back(std::move(copy));
}

void State::undo() {
    if (!player_turn() || match.phase != Phase::Command) return;
    const std::size_t slot = match.slot, length = match.order.size();
    // The current slot must continue the same squad's run.
    if (slot == 0) return;
    // Here slot - 1 is the order to take back. With order 0, 0, 1, undo works at slot 1 but not at
    // slot 2, where another squad's run has begun, nor at slot 3, just past the end. From slot 4
    // on the test no longer applies. These are the same runs that keep_for_undo draws.
    if (slot - 1 < length && !(slot < length && match.order[slot] == match.order[slot - 1])) return;
    if (online) {
        online->pending.push_back(MatchJob::undo());
        clear_selection();
        return;
    }
    if (undo_history.empty()) return;
    // The undone match is held just long enough for reselect_undone to compare it with the
    // restored one.
    const rules::Match previous = std::move(match);
    match = std::move(undo_history.back());
    undo_history.pop_back();
    reselect_undone(previous);
}

// Gives the order at once, or in two steps when the robot can follow up from its destination. The
// first call then only stores its ability, and the next call gives both together.
void commit(State& s, std::optional<rules::Ability> ability) {
    if (!s.selected || !s.destination) return;
    // A first ability is waiting, so this one becomes the second; an empty one gives the first
    // alone.
    if (s.first_ability) {
        (void)commit_order(s, s.first_ability, ability);
        return;
    }
    if (ability && s.match.can_follow_up(*s.selected, s.destination->x, s.destination->y)) {
        s.first_ability = ability;
        // The old aim belonged to the first ability and is wiped so that the second is aimed
        // afresh, with attack mode left on.
        s.aim_direction.reset();
        s.aimed_diagonal.reset();
        s.lob_distance.reset();
        s.target_step.reset();
        s.attack_mode = true;
        return;
    }
    (void)commit_order(s, ability, std::nullopt);
}

// The robot and tile come from the selection, so callers must set both first. On failure the
// selection stays, and the caller decides what becomes of it.
bool commit_order(State& s, std::optional<rules::Ability> first, std::optional<rules::Ability> second) {
    if (!s.selected || !s.destination) return false;
    const std::size_t robot = *s.selected;
    const rules::Pos at = *s.destination;
    if (!tutorial::scripted(s, {.variant = tutorial::Move::Order, .robot = robot, .cell = at, .first = first, .second = second}))
        return false;
    rules::Match copy = s.match;
    if (s.online) {
        if (!copy.give_order(robot, at.x, at.y, first, second)) return false;
        s.online->pending.push_back(MatchJob::order(robot, at.x, at.y, first, second));
    } else {
        if (!s.match.give_order(robot, at.x, at.y, first, second)) return false;
        s.keep_for_undo(std::move(copy));
    }
    // Only an order with a first ability starts this short timer, which driver::step runs down; a
    // plain move does not.
    if (first) s.order_timer = engine::Timer::from_seconds(0.28f, engine::TimerMode::Once);
    s.clear_selection();
    return true;
}

// Explains a tile that has already been refused; it has no answer for a legal one. The tests run
// in order and the first that fits gives the text, so a tile with several faults names just one.
std::string_view placement_refusal(const State& s, std::int8_t x, std::int8_t y) {
    if (!robot_to_place(s)) return "Choose a bot to place from your squad first.";
    const auto tile = s.match.tile(x, y).variant;
    if (tile == rules::Tile::Lava) return "No robot deploys in lava. Pick a lit tile.";
    if (tile == rules::Tile::Water) return "No robot deploys in water. Pick a lit tile.";
    if (s.match.item_at(x, y)) return "No robot deploys onto an item. Pick a lit tile.";
    if (s.match.terrain_at(x, y)) return "Terrain blocks that tile. Pick a lit tile.";
    if (tile == rules::Tile::FlagBase) return "No robot deploys on a flag base. Pick a lit tile.";
    // The tile itself has no fault by now. Inside the squad's territory the remaining reason is a
    // nearby enemy, and outside it the distance to the flag base.
    if (s.match.in_territory(s.match.active_team(), x, y)) return "Too close to an enemy robot. Keep a tile between them.";
    return "Deploy nearer your own flag base than any other. Pick a lit tile.";
}

// Plays one computer action: a placement if the fallback has one, else an order in Command, else a
// pass. It goes through the same calls as a player's input, so undo copies and online jobs come
// out alike.
void play_by_rules(State& s) {
    namespace fallback = zorv_rules::ai::fallback;
    if (const auto p = fallback::placement(s.match)) {
        const bool deploying = s.match.phase == Phase::Deploy;
        if (!s.place(p->robot, p->x, p->y)) return;
        if (deploying) {
            s.default_kind();
            return;
        }
    } else {
        if (s.match.phase != Phase::Command) return;
        const auto d = fallback::order(s.match);
        if (!d) {
            s.pass();
            return;
        }
        // commit_order reads the robot and tile from the state, so the computer's choice is
        // written there as if a player had made it.
        s.select(d->robot);
        s.destination = d->destination;
        if (commit_order(s, d->action, d->follow_up)) return;
    }
    // Reached after a redeploy or a refused order, so the computer's selection is not left behind
    // for the next turn. An accepted order has already cleared it.
    s.clear_selection();
}

void apply_action(State& s, const Action& a) {
    const std::uint8_t d = a.discriminant();
    if (d > 114 || !match_screen_handles(d)) return;
    // Actions numbered 0 to 2 and 5 to 15 need a player's turn; the rest go on to the switch. The
    // ranges rest on the numbering of the actions and must be kept in step with it.
    if ((d <= 2 || (d >= 5 && d <= 15)) && !s.player_turn()) return;
    const bool command = s.match.phase == Phase::Command;
    switch (a.variant) {
        case V::Kind:
            if (s.match.phase == Phase::Deploy && s.match.undeployed(a.robot_kind())) {
                s.deploy_kind = a.robot_kind();
                s.notice.reset();
                s.focused.reset();
            }
            break;
        case V::ConfirmPlace: s.confirm_placement(); break;
        case V::ClearPlacement: s.placement_tile.reset(); break;
        case V::Bot: s.focus(rules::Unit::robot(a.index())); break;
        case V::CloseInspection: s.focused.reset(); break;
        case V::NextBot: s.select_next(); break;
        case V::Direction:
            if (command && s.selected && s.attack_mode) {
                // Choosing the direction already aimed at turns the aim off; a new one must be a
                // lane the robot can aim along.
                if (s.aimed(a.direction()))
                    s.aim(std::nullopt);
                else if (s.can_aim_lane(a.direction()))
                    s.aim(a.direction());
            }
            break;
        case V::Diagonal:
            // As with directions, a second choice of the same diagonal clears it.
            if (command && s.selected && s.attack_mode)
                s.aim_diagonal(s.aimed_diagonal == a.diagonal() ? std::nullopt : std::optional{a.diagonal()});
            break;
        case V::LobStep:
            if (command) s.step_lob(a.step());
            break;
        case V::SetMode:
            if (!selected_need_not_redeploy(s)) break;
            // Going back to Move also drops the aim, so no attack stays half chosen.
            if (a.mode() == OrderMode::Move) {
                s.attack_mode = false;
                s.aim(std::nullopt);
            } else if (!s.idle() && !s.held() && !s.carries_payload()) {
                s.attack_mode = true;
            }
            break;
        case V::Queue:
            if (const auto ability = s.aimed_attack()) commit(s, ability);
            break;
        case V::MoveOnly:
            if (s.has_pending_move()) commit(s, std::nullopt);
            break;
        case V::Repair:
            if (selected_need_not_redeploy(s) && s.can_repair()) commit(s, rules::Ability::repair());
            break;
        case V::GiveFirst:
            if (s.first_ability) (void)commit_order(s, s.first_ability, std::nullopt);
            break;
        case V::Skip:
            // A pending move blocks the pass, so a planned destination is not thrown away by
            // skipping.
            if (command && !s.has_pending_move()) {
                s.pass();
                s.clear_selection();
            }
            break;
        case V::Undo: s.undo(); break;
        case V::Ready: s.ready(); break;
        case V::Replay: replay_round(s); break;
        case V::ToggleUpgrades:
            if (s.match.phase == Phase::Upgrade && !s.restore && s.upgrade_team()) s.upgrades_shown = !s.upgrades_shown;
            break;
        case V::UpgradeSeat: s.upgrade_seat = static_cast<rules::Team>(a.index() & 0xff); break;
        case V::UpgradeBot: s.upgrade_bot = a.index(); break;
        case V::BuyUpgrade:
            if (s.match.phase == Phase::Upgrade && !s.restore && s.upgrade_team()) s.upgrade(a.index(), a.node());
            break;
        case V::UndoUpgrade: undo_upgrade(s); break;
        case V::Cancel: s.clear_selection(); break;
        case V::ReplayPlay:
        case V::ReplayStep:
        case V::ReplayRound:
        case V::ReplayToRound:
        case V::ReplaySpeed: s.control_replay(a); break;
        case V::ToggleMenu:
            // Opening or closing the menu withdraws an unanswered surrender question, so it is not
            // waiting there the next time.
            s.menu_open = !s.menu_open;
            s.surrender_asked = false;
            break;
        case V::Surrender:
            // This only raises the question; KeepPlaying takes it back.
            if (s.can_surrender()) s.surrender_asked = true;
            break;
        case V::KeepPlaying: s.surrender_asked = false; break;
        default: break;
    }
}

}  // namespace zorv_game::screen
