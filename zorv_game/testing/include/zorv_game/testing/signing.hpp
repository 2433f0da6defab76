#pragma once
// A throwaway Ed25519 pair made at run time, to sign update scripts in the tests. No private
// key is ever committed.

#include <string>
#include <string_view>

namespace zorv_game::testing {

struct SigningKey {
    std::string public_pem;
    std::string private_pem;

    // The 64-byte detached signature over `message`.
    std::string sign(std::string_view message) const;
};

SigningKey make_signing_key();

}  // namespace zorv_game::testing
