/*
 * Draws the menu pages and swaps between the title scene and the match screen. refresh_menu copies
 * the state the pages depend on into a MenuView, compares it with the view from the run before,
 * and on a difference clears the host and lets build_page spawn the page again. A value that a
 * page draws but the view lacks can therefore change without a redraw. The buttons carry Actions
 * and change no state themselves. switch_screen works one level up: it replaces the root when the
 * game crosses between menu pages and a match, and a newly added host is then filled even if the
 * view is unchanged.
 */
#include "zorv_game/screen/title/menu.hpp"

#include <algorithm>
#include <array>

#include "zorv_game/screen/account/cards.hpp"
#include "zorv_game/screen/hangar/layout.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/hud/frame.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/widgets/scroll.hpp"
#include "zorv_game/screen/title/settings.hpp"
#include "zorv_game/net/wire.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::title {

namespace ui = engine::ui;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::PositionType;
using engine::layout::auto_val;
using engine::layout::percent;
using engine::layout::px;

namespace {

struct ItemEntry {
    std::string_view label;
    Action action;
};

// Indexed by the numeric value of MenuItem, so the rows must stay in the order of its enumerators.
// label, action_of and item_of all rely on that.
constexpr std::array<ItemEntry, MENU_ITEMS> kItems{{
    {"UPDATE", Action::Update()},
    {"MATCHMAKING", Action::Matchmaking()},
    {"RETURN TO LOBBY", Action::ReturnToLobby()},
    {"CREATE LOBBY", Action::CreateLobby()},
    {"JOIN LOBBY", Action::JoinLobby()},
    {"TUTORIAL", Action::Tutorial()},
    {"HANGAR", Action::Hangar()},
    {"MATCH HISTORY", Action::MatchHistory()},
    {"SETTINGS", Action::Settings()},
    {"SIGN OUT", Action::SignOut()},
    {"QUIT", Action::Quit()},
}};

// Indexed by the numeric value of Screen. Pages without a heading of their own repeat the first
// entry, as index 6, the match page, does.
constexpr std::array<std::string_view, 11> kCaptions = {
    "VANTRETH", "VANTRETH", "PROFILE", "LOBBY", "JOIN LOBBY", "MATCHMAKING",
    "VANTRETH", "HANGAR", "MATCH HISTORY", "VANTRETH", "SETTINGS",
};

bool in_lobby(const online::Online& online) { return online.current_lobby() != nullptr; }

// Until a profile has loaded the tutorial counts as wanted, so a player without one is offered it.
bool shows_tutorial(const online::Online& online) { return !online.profile || online.profile->showTutorial; }

bool contains(const std::vector<MenuItem>& items, MenuItem item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// The focused item when shown, else the lobby button, else MATCHMAKING.
std::optional<MenuItem> effective_focus(const std::vector<MenuItem>& items, std::optional<MenuItem> held) {
    // A held item can drop out of the menu, as Lobby does when the lobby is gone. It is then
    // ignored and the choice falls through to the next lines.
    if (held && contains(items, *held)) return held;
    if (contains(items, MenuItem::Lobby)) return MenuItem::Lobby;
    if (contains(items, MenuItem::Matchmaking)) return MenuItem::Matchmaking;
    // Lists from menu_items hold Matchmaking unless they are empty, so for them this is reached
    // only before the session has resumed.
    return std::nullopt;
}

void section_label(engine::ChildSpawner& parent, std::string_view label) {
    ui::Node node;
    node.margin.top = px(10);
    parent.spawn(node).with_children([&](engine::ChildSpawner& inside) { text(inside, label, 14.0f, GOLD_INK); });
}

// An empty focus equals no item, so every button then gets the secondary tone.
hud::ButtonTone tone_for(MenuItem item, std::optional<MenuItem> focused) {
    return focused == item ? hud::ButtonTone::Primary : hud::ButtonTone::Secondary;
}

// The long pages scroll in a menu column of slot 0, which keeps its offset across rebuilds.
void menu_column(engine::ChildSpawner& parent, const std::function<void(engine::ChildSpawner&)>& content) {
    scroll::scroll_column(parent, 0, ui::Node{}, ui::Node{}, content);
}

// The view decides what is shown, while the resources supply the full data for drawing. previous
// is the view of the run before, empty on the first run, and serves only to tell the hangar and
// history cards what has just changed.
void build_page(engine::ChildSpawner& host, const MenuView& view, const std::optional<MenuView>& previous,
                const lobby::Lobby& lobby, const account::Form& form, const online::Online& online,
                const hangar::Hangar& hangar, const Sprites& sprites, const audio::Mixer& mixer,
                const demo::Demo& demo, const device::BoardLabels& labels, const matchmaking::Matchmaking& matchmaking) {
    const Screen page = view.page;
    // A pending lobby switch takes the place of these two pages until it is confirmed or
    // cancelled. The title page makes the same exchange in title_page.
    if (view.switch_ && (page == Screen::JoinLobby || page == Screen::Matchmaking)) {
        lobby::switch_card(host, *view.switch_, online);
        return;
    }
    switch (page) {
        case Screen::SignIn: account::sign_in_card(host, form, online); break;
        case Screen::CompleteProfile: account::profile_card(host, form, online); break;
        case Screen::Lobby:
            menu_column(host, [&](engine::ChildSpawner& c) { lobby::lobby_page(c, online, lobby, sprites); });
            break;
        case Screen::JoinLobby: lobby::join_card(host, lobby, online); break;
        case Screen::Matchmaking:
            menu_column(host,
                        [&](engine::ChildSpawner& c) { matchmaking::matchmaking_page(c, matchmaking, online, sprites); });
            break;
        case Screen::Hangar: {
            const hangar::Hangar* before = previous ? &previous->hangar : nullptr;
            const bool selection = hangar::selection_changed(before, view.hangar);
            // The slide is worked out only when the hangar was already on display. Arriving from
            // another page passes null, so there is no earlier hangar page to slide from, whereas
            // the selection check above still compares with the older state.
            const std::uint8_t turn =
                hangar::slide_direction(previous && previous->page == Screen::Hangar ? before : nullptr, view.hangar);
            hangar::hangar_card(host, form, online, hangar, sprites, selection, turn);
            break;
        }
        case Screen::MatchHistory:
            if (view.history) {
                // menu_view fills history only on the history page, so on arrival
                // previous->history is empty and this is false. It becomes true only when the tab
                // differs between two views of that page.
                const bool tab_changed = previous && previous->history && previous->history->tab != view.history->tab;
                history::history_card(host, *view.history, tab_changed);
            }
            break;
        case Screen::Settings:
            menu_column(host, [&](engine::ChildSpawner& c) { settings_sidebar(c, mixer, online, demo, labels); });
            break;
        // Online and Replay land here along with Title.
        default: title_page(host, view, online); break;
    }
}

}  // namespace

// The cast is not range checked, so item must be a real enumerator below MENU_ITEMS.
std::string_view label(MenuItem item) { return kItems[static_cast<std::size_t>(item)].label; }
Action action_of(MenuItem item) { return kItems[static_cast<std::size_t>(item)].action; }

// The reverse of action_of, found by scanning the table. Actions that are not on the main menu
// give nullopt.
std::optional<MenuItem> item_of(const Action& action) {
    for (std::uint8_t i = 0; i < MENU_ITEMS; ++i)
        if (kItems[i].action == action) return static_cast<MenuItem>(i);
    return std::nullopt;
}

// Unchecked lookup: a new Screen value needs its own row in kCaptions before it can be passed
// here.
std::string_view caption(Screen page) { return kCaptions[static_cast<std::size_t>(page)]; }

// Cards for signing in, completing a profile and joining stay in the normal flow and are centred.
// The other pages are placed absolutely, so their size does not push siblings about.
ui::Node host_layout(Screen page) {
    ui::Node node;
    node.direction = FlexDirection::Column;
    node.grow = 0.0f;
    node.shrink = 1.0f;
    // For Online and Replay this gives insets of 128 px above and 28 px below in the default
    // branch, while Title gets 0 and 0 and may use the full height.
    const bool high = page == Screen::SignIn || page == Screen::CompleteProfile ||
                      page == Screen::JoinLobby || page == Screen::Online || page == Screen::Replay;
    const auto top = px(high ? 128.0f : 0.0f);
    const auto bottom = px(high ? 28.0f : 0.0f);
    switch (page) {
        case Screen::SignIn:
        case Screen::CompleteProfile:
        case Screen::JoinLobby: node.align_items = Align::Center; break;
        case Screen::Hangar:
        case Screen::MatchHistory:
            node.position = PositionType::Absolute;
            // Both sides are pinned 32 px in, so the wide pages stretch with the window. The
            // default branch leaves the second side automatic and hugs the first.
            node.inset = {px(32), px(32), top, bottom};
            node.align_items = Align::Center;
            break;
        default:
            node.position = PositionType::Absolute;
            node.inset = {px(32), auto_val, top, bottom};
            node.align_items = Align::Start;
            break;
    }
    return node;
}

// Lists the items that can take focus, top to bottom. The conditions and order must match what
// main_menu draws, or the focus could rest on a button that is not there. With a resumed session,
// no update, no lobby and no profile the list has nine items, from Matchmaking to Quit, the
// tutorial among them.
std::vector<MenuItem> menu_items(const online::Online& online) {
    if (!online.resumed) return {};
    std::vector<MenuItem> items;
    if (online.newer_build) items.push_back(MenuItem::Update);
    items.push_back(MenuItem::Matchmaking);
    if (in_lobby(online)) items.push_back(MenuItem::Lobby);
    items.push_back(MenuItem::CreateLobby);
    items.push_back(MenuItem::JoinLobby);
    // Once the tutorial has been requested main_menu draws a disabled button in its place, which
    // must not take focus.
    if (!online.tutorial_requested && shows_tutorial(online)) items.push_back(MenuItem::Tutorial);
    for (const MenuItem item : {MenuItem::Hangar, MenuItem::MatchHistory, MenuItem::Settings, MenuItem::SignOut,
                                MenuItem::Quit})
        items.push_back(item);
    return items;
}

// Takes the snapshot that refresh_menu compares. Several fields are filled only on the pages that
// need them, so that a change elsewhere, such as typing in a form, does not rebuild an unrelated
// page. A page that starts to draw such a field has to be added to its list here.
MenuView menu_view(const MenuSources& from) {
    const Screen page = from.page;
    const online::Online& online = from.online;
    const auto on = [&](std::initializer_list<Screen> pages) {
        return std::find(pages.begin(), pages.end(), page) != pages.end();
    };
    MenuView view;
    view.page = page;
    view.code = from.lobby.code;
    view.open_sections = from.lobby.sections;
    view.copied_code = from.lobby.copied;
    view.picker_seat = from.lobby.editing;
    view.file_report = from.lobby.report;
    view.switch_ = from.lobby.switch_;
    view.file_dialog_open = from.lobby.file_busy;
    if (from.lobby.panel) view.panel = static_cast<std::uint8_t>(*from.lobby.panel);
    if (on({Screen::SignIn, Screen::CompleteProfile, Screen::Hangar})) view.form = from.form;
    view.hangar = from.hangar;
    if (on({Screen::Lobby, Screen::Matchmaking, Screen::Hangar})) view.hangar_record = online.hangar;
    // The title page needs the record too, because its lobby button shows the status and the
    // number of seats.
    if (on({Screen::Title, Screen::Lobby, Screen::JoinLobby}))
        if (const auto* current = online.current_lobby()) view.lobby = *current;
    if (online.profile) view.profile_id = online.profile->id;
    view.notice = online.notice;
    // Reduced to a yes or no, so going from one request in flight to two leaves the view equal and
    // causes no rebuild.
    view.busy = online.in_flight > 0;
    view.tutorial_starting = online.tutorial_requested;
    view.show_tutorial = shows_tutorial(online);
    if (online.profile) {
        const AiDefaults defaults = ai_defaults(*online.profile);
        view.ai_defaults = std::pair{defaults.difficulty, defaults.squad};
    }
    view.autoplay = from.demo.switched_on;
    view.board_labels = from.labels.shown;
    view.ready = online.resumed;
    // Stores the resolved focus rather than the held one. If the held item is hidden, the view
    // records the button that is highlighted in its stead, and main_menu receives that same value.
    if (page == Screen::Title) view.focused = effective_focus(menu_items(online), from.focus.get());
    view.update = online.newer_build;
    if (page == Screen::Settings) view.volumes = std::pair{from.mixer.music, from.mixer.effects};
    if (page == Screen::MatchHistory) view.history = from.history.view(from.saved);
    if (page == Screen::Matchmaking) view.matchmaking = from.matchmaking.view(online);
    return view;
}

// The focused item carries the "RETURN" hint, since the Return key presses it.
engine::Entity menu_button(engine::ChildSpawner& parent, std::string_view text_label, MenuItem item,
                           std::optional<MenuItem> focused, float height) {
    // Both branches attach the same action. Only the focused form draws its label through a
    // callback, since the key hint shares the button with it.
    if (focused != item)
        return hud::spawn_button(parent, text_label, std::nullopt, action_of(item), tone_for(item, focused),
                                 std::nullopt, height);
    return hud::edge_key_button(parent, action_of(item), tone_for(item, focused), height, "RETURN",
                                [&](engine::ChildSpawner& inside) {
                                    hud::title_text(inside, text_label, hud::size_class(height).label, CREAM_INK);
                                });
}

// Stands in for menu_button on the lobby item because it has a second line with the seat count,
// for example "PLAYERS 2 / 6".
engine::Entity lobby_button(engine::ChildSpawner& parent, const zorv_server_api::Lobby& record,
                            std::optional<MenuItem> focused) {
    // The label follows the lobby status, but the action is the same either way.
    // Navigation::follow decides whether it loads the match or opens the lobby page.
    const std::string_view title = record.status == "match_in_progress" ? "REJOIN MATCH" : "RETURN TO LOBBY";
    const std::string players = fmt::format("PLAYERS {} / {}", record.seats.size(), 6);
    const hud::ButtonTone tone = tone_for(MenuItem::Lobby, focused);
    if (focused != MenuItem::Lobby) return hud::content_button(parent, Action::ReturnToLobby(), tone, 48.0f, title, players);
    return hud::edge_key_button(parent, Action::ReturnToLobby(), tone, 48.0f, "RETURN",
                                [&](engine::ChildSpawner& inside) { hud::content_lines(inside, title, players); });
}

// The longest main menu is taller than the smallest window.
void title_page(engine::ChildSpawner& host, const MenuView& view, const online::Online& online) {
    menu_column(host, [&](engine::ChildSpawner& column) {
        // The default branch of build_page also sends Online and Replay here. The page test keeps
        // the switch card off them, and they get the main menu without a focused item.
        if (view.switch_ && view.page == Screen::Title) lobby::switch_card(column, *view.switch_, online);
        else main_menu(column, online, view.focused);
    });
}

// Spawns the panel and returns its entity, which exists even when the contents stop at the
// connecting line. Its buttons have to follow the same conditions as menu_items.
engine::Entity main_menu(engine::ChildSpawner& parent, const online::Online& online, std::optional<MenuItem> focused) {
    ui::Node layout;
    layout.width = px(320);
    layout.padding = engine::layout::Sides::all(px(16));
    layout.row_gap = px(8);
    layout.direction = FlexDirection::Column;
    auto menu = hud::spawn_panel(parent, layout, PANEL_BEVEL);
    menu.with_children([&](engine::ChildSpawner& inside) {
        // This return leaves the callback only. menu_items gives an empty list in the same state,
        // so nothing can be focused meanwhile.
        if (!online.resumed) {
            text(inside, "CONNECTING...", 14.0f, GOLD_INK);
            return;
        }
        const auto button = [&](MenuItem item) { menu_button(inside, label(item), item, focused, 48.0f); };
        if (online.newer_build) {
            text(inside, fmt::format("BUILD {} IS READY", *online.newer_build), 14.0f, GOLD_INK);
            menu_button(inside, label(MenuItem::Update), MenuItem::Update, focused, 34.0f);
        }
        if (online.notice) text(inside, *online.notice, 13.0f, SALMON);
        section_label(inside, "PLAY");
        button(MenuItem::Matchmaking);
        if (const auto* current = online.current_lobby()) lobby_button(inside, *current, focused);
        button(MenuItem::CreateLobby);
        button(MenuItem::JoinLobby);
        // A requested tutorial stays visible but cannot be pressed again. If it is neither
        // requested nor wanted, no button is drawn.
        if (online.tutorial_requested) hud::disabled_button(inside, "TUTORIAL...", 48.0f);
        else if (shows_tutorial(online)) button(MenuItem::Tutorial);
        section_label(inside, "CUSTOMIZE");
        button(MenuItem::Hangar);
        button(MenuItem::MatchHistory);
        button(MenuItem::Settings);
        ui::Node spacer;
        spacer.height = px(20);
        inside.spawn(spacer);
        button(MenuItem::SignOut);
        button(MenuItem::Quit);
    });
    return menu.id();
}

// Runs over the captions first and then the hosts. last is replaced after the host loop, so every
// host is compared with the same earlier view.
void refresh_menu(engine::Commands commands, engine::Res<Screen> page, engine::Res<lobby::Lobby> lobby,
                  engine::Res<account::Form> form, engine::Res<online::Online> online,
                  engine::Res<device::BoardLabels> labels, engine::Res<hangar::Hangar> hangar,
                  engine::Res<history::History> history, engine::Res<Sprites> sprites, engine::Res<audio::Mixer> mixer,
                  engine::Res<MenuFocus> focus, engine::Res<demo::Demo> demo, engine::Res<saved::SavedMatches> saved,
                  engine::Res<matchmaking::Matchmaking> matchmaking,
                  engine::Query<engine::Entity, ui::Node&, engine::With<MenuFront>> hosts,
                  engine::Query<engine::Entity, engine::With<MenuFront>, engine::Changed<MenuFront>> new_hosts,
                  engine::Query<ui::Text&, engine::With<PageTitle>> captions, engine::Local<std::optional<MenuView>> last) {
    const std::string_view shown_caption = caption(*page);
    for (auto text_node : captions) {
        // A caption that already reads correctly as a single span is skipped, so write() is called
        // only for a real change.
        const bool same = text_node->spans.size() == 1 && text_node->spans[0].text == shown_caption;
        if (same) continue;
        auto& written = text_node.write();
        if (written.spans.empty()) written.spans.emplace_back();
        written.spans.resize(1);
        written.spans[0].text = std::string(shown_caption);
    }

    // The sources are given by position, so this order must match the fields of MenuSources.
    MenuView view = menu_view({*page, *lobby, *form, *online, *labels, *hangar, *history, *mixer, *focus, *demo,
                               *saved, *matchmaking});
    const ui::Node layout = host_layout(*page);
    for (auto [host, node] : hosts) {
        // The layout is kept up to date even when the contents below are left alone.
        node.set_if_neq(layout);
        // A new host has no page in it yet. Without this test it would stay blank whenever the
        // view happened to equal the last one.
        const bool fresh = new_hosts.contains(host);
        if (!fresh && last->has_value() && **last == view) continue;
        auto host_commands = commands.entity(host);
        // The old page has to go before the new one is spawned, as the reverse order would remove
        // the new children too.
        host_commands.despawn_descendants();
        host_commands.with_children([&](engine::ChildSpawner& spawner) {
            build_page(spawner, view, *last, *lobby, *form, *online, *hangar, *sprites, *mixer, *demo, *labels,
                       *matchmaking);
        });
    }
    *last = std::move(view);
}

// Reacts to a change of the Screen resource and makes sure the right root is up: the title scene
// for menu pages, the match screen for Online and Replay.
void switch_screen(engine::Commands commands, engine::Res<Screen> page, engine::Res<State> state,
                   engine::Res<online::Online> online, engine::Res<device::BoardLabels> labels, BoardArt art,
                   engine::Query<engine::Entity, engine::With<ScreenRoot>> roots,
                   engine::Query<engine::Entity, engine::With<TitleRoot>> title_roots) {
    // The first insertion of the resource counts as a change as well, but it is not a move between
    // pages, so it is skipped.
    if (!page.is_changed() || page.is_added()) return;
    const bool menu = *page != Screen::Online && *page != Screen::Replay;
    // Menu pages share one title scene. Going from Title to Settings keeps it, and refresh_menu
    // exchanges the contents.
    if (menu && title_roots.count() > 0) return;
    for (const engine::Entity root : roots) commands.entity(root).despawn();
    if (!menu) {
        const rules::Match& match = state->match;
        const Plateau ground = art.ground(static_cast<std::uint8_t>(match.map),
                                          static_cast<std::uint8_t>(match.size.width),
                                          static_cast<std::uint8_t>(match.size.height));
        hud::spawn_screen(commands, *art.sprites, ground, match.turns.size(), labels->shown);
        return;
    }
    // The backdrop is the last map played, unless the player arrives on the lobby page and that
    // lobby has a fixed map. A random choice has no map to show and keeps the last one.
    auto map = static_cast<std::uint8_t>(online->last_map);
    if (const auto* current = *page == Screen::Lobby ? online->current_lobby() : nullptr) {
        const auto choice = net::wire::LobbyExt::map_choice(*current);
        if (!choice.is_random()) map = static_cast<std::uint8_t>(*choice.value);
    }
    spawn_title(commands, *art.sprites, *art.scene, map);
}

}  // namespace zorv_game::screen::title
