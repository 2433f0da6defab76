/*
 * Folds the pictures of a start-up slot into one 64-bit number, so that tests can compare results
 * without keeping the images. The fold overloads build on each other, from a number to an image to
 * a slot, and share one running hash that the of functions start at kBasis.
 */
#pragma once
// Digests of the start-up list's results: one per slot, and one over every slot in list order.

#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

#include "digest.hpp"
#include "zorv_art/bank.hpp"

namespace slot_digest {

// Takes the low byte first by shifting, so the result does not depend on the machine's byte order.
inline void fold(std::uint64_t& h, std::uint64_t v) {
    for (int k = 0; k < 8; ++k) {
        h ^= static_cast<std::uint8_t>(v >> (8 * k));
        h *= 1099511628211ull;
    }
}

inline void fold(std::uint64_t& h, const zorv_art::Image& image) {
    fold(h, digest(image));
    // Folded separately, so two images that differ only in wrap get different digests whatever
    // digest itself covers.
    fold(h, image.wrap ? 1 : 0);
}

inline void fold(std::uint64_t& h, const zorv_art::bank::Slot& slot) {
    using zorv_art::Image;
    using zorv_art::Layers;
    // Keeps apart slots with equal pictures: an Image and a list holding just that Image fold the
    // same values after this. List lengths are not folded.
    fold(h, slot.index());
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Image>) {
                fold(h, value);
            } else if constexpr (std::is_same_v<T, Layers>) {
                fold(h, value.body), fold(h, value.accent);
            } else if constexpr (std::is_same_v<T, std::vector<Image>>) {
                for (const Image& i : value) fold(h, i);
            } else if constexpr (std::is_same_v<T, std::vector<Layers>>) {
                for (const Layers& l : value) fold(h, l.body), fold(h, l.accent);
            } else {
                fold(h, value.body), fold(h, value.accent), fold(h, value.silhouette);
                for (const Image& i : value.angry_aura) fold(h, i);
            }
        },
        slot);
}

inline constexpr std::uint64_t kBasis = 14695981039346656037ull;

inline std::uint64_t of(const zorv_art::bank::Slot& slot) {
    std::uint64_t h = kBasis;
    fold(h, slot);
    return h;
}

// One hash runs through the list without restarting, so order counts; an empty list gives kBasis.
inline std::uint64_t of(const std::vector<zorv_art::bank::Slot>& slots) {
    std::uint64_t h = kBasis;
    for (const zorv_art::bank::Slot& slot : slots) fold(h, slot);
    return h;
}

}  // namespace slot_digest
