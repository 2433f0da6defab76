/*
 * Runs the hangar's unlock celebration and the sideways slide of its nodes. start_celebration
 * takes a completed purchase from the online session and records the celebration with its start
 * time in Hangar. animate_unlock then cuts the elapsed time into twelfths of a second and poses
 * each part from that step alone, so no pose builds on the one before. slide_in is independent of
 * this and keeps a start time on each node.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/saturate.hpp"
#include "zorv_game/screen/hangar/celebration.hpp"
#include "zorv_game/screen/hangar/shop.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::hangar {

namespace ui = engine::ui;

namespace {

// One scale for each twelfth of a second: small, too large, slightly too small, then full size.
constexpr std::array<float, 4> kPopScales{0.4f, 1.2f, 0.92f, 1.0f};

ui::Color white(float alpha) { return ui::kWhite.with_alpha(alpha); }

// Every formula in single precision and in its written order: the star table depends on it.
void animate(const UnlockPart& part, float t, const Sprites& sprites, const engine::Mut<ui::UiTransform>& transform,
             const engine::Mut<ui::ImageNode>& image, const engine::Mut<ui::BackgroundColor>& background,
             const engine::Mut<ui::Text>& text) {
    // z counts from the moment the lock opens, 0.6 seconds in, and is negative before that.
    const float z = t - 0.6f;
    ui::UiTransform next = *transform;
    switch (part.kind) {
        case UnlockPart::Lock:
            if (t < 0.6f) {
                next.translation = {0.0f, 0.0f};
                // The swing grows from nothing to 0.22 radians as t nears 0.6.
                next.rotation = std::sin(37.0f * t) * 0.22f * (t / 0.6f);
                if (image) image.set_if_neq(ui::ImageNode{sprites.icons.locks[0], image->tint});
            } else {
                next.translation = {60.0f * z, 40.0f - 180.0f * z};
                next.rotation = -2.0f * z;
                // The open lock has faded out at z = 0.5. The max keeps alpha from going negative
                // after that.
                if (image) image.set_if_neq(ui::ImageNode{sprites.icons.locks[1], white(std::max(0.0f, 1.0f - 2.0f * z))});
            }
            break;
        case UnlockPart::Veil: {
            // Opaque until the lock opens, then gone within a quarter of a second.
            const float a = z < 0.0f ? 1.0f : std::clamp(1.0f - 4.0f * z, 0.0f, 1.0f);
            if (image) {
                ui::ImageNode veiled = *image;
                veiled.tint = ui::Color::srgb(0.22f, 0.24f, 0.24f, a);
                image.set_if_neq(veiled);
            }
            break;
        }
        case UnlockPart::Flash: {
            // Jumps to 0.9 as the lock opens and reaches zero 0.3 seconds later.
            const float a = z < 0.0f ? 0.0f : std::clamp(0.9f - 3.0f * z, 0.0f, 0.9f);
            if (background) background.set_if_neq(ui::BackgroundColor{white(a)});
            break;
        }
        case UnlockPart::Spark: {
            const float u = 1.0f - std::clamp(z / 0.8f, 0.0f, 1.0f);
            // Sparks start fast and slow down, from 18 to 118 out. At z = 0.4, u is 0.5 and d is
            // 93.
            const float d = 18.0f + 100.0f * (1.0f - u * u);
            next.translation = {std::cos(part.angle) * d, std::sin(part.angle) * d * 0.8f};
            next.rotation = 5.0f * z;
            if (image) {
                ui::ImageNode lit = *image;
                lit.tint = white(z < 0.0f ? 0.0f : u);
                image.set_if_neq(lit);
            }
            break;
        }
        case UnlockPart::Pop: {
            const float s = pop_scale(z - 0.1f);
            next.scale = {s, s};
            break;
        }
        case UnlockPart::Star: {
            // Each star starts a tenth of a second after the one before: index 0 at z = 0.3, index
            // 2 at z = 0.5.
            const float v = (z - 0.3f) + (-0.1f * static_cast<float>(part.index));
            const float s = pop_scale(v);
            next.scale = {s, s};
            break;
        }
        case UnlockPart::Shake: {
            const float tenths = 10.0f * t;
            // Raised in the first half of each tenth of a second. A step of 4/12 gives 3.33 tenths
            // and is up; 2/12 gives 1.67 and is down.
            const bool up = t < 0.5f && tenths - std::floor(tenths) < 0.5f;
            next.translation = {0.0f, up ? -4.0f : 0.0f};
            break;
        }
        case UnlockPart::Counter:
            if (text && !text->spans.empty()) {
                std::string shown = std::to_string(counter_value(part.from, part.to, t));
                if (text->spans.front().text != shown) text.write().spans.front().text = std::move(shown);
            }
            break;
    }
    transform.set_if_neq(next);
}

}  // namespace

// Cubic ease-out: halfway through, an eighth of the distance is left. Times outside the slide are
// clamped to its ends.
float slide_offset(float since, bool from_left) {
    const float t = std::clamp(since / SLIDE_SECONDS, 0.0f, 1.0f);
    const float rest = 1.0f - t;
    const float offset = rest * rest * rest * SLIDE_DISTANCE;
    return from_left ? -offset : offset;
}

// Rounds down to a twelfth, so 0.30 seconds gives 0.25. Past the clamp the step stays the same and
// the animation rests.
float celebration_step(float since_start) {
    return std::floor(std::min(since_start, CELEBRATION_CLAMP) * 12.0f) / 12.0f;
}

// Zero hides the part before its turn. At 0.1 seconds n is 1 and the scale 1.2; from the fourth
// step on it stays 1.
float pop_scale(float since) {
    if (since < 0.0f) return 0.0f;
    const float n = std::floor(12.0f * since);
    return n < static_cast<float>(kPopScales.size()) ? kPopScales[static_cast<std::size_t>(n)] : 1.0f;
}

// Reaches the target at step 0.5. From 100 to 40 at 0.25, 30 of the 60 are gone and 70 shows. The
// difference is taken in 64 bits because two 32-bit values can lie further apart than 32 bits
// hold.
std::int32_t counter_value(std::int32_t from, std::int32_t to, float step) {
    const float spread = static_cast<float>(static_cast<std::int64_t>(from) - to);
    const auto gone = engine::saturating_cast<std::int32_t>(std::floor(spread * std::min(2.0f * step, 1.0f)));
    return saturated_i32(static_cast<std::int64_t>(from) - gone);
}

void slide_in(engine::Res<engine::Time> time, engine::Query<SlideIn&, ui::UiTransform&> nodes) {
    const float now = time->elapsed_secs();
    for (auto [slide, transform] : nodes) {
        // The clock starts when this system first meets the node, so each slide plays from its
        // beginning.
        if (!slide->started) slide.write().started = now;
        const ui::Vec2 offset{slide_offset(now - *slide->started, slide->from_left), 0.0f};
        if (transform->translation != offset) transform.write().translation = offset;
    }
}

void start_celebration(engine::Res<engine::Time> time, engine::ResMut<online::Online> online,
                       engine::ResMut<Hangar> hangar, engine::MessageWriter<Unlocked> unlocked) {
    if (!online->purchase) return;
    auto [definition_id, coins_before] = std::move(*online.write().purchase);
    // Moving out of the optional leaves it engaged. Without the reset the same purchase would
    // start a celebration again on the next run.
    online->purchase.reset();
    Hangar& page = hangar.write();
    page.purchase.reset();
    if (online->hangar) {
        const auto& catalog = online->hangar->catalog;
        const auto found = std::ranges::find(catalog, definition_id, &zorv_server_api::BotDefinition::id);
        // Selects the bought bot by its place in the catalogue. If the id is not there, the
        // selection stays as it was.
        if (found != catalog.end()) page.selected = static_cast<std::size_t>(found - catalog.begin());
    }
    page.celebration = Celebration{std::move(definition_id), coins_before, online->profile ? online->profile->coins : 0,
                                   time->elapsed_secs()};
    unlocked.write(Unlocked{});
}

void animate_unlock(engine::Res<engine::Time> time, engine::Res<Hangar> hangar, engine::Res<Sprites> sprites,
                    engine::Local<std::optional<float>> last_step,
                    engine::Query<engine::Entity, engine::Added<UnlockPart>> added,
                    engine::Query<const UnlockPart&, ui::UiTransform&, ui::ImageNode*, ui::BackgroundColor*, ui::Text*>
                        parts) {
    std::optional<float>& last = *last_step;
    if (!hangar->celebration) {
        // Forgetting the step lets the next celebration draw its first pose even if it falls on
        // the step where the last one stopped.
        last.reset();
        return;
    }
    const float t = celebration_step(time->elapsed_secs() - hangar->celebration->started);
    // A step is drawn once, but parts spawned in the middle of a step still need their pose.
    if (last == t && added.empty()) return;
    last = t;
    for (auto [part, transform, image, background, text] : parts)
        animate(part, t, *sprites, transform, image, background, text);
}

}  // namespace zorv_game::screen::hangar
