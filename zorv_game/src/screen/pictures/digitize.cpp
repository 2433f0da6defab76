/*
 * Blends one scene frame into the next through coarse blocks of pixels. SceneFrames holds two
 * render targets and the material; the parity of its current counter picks the target the scene
 * cameras draw into. When that pick changes, digitize restarts the blend and copies its progress
 * to the material nodes, while fit_frames sizes the targets to the window. The block arithmetic
 * stands both in the shader and in block_size and texel_for, so a change to one needs the same
 * change in the other. ensure_frames has to run before digitize, which needs the SceneFrames
 * resource.
 */
#include "zorv_game/screen/pictures/digitize.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "engine/assets.hpp"
#include "engine/window_plugin.hpp"
#include "zorv_game/screen/core/screen.hpp"

namespace zorv_game::screen::digitize {

namespace ui = engine::ui;

// Both textures are read at a pixel worked out from the size of second, so they must be equally
// large during a blend. The clamp to last matters at uv 1, which would otherwise land one pixel
// outside.
const std::string_view SHADER = R"(#version 330 core
in vec2 uv;
uniform sampler2D first;
uniform sampler2D second;
uniform float value;
uniform vec2 node_size;
out vec4 color;

void main() {
    vec2 size = vec2(textureSize(second, 0));
    vec2 last = size - vec2(1.0);
    vec2 pixel = min(floor(uv * size), last);
    float p = value;
    // At rest the new frame alone shows: one read per pixel instead of two.
    if (p >= 1.0) {
        color = texelFetch(second, ivec2(pixel), 0);
        return;
    }
    float block = ceil(min(p, 1.0 - p) * 50.0) / 50.0 * min(size.x, size.y) / 10.0;
    if (block >= 1.0) pixel = min((floor(pixel / block) + 0.5) * block, last);
    ivec2 at = ivec2(pixel);
    color = mix(texelFetch(first, at, 0), texelFetch(second, at, 0), p);
}
)";

// The targets start at 1 by 1 and get their real size from fit_frames. Progress starts at 1, a
// finished blend.
SceneFrames SceneFrames::make(engine::Assets<engine::Image>& images, engine::render::ImageSettingsTable& settings,
                              std::uint32_t shader) {
    SceneFrames made;
    made.frames = {engine::render::add_render_target(images, settings, 1, 1),
                   engine::render::add_render_target(images, settings, 1, 1)};
    made.material = {made.frames[1], made.frames[0], 1.0f};
    made.shader = shader;
    return made;
}

// The size grows from 0 to its peak at progress 0.5 and falls back, in steps of 1/50. At progress
// 0.25 on 1280 by 720, 12.5 rounds up to 13, and 13/50 of 72 gives blocks of 18.72 pixels.
float block_size(float progress, float width, float height) {
    return std::ceil(std::min(progress, 1.0f - progress) * 50.0f) / 50.0f * std::min(width, height) / 10.0f;
}

// Every pixel of a block reads the texel at the block's middle. With blocks of 18.72 and u 0.5 on
// width 1280, x is 640, in block 34, so it becomes 34.5 * 18.72 and texel 645.
Texel texel_for(float u, float v, float progress, float width, float height) {
    float x = std::min(std::floor(u * width), width - 1.0f);
    float y = std::min(std::floor(v * height), height - 1.0f);
    const float block = block_size(progress, width, height);
    // Below one pixel a block would change nothing useful, and at progress 0 or 1 the division
    // would be by zero.
    if (block >= 1.0f) {
        x = std::min((std::floor(x / block) + 0.5f) * block, width - 1.0f);
        y = std::min((std::floor(y / block) + 0.5f) * block, height - 1.0f);
    }
    return {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
}

// A new current frame restarts the blend from the frame last headed for, even if that blend was
// unfinished. Progress gains 2 per second, so a full blend takes half a second.
void advance(Digitize& material, ui::ImageId current, float delta) {
    if (material.to_frame != current) {
        material.from_frame = material.to_frame;
        material.to_frame = current;
        material.progress = 0.0f;
    }
    material.progress = std::min(material.progress + 2.0f * delta, 1.0f);
}

void fit_frames(engine::World& world) {
    const auto* window = world.get_resource<engine::PrimaryWindow>();
    auto* frames = world.get_resource<SceneFrames>();
    auto* images = world.get_resource<engine::Assets<engine::Image>>();
    if (!window || !frames || !images) return;
    // A window reported as zero wide or high still gives a 1-pixel target.
    const auto width = static_cast<std::uint32_t>(std::max(window->state.physical_size.x, 1.0f));
    const auto height = static_cast<std::uint32_t>(std::max(window->state.physical_size.y, 1.0f));
    const float scale = window->state.scale_factor;
    // At rest the material shows the current frame alone: the other one holds no picture and
    // costs no window-sized texture until the next transition starts from it.
    const ui::ImageId current = frames->frames[frames->current % 2];
    // Progress alone is not enough: when current has flipped but advance has not run yet, progress
    // is still 1 and both frames are already needed at full size.
    const bool resting = frames->material.to_frame == current && frames->material.progress >= 1.0f;
    // On the match screen no camera draws the menus' scene and nothing shows it: neither frame
    // holds a picture until the menus' scene comes back, drawn afresh.
    const auto* page = world.get_resource<title::Screen>();
    // A world without camera storage counts as having no scene camera.
    const auto* cameras = world.find_storage<SceneCamera>();
    const bool unseen = page && (*page == title::Screen::Online || *page == title::Screen::Replay) &&
                        (!cameras || cameras->entities().empty());
    // At rest the current frame gets the window size and the other 1 by 1; during a blend both get
    // the window size; unseen, both get 1 by 1.
    const auto size_of = [&](ui::ImageId frame) {
        return !unseen && (frame == current || !resting) ? std::pair{width, height} : std::pair{1u, 1u};
    };
    const bool fitted = std::ranges::all_of(frames->frames, [&](ui::ImageId frame) {
        const auto* image = images->get(frame);
        return image && std::pair{image->width, image->height} == size_of(frame);
    });
    const bool rescaled = frames->scale_factor != scale;
    // Leaving here avoids write access to the image store when nothing has to change.
    if (fitted && !rescaled) return;
    const auto* shown = images->get(current);
    // Resizing only the other frame does not mark SceneFrames as changed.
    if (rescaled || !shown || shown->width != width || shown->height != height) {
        world.resource_mut<SceneFrames>()->scale_factor = scale;
        world.resource_mut<SceneFrames>().mark_changed();
    }
    auto& store = world.resource_mut<engine::Assets<engine::Image>>().write();
    for (const auto frame : frames->frames) {
        const auto* image = images->get(frame);
        // A new scale factor sends both frames through get_mut, even those whose size already
        // fits.
        if (!image || (!rescaled && std::pair{image->width, image->height} == size_of(frame))) continue;
        // A render target's texels live on the graphics side; the size is what counts.
        auto* resized = store.get_mut(frame);
        std::tie(resized->width, resized->height) = size_of(frame);
    }
}

// Cameras are aimed first, then the blend advances, then the nodes receive the result, so they
// show this frame's progress.
void digitize(engine::ResMut<SceneFrames> frames, engine::Res<engine::Time> time,
              engine::Query<ui::Camera&, engine::With<SceneCamera>> cameras,
              engine::Query<ui::MaterialNode&> nodes) {
    const ui::ImageId current = frames->frames[frames->current % 2];
    for (auto camera : cameras) {
        // Write access is taken only for a camera that is off target, so settled cameras are not
        // touched.
        if (camera->target == current && camera->scale_factor == frames->scale_factor) continue;
        auto& aimed = camera.write();
        aimed.target = current;
        aimed.scale_factor = frames->scale_factor;
    }
    const Digitize& shown = frames->material;
    // At rest the material is only read, which spares SceneFrames a write each frame.
    if (!(shown.to_frame == current && shown.progress >= 1.0f)) advance(frames.write().material, current, time->delta_secs());
    const ui::MaterialNode wanted{frames->shader, frames->material.from_frame, frames->material.to_frame,
                                  frames->material.progress};
    // Nodes drawn with other shaders share this component and must keep their own values.
    for (auto node : nodes)
        if (node->material == frames->shader) node.set_if_neq(wanted);
}

// Can be called again without harm: each resource is added only if absent. The early return keeps
// the shader from being registered twice, and the stores must exist before make uses them.
void ensure_frames(engine::World& world) {
    if (!world.contains_resource<engine::Assets<engine::Image>>()) world.init_resource<engine::Assets<engine::Image>>();
    if (!world.contains_resource<engine::render::ImageSettingsTable>())
        world.init_resource<engine::render::ImageSettingsTable>();
    if (!world.contains_resource<ui::MaterialShaders>()) world.init_resource<ui::MaterialShaders>();
    if (world.contains_resource<SceneFrames>()) return;
    const std::uint32_t shader = world.resource_mut<ui::MaterialShaders>()->add(std::string(SHADER), true);
    world.insert_resource(SceneFrames::make(world.resource_mut<engine::Assets<engine::Image>>().write(),
                                            world.resource_mut<engine::render::ImageSettingsTable>().write(), shader));
}

}  // namespace zorv_game::screen::digitize
