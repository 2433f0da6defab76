#pragma once
// The sign-in and profile cards, and the text field and colour picker rows they are made of.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/commands.hpp"
#include "zorv_game/screen/account/form.hpp"
#include "zorv_game/screen/core/action.hpp"
#include "zorv_game/screen/online/session.hpp"
#include "zorv_rules/palette.hpp"

namespace zorv_game::screen::account {

// One text field that takes the focus when clicked; masked values show one "*" a character.
void field(engine::ChildSpawner& parent, std::string_view label, std::string_view value, std::uint8_t index,
           std::uint8_t focused, bool masked);
// "LABEL: PALETTE LABEL" over the palette's eight swatches, each firing `pick` with its index.
void swatches(engine::ChildSpawner& parent, std::string_view label, std::span<const zorv_rules::palette::NamedColor> palette,
              std::size_t selected, Action (*pick)(std::size_t));

engine::Entity sign_in_card(engine::ChildSpawner& parent, const Form& form, const online::Online& online);
engine::Entity profile_card(engine::ChildSpawner& parent, const Form& form, const online::Online& online);

}  // namespace zorv_game::screen::account
