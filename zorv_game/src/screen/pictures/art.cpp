// Generated pictures as image assets: single pictures, flipbooks, map art and squad art.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/assets.hpp"
#include "engine/check.hpp"
#include "engine/maths.hpp"
#include "zorv_art/bank.hpp"
#include "zorv_game/screen/pictures/figure_art.hpp"
#include "zorv_game/screen/pictures/sprites.hpp"

namespace zorv_game::screen {

namespace ui = engine::ui;

namespace art {

namespace {

// Most pictures are largely transparent: they stay in main memory packed, and the renderer
// expands each one only while it uploads it.
engine::Image asset_of(zorv_art::Image image, bool pack = true) {
    engine::Image asset;
    asset.width = image.width;
    asset.height = image.height;
    asset.rgba = std::move(image.pixels);
    if (pack) asset.pack();
    return asset;
}

}  // namespace

// With to_pack null the picture is packed on the spot. Otherwise it is stored plain and its handle
// collected, so that the packing can be done later, as pack_all does for a list.
ImageHandle AddArt::art(zorv_art::Image image) const {
    const bool wrap = image.wrap;
    const ImageHandle handle = images.add(asset_of(std::move(image), to_pack == nullptr));
    if (to_pack != nullptr) to_pack->push_back(handle);
    settings.set(handle, engine::render::ImageSettings{.address = wrap ? engine::render::Address::Repeat
                                                                       : engine::render::Address::Clamp});
    return handle;
}

std::vector<ImageHandle> AddArt::art(std::vector<zorv_art::Image> frames) const {
    std::vector<ImageHandle> handles;
    handles.reserve(frames.size());
    for (zorv_art::Image& frame : frames) handles.push_back(art(std::move(frame)));
    return handles;
}

ImageHandle add_clamped(engine::Assets<engine::Image>& images, zorv_art::Image image) {
    // No address setting is stored here, unlike in AddArt::art, so a picture that needs to repeat
    // is refused.
    engine::ensure(!image.wrap, "a board cache picture does not wrap");
    return images.add(asset_of(std::move(image)));
}

void pack_all(engine::Assets<engine::Image>& images, std::span<const ImageHandle> handles, unsigned threads) {
    // The store does not grow meanwhile, so the pointers hold while the workers pack.
    std::vector<engine::Image*> plain;
    std::vector<std::uint32_t> costs;
    plain.reserve(handles.size());
    costs.reserve(handles.size());
    // Pointers are gathered on the calling thread, so the workers touch only the images and not
    // the store. The handles must be distinct, as two workers could otherwise pack the same image
    // at once.
    for (const ImageHandle handle : handles) {
        engine::Image* image = images.get_mut(handle);
        engine::ensure(image != nullptr, "a picture to pack is in the store");
        plain.push_back(image);
        // The pixel count stands for the work of packing. It is widened before multiplying, since
        // 65536 by 65536 would wrap to 0 in 32 bits, and then capped to fit the cost type.
        const std::uint64_t pixels = std::uint64_t{image->width} * image->height;
        costs.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(pixels, UINT32_MAX)));
    }
    const std::vector<std::size_t> order = zorv_art::bank::dispatch_order(std::span<const std::uint32_t>(costs));
    zorv_art::bank::for_each(order, threads, [&](std::size_t i) { plain[i]->pack(); });
}

}  // namespace art

// Splits the frames into bodies and accents. A layer is dropped only when it is blank in every
// frame, so each list is either empty or has one handle per frame, and an index means the same
// frame in both.
combat::Flipbook layered_flipbook(const art::AddArt& add, std::vector<zorv_art::Layers> frames) {
    engine::ensure(!frames.empty(), "a flipbook has a first frame");
    combat::Flipbook book;
    // The size is the width of the first body alone, read before the bodies are moved out.
    book.size = static_cast<float>(frames.front().body.width);
    std::vector<zorv_art::Image> bodies, accents;
    bodies.reserve(frames.size());
    accents.reserve(frames.size());
    for (zorv_art::Layers& f : frames) {
        bodies.push_back(std::move(f.body));
        accents.push_back(std::move(f.accent));
    }
    const auto layer = [&](std::vector<zorv_art::Image> images) {
        const bool blank = std::ranges::all_of(images, [](const zorv_art::Image& i) { return i.is_blank(); });
        return blank ? std::vector<ImageHandle>{} : add.art(std::move(images));
    };
    book.frames = layer(std::move(bodies));
    book.accents = layer(std::move(accents));
    return book;
}

MapArt MapArt::make(const art::AddArt& add, std::uint8_t biome) {
    return from_pictures(add, zorv_art::bank::map_pictures(biome));
}

MapArt MapArt::from_pictures(const art::AddArt& add, std::vector<zorv_art::Image> pictures) {
    // The order is fixed: lowland, preview, backdrop, then the tiles from 3 on, and the two
    // streams at 11 and 12, which leaves 3 to 10 for the tiles. Pictures in another order would
    // pass this check and end up in the wrong fields.
    engine::ensure(pictures.size() == 13, "map art is thirteen pictures");
    std::vector<ImageHandle> h = add.art(std::move(pictures));
    MapArt art;
    art.lowland = h[0];
    art.preview = h[1];
    art.backdrop = h[2];
    for (std::size_t v = 0; v < art.tiles.size(); ++v) art.tiles[v] = h[3 + v];
    art.streams = {h[11], h[12]};
    return art;
}

// The layers must come as base, primary, secondary, since spawn tints each of them differently.
SquadArt SquadArt::make(const art::AddArt& add, std::array<zorv_art::Image, 3> layers) {
    SquadArt art;
    art.base = add.art(std::move(layers[0]));
    art.primary = add.art(std::move(layers[1]));
    art.secondary = add.art(std::move(layers[2]));
    return art;
}

namespace {

float linear_to_srgb(float c) {
    // The two parts of the sRGB transfer function: a straight piece near zero and a power curve
    // above it.
    return c <= 0.0031308f ? c * 12.92f : 1.055f * engine::maths::pow(c, 1.0f / 2.4f) - 0.055f;
}

// Factor 0 keeps c and factor 1 gives t; from 0.8 toward 0 with factor 0.25 the result is 0.6.
float mix(float c, float t, float f) { return c * (1.0f - f) + t * f; }

// The tinted layers mix in sRGB.
ui::Color shaded_srgb(ui::Color c, const ShadeMix& s) {
    if (s.factor == 0.0f) return c;
    // Alpha is passed through unmixed; spawn sets it afterwards.
    return {mix(c.r, s.target.r, s.factor), mix(c.g, s.target.g, s.factor), mix(c.b, s.target.b, s.factor), c.a};
}

// The base layer is white in linear light and mixes there, toward the target in linear light.
ui::Color shaded_base(const ShadeMix& s) {
    // Without a shade the result is exact white, with no pass through the curve and its rounding.
    if (s.factor == 0.0f) return ui::kWhite;
    using engine::render::srgb_to_linear;
    // The space matters: white mixed halfway toward black is 0.5 in linear light, which is about
    // 0.735 in sRGB, while mixing in sRGB would give 0.5.
    const auto channel = [&](float t) { return linear_to_srgb(mix(1.0f, srgb_to_linear(t), s.factor)); };
    return {channel(s.target.r), channel(s.target.g), channel(s.target.b), 1.0f};
}

}  // namespace

engine::EntityCommands SquadArt::spawn(engine::ChildSpawner& spawner, const SquadLook& look, ui::Node node) const {
    // Guards the index into SHADE_MIXES on the next line.
    engine::ensure(look.shade < SHADE_MIXES.size(), "a squad shade is 0 to 3");
    const ShadeMix& shade = SHADE_MIXES[look.shade];
    const auto tint = [&](const std::array<float, 3>& rgb) {
        return shaded_srgb(ui::Color::srgb(rgb[0], rgb[1], rgb[2]), shade).with_alpha(look.alpha);
    };
    // The base picture is the parent node and the two tinted layers are its children, so the
    // returned commands address the whole figure. look.alpha goes into each tint, the children's
    // through `tint`.
    auto made = spawner.spawn(std::move(node), ui::ImageNode{.image = base, .tint = shaded_base(shade).with_alpha(look.alpha)});
    made.with_children([&](engine::ChildSpawner& layers) {
        fill_layer(layers, primary, tint(look.scheme.primary.rgb));
        fill_layer(layers, secondary, tint(look.scheme.secondary.rgb));
    });
    return made;
}

}  // namespace zorv_game::screen
