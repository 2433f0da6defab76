/*
 * Builds the card that celebrates an unlocked bot, from the badge at the top to the button that
 * dismisses it. It sets up only the starting state: each moving piece gets a UiTransform and an
 * UnlockPart that tells the animation which role it plays. Inside the stage the order of spawning
 * is the stacking order, with the robot at the bottom, then the veil, flash, sparks and lock.
 */
#include "zorv_game/screen/hangar/celebration.hpp"

#include <string>

#include "engine/text_case.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/widgets/kit.hpp"
#include "zorv_game/screen/lobby/parts.hpp"
#include "zorv_rules/wire.hpp"

namespace zorv_game::screen::hangar {

namespace ui = engine::ui;
using engine::layout::Align;
using engine::layout::Justify;
using engine::layout::percent;
using engine::layout::PositionType;
using engine::layout::px;
using engine::layout::Sides;

namespace {

constexpr float kStage = 196.0f;
// Smaller than the stage, which leaves (196 - 168) / 2 = 14 px on each side.
constexpr float kRobot = 168.0f;
constexpr int kSparks = 10;

// An absolutely placed box: it stacks in the stage's centre.
ui::Node stacked(float width, float height) {
    ui::Node n;
    n.position = PositionType::Absolute;
    n.width = px(width);
    n.height = px(height);
    return n;
}

// Animated parts start hidden at scale 0 where they pop in.
const ui::UiTransform kHidden{{0.0f, 0.0f}, 0.0f, {0.0f, 0.0f}};

}  // namespace

void celebration(engine::ChildSpawner& card, const zorv_server_api::BotDefinition& definition, const Celebration& shown,
                 const palette::ColorScheme& colours, const Sprites& sprites) {
    const ui::Color primary = lobby::rgb(colours.primary);

    ui::Node badge;
    badge.padding = Sides::axes(px(22), px(8));
    badge.border = Sides::all(px(2));
    card.spawn(badge, ui::BorderRadius::all(3.0f), ui::BackgroundColor{GOLD_INK}, ui::BorderColor::all(DARK_INK),
               ui::BoxShadow{DARK_INK.with_alpha(0.8f), 0.0f, 4.0f, 0.0f, 0.0f}, kHidden, UnlockPart{UnlockPart::Pop})
        .with_children([&](engine::ChildSpawner& inside) { text(inside, "BOT UNLOCKED!", 26.0f, DARK_INK); });

    ui::Node stage;
    stage.width = px(kStage);
    stage.height = px(kStage);
    stage.border = Sides::all(px(2));
    // Centring on both axes also places the absolute children, since stacked gives them a size but
    // no insets.
    stage.justify = Justify::Center;
    stage.align_items = Align::Center;
    card.spawn(stage, ui::BorderRadius::all(6.0f), ui::BackgroundColor{DARK_INK.with_alpha(0.5f)},
               ui::BorderColor::all(primary.with_alpha(0.7f)))
        .with_children([&](engine::ChildSpawner& inside) {
            // An id that names no known kind leaves out the robot and its veil, while the flash,
            // sparks and lock are still spawned.
            if (const auto kind = zorv_rules::wire::bot_kind(definition.id)) {
                inside.spawn(ui::Node{}).with_children([&](engine::ChildSpawner& robot) {
                    sprite(robot, sprites, *kind, colours, kRobot);
                });
                // The veil has the robot's size and centre, so the dark silhouette covers the
                // figure until the animation changes it.
                inside.spawn(stacked(kRobot, kRobot)).with_children([&](engine::ChildSpawner& veil) {
                    ui::Node image;
                    image.width = px(kRobot);
                    image.height = px(kRobot);
                    veil.spawn(image,
                               ui::ImageNode{sprites.silhouettes[static_cast<std::size_t>(*kind)],
                                             ui::Color::srgb(0.22f, 0.24f, 0.24f, 1.0f)},
                               ui::UiTransform{}, UnlockPart{UnlockPart::Veil});
                });
            }
            // stacked takes pixels, so the zeros are placeholders that the percentages below
            // replace to fill the stage. The colour starts at alpha 0, which keeps the flash
            // invisible at first.
            ui::Node flash = stacked(0.0f, 0.0f);
            flash.width = percent(100);
            flash.height = percent(100);
            inside.spawn(flash, ui::BorderRadius::all(4.0f), ui::BackgroundColor{ui::kWhite.with_alpha(0.0f)},
                         ui::UiTransform{}, UnlockPart{UnlockPart::Flash});
            // Sparks start transparent in the centre, each with its own angle from an even split
            // of the full circle: spark 3 of 10 gets 3 * 6.2831855 / 10, about 1.885 radians or
            // 108 degrees.
            for (int i = 0; i < kSparks; ++i)
                inside.spawn(stacked(21.0f, 21.0f), ui::ImageNode{sprites.icons.sparkle, ui::kTransparent},
                             ui::UiTransform{},
                             UnlockPart::spark(static_cast<float>(i) * 6.2831855f / static_cast<float>(kSparks)));
            // Spawned last so that the lock lies over everything else on the stage.
            inside.spawn(stacked(66.0f, 66.0f), ui::ImageNode{sprites.icons.locks[0]}, ui::UiTransform{}, UnlockPart{});
        });

    text(card, engine::text::to_upper(definition.name), 26.0f, primary);

    ui::Node stars;
    stars.column_gap = px(3);
    card.spawn(stars).with_children([&](engine::ChildSpawner& row) {
        ui::Node star;
        star.width = px(24);
        star.height = px(24);
        star.shrink = 0.0f;
        // Five stars are spawned whatever the rating; star_image picks the picture for each
        // position. They start at scale 0 and carry their index, so they can pop in one by one.
        for (std::uint32_t i = 0; i < 5; ++i)
            row.spawn(star, ui::ImageNode{star_image(sprites, definition.stars, static_cast<int>(i))}, kHidden,
                      UnlockPart::star(i));
    });

    ui::Node coins;
    coins.column_gap = px(8);
    coins.align_items = Align::Center;
    card.spawn(coins).with_children([&](engine::ChildSpawner& row) {
        ui::Node coin;
        coin.width = px(20);
        coin.height = px(20);
        coin.shrink = 0.0f;
        // The coin starts at rest, with the Shake role marking it for movement.
        row.spawn(coin, ui::ImageNode{sprites.icons.coin}, ui::UiTransform{}, UnlockPart{UnlockPart::Shake});
        // The number font as the kit's number builder sets it, carrying the counter.
        row.spawn(ui::Node{}, ui::Text::plain(std::to_string(shown.coins_before), 21.0f, GOLD_INK, MONO_FONT),
                  ui::UiTransform{}, UnlockPart::counter(shown.coins_before, shown.coins_after));
        text(row, "COINS LEFT", 12.0f, SAGE_INK);
    });

    text(card, "It joins your bots. Build a squad with it from the list.", 12.0f, SAGE_INK);
    hud::spawn_button(card, "CONTINUE", std::nullopt, Action::DismissUnlock(), hud::ButtonTone::Primary, "RETURN", 40.0f);
}

}  // namespace zorv_game::screen::hangar
