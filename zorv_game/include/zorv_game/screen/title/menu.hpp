#pragma once
// The menu pages: a snapshot of everything the shown page depends on, rebuilt from scratch when
// it differs; the main menu; the swap between the title scene and the match screen; and the
// menu keys with the main menu's keyboard focus.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/commands.hpp"
#include "engine/input.hpp"
#include "engine/messages.hpp"
#include "engine/query.hpp"
#include "engine/system.hpp"
#include "engine/ui.hpp"
#include "engine/window_plugin.hpp"
#include "zorv_game/screen/board/pointer.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/title/navigation.hpp"
#include "zorv_game/screen/title/board_art.hpp"
#include "zorv_game/screen/title/scene.hpp"

namespace zorv_game::screen::title {

struct MenuView {
    Screen page = Screen::Title;
    std::string code;
    std::vector<std::uint8_t> open_sections;
    std::optional<std::string> copied_code;
    std::optional<std::string> picker_seat;
    std::optional<files::Report> file_report;
    std::optional<lobby::Switch> switch_;
    bool file_dialog_open = false;
    std::optional<std::uint8_t> panel;
    std::optional<account::Form> form;
    hangar::Hangar hangar;
    std::optional<zorv_server_api::Hangar> hangar_record;
    std::optional<zorv_server_api::Lobby> lobby;
    std::optional<std::string> profile_id;
    std::optional<std::string> notice;
    bool busy = false;
    bool tutorial_starting = false;
    bool show_tutorial = true;
    std::optional<std::pair<std::uint8_t, std::uint8_t>> ai_defaults;  // difficulty, squad choice
    bool autoplay = false;
    bool board_labels = false;
    bool ready = false;
    std::optional<MenuItem> focused;
    std::optional<std::string> update;
    std::optional<std::pair<std::int8_t, std::int8_t>> volumes;  // music, effects
    std::optional<history::HistoryView> history;
    std::optional<matchmaking::MatchmakingView> matchmaking;
    friend bool operator==(const MenuView&, const MenuView&) = default;
};

// What the snapshot is gathered from.
struct MenuSources {
    Screen page;
    const lobby::Lobby& lobby;
    const account::Form& form;
    const online::Online& online;
    const device::BoardLabels& labels;
    const hangar::Hangar& hangar;
    const history::History& history;
    const audio::Mixer& mixer;
    const MenuFocus& focus;
    const demo::Demo& demo;
    const saved::SavedMatches& saved;
    const matchmaking::Matchmaking& matchmaking;
};
MenuView menu_view(const MenuSources& from);

// The main menu's items in display order; empty until the first resume attempt has ended.
std::vector<MenuItem> menu_items(const online::Online& online);
std::string_view label(MenuItem item);
Action action_of(MenuItem item);
std::optional<MenuItem> item_of(const Action& action);
std::string_view caption(Screen page);
engine::ui::Node host_layout(Screen page);

// The Title page's content: the main menu, or the pending lobby switch, in a scrolling column.
void title_page(engine::ChildSpawner& host, const MenuView& view, const online::Online& online);
engine::Entity main_menu(engine::ChildSpawner& parent, const online::Online& online, std::optional<MenuItem> focused);
engine::Entity menu_button(engine::ChildSpawner& parent, std::string_view label, MenuItem item,
                           std::optional<MenuItem> focused, float height);
engine::Entity lobby_button(engine::ChildSpawner& parent, const zorv_server_api::Lobby& record,
                            std::optional<MenuItem> focused);

void refresh_menu(engine::Commands commands, engine::Res<Screen> page, engine::Res<lobby::Lobby> lobby,
                  engine::Res<account::Form> form, engine::Res<online::Online> online,
                  engine::Res<device::BoardLabels> labels, engine::Res<hangar::Hangar> hangar,
                  engine::Res<history::History> history, engine::Res<Sprites> sprites, engine::Res<audio::Mixer> mixer,
                  engine::Res<MenuFocus> focus, engine::Res<demo::Demo> demo, engine::Res<saved::SavedMatches> saved,
                  engine::Res<matchmaking::Matchmaking> matchmaking,
                  engine::Query<engine::Entity, engine::ui::Node&, engine::With<MenuFront>> hosts,
                  engine::Query<engine::Entity, engine::With<MenuFront>, engine::Changed<MenuFront>> new_hosts,
                  engine::Query<engine::ui::Text&, engine::With<PageTitle>> captions,
                  engine::Local<std::optional<MenuView>> last);

// Swaps the title scene and the match screen when the shown page moves between a menu page
// and a match page.
void switch_screen(engine::Commands commands, engine::Res<Screen> page, engine::Res<State> state,
                   engine::Res<online::Online> online, engine::Res<device::BoardLabels> labels, BoardArt art,
                   engine::Query<engine::Entity, engine::With<ScreenRoot>> roots,
                   engine::Query<engine::Entity, engine::With<TitleRoot>> title_roots);

// The clipboard's text; tests put their own in place.
using ClipboardReader = std::function<std::optional<std::string>()>;
void set_clipboard_reader(ClipboardReader reader);

void read_menu_keys(engine::MessageReader<engine::input::KeyboardInput> keys, engine::Res<engine::Keys> held,
                    Navigation navigation);

void follow_menu_focus(engine::Res<Screen> page, engine::Res<HoveredButton> hovered,
                       engine::Query<const Action&> actions, engine::ResMut<MenuFocus> focus,
                       engine::Local<std::optional<MenuItem>> last_hovered);

}  // namespace zorv_game::screen::title
