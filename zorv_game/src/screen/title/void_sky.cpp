/*
 * Moves the sky's hazes, motes and lightning bolts once a frame. Places come from the elapsed time
 * and the sky's logical size, so nothing here depends on where a node stood the frame before.
 */
#include "zorv_game/screen/title/void_sky.hpp"

#include <optional>

#include "zorv_game/screen/title/backdrop.hpp"

namespace zorv_game::screen::title {

namespace ui = engine::ui;

void animate_void_sky(engine::Res<engine::Time> time, engine::Res<Sprites> sprites,
                      engine::Query<const ui::ComputedNode&, engine::With<VoidSky>> skies,
                      engine::Query<const Haze&, ui::UiTransform&> hazes,
                      engine::Query<const Mote&, ui::UiTransform&> motes,
                      engine::Query<const RiftBolt&, ui::ImageNode&, ui::UiTransform&, ui::Visibility&> bolts) {
    std::optional<ui::Vec2> size;
    for (const ui::ComputedNode& sky : skies) {
        const ui::Vec2 logical{sky.size.x * sky.inverse_scale_factor, sky.size.y * sky.inverse_scale_factor};
        // Sizes are physical until multiplied by the inverse scale. A sky of one logical pixel or
        // less has no usable layout; if no wider one is found, everything stays put this frame.
        if (logical.x > 1.0f) {
            size = logical;
            break;
        }
    }
    if (!size) return;
    const float t = time->elapsed_secs();
    const auto move = [](auto& transform, ui::Vec2 to) {
        // Copies the whole transform so that rotation and scale survive the change of translation.
        ui::UiTransform moved = *transform;
        moved.translation = to;
        transform.set_if_neq(moved);
    };
    for (auto [haze, transform] : hazes) move(transform, {haze_x(haze, t, size->x), 0.0f});
    for (auto [mote, transform] : motes) move(transform, mote_at(mote, t, size->y));
    const auto& frames = sprites->rift_lightning;
    for (auto [bolt, image, transform, visibility] : bolts) {
        const auto flash = bolt_flash(bolt.index, t, size->x, frames.size());
        if (!flash) {
            visibility.set_if_neq(ui::Visibility::Hidden);
            continue;
        }
        visibility.set_if_neq(ui::Visibility::Visible);
        // The handle is compared first, so the image is written only when the flash moves to
        // another frame.
        if (image->image != frames[flash->frame]) image.write().image = frames[flash->frame];
        move(transform, {flash->x, 0.0f});
    }
}

}  // namespace zorv_game::screen::title
