#pragma once
// Passwords and tokens through libsodium: Argon2id hashes, 256-bit random tokens kept only as
// their SHA-256, and random ids.

#include <string>
#include <string_view>

namespace zorv_server {

// libsodium's Argon2id string (salt and parameters inside), at its interactive cost.
std::string hash_password(std::string_view password);
// False for a wrong password or a hash that does not read.
bool verify_password(std::string_view hash, std::string_view password);
// A hash of a password nobody has, so a sign-in for an unknown e-mail costs what a real one
// does and its answer time tells nothing.
const std::string& decoy_password_hash();

// 32 random bytes, base64url without padding (43 characters).
std::string random_token();
// Whether `token` could be one of ours (base64url, not too long): other text was never issued
// and is not looked up.
bool token_shaped(std::string_view token);
// SHA-256 in lower-case hex: the only form a token is stored in.
std::string token_hash(std::string_view token);
// A random id in the UUID text form (version 4): letters, digits and hyphens only.
std::string new_id();

}  // namespace zorv_server
