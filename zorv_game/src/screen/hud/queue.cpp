#include "zorv_game/screen/hud/queue.hpp"

#include <algorithm>

namespace zorv_game::screen::hud {

CardGeometry queue_geometry(const rules::Match& match, float strip_width,
                            const std::optional<std::vector<rules::Team>>& next_order) {
    const float w = strip_width < 1.0f ? 900.0f : strip_width;
    const std::size_t slots = match.order.size() + (next_order ? next_order->size() : 0);
    const auto n = static_cast<float>(std::max({slots, match.actions.size(), std::size_t{1}}));
    const float a = next_order ? 180.0f : 110.0f;
    const float b = next_order ? 117.0f : 74.0f;
    const float l = (w - a - 6.0f * (n - 1.0f)) / n;
    if (l < 44.0f) return {std::max((w - b - 3.0f * (n - 1.0f)) / n, 26.0f), 3.0f, 64.0f, 2};
    const std::uint8_t layout = l >= 150.0f ? 0 : l >= 140.0f ? 1 : 2;
    return {std::min(l, 200.0f), 6.0f, 100.0f, layout};
}

void queue_row(engine::ChildSpawner&, const State&, const Sprites&, Section, float,
               const std::optional<std::vector<rules::Team>>&) {}

}  // namespace zorv_game::screen::hud
