#pragma once
// The PILOT page's panel: handle, colours, avatar robot and backdrop, and the save button.

#include "engine/commands.hpp"
#include "engine/ui.hpp"
#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/hangar/hangar.hpp"
#include "zorv_game/screen/widgets/kit.hpp"

namespace zorv_game::screen::hangar {

// `show_notice`: no draft squad is open.
void profile_panel(engine::ChildSpawner& parent, const account::Form& form, const online::Online& online,
                   const Sprites& sprites, bool show_notice);
// "AVATAR: {}" over one choice per owned robot.
void avatar_bots(engine::ChildSpawner& parent, const zorv_server_api::Hangar& record, const account::Form& form,
                 const Sprites& sprites);
// "BACKGROUND: {}" over the four maps' backdrops.
void avatar_maps(engine::ChildSpawner& parent, const account::Form& form, const Sprites& sprites);

// One round choice button, gold-ringed when chosen.
struct AvatarChoice {
    engine::ui::Node node;
    Button button;
    Action action;
    engine::ui::BackgroundColor fill;
    engine::ui::BorderColor borders;
    engine::ui::BorderRadius radius;
};
AvatarChoice avatar_choice(const Action& action, bool chosen);

}  // namespace zorv_game::screen::hangar
