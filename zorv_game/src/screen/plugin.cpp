#include "zorv_game/screen/plugin.hpp"

#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/audio.hpp"
#include "zorv_game/screen/board/animate.hpp"
#include "zorv_game/screen/board/field.hpp"
#include "zorv_game/screen/device.hpp"
#include "zorv_game/screen/digitize.hpp"
#include "zorv_game/screen/driver.hpp"
#include "zorv_game/screen/files/settings_files.hpp"
#include "zorv_game/screen/history.hpp"
#include "zorv_game/screen/lobby.hpp"
#include "zorv_game/screen/matchmaking.hpp"
#include "zorv_game/screen/messages.hpp"
#include "zorv_game/screen/online/next.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_game/screen/saved/saved_matches.hpp"
#include "zorv_game/screen/sprites.hpp"
#include "zorv_game/screen/title/backdrop.hpp"
#include "zorv_game/screen/title/demo_board.hpp"
#include "zorv_game/screen/title/diorama.hpp"
#include "zorv_game/screen/title/menu.hpp"
#include "zorv_game/screen/title/screen.hpp"
#include "zorv_game/screen/trailer/demo.hpp"

namespace zorv_game::screen {

using engine::chain;
using engine::system;
using engine::unordered;
using title::Screen;

namespace when {

bool match_screen(Screen page) { return page == Screen::Online || page == Screen::Replay; }

bool menus(Screen page) { return !match_screen(page); }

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

namespace {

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
    app.add_plugins(digitize::DigitizePlugin{});  // the transition material

    // 3: resources 1 to 16 in order; the places of those still to come are marked.
    app.init_resource<State>();          // 1
    app.init_resource<Hover>();          // 2
    app.init_resource<HoveredButton>();  // 3
    app.init_resource<Plateaus>();       // 4
    app.init_resource<Streams>();        // 5
                                          // 6 AreaShown
    app.init_resource<Screen>();          // 7, starts at Title
    app.init_resource<title::MenuFocus>();  // 8
    create<demo::Demo>(app, demo::Demo::at_start_up);  // 9
    create<device::BoardLabels>(app, [] { return device::BoardLabels{device::Device::load().board_labels}; });  // 10
    app.init_resource<lobby::Lobby>();              // 11
    app.init_resource<matchmaking::Matchmaking>();  // 12
    app.init_resource<account::Form>();             // 13
    create<online::Online>(app, [] { return online::start_online_worker(); });  // 14
    app.init_resource<online::Next>();   // 15
                                          // 16 StripWidth
    // 4: the hangar with the stored sort, replacing any earlier one.
    app.insert_resource(hangar::Hangar{.sort = device::Device::load().hangar_sort});
    // 5: resources 17 to 22: History, MenuScrolled, Sliders, SettingsFiles, SavedMatches, Coach.
    app.init_resource<history::History>();      // 17
    app.init_resource<files::SettingsFiles>();  // 20
    app.init_resource<saved::SavedMatches>();   // 21

    // 6: the game messages.
    add_messages(app);

    // Without a window (tests, headless runs) the board still finds its image store and viewport.
    create<engine::Assets<engine::Image>>(app, [] { return engine::Assets<engine::Image>{}; });
    create<engine::ui::UiViewport>(app, [] { return engine::ui::UiViewport{}; });
    // ... and the menu keys find the held keys and the key messages.
    create<engine::Keys>(app, [] { return engine::Keys{}; });
    if (!app.world().contains_resource<engine::Messages<engine::input::KeyboardInput>>())
        app.add_message<engine::input::KeyboardInput>();

    // 7: the start-up chain: setup, then online::spawn_indicator and tooltip::spawn_tooltip as
    // the link indicator and the tooltip land.
    app.add_systems(engine::Startup, chain(setup));

    // 8: the per-frame sequence, one slot a line.
    app.add_systems(
        engine::Update,
        chain(chain().run_if(match_screen).named("0 board keys"),
              chain().named("1 pointer input"),
              chain().named("2 slider dispatch"),
              chain(system(files::start_dialog), title::receive_settings_file).named("3 settings-file dialogs"),
              chain(title::read_menu_keys).run_if(menus).named("4 menu keys"),
              chain().named("5 online sync"),
              chain(system(saved::run_file_jobs)).named("6 saved files and replay start"),
              chain(title::switch_screen).named("7 page switch"),
              system(start_local_match).run_if(menus).named("8 demonstration restarter"),
              chain(title::follow_menu_focus, title::refresh_menu,  // menu pages
                    title::restage_demo_board,
                    title::show_preview_label, title::fit_diorama,  // title scene
                    title::refresh_backdrop, title::animate_rain, title::animate_ash, title::idle_tanks,
                    title::flash_lightning, title::fade_title)
                  .run_if(menus)
                  .named("9 menu group"),
              chain(system(run_bot_turn).run_if(demo_may_act),  // 10.1
                    step_resolution,                             // 10.2; 10.3-10.5 with the board
                    paint_tiles)                                 // 10.6; 10.7-10.8 with the board
                  .run_if(demonstration)
                  .named("10 demonstration group"),
              chain(chain(run_bot_turn, lead_with_redeploy),            // 11.4
                    chain(step_resolution, open_pending_upgrades),      // 11.5; 11.1-11.3 to come
                    fit_board,                                          // 11.6; 11.7-11.13 to come
                    light_coordinates,                                  // 11.14
                    paint_tiles)                                        // 11.15; 11.16-11.20 to come
                  .run_if(match_screen)
                  .named("11 match group"),
              unordered(replay::apply_speed).named("12 senders, link badge and replay speed"),
              chain().named("13 hover outline"),
              chain().named("14 tooltip"),
              chain().named("15 slider display"),
              chain(animate_flow).named("16 stream frames"),
              chain(animate_loops).named("17 looping frames"),
              chain().named("18 void sky")));
}

}  // namespace zorv_game::screen
