#include "zorv_game/screen/hud/queue.hpp"

#include <algorithm>

namespace zorv_game::screen::hud {

CardGeometry queue_geometry(const zorv_rules::rules::Match& match, float strip_width,
                            const std::optional<std::vector<zorv_rules::rules::Team>>& next_order) {
    const float w = strip_width < 1.0f ? 900.0f : strip_width;
    const std::size_t e = next_order ? next_order->size() : 0;
    const auto m = static_cast<float>(std::max<std::size_t>({match.order.size() + e, match.actions.size(), 1}));
    const bool shown = next_order.has_value();
    const float n = (w - 100.0f - 10.0f - (shown ? 70.0f : 0.0f) - 6.0f * (m - 1.0f)) / m;
    if (n < 44.0f)
        return {std::max((w - 64.0f - 10.0f - (shown ? 43.0f : 0.0f) - 3.0f * (m - 1.0f)) / m, 26.0f), 3.0f, 0.0f, 2};
    return {std::min(n, 200.0f), 6.0f, 0.0f, 0};
}

}  // namespace zorv_game::screen::hud
