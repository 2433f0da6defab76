/*
 * Holds the text rules of the account form and turns its contents into online jobs. Typed text
 * goes through type_text, which picks the focused field and its rule, and append then filters and
 * caps it. The job builders read the fields back, trimming the email and mapping colour indices to
 * palette ids. Lengths are counted in decoded characters, not bytes, both here and in the cards.
 */
#include "zorv_game/screen/account/form.hpp"

#include <array>

#include "engine/text.hpp"
#include "zorv_game/unicode.hpp"
#include "zorv_rules/palette.hpp"

namespace zorv_game::screen::account {

namespace {

bool control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Printable ASCII without the space, so spaces and accented letters never enter the email by
// typing.
bool email_character(char32_t c) { return c >= 0x21 && c <= 0x7E; }
bool handle_character(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool free_text_character(char32_t c) { return !control(c); }

struct FieldRule {
    bool (*accepts)(char32_t);
    std::size_t most;  // characters
};

// Indexed by Field value in type_text, so the entries must stay in the order of that enum.
constexpr std::array<FieldRule, 4> kRules{{
    {email_character, 254},
    {free_text_character, 128},
    {handle_character, 16},
    {free_text_character, 32},
}};

// Filters character by character instead of refusing the whole text. With 15 characters in the
// handle, "a-b" adds the a, drops the dash, then drops the b because 16 are held.
void append(std::string& field, std::string_view text, const FieldRule& rule) {
    std::size_t held = characters(field);
    for (const char32_t c : engine::text::decode_utf8(text)) {
        if (!rule.accepts(c) || held >= rule.most) continue;
        const char32_t one[] = {c};
        field += engine::text::encode_utf8(one);
        ++held;
    }
}

}  // namespace

std::size_t characters(std::string_view text) { return engine::text::decode_utf8(text).size(); }

// Returns a view, which is why the jobs below copy it into a string of their own.
std::string_view trimmed_email(const Form& form) { return unicode::trim(form.email); }

// Wraps at 8, so any index is valid as long as the palette keeps at least eight entries.
std::string_view primary_id(std::uint64_t index) { return zorv_rules::palette::PRIMARY[index % 8].id; }
std::string_view secondary_id(std::uint64_t index) { return zorv_rules::palette::SECONDARY[index % 8].id; }

void Form::type_text(std::string_view text) {
    switch (focus) {
        case EMAIL: append(email, text, kRules[EMAIL]); break;
        case PASSWORD: {
            // Rebuilt from the revealed text, so the typed characters live only in the Secret.
            std::string next = password.reveal();
            append(next, text, kRules[PASSWORD]);
            password = auth_api::Secret(std::move(next));
            break;
        }
        case HANDLE: append(handle, text, kRules[HANDLE]); break;
        case SQUAD_NAME: append(squad_name, text, kRules[SQUAD_NAME]); break;
        // Text typed while the focus is on no text field is dropped.
        default: break;
    }
}

online::Job Form::sign_in() const {
    return online::Job{online::Job::SignIn{std::string(trimmed_email(*this)), password}};
}

online::Job Form::register_() const {
    return online::Job{online::Job::Register{std::string(trimmed_email(*this)), password}};
}

online::Job Form::create_profile() const {
    return online::Job{
        online::Job::CreateProfile{handle, std::string(primary_id(primary)), std::string(secondary_id(secondary))}};
}

// The password goes out through shown(), not reveal(). The casts to int make focus and avatar_map
// print as numbers.
std::ostream& operator<<(std::ostream& out, const Form& form) {
    return out << "Form{email: \"" << form.email << "\", password: " << form.password.shown() << ", handle: \""
               << form.handle << "\", squad_name: \"" << form.squad_name << "\", avatar_bot: \"" << form.avatar_bot
               << "\", primary: " << form.primary << ", secondary: " << form.secondary
               << ", focus: " << static_cast<int>(form.focus) << ", avatar_map: " << static_cast<int>(form.avatar_map)
               << "}";
}

}  // namespace zorv_game::screen::account
