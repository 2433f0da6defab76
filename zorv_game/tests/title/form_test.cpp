/*
 * Checks what the account form keeps of typed text, what job it makes from its fields, and which
 * account actions queue a request. The typing tests drive a bare Form, whose focus picks the field
 * that type_text writes to. The action tests go through the menu fixture: press runs one frame and
 * jobs drains what was queued since the last call. An account request is held while
 * session().in_flight is set, so a test puts it back to 0 before it expects the next job.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "menu_fixture.hpp"

namespace zorv_game::screen::account {
namespace {

using title::testing::MenuTest;
using Lines = std::vector<std::string>;

TEST(FormTyping, EachFieldKeepsWhatItsRuleAccepts) {
    // The sample holds a space, an underscore, a two-byte accented letter and a hyphen. The handle
    // refuses the space, the accent and the hyphen; the email takes the hyphen as well.
    const std::string typed = "Ab 1_\xC3\xA9-";
    struct Case {
        std::uint8_t focus;
        std::string kept;
    };
    const Case cases[] = {
        {HANDLE, "Ab1_"},
        {EMAIL, "Ab1_-"},
        {PASSWORD, typed},
        {SQUAD_NAME, typed},
    };
    for (const auto& c : cases) {
        Form form;
        form.focus = c.focus;
        form.type_text(typed);
        const std::string value = c.focus == PASSWORD ? form.password.reveal()
                                  : c.focus == EMAIL  ? form.email
                                  : c.focus == HANDLE ? form.handle
                                                      : form.squad_name;
        EXPECT_EQ(value, c.kept) << int(c.focus);
    }
}

TEST(FormTyping, LimitsCountCharactersAndControlsAreDropped) {
    Form form;
    form.focus = HANDLE;
    form.type_text(std::string(16, 'a'));
    // The handle already holds its 16 characters, so this one is dropped.
    form.type_text("b");
    EXPECT_EQ(form.handle, std::string(16, 'a'));

    // 32 characters of two bytes each fill the squad name; the rest of the paste is cut.
    form.focus = SQUAD_NAME;
    std::string paste;
    for (int i = 0; i < 40; ++i) paste += "\xC3\xA9";
    form.type_text(paste);
    EXPECT_EQ(characters(form.squad_name), 32u);
    EXPECT_EQ(form.squad_name.size(), 64u);

    // Control characters (C0, DEL, C1) and malformed bytes, which arrive as U+FFFD.
    form.focus = PASSWORD;
    // The literal is split because a hex escape swallows every hex digit after it, and c and d are
    // hex digits.
    form.type_text("a\tb\x7F" "c\xC2\x85" "d\xFF");
    EXPECT_EQ(form.password.reveal(), "abcd\xEF\xBF\xBD");
    form.focus = EMAIL;
    // The email does not take U+FFFD, so here the malformed byte leaves no trace.
    form.type_text("x\xFFy@z");
    EXPECT_EQ(form.email, "xy@z");
}

TEST(FormRequests, PaletteIdsWrapAndTheFormPrintsNoPassword) {
    Form form;
    form.handle = "Pilot_7";
    form.primary = 9;
    form.secondary = 7;
    form.password = auth_api::Secret("hunter2");
    const auto job = form.create_profile();
    const auto& profile = std::get<online::Job::CreateProfile>(job.value);
    EXPECT_EQ(profile.primary_color, "sky");
    EXPECT_EQ(profile.secondary_color, "lilac");
    std::ostringstream printed;
    printed << form;
    // Both checks are needed: the second one fails if the password field is merely left out of the
    // output.
    EXPECT_EQ(printed.str().find("hunter2"), std::string::npos);
    EXPECT_NE(printed.str().find("<redacted>"), std::string::npos);
}

class FormActions : public MenuTest {};

TEST_F(FormActions, SigningInTrimsTheEmailOnly) {
    auto& form = get<Form>();
    // The trim removes spaces and the tab around the email, while spaces around a password are
    // part of it.
    form.email = "  pilot@example.org \t";
    form.password = auth_api::Secret(" two words ");
    press(Action::SignIn());
    press(Action::CreateAccount());
    EXPECT_EQ(jobs(), (Lines{"sign_in [pilot@example.org] [ two words ]"})) << "the first request is in flight";
    session().in_flight = 0;
    press(Action::CreateAccount());
    EXPECT_EQ(jobs(), (Lines{"register [pilot@example.org] [ two words ]"}));
    session().in_flight = 0;

    // An email of spaces trims to nothing, and in_flight is 0, so the email alone stops both
    // requests.
    form.email = "   ";
    press({Action::SignIn(), Action::CreateAccount()});
    EXPECT_TRUE(jobs().empty());

    // A job in flight holds every account request.
    form.email = "pilot@example.org";
    form.handle = "ab";
    session().in_flight = 1;
    press({Action::SignIn(), Action::SaveProfile()});
    EXPECT_TRUE(jobs().empty());
    session().in_flight = 0;
    form.handle = "a";
    press(Action::SaveProfile());
    EXPECT_TRUE(jobs().empty()) << "a handle of one letter";
    form.handle = "ab";
    press(Action::SaveProfile());
    EXPECT_EQ(jobs(), (Lines{"create_profile ab coral mint"}));
}

TEST_F(FormActions, SigningOutForgetsThePasswordOnly) {
    auto& form = get<Form>();
    form.email = "pilot@example.org";
    form.handle = "pilot";
    form.password = auth_api::Secret("hunter2");
    // The intent and the notice are planted to show that signing out clears both.
    get<online::Next>().intent = online::Intent{online::Intent::Matchmaking{}};
    session().notice = "old";
    press(Action::SignOut());
    EXPECT_EQ(jobs(), (Lines{"sign_out"}));
    EXPECT_TRUE(get<Form>().password.empty());
    EXPECT_EQ(get<Form>().email, "pilot@example.org");
    EXPECT_EQ(get<Form>().handle, "pilot");
    EXPECT_FALSE(get<online::Next>().intent);
    EXPECT_FALSE(session().notice);
    EXPECT_EQ(page(), title::Screen::SignIn);
    press(Action::SignIn());
    EXPECT_TRUE(jobs().empty()) << "no password to sign back in with";
}

}  // namespace
}  // namespace zorv_game::screen::account
