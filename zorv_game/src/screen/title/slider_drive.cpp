// The frame system around `drive_frame`: the pointer, the left button, the keys and the hit
// tests in, the commit out to the menu dispatcher.

#include <tuple>
#include <vector>

#include "zorv_game/screen/title/slider_drive.hpp"
#include "zorv_game/screen/widgets/tooltip.hpp"

namespace zorv_game::screen::slider {
namespace {

namespace ui = engine::ui;

// Everything `drive_frame` may change, without the track copies, to tell whether it did.
auto fingerprint(const Sliders& s) {
    std::optional<std::tuple<SliderKey, std::int32_t, std::optional<float>, DragMode::Kind, std::int8_t, float>> drag;
    if (s.drag) drag = {s.drag->track.key, s.drag->value, s.drag->fraction, s.drag->mode.kind, s.drag->mode.step,
                        s.drag->mode.time};
    return std::tuple{s.active, s.hovered, s.preview, drag, s.recent};
}

}  // namespace

void drive_sliders(engine::Res<engine::Time> time, engine::ResMut<Sliders> sliders, title::Navigation navigation,
                   PointerTargets targets, engine::MessageReader<engine::input::KeyboardInput> keyboard,
                   TrackNodes tracks, PartNodes parts) {
    FrameInput in;
    in.now = time->elapsed_secs();
    const title::Screen page = *navigation.screen;
    in.keys_allowed = page != title::Screen::Online && page != title::Screen::Replay;
    for (const engine::input::KeyboardInput& k : keyboard.read())
        if (k.state == engine::input::ButtonState::Pressed) in.keys.push_back(k.key);
    in.pressed = targets.mouse->just_pressed(engine::input::MouseButton::Left);
    in.held = targets.mouse->pressed(engine::input::MouseButton::Left);

    const std::optional<ui::Vec2> pointer = pointer_position(*targets.window);
    in.pointer = pointer.has_value();
    if (pointer) {
        if (const auto hit = targets.button_at(*pointer)) in.button_under = hit->second;
        if (const auto track = targets.slider_at(*pointer))
            if (const auto found = tracks.get(*track)) in.track_under = std::get<1>(*found).key;
    }

    // Part boxes are gathered only when something asks where the pointer lies on a track.
    std::vector<PartBox> boxes;
    bool gathered = false;
    TrackLookup lookup{
        [&](SliderKey key) -> const SliderTrack* {
            for (auto [entity, track, node, global] : tracks)
                if (track.key == key) return &track;
            return nullptr;
        },
        [&](SliderKey key) -> std::optional<Pointed> {
            if (!pointer) return std::nullopt;
            for (auto [entity, track, node, global] : tracks) {
                if (track.key != key) continue;
                if (!gathered) {
                    for (auto [part, part_node, part_global] : parts)
                        boxes.push_back({part, part_global.value.tx, part_node.size.x});
                    gathered = true;
                }
                return pointed(track, global.value.tx, node.size.x, node.inverse_scale_factor, boxes, pointer->x);
            }
            return std::nullopt;
        }};

    Sliders& state = sliders.get();
    const auto before = fingerprint(state);
    const std::optional<Action> commit = drive_frame(state, in, lookup);
    if (fingerprint(state) != before) sliders.mark_changed();
    // The dispatcher's answer does not matter here: a slider's action is the menus' alone.
    if (commit) navigation.follow(*commit);
}

}  // namespace zorv_game::screen::slider
