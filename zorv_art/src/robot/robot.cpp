// The sprite bundle of each robot kind and the two passes derived from its body picture.

#include <array>
#include <cmath>

#include "zorv_art/bots.hpp"
#include "zorv_art/robot.hpp"
#include "zorv_art/statuses.hpp"

namespace zorv_art {

// Picks out the orange parts of the body as a grey layer of the same size, leaving other pixels
// blank. Each pixel is converted to hue, saturation and lightness. For example (200, 120, 40) has
// hue 30, saturation 0.67 and lightness 0.47, so it is kept.
Image accent_layer(const Image& body) {
    Image out = Image::blank(body.width, body.height);
    for (std::size_t i = 0; i + 3 < body.pixels.size(); i += 4) {
        // The steps stay in this order and in single precision: the greys are golden.
        const float r = static_cast<float>(body.pixels[i]) / 255.0f;
        const float g = static_cast<float>(body.pixels[i + 1]) / 255.0f;
        const float b = static_cast<float>(body.pixels[i + 2]) / 255.0f;
        const std::uint8_t a = body.pixels[i + 3];
        const float max = std::fmax(r, std::fmax(g, b));
        const float min = std::fmin(r, std::fmin(g, b));
        const float d = max - min;
        const float lightness = (max + min) * 0.5f;
        // Greys have no hue, and skipping them here also keeps d out of the divisor below. Black
        // and white leave here too, the two cases where the saturation divisor would be 0.
        if (d == 0.0f) continue;
        float h = 0;
        if (max == r) {
            h = std::fmod((g - b) / d, 6.0f);
            // With red largest and blue above green the remainder is negative: -0.5 becomes 5.5, a
            // hue of 330 and not -30.
            if (h < 0.0f) h += 6.0f;
        } else if (max == g) {
            h = (b - r) / d + 2.0f;
        } else {
            h = (r - g) / d + 4.0f;
        }
        const float hue = h * 60.0f;
        const float saturation = d / (1.0f - std::fabs(lightness + lightness - 1.0f));
        if (a < 128 || saturation < 0.35f || hue < 15.0f || hue >= 45.0f || lightness < 0.2f || lightness > 0.75f) {
            continue;
        }
        // Stretches the accepted lightness range 0.2 to 0.75 over 0 to 1, then places it in 0.45
        // to 1 so the darkest accent still has a visible grey. Lightness 0.475 gives t = 0.5 and
        // 0.725 * 255, about 185.
        const float t = (lightness - 0.2f) / 0.55f;
        const auto v = engine::saturating_cast<std::uint8_t>((t * 0.55f + 0.45f) * 255.0f);
        out.pixels[i] = v;
        out.pixels[i + 1] = v;
        out.pixels[i + 2] = v;
        out.pixels[i + 3] = a;
    }
    return out;
}

// The mask is all or nothing: alpha 32 and up becomes opaque white, and anything fainter stays
// blank, so soft edges turn hard.
Image silhouette_image(const Image& body) {
    Image out = Image::blank(body.width, body.height);
    for (std::size_t i = 0; i + 3 < body.pixels.size(); i += 4) {
        if (body.pixels[i + 3] >= 32) {
            for (std::size_t k = 0; k < 4; ++k) out.pixels[i + k] = 255;
        }
    }
    return out;
}

}  // namespace zorv_art

namespace zorv_art::robot {

namespace {

using Builder = Image (*)();

// Body builders of kinds 5 to 38, in kind order.
constexpr std::array<Builder, kRobotKinds - kStoredPictures> kBuilders = {
    bots::artillery,    bots::shield,        bots::nail,
    bots::smoke,        bots::torch,         bots::smack,
    bots::dagger,       bots::grapple,       bots::boulder,
    bots::laser,        bots::freeze,        bots::storm,
    bots::fireball,     bots::berserker,     bots::taser,
    bots::care_package, bots::lava_bomb,     bots::ice_bomb,
    bots::ram,          bots::frost_cannon,  bots::shield_mortar,
    bots::siphon,       bots::flamethrower,  bots::shockwave,
    bots::scythe,       bots::barricade,     bots::marksmen::crossbow,
    bots::marksmen::sniper, bots::dual_cannon, bots::wind_tunnel,
    bots::displacers::swap, bots::displacers::toss, bots::bolt::chain_lightning,
    bots::bolt::yoyo,
};

// Kinds 0 to 4 are decoded from stored pictures; the rest index the table after subtracting that
// count, so kind 5 is entry 0 and kind 38 is entry 33. A table with too few entries would still
// compile and leave null pointers at its end, so a new kind needs its builder at the matching
// place.
Image body_of(std::size_t kind) {
    engine::ensure(kind < kRobotKinds, "a robot kind is 0 to 38");
    if (kind < kStoredPictures) return decode_stored_picture(stored_picture(kind));
    return kBuilders[kind - kStoredPictures]();
}

}  // namespace

RobotLayers Robot::layers(Robot robot) {
    RobotLayers out;
    // The body comes first because the other three layers are computed from it.
    out.body = body_of(robot.kind);
    out.accent = accent_layer(out.body);
    out.silhouette = silhouette_image(out.body);
    out.angry_aura = statuses::angry_aura_frames(out.body);
    return out;
}

}  // namespace zorv_art::robot
