#pragma once
// Helpers the creature tests share: the groups of a part list, the alphas of one colour in a
// picture, and a table of animations checked for their sizes and folded into golden digests.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "digest.hpp"
#include "zorv_art/lib.hpp"
#include "zorv_art/sculpt.hpp"

inline std::vector<std::uint8_t> groups(const std::vector<zorv_art::sculpt::Part>& parts) {
    std::vector<std::uint8_t> g;
    for (const zorv_art::sculpt::Part& p : parts) g.push_back(p.group);
    return g;
}

// Every alpha that the pixels of one colour have in a picture (transparent pixels left out).
inline std::set<std::uint8_t> alphas_of(const zorv_art::Image& image, zorv_art::Rgb colour) {
    std::set<std::uint8_t> out;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] == colour[0] && image.pixels[i + 1] == colour[1] && image.pixels[i + 2] == colour[2] &&
            image.pixels[i + 3] != 0)
            out.insert(image.pixels[i + 3]);
    }
    return out;
}

inline std::size_t coloured(const zorv_art::Image& image) {
    std::size_t n = 0;
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) n += image.pixels[i] != 0;
    return n;
}

// An animation builder, two-layer or RGBA, with the frames it must give.
struct Animation {
    const char* name;
    std::function<std::vector<zorv_art::Layers>()> two;
    std::function<std::vector<zorv_art::Image>()> rgba;
    std::size_t frames;
    std::uint32_t width, height;

    std::vector<zorv_art::Image> pictures() const {
        if (!two) return rgba();
        std::vector<zorv_art::Image> all;
        for (zorv_art::Layers& f : two()) all.push_back(std::move(f.body)), all.push_back(std::move(f.accent));
        return all;
    }
};

// Each animation gives its frames at its size, none of them empty.
inline void expect_frames(const std::vector<Animation>& animations) {
    for (const Animation& a : animations) {
        const std::vector<zorv_art::Image> all = a.pictures();
        const std::size_t per_frame = a.two ? 2 : 1;
        ASSERT_EQ(all.size(), a.frames * per_frame) << a.name;
        for (std::size_t f = 0; f < all.size(); f += per_frame) {
            bool blank = true;
            for (std::size_t k = f; k < f + per_frame; ++k) {
                EXPECT_EQ(all[k].width, a.width) << a.name;
                EXPECT_EQ(all[k].height, a.height) << a.name;
                EXPECT_FALSE(all[k].wrap) << a.name;
                blank = blank && all[k].is_blank();
            }
            EXPECT_FALSE(blank) << a.name << " frame " << f / per_frame;
        }
    }
}

using Digests = std::vector<std::pair<std::string, std::uint64_t>>;

// The digests of sprites (body and accent) and of each animation's whole list of pictures.
inline Digests golden(const std::vector<std::pair<const char*, zorv_art::Layers (*)()>>& sprites,
                      const std::vector<Animation>& animations) {
    Digests got;
    for (const auto& [name, build] : sprites) {
        const zorv_art::Layers l = build();
        got.emplace_back(std::string(name) + " body", digest(l.body));
        got.emplace_back(std::string(name) + " accent", digest(l.accent));
    }
    for (const Animation& a : animations) got.emplace_back(a.name, digest(a.pictures()));
    return got;
}
