#pragma once
// Stop lists and plain slider descriptions for the slider tests.

#include <cstdint>
#include <vector>

#include "zorv_game/screen/widgets/slider.hpp"

namespace zorv_game::screen::testing {

// lo, lo + 1, ..., hi.
inline std::vector<std::int32_t> range(std::int32_t lo, std::int32_t hi) {
    std::vector<std::int32_t> v;
    for (std::int32_t i = lo; i <= hi; ++i) v.push_back(i);
    return v;
}

// A ROWS slider over the stops at the value, setting the rows.
inline slider::Slider plain(std::vector<std::int32_t> stops, std::int32_t value) {
    slider::Slider s;
    s.label = "ROWS";
    s.stops = std::move(stops);
    s.action = Action::SetRows;
    s.value = value;
    return s;
}

}  // namespace zorv_game::screen::testing
