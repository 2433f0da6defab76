// The tree's effect symbols, drawn once at start-up for the sprite bank.

#include "engine/assets.hpp"
#include "engine/check.hpp"
#include "zorv_art/upgrades.hpp"
#include "zorv_game/screen/pictures/tree_symbols.hpp"

namespace zorv_game::screen::tree {
namespace {

// Taking the image by value lets the pixels be moved on, so a caller that moves its picture in
// avoids copying them.
engine::Image asset_of(zorv_art::Image image) {
    engine::Image asset;
    asset.width = image.width;
    asset.height = image.height;
    asset.rgba = std::move(image.pixels);
    return asset;
}

}  // namespace

// Walks the nodes of every kind and draws one symbol per effect that occurs.
Symbols Symbols::draw(engine::Assets<engine::Image>& images) {
    Symbols symbols;
    for (std::size_t k = 0; k < rules::kKinds; ++k)
        for (const rules::Node& n : rules::nodes(static_cast<rules::Kind>(k))) {
            const auto effect = static_cast<std::uint8_t>(n.effect.variant);
            // Nodes can share an effect; only the first one draws it, so no picture is registered
            // twice.
            if (symbols.by_effect.contains(effect)) continue;
            zorv_art::Image picture = zorv_art::upgrades::upgrade_icon(effect);
            // The size must be read before the picture is moved into the store.
            const float w = static_cast<float>(picture.width), h = static_cast<float>(picture.height);
            symbols.by_effect.emplace(effect, Symbol{images.add(asset_of(std::move(picture))), w, h});
        }
    return symbols;
}

// Only effects found on some node have a symbol; asking for any other fails the check.
const Symbol& Symbols::at(std::uint8_t effect) const {
    const auto found = by_effect.find(effect);
    engine::ensure(found != by_effect.end(), "no entry found for key");
    return found->second;
}

}  // namespace zorv_game::screen::tree
