/*
 * Runs the unlock celebration's systems in an App whose clock the tests move by hand, and checks
 * what they write to the interface entities. A pending purchase on the Online resource becomes a
 * Celebration on the hangar page and one Unlocked message; the animation then takes its time from
 * the celebration's start, cut into steps of 1/12 second, and brings the part entities to that
 * step. Effects show only after an app update, so the tests move the clock first and update next.
 * The sliding panels have their own test, and the timing formulas are also called directly.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/app.hpp"
#include "shop_fixture.hpp"
#include "zorv_game/screen/hangar/celebration.hpp"
#include "zorv_game/screen/online/session.hpp"

namespace zorv_game::screen::hangar {
namespace {

namespace ui = engine::ui;
using namespace shop_testing;

// The four hangar systems' three of the celebration, on a clock the test moves.
struct Celebrating {
    engine::App app;
    // Running total of Unlocked messages, so a celebration that is announced twice shows up as 2.
    std::size_t messages = 0;

    Celebrating() {
        // A time step of zero keeps an update from moving the clock, so time passes only where a
        // test advances it.
        app.insert_resource(engine::TimeStep{engine::Duration{0}});
        auto made = online::Online::for_tests();
        made.online.profile = api::Profile{};
        made.online.profile->id = "me";
        // The balance after the purchase. The tests pass 12 as the balance before it, so the usual
        // price is 5.
        made.online.profile->coins = 7;
        made.online.hangar = record();
        app.insert_resource(std::move(made.online));
        app.insert_resource(Hangar{});
        app.insert_resource(hangar_sprites());
        app.add_message<Unlocked>();
        // The order matters: starting before animating lets one update both begin a celebration
        // and show its step 0, and the message reader runs last so that it counts in the same
        // frame. The reader captures this, so the object must stay where it was built.
        app.add_systems(engine::Update, engine::chain(slide_in, start_celebration, animate_unlock,
                                                      [this](engine::MessageReader<Unlocked> m) { messages += m.read().size(); }));
    }
    engine::World& world() { return app.world(); }
    online::Online& online() { return world().resource_mut<online::Online>().write(); }
    const Hangar& hangar() { return world().resource<Hangar>(); }
    float now() { return world().resource<engine::Time>().elapsed_secs(); }
    // Moves the clock to `seconds` after the celebration began and runs a frame.
    void at(float seconds) {
        // Without a celebration the seconds count from the clock's zero instead.
        const float to = hangar().celebration ? hangar().celebration->started + seconds : seconds;
        // The clock only goes forward: a moment already past gives an advance of 0 and just runs a
        // frame.
        world().resource_mut<engine::Time>().write().advance(engine::from_seconds(std::max(0.0, double(to) - now())));
        app.update();
    }
    // Puts the session in the state of a finished unlock, with the robot's id and the balance
    // before it. The page's own purchase is set to cannon whatever the id, so tests can see it
    // being cleared. The closing update already starts the celebration.
    void buy(std::string id, std::int32_t before) {
        online().purchase = std::pair{std::move(id), before};
        world().resource_mut<Hangar>().write().purchase = "cannon";
        app.update();
    }
    engine::Entity part(UnlockPart p, auto&&... more) {
        return world().spawn(p, ui::UiTransform{}, std::forward<decltype(more)>(more)...);
    }
    // Dereferences without a check, so the entity must carry a transform; the ones made by part
    // do.
    const ui::UiTransform& transform(engine::Entity e) { return *world().get<ui::UiTransform>(e); }
};

TEST(StartCelebration, TakesThePendingUnlockOnce) {
    Celebrating c;
    c.app.update();
    // Moves the clock off zero, so the start time checked below can't match by being left at its
    // default.
    c.world().resource_mut<engine::Time>().write().advance(engine::from_seconds(2.0));
    c.buy("cannon", 12);
    EXPECT_EQ(c.messages, 1u);
    EXPECT_FALSE(c.world().resource<online::Online>().purchase);
    EXPECT_FALSE(c.hangar().purchase);
    EXPECT_EQ(c.hangar().selected, 1u);
    // The balance after comes from the profile, 7, while the 12 before it travels with the
    // purchase.
    EXPECT_EQ(c.hangar().celebration, (Celebration{"cannon", 12, 7, c.now()}));
    c.app.update();
    // The purchase was taken from the session, so another frame finds nothing pending and
    // announces nothing.
    EXPECT_EQ(c.messages, 1u);
}

TEST(StartCelebration, AnUnknownIdStillCelebratesAndKeepsTheSelection) {
    Celebrating c;
    c.world().resource_mut<Hangar>().write().selected = 2;
    // Without a profile the balance after the purchase falls back to 0.
    c.online().profile.reset();
    c.buy("laser", 4);
    EXPECT_EQ(c.messages, 1u);
    // The id laser is not in the catalogue, so there is no index to select and the earlier choice
    // stays.
    EXPECT_EQ(c.hangar().selected, 2u);
    EXPECT_EQ(c.hangar().celebration->definition_id, "laser");
    EXPECT_EQ(c.hangar().celebration->coins_after, 0);
}

TEST(AnimateUnlock, CounterCountsDownInTheFirstHalfSecond) {
    Celebrating c;
    const auto counter = c.part(UnlockPart::counter(12, 7), ui::Text::plain("12", 21.0f, ui::kWhite));
    c.buy("cannon", 12);
    // The drop of 5 is spread over six steps and its fraction is cut off. Step 1 takes 0.83, so 12
    // stays; step 2 takes 1.67, so 11 shows; step 3 takes 2.5, giving 10. Step 6 reaches 7 and the
    // count stops.
    const std::array<int, 8> shown{12, 12, 11, 10, 9, 8, 7, 7};
    for (std::size_t step = 0; step < shown.size(); ++step) {
        // The extra 0.01 puts the clock just past the step's edge, so float rounding can't land it
        // in the step before.
        c.at(static_cast<float>(step) / 12.0f + 0.01f);
        EXPECT_EQ(c.world().get<ui::Text>(counter)->spans.front().text, std::to_string(shown[step])) << step;
    }
    EXPECT_EQ(counter_value(-5, 5, 1.0f), 5);
    // Extreme counts stay defined: the drop saturates at the 32-bit bound.
    EXPECT_EQ(counter_value(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), 0.5f),
              0);
    // The third argument is in seconds, and 0.25 is half of the count. As a float the drop of
    // 2147483647 rounds to 2147483648, half of that is 1073741824, and 1073741823 is left.
    EXPECT_EQ(counter_value(std::numeric_limits<std::int32_t>::max(), 0, 0.25f), 1073741824 - 1);
}

TEST(AnimateUnlock, PadlockRattlesThenSpringsOpen) {
    Celebrating c;
    const Sprites& sprites = c.world().resource<Sprites>();
    const auto lock = c.part(UnlockPart{}, ui::ImageNode{sprites.icons.locks[0]});
    c.buy("cannon", 12);
    // The lock opens at 0.6 seconds, between steps 7 (0.583) and 8 (0.667), so this is the last
    // step that shows it closed.
    c.at(7.0f / 12.0f + 0.01f);
    EXPECT_EQ(c.world().get<ui::ImageNode>(lock)->image, sprites.icons.locks[0]);
    EXPECT_EQ(c.transform(lock).translation, (ui::Vec2{0.0f, 0.0f}));
    // The expected angle uses the exact step time without the extra 0.01, because the animation
    // works from the step and not from the clock. The swing is a sine whose width grows with t /
    // 0.6 up to the opening.
    const float t = 7.0f / 12.0f;
    EXPECT_FLOAT_EQ(c.transform(lock).rotation, std::sin(37.0f * t) * 0.22f * (t / 0.6f));
    EXPECT_NE(c.transform(lock).rotation, 0.0f);
    c.at(8.0f / 12.0f + 0.01f);
    const auto* open = c.world().get<ui::ImageNode>(lock);
    EXPECT_EQ(open->image, sprites.icons.locks[1]);
    EXPECT_NEAR(c.transform(lock).translation.x, 4.0f, 1e-4f);
    EXPECT_NEAR(c.transform(lock).translation.y, 28.0f, 1e-4f);
    // Step 8 lies 8/12 - 0.6 = 1/15 second after the opening, and 13/15 is one less twice that
    // time.
    EXPECT_NEAR(open->tint.a, 13.0f / 15.0f, 1e-5f);
}

TEST(AnimateUnlock, FlashVeilAndSparksBurstAtTheOpening) {
    Celebrating c;
    const auto flash = c.part(UnlockPart{UnlockPart::Flash}, ui::BackgroundColor{});
    const auto veil = c.part(UnlockPart{UnlockPart::Veil}, ui::ImageNode{ImageId{500}});
    const auto spark = c.part(UnlockPart::spark(0.0f), ui::ImageNode{ImageId{20}, ui::kTransparent});
    c.buy("cannon", 12);
    // No call to at is needed here, since buy has already run the frame that shows step 0: the
    // veil is opaque, and flash and spark can't be seen yet.
    EXPECT_EQ(c.world().get<ui::BackgroundColor>(flash)->color.a, 0.0f);
    EXPECT_EQ(c.world().get<ui::ImageNode>(veil)->tint, ui::Color::srgb(0.22f, 0.24f, 0.24f, 1.0f));
    EXPECT_EQ(c.world().get<ui::ImageNode>(spark)->tint.a, 0.0f);
    EXPECT_EQ(c.transform(spark).translation, (ui::Vec2{18.0f, 0.0f}));
    c.at(8.0f / 12.0f + 0.01f);
    EXPECT_NEAR(c.world().get<ui::BackgroundColor>(flash)->color.a, 0.7f, 1e-5f);
    // The veil fades twice as fast as the open lock: it loses four times the 1/15 second that has
    // passed since the opening.
    EXPECT_NEAR(c.world().get<ui::ImageNode>(veil)->tint.a, 1.0f - 4.0f / 15.0f, 1e-5f);
    c.at(1.5f);
    // Compared exactly, because a finished fade must end at full transparency and not at a small
    // remainder.
    EXPECT_EQ(c.world().get<ui::BackgroundColor>(flash)->color.a, 0.0f);
    EXPECT_EQ(c.world().get<ui::ImageNode>(veil)->tint.a, 0.0f);
    EXPECT_EQ(c.world().get<ui::ImageNode>(spark)->tint.a, 0.0f);
    // The spark started at 18 and has moved 100 pixels outward.
    EXPECT_NEAR(c.transform(spark).translation.x, 118.0f, 1e-4f);
}

float scale_at(Celebrating& c, engine::Entity e) { return c.transform(e).scale.x; }

// Steps 11/12 to 19/12, one column per star.
constexpr std::array<std::array<float, 5>, 9> kStarScales{{
    {0.4f, 0, 0, 0, 0},
    {1.2f, 0, 0, 0, 0},
    {0.92f, 1.2f, 0, 0, 0},
    {1.0f, 1.2f, 0.4f, 0, 0},
    {1.0f, 0.92f, 1.2f, 0.4f, 0},
    {1.0f, 1.0f, 0.92f, 1.2f, 0.4f},
    {1.0f, 1.0f, 1.0f, 0.92f, 1.2f},
    {1.0f, 1.0f, 1.0f, 1.0f, 0.92f},
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
}};

TEST(AnimateUnlock, BadgeAndStarsPopInTurn) {
    Celebrating c;
    const auto badge = c.part(UnlockPart{UnlockPart::Pop});
    std::array<engine::Entity, 5> stars{};
    for (std::uint32_t i = 0; i < 5; ++i) stars[i] = c.part(UnlockPart::star(i));
    c.buy("cannon", 12);
    // Before step 9 the badge has scale 0 and after step 12 it stays at 1; in between it
    // overshoots to 1.2 and dips to 0.92 before it settles.
    constexpr std::array<float, 4> kBadge{0.4f, 1.2f, 0.92f, 1.0f};  // steps 9 to 12
    for (int step = 0; step <= 21; ++step) {
        c.at(static_cast<float>(step) / 12.0f + 0.01f);
        const float badge_scale = step < 9 ? 0.0f : step < 13 ? kBadge[step - 9] : 1.0f;
        EXPECT_EQ(scale_at(c, badge), badge_scale) << step;
        for (std::size_t i = 0; i < 5; ++i) {
            // The stars start 0.1 seconds apart while a step lasts 1/12, so neighbours do not run
            // through the same scales. Star 0 shows 0.4 at step 11. Star 1 starts at 0.6 + 0.3 +
            // 0.1 = 1.0, right on step 12, where it is still 0, and jumps to 1.2 at step 13.
            const float star = step < 11 ? 0.0f : step < 20 ? kStarScales[step - 11][i] : 1.0f;
            EXPECT_EQ(scale_at(c, stars[i]), star) << step << "/12 star " << i;
        }
    }
}

TEST(AnimateUnlock, StepTimeTableInSinglePrecision) {
    // The formulas at the exact step times, without the clock: the star table's f32 values.
    const auto& table = kStarScales;
    for (std::size_t row = 0; row < table.size(); ++row) {
        const float t = celebration_step(static_cast<float>(11 + row) / 12.0f);
        // Time since the lock opened. Keep the grouping of the sums below: star 1 at step 12 comes
        // out within rounding error of zero, where another order of operations can change the
        // result.
        const float z = t - 0.6f;
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(pop_scale((z - 0.3f) + (-0.1f * static_cast<float>(i))), table[row][i]) << 11 + row << " " << i;
    }
    // Time past the end is held at step 21, or 1.75 seconds, however long the celebration stays
    // open.
    EXPECT_EQ(celebration_step(100.0f), 21.0f / 12.0f);
    EXPECT_EQ(celebration_step(0.0f), 0.0f);
}

TEST(AnimateUnlock, CoinJumpsOnItsSteps) {
    Celebrating c;
    const auto coin = c.part(UnlockPart{UnlockPart::Shake});
    c.buy("cannon", 12);
    for (int step = 0; step <= 7; ++step) {
        c.at(static_cast<float>(step) / 12.0f + 0.01f);
        // The rhythm is uneven: one step up at the start, three down, then two up in a row. A
        // negative y is upward on screen.
        const bool up = step == 0 || step == 4 || step == 5;
        EXPECT_EQ(c.transform(coin).translation.y, up ? -4.0f : 0.0f) << step;
    }
}

TEST(AnimateUnlock, WritesOnlyOnANewStepOrForNewParts) {
    Celebrating c;
    const auto counter = c.part(UnlockPart::counter(12, 7), ui::Text::plain("12", 21.0f, ui::kWhite));
    const auto spark = c.part(UnlockPart::spark(1.0f), ui::ImageNode{ImageId{20}});
    c.buy("cannon", 12);
    c.at(3.0f / 12.0f + 0.01f);
    // Reads when the counter's text and the spark's transform were last written. Equal pairs mean
    // that the animation left both alone, which comparing the values could not prove.
    const auto ticks = [&] {
        return std::pair{c.world().storage<ui::Text>().ticks(counter)->changed,
                         c.world().storage<ui::UiTransform>().ticks(spark)->changed};
    };
    const auto before = ticks();
    // 0.04 seconds later is still within step 3, as a step lasts about 0.083.
    c.at(3.0f / 12.0f + 0.05f);
    EXPECT_EQ(ticks(), before);
    // A rebuild mid-animation: the new parts are brought to the current step at once.
    const auto rebuilt = c.part(UnlockPart::counter(12, 7), ui::Text::plain("12", 21.0f, ui::kWhite));
    c.at(3.0f / 12.0f + 0.06f);
    // The new entity was made with 12, and at step 3 the counter has dropped by 2, so 10 proves it
    // was updated without waiting for step 4.
    EXPECT_EQ(c.world().get<ui::Text>(rebuilt)->spans.front().text, "10");
    // Past the last step nothing changes.
    c.at(1.8f);
    const auto settled = ticks();
    // 1.8 and 3.0 seconds both lie past step 21, so the second frame has no new step to write.
    c.at(3.0f);
    EXPECT_EQ(ticks(), settled);
}

TEST(AnimateUnlock, ASecondPurchaseStartsOverAndDismissResetsTheStep) {
    Celebrating c;
    const auto counter = c.part(UnlockPart::counter(12, 7), ui::Text::plain("12", 21.0f, ui::kWhite));
    const auto text = [&] { return c.world().get<ui::Text>(counter)->spans.front().text; };
    c.buy("cannon", 12);
    c.at(1.0f);
    EXPECT_EQ(text(), "7");
    // The second celebration has its own start: step 0 again.
    c.world().resource_mut<engine::Time>().write().advance(engine::from_seconds(0.5));
    // The step shown before belongs to the old celebration; measured from the new start the
    // counter is back at its full 12.
    c.buy("cannon", 12);
    EXPECT_EQ(text(), "12");
    // Dismissing forgets the last step, so the same step shows again when a celebration returns.
    c.at(1.0f);
    const Celebration held = *c.hangar().celebration;
    // A marker that the animation would not produce: as long as it stays, nothing has written the
    // text.
    c.world().get_mut<ui::Text>(counter).write().spans.front().text = "stale";
    c.world().resource_mut<Hangar>().write().celebration.reset();
    c.app.update();
    EXPECT_EQ(text(), "stale");
    // Same celebration, same clock, so this is the very step that was shown last. The text is
    // written again only because the frame without a celebration cleared the remembered step.
    c.world().resource_mut<Hangar>().write().celebration = held;
    c.app.update();
    EXPECT_EQ(text(), "7");
}

TEST(SlideIn, EasesInFromEighteenPixelsAndThenRests) {
    engine::App app;
    app.insert_resource(engine::TimeStep{engine::Duration{0}});
    app.add_systems(engine::Update, engine::chain(slide_in));
    const auto left = app.world().spawn(SlideIn{.from_left = true}, ui::UiTransform{});
    const auto right = app.world().spawn(SlideIn{}, ui::UiTransform{});
    const auto x = [&](engine::Entity e) { return app.world().get<ui::UiTransform>(e)->translation.x; };
    const auto advance = [&](double s) {
        app.world().resource_mut<engine::Time>().write().advance(engine::from_seconds(s));
        app.update();
    };
    // The first frame records the start, 0.5, and places both entities at their full offset, one
    // on each side.
    advance(0.5);
    EXPECT_EQ(x(left), -18.0f);
    EXPECT_EQ(x(right), 18.0f);
    EXPECT_EQ(app.world().get<SlideIn>(left)->started, 0.5f);
    // The offset is only 18 pixels, so a starting gain of 100 is sure to exceed the first one
    // measured.
    float last = x(left), last_gain = 100.0f;
    // Eleven frames of 0.02 make 0.22 seconds. Each of them must still gain ground, yet the last
    // must land exactly on 0, so the slide ends within the eleventh.
    for (int i = 0; i < 11; ++i) {
        advance(0.02);
        const float gain = x(left) - last;
        EXPECT_GT(gain, 0.0f) << i;
        EXPECT_LT(gain, last_gain) << i;  // fastest at the start
        last = x(left), last_gain = gain;
    }
    EXPECT_EQ(x(left), 0.0f);
    // Once at rest the transform must not be written again, so its change tick has to survive
    // another half second.
    const auto rested = app.world().storage<ui::UiTransform>().ticks(left)->changed;
    advance(0.5);
    EXPECT_EQ(app.world().storage<ui::UiTransform>().ticks(left)->changed, rested);
    EXPECT_EQ(x(right), 0.0f);
}

}  // namespace
}  // namespace zorv_game::screen::hangar
