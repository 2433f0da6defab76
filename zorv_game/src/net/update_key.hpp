#pragma once
// The public key update scripts must be signed with (PEM), set for the build through the CMake
// setting ZORV_UPDATE_PUBLIC_KEY and embedded at build time; empty when none was set.

#include <string_view>

namespace zorv_game::net::install {

extern const std::string_view kUpdatePublicKey;

}  // namespace zorv_game::net::install
