/*
 * Builds the offer strip of a locked robot and the purchase confirmation into a fresh interface
 * tree for each case, then reads back the texts, images, border and button actions they left
 * there. A robot definition with a chosen price and the numbered sprite bank go into both. The
 * offer takes the balance as a plain number, whereas the confirmation reads the profile, the
 * in-flight count and the notice from an online session, so those cases must fill the session
 * before they build. The balance arithmetic is also called directly, up to the 32-bit limits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "shop_fixture.hpp"
#include "ui_fixture.hpp"
#include "zorv_game/screen/hangar/shop.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::hangar {
namespace {

using namespace shop_testing;
using screen::testing::UiHarness;

// Every text of the build joined by single spaces: button labels set their digits apart.
std::string all_text(UiHarness& h) {
    std::string out;
    // The separator is skipped while the result is empty, so the string begins with the first
    // label itself; the confirmation test relies on that to find its title at position 0.
    for (const std::string& t : h.texts(h.root)) out += (out.empty() ? "" : " ") + t;
    return out;
}

// Compares whole texts, so a label that is only part of a longer text does not count.
bool has_label(const std::vector<std::string>& texts, std::string_view label) {
    return std::ranges::count(texts, std::string(label)) > 0;
}

TEST(Offer, MessageAndControlByPriceAndCoins) {
    struct Case {
        std::optional<std::int32_t> price;
        std::int32_t coins;
        std::string message, control;
        bool buys;
    };
    // What decides is price minus coins: 5 - 4 gives NEED 1 MORE, while 5 coins at a price of 5
    // are just enough. A missing price wins over the balance, even at 999. In the last row the
    // true gap is 4294967295, so the label stops at 2147483647.
    const Case cases[] = {
        {5, 5, "You have 5 coins.", "UNLOCK FOR 5", true},
        {5, 4, "You have 4. Every match earns a coin, and a win earns another.", "NEED 1 MORE", false},
        {3, 0, "You have 0. Every match earns a coin, and a win earns another.", "NEED 3 MORE", false},
        {1, 1, "You have 1 coins.", "UNLOCK FOR 1", true},
        {std::nullopt, 0, "The shop does not sell this bot.", "NOT FOR SALE", false},
        {std::nullopt, 999, "The shop does not sell this bot.", "NOT FOR SALE", false},
        // Extreme server values saturate instead of wrapping.
        {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
         fmt::format("You have {}. Every match earns a coin, and a win earns another.",
                     std::numeric_limits<std::int32_t>::min()),
         fmt::format("NEED {} MORE", std::numeric_limits<std::int32_t>::max()), false},
    };
    const Sprites sprites = hangar_sprites();
    for (const Case& c : cases) {
        UiHarness h;
        const auto d = definition("cannon", "Cannon Bot", 3.0, c.price);
        h.build([&](engine::ChildSpawner& p) { return offer(p, d, c.coins, sprites); });
        const auto texts = h.texts(h.root);
        EXPECT_TRUE(has_label(texts, "LOCKED")) << c.control;
        EXPECT_TRUE(has_label(texts, c.message)) << c.message;
        EXPECT_NE(all_text(h).find(c.control), std::string::npos) << c.control;
        // An offer that can't be taken still shows its label, but must not carry a Button
        // component.
        EXPECT_EQ(h.with<Button>(h.root).size(), c.buys ? 1u : 0u) << c.control;
        if (c.buys) {
            EXPECT_NE(h.button_with(Action::BuyBot()), engine::Entity::null());
        }
    }
}

TEST(Offer, LiveButtonShowsTheCoinIconAndTheStripItsGoldFrame) {
    UiHarness h;
    const Sprites sprites = hangar_sprites();
    const auto d = definition("cannon", "Cannon Bot", 3.0, 5);
    const engine::Entity strip = h.build([&](engine::ChildSpawner& p) { return offer(p, d, 12, sprites); });
    EXPECT_EQ(strip, h.only());
    EXPECT_EQ(h.get<engine::ui::BorderColor>(strip), engine::ui::BorderColor::all(GOLD_INK.with_alpha(0.5f)));
    EXPECT_EQ(h.size(strip).x, h.size(h.root).x);
    std::vector<engine::ui::ImageId> images;
    for (const engine::Entity e : h.with<engine::ui::ImageNode>(strip)) images.push_back(h.get<engine::ui::ImageNode>(e).image);
    // Comparing the whole vector fixes order and number: the closed lock, then the coin, and no
    // third image.
    EXPECT_EQ(images, (std::vector<engine::ui::ImageId>{sprites.icons.locks[0], sprites.icons.coin}));
}

TEST(Offer, CoinsLeftSaturates) {
    // 12 - 5 leaves 7, and a missing price subtracts nothing. One below the minimum stays at the
    // minimum, and a price of -5 would add to the maximum, so that stays put too.
    EXPECT_EQ(coins_left(12, definition("cannon", "", 3.0, 5)), 7);
    EXPECT_EQ(coins_left(12, definition("air", "", 3.0, std::nullopt)), 12);
    EXPECT_EQ(coins_left(std::numeric_limits<std::int32_t>::min(), definition("air", "", 3.0, 1)),
              std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(coins_left(std::numeric_limits<std::int32_t>::max(), definition("air", "", 3.0, -5)),
              std::numeric_limits<std::int32_t>::max());
}

// A session without a profile reads as a balance of 0, which is also what the confirmation works
// with below.
TEST(Offer, CoinsAreZeroWithoutAProfile) {
    auto made = online::Online::for_tests();
    EXPECT_EQ(coins(made.online), 0);
    made.online.profile = api::Profile{};
    made.online.profile->coins = 9;
    EXPECT_EQ(coins(made.online), 9);
}

// The confirmation takes a colour scheme, but no expectation here depends on which one.
const palette::ColorScheme kColours{zorv_rules::palette::PRIMARY[0], zorv_rules::palette::SECONDARY[0]};

TEST(Confirmation, PriceWhatItLeavesAndTheChoice) {
    const Sprites sprites = hangar_sprites();
    struct Case {
        const char* what;
        std::optional<std::int32_t> coins;  // none: no profile
        std::optional<std::int32_t> price;
        std::uint64_t in_flight;
        std::string shown;
        bool confirms;
    };
    // Without a profile the balance is 0, so a price of 5 leaves -5, and the confirm button is
    // there all the same. Without a price nothing is taken off and 3 stays 3. Only the job in
    // flight removes the confirm button.
    const Case cases[] = {
        {"12 coins at 5", 12, 5, 0, "5 LEAVES 7", true},
        {"no profile", std::nullopt, 5, 0, "5 LEAVES -5", true},
        {"no price", 3, std::nullopt, 0, "NOT FOR SALE LEAVES 3", true},
        {"a job in flight", 12, 5, 1, "UNLOCKING...", false},
    };
    for (const Case& c : cases) {
        UiHarness h;
        auto session = online::Online::for_tests();
        if (c.coins) {
            session.online.profile = api::Profile{};
            session.online.profile->coins = *c.coins;
        }
        session.online.in_flight = c.in_flight;
        const auto d = definition("cannon", "Cannon Bot", 3.0, c.price);
        h.build([&](engine::ChildSpawner& p) { return confirmation(p, d, session.online, kColours, sprites); });
        const std::string all = all_text(h);
        // A reverse search limited to position 0 can match only at the very start, so this checks
        // that the title comes first.
        EXPECT_EQ(all.rfind("UNLOCK THIS BOT?", 0), 0u) << c.what;
        EXPECT_NE(all.find(c.shown), std::string::npos) << c.what << ": " << all;
        EXPECT_EQ(all.find("Cannon"), std::string::npos) << c.what;
        EXPECT_NE(h.button_with(Action::CancelPurchase()), engine::Entity::null());
        // Cancelling stays possible in all four cases, so the count is two with the confirm button
        // and one while the job runs.
        const auto buttons = h.with<Button>(h.root);
        EXPECT_EQ(buttons.size(), c.confirms ? 2u : 1u) << c.what;
        if (c.confirms) {
            EXPECT_NE(h.button_with(Action::ConfirmPurchase()), engine::Entity::null());
        }
        // The locked portrait: silhouette and lock, never the robot.
        std::vector<engine::ui::ImageId> images;
        for (const engine::Entity e : h.with<engine::ui::ImageNode>(h.root)) images.push_back(h.get<engine::ui::ImageNode>(e).image);
        // The cannon id selects kind 1, so the expected silhouette is image 501 of the bank.
        EXPECT_EQ(std::ranges::count(images, sprites.silhouettes[1]), 1) << c.what;
        EXPECT_EQ(std::ranges::count(images, sprites.bodies[1]), 0) << c.what;
    }
}

TEST(Confirmation, TheNoticeShowsAboveTheButtons) {
    UiHarness h;
    const Sprites sprites = hangar_sprites();
    auto session = online::Online::for_tests();
    session.online.notice = "Can't reach the game server.";
    const auto d = definition("cannon", "Cannon Bot", 3.0, 5);
    h.build([&](engine::ChildSpawner& p) { return confirmation(p, d, session.online, kColours, sprites); });
    const auto texts = h.texts(h.root);
    const auto notice = std::ranges::find(texts, std::string("Can't reach the game server."));
    const auto cancel = std::ranges::find(texts, std::string("CANCEL"));
    ASSERT_NE(notice, texts.end());
    // Both iterators point into the same vector, so less-than compares places in the text order.
    EXPECT_LT(notice, cancel);
}

}  // namespace
}  // namespace zorv_game::screen::hangar
