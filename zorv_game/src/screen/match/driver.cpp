/*
 * Moves a match along frame by frame: it plays out a queued round, lets computer squads act after
 * a wait, opens the upgrades when something can be bought and keeps the redeploy callout up to
 * date. The functions in the driver namespace do the work on the state and frame time, and thin
 * wrappers below feed them engine resources and values kept between frames. Staged effects and the
 * step timer set the pace, so computer orders hold back while an effect is on show. A match saved
 * in restore means a replay is running, and it is put back when that replay has played out.
 */
#include "zorv_game/screen/match/driver.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/core/names.hpp"
#include "zorv_game/screen/match/orders.hpp"
#include "zorv_rules/ai/fallback.hpp"

namespace zorv_game::screen {

namespace {

using rules::Phase;
namespace ui = engine::ui;

constexpr ui::Color kCoral = ui::Color::srgb(1.0f, 0.49f, 0.46f);
constexpr ui::Color kCream = ui::Color::srgb(1.0f, 0.953f, 0.796f);

engine::Timer once(float seconds) { return engine::Timer::from_seconds(seconds, engine::TimerMode::Once); }

// A later queued action of the round whose actor will still act.
bool someone_still_acts(const rules::Match& m) {
    // The scan starts at m.resolution, so actions before that index no longer count.
    for (std::size_t i = m.resolution; i < m.actions.size(); ++i)
        if (m.will_act(m.actions[i].actor)) return true;
    return false;
}

// The callout stands in the board's lower left corner: the turn banner holds the upper left
// and the link badge the upper right, and the board's diamond leaves the lower corners free.
ui::Node callout_layout() {
    using engine::layout::px;
    ui::Node n;
    n.position = engine::layout::PositionType::Absolute;
    n.inset.left = px(10);
    n.inset.bottom = px(10);
    n.direction = engine::layout::FlexDirection::Column;
    n.row_gap = px(2);
    n.padding = engine::layout::Sides::axes(px(12), px(8));
    return n;
}

}  // namespace

namespace driver {

// One beat of the playback. When the timer runs out, a staged effect is cleared first; if another
// unit will act, a half-second pause follows, and the next event is resolved only when that pause
// has run out too.
void step(State& s, engine::Duration frame) {
    // This ticks ahead of the early return so that the order timer also runs down in Command, when
    // nothing is resolving.
    if (s.order_timer && s.order_timer->tick(frame).finished()) s.order_timer.reset();
    // An effect can outlast the Resolving phase, so a staged one still gets through to be cleared.
    if (s.match.phase != Phase::Resolving && !s.staged()) return;
    if (!s.step_timer.tick(frame).just_finished()) return;
    if (s.staged()) {
        s.clear_staged();
        if (s.match.phase == Phase::Resolving && someone_still_acts(s.match)) {
            s.step_timer = once(0.5f);  // the pause between two acting units
            return;
        }
    }
    if (s.match.phase == Phase::Resolving) {
        s.resolve_next();
        if (s.match.phase == Phase::Resolving) return;
    }
    // If the last event staged an effect, the saved match waits for a later call that has cleared
    // it. Otherwise the replay would jump back to the live match before its last effect was shown.
    if (!s.staged() && s.restore) {
        s.match = std::move(*s.restore);
        s.restore.reset();
    }
}

// Takes at most one computer action per call. Outside playback, `waited` grows while an action is
// open and returns to zero when one is taken or none is open, so each action gets a wait of its
// own.
void bot_turn(const State& s, engine::Duration frame, engine::Duration& waited, const std::function<State&()>& write) {
    if (s.playback) return;
    // Takes the action once the computer has waited long enough.
    const auto after_wait = [&](auto&& act) {
        waited += frame;
        if (waited < BOT_WAIT) return;
        waited = engine::Duration{0};
        act(write());
    };
    const Phase phase = s.match.phase;
    if (phase == Phase::Upgrade && !s.restore && !s.command_outstanding()) {
        // The first computer squad with a purchase to make uses up this call, so squads buy one at
        // a time in index order.
        for (std::size_t t = 0; t < s.match.turns.size() && t < 6; ++t) {
            const auto squad = static_cast<rules::Team>(t);
            if (!s.autoplay[squad]) continue;
            if (const auto purchase = zorv_rules::ai::fallback::upgrade(s.match, squad)) {
                // This calls buy() directly because State::upgrade() turns away squads on
                // autoplay.
                after_wait([&](State& w) { (void)w.buy(purchase->first, purchase->second); });
                return;
            }
        }
    }
    // Online, one autoplay flag decides; locally each squad in the turn list must be on autoplay.
    // An empty list passes this test, but ready() then refuses it.
    const bool everyone_computer =
        s.online ? s.online->autoplay
                 : std::all_of(s.match.turns.begin(), s.match.turns.end(), [&](rules::Team t) { return s.autoplay[t]; });
    // With no command outstanding, Upgrade gets here only when none of the squads looked at above
    // has a purchase left, so computers finish buying before the round moves on.
    if ((phase == Phase::Upgrade && !s.restore && s.collect_player_seats().empty()) ||
        (phase == Phase::AwaitAct && everyone_computer)) {
        after_wait([](State& w) { w.ready(); });
        return;
    }
    // The computer holds its order until effects are cleared and no command is outstanding, so
    // that it does not choose from a match an earlier command has yet to change.
    if ((phase == Phase::Deploy || phase == Phase::Command) && s.autoplay[s.match.active_team()] && !s.staged() &&
        !s.command_outstanding()) {
        after_wait([](State& w) { play_by_rules(w); });
        return;
    }
    waited = engine::Duration{0};
}

// Opens the upgrades at most once for each pair of s.number and round. `handled` remembers the
// last pair dealt with, so a player who closes them is not shown them again in the same round.
void pending_upgrades(State& s, std::optional<std::pair<std::uint32_t, std::uint32_t>>& handled) {
    if (s.match.phase != Phase::Upgrade) return;
    const std::pair key{s.number, s.match.round};
    if (handled == key || s.staged() || s.restore || !s.upgrade_team()) return;
    // Stored only past the guards, so a frame with an effect still staged tries again later. It is
    // stored before the search, so a round with nothing to buy is not searched again.
    handled = key;
    const auto seats = s.collect_player_seats();
    for (std::size_t r = 0; r < s.match.robots.size(); ++r) {
        const rules::Bot& bot = s.match.robots[r];
        if (std::find(seats.begin(), seats.end(), bot.team) == seats.end()) continue;
        for (std::size_t n = 0; n < rules::nodes(bot.kind).size(); ++n) {
            if (s.match.can_upgrade(r, n)) {
                s.upgrades_shown = true;
                return;
            }
        }
    }
}

}  // namespace driver

void step_resolution(engine::ResMut<State> state, engine::Res<engine::Time> time) {
    const State& s = *state;
    // Repeats the conditions of driver::step on a read-only view, so that frames with nothing to
    // do return before write() marks the state changed.
    if (!s.order_timer && s.match.phase != Phase::Resolving && !s.staged()) return;
    driver::step(state.write(), time->delta());
}

void run_bot_turn(engine::ResMut<State> state, engine::Res<engine::Time> time, engine::Local<engine::Duration> waited) {
    // Most frames only wait: the state is marked changed only on one where the computer acts.
    driver::bot_turn(*state, time->delta(), *waited, [&]() -> State& { return state.write(); });
}

void open_pending_upgrades(engine::ResMut<State> state,
                           engine::Local<std::optional<std::pair<std::uint32_t, std::uint32_t>>> handled) {
    if (state->match.phase != Phase::Upgrade) return;
    driver::pending_upgrades(state.write(), *handled);
}

// Finds the robot to be placed next, selects it when the player has nothing else in hand, and
// rebuilds the callout when that robot changes. `shown` holds the robot of the last callout
// between frames.
void lead_with_redeploy(engine::Commands commands, engine::ResMut<State> state,
                        engine::Query<engine::Entity, engine::With<BoardViewport>> viewports,
                        engine::Query<engine::Entity, engine::With<RedeployCallout>> callouts,
                        engine::Local<std::optional<std::size_t>> shown, engine::MessageWriter<RedeployCalled> called) {
    State& s = *state;
    std::optional<std::size_t> call;
    std::optional<std::size_t> first;
    if (s.player_turn())
        for (std::size_t i = 0; i < s.match.robots.size() && !first; ++i)
            if (s.match.can_redeploy(i)) first = i;
    if (first) {
        // Keeps the player's own choice among several robots. If robots 2 and 4 can redeploy and 4
        // is selected, `first` is 2, yet the selection stays put and the callout names 4. Without
        // this test the selection would jump back to 2.
        const bool redeploying_selected =
            s.match.phase == Phase::Command && s.selected && s.match.can_redeploy(*s.selected);
        if (!s.focused && !redeploying_selected && s.match.can_take_slot(*first)) state.write().select(*first);
        if (s.match.phase == Phase::Deploy) {
            // In Deploy the chosen kind decides, and the first robot that can redeploy stands in
            // when no kind is chosen or none of that kind is left.
            const auto undeployed = s.deploy_kind ? s.match.undeployed(*s.deploy_kind) : std::nullopt;
            call = undeployed ? undeployed : first;
        } else {
            call = s.selected && s.match.can_redeploy(*s.selected) ? s.selected : first;
        }
        // The same robot as last frame ends the work here, so the callout is not torn down and
        // built again each frame.
        if (*shown == call) return;
        // The message marks the step from no call to a call; passing from one robot to the next
        // sends none.
        if (!*shown) called.write(RedeployCalled{});
    } else if (!*shown) {
        return;
    }
    *shown = call;
    for (const engine::Entity e : callouts) commands.entity(e).despawn();
    if (!call || viewports.count() != 1) return;
    const rules::Team squad = s.match.robot(*call).team;
    const ui::Color tint = squad < s.schemes.size()
                               ? ui::Color::srgb(s.schemes[squad].primary.rgb[0], s.schemes[squad].primary.rgb[1],
                                                 s.schemes[squad].primary.rgb[2])
                               : kCoral;
    const std::string title = "REDEPLOY " + robot_name(s.match, *call);
    for (const engine::Entity viewport : viewports) {
        commands.entity(viewport).with_children([&](engine::ChildSpawner& spawner) {
            const hud::Panel panel = hud::panel_with(callout_layout(), ui::BorderColor::all(tint));
            spawner.spawn(RedeployCallout{}, panel.node, panel.fill, panel.borders, panel.radius, panel.shadow)
                .with_children([&](engine::ChildSpawner& lines) {
                    lines.spawn(ui::Node{}, ui::Text::plain(title, 27.0f, tint));
                    lines.spawn(ui::Node{}, ui::Text::plain("CHOOSE A LIT TILE", 19.0f, kCream));
                });
        });
    }
}

}  // namespace zorv_game::screen
