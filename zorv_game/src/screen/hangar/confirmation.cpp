/*
 * Builds the card that asks the player to confirm unlocking a bot: a heading, a portrait, the star
 * rating, the price beside the balance it would leave, and the two-way choice. It only reads the
 * definition and the session; the purchase itself is left to whatever handles the Action behind
 * each button. The hangar overlay fills its panel with it while a purchase is set on the page, and
 * the children are spawned in reading order.
 */
#include <fmt/format.h>

#include "zorv_game/screen/hangar/hangar.hpp"
#include "zorv_game/screen/hangar/squads.hpp"
#include "zorv_game/screen/hangar/shop.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/lobby/parts.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::hangar {

namespace ui = engine::ui;
using engine::layout::Align;
using engine::layout::FlexDirection;
using engine::layout::px;

namespace {

ui::Node centred_row(float gap) {
    ui::Node n;
    n.column_gap = px(gap);
    n.align_items = Align::Center;
    return n;
}

// The roster's price content at a base size of 20.
void price(engine::ChildSpawner& parent, const zorv_server_api::BotDefinition& definition, const Sprites& sprites) {
    constexpr float kBase = 20.0f;
    parent.spawn(centred_row(5.0f)).with_children([&](engine::ChildSpawner& row) {
        if (definition.price) {
            icon(row, sprites.icons.coin, kBase);
            number(row, std::to_string(*definition.price), kBase, GOLD_INK);
        } else {
            // The words take 0.8 of the base size, so 16 where the number beside the coin would
            // take 20.
            text(row, "NOT FOR SALE", kBase * 0.8f, SAGE_INK);
        }
    });
}

}  // namespace

engine::Entity confirmation(engine::ChildSpawner& card, const zorv_server_api::BotDefinition& definition,
                            const online::Online& online, const palette::ColorScheme& colours, const Sprites& sprites) {
    ui::Text heading = ui::Text::plain("UNLOCK THIS BOT?", 14.0f, GOLD_INK);
    // The heading is the card's first child, and its entity is what the caller gets back.
    const engine::Entity first = card.spawn(ui::Node{}, std::move(heading)).id();
    card.spawn(centred_row(18.0f)).with_children([&](engine::ChildSpawner& row) {
        portrait(row, definition, colours, sprites, 112.0f, true);
        ui::Node words;
        words.direction = FlexDirection::Column;
        words.row_gap = px(10);
        row.spawn(words).with_children([&](engine::ChildSpawner& column) {
            // The bot's name is not written out here: a smear in its primary colour takes its
            // place, as in locked_details.
            smear(column, sprites, 180.0f, 24.0f, 0, lobby::rgb(colours.primary, 0.6f));
            ui::Node stars = centred_row(2.0f);
            stars.shrink = 0.0f;
            column.spawn(stars).with_children([&](engine::ChildSpawner& r) {
                spawn_star_row(r, sprites, definition.stars, 18.0f);
            });
            column.spawn(centred_row(8.0f)).with_children([&](engine::ChildSpawner& r) {
                price(r, definition, sprites);
                text(r, "LEAVES", 13.0f, SAGE_INK);
                // With 120 coins and a price of 50 this reads 70. A bot without a price leaves the
                // balance as it is.
                number(r, std::to_string(coins_left(coins(online), definition)), 13.0f, SAGE_INK);
            });
        });
    });
    Choice{Action::CancelPurchase(), Action::ConfirmPurchase(), "UNLOCK", "UNLOCKING...", hud::ButtonTone::Primary}.spawn(card, online);
    return first;
}

}  // namespace zorv_game::screen::hangar
