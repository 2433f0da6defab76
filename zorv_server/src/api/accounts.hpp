#pragma once
// Accounts and sign-ins: register, login, refresh (the refresh token rotates; one presented a
// second time revokes its whole sign-in) and logout.

#include <chrono>
#include <string>
#include <string_view>

#include "zorv_server/api/routes.hpp"

namespace zorv_server::accounts {

inline constexpr std::chrono::seconds kAccessLife{15 * 60};
inline constexpr std::chrono::seconds kRefreshLife{30 * 24 * 3600};

// The e-mail as registered: white space trimmed at both ends; none when it is not an address.
std::optional<std::string> checked_email(std::string_view text);
// The key that makes e-mails unique: ASCII letters folded to lower case.
std::string email_key(std::string_view email);

Reply register_(Call& call);
Reply login(Call& call);
Reply refresh(Call& call);
Reply logout(Call& call);

}  // namespace zorv_server::accounts
