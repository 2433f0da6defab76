#pragma once
// Slider rows: a label over a rail of stop values, the value's label, and nudge buttons; the
// picked value leaves as the row's action.
//
// The least form of it until the slider rows land: the description and its builders the lobby
// settings use; `spawn` draws only the caption line.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/action.hpp"

namespace zorv_game::screen::slider {

struct Slider {
    std::string label;
    std::vector<std::int32_t> values;  // sorted, without duplicates
    std::optional<std::string> note_text;
    std::function<std::string(std::int32_t)> format = [](std::int32_t v) { return std::to_string(v); };
    std::function<Action(std::int32_t)> action;
    std::int32_t current = 0;
    std::optional<std::array<engine::ui::ImageId, 3>> stars_images;  // empty, half, full

    // The integers of the range (negative ends as 0) with an off cell for 0, labelled in stars.
    static Slider stars(std::string label, std::int32_t current, std::int32_t low, std::int32_t high,
                        std::function<Action(std::int32_t)> action, std::array<engine::ui::ImageId, 3> images);
    Slider with(std::int32_t value) &&;
    Slider coarser_from(std::int32_t threshold, std::int32_t k) &&;
    Slider note(std::optional<std::string> text) &&;
    void spawn(engine::ChildSpawner& parent) const;

    static std::string half_stars(std::int32_t n);
    static std::string seconds(std::int32_t n);
    static std::string limit(std::int32_t n);
    static std::string square(std::int32_t n);
};

}  // namespace zorv_game::screen::slider
