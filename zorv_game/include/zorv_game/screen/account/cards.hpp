#pragma once
// The sign-in and profile cards, and the text field and colour picker rows they are made of.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/commands.hpp"
#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/action.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::account {

engine::Entity sign_in_card(engine::ChildSpawner& parent, const Form& form, const online::Online& online);
engine::Entity profile_card(engine::ChildSpawner& parent, const Form& form, const online::Online& online);

}  // namespace zorv_game::screen::account
