#include "zorv_game/screen/plugin.hpp"

#include <cstdlib>
#include <string_view>
#include <utility>

#include "engine/assets.hpp"
#include "engine/launch_report.hpp"
#include "engine/log.hpp"

#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/audio/audio.hpp"
#include "zorv_game/screen/pictures/animate.hpp"
#include "zorv_game/screen/board/area.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/combat/poses.hpp"
#include "zorv_game/screen/board/dynamic.hpp"
#include "zorv_game/screen/board/pointer.hpp"
#include "zorv_game/screen/title/pointer_input.hpp"
#include "zorv_game/screen/board/refresh.hpp"
#include "zorv_game/screen/board/trackers.hpp"
#include "zorv_game/screen/hud/frame.hpp"
#include "zorv_game/screen/hud/queue.hpp"
#include "zorv_game/screen/core/device.hpp"
#include "zorv_game/screen/hangar/celebration.hpp"
#include "zorv_game/screen/pictures/digitize.hpp"
#include "zorv_game/screen/match/driver.hpp"
#include "zorv_game/screen/board/figures.hpp"
#include "zorv_game/screen/files/settings_files.hpp"
#include "zorv_game/screen/hangar/squads.hpp"
#include "zorv_game/screen/history/history.hpp"
#include "zorv_game/screen/hud/clock.hpp"
#include "zorv_game/screen/hud/frame.hpp"
#include "zorv_game/screen/lobby/lobby.hpp"
#include "zorv_game/screen/matchmaking/matchmaking.hpp"
#include "zorv_game/screen/core/messages.hpp"
#include "zorv_game/screen/online/link.hpp"
#include "zorv_game/screen/online/match_sync.hpp"
#include "zorv_game/screen/sync/next.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/sync/sync.hpp"
#include "zorv_game/screen/replay/replay.hpp"
#include "zorv_game/screen/history/watch.hpp"
#include "zorv_game/screen/saved/saved_matches.hpp"
#include "zorv_game/screen/widgets/scroll.hpp"
#include "zorv_game/screen/title/slider_drive.hpp"
#include "zorv_game/screen/widgets/slider.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"
#include "zorv_game/screen/title/setup.hpp"
#include "zorv_game/screen/title/backdrop.hpp"
#include "zorv_game/screen/title/demo_board.hpp"
#include "zorv_game/screen/title/diorama.hpp"
#include "zorv_game/screen/title/void_sky.hpp"
#include "zorv_game/screen/title/menu.hpp"
#include "zorv_game/screen/title/navigation.hpp"
#include "zorv_game/screen/core/screen.hpp"
#include "zorv_game/screen/widgets/tooltip.hpp"
#include "zorv_game/screen/widgets/tree.hpp"
#include "zorv_game/screen/match/demo_setup.hpp"
#include "zorv_game/screen/trailer/plugin.hpp"
#include "zorv_game/screen/tutorial/coach.hpp"
#include "zorv_game/screen/tutorial/spotlight.hpp"

namespace zorv_game::screen {

using engine::chain;
using engine::system;
using engine::unordered;
using title::Screen;

namespace when {

bool demonstration(const demo::Demo& demo, Screen page, const State& state) {
    return demo.switched_on && demo::shows_demonstration(page) && demo.match_number == state.number;
}

bool demo_may_act(const State& state, bool setup_active) {
    const rules::Phase phase = state.match.phase;
    if (phase == rules::Phase::Upgrade) return setup_active;
    return phase != rules::Phase::Finished;
}

}  // namespace when

bool match_screen(engine::Res<Screen> page) { return when::match_screen(*page); }
bool menus(engine::Res<Screen> page) { return when::menus(*page); }
bool demonstration(engine::Res<demo::Demo> demo, engine::Res<Screen> page, engine::Res<State> state) {
    return when::demonstration(*demo, *page, *state);
}
bool demo_may_act(engine::Res<State> state) { return when::demo_may_act(*state, trailer::demo_setup().has_value()); }

namespace replay {

float speed_for(Screen page, const State& state) {
    if (page != Screen::Replay || !state.playback) return 1.0f;
    constexpr float kSpeeds[] = {1.0f, 2.0f, 4.0f};
    return state.playback->speed < std::size(kSpeeds) ? kSpeeds[state.playback->speed] : 1.0f;
}

void apply_speed(engine::Res<Screen> page, engine::Res<State> state, engine::ResMut<engine::Time> time) {
    const float speed = speed_for(*page, *state);
    if (time->relative_speed() != speed) time.write().set_relative_speed(speed);
}

}  // namespace replay

namespace digitize {

// The transition material's pair, after the local match starts, which may switch frames.
struct DigitizePlugin {
    void build(engine::App& app) const;
};

void DigitizePlugin::build(engine::App& app) const {
    app.add_systems(engine::Update, engine::chain(fit_frames, digitize).after(start_local_match));
    ensure_frames(app.world());
}

}  // namespace digitize

namespace {

// The launch benchmark's mark: the first frame that shows the demonstration board on the title.
void mark_demo_board(engine::Res<demo::Demo> demo, engine::Res<State> state,
                     engine::Query<const engine::ui::Visibility&, engine::With<title::Diorama>> boards,
                     engine::Local<bool> marked) {
    if (*marked || demo->match_number != state->number) return;
    for (const engine::ui::Visibility& visibility : boards)
        if (visibility != engine::ui::Visibility::Hidden) {
            engine::launch_report::after_swap("demo_board");
            *marked = true;
            return;
        }
}

// ... and the first frame of the match screen.
void mark_match_screen(engine::Res<Screen> page, engine::Local<bool> marked) {
    if (*marked || !when::match_screen(*page)) return;
    engine::launch_report::after_swap("match_screen");
    *marked = true;
}

// ... and the first frame of the lobby page, once the lobby it shows has come.
void mark_lobby_page(engine::Res<Screen> page, engine::Res<online::Online> online, engine::Local<bool> marked) {
    if (*marked || *page != Screen::Lobby || !online->current_lobby()) return;
    engine::launch_report::after_swap("lobby_page");
    *marked = true;
}

// The launch benchmark reaches the lobby page of a lobby its player already holds
// (ZORV_OPEN_LOBBY) as "RETURN TO LOBBY" does, once the main menu shows it; with the value
// "after-title", once the main menu has shown the demonstration's board for a second.
void open_held_lobby(title::Navigation nav, engine::Res<State> state, engine::Local<bool> done, engine::Local<int> board_frames) {
    if (*done || *nav.screen != Screen::Title || !nav.online->profile || !nav.online->current_lobby()) return;
    static const bool after_title = std::string_view(std::getenv("ZORV_OPEN_LOBBY")) == "after-title";
    if (after_title && (nav.demo->match_number != state->number || ++*board_frames < 60)) return;
    *done = true;
    nav.follow(Action::ReturnToLobby());
}

// The launch benchmark reaches the match screen through a replay file named at start
// (ZORV_OPEN_REPLAY), read and checked as a saved replay is, on the first frame; with
// ZORV_REPLAY_PAUSED set, paused on its first state as PAUSE leaves it.
void open_named_replay(engine::ResMut<State> state, engine::ResMut<Screen> page, engine::Local<bool> done) {
    if (std::exchange(*done, true)) return;
    const char* path = std::getenv("ZORV_OPEN_REPLAY");
    if (!path) return;
    auto file = zorv_rules::replay::ReplayFile::from_file(path);
    if (file) file = file->validated();
    if (!file) {
        engine::log::error("replay", "the replay named by ZORV_OPEN_REPLAY does not open: {}", file.error());
        return;
    }
    auto states = zorv_rules::replay::stored_states(file->replay);
    if (!states) {
        engine::log::error("replay", "the replay named by ZORV_OPEN_REPLAY does not play: {}", states.error());
        return;
    }
    auto made = replay::playback_state(file->replay, std::move(*states), state->number);
    if (!made) return;
    if (std::getenv("ZORV_REPLAY_PAUSED")) made->control_replay(Action::ReplayPlay());
    state.write() = std::move(*made);
    page.set_if_neq(Screen::Replay);
}

// Creates the resource only when the app does not hold it yet.
template <class T, class Make>
void create(engine::App& app, Make&& make) {
    if (!app.world().contains_resource<T>()) app.insert_resource(make());
}

}  // namespace

void add_messages(engine::App& app) {
    app.add_message<hangar::Unlocked>();
    app.add_message<ItemPickedUp>();
    app.add_message<FlagScored>();
    app.add_message<RobotRedeployed>();
    app.add_message<RedeployCalled>();
    app.add_message<BurnCaught>();
    app.add_message<BurnCleared>();
    app.add_message<HoldCleared>();
}

void GamePlugin::build(engine::App& app) const {
    // 1 and 2: the sound and trailer plugins, then the transition material, as each lands.
    app.add_plugins(audio::SoundPlugin{});
    app.add_plugins(trailer::TrailerPlugin{});  // the trailer mode, only with ZORV_TRAILER
    app.add_plugins(digitize::DigitizePlugin{});  // the transition material

    // 3: resources 1 to 16 in order; the places of those still to come are marked.
    app.init_resource<State>();          // 1
    app.init_resource<Hover>();          // 2
    app.init_resource<HoveredButton>();  // 3
    app.init_resource<Plateaus>();       // 4
    app.init_resource<Streams>();        // 5
    app.init_resource<AreaShown>();      // 6
    app.init_resource<Screen>();          // 7, starts at Title
    app.init_resource<title::MenuFocus>();  // 8
    create<demo::Demo>(app, demo::Demo::at_start_up);  // 9
    create<device::BoardLabels>(app, [] { return device::BoardLabels{device::Device::load().board_labels}; });  // 10
    app.init_resource<lobby::Lobby>();              // 11 lobby pages
    app.init_resource<matchmaking::Matchmaking>();  // 12 matchmaking page
    app.init_resource<account::Form>();             // 13 account form
    create<online::Online>(app, [] { return online::start_online_worker(); });  // 14
    app.init_resource<online::Next>();   // 15 Next
    app.init_resource<hud::StripWidth>();  // 16, kept across pages
    app.init_resource<hud::WallClock>();   // the online deadlines' clock
    // 4: the hangar with the stored sort, replacing any earlier one.
    app.insert_resource(hangar::Hangar{.sort = device::Device::load().hangar_sort});
    // 5: resources 17 to 22: History, MenuScrolled, Sliders, SettingsFiles, SavedMatches, Coach.
    app.init_resource<history::History>();      // 17
    app.init_resource<scroll::MenuScrolled>();  // 18
    app.init_resource<slider::Sliders>();       // 19
    app.init_resource<files::SettingsFiles>();  // 20
    app.init_resource<saved::SavedMatches>();   // 21
    app.init_resource<tutorial::Coach>();       // 22

    // 6: the game messages.
    add_messages(app);

    // Without a window (tests, headless runs) the board still finds its image store and viewport.
    create<engine::Assets<engine::Image>>(app, [] { return engine::Assets<engine::Image>{}; });
    create<engine::ui::UiViewport>(app, [] { return engine::ui::UiViewport{}; });
    // The pointer and keys read the window layer's input; headless it stays empty, and the
    // tooltip, with no cursor and nothing laid out, stays hidden.
    app.add_message<engine::input::WindowEvent>();
    app.init_resource<engine::Keys>();
    app.init_resource<engine::MouseButtons>();
    create<engine::PrimaryWindow>(app, [] { return engine::PrimaryWindow{}; });
    create<engine::ui::UiStack>(app, [] { return engine::ui::UiStack{}; });
    // menu scrolling: the wheel messages, which the window layer also registers
    app.add_message<engine::input::MouseWheel>();
    // ... and the menu keys find the key messages.
    if (!app.world().contains_resource<engine::Messages<engine::input::KeyboardInput>>())
        app.add_message<engine::input::KeyboardInput>();

    // 7: the start-up chain: setup, then online::spawn_indicator and tooltip::spawn_tooltip as
    // the link indicator and the tooltip land.
    app.add_systems(engine::Startup, chain(setup, online::spawn_indicator, tooltip::spawn_tooltip));  // link indicator second

    // 8: the per-frame sequence, one slot a line.
    app.add_systems(
        engine::Update,
        chain(chain(board_keys).run_if(match_screen).named("0 board keys"),
              chain(pointer_input).named("1 pointer input"),
              chain(slider::drive_sliders).named("2 slider dispatch"),  // slider input
              chain(system(files::start_dialog), title::receive_settings_file).named("3 settings-file dialogs"),
              chain(title::read_menu_keys).run_if(menus).named("4 menu keys"),
              chain(online::sync).named("5 online sync"),
              chain(system(saved::run_file_jobs), replay::start_playback).named("6 saved files and replay start"),
              chain(title::switch_screen).named("7 page switch"),
              system(start_local_match).run_if(menus).named("8 demonstration restarter"),
              chain(title::follow_menu_focus, title::refresh_menu,  // menu pages
                    title::refresh_diorama, scroll::scroll_menus,
                    // match history: the next page near the list's end, fetched replays converted
                    history::read_ahead, history::convert_replays,
                    // hangar: column slide-in, the saved squad back to its lobby seat, then the
                    // unlock celebration's start and animation
                    hangar::slide_in, hangar::return_squad_to_seat, hangar::start_celebration,
                    system(hangar::animate_unlock).run_if(engine::resource_exists<Sprites>()),
                    // matchmaking: the search clock, and the cancel when the page is left
                    unordered(matchmaking::leave_matchmaking, matchmaking::tick_search_clock),
                    title::show_preview_label, title::fit_diorama,  // title scene
                    title::refresh_backdrop, title::animate_rain, title::animate_ash, title::drift_clouds, title::idle_tanks,
                    title::flash_lightning, title::fade_title,
                    // unit idle motions (the title diorama's creatures too)
                    chain(wobble_creatures, sway_creatures, jitter_paralyzed))
                  .run_if(menus)
                  .named("9 menu group"),
              chain(system(run_bot_turn).run_if(demo_may_act),  // 10.1
                    step_resolution,                             // 10.2
                    track_area,                                  // 10.3 capture area
                    refresh_board,                               // 10.4 board refresh
                    fade_area,                                   // 10.5 capture area
                    paint_tiles,                                 // 10.6
                    combat::animate_attack,                      // 10.7 unit poses
                    unordered(track_pickups, track_redeploys, track_burns, track_holds, animate_pickups, animate_flares,
                              expire))                           // 10.8 board trackers and flares
                  .run_if(demonstration)
                  .named("10 demonstration group"),
              chain(chain(unordered(online::replay_commands, replay::advance_playback),  // 11.1-11.2 online sync, replay
                          online::track_wait),
                    unordered(hud::drain_ready_stroke, hud::tick_turn_clock),  // 11.3 ready stroke and turn clock
                    chain(run_bot_turn, lead_with_redeploy),            // 11.4
                    chain(step_resolution, open_pending_upgrades),      // 11.5
                    fit_board,                                          // 11.6
                    hud::measure_strip,                                 // 11.7 order strip width
                    hud::refresh_panels,                                // 11.8 HUD panel rebuild
                    chain(tutorial::coach, tutorial::spotlight),        // 11.9 tutorial coach and spotlight
                    slide_action_queue,                                 // 11.10 action-queue slide
                    track_area,                                         // 11.11 capture area
                    refresh_board,                                      // 11.12 board refresh
                    fade_area,                                          // 11.13 capture area
                    light_coordinates,                                  // 11.14
                    paint_tiles,                                        // 11.15
                    combat::animate_attack,                             // 11.16 unit poses
                    unordered(track_pickups, track_redeploys, track_burns, track_holds, animate_pickups, animate_flares,
                              track_scores, expire),                    // 11.17 board trackers and flares
                    animate_eligible,                                   // 11.18 eligibility pulse
                    unordered(wobble_creatures, sway_creatures, jitter_paralyzed, bob_raised),  // 11.19 figure motions
                    tree::pulse_purchase)                               // 11.20
                  .run_if(match_screen)
                  .named("11 match group"),
              unordered(replay::apply_speed,
                        online::send_match_commands, online::save_volumes,  // online match sync
                        system(online::show_link).run_if(engine::resource_exists<Sprites>()))  // link badge
                  .named("12 senders, link badge and replay speed"),
              chain(outline_hovered_button).named("13 hover outline"),
              chain(tooltip::show_tooltip).named("14 tooltip"),
              chain(slider::show_sliders).named("15 slider display"),
              chain(animate_flow).named("16 stream frames"),
              chain(animate_loops).named("17 looping frames"),
              chain(title::animate_void_sky).named("18 void sky")));
    if (std::getenv("ZORV_OPEN_REPLAY")) app.add_systems(engine::Update, system(open_named_replay).after(title::switch_screen));
    if (std::getenv("ZORV_OPEN_LOBBY")) app.add_systems(engine::Update, system(open_held_lobby).after(title::switch_screen));
    if (engine::launch_report::on()) {
        app.add_systems(engine::Update, system(mark_demo_board).after(title::fit_diorama));
        app.add_systems(engine::Update, mark_match_screen);
        app.add_systems(engine::Update, mark_lobby_page);
    }
}

}  // namespace zorv_game::screen
