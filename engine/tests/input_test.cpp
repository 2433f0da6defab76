/*
 * Builds SDL events by hand and feeds them to a Translator, so what comes out depends on these
 * events and not on a real mouse or keyboard. The helpers each fill one kind of event, and
 * translate() runs a batch of them as one frame. The tests then look at two results: the list of
 * translated events, and the key, mouse and window state the Translator holds after the batch.
 */
#include "engine/input.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace engine::input;

namespace {

SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event button(bool down, std::uint8_t which = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = which;
    return e;
}

SDL_Event key(bool down, SDL_Scancode sc, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// The event starts zeroed and the copy stops one byte short of the array, so the text stays
// terminated even when it is cut.
SDL_Event typed(const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, t, sizeof e.text.text - 1);
    return e;
}

SDL_Event window(SDL_WindowEventID id, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

SDL_Event wheel(float y, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = y;
    // The whole-number field drops the fraction: -1.5 becomes -1 here, so a test that expects 1.5
    // passes only if the turn is read from preciseY.
    e.wheel.y = static_cast<int>(y);
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// One frame's worth of input: begin_frame() first, then the events in order, then end_batch()
// before the list is read. The Translator is passed by reference, so keys held in one call are
// still held in the next; the list is returned by value and outlives later frames.
std::vector<WindowEvent> translate(Translator& t, std::initializer_list<SDL_Event> events) {
    t.begin_frame();
    for (const auto& e : events) t.feed(e);
    t.end_batch();
    return t.events();
}

}  // namespace

// The cursor at 10, 20 with a scale of 2 is 20, 40 in physical pixels. The press and release fall
// in one frame, so the button counts as both just pressed and just released, and the leave at the
// end clears the cursor position the motions had set.
TEST(Input, EventsKeepTheirArrivalOrderAndBothPixelUnits) {
    WindowState w;
    w.id = 7;
    w.physical_size = {200, 100};
    w.scale_factor = 2.0f;
    Translator t(w);
    const auto out = translate(t, {motion(10, 20), button(true), motion(30, 5), button(false),
                                   window(SDL_WINDOWEVENT_LEAVE), wheel(-1.5f, true)});
    ASSERT_EQ(out.size(), 6u);
    const auto& first = std::get<CursorMoved>(out[0]);
    EXPECT_EQ(first.window, 7u);
    EXPECT_EQ(first.logical, (engine::ui::Vec2{10, 20}));
    EXPECT_EQ(first.physical, (engine::ui::Vec2{20, 40}));
    EXPECT_EQ(std::get<MouseButtonInput>(out[1]).state, ButtonState::Pressed);
    EXPECT_EQ(std::get<CursorMoved>(out[2]).logical, (engine::ui::Vec2{30, 5}));
    EXPECT_EQ(std::get<MouseButtonInput>(out[3]).state, ButtonState::Released);
    EXPECT_TRUE(std::holds_alternative<CursorLeft>(out[4]));
    EXPECT_FLOAT_EQ(std::get<MouseWheel>(out[5]).y, 1.5f);  // flipped wheels report the turn as the user sees it
    EXPECT_FALSE(t.window().cursor.has_value());
    EXPECT_TRUE(t.mouse().just_pressed(MouseButton::Left));
    EXPECT_TRUE(t.mouse().just_released(MouseButton::Left));
}

// Seven SDL events give five: " " and "A" join the press before them. Shift is followed by another
// press, so its text stays empty. The last text finds A's press already taken and becomes an event
// of its own.
TEST(Input, TypedTextRidesOnItsKeyPressSoSpaceTypesOnce) {
    Translator t;
    const auto out = translate(t, {key(true, SDL_SCANCODE_SPACE), typed(" "), key(false, SDL_SCANCODE_SPACE),
                                   key(true, SDL_SCANCODE_LSHIFT), key(true, SDL_SCANCODE_A), typed("A"),
                                   typed("\xc3\xa9")});
    ASSERT_EQ(out.size(), 5u);
    const auto& space = std::get<KeyboardInput>(out[0]);
    EXPECT_EQ(space.key, Key::Space);
    EXPECT_EQ(space.text, " ");
    EXPECT_EQ(std::get<KeyboardInput>(out[1]).state, ButtonState::Released);
    EXPECT_EQ(std::get<KeyboardInput>(out[2]).key, Key::ShiftLeft);
    EXPECT_EQ(std::get<KeyboardInput>(out[2]).text, "");
    EXPECT_EQ(std::get<KeyboardInput>(out[3]).text, "A");
    // Text from an input method, with no key before it.
    EXPECT_EQ(std::get<KeyboardInput>(out[4]).key, Key::Unidentified);
    EXPECT_EQ(std::get<KeyboardInput>(out[4]).text, "\xc3\xa9");
}

TEST(Input, HeldKeyRepeatsWithTheFlagAndIsJustPressedOnce) {
    Translator t;
    auto out = translate(t, {key(true, SDL_SCANCODE_Z)});
    EXPECT_TRUE(t.keys().just_pressed(Key::KeyZ));
    EXPECT_FALSE(std::get<KeyboardInput>(out[0]).repeat);

    // A new frame on the same Translator: the key is still held, but its press belongs to the
    // frame before, so repeats must not make it just pressed again.
    out = translate(t, {key(true, SDL_SCANCODE_Z, true), key(true, SDL_SCANCODE_Z, true)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(std::get<KeyboardInput>(out[0]).repeat);
    EXPECT_TRUE(std::get<KeyboardInput>(out[1]).repeat);
    EXPECT_TRUE(t.keys().pressed(Key::KeyZ));
    EXPECT_FALSE(t.keys().just_pressed(Key::KeyZ));

    // Losing focus lets go of every held key.
    translate(t, {window(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_FALSE(t.keys().pressed(Key::KeyZ));
    EXPECT_TRUE(t.keys().just_released(Key::KeyZ));
    EXPECT_FALSE(t.window().focused);
}

TEST(Input, ScancodesNameTheKeysTheGameReads) {
    const std::pair<SDL_Scancode, Key> cases[] = {
        {SDL_SCANCODE_A, Key::KeyA},         {SDL_SCANCODE_Z, Key::KeyZ},
        {SDL_SCANCODE_U, Key::KeyU},         {SDL_SCANCODE_0, Key::Digit0},
        {SDL_SCANCODE_9, Key::Digit9},       {SDL_SCANCODE_F12, Key::F12},
        {SDL_SCANCODE_ESCAPE, Key::Escape},  {SDL_SCANCODE_RETURN, Key::Enter},
        {SDL_SCANCODE_TAB, Key::Tab},        {SDL_SCANCODE_RGUI, Key::SuperRight},
        {SDL_SCANCODE_LCTRL, Key::ControlLeft}, {SDL_SCANCODE_APPLICATION, Key::Unidentified},
    };
    // The menu key in the last row stands for scancodes that have no Key of their own: they map to
    // Unidentified.
    for (const auto& [sc, k] : cases) EXPECT_EQ(key_from_scancode(sc), k) << SDL_GetScancodeName(sc);
}

TEST(Input, WindowEventsUpdateTheWindowState) {
    WindowState w;
    w.id = 1;
    w.physical_size = {10, 10};
    Translator t(w);
    // The resize carries its size in data1 and data2, and both the event and the stored state must
    // take it over. The close request, too, must leave a flag in the state besides its event.
    const auto out = translate(t, {window(SDL_WINDOWEVENT_SIZE_CHANGED, 1600, 900), window(SDL_WINDOWEVENT_CLOSE)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(std::get<WindowResized>(out[0]).physical, (engine::ui::Vec2{1600, 900}));
    EXPECT_EQ(t.window().physical_size, (engine::ui::Vec2{1600, 900}));
    EXPECT_TRUE(t.window().close_requested);
}
