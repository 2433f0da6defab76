/*
 * Draws the foot of a choice dialog: the session's notice, if there is one, above a cancel and a
 * confirm button.
 */
#include "zorv_game/screen/hangar/choice.hpp"

#include "zorv_game/screen/hud.hpp"
#include "zorv_game/screen/kit.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::hangar {

using engine::layout::px;

void Choice::spawn(engine::ChildSpawner& parent, const online::Online& online) const {
    constexpr float kHeight = 40.0f;
    if (online.notice) text(parent, *online.notice, 12.0f, SALMON);
    engine::ui::Node row;
    row.width = engine::layout::percent(100);
    row.margin.top = px(6);
    row.justify = engine::layout::Justify::SpaceBetween;
    parent.spawn(row).with_children([&](engine::ChildSpawner& buttons) {
        hud::spawn_button(buttons, "CANCEL", std::nullopt, cancel, hud::ButtonTone::Secondary, "ESC", kHeight);
        // While a request is in flight the confirm button is replaced by a disabled one with the
        // busy label, so the action can't be sent twice. Cancel stays available.
        if (online.in_flight > 0) hud::disabled_button(buttons, busy_label, kHeight);
        else hud::spawn_button(buttons, label, std::nullopt, confirm, static_cast<hud::ButtonTone>(style), "RETURN", kHeight);
    });
}

}  // namespace zorv_game::screen::hangar
