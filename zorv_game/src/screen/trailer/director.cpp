/*
 * Plays a trailer script against the running game, one step at a time, by sending the window
 * events a real mouse would send. `direct` runs the current step each frame until it reports
 * itself complete, then clears the per-step state in `Director` and moves on. The pointer's place
 * also lives there: steps change it, `direct` publishes it and `draw_pointer` shows it as an
 * arrow. The other systems hold the window at its fixed size and, while the script has the menus
 * off, hide them and enlarge the board.
 */
#include "zorv_game/screen/trailer/director.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/assets.hpp"
#include "engine/log.hpp"
#include "zorv_game/screen/widgets/trailer_pointer.hpp"
#include "zorv_rules/rules/types.hpp"

namespace zorv_game::screen::trailer {
namespace {

namespace ui = engine::ui;
namespace input = engine::input;
using engine::layout::px;

// Measured in the same units as a node's global position, before the division by kScale.
constexpr float kWellInside = 24.0f;  // px a button's centre must lie inside its clip
constexpr float kHoldInside = 40.0f;  // px inside the clip the pointer waits while scrolling

Vec2 scaled(Vec2 v, float by) { return {v.x * by, v.y * by}; }

// What one frame of a step did.
struct Frame {
    bool complete = false;
    bool moved = false;  // the pointer moved: publish it after the step's own events
};

// Glides the pointer towards `to`: smoothstep over 0.22 s from where the glide began.
void glide(Director& d, Vec2 to, Frame& frame) {
    // The start is latched on the step's first call and cleared when the step ends; without it
    // each frame would ease from the place just reached.
    if (!d.glide_from) d.glide_from = d.pointer_at;
    const float t = std::min(d.elapsed / kGlideSeconds, 1.0f);
    // Slow at both ends: a quarter of the way through the time gives 0.0625 * 2.5 = 0.156 of the
    // distance, half gives 0.5.
    const float s = t * t * (3.0f - 2.0f * t);
    const Vec2 p{to.x * s + d.glide_from->x * (1.0f - s), to.y * s + d.glide_from->y * (1.0f - s)};
    // Once the pointer has arrived, no further move events are sent.
    if (p == d.pointer_at) return;
    d.pointer_at = p;
    frame.moved = true;
}

// Press and release go out in the same frame, in that order.
void click(DirectorOutput& out, input::WindowId window) {
    for (const auto state : {input::ButtonState::Pressed, input::ButtonState::Released})
        out.events.write(input::MouseButtonInput{window, input::MouseButton::Left, state});
}

enum class ButtonKind : std::uint8_t { Click, Hover };

// Looks for a visible button whose action prints as `label`, then glides to it. The place found is
// kept in `d.target` for the rest of the step, so the search stops and a button that moves later
// is not followed. A button that never turns up ends the step with a warning rather than halting
// the script.
void press_button(Director& d, const std::string& label, ButtonKind kind, float timeout, const ButtonNodes& buttons,
                  DirectorOutput& out, input::WindowId window, Frame& frame) {
    if (!d.target) {
        for (const auto [action, global, visibility, clip] : buttons) {
            // A button with no visibility component counts as visible.
            if ((visibility != nullptr && !visibility->visible) || debug_text(action) != label) continue;
            const Vec2 c{global.value.tx, global.value.ty};
            // With a clip from 0 to 400 the centre must lie between 24 and 376 on that axis. A
            // button without a clip is in view, so below this test `clip` is never null.
            const bool well_in_view =
                clip == nullptr || (c.x >= clip->clip.min_x + kWellInside && c.x <= clip->clip.max_x - kWellInside &&
                                    c.y >= clip->clip.min_y + kWellInside && c.y <= clip->clip.max_y - kWellInside);
            if (well_in_view) {
                // Positions are divided by kScale here because the pointer is kept in logical
                // units. Restarting the clock gives the glide its full time, however long the
                // search took.
                d.target = scaled(c, 1.0f / kScale);
                d.elapsed = 0.0f;
                return;
            }
            // Out of its column's view: wheel towards it with the pointer over the column,
            // until the column stops moving it.
            if (d.scrolled_from == c) {
                // The last wheel turn left the centre exactly where it was, so the column can
                // scroll no further.
                engine::log::warn("trailer", "trailer: no button {}", label);
                frame.complete = true;
                return;
            }
            const ui::Rect& r = clip->clip;
            // The inner max keeps the upper bound from falling below the lower, which std::clamp
            // requires. A clip from 100 to 160 gives 140 and 120; the upper bound is raised to
            // 140.
            const Vec2 held{std::clamp(c.x, r.min_x + kHoldInside, std::max(r.min_x + kHoldInside, r.max_x - kHoldInside)),
                            std::clamp(c.y, r.min_y + kHoldInside, std::max(r.min_y + kHoldInside, r.max_y - kHoldInside))};
            // The pointer jumps here instead of gliding, so that it is over the column for the
            // wheel turn.
            d.pointer_at = scaled(held, 1.0f / kScale);
            wheel(out.events, out.wheels, window, c.y > r.max_y - kWellInside ? 1.0f : -1.0f);
            d.scrolled_from = c;
            // Each turn restarts the timeout, so a long column does not use it up.
            d.elapsed = 0.0f;
            frame.moved = true;
            break;
        }
    }
    if (d.target) {
        glide(d, *d.target, frame);
        // The glide keeps running until the pointer has settled; only then does the hover count or
        // the click go out.
        if (d.elapsed < kSettleSeconds) return;
        if (kind == ButtonKind::Hover) {
            frame.complete = true;
        } else if (!d.pressed) {
            d.pressed = true;
            click(out, window);
            frame.complete = true;
        }
    } else if (d.elapsed > timeout) {
        engine::log::warn("trailer", "trailer: no button {}", label);
        frame.complete = true;
    }
}

}  // namespace

// Script lines and wheel units have opposite signs: 2 lines are sent as -2. The turn goes to both
// streams, the general window events and the wheel's own, so readers of either see it.
void wheel(engine::MessageWriter<input::WindowEvent>& events, engine::MessageWriter<input::MouseWheel>& wheels,
           input::WindowId window, float lines) {
    const input::MouseWheel turn{window, input::ScrollUnit::Line, 0.0f, -lines};
    events.write(turn);
    wheels.write(turn);
}

// Returning true lets the waiting step complete, so a condition that is never met delays the
// script but does not stop it. The negated test also covers a limit of nan, which never runs out.
bool timed_out(float elapsed, float limit, const Step& step) {
    if (!(elapsed > limit)) return false;
    engine::log::warn("trailer", "trailer: timed out on {}", debug_text(step));
    return true;
}

// Handles at most one step per frame. The clock advances before the step runs, so a step sees its
// first frame's time already counted. After the last step it does nothing more.
void direct(engine::Res<engine::Time> time, engine::ResMut<Director> director, engine::ResMut<Recorder> recorder,
            engine::Res<title::Screen> page, engine::Res<State> state, engine::Res<engine::PrimaryWindow> window,
            ButtonNodes buttons, DirectorOutput out) {
    Director& d = *director;
    d.elapsed += time->delta_secs();
    if (d.next >= d.steps.size()) return;
    const Step& step = d.steps[d.next];
    const input::WindowId id = window->state.id;
    Frame frame;
    std::visit(
        [&]<class S>(const S& s) {
            if constexpr (std::is_same_v<S, step::Wait>) {
                frame.complete = d.elapsed >= s.seconds;
            } else if constexpr (std::is_same_v<S, step::Pointer>) {
                glide(d, Vec2{s.x, s.y}, frame);
                frame.complete = d.elapsed >= kSettleSeconds;
            } else if constexpr (std::is_same_v<S, step::Click>) {
                press_button(d, s.label, ButtonKind::Click, kButtonTimeout, buttons, out, id, frame);
            } else if constexpr (std::is_same_v<S, step::MaybeClick>) {
                press_button(d, s.label, ButtonKind::Click, kMaybeTimeout, buttons, out, id, frame);
            } else if constexpr (std::is_same_v<S, step::Hover>) {
                press_button(d, s.label, ButtonKind::Hover, kButtonTimeout, buttons, out, id, frame);
            } else if constexpr (std::is_same_v<S, step::Scroll>) {
                wheel(out.events, out.wheels, id, s.lines);
                frame.complete = true;
            } else if constexpr (std::is_same_v<S, step::Button>) {
                const input::MouseButtonInput button{id, input::MouseButton::Left, s.state};
                out.events.write(button);
                out.buttons.write(button);
                frame.complete = true;
            } else if constexpr (std::is_same_v<S, step::UntilScreen>) {
                // The condition is tested first, so a step whose screen arrives on the very last
                // frame logs no timeout.
                frame.complete = title::name(*page) == s.name || timed_out(d.elapsed, s.seconds, step);
            } else if constexpr (std::is_same_v<S, step::UntilPhase>) {
                frame.complete =
                    zorv_rules::rules::debug_name(state->match.phase) == s.name || timed_out(d.elapsed, s.seconds, step);
            } else if constexpr (std::is_same_v<S, step::Menus>) {
                d.menus_hidden = !s.on;
                frame.complete = true;
            } else if constexpr (std::is_same_v<S, step::Record>) {
                // The name was checked when the script was read; a cue file that cannot be
                // made stops the program, as every start-up error of the script does.
                if (auto started = recorder->start(s.name); !started) engine::fail(started.error());
                frame.complete = true;
            } else if constexpr (std::is_same_v<S, step::Stop>) {
                recorder->stop();
                frame.complete = true;
            } else if constexpr (std::is_same_v<S, step::Quit>) {
                // This step never completes, so it runs again each frame until the encoders have
                // finished, and only then asks for the exit. Repeating stop() is harmless: with no
                // current clip it returns at once.
                recorder->stop();
                if (!recorder->encoding()) out.exit.write(engine::AppExit::success());
            }
        },
        step);
    if (frame.moved) {
        {
            // The shared pointer takes the position at kScale, while the event carries the logical
            // position and the one at the window's actual scale factor.
            const std::lock_guard guard(POINTER.lock);
            POINTER.at = scaled(d.pointer_at, kScale);
        }
        out.events.write(input::CursorMoved{id, d.pointer_at, scaled(d.pointer_at, window->state.scale_factor)});
    }
    if (!frame.complete) return;
    engine::log::info("trailer", "trailer: done {}", debug_text(step));
    // Everything belonging to one step is reset together. A target left over would send the next
    // click to the old button. `pointer_at` and `menus_hidden` stay, as the next step continues
    // from them.
    d.next += 1;
    d.elapsed = 0.0f;
    d.glide_from.reset();
    d.target.reset();
    d.pressed = false;
    d.scrolled_from.reset();
}

// Compares before writing, so the settings are touched only on frames where something has drifted
// from the pinned values.
void size_window(engine::ResMut<engine::PrimaryWindow> window) {
    const auto& s = window->settings;
    if (s.scale_factor_override != kScale) window.write().settings.scale_factor_override = kScale;
    if (s.width != kWidth || s.height != kHeight) {
        window.write().settings.width = kWidth;
        window.write().settings.height = kHeight;
    }
    if (s.position != engine::window::WindowPosition{0, 0})
        window.write().settings.position = engine::window::WindowPosition{0, 0};
}

// Hides the menu nodes for as long as the script asks, repeating it each frame to catch nodes
// spawned since. `hidden` remembers that this system did the hiding, so visibility is handed back
// once, and is left alone when the script never hid anything.
void hide_menus(engine::Res<Director> director, engine::Local<bool> hidden, engine::Commands commands,
                engine::Query<ui::Visibility&, const title::MenuFront*, const title::PageTitle*,
                              const online::LinkIndicator*>
                    nodes,
                BareMenuNodes<title::MenuFront> bare_fronts, BareMenuNodes<title::PageTitle> bare_titles,
                BareMenuNodes<online::LinkIndicator> bare_links) {
    const auto show = [&](ui::Visibility v) {
        for (auto [visibility, front, title, link] : nodes)
            if (front || title || link) visibility.set_if_neq(v);
    };
    if (director->menus_hidden) {
        *hidden = true;
        show(ui::Visibility::Hidden);
        // The pages spawn these nodes with the default visibility, which is no component.
        for (const auto e : bare_fronts) commands.entity(e).insert(ui::Visibility::Hidden);
        for (const auto e : bare_titles) commands.entity(e).insert(ui::Visibility::Hidden);
        for (const auto e : bare_links) commands.entity(e).insert(ui::Visibility::Hidden);
    } else if (*hidden) {
        *hidden = false;
        show(ui::Visibility::Inherited);
    }
}

// The largest scale at which the board fits both ways within 94 percent of the window. For 1920 by
// 1080 and k = 10 the width allows 1804.8 / 508 = 3.55 and the height 1015.2 / 387.4 = 2.62, so
// 2.62 is used. If one of the two is NaN, the other is returned; std::min alone covers only a NaN
// in `b`.
float filling_scale(float w, float h, std::uint8_t k) {
    const float a = 0.94f * w / (42.0f * static_cast<float>(k) + 88.0f);
    const float b = 0.94f * h / (22.0f * static_cast<float>(k) + 75.4f + 58.0f + 34.0f);
    return std::isnan(a) ? b : std::min(a, b);
}

void fill_diorama(engine::Res<Director> director, engine::Res<engine::PrimaryWindow> window,
                  engine::Query<const title::Diorama&, ui::UiTransform&> boards) {
    if (!director->menus_hidden) return;
    const auto& state = window->state;
    // Physical size over scale factor gives the logical size that the transform works in.
    const float w = state.physical_size.x / state.scale_factor, h = state.physical_size.y / state.scale_factor;
    for (auto [board, transform] : boards) {
        const auto k = static_cast<std::uint8_t>(board.columns + board.rows);
        const float scale = filling_scale(w, h, k);
        transform.set_if_neq(ui::UiTransform{.translation = {0.0f, -20.0f}, .rotation = 0.0f, .scale = {scale, scale}});
    }
}

// Turns the character rows of kArrow into RGBA: X is the dark outline, o the light fill, and other
// characters are transparent. The rows must come to 17 of 11 characters, or the 748 bytes will not
// match the stated size.
engine::Image arrow_image() {
    engine::Image image{.width = 11, .height = 17, .rgba = {}};
    image.rgba.reserve(11 * 17 * 4);
    for (const std::string_view row : kArrow)
        for (const char c : row) {
            const std::array<std::uint8_t, 4> px = c == 'X'   ? std::array<std::uint8_t, 4>{16, 14, 24, 255}
                                                   : c == 'o' ? std::array<std::uint8_t, 4>{250, 246, 232, 255}
                                                              : std::array<std::uint8_t, 4>{0, 0, 0, 0};
            image.rgba.insert(image.rgba.end(), px.begin(), px.end());
        }
    return image;
}

// Drawn at 22 by 34, twice the picture's size, and above everything else by its z index. It starts
// hidden; `draw_pointer` decides when it shows.
void spawn_pointer(engine::Commands commands, engine::ResMut<engine::Assets<engine::Image>> images) {
    const auto arrow = images.write().add(arrow_image());
    ui::Node node;
    node.position = engine::layout::PositionType::Absolute;
    node.width = px(22);
    node.height = px(34);
    node.inset.left = px(0);
    node.inset.top = px(0);
    // No Action and no blocker: picking and the hit tests pass through it.
    commands.spawn(node, ui::ImageNode{.image = arrow}, ui::GlobalZIndex{INT32_MAX}, ui::Visibility::Hidden,
                   DrawnPointer{});
}

void draw_pointer(engine::Res<Director> director,
                  engine::Query<ui::Node&, ui::Visibility&, engine::With<DrawnPointer>> arrows) {
    const Director& d = *director;
    // The arrow stays hidden while the pointer still rests at the origin and no glide has begun.
    const bool hidden = !d.glide_from && d.pointer_at == Vec2{0.0f, 0.0f};
    for (auto [node, visibility] : arrows) {
        if (node->inset.left != px(d.pointer_at.x) || node->inset.top != px(d.pointer_at.y)) {
            node.write().inset.left = px(d.pointer_at.x);
            node.write().inset.top = px(d.pointer_at.y);
        }
        visibility.set_if_neq(hidden ? ui::Visibility::Hidden : ui::Visibility::Inherited);
    }
}

}  // namespace zorv_game::screen::trailer
