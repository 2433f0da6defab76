#pragma once
// The menu dispatcher: every clicked, keyed or slid action goes through `Navigation::follow`
// first, which carries out the menus' share and reports the rest for the match screen.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app.hpp"
#include "engine/messages.hpp"
#include "engine/system.hpp"
#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/core/mixer.hpp"
#include "zorv_game/screen/match/demo.hpp"
#include "zorv_game/screen/core/device.hpp"
#include "zorv_game/screen/files/settings_files.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"
#include "zorv_game/screen/history/history.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_game/screen/matchmaking/matchmaking.hpp"
#include "zorv_game/screen/sync/next.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/saved/saved_matches.hpp"
#include "zorv_game/screen/core/screen.hpp"

namespace zorv_game::screen::title {

// Starts the program's update from the server address; the one at start-up downloads and
// verifies the installer. Tests put their own in place.
using UpdateStarter = std::function<bool(std::string_view base_url)>;
void set_update_starter(UpdateStarter starter);

// A lobby edit without its lobby id, which `lobby_job` fills in.
template <class E>
concept LobbyEditKind = requires(E edit) { edit.lobby_id; };

struct Navigation {
    using Params = engine::Params<
        engine::ResMut<Screen>, engine::ResMut<lobby::Lobby>, engine::ResMut<account::Form>,
        engine::ResMut<hangar::Hangar>, engine::ResMut<history::History>, engine::ResMut<saved::SavedMatches>,
        engine::ResMut<online::Online>, engine::ResMut<online::Next>, engine::ResMut<audio::Mixer>,
        engine::ResMut<MenuFocus>, engine::ResMut<demo::Demo>, engine::ResMut<device::BoardLabels>,
        engine::ResMut<files::SettingsFiles>, engine::ResMut<matchmaking::Matchmaking>,
        engine::MessageWriter<engine::AppExit>>;
    engine::ResMut<Screen> screen;
    engine::ResMut<lobby::Lobby> lobby;
    engine::ResMut<account::Form> form;
    engine::ResMut<hangar::Hangar> hangar;
    engine::ResMut<history::History> history;
    engine::ResMut<saved::SavedMatches> saved;
    engine::ResMut<online::Online> online;
    engine::ResMut<online::Next> next;
    engine::ResMut<audio::Mixer> mixer;
    engine::ResMut<MenuFocus> focus;
    engine::ResMut<demo::Demo> demo;
    engine::ResMut<device::BoardLabels> labels;
    engine::ResMut<files::SettingsFiles> files;
    engine::ResMut<matchmaking::Matchmaking> matchmaking;
    engine::MessageWriter<engine::AppExit> exit;

    // True when the action belongs to the menus, whatever its effect; false for the match screen.
    bool follow(const Action& action);

    // True when signed in with a profile; otherwise parks the intent and shows the page that
    // gets the player there.
    bool ready_for(online::Intent intent);
    void open_matchmaking();
    // Enters, leaving the current lobby when needed, or parks the switch for confirmation.
    void enter_lobby(lobby::Switch change, bool confirmed);
    void leave_lobby(bool exit_lobby);
    // Ends a squad edit started for a lobby seat; true when it returned to the lobby page.
    bool back_to_seat();
    template <LobbyEditKind E>
    void lobby_job(E edit);
    void show_hangar_page(hangar::Page page);
    void surrender(std::string match_id);

    // The main menu's keyboard focus: moved with wrap-around over the shown items, and pressed.
    void step_focus(int step);
    void press_focus();

    // The settings page's profile choices: the difficulty or the squad choice picked (the other
    // kept), stored in the session's profile copy and sent when it changes.
    void save_ai_defaults(std::optional<std::uint8_t> difficulty, std::optional<std::uint8_t> squad);
    void toggle_show_tutorial();

    // The lobby settings edits: each changes the session's lobby copy at once and sends the
    // changed keys, or changes and sends nothing.
    using Edit = std::function<std::optional<zorv_server_api::LobbyUpdate>(zorv_server_api::Lobby&)>;
    void change_settings(const Edit& edit);
    void resize(bool set_width, std::int32_t width, bool set_height, std::int32_t height);
    void pick_map(zorv_rules::rules::MapChoice choice);
    void pick_mode(zorv_rules::rules::ModeChoice choice);
    // The edit of a settings action, for the actions change_settings takes.
    static Edit edit_for(const Action& action);

    // Settings files: the save request of the lobby's map or mode settings, and a picked file
    // applied to the lobby the player hosts.
    void save_settings(zorv_rules::rules::SettingsFileKind kind);
    void load_settings(zorv_rules::rules::SettingsFileKind kind, const std::filesystem::path& path,
                       std::string_view text);

private:
    // `follow` by page: each takes the actions of its own page and leaves the others (nullopt);
    // the lobby page's takes whatever is left, every other settings edit among it.
    std::optional<bool> follow_account(const Action& action);
    std::optional<bool> follow_play(const Action& action);
    std::optional<bool> follow_hangar(const Action& action);
    std::optional<bool> follow_squads(const Action& action);
    std::optional<bool> follow_menus(const Action& action);
    bool follow_lobby(const Action& action);
    // The session's hangar record and profile, when it has them.
    const zorv_server_api::Hangar* hangar_record() const;
    const zorv_server_api::Profile* own_profile() const;

    void send_update(zorv_server_api::LobbyUpdate update);
    void show(Screen page);
    void clear_notice();
    bool free_to_send() const;
    bool exit_to_menu();
    void set_level(std::int8_t audio::Mixer::*level, std::int32_t value);
};

// The catalog robot that may be bought: selected, not owned, priced within the coins.
template <LobbyEditKind E>
void Navigation::lobby_job(E edit) {
    const auto* current = online->current_lobby();
    if (!current) return;
    edit.lobby_id = current->id;
    clear_notice();
    online.write().send(online::Job{online::Job::EditLobby{online::LobbyEdit{std::move(edit)}}});
}

// Polls the running settings-file dialog once a frame and reports its outcome.
void receive_settings_file(Navigation navigation);

std::optional<std::string> purchasable(std::optional<std::size_t> selected, std::int32_t coins,
                                       const zorv_server_api::Hangar& record);

}  // namespace zorv_game::screen::title
