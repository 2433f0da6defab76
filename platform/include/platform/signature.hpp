#pragma once
// The check that a downloaded file is the publisher's: an Ed25519 signature over its exact
// bytes against the public key the build carries.

#include <string_view>

namespace platform {

// False for a signature that is not 64 bytes, does not verify, or a key that does not read as
// an Ed25519 public key (PEM); an empty key is no key.
bool verify_ed25519(std::string_view message, std::string_view signature, std::string_view public_key_pem);

}  // namespace platform
