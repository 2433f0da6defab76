#include "zorv_game/screen/account/cards.hpp"

#include "zorv_game/screen/hud.hpp"

namespace zorv_game::screen::account {

engine::Entity sign_in_card(engine::ChildSpawner& parent, const Form&, const online::Online&) {
    return parent.spawn(engine::ui::Node{}).id();
}

engine::Entity profile_card(engine::ChildSpawner& parent, const Form&, const online::Online&) {
    return parent.spawn(engine::ui::Node{}).id();
}

}  // namespace zorv_game::screen::account
