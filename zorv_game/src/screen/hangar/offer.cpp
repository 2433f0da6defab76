/*
 * Builds the strip under a locked bot that says whether it can be bought, and holds the coin
 * arithmetic the confirmation card shares. The price and the balance lead to one of three states:
 * not sold, too few coins, or ready to unlock. The message and the button each test these states
 * in the same order, so a change to one needs the same change in the other. Differences are taken
 * in 64 bits and then clamped to 32.
 */
#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "zorv_game/screen/hangar/shop.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::hangar {

namespace ui = engine::ui;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::Justify;
using engine::layout::percent;
using engine::layout::px;
using engine::layout::Sides;

namespace {

constexpr float kControlHeight = 40.0f;

// Taking 64-bit parameters widens the operands before the subtraction, so two 32-bit amounts
// cannot overflow it.
std::int32_t saturated_difference(std::int64_t a, std::int64_t b) { return saturated_i32(a - b); }

}  // namespace

// A value outside the 32-bit range becomes the nearest limit instead of wrapping, so 3000000000
// gives 2147483647.
std::int32_t saturated_i32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Without a loaded profile the balance counts as 0, so any bot with a price above that shows as
// too expensive until the profile is there.
std::int32_t coins(const online::Online& online) { return online.profile ? online.profile->coins : 0; }

// A missing price counts as 0. The result is not held at zero: 30 coins against a price of 50
// gives -20.
std::int32_t coins_left(std::int32_t coins, const zorv_server_api::BotDefinition& definition) {
    return saturated_difference(coins, definition.price.value_or(0));
}

engine::Entity offer(engine::ChildSpawner& parent, const zorv_server_api::BotDefinition& definition, std::int32_t coins,
                     const Sprites& sprites) {
    ui::Node strip;
    strip.width = percent(100);
    strip.padding = Sides::axes(px(14), px(10));
    strip.border = Sides::all(px(2));
    strip.column_gap = px(16);
    strip.align_items = Align::Center;
    strip.justify = Justify::SpaceBetween;
    const std::string message =
        !definition.price ? std::string("The shop does not sell this bot.")
        : coins < *definition.price
            ? fmt::format("You have {}. Every match earns a coin, and a win earns another.", coins)
            : fmt::format("You have {} coins.", coins);
    return parent
        .spawn(strip, ui::BorderRadius::all(4.0f), ui::BackgroundColor{DARK_INK.with_alpha(0.45f)},
               ui::BorderColor::all(GOLD_INK.with_alpha(0.5f)))
        .with_children([&](engine::ChildSpawner& inside) {
            ui::Node left;
            left.direction = FlexDirection::Column;
            left.row_gap = px(4);
            left.min_width = px(0);
            inside.spawn(left).with_children([&](engine::ChildSpawner& column) {
                ui::Node heading;
                heading.column_gap = px(8);
                heading.align_items = Align::Center;
                column.spawn(heading).with_children([&](engine::ChildSpawner& row) {
                    icon(row, sprites.icons.locks[0], 18.0f);
                    text(row, "LOCKED", 13.0f, GOLD_INK);
                });
                text(column, message, 11.0f, SAGE_INK);
            });
            if (!definition.price) {
                hud::disabled_button(inside, "NOT FOR SALE", kControlHeight);
            } else if (coins < *definition.price) {
                // With 30 coins and a price of 50 this reads NEED 20 MORE. This branch is entered
                // only when the price is higher, so the number is at least 1.
                hud::disabled_button(
                    inside, fmt::format("NEED {} MORE", saturated_difference(*definition.price, coins)), kControlHeight);
            } else {
                // A balance equal to the price is enough. The Action carries no bot id, so its
                // handler has to learn from elsewhere which bot is meant.
                hud::spawn_button(inside, fmt::format("UNLOCK FOR {}", *definition.price), sprites.icons.coin,
                                  Action::BuyBot(), hud::ButtonTone::Primary, std::nullopt, kControlHeight);
            }
        })
        .id();
}

}  // namespace zorv_game::screen::hangar
