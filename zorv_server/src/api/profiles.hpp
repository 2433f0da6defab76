#pragma once
// Profiles: one per account, made with the starter robots, a default squad and the starting
// coins in one transaction; changed field by field. Also the ownership check every
// profile-scoped path goes through.

#include <expected>
#include <string_view>

#include "account_records/profile.hpp"
#include "zorv_server/api/routes.hpp"

namespace zorv_server::profiles {

// The profile with `id` when it is the caller's; 403 otherwise, the same whether or not it
// exists, so a path never tells whose ids are real.
std::expected<zorv_server_api::Profile, ApiError> own(Call& call, std::string_view id);

// The handle as the profile form takes it: 2 to 16 letters, digits and underscores.
bool handle_fits(std::string_view handle);
// The key that makes handles unique without regard to case.
std::string handle_key(std::string_view handle);

Reply create(Call& call);
Reply update(Call& call);

}  // namespace zorv_server::profiles
