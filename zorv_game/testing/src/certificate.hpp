#pragma once
// A throwaway certificate for "localhost" and 127.0.0.1, made when the TLS server starts; no
// key is ever stored.

#include <string>

struct bio_st;

namespace zorv_game::testing {

struct CertificatePair {
    std::string certificate_pem;
    std::string key_pem;
};

CertificatePair make_localhost_certificate();

// The bytes written so far into an OpenSSL memory BIO.
std::string memory_bio_text(bio_st* bio);

}  // namespace zorv_game::testing
