#pragma once
// The account form: what the sign-in, profile and hangar editors type into, and the three
// account requests built from it. The password is held as a Secret, so printing a form, a
// request or a menu snapshot never shows it.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "account_records/secret.hpp"
#include "zorv_game/screen/online/job.hpp"

namespace zorv_game::screen::account {

// The field that takes typing: 0 email, 1 password, 2 handle, 3 squad name.
inline constexpr std::uint8_t EMAIL = 0, PASSWORD = 1, HANDLE = 2, SQUAD_NAME = 3;

struct Form {
    std::string email;
    auth_api::Secret password;
    std::string handle;
    std::string squad_name;
    std::string avatar_bot;
    std::uint64_t primary = 0;    // index into the primary palette
    std::uint64_t secondary = 0;  // index into the secondary palette
    std::uint8_t focus = EMAIL;
    std::uint8_t avatar_map = 0;
    friend bool operator==(const Form&, const Form&) = default;

    // Appends the characters the focused field accepts, up to its limit in characters.
    void type_text(std::string_view text);

    online::Job sign_in() const;
    online::Job register_() const;
    online::Job create_profile() const;
};

std::ostream& operator<<(std::ostream& out, const Form& form);

// The email without surrounding white space, as the requests carry it.
std::string_view trimmed_email(const Form& form);

// Counted in characters, not bytes.
std::size_t characters(std::string_view text);

// The palette ids of the form's colour indices, taken modulo 8.
std::string_view primary_id(std::uint64_t index);
std::string_view secondary_id(std::uint64_t index);

}  // namespace zorv_game::screen::account
