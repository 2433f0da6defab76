#pragma once
// A throwaway certificate for "localhost" and 127.0.0.1, made when the TLS server starts; no
// key is ever stored.

#include <string>

namespace zorv_game::testing {

struct CertificatePair {
    std::string certificate_pem;
    std::string key_pem;
};

CertificatePair make_localhost_certificate();

}  // namespace zorv_game::testing
