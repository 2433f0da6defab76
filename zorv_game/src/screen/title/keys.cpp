/*
 * Turns key presses into navigation actions and text edits for the menu pages, and keeps the title
 * menu's focus in step with the pointer. read_menu_keys is the entry: it drops the keys of a page
 * change, treats Control as a paste chord, and otherwise hands a press to the switch prompt, the
 * hangar, the match history or the general page handler, in that order. The handlers work through
 * Navigation, writing the form or lobby for typing and calling follow for actions. Arrow keys,
 * Enter and follow_menu_focus share one MenuFocus, whose item is checked against the current menu
 * before use.
 */
#include <algorithm>

#include "engine/text.hpp"
#include "zorv_game/screen/title/menu.hpp"
#include "zorv_game/unicode.hpp"

namespace zorv_game::screen::title {

namespace {

using engine::input::ButtonState;
using engine::input::Key;
using engine::input::KeyboardInput;

// The reader is one function-local static, built on first use. Returning it by reference lets
// set_clipboard_reader replace the default.
ClipboardReader& clipboard_reader() {
    static ClipboardReader reader = [] { return engine::Clipboard{}.text(); };
    return reader;
}

bool enter(const KeyboardInput& key) { return key.key == Key::Enter || key.key == Key::NumpadEnter; }
// A held Enter sends repeats. Confirmations use this test so that one long press cannot answer a
// prompt and then the page behind it.
bool fresh_enter(const KeyboardInput& key) { return enter(key) && !key.repeat; }

// Removes the last code point, not the last byte, so the text stays valid UTF-8: "né" is three
// bytes and becomes "n". A letter with a separate combining mark takes two presses.
void rub_out(std::string& text) {
    auto points = engine::text::decode_utf8(text);
    if (points.empty()) return;
    points.pop_back();
    text = engine::text::encode_utf8(points);
}

// The form's focused field, for rubbing out.
void rub_out(account::Form& form) {
    switch (form.focus) {
        case account::EMAIL: rub_out(form.email); break;
        case account::PASSWORD: {
            // The password is revealed into a local, shortened, and wrapped in a new Secret that
            // replaces the old one.
            std::string next = form.password.reveal();
            rub_out(next);
            form.password = auth_api::Secret(std::move(next));
            break;
        }
        case account::HANDLE: rub_out(form.handle); break;
        case account::SQUAD_NAME: rub_out(form.squad_name); break;
        default: break;
    }
}

// The hangar's typing: the handle on the Pilot page, the squad name of a draft on Squads.
bool hangar_editor(const hangar::Hangar& hangar, const account::Form& form) {
    // The form is shared with the sign-in pages, so focus alone proves nothing: the hangar page
    // must match too, and a squad name also needs an open draft.
    return (hangar.page == hangar::Page::Pilot && form.focus == account::HANDLE) ||
           (hangar.page == hangar::Page::Squads && form.focus == account::SQUAD_NAME && hangar.draft);
}

// On these pages a pending switch takes over the keyboard. Elsewhere the keys keep their page
// meaning even while the switch is pending.
bool switch_prompt_page(Screen page) {
    return page == Screen::Title || page == Screen::JoinLobby || page == Screen::Matchmaking;
}

// The profile page has one field, the handle, and draws it focused whatever field the sign-in
// page left the focus on: its keys and pastes go to the handle.
void focus_profile_handle(Navigation& nav) {
    if (*nav.screen == Screen::CompleteProfile && nav.form->focus != account::HANDLE)
        nav.form.write().focus = account::HANDLE;
}

void paste(Navigation& nav) {
    // With no clipboard text the paste ends here, before the focus is touched.
    const auto clip = clipboard_reader()();
    if (!clip) return;
    focus_profile_handle(nav);
    // Trimming lets a lobby code copied with a trailing line break arrive as the bare code.
    const std::string_view text = unicode::trim(*clip);
    switch (*nav.screen) {
        case Screen::SignIn:
        case Screen::CompleteProfile: nav.form.write().type_text(text); break;
        case Screen::JoinLobby: nav.lobby.write().type_code(text); break;
        case Screen::Hangar:
            if (hangar_editor(*nav.hangar, *nav.form)) nav.form.write().type_text(text);
            break;
        default: break;
    }
}

void hangar_key(Navigation& nav, const KeyboardInput& key) {
    const hangar::Hangar& state = *nav.hangar;
    const bool escape = key.key == Key::Escape;
    // The three overlays are tested in order of precedence, and each returns even for keys it does
    // not use. Without those returns, typing would reach the form underneath.
    if (state.deleting_squad) {
        if (fresh_enter(key)) nav.follow(Action::ConfirmDelete());
        else if (escape) nav.follow(Action::CancelDelete());
        return;
    }
    if (state.celebration) {
        // Escape must be a fresh press here, unlike in the two prompts around it, so a held Escape
        // does not dismiss the celebration.
        if (fresh_enter(key) || (escape && !key.repeat)) nav.follow(Action::DismissUnlock());
        return;
    }
    if (state.purchase) {
        if (fresh_enter(key)) nav.follow(Action::ConfirmPurchase());
        else if (escape) nav.follow(Action::CancelPurchase());
        return;
    }
    const bool editing = hangar_editor(state, *nav.form);
    if (escape) {
        // Escape undoes one layer at a time. With a menu open over a draft, the first press
        // toggles the menu, a later one cancels the draft, and the page is left only when none of
        // these states is set.
        if (state.menu) nav.follow(Action::ToggleHangarMenu(*state.menu));
        else if (state.draft) nav.follow(Action::CancelSquad());
        else if (state.choosing_default) nav.follow(Action::ChangeDefault());
        else if (state.editing_squads) nav.follow(Action::EditSquads());
        else nav.follow(Action::ExitToMenu());
    } else if (key.key == Key::Backspace) {
        if (editing) rub_out(nav.form.write());
    } else if (fresh_enter(key)) {
        // The two conditions of hangar_editor are split here because each leads to a different
        // action. Enter with neither field active does nothing.
        if (state.page == hangar::Page::Pilot && nav.form->focus == account::HANDLE) nav.follow(Action::SaveHangar());
        else if (state.page == hangar::Page::Squads && state.draft && nav.form->focus == account::SQUAD_NAME)
            nav.follow(Action::CreateSquad());
    } else if (!enter(key) && !key.text.empty()) {
        // A repeated Enter fails the fresh test above, so the branch excludes Enter by itself to
        // keep any text it carries out of the field.
        if (editing) nav.form.write().type_text(key.text);
    }
}

void history_key(Navigation& nav, const KeyboardInput& key) {
    switch (key.key) {
        // The arrows name a fixed tab and do not wrap, while Tab flips between the two.
        case Key::ArrowRight: nav.follow(Action::HistoryTab(history::Tab::Saved)); break;
        case Key::ArrowLeft: nav.follow(Action::HistoryTab(history::Tab::Recent)); break;
        case Key::Tab:
            nav.follow(Action::HistoryTab(nav.history->tab == history::Tab::Recent ? history::Tab::Saved
                                                                                    : history::Tab::Recent));
            break;
        case Key::Escape:
            // An open delete question takes the first Escape, and the page is left only without
            // one.
            nav.follow(nav.history->deleting ? Action::CancelDeleteSaved() : Action::ExitToMenu());
            break;
        default: break;
    }
}

void page_key(Navigation& nav, const KeyboardInput& key) {
    const Screen page = *nav.screen;
    const bool form_page = page == Screen::SignIn || page == Screen::CompleteProfile;
    // This runs before the switch so that Backspace and typing see the handle as focused. It also
    // makes Tab do nothing on the profile page, since the focus is then neither email nor
    // password.
    focus_profile_handle(nav);
    switch (key.key) {
        case Key::Escape:
            if (page == Screen::Lobby || page == Screen::JoinLobby || page == Screen::Matchmaking ||
                page == Screen::Settings)
                nav.follow(Action::ExitToMenu());
            // The keys named in this switch return even on pages that ignore them, so text they
            // carry never reaches the typing at the end.
            return;
        case Key::Backspace:
            if (form_page) rub_out(nav.form.write());
            else if (page == Screen::JoinLobby) rub_out(nav.lobby.write().code);
            return;
        case Key::Tab:
            if (form_page && (nav.form->focus == account::EMAIL || nav.form->focus == account::PASSWORD))
                nav.form.write().focus = nav.form->focus == account::EMAIL ? account::PASSWORD : account::EMAIL;
            return;
        case Key::ArrowDown:
        case Key::ArrowUp:
            if (page == Screen::Title) nav.step_focus(key.key == Key::ArrowDown ? 1 : -1);
            return;
        default: break;
    }
    if (enter(key)) {
        // A repeat is swallowed here instead of falling through, where its text could be typed.
        if (key.repeat) return;
        switch (page) {
            case Screen::Title: nav.press_focus(); break;
            case Screen::SignIn: nav.follow(Action::SignIn()); break;
            case Screen::CompleteProfile: nav.follow(Action::SaveProfile()); break;
            case Screen::Lobby: nav.follow(Action::StartGame()); break;
            case Screen::JoinLobby: nav.follow(Action::Join()); break;
            case Screen::Matchmaking: nav.follow(Action::SearchForMatch()); break;
            default: break;
        }
        return;
    }
    if (key.text.empty()) return;
    if (form_page) nav.form.write().type_text(key.text);
    else if (page == Screen::JoinLobby) nav.lobby.write().type_code(key.text);
}

}  // namespace

void set_clipboard_reader(ClipboardReader reader) { clipboard_reader() = std::move(reader); }

// Moves the focus by step through the items the menu currently offers, wrapping at both ends.
void Navigation::step_focus(int step) {
    const auto items = menu_items(*online);
    if (items.empty()) return;
    std::optional<MenuItem> start = focus->get();
    const auto has = [&](MenuItem item) { return std::find(items.begin(), items.end(), item) != items.end(); };
    // The held item may have left the menu, since the list depends on the online state. The start
    // is then the lobby item, or else matchmaking, and the step still applies, so a first press
    // lands beside that item, not on it.
    if (!start || !has(*start)) {
        if (has(MenuItem::Lobby)) start = MenuItem::Lobby;
        else if (has(MenuItem::Matchmaking)) start = MenuItem::Matchmaking;
        else return;
    }
    const auto n = static_cast<int>(items.size());
    const int at = static_cast<int>(std::find(items.begin(), items.end(), *start) - items.begin());
    // C++ keeps the sign of the dividend in %, hence the added n. With n = 4, at = 0 and step =
    // -1, the inner result is -1, then 3, and the last % leaves 3. With at = 3 and step = 1 it
    // gives 0.
    const int next_at = ((at + step) % n + n) % n;
    focus.write() = MenuFocus::of(items[static_cast<std::size_t>(next_at)]);
}

// Enter uses the focused item only if the menu still has it. Otherwise it falls back in the same
// order as step_focus, and does nothing when neither fallback is offered.
void Navigation::press_focus() {
    const auto items = menu_items(*online);
    const auto has = [&](MenuItem item) { return std::find(items.begin(), items.end(), item) != items.end(); };
    const auto held = focus->get();
    if (held && has(*held)) follow(action_of(*held));
    else if (has(MenuItem::Lobby)) follow(Action::ReturnToLobby());
    else if (has(MenuItem::Matchmaking)) follow(Action::Matchmaking());
}

void read_menu_keys(engine::MessageReader<KeyboardInput> keys, engine::Res<engine::Keys> held, Navigation navigation) {
    // Keys of the frame that changed the page never act on the new page.
    if (navigation.screen.is_changed()) {
        // Clearing consumes the messages. A bare return would leave them to be read on a later
        // frame by the new page.
        keys.clear();
        return;
    }
    // AltGr arrives as Control+Alt on some layouts: that is typing, not a paste chord.
    const bool control = held->pressed(Key::ControlLeft) || held->pressed(Key::ControlRight);
    const bool alt = held->pressed(Key::AltLeft) || held->pressed(Key::AltRight);
    // While Control is held without Alt, every other key is dropped, so a shortcut such as
    // Control+A does not type its letter.
    if (control && !alt) {
        for (const auto& key : keys.read())
            if (key.state == ButtonState::Pressed && key.key == Key::KeyV && !key.repeat) paste(navigation);
        return;
    }
    for (const auto& key : keys.read()) {
        if (key.state != ButtonState::Pressed) continue;
        // The page is read again for each message, so a change made by an earlier key in the same
        // frame counts for the next.
        const Screen page = *navigation.screen;
        if (navigation.lobby->switch_ && switch_prompt_page(page)) {
            if (key.key == Key::Escape) navigation.follow(Action::CancelSwitch());
            else if (fresh_enter(key)) navigation.follow(Action::ConfirmSwitch());
        } else if (page == Screen::Hangar) {
            hangar_key(navigation, key);
        } else if (page == Screen::MatchHistory) {
            history_key(navigation, key);
        } else {
            page_key(navigation, key);
        }
    }
}

void follow_menu_focus(engine::Res<Screen> page, engine::Res<HoveredButton> hovered,
                       engine::Query<const Action&> actions, engine::ResMut<MenuFocus> focus,
                       engine::Local<std::optional<MenuItem>> last_hovered) {
    // Arriving on the title page starts without a focused item, whatever was focused on the last
    // visit.
    if (page.is_changed() && *page == Screen::Title && focus->get()) focus.write() = MenuFocus{};
    std::optional<MenuItem> item;
    if (hovered->entity)
        if (const auto found = actions.get(*hovered->entity)) item = item_of(*found);
    // Leaving the buttons forgets the last hovered item, so returning to the same one counts as a
    // new hover.
    if (!item) {
        *last_hovered = std::nullopt;
        return;
    }
    // Only a change of hovered item moves the focus. Otherwise a pointer resting on a button would
    // pull the focus back right after an arrow key moved it.
    if (*last_hovered == item) return;
    *last_hovered = item;
    // The hovered item is remembered on other pages too, but the focus follows it only on the
    // title page.
    if (*page == Screen::Title) focus.set_if_neq(MenuFocus::of(item));
}

}  // namespace zorv_game::screen::title
