/*
 * Builds the sign-in card, the profile card and the settings sidebar in small test worlds and
 * reads back their texts, colours and button actions. What a card shows follows from the form and
 * the online session it is given, so each case sets those first and then builds. A button that
 * must not work is still drawn but carries no action, which is why labels and actions are compared
 * separately. The last tests press settings actions through the menu fixture and look at the
 * profile and the jobs that were queued.
 */
#include <gtest/gtest.h>

#include "menu_fixture.hpp"
#include "zorv_game/screen/account/cards.hpp"
#include "zorv_game/screen/widgets/controls.hpp"
#include "zorv_game/screen/title/scene.hpp"
#include "zorv_game/screen/title/settings.hpp"

namespace zorv_game::screen {
namespace {

using title::testing::Built;
using title::testing::MenuTest;
using Lines = std::vector<std::string>;
using Actions = std::vector<Action>;
namespace ui = engine::ui;

// Compares whole texts, so a label that merely contains the wanted words does not count.
bool has(const Lines& lines, std::string_view text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); }

// Gives each test its own session, which must outlive the cards built from it. Inside
// AiDefaultsRows the fixture's own session() hides this function.
online::Online::ForTests session() { return online::Online::for_tests(); }

// The buttons need an idle session and an email with something other than spaces. The "RETURN" key
// hint appears when signing in is possible.
TEST(SignInCard, ButtonsFollowTheFormAndTheSession) {
    struct Case {
        const char* what;
        std::string email;
        std::string password;
        std::uint64_t in_flight;
        Lines labels;
        Actions actions;
    };
    // " a@b " counts as filled in despite the spaces around it, while an email of spaces alone
    // leaves both buttons without an action. A nonzero in_flight changes the label to "SIGNING
    // IN..." and removes the actions as well.
    const Case cases[] = {
        {"busy", "a@b", "pw", 1, {"CREATE ACCOUNT", "SIGNING IN..."}, {}},
        {"ready", " a@b ", "pw", 0, {"CREATE ACCOUNT", "SIGN IN", "RETURN"}, {Action::CreateAccount(), Action::SignIn()}},
        {"email of spaces", "   ", "pw", 0, {"CREATE ACCOUNT", "SIGN IN"}, {}},
    };
    for (const auto& c : cases) {
        auto t = session();
        t.online.in_flight = c.in_flight;
        account::Form form;
        form.email = c.email;
        form.password = auth_api::Secret(c.password);
        const Built card([&](engine::ChildSpawner& s) { account::sign_in_card(s, form, t.online); });
        const Lines texts = card.texts();
        EXPECT_EQ(texts.front(), "SIGN IN OR CREATE AN ACCOUNT") << c.what;
        // The tail of the text list is compared, so its length matters: when "SIGN IN" is expected
        // last, a "RETURN" hint after it would fail the case.
        EXPECT_EQ(Lines(texts.end() - static_cast<std::ptrdiff_t>(c.labels.size()), texts.end()), c.labels) << c.what;
        Actions fired = card.actions();
        // The input fields are buttons too, and clicking one moves the focus. Those actions are
        // removed so that the submit actions can be compared alone.
        std::erase_if(fired, [](const Action& a) { return a.variant == ActionVariant::Focus; });
        EXPECT_EQ(fired, c.actions) << c.what;
    }
}

TEST(SignInCard, MaskingCountsCharactersAndTheFocusedFieldIsGold) {
    auto t = session();
    t.online.notice = "That email and password do not match an account.";
    account::Form form;
    form.email = "pilot@example.org";
    // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
    // one. The text has 1 + 2 + 1 + 3 = 7 bytes, so masking by bytes would draw seven stars.
    form.password = auth_api::Secret("a\xC3\xA9" "b\xE2\x82\xAC");  // four characters, two of them multi-byte
    form.focus = account::PASSWORD;
    const Built card([&](engine::ChildSpawner& s) { account::sign_in_card(s, form, t.online); });
    const Lines texts = card.texts();
    EXPECT_TRUE(has(texts, "pilot@example.org"));
    // Four stars for four characters; the underscore is the caret of the focused field. The email
    // above has none because the focus is on the password.
    EXPECT_TRUE(has(texts, "****_"));
    EXPECT_TRUE(has(texts, "That email and password do not match an account."));
    const auto fields = card.with<Button>(card.root);
    // The check stops the test before the two indexed reads below. Fields come in drawing order:
    // email first, then password.
    ASSERT_GE(fields.size(), 2u);
    EXPECT_EQ(card.world.get<ui::BorderColor>(fields[0])->top, SAGE_INK.with_alpha(0.5f));
    EXPECT_EQ(card.world.get<ui::BorderColor>(fields[1])->top, GOLD_INK);
    EXPECT_EQ(*card.world.get<Action>(fields[1]), Action::Focus(account::Field::Password));
}

TEST(ProfileCard, SaveStatesHintAndSwatches) {
    struct Case {
        std::string handle;
        std::uint64_t in_flight;
        std::string last;
        bool saves;
    };
    // A one-character handle is below the minimum of 2, so the save button is drawn without its
    // action. "ab" is long enough but waits while a request is in flight, and works once the
    // session is idle.
    const Case cases[] = {{"a", 0, "SAVE PROFILE", false}, {"ab", 1, "SAVING...", false}, {"ab", 0, "RETURN", true}};
    for (const auto& c : cases) {
        auto t = session();
        t.online.in_flight = c.in_flight;
        account::Form form;
        form.handle = c.handle;
        // Index 1 is the second body colour, SKY BLUE. The accent keeps the form's default, which
        // shows as MINT.
        form.primary = 1;
        const Built card([&](engine::ChildSpawner& s) { account::profile_card(s, form, t.online); });
        const Lines texts = card.texts();
        EXPECT_EQ(texts.back(), c.last) << c.handle;
        EXPECT_TRUE(has(texts, "SIGN OUT"));
        EXPECT_TRUE(has(texts, "2 to 16 letters, digits, or underscores."));
        EXPECT_TRUE(has(texts, "BODY: SKY BLUE"));
        EXPECT_TRUE(has(texts, "ACCENTS: MINT"));
        const Actions fired = card.actions();
        EXPECT_EQ(std::count(fired.begin(), fired.end(), Action::SaveProfile()), c.saves ? 1 : 0) << c.handle;
        // Signing out stays possible in all three cases, including while a save is running.
        EXPECT_EQ(std::count(fired.begin(), fired.end(), Action::SignOut()), 1);
    }
}

TEST(ProfileCard, EightSwatchesWithTheSelectedOneGold) {
    const Built row([](engine::ChildSpawner& s) {
        // The action maker itself is passed in, and the row calls it with each swatch's index, so
        // the same function can serve another colour row with a different action.
        account::swatches(s, "BODY", zorv_rules::palette::PRIMARY, 1, Action::PickPrimary);
    });
    EXPECT_EQ(row.texts(), (Lines{"BODY: SKY BLUE"}));
    const auto buttons = row.with<Button>(row.root);
    // The count is asserted because the loop below indexes eight buttons.
    ASSERT_EQ(buttons.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(*row.world.get<Action>(buttons[i]), Action::PickPrimary(i));
        const Color border = row.world.get<ui::BorderColor>(buttons[i])->top;
        // The gold border marks index 1, the selection passed in above; the other seven keep the
        // half-transparent black one.
        EXPECT_EQ(border, i == 1 ? GOLD_INK : Color(0.0f, 0.0f, 0.0f, 0.5f)) << i;
    }
}

// The title layer's texts and the account cards' texts at the sizes they are drawn in; a
// kit text draws its requested size plus one.
TEST(TextSizes, TitleLayerAndAccountCards) {
    auto t = session();
    t.online.notice = "No such account.";
    account::Form form;
    form.email = "pilot@example.org";
    form.handle = "Night_Owl";
    // All three pieces go into one world. The title layer is spawned through the commands and not
    // as a child of the card root, so the lookup below goes through all the world's texts.
    Built built([&](engine::ChildSpawner& s) {
        title::spawn_menu_layer(s.commands());
        account::sign_in_card(s, form, t.online);
        account::profile_card(s, form, t.online);
    });
    struct Case {
        std::string text;
        float size;
        bool kit;
    };
    // The sizes are the requested ones: "EMAIL" asks for 11 as a kit text and must be drawn at 12,
    // while the typed email asks for 19 and stays at 19.
    const Case cases[] = {
        {"VANTRETH", 76, false},
        {"PREVIEW", 14, false},
        {"SIGN IN OR CREATE AN ACCOUNT", 14, true},
        {"EMAIL", 11, true},
        {"pilot@example.org_", 19, false},
        {"No such account.", 12, true},
        {"Pick a handle and the colors your squad wears.", 14, true},
        {"HANDLE", 11, true},
        {"Night_Owl_", 19, false},
        {"2 to 16 letters, digits, or underscores.", 12, true},
        {"BODY: CORAL", 12, true},
        {"ACCENTS: MINT", 12, true},
    };
    // Finds the drawn size of the first text that has a single span equal to the label. A missing
    // text gives nullopt, which equals no size, so the comparison fails instead of being skipped.
    const auto drawn = [&](std::string_view label) -> std::optional<float> {
        for (const engine::Entity e : built.world.storage<ui::Text>().entities()) {
            const auto& spans = built.world.get<ui::Text>(e)->spans;
            if (spans.size() == 1 && spans[0].text == label) return spans[0].size;
        }
        return std::nullopt;
    };
    for (const Case& c : cases) EXPECT_EQ(drawn(c.text), c.size + (c.kit ? 1.0f : 0.0f)) << c.text;
}

TEST(SettingsSidebar, AiDefaultsOnlyWithAProfile) {
    auto t = session();
    const audio::Mixer mixer;
    const demo::Demo demo;
    const device::BoardLabels labels;
    // The session is captured by reference, so a later build shows changes made to it. Each build
    // has a world of its own, and a sidebar built earlier does not change.
    const auto build = [&] {
        return std::make_unique<Built>(
            [&](engine::ChildSpawner& s) { title::settings_sidebar(s, mixer, t.online, demo, labels); });
    };
    auto signed_out = build();
    Lines texts = signed_out->texts();
    EXPECT_TRUE(has(texts, "BACK") && has(texts, "AUDIO") && has(texts, "INTERFACE"));
    EXPECT_FALSE(has(texts, "AI DEFAULTS"));
    // SHOW TUTORIAL is ticked without a profile: the first checkbox holds the "X".
    const Actions fired = signed_out->actions();
    // The full list is compared in order, so an extra, missing or moved button fails here. Without
    // a profile there are four.
    EXPECT_EQ(fired, (Actions{Action::ExitToMenu(), Action::ToggleShowTutorial(), Action::ToggleAutoplay(),
                              Action::ToggleBoardLabels()}));
    // Button 0 is BACK, so index 1 is the first checkbox.
    EXPECT_EQ(signed_out->texts(signed_out->with<Button>(signed_out->root)[1]), (Lines{"X", "SHOW TUTORIAL"}));

    t.online.profile.emplace();
    t.online.profile->defaultAiDifficulty = "";
    // The capital letter is deliberate input: the value is compared exactly, so "Own" is not "own"
    // and the random squad is marked.
    t.online.profile->defaultAiSquad = "Own";
    auto signed_in = build();
    EXPECT_TRUE(has(signed_in->texts(), "AI DEFAULTS"));
    const auto buttons = signed_in->with<Button>(signed_in->root);
    const auto fill = [&](engine::Entity e) { return signed_in->world.get<ui::BackgroundColor>(e)->color; };
    const Color picked = hud::TONES[0].fill;
    // BACK, three checkboxes, then NOVICE, INTERMEDIATE, EXPERT, USE MY SQUAD, USE A RANDOM SQUAD.
    ASSERT_EQ(buttons.size(), 9u);
    EXPECT_NE(fill(buttons[4]), picked);
    EXPECT_EQ(fill(buttons[5]), picked) << "an empty difficulty counts as intermediate";
    EXPECT_NE(fill(buttons[7]), picked);
    EXPECT_EQ(fill(buttons[8]), picked) << "only the exact text own is own";
}

class AiDefaultsRows : public MenuTest {
protected:
    // Signing in comes first because the next lines write into the profile. Both settings start
    // with texts that are not among the stored names.
    void SetUp() override {
        sign_in();
        session().profile->defaultAiDifficulty = "";
        session().profile->defaultAiSquad = "Own";
    }
};

// A press is compared with what the stored text counts as, not with the text itself. When
// something changes, both settings are written back in their proper spelling and sent in one job.
TEST_F(AiDefaultsRows, OnlyAChangeIsSent) {
    // Index 1 is intermediate, which the profile already counts as, so no job is queued.
    press(Action::PickDefaultDifficulty(rules::Difficulty{1}));
    EXPECT_TRUE(jobs().empty());
    press(Action::PickDefaultDifficulty(rules::Difficulty{2}));
    EXPECT_EQ(jobs(), (Lines{"save_ai_defaults"}));
    EXPECT_EQ(session().profile->defaultAiDifficulty, "expert");
    // The squad was not pressed, but the save replaces "Own" with "random", the meaning it already
    // had.
    EXPECT_EQ(session().profile->defaultAiSquad, "random");

    session().profile->defaultAiDifficulty = "legendary";
    // Clears the request left by the first save, so the second press starts from an idle session.
    session().in_flight = 0;
    press(Action::PickDefaultSquad(false));
    // One entry and not two: jobs() returns what was queued since it was last asked.
    EXPECT_EQ(jobs(), (Lines{"save_ai_defaults"}));
    EXPECT_EQ(session().profile->defaultAiSquad, "own");
    EXPECT_EQ(session().profile->defaultAiDifficulty, "intermediate") << "an unreadable difficulty is rewritten";
}

TEST_F(AiDefaultsRows, TheTutorialSwitchNeedsAProfile) {
    session().profile->showTutorial = true;
    press(Action::ToggleShowTutorial());
    EXPECT_FALSE(session().profile->showTutorial);
    EXPECT_EQ(jobs(), (Lines{"save_tutorial"}));
    session().profile.reset();
    // Neither press may touch the missing profile or queue a save. They are sent together because
    // both need the same check.
    press({Action::ToggleShowTutorial(), Action::PickDefaultDifficulty(rules::Difficulty{0})});
    EXPECT_TRUE(jobs().empty());
}

}  // namespace
}  // namespace zorv_game::screen
