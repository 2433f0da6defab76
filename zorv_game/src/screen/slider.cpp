/*
 * Builds a setting's row of label and formatted value, along with the list of values it may take.
 * The rvalue methods are chained on a temporary, each adjusting the slider and moving it on to the
 * next.
 */
#include "zorv_game/screen/slider.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "zorv_game/screen/kit.hpp"

namespace zorv_game::screen::slider {

Slider Slider::stars(std::string label, std::int32_t current, std::int32_t low, std::int32_t high,
                     std::function<Action(std::int32_t)> action, std::array<engine::ui::ImageId, 3> images) {
    Slider s;
    s.label = std::move(label);
    s.format = half_stars;
    s.action = std::move(action);
    s.current = current;
    s.stars_images = images;
    // Negative bounds are raised to 0, and high is included: -2 to 3 gives 0, 1, 2, 3.
    for (std::int32_t v = std::max(low, 0); v <= std::max(high, 0); ++v) s.values.push_back(v);
    return s;
}

// Adds a value the list lacks, keeping it sorted and free of a second copy; current is not
// changed.
Slider Slider::with(std::int32_t value) && {
    if (std::ranges::find(values, value) == values.end()) {
        values.push_back(value);
        std::ranges::sort(values);
    }
    return std::move(*this);
}

Slider Slider::coarser_from(std::int32_t threshold, std::int32_t k) && {
    const std::int32_t step = std::max(k, 1);
    std::vector<std::int32_t> kept;
    std::int32_t at_or_above = 0;
    for (const std::int32_t v : values) {
        // The counter moves only for values at or above the threshold. With 0 to 8, threshold 4
        // and k 2, it keeps 0 to 3, then 4, 6 and 8.
        if (v < threshold || at_or_above++ % step == 0) kept.push_back(v);
    }
    values = std::move(kept);
    return std::move(*this);
}

Slider Slider::note(std::optional<std::string> text) && {
    note_text = std::move(text);
    return std::move(*this);
}

void Slider::spawn(engine::ChildSpawner& parent) const {
    engine::ui::Node row;
    row.width = engine::layout::percent(100);
    row.justify = engine::layout::Justify::SpaceBetween;
    parent.spawn(row).with_children([&](engine::ChildSpawner& r) {
        text(r, label, 11.0f, SAGE_INK);
        text(r, format(current), 14.0f, CREAM_INK);
    });
}

// Counts in half stars: 3 gives "1.5 STARS" and 4 gives "2 STARS".
std::string Slider::half_stars(std::int32_t n) {
    if (n == 0) return "NONE";
    if (n == 2) return "1 STAR";
    if (n % 2 != 0) return fmt::format("{}.5 STARS", n / 2);
    return fmt::format("{} STARS", n / 2);
}

std::string Slider::seconds(std::int32_t n) {
    if (n == 0) return "NONE";
    if (n < 60) return fmt::format("{} s", n);
    if (n % 60 == 0) return fmt::format("{} min", n / 60);
    return fmt::format("{} min {} s", n / 60, n % 60);
}

std::string Slider::limit(std::int32_t n) { return n == 0 ? "NONE" : std::to_string(n); }

std::string Slider::square(std::int32_t n) { return fmt::format("{} BY {}", n, n); }

}  // namespace zorv_game::screen::slider
