/*
 * Turns actions from the pages outside a match into page changes, edits to shared page state and
 * online jobs. Navigation::follow is the entry point: it refuses the match screen's discriminants,
 * then offers the action to one group handler after another until one claims it, with the lobby
 * handler taking whatever is left. The handlers share the online session, the current screen, the
 * typed form and the state of each page. Actions that need an account pass through ready_for,
 * which sends the player to sign in or finish a profile first. Joining, creating or searching
 * passes through enter_lobby, which may hold the change until ConfirmSwitch. Server work goes out
 * as Job values, and no reply is awaited here.
 */
#include "zorv_game/screen/title/navigation.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "zorv_game/net/install.hpp"
#include "zorv_game/net/wire.hpp"
#include "zorv_game/unicode.hpp"
#include "zorv_rules/rules/types.hpp"

namespace zorv_game::screen::title {

namespace {

using online::Job;
using online::LobbyEdit;
using V = ActionVariant;

// The function-local static is built on first use and handed out by reference, so
// set_update_starter can replace the default starter for every later Update action.
UpdateStarter& update_starter() {
    static UpdateStarter starter = [](std::string_view base_url) { return net::install::start_update(base_url); };
    return starter;
}

// name() indexes this table by the page's numeric value, so its order must follow the Screen
// enumerators; a page inserted in the middle needs its name at the same position.
constexpr std::string_view kPageNames[] = {
    "Title", "SignIn", "CompleteProfile", "Lobby", "JoinLobby", "Matchmaking",
    "Online", "Hangar", "MatchHistory", "Replay", "Settings",
};

// The discriminants left to the match screen whatever the state.
constexpr bool match_screen_action(std::uint8_t d) {
    // These numbers are tied to Action's numbering and must move with it. For example, 23 is
    // refused while 24 goes on to the handlers, and 109 and 111 are let through although their
    // neighbours are not.
    return d <= 23 || (d >= 104 && d <= 108) || d == 110 || (d >= 112 && d <= 114) || d == 141;
}

// Gives null for an index past the end, which lets handlers ignore an action whose list has since
// become shorter. The pointer refers into the vector, so it is good only until that vector
// changes.
template <class T>
const T* at(const std::vector<T>& list, std::size_t index) {
    return index < list.size() ? &list[index] : nullptr;
}

}  // namespace

// A value beyond the table yields the generic "Screen" instead of reading out of bounds.
std::string_view name(Screen page) {
    const auto i = static_cast<std::size_t>(page);
    return i < std::size(kPageNames) ? kPageNames[i] : "Screen";
}

void set_update_starter(UpdateStarter starter) { update_starter() = std::move(starter); }

// Returns the bot's id only when the selection is in the catalog, not yet owned, priced and
// affordable. With 100 coins a price of 100 passes and 101 does not; a bot without a price can't
// be bought at any balance.
std::optional<std::string> purchasable(std::optional<std::size_t> selected, std::int32_t coins,
                                       const zorv_server_api::Hangar& record) {
    if (!selected) return std::nullopt;
    const auto* bot = at(record.catalog, *selected);
    if (!bot || net::wire::HangarExt::owns(record, bot->id)) return std::nullopt;
    if (bot->price && *bot->price <= coins) return bot->id;
    return std::nullopt;
}

void Navigation::show(Screen page) { screen.write() = page; }

void Navigation::clear_notice() { online.write().notice.reset(); }

// Handlers use this to avoid starting a second request while one is outstanding. It is a check
// made by the caller, not a limit inside send: loads such as LoadHangar go out without asking it.
bool Navigation::free_to_send() const { return online->in_flight == 0; }

// An out-of-range value becomes 0 and is not clamped: 127 is kept, but 128 or -129 gives 0. Write
// access to the mixer is taken only when the level really differs.
void Navigation::set_level(std::int8_t audio::Mixer::*level, std::int32_t value) {
    const bool fits = value >= std::numeric_limits<std::int8_t>::min() && value <= std::numeric_limits<std::int8_t>::max();
    const auto next_level = static_cast<std::int8_t>(fits ? value : 0);
    if ((*mixer).*level != next_level) mixer.write().*level = next_level;
}

// Returns true when both account and profile are present. Otherwise it remembers what the player
// wanted in next, opens the page for the first missing piece, and returns false so that the caller
// stops there.
bool Navigation::ready_for(online::Intent intent) {
    if (online->account_id && online->profile) return true;
    next.write().intent = intent;
    clear_notice();
    show(online->account_id ? Screen::CompleteProfile : Screen::SignIn);
    return false;
}

void Navigation::open_matchmaking() {
    auto& page = matchmaking.write();
    // Coming from the Online page keeps the chosen playlist; from any other page the choice starts
    // empty. The test has to run before show() below changes the screen.
    if (*screen != Screen::Online) page.chosen_playlist.reset();
    page.squad_editor_open = false;
    auto& session = online.write();
    session.notice.reset();
    session.match_link.reset();
    session.send(Job{Job::LoadPlaylists{}});
    session.send(Job{Job::LoadHangar{}});
    show(Screen::Matchmaking);
}

// May run twice for one change. An unconfirmed call that would abandon a lobby worth keeping only
// stores the change and returns; ConfirmSwitch then calls again with confirmed set, which skips
// the question.
void Navigation::enter_lobby(lobby::Switch change, bool confirmed) {
    bool leaving = confirmed;
    if (const auto* current = online->current_lobby()) {
        // A lobby needs confirmation if its match is in progress or if the player is not its lone
        // host. A lobby hosted alone with no match running is given up without asking. The profile
        // is dereferenced here, so a current lobby implies a loaded profile.
        const bool stay = current->status == "match_in_progress" ||
                          !net::wire::LobbyExt::hosted_alone(*current, online->profile->id);
        if (!confirmed && stay) {
            lobby.write().switch_ = std::move(change);
            return;
        }
        leaving = true;
    }
    // The old lobby's local state is cleared before change.enter runs, so the new lobby starts
    // from an empty link, no pending flag and no seat being edited. Whether something is being
    // left is passed on through leaving.
    auto& session = online.write();
    session.notice.reset();
    session.lobby_link.reset();
    session.lobby.reset();
    session.lobby_pending = false;
    lobby.write().editing.reset();
    change.enter(session, screen.write(), leaving);
}

// Picks one of three jobs: ExitLobby when asked to exit, otherwise CloseLobby for the host and
// LeaveLobby for anyone else.
void Navigation::leave_lobby(bool exit_lobby) {
    auto& session = online.write();
    if (const auto* current = session.current_lobby()) {
        std::string id = current->id;
        if (exit_lobby) session.send(Job{Job::ExitLobby{std::move(id)}});
        else if (current->hostProfileId == session.profile->id) session.send(Job{Job::CloseLobby{std::move(id)}});
        else session.send(Job{Job::LeaveLobby{std::move(id)}});
    }
    // The local lobby state goes at once, without waiting for the server's answer, and also when
    // there was no current lobby to send a job about.
    session.lobby_link.reset();
    session.lobby.reset();
    session.lobby_pending = false;
    session.notice.reset();
    lobby.write().editing.reset();
}

// Ends a squad draft that was started for a lobby seat. The remembered seat and the draft are
// dropped whatever the outcome; true means the lobby page is open again with that seat being
// edited, false that no seat was waiting or the lobby is gone.
bool Navigation::back_to_seat() {
    auto& page = hangar.write();
    const auto seat = std::exchange(page.for_seat, std::nullopt);
    page.draft.reset();
    if (!seat || !online->current_lobby()) return false;
    lobby.write().editing = seat;
    show(Screen::Lobby);
    return true;
}

void Navigation::show_hangar_page(hangar::Page page) {
    auto& state = hangar.write();
    state.page = page;
    state.menu.reset();
    // The squad name takes the focus only on the Squads page with a draft open; in every other
    // case typing goes to the handle.
    form.write().focus = page == hangar::Page::Squads && state.draft ? account::SQUAD_NAME : account::HANDLE;
}

// Leaves through the ordinary ExitToMenu action after sending the job, so the cleanup for the
// current page, such as dropping the match link on Online, happens here too.
void Navigation::surrender(std::string match_id) {
    online.write().send(Job{Job::Surrender{std::move(match_id)}});
    follow(Action::ExitToMenu());
}

// Each page first drops the state that should not outlive it. Cases that break end at the title,
// while Hangar and Replay return early because they go back to another page.
bool Navigation::exit_to_menu() {
    switch (*screen) {
        case Screen::SignIn:
        case Screen::CompleteProfile: next.write().intent.reset(); break;
        case Screen::Lobby: lobby.write().editing.reset(); break;
        case Screen::JoinLobby: clear_notice(); break;
        case Screen::Matchmaking: matchmaking.write().squad_editor_open = false; break;
        case Screen::Online: online.write().match_link.reset(); break;
        // When back_to_seat succeeds it has already opened the lobby, so showing Lobby again
        // changes nothing; when it fails the player goes to the title.
        case Screen::Hangar: show(back_to_seat() ? Screen::Lobby : Screen::Title); return true;
        case Screen::Replay: show(Screen::MatchHistory); return true;
        case Screen::MatchHistory:
        case Screen::Title:
        case Screen::Settings: break;
    }
    show(Screen::Title);
    return true;
}

// Null means no hangar is held, and handlers treat that as nothing to act on. The pointer refers
// into the online session, so it must not be kept beyond the current action.
const zorv_server_api::Hangar* Navigation::hangar_record() const {
    return online->hangar ? &*online->hangar : nullptr;
}

const zorv_server_api::Profile* Navigation::own_profile() const {
    return online->profile ? &*online->profile : nullptr;
}

// An empty optional means "not my action" and passes it on, while true or false is a final answer.
// follow_lobby must stay last because its default case treats every remaining action as a settings
// edit. False tells the caller the action was not taken here.
bool Navigation::follow(const Action& action) {
    if (match_screen_action(action.discriminant())) return false;
    if (const auto followed = follow_account(action)) return *followed;
    if (const auto followed = follow_play(action)) return *followed;
    if (const auto followed = follow_hangar(action)) return *followed;
    if (const auto followed = follow_squads(action)) return *followed;
    if (const auto followed = follow_menus(action)) return *followed;
    return follow_lobby(action);
}

// The sign-in and profile pages, and the update.
std::optional<bool> Navigation::follow_account(const Action& action) {
    const auto* record = hangar_record();
    switch (action.variant) {
        case V::Focus: form.write().focus = static_cast<std::uint8_t>(action.index()); break;
        case V::SignIn:
        case V::CreateAccount: {
            // A blank email, an empty password or an outstanding request makes this do nothing,
            // yet the action still counts as followed and returns true.
            if (account::trimmed_email(*form).empty() || form->password.empty() || !free_to_send()) break;
            clear_notice();
            online.write().send(action.variant == V::SignIn ? form->sign_in() : form->register_());
            break;
        }
        case V::PickPrimary: form.write().primary = action.index(); break;
        case V::PickSecondary: form.write().secondary = action.index(); break;
        case V::PickAvatarBot:
            // The form stores the bot's id and not its position, so the choice does not depend on
            // the catalog's order. Without a record or with a bad index the earlier choice stays.
            if (record)
                if (const auto* bot = at(record->catalog, action.index())) form.write().avatar_bot = bot->id;
            break;
        case V::PickAvatarMap: form.write().avatar_map = static_cast<std::uint8_t>(action.index()); break;
        case V::SaveProfile:
            if (account::characters(form->handle) >= 2 && free_to_send()) {
                clear_notice();
                online.write().send(form->create_profile());
            }
            break;
        case V::SignOut: {
            // Sent even while another request is in flight, unlike SignIn and SaveProfile.
            online.write().send(Job{Job::SignOut{}});
            clear_notice();
            next.write().intent.reset();
            // A signed-out machine keeps no password to sign back in with.
            form.write().password = auth_api::Secret{};
            show(Screen::SignIn);
            break;
        }
        case V::Update:
            // The game quits only once the updater reports that it started; otherwise it keeps
            // running and shows the notice.
            if (update_starter()(online->client->base_url())) follow(Action::Quit());
            else online.write().notice = "The update could not start.";
            break;
        default: return std::nullopt;
    }
    return true;
}

// Matchmaking, the way into and out of lobbies, and the tutorial.
std::optional<bool> Navigation::follow_play(const Action& action) {
    const auto* profile = own_profile();
    switch (action.variant) {
        case V::Restart: {
            // Restart belongs to this handler only on the Online page; elsewhere false leaves it
            // to others.
            if (*screen != Screen::Online) return false;
            if (free_to_send() && online->match_link) online.write().start_tutorial();
            break;
        }
        case V::Matchmaking:
            if (ready_for(online::Intent{online::Intent::Matchmaking{}})) open_matchmaking();
            break;
        case V::PickPlaylist: {
            // The playlist is fixed while a search runs, so the action is refused with false
            // instead of being quietly swallowed.
            if (online->search_playlist) return false;
            if (!online->playlists) break;
            const auto* playlist = at(*online->playlists, action.index());
            if (!playlist) break;
            auto& page = matchmaking.write();
            page.chosen_playlist = playlist->id;
            page.squad_editor_open = false;
            clear_notice();
            break;
        }
        case V::EditPlaylistSquad: {
            if (online->search_playlist) return false;
            auto& page = matchmaking.write();
            page.squad_editor_open = !page.squad_editor_open;
            // The hangar is requested on opening only; closing the editor sends nothing.
            if (page.squad_editor_open) online.write().send(Job{Job::LoadHangar{}});
            break;
        }
        case V::SearchForMatch: {
            const auto* playlist = matchmaking->playlist(*online);
            if (!playlist || online->search_playlist) break;
            std::string id = playlist->id;
            matchmaking.write().squad_editor_open = false;
            // A search goes through enter_lobby like a create or a join, so it too may wait for
            // confirmation. The Switch carries its own copy of the playlist id for that reason.
            enter_lobby(lobby::Switch{lobby::Switch::Search{std::move(id), matchmaking->chosen_squad}}, false);
            break;
        }
        case V::CancelSearch: online.write().stop_search(); break;
        case V::PlayAgainstAI: online.write().play_against_ai(); break;
        case V::CreateLobby:
            if (ready_for(online::Intent{online::Intent::CreateLobby{}})) enter_lobby(lobby::Switch{lobby::Switch::Create{}}, false);
            break;
        case V::JoinLobby:
            if (ready_for(online::Intent{online::Intent::JoinLobby{}})) {
                lobby.write().code.clear();
                clear_notice();
                show(Screen::JoinLobby);
            }
            break;
        case V::Join: {
            const std::string code = lobby->code;
            // Only a code of exactly six bytes is acted on; five or seven do nothing.
            if (code.size() != 6 || !free_to_send()) break;
            const auto* current = online->current_lobby();
            // Typing the code of the lobby the player is already in returns to it, where
            // enter_lobby would first have given it up.
            if (current && current->code == code) follow(Action::ReturnToLobby());
            else enter_lobby(lobby::Switch{lobby::Switch::Join{code}}, false);
            break;
        }
        case V::ConfirmSwitch:
            // The stored change is taken out before it is used, so a second confirmation finds
            // nothing and has no effect.
            if (auto change = std::exchange(lobby.write().switch_, std::nullopt)) enter_lobby(std::move(*change), true);
            break;
        case V::CancelSwitch: lobby.write().switch_.reset(); break;
        case V::LeaveLobby:
            leave_lobby(false);
            show(Screen::Title);
            break;
        case V::ExitLobby:
            leave_lobby(true);
            online.write().match_link.reset();
            show(Screen::Title);
            break;
        case V::ReturnToLobby: {
            const auto* current = online->current_lobby();
            if (!current) break;
            // With a match under way the job loads it and this handler leaves the page as it is.
            // On the Online page the player is already at the match, so the action goes on to the
            // lobby page instead.
            if (net::wire::LobbyExt::in_match(*current) && current->matchId && *screen != Screen::Online) {
                online.write().send(Job{Job::LoadMatch{*current->matchId}});
                break;
            }
            const bool away = std::any_of(current->seats.begin(), current->seats.end(), [&](const auto& seat) {
                return seat.controllerProfileId == profile->id && seat.away;
            });
            // The server is told of the return when coming from the Online page, or when the lobby
            // is open and the player's own seat is marked away. From the title with an open lobby
            // and a seat not away, only the page changes.
            if (*screen == Screen::Online || (current->status == "open" && away)) lobby_job(LobbyEdit::ReturnToLobby{});
            show(Screen::Lobby);
            break;
        }
        case V::Tutorial:
            if (ready_for(online::Intent{online::Intent::Tutorial{}}) && free_to_send()) online.write().start_tutorial();
            break;
        default: return std::nullopt;
    }
    return true;
}

// The hangar's robots: its pages, sorting, purchases and the profile it edits.
std::optional<bool> Navigation::follow_hangar(const Action& action) {
    const auto* record = hangar_record();
    const auto* profile = own_profile();
    switch (action.variant) {
        case V::Hangar: {
            // Fills the form from the online state first, then resets every leftover of an earlier
            // visit, so the page opens with no draft, purchase prompt or delete prompt.
            hangar::load_profile(form.write(), *online);
            show_hangar_page(hangar::Page::Bots);
            auto& page = hangar.write();
            page.draft.reset();
            page.editing_squad.reset();
            page.purchase.reset();
            page.celebration.reset();
            // Opening the hangar forgets any seat, which is why NewSquadForSeat sets for_seat only
            // after following this action.
            page.for_seat.reset();
            page.deleting_squad.reset();
            page.editing_squads = false;
            page.choosing_default = false;
            clear_notice();
            online.write().send(Job{Job::LoadHangar{}});
            show(Screen::Hangar);
            break;
        }
        case V::HangarBot: {
            auto& page = hangar.write();
            // The selection changes for any bot, since BuyBot reads it, but only an owned bot is
            // also offered to the squad draft.
            page.selected = action.index();
            if (!record) break;
            const auto* bot = at(record->catalog, action.index());
            if (bot && net::wire::HangarExt::owns(*record, bot->id)) page.add_to_draft(bot->id);
            break;
        }
        case V::HangarPage: show_hangar_page(action.page()); break;
        case V::ToggleHangarMenu: {
            auto& menu = hangar.write().menu;
            // Choosing the open menu closes it; choosing another one switches to it.
            menu = menu == action.menu() ? std::nullopt : std::optional(action.menu());
            break;
        }
        case V::SortHangarBy:
        case V::OrderHangar: {
            auto& sort = hangar.write().sort;
            if (action.variant == V::SortHangarBy) sort.key = action.sort_key();
            else sort.highest_first = action.flag();
            device::Device::update(sort);
            break;
        }
        // Rating value and comparison form one filter: this action changes the comparison and
        // passes the current value along, and the next one does the reverse.
        case V::MatchHangarRating: hangar.write().filter_by(hangar->rating, action.rating_filter(), record); break;
        case V::FilterHangarRating: hangar.write().filter_by(action.value(), hangar->rating_filter, record); break;
        case V::BuyBot: {
            if (!record) break;
            // A missing profile counts as 0 coins. Nothing is bought yet: the id is only put up
            // for ConfirmPurchase, which sends the job.
            auto bot = purchasable(hangar->selected, profile ? profile->coins : 0, *record);
            if (!bot) break;
            hangar.write().purchase = std::move(bot);
            clear_notice();
            break;
        }
        case V::ConfirmPurchase:
            if (hangar->purchase && free_to_send() && profile) {
                clear_notice();
                online.write().send(Job{Job::PurchaseBot{profile->id, *hangar->purchase}});
            }
            break;
        case V::CancelPurchase:
            hangar.write().purchase.reset();
            clear_notice();
            break;
        case V::DismissUnlock: hangar.write().celebration.reset(); break;
        case V::SaveHangar:
            if (hangar::can_save_profile(*form, *online)) {
                clear_notice();
                // An avatar map of 4 or more falls back to 0 before the cast, so 3 stays 3 and 4
                // becomes 0, and the enum holds only values from 0 to 3.
                const auto map = static_cast<zorv_rules::rules::Map>(form->avatar_map < 4 ? form->avatar_map : 0);
                online.write().send(Job{Job::UpdateProfile{
                    profile->id, form->handle, std::string(account::primary_id(form->primary)),
                    std::string(account::secondary_id(form->secondary)), form->avatar_bot,
                    std::string(zorv_rules::rules::wire_name(map))}});
            }
            break;
        default: return std::nullopt;
    }
    return true;
}

// The hangar's squads: drafting, naming, deleting and the default.
std::optional<bool> Navigation::follow_squads(const Action& action) {
    const auto* record = hangar_record();
    const auto* profile = own_profile();
    switch (action.variant) {
        case V::NewSquad: {
            show_hangar_page(hangar::Page::Squads);
            auto& page = hangar.write();
            page.draft.emplace();
            // With no squad being edited, CreateSquad makes a new squad; ReviseSquad sets the id
            // so that the same action updates the existing one.
            page.editing_squad.reset();
            page.choosing_default = false;
            auto& typed = form.write();
            typed.squad_name.clear();
            // Set explicitly because show_hangar_page ran before the draft existed and may have
            // put the focus on the handle.
            typed.focus = account::SQUAD_NAME;
            clear_notice();
            break;
        }
        case V::CreateSquad: {
            // A squad is sent only with exactly three bots in the draft.
            if (!hangar->draft || hangar->draft->size() != 3 || !free_to_send() || !profile) break;
            const std::string_view trimmed = unicode::trim(form->squad_name);
            std::optional<std::string> squad_name;
            // A name of nothing but blanks is sent as no name at all, and "  Red " is sent as
            // "Red".
            if (!trimmed.empty()) squad_name = std::string(trimmed);
            clear_notice();
            if (hangar->editing_squad)
                online.write().send(Job{Job::UpdateSquad{profile->id, *hangar->editing_squad, *hangar->draft,
                                                         std::move(squad_name)}});
            else
                online.write().send(Job{Job::CreateSquad{profile->id, *hangar->draft, std::move(squad_name)}});
            break;
        }
        case V::ClearDraftSlot: hangar.write().clear_draft_slot(action.index()); break;
        case V::EditSquads: {
            auto& page = hangar.write();
            page.editing_squads = !page.editing_squads;
            page.choosing_default = false;
            clear_notice();
            break;
        }
        case V::ReviseSquad: {
            const auto* squad = record ? at(record->squads, action.index()) : nullptr;
            if (!squad) break;
            auto& page = hangar.write();
            page.draft = squad->botDefinitionIds;
            page.editing_squad = squad->id;
            auto& typed = form.write();
            typed.squad_name = squad->name;
            typed.focus = account::SQUAD_NAME;
            clear_notice();
            break;
        }
        case V::DeleteSquad: {
            // The last squad can't be deleted: with one squad this does nothing, with two it goes
            // on to ask.
            if (!record || record->squads.size() < 2) break;
            const auto* squad = at(record->squads, action.index());
            if (!squad) break;
            hangar.write().deleting_squad = squad->id;
            clear_notice();
            break;
        }
        case V::ConfirmDelete:
            // While another request is outstanding the prompt stays up for a later try. Once the
            // job is sent, the id is cleared and the prompt closes.
            if (hangar->deleting_squad && free_to_send() && profile) {
                clear_notice();
                online.write().send(Job{Job::DeleteSquad{profile->id, *hangar->deleting_squad}});
                hangar.write().deleting_squad.reset();
            }
            break;
        case V::CancelDelete:
            hangar.write().deleting_squad.reset();
            clear_notice();
            break;
        case V::ChangeDefault:
            hangar.write().choosing_default = !hangar->choosing_default;
            clear_notice();
            break;
        case V::MakeDefault: {
            const auto* squad = record ? at(record->squads, action.index()) : nullptr;
            if (!squad || !free_to_send() || !profile) break;
            online.write().send(Job{Job::MakeDefaultSquad{profile->id, squad->id}});
            hangar.write().choosing_default = false;
            break;
        }
        case V::CancelSquad: {
            auto& page = hangar.write();
            page.draft.reset();
            page.editing_squad.reset();
            form.write().focus = account::HANDLE;
            clear_notice();
            // Returns to the lobby if the draft was begun for a seat there; otherwise it does
            // nothing more and the hangar stays open, so the result is not needed.
            back_to_seat();
            break;
        }
        default: return std::nullopt;
    }
    return true;
}

// The settings and history pages, the sound levels and leaving.
std::optional<bool> Navigation::follow_menus(const Action& action) {
    switch (action.variant) {
        case V::Settings:
            clear_notice();
            show(Screen::Settings);
            break;
        case V::ToggleShowTutorial: toggle_show_tutorial(); break;
        case V::PickDefaultDifficulty:
            // The index is capped at 2, so 1 stays 1 and 7 becomes 2. The empty second argument
            // says that no squad default was picked.
            save_ai_defaults(static_cast<std::uint8_t>(std::min<std::size_t>(action.index(), 2)), std::nullopt);
            break;
        case V::PickDefaultSquad: save_ai_defaults(std::nullopt, action.flag() ? 1 : 0); break;
        case V::ToggleAutoplay: {
            auto& shown = demo.write();
            shown.switched_on = !shown.switched_on;
            device::Device::update(shown.switched_on);
            break;
        }
        case V::ToggleBoardLabels: labels.write().toggle(); break;
        case V::MatchHistory:
            clear_notice();
            // The history is opened with both the online session and the saved replays before its
            // page is shown.
            history.write().open(online.write(), saved.write());
            show(Screen::MatchHistory);
            break;
        case V::RetryHistory: history.write().read_more(online.write()); break;
        case V::HistoryTab: history.write().show(action.tab()); break;
        case V::WatchReplay: history.write().watch_recent(action.index()); break;
        case V::SaveReplay: history.write().save_recent(saved.write(), action.index()); break;
        case V::WatchSaved: history.write().open_saved(saved.write(), action.index()); break;
        case V::DeleteSaved: history.write().ask_delete(*saved, action.index()); break;
        case V::ConfirmDeleteSaved: history.write().confirm_delete(saved.write()); break;
        case V::CancelDeleteSaved: history.write().deleting.reset(); break;
        // Quitting only writes an exit message, so the handler still returns normally afterwards.
        case V::Quit: exit.write(engine::AppExit::success()); break;
        case V::ExitToMenu: exit_to_menu(); break;
        case V::SetMusic: set_level(&audio::Mixer::music, action.value()); break;
        case V::SetEffects: set_level(&audio::Mixer::effects, action.value()); break;
        default: return std::nullopt;
    }
    return true;
}

// The lobby page: its seats, squads, panels and settings; any other settings edit.
bool Navigation::follow_lobby(const Action& action) {
    const auto* record = hangar_record();
    const auto* profile = own_profile();
    switch (action.variant) {
        case V::EditSquad: {
            std::optional<std::string> seat;
            if (const auto* current = online->current_lobby())
                if (const auto* found = at(current->seats, action.index())) seat = found->id;
            auto& editing = lobby.write().editing;
            // Picking the seat already being edited closes the editor, and so does an index with
            // no seat or having no lobby, since seat is then empty.
            editing = seat && editing == seat ? std::nullopt : seat;
            if (editing) online.write().send(Job{Job::LoadHangar{}});
            break;
        }
        case V::PickSquad: {
            std::optional<std::string> squad;
            if (record)
                if (const auto* found = at(record->squads, action.index())) squad = found->id;
            // The same action serves two pages. In matchmaking a bad index leaves the editor open
            // and the choice unchanged; in the lobby the editor closes either way, and a job goes
            // out only if both seat and squad are known.
            if (*screen == Screen::Matchmaking) {
                if (!squad) break;
                auto& page = matchmaking.write();
                page.chosen_squad = std::move(squad);
                page.squad_editor_open = false;
                break;
            }
            auto seat = std::exchange(lobby.write().editing, std::nullopt);
            if (seat && squad) lobby_job(LobbyEdit::SetSeatSquad{{}, std::move(*seat), std::move(*squad)});
            break;
        }
        case V::NewSquadForSeat: {
            if (!lobby->editing) break;
            const std::string seat = *lobby->editing;
            // The order matters: Hangar clears the draft and for_seat, NewSquad then starts the
            // draft, and the seat is recorded last so that neither step wipes it. back_to_seat
            // later uses it to return.
            follow(Action::Hangar());
            follow(Action::NewSquad());
            hangar.write().for_seat = seat;
            break;
        }
        case V::RandomSquadForSeat:
            if (lobby->editing) lobby_job(LobbyEdit::SetSeatRandomSquad{{}, *lobby->editing});
            break;
        case V::PickDifficulty:
            if (lobby->editing)
                lobby_job(LobbyEdit::SetSeatDifficulty{
                    {}, *lobby->editing, static_cast<online::AiDifficulty>(std::min<std::size_t>(action.index(), 2))});
            break;
        case V::AddHost: {
            // Only hostPlaying is filled in, so the update asks for this one change.
            auto update = std::make_unique<zorv_server_api::LobbyUpdate>();
            update->hostPlaying = true;
            lobby_job(LobbyEdit::UpdateSettings{{}, std::move(update)});
            break;
        }
        case V::AddGuest: lobby_job(LobbyEdit::AddSeat{{}, "guest"}); break;
        case V::AddAi: lobby_job(LobbyEdit::AddSeat{{}, "ai"}); break;
        case V::CopyCode: {
            const auto* current = online->current_lobby();
            if (!current) break;
            const std::string code = current->code;
            // Remembers the copied code only if the clipboard took it; a failed copy clears an
            // earlier mark.
            lobby.write().copied = lobby::copy_to_clipboard(code) ? std::optional(code) : std::nullopt;
            break;
        }
        case V::ToggleLobbyPanel: {
            // Matchmaking keeps its own panel state in preview_state, so toggling a panel there
            // leaves the real lobby page untouched.
            auto& panel = *screen == Screen::Matchmaking ? matchmaking.write().preview_state.panel : lobby.write().panel;
            const auto chosen = static_cast<lobby::LobbyPanel>(action.index());
            panel = panel == chosen ? std::nullopt : std::optional(chosen);
            break;
        }
        case V::RemoveSeat: {
            const auto* current = online->current_lobby();
            if (!current) break;
            if (const auto* seat = at(current->seats, action.index())) lobby_job(LobbyEdit::RemoveSeat{{}, seat->id});
            break;
        }
        case V::StartGame: {
            const auto* current = online->current_lobby();
            // Starting needs a current lobby, can_start for this player's view of it, and no
            // request in flight; otherwise nothing is sent.
            if (current && lobby::View{*current, profile->id}.can_start() && free_to_send())
                online.write().send(Job{Job::StartLobbyMatch{current->id}});
            break;
        }
        case V::ToggleSection: {
            auto& sections = *screen == Screen::Matchmaking ? matchmaking.write().preview_state : lobby.write();
            sections.toggle(static_cast<std::uint8_t>(action.index()));
            break;
        }
        case V::SaveSettings:
            // Only one settings file operation may run at a time, so a waiting request or a
            // running task makes this return false.
            if (files->request || files->task) return false;
            save_settings(action.settings_kind());
            break;
        // Each axis is passed as a flag and a value, and false with 0 marks the axis that was not
        // changed.
        case V::SetColumns: resize(true, action.value(), false, 0); break;
        case V::SetRows: resize(false, 0, true, action.value()); break;
        case V::PickMap: pick_map(action.map_choice()); break;
        case V::PickGameMode: pick_mode(action.mode_choice()); break;
        case V::LoadSettings: {
            if (files->request || files->task) return false;
            // The page is marked busy and its old report cleared before the request is posted; the
            // file work itself is not done here.
            auto& page = lobby.write();
            page.file_busy = true;
            page.report.reset();
            files.write().request = files::Request{std::nullopt, action.settings_kind()};
            break;
        }
        // MapDefaults, SetScore, ToggleRespawns to ToggleCreatureKind and ModeDefaults.
        default: change_settings(edit_for(action)); break;

    }
    return true;
}

}  // namespace zorv_game::screen::title
