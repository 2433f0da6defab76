/*
 * Turns mouse events and key presses into changes of the board state or the screen. A left press
 * is scaled to physical pixels, matched against buttons, board cells and the backdrop, and
 * filtered by the tutorial gate or the open menu. A button's action is then offered to the
 * navigation before the board state gets it. Keys take a shorter path: they act on the state
 * directly, without the gate or the navigation. Both paths read the state through const access and
 * call write() only where they mean to change it, so that idle input does not mark it changed.
 */
#include "zorv_game/screen/title/pointer_input.hpp"

#include <variant>

#include "zorv_game/screen/board/click.hpp"
#include "zorv_game/screen/match/orders.hpp"
#include "zorv_game/screen/replay/replay.hpp"

namespace zorv_game::screen {

namespace {

using engine::ui::Vec2;
using V = ActionVariant;

// The six actions the tutorial gate and the open menu always let through.
bool always_allowed(V v) {
    // Also the button filter while the menu is open: there, a press on anything else closes the
    // menu instead.
    return v == V::ExitLobby || v == V::ToggleMenu || v == V::ExitToMenu || v == V::Surrender || v == V::ConfirmSurrender ||
           v == V::KeepPlaying;
}

// The coach's hint target while the tutorial gate is in force: a hint shown, the menu closed.
const tutorial::Target* gate(const tutorial::Coach& coach, const State& state) {
    // An open menu lifts the gate, and press() then applies its own menu filter. The returned
    // pointer points into the coach's card, so it must not outlive that hint.
    if (!coach.card || !coach.card->hint || state.menu_open) return nullptr;
    return &coach.card->hint->target;
}

// A tile target lets only the six through; a control target also its own control.
bool gate_passes(const tutorial::Target& awaited, const Action& action) {
    // For a tile target get_if yields null, so every button beyond the six is refused.
    if (always_allowed(action.variant)) return true;
    const auto* control = std::get_if<tutorial::Control>(&awaited);
    return control && control->is(action);
}

// Clears both flags together; otherwise a pending surrender question would still be set when the
// menu is next opened.
void close_menu(State& s) {
    s.menu_open = false;
    s.surrender_asked = false;
}

// The three leaving actions close the menu first, whoever handles the action afterwards.
void dispatch(engine::ResMut<State>& state, title::Navigation& navigation, const Action& action) {
    if (action.variant == V::ExitLobby || action.variant == V::ExitToMenu || action.variant == V::ConfirmSurrender)
        close_menu(state.write());
    // An online surrender goes out with the match id and stops here, so apply_action never sees
    // it. Offline, the same action carries on below.
    if (action.variant == V::ConfirmSurrender && state->online) {
        navigation.surrender(state->online->id);
        return;
    }
    // A true result means the navigation has taken the action; only refused actions reach the
    // board state.
    if (navigation.follow(action)) return;
    apply_action(state.write(), action);
}

void click_cell(engine::ResMut<State>& state, rules::Pos cell) { click_board(state.write(), cell.x, cell.y); }

// Expects p in physical pixels. The button that toggles the sort menu is exempt from the closing
// step, since the same press would close the menu here and toggle it again in dispatch().
void press(engine::ResMut<State>& state, title::Navigation& navigation, const tutorial::Coach& coach,
           const PointerTargets& targets, Vec2 p) {
    const auto hit = targets.button_at(p);
    // A press outside the open sort menu closes it, then goes on.
    if (!targets.in_sort_menu(p) && !(hit && hit->second.variant == V::ToggleHangarMenu) && navigation.hangar->menu)
        navigation.follow(Action::ToggleHangarMenu(*navigation.hangar->menu));
    // Slider presses end here, before the gate and the menu check, so they neither dispatch an
    // action nor close the menu.
    if ((hit && hit->second.variant == V::NudgeSlider) || targets.slider_at(p)) return;
    const auto cell = targets.cell_at(p, state->match.size);

    // While a hint is in force every press ends in this block. If the hint awaits tile (3, 4), a
    // press on (3, 5) does nothing, and if it awaits a control, board presses do nothing.
    if (const tutorial::Target* awaited = gate(coach, *state)) {
        if (!hit) {
            const auto* tile = std::get_if<tutorial::Tile>(awaited);
            if (tile && cell && cell->x == tile->x && cell->y == tile->y) click_cell(state, *cell);
            return;
        }
        if (gate_passes(*awaited, hit->second)) dispatch(state, navigation, hit->second);
        return;
    }
    // A press that misses the allowed buttons is used up by closing the menu, so it does not also
    // reach the cell or button it landed on.
    if (state->menu_open) {
        if (hit && always_allowed(hit->second.variant))
            dispatch(state, navigation, hit->second);
        else
            close_menu(state.write());
        return;
    }
    // Buttons win over cells, and cells over the backdrop, so a button drawn over the board does
    // not click through.
    if (hit) {
        dispatch(state, navigation, hit->second);
    } else if (cell) {
        click_cell(state, *cell);
    } else if (state->plan_focus() && targets.on_board_backdrop(p)) {
        apply_action(state.write(), Action::CloseInspection());
    }
}

}  // namespace

void pointer_input(engine::ResMut<State> state, title::Navigation navigation, engine::ResMut<Hover> hover,
                   engine::ResMut<HoveredButton> hovered, engine::Res<tutorial::Coach> coach, PointerTargets targets,
                   engine::MessageReader<engine::input::WindowEvent> events, engine::Local<Pointer> pointer) {
    const engine::input::WindowState& window = targets.window->state;
    // Events carry logical positions while the targets are tested in physical pixels: at scale
    // 1.5, (200, 100) becomes (300, 150).
    const auto physical = [&](Vec2 logical) { return Vec2{logical.x * window.scale_factor, logical.y * window.scale_factor}; };
    // Events are handled in order, so a press uses the position set by the moves before it in the
    // same batch.
    for (const engine::input::WindowEvent& event : events.read()) {
        if (const auto* moved = std::get_if<engine::input::CursorMoved>(&event)) {
            if (moved->window != window.id) continue;
            *pointer = Pointer{true, moved->logical};
            hover.set_if_neq(Hover{targets.cell_at(physical(moved->logical), state->match.size)});
        } else if (const auto* left = std::get_if<engine::input::CursorLeft>(&event)) {
            if (left->window != window.id) continue;
            // Presses are ignored from here until the next move gives a fresh position.
            pointer->known = false;
            hover.set_if_neq(Hover{});
        } else if (const auto* button = std::get_if<engine::input::MouseButtonInput>(&event)) {
            if (button->window != window.id || button->button != engine::input::MouseButton::Left ||
                button->state != engine::input::ButtonState::Pressed || !pointer->known)
                continue;
            press(state, navigation, *coach, targets, physical(pointer->position));
        }
    }

    // Worked out on each run, even without events, because buttons and the gate can change under a
    // resting pointer. A button the gate refuses does not count as hovered.
    std::optional<engine::Entity> now;
    if (pointer->known) {
        if (const auto hit = targets.button_at(physical(pointer->position))) {
            const tutorial::Target* awaited = gate(*coach, *state);
            if (!awaited || gate_passes(*awaited, hit->second)) now = hit->first;
        }
    }
    hovered.set_if_neq(HoveredButton{now});
}

void board_keys(engine::ResMut<State> state, engine::ResMut<title::Screen> screen, engine::Res<engine::Keys> keys) {
    using engine::input::Key;
    const auto down = [&](Key k) { return keys->just_pressed(k); };
    const auto held = [&](Key a, Key b) { return keys->pressed(a) || keys->pressed(b); };
    // A replay takes over the keyboard: both ways out of this block return, so no order key below
    // can touch the state.
    if (state->playback) {
        if (down(Key::Escape)) {
            if (state->menu_open)
                state.write().menu_open = false;
            else
                screen.set_if_neq(title::Screen::MatchHistory);
            return;
        }
        // Marked changed only by a key that controls the replay.
        if (const auto control = replay::key_control(*keys)) state.write().control_replay(*control);
        return;
    }
    // Each press undoes one layer, innermost first. With the surrender question asked in an open
    // menu, the first press drops the question, the second closes the menu, and a later one
    // reaches the upgrades or Cancel.
    if (down(Key::Escape)) {
        State& s = state.write();
        if (s.surrender_asked)
            s.surrender_asked = false;
        else if (s.menu_open)
            s.menu_open = false;
        else if (s.upgrades_shown)
            s.upgrades_shown = false;
        else
            apply_action(s, Action::Cancel());
    }
    if (down(Key::Tab)) apply_action(state.write(), Action::NextBot());
    if (down(Key::Space))
        apply_action(state.write(), Action::SetMode(state->attack_mode ? OrderMode::Move : OrderMode::Attack));
    if (down(Key::KeyU) && state->match.phase == rules::Phase::Upgrade && !state->restore && state->upgrade_team())
        apply_action(state.write(), Action::ToggleUpgrades());
    // Enter confirms whatever the phase is waiting for. In Command, a selected bot that can still
    // redeploy comes first; otherwise commit() runs if there is an aimed attack, a pending move or
    // a chosen ability. With none of these the state stays unmarked.
    if (down(Key::Enter) && state->player_turn()) {
        const State& s = *state;
        switch (s.match.phase) {
            case rules::Phase::Deploy: state.write().confirm_placement(); break;
            case rules::Phase::Command:
                if (s.selected && s.match.can_redeploy(*s.selected)) {
                    state.write().confirm_placement();
                } else if (const auto attack = s.aimed_attack(); attack || s.has_pending_move() || s.first_ability) {
                    commit(state.write(), attack);
                }
                break;
            case rules::Phase::AwaitAct:
            case rules::Phase::Upgrade: state.write().ready(); break;
            default: break;
        }
    }
    if (down(Key::KeyZ) && (held(Key::ControlLeft, Key::ControlRight) || held(Key::SuperLeft, Key::SuperRight)))
        apply_action(state.write(), state->match.phase == rules::Phase::Upgrade ? Action::UndoUpgrade() : Action::Undo());
    // The check on selected must stay ahead of can_redeploy, which dereferences it.
    if (down(Key::KeyR) && state->player_turn() && state->match.phase == rules::Phase::Command && state->selected &&
        !state->match.can_redeploy(*state->selected) && !state->idle() && !state->carries_payload())
        apply_action(state.write(), Action::Repair());
}

}  // namespace zorv_game::screen
