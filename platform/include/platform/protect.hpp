#pragma once
// Bytes that only the same user on the same computer can read back. On Windows this is the
// data-protection interface (CryptProtectData) in the current user's scope, with no key folder. Here it is AES-256-GCM under a
// random per-user key kept in `key_folder` (0700, the key file 0600, neither a link), with the
// machine id and the user id as additional data, so a copied file opens nowhere else.
// Layout: a version byte, a 12-byte nonce, the ciphertext, a 16-byte tag.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Creates the key on first use. The error is a sentence; it never holds the bytes.
std::expected<std::string, std::string> protect_for_user(std::string_view bytes,
                                                         const std::filesystem::path& key_folder);

// Fails for an empty, short, damaged or foreign text, or a key file that is missing, a link,
// not this user's or open to others.
std::expected<std::string, std::string> unprotect_for_user(std::string_view bytes,
                                                           const std::filesystem::path& key_folder);

}  // namespace platform
