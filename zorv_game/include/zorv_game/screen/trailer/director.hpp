#pragma once
// The trailer director plays the user, one script step per frame: it glides a drawn pointer,
// finds buttons by their action and scrolls them into view, clicks, turns the wheel, waits
// for pages and phases, hides the menus and starts and stops clips. Its input goes through
// the channels real input uses. Beside it: the window pinned to one size and scale, the
// title diorama filling the window while the menus are hidden, and the arrow.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/app.hpp"
#include "engine/input.hpp"
#include "engine/ui_plugin.hpp"
#include "engine/window_plugin.hpp"
#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/online/link.hpp"
#include "zorv_game/screen/core/state.hpp"
#include "zorv_game/screen/title/diorama.hpp"
#include "zorv_game/screen/title/scene.hpp"
#include "zorv_game/screen/core/screen.hpp"
#include "zorv_game/screen/trailer/recorder.hpp"
#include "zorv_game/screen/trailer/script.hpp"

namespace zorv_game::screen::trailer {

using engine::ui::Vec2;

// Physical px per logical px: the scale factor the window is pinned to.
inline constexpr float kScale = 1.8f;
inline constexpr std::uint32_t kWidth = 2560, kHeight = 1440;  // physical px
inline constexpr float kGlideSeconds = 0.22f;
inline constexpr float kSettleSeconds = 0.32f;  // a gliding step completes then
inline constexpr float kButtonTimeout = 15.0f;
inline constexpr float kMaybeTimeout = 2.5f;

struct Director {
    std::vector<Step> steps;
    std::size_t next = 0;
    Vec2 pointer_at{};  // logical px
    std::optional<Vec2> glide_from{};
    std::optional<Vec2> target{};  // logical px, fixed once found
    float elapsed = 0.0f;
    bool pressed = false;
    bool menus_hidden = false;
    // The button's centre when the last wheel turn towards it was sent: a turn that leaves it
    // there means the column cannot bring it nearer.
    std::optional<Vec2> scrolled_from{};
};

// One wheel turn of `lines` (positive scrolls down), as a window event and an input message.
void wheel(engine::MessageWriter<engine::input::WindowEvent>& events,
           engine::MessageWriter<engine::input::MouseWheel>& wheels, engine::input::WindowId window, float lines);

// True once `elapsed` passes `limit`; then warns "trailer: timed out on {step}".
bool timed_out(float elapsed, float limit, const Step& step);

// The writers of the director's synthetic input and exit.
struct DirectorOutput {
    using Params = engine::Params<engine::MessageWriter<engine::input::WindowEvent>,
                                  engine::MessageWriter<engine::input::MouseWheel>,
                                  engine::MessageWriter<engine::input::MouseButtonInput>,
                                  engine::MessageWriter<engine::AppExit>>;
    engine::MessageWriter<engine::input::WindowEvent> events;
    engine::MessageWriter<engine::input::MouseWheel> wheels;
    engine::MessageWriter<engine::input::MouseButtonInput> buttons;
    engine::MessageWriter<engine::AppExit> exit;
};

using ButtonNodes = engine::Query<const Action&, const engine::ui::UiGlobalTransform&,
                                  const engine::ui::InheritedVisibility*, const engine::ui::CalculatedClip*>;

// Pre-update, after the window layer's input: runs the current step.
void direct(engine::Res<engine::Time> time, engine::ResMut<Director> director, engine::ResMut<Recorder> recorder,
            engine::Res<title::Screen> page, engine::Res<State> state, engine::Res<engine::PrimaryWindow> window,
            ButtonNodes buttons, DirectorOutput out);

// First stage: scale override 1.8, 2560 by 1440 physical px, at (0, 0); each only when it differs.
void size_window(engine::ResMut<engine::PrimaryWindow> window);

// Menu nodes spawned without a visibility of their own, which hiding gives them one.
template <class Marker>
using BareMenuNodes = engine::Query<engine::Entity, engine::With<Marker>, engine::Without<engine::ui::Visibility>>;

// Last stage, first: while the menus are hidden, the front card, page title and link
// indicator are hidden every frame (so rebuilt ones are too); shown again once after.
void hide_menus(engine::Res<Director> director, engine::Local<bool> hidden, engine::Commands commands,
                engine::Query<engine::ui::Visibility&, const title::MenuFront*, const title::PageTitle*,
                              const online::LinkIndicator*>
                    nodes,
                BareMenuNodes<title::MenuFront> bare_fronts, BareMenuNodes<title::PageTitle> bare_titles,
                BareMenuNodes<online::LinkIndicator> bare_links);

// The diorama's scale that fills 94 % of a logical window of w by h for k cells of columns
// and rows together.
float filling_scale(float w, float h, std::uint8_t k);
// Update, after fit_diorama: while the menus are hidden, the diorama fills the window, raised 20 px.
void fill_diorama(engine::Res<Director> director, engine::Res<engine::PrimaryWindow> window,
                  engine::Query<const title::Diorama&, engine::ui::UiTransform&> boards);

// The arrow node.
struct DrawnPointer {
    friend constexpr bool operator==(DrawnPointer, DrawnPointer) = default;
};
// The arrow's character map, rows top to bottom: "X" outline, "o" fill, "." transparent.
inline constexpr std::array<std::string_view, 17> kArrow = {
    "X..........", "XX.........", "XoX........", "XooX.......", "XoooX......", "XooooX.....",
    "XoooooX....", "XooooooX...", "XoooooooX..", "XooooooooX.", "XoooooXXXXX", "XooXooX....",
    "XoX.XooX...", "XX..XooX...", "X....XooX..", ".....XooX..", "......XX...",
};
// The 11 by 17 arrow picture.
engine::Image arrow_image();
// Start-up: the arrow node, 22 by 34 px above everything, hidden.
void spawn_pointer(engine::Commands commands, engine::ResMut<engine::Assets<engine::Image>> images);
// Last stage: the arrow's tip at the scripted pointer; hidden while it has never glided and
// rests at (0, 0).
void draw_pointer(engine::Res<Director> director,
                  engine::Query<engine::ui::Node&, engine::ui::Visibility&, engine::With<DrawnPointer>> arrows);

}  // namespace zorv_game::screen::trailer
