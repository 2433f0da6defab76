#pragma once
// The menus' scene is drawn into one of two off-screen frames and shown through the digitize
// material: at rest the current frame as it is; after a switch of frames, square blocks that
// grow over the old picture while it fades into the new one, then shrink away, in half a second.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/app.hpp"
#include "engine/handle.hpp"
#include "engine/query.hpp"
#include "engine/render.hpp"
#include "engine/system.hpp"
#include "engine/time.hpp"
#include "engine/ui.hpp"
#include "engine/ui_plugin.hpp"

namespace zorv_game::screen::digitize {

struct Digitize {
    engine::ui::ImageId from_frame;
    engine::ui::ImageId to_frame;
    float progress = 1.0f;
    friend bool operator==(const Digitize&, const Digitize&) = default;
};

struct SceneFrames {
    std::array<engine::ui::ImageId, 2> frames{};
    Digitize material{};
    std::uint32_t shader = 0;  // the material id of the digitize shader
    std::uint8_t current = 0;
    float scale_factor = 1.0f;

    // Two 1 x 1 render targets; the material shows frame 0.
    static SceneFrames make(engine::Assets<engine::Image>& images, engine::render::ImageSettingsTable& settings,
                            std::uint32_t shader);
};

// On the camera that draws the menus' scene.
struct SceneCamera {
    friend constexpr bool operator==(SceneCamera, SceneCamera) = default;
};

// The fragment shader, against the renderer's material contract.
extern const std::string_view SHADER;

// The shader's steps on the CPU: the block edge for a progress and frame size, and the texel
// a pixel of the node reads.
float block_size(float progress, float width, float height);
struct Texel {
    std::uint32_t x = 0, y = 0;
    friend constexpr bool operator==(Texel, Texel) = default;
};
Texel texel_for(float u, float v, float progress, float width, float height);

// One frame of a transition: a switched frame starts a new one from the shown picture.
void advance(Digitize& material, engine::ui::ImageId current, float delta);

void fit_frames(engine::World& world);
void digitize(engine::ResMut<SceneFrames> frames, engine::Res<engine::Time> time,
              engine::Query<engine::ui::Camera&, engine::With<SceneCamera>> cameras,
              engine::Query<engine::ui::MaterialNode&> nodes);

// Registers the shader and creates the frames when the world has none yet.
void ensure_frames(engine::World& world);

}  // namespace zorv_game::screen::digitize
